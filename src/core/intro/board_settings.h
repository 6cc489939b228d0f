#pragma once
// The bulletin board's details that the farewell and the first page show.
#include <string_view>

namespace vexil {

// [AAA]EEE-NNNN: area code, exchange, number. Page 1 of the intro shows the
// same ten digits.
inline constexpr std::string_view kBoardTelephone = "[031]555-0147";

static_assert(kBoardTelephone.size() == 13 && kBoardTelephone[0] == '[' && kBoardTelephone[4] == ']' &&
              kBoardTelephone[8] == '-');

}  // namespace vexil
