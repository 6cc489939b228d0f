#pragma once
// Every option of vexil, described once: its name and argument, the hosts
// that take it, its lines in --help and its paragraph in the manual page. The
// parser, --help, the manual's OPTIONS section and the shell completion are
// all made from this table.
#include <span>
#include <string>
#include <string_view>

namespace vexil::host {

// The hosts an option means something to.
enum OptionHost : unsigned {
    kInWindow = 1,
    kInSaver = 2,
    kOnVirtualMachine = 4,
};

// A group of options, as --help and the manual page show them.
struct OptionSection {
    std::string_view help;         // the lines above its options in --help
    std::string_view manualTitle;  // its .SS heading
    std::string_view manualIntro;  // roff before its first option
    std::string_view manualOutro;  // roff after its last
    bool inHelp;
};

struct OptionInfo {
    std::string_view name;      // without the leading --
    std::string_view argument;  // what --name=ARGUMENT takes; empty: no value
    unsigned hosts;             // OptionHost flags
    // Given to a host not in `hosts`, the option is refused with a message
    // that names where it works, rather than silently ignored.
    bool refusedElsewhere;
    int section;
    std::string_view help;    // its text in --help, a '\n' between lines
    std::string_view manual;  // its paragraph in the manual page, in roff
    std::string_view helpLabel = {};  // instead of --name=ARGUMENT
    std::string_view manualTag = {};  // instead of .BI \-\-name= ARGUMENT

    bool takesValue() const { return !argument.empty(); }
};

std::span<const OptionSection> optionSections();
std::span<const OptionInfo> optionTable();
// Null when there is no such option.
const OptionInfo* optionNamed(std::string_view name);

// What --help prints.
std::string usageText();
// The manual page's OPTIONS section, from its .SH line to just before the
// next section's.
std::string manualOptionsSection();
// A bash completion script for vexil.
std::string bashCompletion();

}  // namespace vexil::host
