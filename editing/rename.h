// Renaming picked polylines (RENAMEPOLY) and locations (through RenameRec), and the query of a
// picked polyline (IDENT).
#pragma once

namespace editing {

// The command routines of "RENAMEPOLY" and "IDENT".
void RENAMEPOLY();
void IDENTCMD();
// Renames record Rec of the edited map: a polyline to the current trace name (a RAMP line's
// other side follows one bench height above), a location to the current location name. False
// when the record could not be read or rewritten, or a RAMP line's new name is not a number
// (the record is then left as it was).
bool RenameRec(int Rec);
// Renames every record that the running pass has picked, when there are any, and empties the
// pick.
void RenamePicked();
// The steps that RENAMEPOLY and RENAMELOC share: a click renames the candidate and picks
// anew (polylines, or locations, whose command takes no tablet point), CANCEL drops the pick,
// another command word renames the pick and ends or switches the command. False for any other
// token.
bool RenameStep(bool Locations);
// Shows the current pick candidate in status part 1: kind, name, length and, when closed, its
// area. False when its directory entry is missing (the command has been ended).
bool IDENT();

}  // namespace editing
