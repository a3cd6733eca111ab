// What the converter asks of the GUI kit and the file system, in one place: the "DELVOR"
// message box, the run's end, the shared boxes and (from common/) the file helpers.
#pragma once
#include <initializer_list>
#include <string>
#include <string_view>

#include "common/ui.h"

namespace dxfconvert {

// Thrown once a failure that ends the run has been reported; DelvorMain turns it into the exit
// status (the files open at that moment are closed as they are).
struct RunEnd {
  int status = 1;
};

// OK message box titled "DELVOR" (button type 0, no icon). With the root window hidden (batch
// runs) the kit writes it to standard error.
void ShowDelvorMessage(std::string_view text);
// Reports a failure of the run and ends it.
[[noreturn]] void FailRun(std::string_view text);
// The same through the error box of the shared services.
[[noreturn]] void FailRunBox(std::string_view text);

// The error and information boxes of the shared services (on standard error in batch runs).
void ErrorBox(std::string_view text);
void InfoBox(std::string_view text);
// Deletes a file before it is written anew (the shared helper): false, reported, when it stays.
bool DeleteOldFile(std::string_view name);
// The lines of a help text as one message box text: joined by line breaks ('\r').
std::string JoinLines(std::initializer_list<const char*> lines);

// The file helpers, the beep and the busy cursor are the shared ones.
namespace ui = common::ui;

}  // namespace dxfconvert
