// Message and choice boxes shared by the three programs (dialogs 10520 to 10524).
#pragma once
#include <string_view>

namespace common {

void ERRORBOX(std::string_view message);  // dialog 10520 "Braxenhold Error", waits for OK
void INFOBOX(std::string_view message);   // dialog 10521 "Braxenhold Information"
// The choice boxes return the pressed button (also left in the kit's dialog information).
int YESNO(int defaultButton, std::string_view message);        // 6 yes, 7 no
int OKCANCEL(int defaultButton, std::string_view message);     // 1 OK, 2 cancel
int YESNOCANCEL(int defaultButton, std::string_view message);  // 6, 7 or 2
void AbortRun(int& answer);
void ShowDialogDefault();
void ShowDialogModal();
void ShowDialogSemi();
void BlankWindow();

}  // namespace common
