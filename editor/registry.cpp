#include "editor/registry.h"

#include <array>
#include <map>
#include <string>

#include "editor/commands.h"
#include "editor/pitstubs.h"
#include "editor/viewcalls.h"
#include "runtime/text.h"

namespace editor {

namespace {

// The keywords of the dispatch table, in its order; EXPANDUP and EXPANDDOWN share the EXPAND
// routine, ZOOMDISP and ZOOMDISPRC the ZOOMDISP routine.
constexpr std::array<std::string_view, 32> kDispatchKeywords{
    "CLOSEMOV", "DELETE",   "MARKCREST", "MARKMID",  "MARKRAMP", "ADDDXF",     "UNMARK",    "DELTIE",
    "GRABPHASE", "CYCLEDEL", "EXPANDUP",  "EXPANDDOWN", "EXTEND", "FLIPPOLY",  "IDENT",     "JOINPOLY",
    "LEVELTRC", "LOCATION", "MESH",      "POLYLINE", "TIELINE",  "RENAMELOC",  "RENAMEPOLY", "REPLACE",
    "RESERVE",  "SHOWDIST", "SPLIT",     "SWBACK",   "UNDOIT",   "VOLUME",     "ZOOMDISP",  "ZOOMDISPRC"};

// A function-local static, built on first use; std::less<> lets find take a string_view without
// building a std::string.
std::map<std::string, CommandRoutine, std::less<>>& routines() {
  static std::map<std::string, CommandRoutine, std::less<>> m;
  return m;
}

}  // namespace

bool HasDispatchRow(std::string_view keyword) {
  std::string_view k = rt::trimRight(keyword);
  for (std::string_view d : kDispatchKeywords)
    if (d == k) return true;
  return false;
}

std::vector<std::string_view> DispatchKeywords() { return {kDispatchKeywords.begin(), kDispatchKeywords.end()}; }

bool RegisterCommand(std::string_view keyword, CommandRoutine routine) {
  std::string_view k = rt::trimRight(keyword);
  if (!HasDispatchRow(k)) return false;
  // An empty routine unregisters the keyword, so FindCommand gives nullptr for it afterwards.
  if (routine) routines()[std::string(k)] = std::move(routine);
  else routines().erase(std::string(k));
  return true;
}

void ClearCommands() { routines().clear(); }

// The pointer refers into the map and stays valid until that entry is erased or ClearCommands
// runs.
const CommandRoutine* FindCommand(std::string_view keyword) {
  auto it = routines().find(rt::trimRight(keyword));
  return it == routines().end() ? nullptr : &it->second;
}

bool CommandCallable(std::string_view keyword) {
  if (!FindCommand(keyword)) return false;
  // LEVELTRC sets the bench from a trace: outside pit design the loop calls nothing for it.
  if (rt::trimRight(keyword) == "LEVELTRC" && !gCommandState.PitMode) return false;
  return true;
}

void InstallEditorCommands() {
  RegisterCommand("ZOOMDISP", [] { return ZOOMDISP(); });
  RegisterCommand("ZOOMDISPRC", [] { return ZOOMDISP(); });
  auto standIn = [](std::string_view keyword, void (*routine)()) {
    if (!FindCommand(keyword)) RegisterCommand(keyword, [routine] { routine(); return false; });
  };
  standIn("GRABPHASE", pitstub::GRABPHASE);
  standIn("EXPANDUP", pitstub::EXPAND);
  standIn("EXPANDDOWN", pitstub::EXPAND);
  standIn("VOLUME", pitstub::VOLUME);
  standIn("SWBACK", pitstub::SWBACK);
}

}  // namespace editor
