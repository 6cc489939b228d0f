// The manual page keeps up with the options --help lists.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

#include "host/command_line.h"
#include "host/version.h"
#include "test_support.h"

namespace {

TEST(ManualPage, DescribesEveryOptionOfTheHelp) {
    const std::string help = vexil::host::usageText();
    // groff writes the hyphens in option names as \-.
    std::string page = vexil::testing::readFile(VEXIL_SOURCE_DIR "/docs/vexil.6");
    ASSERT_FALSE(page.empty());
    page = std::regex_replace(page, std::regex(R"(\\-)"), "-");
    const std::regex option(R"(--[a-z][a-z-]*)");
    std::set<std::string> options;
    for (auto it = std::sregex_iterator(help.begin(), help.end(), option); it != std::sregex_iterator(); ++it) {
        options.insert(it->str());
    }
    EXPECT_GT(options.size(), 10u);
    for (const std::string& name : options) EXPECT_NE(page.find(name), std::string::npos) << name;
}

// The title line: a date man and the package tools can read, and the version
// --version prints.
TEST(ManualPage, TitleLineHasAnIsoDateAndTheProgramsVersion) {
    const std::string page = vexil::testing::readFile(VEXIL_SOURCE_DIR "/docs/vexil.6");
    const std::string title = page.substr(0, page.find('\n'));
    std::smatch m;
    ASSERT_TRUE(std::regex_match(title, m, std::regex(R"re(\.TH VEXIL 6 (\d{4})-(\d{2})-(\d{2}) "vexil ([^"]+)" "Games Manual")re")))
        << title;
    EXPECT_GE(std::stoi(m[2]), 1);
    EXPECT_LE(std::stoi(m[2]), 12);
    EXPECT_GE(std::stoi(m[3]), 1);
    EXPECT_LE(std::stoi(m[3]), 31);
    EXPECT_EQ(m[4], vexil::host::kVersion);
}

}  // namespace

namespace {

using vexil::host::OptionInfo;
using vexil::host::optionTable;

// The OPTIONS section is made from the table of options; the page in the tree
// is rewritten with `vexil_option_docs manual-page docs/vexil.6`.
TEST(OptionTable, TheManualPagesOptionsAreTheTables) {
    const std::string page = vexil::testing::readFile(VEXIL_SOURCE_DIR "/docs/vexil.6");
    const std::size_t from = page.find(".SH OPTIONS\n");
    ASSERT_NE(from, std::string::npos);
    const std::size_t to = page.find("\n.SH ", from + 1);
    ASSERT_NE(to, std::string::npos);
    EXPECT_EQ(page.substr(from, to + 1 - from), vexil::host::manualOptionsSection())
        << "run: build/src/vexil_option_docs manual-page docs/vexil.6";
}

// Every option of the table is the parser's, takes a value exactly when the
// table gives it an argument, and is in the help, the manual and the
// completion.
TEST(OptionTable, TheParserTheHelpTheManualAndTheCompletionAgree) {
    const std::string help = vexil::host::usageText();
    const std::string manual = vexil::host::manualOptionsSection();
    const std::string completion = vexil::host::bashCompletion();
    for (const OptionInfo& option : optionTable()) {
        const std::string name = "--" + std::string(option.name);
        const std::string given = option.takesValue() ? name + "=1" : name;
        const std::string wrong = option.takesValue() ? name : name + "=1";
        try {
            vexil::host::parseCommandLine({given});
        } catch (const vexil::host::UsageError& e) {
            const std::string message = e.what();
            EXPECT_EQ(message.find("unknown option"), std::string::npos) << message;
            EXPECT_EQ(message.find("needs a value (" + name), std::string::npos) << message;
            EXPECT_EQ(message.find("takes no value"), std::string::npos) << message;
        }
        EXPECT_THROW(vexil::host::parseCommandLine({wrong}), vexil::host::UsageError) << wrong;
        EXPECT_NE(help.find("  " + name), std::string::npos) << name;
        std::string roff;
        for (const char c : name) roff += c == '-' ? std::string("\\-") : std::string(1, c);
        if (option.takesValue()) roff += '=';
        bool tagged = false;  // in the tag line of one of the manual's entries
        for (std::size_t at = manual.find(".TP\n.B"); at != std::string::npos; at = manual.find(".TP\n.B", at + 1)) {
            const std::size_t line = at + 4;
            const std::string tag = manual.substr(line, manual.find('\n', line) - line);
            tagged = tagged || (tag + ' ').find(" " + roff + (option.takesValue() ? "" : " ")) != std::string::npos;
        }
        EXPECT_TRUE(tagged) << name;
        const std::string word = name + (option.takesValue() ? "=" : "");  // a word of the completion's list
        EXPECT_TRUE(completion.find(" " + word + " ") != std::string::npos ||
                    completion.find("\"" + word + " ") != std::string::npos ||
                    completion.find(" " + word + "\"") != std::string::npos)
            << name;
    }
    EXPECT_THROW(vexil::host::parseCommandLine({"--no-such-option"}), vexil::host::UsageError);
}

TEST(OptionTable, DashHIsTheHelpUnlessItIsAWord) {
    EXPECT_TRUE(vexil::host::parseCommandLine({"-h"}).help);
    const auto words = vexil::host::parseCommandLine({"--", "-h"});
    EXPECT_FALSE(words.help);
    EXPECT_EQ(words.words, std::vector<std::string>{"-h"});
}

}  // namespace
