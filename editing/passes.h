// What the editing commands that collect records over a pass have in common: the collection of
// left clicks and pick lines into the highlight list, the cancel, and giving up a command after
// a failure.
#pragma once
#include <string_view>

#include "editing/shared.h"
#include "kit/msgbox.h"
#include "runtime/text.h"

namespace editing {

// True on maps whose horizontal axis is shown mirrored (types 2 and 5).
bool MirroredMap();
// True when the trace name is the location marker or the vertical-bar name.
bool IsLocationLike(std::string_view name);

// Writes the trace record as record rec of slot 2 (one past the last appends) with its
// attribute fields; the writer's status.
int WriteRecord(int rec);
// Reads record rec of slot 2 (directory entry and block) into the trace record, the read and
// write slot set to 2 first; false when it is missing or unreadable.
bool ReadEditedRecord(int rec);
// Copies the points of the trace record into the work points.
void TraceToWork();
// Undoes what a failed command wrote to record rec of slot 2, rewriting only its directory
// entry in place, so that it needs no new space and works on a full disk too:
// - given a name, a record the command stored as deleted comes back under that name, pointing
//   at the block it had before (PREVFIRST, PREVLAST); a record that is not deleted is left;
// - given the deleted name, a record the command appended is marked deleted (its block stays).
// True when the record is as wanted (put back, or nothing to do); false when it could not be
// put back, after a box that names the trace and the running command.
bool RestoreRecord(int rec, const rt::Text<16>& name);

// How a pass command collects: its keyword, the second line of its full-list box and the
// title of its boxes, the command named in its refusal of a token, whether a left click
// picks locations too, and the icon of the refusal.
struct Collection {
  std::string_view keyword;
  std::string_view limitLine;
  std::string_view title;
  std::string_view refusalName;
  bool locations = false;
  kit::BoxIcon refusalIcon = kit::IconQuestion;
};
// The refusal of a token: warning beep and "Illegal Command in NAME.  Please select CANCEL or
// FINISH"; the command state is unchanged.
void RefuseToken(const Collection& c);
// Starts a pass: a right click gives "XYPOINTRC", no pick line, an empty highlight list.
void StartPass();
// Handles "NEWPICK", a left click ("XYPOINT", "XYPOINTDIG") and a right click ("XYPOINTRC"):
// a left click accepts the current candidate into the highlight list (record, segment and pick
// point) and searches anew, or ends a begun pick line; two right clicks draw a pick line whose
// crossed polylines PICKLINE adds. False for any other token.
bool CollectToken(const Collection& c);
// One token of a pass command: its keyword starts a pass, picks are collected, "CANCEL" drops
// them, a token that is no command keyword is refused. True when the token ends the pass
// (FINISH or another keyword): the command then processes what was collected.
bool PassToken(const Collection& c);
// Drops a begun pick line (rubber band off).
void DropPickLine();
// "CANCEL": drops a begun pick line, draws every picked record normally again and empties the
// candidate and the highlight list.
void CancelPicks();
// Empties the candidate and the highlight list.
void ClearPicks();
// Gives up the running command after a failure that its message has reported: the picks are
// dropped as by CANCEL, and no command runs.
void AbandonCommand();

}  // namespace editing
