#pragma once
// The page's address query as the command line of `vexil`:
//   index.html?headless&keys=700,900   is   vexil --headless --keys=700,900
//   index.html?tail=N                  is   vexil N
// Items are separated by '&', '+' and %XX decode as in any form; tail's
// words are split at spaces. Only the options that make sense without files
// are taken.
#include <string>
#include <string_view>
#include <vector>

namespace vexil::web {

// Throws host::UsageError for an item the page does not take.
std::vector<std::string> argumentsFromQuery(std::string_view query);

}  // namespace vexil::web
