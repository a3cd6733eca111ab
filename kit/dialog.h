// Dialogs from the resources, addressed by number, with fields addressed by control number.
// All field calls act on the current dialog (the one last loaded or selected).
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace kit {

// Loads a dialog from the resources and makes it current; false (and nothing current changes)
// when the resource does not exist. Loading a dialog that is already loaded keeps its contents.
bool loadDialog(int dialog);
// Makes a loaded dialog current; false when it is not loaded.
bool selectDialog(int dialog);
void unloadDialog(int dialog = 0);  // 0: the current dialog
bool dialogLoaded(int dialog);

enum ShowMode : int {
  ShowModal = 1,      // returns when a push button or the close box ends it (dialogInfo(ExitButton))
  ShowModeless = 2,   // returns at once; its buttons and fields give events
  ShowSemiModeless = 3,  // like modeless, but stays above the root window
};
// Shows the current dialog. x, y screen position, -1, -1 the default place (centred on the root
// window); focus the control to receive the focus (0 none). Log: dialog show N.
void showDialog(ShowMode mode, int x = -1, int y = -1, int focus = 0);
void hideDialog(int dialog = 0);  // log: dialog hide N
bool dialogShown(int dialog = 0);
void setDialogTitle(std::string_view title);

enum DialogInfo : int {
  InfoExitButton = 1,     // the push button that ended the last modal dialog (close box: CloseBoxButton)
  InfoCurrentDialog = 3,  // number of the current dialog, 0 none
  InfoFocusField = 4,     // the control that has the focus in the current dialog
};
int dialogInfo(DialogInfo code);
// The close box and Esc of a dialog give push button 2 (Cancel) when the dialog has no control 2,
// else push button 9, so that a dialog can tell them from its own control 2.
constexpr int CloseBoxButton = 9;

// Fields. Text for labels, text fields, multi-line fields, buttons, group boxes and combo boxes.
void putText(int field, std::string_view text);  // trailing blanks dropped; '\r' starts a new line
std::string getText(int field);
void putInt(int field, int value);
int getInt(int field);  // 0 when the text is not an integer
bool getInt(int field, int& value);  // false when not an integer or out of range
void putReal(int field, double value, std::string_view format = "");  // format e.g. "(F6.4)"
double getReal(int field);
bool getReal(int field, double& value);
void putCheck(int field, bool on);
bool getCheck(int field);
// Radio buttons: selects the button; getRadio gives the 1-based position of the selected button in
// the group that starts at its first button (0 none).
void putRadio(int field);
int getRadio(int firstField);
// List and drop-down boxes: contents, 1-based selection (0 none).
void putList(int field, const std::vector<std::string>& items);
void selectListItem(int field, int index);
int getListItem(int field);
// Field state.
void setFieldEnabled(int field, bool enabled);
void setFieldVisible(int field, bool visible);
bool fieldEnabled(int field);
void setIntRange(int field, int lo, int hi);
void setRealRange(int field, double lo, double hi);
void setFocus(int field);
// Colour swatch field: filled with the colour.
void fillField(int field, int red, int green, int blue);

// Grids: cells by column and row, 1-based.
void putCell(int grid, int column, int row, std::string_view text);
void putCellInt(int grid, int column, int row, int value);
std::string getCell(int grid, int column, int row);
int getCellInt(int grid, int column, int row);
void clearCell(int grid, int column, int row);
void setColumnIntRange(int grid, int column, int lo, int hi);
// Gives the grid `rows` rows (at least 0): cells of the rows kept keep their texts, new rows are blank.
void setGridRows(int grid, int rows);
int gridRows(int grid);

// File selection. filter: "description|pattern|description|pattern|...", patterns matched
// case-blind ("*.PLT"). In: path the preset name; out: the chosen path. Returns false when
// cancelled. Save asks before overwriting when confirmOverwrite.
enum FileFlags : int { FileSave = 1, FileConfirmOverwrite = 2, FileKeepFilter = 32 };
bool selectFile(int flags, std::string& path, std::string_view filter, std::string_view title);

}  // namespace kit
