// The list of deleted traces that UNDOIT brings back, and the command itself.
#pragma once
#include <array>

#include "runtime/text.h"

namespace editing {

// Deleted traces of the edited map, entry 1 the most recent; 1-based.
struct UndoList {
  static constexpr int kSize = 256;
  std::array<int, kSize + 1> UndoRec{};            // record number in the edited map
  std::array<rt::Text<16>, kSize + 1> UndoName{};  // its name before the delete
  int NUndo = 0;
  int UndoCursor = 0;      // the entry UNDOIT shows; 0 until UNDOIT is first used
  bool CursorShown = false;  // the cursor's trace is restored at present
};
inline UndoList gUndoList;

// Puts a deleted trace at the head of the list; the oldest entry falls off a full list.
void UndoPush(int Rec, const rt::Text<16>& Name);
// Removes entry k; the later entries move up by one.
void UndoRemove(int k);
// Empties the list: its record numbers belong to the working pair of one editing session.
void ClearUndo();

// The command UNDOIT: the keyword restores entry 1, "NEWPICK" deletes the shown one again and
// restores the next (after the last, with a beep, entry 1), "CANCEL" deletes the shown one
// again, and FINISH or another keyword keeps the shown one restored and takes it off the list.
void UNDOIT();

}  // namespace editing
