/*
 * Forwards the converter's message boxes and old-file deletion to the shared services; the two
 * failing calls report through them and then throw RunEnd{1}.
 */
#include "dxfconvert/ui.h"

#include "common/boxes.h"
#include "common/dbname.h"
#include "kit/msgbox.h"

namespace dxfconvert {

void ShowDelvorMessage(std::string_view text) {
  kit::messageBox(kit::BoxOk, static_cast<kit::BoxIcon>(0), text, "DELVOR");
}

void ErrorBox(std::string_view text) { common::ERRORBOX(text); }
void InfoBox(std::string_view text) { common::INFOBOX(text); }
bool DeleteOldFile(std::string_view name) { return common::DeleteOldFile(name); }

std::string JoinLines(std::initializer_list<const char*> lines) {
  std::string s;
  bool first = true;
  for (const char* l : lines) {
    // '\r' goes only between lines: {"A", "B"} gives "A\rB", a single line comes back unchanged
    // and an empty list gives an empty string.
    if (!first) s += '\r';
    s += l;
    first = false;
  }
  return s;
}

void FailRun(std::string_view text) {
  ShowDelvorMessage(text);
  throw RunEnd{1};
}

void FailRunBox(std::string_view text) {
  ErrorBox(text);
  throw RunEnd{1};
}

}  // namespace dxfconvert
