// The manual page keeps up with the options --help lists.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

#include "host/command_line.h"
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

}  // namespace
