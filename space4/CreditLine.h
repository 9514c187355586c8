#pragma once
// The title screen's credit line, drawn at (143, 175): one line of at most 48 characters, the
// project's own. The picture gallery shows the title with it.
namespace space4 {

inline constexpr const char* kCreditLine = "SPACE4   -   A JASMINE GALAXY ADVENTURE";

}  // namespace space4
