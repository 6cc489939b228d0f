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
