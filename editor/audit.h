// The audit file "TKAUDIT.TMP": one line per handled input, so that a session can be followed
// afterwards. Every writer closes the file after its line and opens it again for appending, so
// the file is complete up to the last input even when the program ends abnormally.
#pragma once
#include <string>
#include <string_view>

namespace editor {

constexpr int kAuditUnit = 99;
inline constexpr std::string_view kAuditFile = "TKAUDIT.TMP";

// The world position of the cursor that the cursor read-out computed last; the token echo
// writes it.
struct CursorWorld {
  double X = 0, Y = 0;
};
inline CursorWorld gCursorWorld;

// Starts a new audit file in the working folder with its header line; false when it cannot be
// written (the run goes on without it), with why, when given, telling what stands in its place
// or the system's reason.
bool AuditOpen(std::string* why = nullptr);
// Appends a line as given, then closes and reopens the file.
void AuditLine(std::string_view line);
// Appends a line without closing and reopening the file, for a routine that writes several
// lines at once; the next AuditLine does the close and reopen.
void AuditLineHeld(std::string_view line);
// The token echo: "XYECHO", the token and the cursor's world position (1X, A10, A16, 2F12.0).
void AuditEcho(std::string_view token);
// The tablet point: "XYDIG", "XYPOINTDIG" and the point in view coordinates.
void AuditDig(float x, float y);

}  // namespace editor
