// The expansion parameters dialog (20029): benches, interval, fixed angle, slope template, road
// grades and ramp lines, horizontal offset and densifying, kept in the current answer set.
#pragma once
#include <string_view>

namespace pitdesign {

// Typed values take effect when their field is left; radios and check boxes at OK (or the
// close box). Cancel writes back every value saved at opening. The menu state is refreshed
// after OK.
void SETEXPAN();

// The help text of a focused control of the dialog, lines joined by '\r'.
std::string_view ExpandHelpText(int field);

}  // namespace pitdesign
