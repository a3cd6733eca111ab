// Test interface of kit_record, the recording stand-in for the Qt kit. Logic tests link kit_record
// instead of kit: no window appears, dialogs and message boxes are driven by an in-memory
// playback script, and every visible effect is recorded as a log line (kit/README.md).
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace kit::record {

// Thrown when the program asks for an event, a dialog answer or a file choice after the script is
// used up (the Qt kit ends the program with status 3 instead).
struct PlaybackEnded {
  std::string what;
};

// Forgets every dialog, menu, queued event, log line and drawing; the root window counts as open
// and shown, the current folder is kept. Resources stay registered.
void reset();
// Appends playback lines (same grammar as a KIT_PLAYBACK file).
void playback(std::string_view script);
// Log lines so far (the same lines a KIT_LOG file gets), and taking them (clears).
const std::vector<std::string>& log();
std::vector<std::string> takeLog();
// Drawing calls so far, one line each, e.g. "line 0 0 10 10", "mode xor", "colour 255 0 0".
const std::vector<std::string>& drawing();
void clearDrawing();
// Makes the root window hidden (batch runs: message boxes go to standard error) or shown.
void setRootHidden(bool hidden);
// Lines of playback not yet used.
int pendingPlayback();

}  // namespace kit::record
