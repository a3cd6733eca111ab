/*
 * Runs the tablet set-up: DIGSETUP loads or starts a set of map points, then SetupDialog polls
 * dialog events and tablet points in one loop until OK or CANCEL. The dialog's state is v_, the
 * next point to digitize (0 idle, 1..N digitizing, N + 1 fitted and taking check points), and u_,
 * the state progress() last showed. Any loop pass where the two differ calls progress(), which
 * prompts for the next point or, once all points are in, fits the transform. The map points live
 * in gTableSetupSet and the tablet positions in gTableSetupPoints, both shared globals. OK writes
 * the positions to DIGSETUP.DAT and the set to its answer record.
 */
#include "digitizer/digsetup.h"

#include <algorithm>
#include <string>
#include <vector>

#include "common/boxes.h"
#include "common/numtext.h"
#include "common/ui.h"
#include "digitizer/driver.h"
#include "digitizer/tablefit.h"
#include "digitizer/tabletfiles.h"
#include "editor/audit.h"
#include "editor/redraw.h"
#include "kit/dialog.h"
#include "kit/events.h"
#include "kit/msgbox.h"
#include "kit/window.h"
#include "runtime/codec.h"
#include "runtime/fmt.h"
#include "runtime/freefmt.h"
#include "runtime/iostat.h"
#include "runtime/paths.h"
#include "runtime/pending.h"
#include "runtime/units.h"

namespace digitizer {

// Decodes the record at TableSetupSet's fixed offsets; all 20 point slots are read whatever Count
// says, so slots beyond Count keep what the record held.
TableSetupSet TableSetupSet::read(const std::uint8_t* r) {
  TableSetupSet s;
  s.Head = common::AnswerSetHeader::read(r);
  s.Count = rt::getI4(r, kOffCount);
  for (std::size_t i = 0; i < kMaxSetupPoints; ++i) {
    s.MapX[i] = rt::getR4(r, kOffMapX + 4 * i);
    s.MapY[i] = rt::getR4(r, kOffMapY + 4 * i);
  }
  s.Reserved = rt::getI4(r, kOffReserved);
  return s;
}

// Mirror of read() at the same offsets; all 20 point slots are written, including those beyond
// Count.
void TableSetupSet::write(std::uint8_t* r) const {
  Head.write(r);
  rt::putI4(r, kOffCount, Count);
  for (std::size_t i = 0; i < kMaxSetupPoints; ++i) {
    rt::putR4(r, kOffMapX + 4 * i, MapX[i]);
    rt::putR4(r, kOffMapY + 4 * i, MapY[i]);
  }
  rt::putI4(r, kOffReserved, Reserved);
}

namespace {

constexpr int kDialog = 20020;
constexpr int kOk = 1, kCancel = 2, kHelp = 8003, kDigitize = 8011, kUsePrior = 8021, kChange = 8022;
constexpr int kGrid = 8001, kMessage = 8005, kCount = 8007, kText = 8010, kTitle = 8023;
constexpr int kTestX = 8012, kTestY = 8016, kLabelX = 8025, kLabelY = 8026;
// The answer unit is read by DIGSETUP and closed only on OK (in saveSet) or CANCEL;
// readPriorPoints opens and closes the point unit itself.
constexpr int kAnswerUnit = 1, kPointUnit = 15;

const char* const kCrLf = "\r\n";

// Puts sep between lines and none after the last: {"a", "", "b"} with "\r\n" gives "a\r\n\r\nb",
// the empty entry making a blank line.
std::string joined(std::initializer_list<std::string_view> lines, std::string_view sep) {
  std::string out;
  bool first = true;
  for (std::string_view l : lines) {
    if (!first) out += sep;
    out += l;
    first = false;
  }
  return out;
}

// Built on the first call only; later calls return the same string.
const std::string& instructions() {
  static const std::string t = joined(
      {"1) Place your map on the Digitizing Table.  You may place your map at any convenient angle.", "",
       "2) Select the number of setup points (max=20) and enter", "the X-Y values for each setup point.", "",
       "3) After you have entered the coordinates, click the \"Digitize Setup Points\" Button."},
      kCrLf);
  return t;
}

// Help for the field that had focus when Help was pressed; any other field, including 0 for none,
// gets the fallback. Box texts are joined with "\r", dialog field texts with kCrLf.
std::string helpText(int field) {
  switch (field) {
    case kGrid:
      return joined({"Select the number of setup points to use, and their values in",
                     "this \"spreadsheet.\"  You must use at least three setup",
                     "points.  It is recommended that at least four setup points",
                     "be used.  The coordinates for the setup points should be",
                     "in the following units, depending on the map type being", "digitized:", "", "",
                     "      PLAN VIEW:  X,Y = Easting, Northing", "    E-W SECTION:  X,Y = Easting, Elevation",
                     "    N-S SECTION:  X,Y = Northing, Elevation",
                     " ANGLED SECTION:  X,Y = Distance from Lefthand Side, Elevation"},
                    "\r");
    case kUsePrior:
      return joined({"If you have already setup a particular map, and the map",
                     "has not been moved on the digitizing table, then you",
                     "can press this button to reuse the setup points.  This",
                     "allows you to skip the digitizing part of the setup.  You",
                     "are still given the opportunity to check your setup."},
                    "\r");
    case kChange:
      return joined({"Use this button to change your setup points after you have",
                     "begun digitizing setup points.  It allows you to", "restart the setup procedure from step 1."},
                    "\r");
    case kCount:
      return joined({"Select the number of setup points you wish to use.  The minimum",
                     "number is three, but you may use as many as 20 setup points."},
                    "\r");
  }
  return "No Help Entered for this button";
}

// A real in the display format chosen for its value, without the field's leading blanks.
std::string realText(float v) {
  const std::string t = rt::format(common::rfmt(v).trimmed(), {v});
  // A field of only blanks gives npos, and the empty result avoids calling substr with npos, which
  // would throw.
  const std::size_t first = t.find_first_not_of(' ');
  return first == std::string::npos ? "" : std::string(rt::trimRight(t.substr(first)));
}

// What the dialog says when no tablet is open (none named in the settings, or the device could
// not be opened at start-up): nothing can be digitized.
constexpr std::string_view kNoTablet[] = {
    "No tablet is open, so the setup points cannot be digitized:",
    "type their map coordinates and press \"Use Prior Digitized Points\",", "or press CANCEL."};

void errorBox(std::string_view text) {
  // Reselects the set-up dialog after the box, as run() does each pass, so later field calls
  // address it.
  kit::messageBox(kit::BoxOk, kit::IconInformation, text, "Velkrin Error", 1);
  kit::selectDialog(kDialog);
}

// A new set: its own title and three points; the map points stay those in memory.
void newSet(TableSetupSet& s) {
  s.Head.Title = "Setup Digitizer for Velkrin Input";
  s.Head.RecordLength = TableSetupSet::kRecl;
  s.Count = 3;
  s.Reserved = 0;
}

// Reads the tablet positions of "DIGSETUP.DAT": how many pairs the file holds (at most the 20
// that fit are kept), or -1 with the message when it cannot be read.
int readPriorPoints(TableSetupPoints& into, std::string& message) {
  const std::string path = rt::resolveExisting(kSetupPointFile);
  if (!rt::pathExists(path)) {
    message = "(No prior setup file exists)";
    return -1;
  }
  // A folder of that name is refused like a failed open, and the unit is closed on either failure
  // before returning.
  if (common::ui::IsFolder(path) || rt::openUnit(kPointUnit, path, rt::FileStatus::Old) != rt::kOk) {
    rt::closeUnit(kPointUnit);
    message = "(Can not open previous setup file)";
    return -1;
  }
  int n = 0;
  for (;;) {
    float x = 0, y = 0;
    // Reads pairs until the first read that fails, whether at end of file or on a bad line, so a
    // file broken part-way gives the count of the pairs before the break.
    if (rt::readFree(kPointUnit, {x, y}) != rt::kOk) break;
    // Pairs past the 20th are counted but not stored. A file of 25 pairs returns 25, which can
    // never equal a dialog count of 3..20, so usePrior refuses it.
    if (n < kMaxSetupPoints) {
      into.X[std::size_t(n)] = x;
      into.Y[std::size_t(n)] = y;
    }
    ++n;
  }
  rt::closeUnit(kPointUnit);
  return n;
}

// Writes the N tablet positions, one free-format line each, under a temporary name that then
// replaces the file: a failed write or a kill leaves the old file as it was. error: the system's
// error number of a file not written.
rt::Committed writePriorPoints(int n, int& error) {
  std::string text;
  // Only the first n positions are written; slots beyond n never reach the file.
  for (std::size_t i = 0; i < std::size_t(n); ++i) {
    text += rt::writeFree({gTableSetupPoints.X[i], gTableSetupPoints.Y[i]});
    text += '\n';
  }
  return rt::commitFile(kSetupPointFile, text, &error);
}

// Writes the set as its record and makes it the current set of record 1, then reads it back.
bool saveSet(int set) {
  // Zeroed first, so bytes that no field covers are written as 0.
  std::uint8_t rec[TableSetupSet::kRecl] = {};
  gTableSetupSet.write(rec);
  const bool ok = SaveCurrentSet(kAnswerUnit, set, TableSetupSet::kRecl, rec);
  // Read back only after a successful save, so gTableSetupSet then holds what the record encodes.
  if (ok) gTableSetupSet = TableSetupSet::read(rec);
  // Both the save and the close must succeed; the close is attempted even when the save failed.
  return rt::closeUnit(kAnswerUnit) == rt::kOk && ok;
}

// Any status other than the two line cases falls through to the last text.
const char* refusalText(int status) {
  switch (status) {
    case kFitTabletOnLine:
      return "The digitized setup points lie on one line or on one spot:\r"
             "no table setup can be fitted to them.  Press \"Digitize Setup Points\"\r"
             "and digitize points that span the map.";
    case kFitMapOnLine:
      return "The map coordinates of the setup points lie on one line or on one spot:\r"
             "no table setup can be fitted to them.  Press \"Change Setup Points\"\r"
             "and enter points that span the map.";
  }
  return "The setup points give a table setup beyond the range of real numbers:\r"
         "no table setup can be fitted to them.";
}

// Runs dialog 20020 for one answer set; set_ is used only when OK saves the set, and n_ is the row
// count shown, 3..20 after show().
class SetupDialog {
 public:
  explicit SetupDialog(int set) : set_(set) {}
  void run();

 private:
  void show();
  void reshow();
  void keepTyped();
  bool readGrid();
  void usePrior();
  void progress();
  void fit();
  void point(int x, int y);
  bool handle(const kit::Event& e);  // true when the dialog ends

  // A reference to the global, so every edit lands in gTableSetupSet directly.
  TableSetupSet& s_ = gTableSetupSet;
  int set_;
  int n_ = 3;
  int v_ = 0;  // the next setup point to digitize; N + 1 once fitted (check points)
  int u_ = 0;  // the progress shown last
};

void SetupDialog::show() {
  // A count from a record or from the count field is forced into 3..20: 25 shows 20 rows and 2
  // shows 3. The clamped value is stored back.
  n_ = std::clamp<int>(s_.Count, 3, kMaxSetupPoints);
  s_.Count = n_;
  kit::loadDialog(kDialog);
  if (TabletDriverIsOpen())
    kit::putText(kText, instructions());
  else
    kit::putText(kText, instructions() + kCrLf + kCrLf + joined({kNoTablet[0], kNoTablet[1], kNoTablet[2]}, kCrLf));
  kit::putText(kTitle, s_.Head.Title.view());
  kit::putInt(kCount, n_);
  kit::setGridRows(kGrid, n_);
  // Row i holds point i; column 4, the fit's difference, starts empty.
  for (int i = 1; i <= n_; ++i) {
    kit::putCellInt(kGrid, 1, i, i);
    kit::putCell(kGrid, 2, i, realText(s_.MapX[std::size_t(i - 1)]));
    kit::putCell(kGrid, 3, i, realText(s_.MapY[std::size_t(i - 1)]));
    kit::putCell(kGrid, 4, i, "");
  }
  for (int f : {kMessage, kLabelX, kLabelY, kTestX, kTestY}) kit::putText(f, "");
  // OK stays off until a fit is made, and Change stays off until digitizing starts.
  kit::setFieldEnabled(kOk, false);
  kit::setFieldEnabled(kChange, false);
  for (int f : {kDigitize, kUsePrior, kCancel, kHelp, kGrid}) kit::setFieldEnabled(f, true);
  // Both zero: nothing is being digitized, and progress() does not run until a button moves v_.
  v_ = 0;
  u_ = 0;
  common::ShowDialogSemi();
}

// The dialog starts over; the title and the map coordinates typed so far are kept.
void SetupDialog::reshow() {
  // The grid is read with the old n_ before show() rebuilds it, so typed coordinates survive a
  // change of count; rows beyond a smaller count keep their values in the set.
  keepTyped();
  kit::hideDialog(kDialog);
  kit::unloadDialog(kDialog);
  show();
}

void SetupDialog::keepTyped() {
  s_.Head.Title = kit::getText(kTitle);
  for (int i = 1; i <= n_; ++i) {
    // Unlike readGrid, a cell that does not parse does not stop the loop; the other cells are
    // still kept.
    common::TextToReal(kit::getCell(kGrid, 2, i), s_.MapX[std::size_t(i - 1)]);
    common::TextToReal(kit::getCell(kGrid, 3, i), s_.MapY[std::size_t(i - 1)]);
  }
}

// The map coordinates of the grid into the set; a cell that is not a number is named and
// nothing is taken.
bool SetupDialog::readGrid() {
  // Parsed into local arrays, so a bad cell leaves the set's points untouched.
  float x[kMaxSetupPoints], y[kMaxSetupPoints];
  for (int i = 1; i <= n_; ++i) {
    // goodX picks the message: when X fails, Y is not parsed and X is named; when X parses, the
    // failure must be Y's.
    const bool goodX = common::TextToReal(kit::getCell(kGrid, 2, i), x[i - 1]);
    if (!goodX || !common::TextToReal(kit::getCell(kGrid, 3, i), y[i - 1])) {
      errorBox("Setup point " + std::to_string(i) + ": the " + (goodX ? "Y" : "X") +
               " value is not a number.\rEnter the map coordinates of every setup point.");
      return false;
    }
  }
  std::copy(x, x + n_, s_.MapX.begin());
  std::copy(y, y + n_, s_.MapY.begin());
  return true;
}

void SetupDialog::usePrior() {
  kit::setFieldEnabled(kOk, false);
  // Read into a copy: a failed or mismatched read may have stored part of the file, and that part
  // must not reach gTableSetupPoints.
  TableSetupPoints prior = gTableSetupPoints;
  std::string message;
  const int n = readPriorPoints(prior, message);
  // A readable file with another count replaces the reader's message, while n = -1 keeps it; both
  // cases then fail the n != n_ test below.
  if (n >= 0 && n != n_) message = "Number of prior setup points does not match current number.";
  if (n != n_) {
    // The points digitized so far stay as they were.
    errorBox(message);
  } else {
    gTableSetupPoints = prior;
    // Jumping to N + 1 with u_ = 0 makes the next loop pass call progress(), which enables OK and
    // fits.
    v_ = n_ + 1;
    u_ = 0;  // fitted even when check points were being digitized
  }
  kit::putText(kMessage, "");
}

void SetupDialog::fit() {
  // The set's map coordinates and the tablet counts, first n_ of each, paired by index.
  float* X = s_.MapX.data();
  float* Y = s_.MapY.data();
  float* x = gTableSetupPoints.X.data();
  float* y = gTableSetupPoints.Y.data();
  TableTransform& t = gTableTransform;
  const int status = TableFit(t, X, Y, x, y, n_);
  if (status != kFitOk) {
    // The transform of the last good fit stays; OK waits for a set-up that can be fitted.
    kit::setFieldEnabled(kOk, false);
    for (int i = 1; i <= n_; ++i) kit::putCell(kGrid, 4, i, "");
    kit::putText(kText, refusalText(status));
    kit::putText(kLabelX, "Setup Refused");
    kit::putText(kLabelY, "");
    editor::AuditLine(std::string(" DIGSETUP fit refused: ") +
                      (status == kFitTabletOnLine ? "tablet points on a line"
                       : status == kFitMapOnLine  ? "map points on a line"
                                                  : "coefficients out of range"));
    errorBox(refusalText(status));
    // Back to idle with v_ = u_ = 0, so progress() does not refit; the user must digitize again or
    // use prior points.
    v_ = 0;
    u_ = 0;
    return;
  }
  double residuals[kMaxSetupPoints];
  // Fills one residual per point and returns the largest, which is compared with
  // kSetupDifferenceLimit below.
  const double worst = SetupDifference(X, Y, x, y, n_, residuals);
  for (int i = 1; i <= n_; ++i) kit::putCell(kGrid, 4, i, realText(float(residuals[i - 1])));
  std::string maximum = rt::format("(A,F10.2)", {" Maximum setup difference = ", worst});
  kit::putText(kText, joined({std::string_view(rt::trimRight(maximum)), " A setup much > 1.0 may indicate a problem", "",
                              "Digitize one or more check points.", "Press \"OK\" to continue, or ",
                              "Press \"Digitize Setup Points\" to redo the", "setup.", "",
                              "Note: to modify the setup points, you must", "press the \"Change Setup Points\" button."},
                             kCrLf));
  kit::putText(kMessage, "");
  kit::putText(kLabelX, worst > kSetupDifferenceLimit ? "Warning: Setup may be Bad" : "Setup Appears OK");
  kit::putText(kLabelY, "Digitize Check points");

  editor::AuditLine(rt::format("(A,6E16.8)", {" DIGSETUP fit A B C D E F", t.A, t.B, t.C(), t.D, t.E, t.F()}));
  std::vector<rt::FmtArg> diffs{" DIGSETUP setup point differences"};
  for (int i = 0; i < n_; ++i) diffs.emplace_back(residuals[i]);
  // One field per point; the 20E13.5 format has room for the maximum of 20.
  editor::AuditLine(rt::format("(A,20E13.5)", diffs));
  editor::AuditLine(rt::format("(A,E13.5)", {" DIGSETUP maximum setup difference", worst}));
}

void SetupDialog::progress() {
  if (v_ > n_) {
    // OK is enabled before fit(), which turns it off again when the fit is refused.
    kit::setFieldEnabled(kOk, true);
    kit::putText(kMessage, "");
    fit();
  } else if (v_ >= 1) {
    const std::size_t i = std::size_t(v_ - 1);
    kit::putText(kText, "Digitize the setup point on your map that is indicated in the box to the left.");
    kit::putText(kMessage, rt::format("(A,I2)", {"Digitize Pt# ", v_}));
    kit::putText(kLabelX, rt::format("(A,F10.1)", {" X= ", s_.MapX[i]}));
    kit::putText(kLabelY, rt::format("(A,F10.1)", {" Y= ", s_.MapY[i]}));
  }
  // Recorded whichever branch ran, so each state is shown once until v_ changes again.
  u_ = v_;
}

void SetupDialog::point(int x, int y) {
  const float fx = float(x), fy = float(y);
  // After a fit every press is a check point: its counts go through the transform and the map
  // position is shown, and nothing is stored.
  if (v_ > n_) {
    double X = 0, Y = 0;
    TabletToMap(fx, fy, X, Y);
    kit::putReal(kTestX, X, common::rfmt(float(X)).trimmed());
    kit::putReal(kTestY, Y, common::rfmt(float(Y)).trimmed());
    kit::putText(kLabelX, rt::format("(A,F10.1)", {" X= ", X}));
    kit::putText(kLabelY, rt::format("(A,F10.1)", {" Y= ", Y}));
    return;
  }
  // Before a fit the raw counts are shown; when idle (v_ = 0) the press is only echoed, not
  // stored.
  kit::putReal(kTestX, fx, common::rfmt(fx).trimmed());
  kit::putReal(kTestY, fy, common::rfmt(fy).trimmed());
  if (v_ >= 1) {
    // Stored at slot v_ - 1 and v_ advances; after point N, v_ = N + 1 makes the loop call
    // progress() to fit.
    gTableSetupPoints.X[std::size_t(v_ - 1)] = fx;
    gTableSetupPoints.Y[std::size_t(v_ - 1)] = fy;
    ++v_;
  }
}

bool SetupDialog::handle(const kit::Event& e) {
  // A resize rebuilds the dialog whatever dialog the event names, keeping the typed values.
  if (e.kind == kit::Resize) {
    reshow();
    return false;
  }
  if (e.dialog != kDialog) return false;
  if (e.kind == kit::FieldChanged) {
    // Only the count field reacts to edits; grid and title edits are read when they are needed.
    if (e.value1 != kCount) return false;
    int n = 0;
    // A count that is not an integer is reset to the current one; a new count goes into the set,
    // and reshow() clamps it to 3..20.
    if (!kit::getInt(kCount, n)) {
      kit::putInt(kCount, n_);
    } else if (n != n_) {
      s_.Count = n;
      reshow();
    }
    return false;
  }
  if (e.kind != kit::PushButton) return false;
  switch (e.value1) {
    case kDigitize:
      // Without an open tablet, digitizing is refused before the grid is read.
      if (!TabletDriverIsOpen()) {
        errorBox(joined({kNoTablet[0], kNoTablet[1], kNoTablet[2]}, "\r"));
        return false;
      }
      if (!readGrid()) return false;
      kit::setFieldEnabled(kOk, false);
      kit::setFieldEnabled(kChange, true);
      kit::putText(kMessage, "");
      // The grid is locked while digitizing, so the map points cannot change under the points
      // being taken; Change unlocks it by rebuilding the dialog.
      kit::setFieldEnabled(kGrid, false);
      // Starts at point 1; u_ = 0 differs from it, so the next pass prompts for that point.
      v_ = 1;
      u_ = 0;
      return false;
    case kUsePrior:
      usePrior();
      return false;
    case kChange:
      reshow();
      return false;
    case kHelp: {
      // value2 carries the field that had focus; 0 restores no focus.
      const int focus = e.value2;
      kit::messageBox(kit::BoxOk, kit::IconInformation, helpText(focus), "Braxenhold Help", 1);
      kit::selectDialog(kDialog);
      if (focus) kit::setFocus(focus);
      return false;
    }
    case kOk: {
      int error = 0;
      // The positions are written before the dialog goes and the set after it; each failure is
      // reported on its own, and the dialog still ends.
      const rt::Committed points = writePriorPoints(n_, error);
      kit::hideDialog(kDialog);
      kit::unloadDialog(kDialog);
      const bool setWritten = saveSet(set_);
      // The set-up is in use either way; a file left as it was would be taken for it later.
      if (points == rt::Committed::Nothing)
        common::ERRORBOX("ERROR: Could not write the setup points to DIGSETUP.DAT (" +
                         rt::causeIn(error, kSetupPointFile) +
                         ")\r The points in that file do not belong to this setup.");
      if (points == rt::Committed::NotDurable)
        common::ERRORBOX("ERROR: The setup points were written to DIGSETUP.DAT, but the folder could not be synced:\r"
                         " the file may not outlast a power loss.");
      if (!setWritten) common::ERRORBOX("ERROR: Could not save set " + std::to_string(set_) + " of DIGSETUP.ANS");
      return true;
    }
    case kCancel:
    case kit::CloseBoxButton:
      // Closing the window counts as Cancel: nothing is written, and the answer unit is closed.
      kit::hideDialog(kDialog);
      kit::unloadDialog(kDialog);
      rt::closeUnit(kAnswerUnit);
      return true;
  }
  return false;
}

void SetupDialog::run() {
  // The caller's event-delivery settings are saved here and restored after the loop, so the field
  // and frame events the dialog needs do not outlast it.
  const bool fieldEvents = kit::eventDelivery(kit::FieldChanged);
  const bool frameEvents = kit::eventDelivery(kit::FramePress);
  kit::setEventDelivery(kit::FieldChanged, true);
  kit::setEventDelivery(kit::FramePress, true);
  // The map stays behind the dialog: the answer-set selector blanked the area, and the command
  // loop draws nothing while the set-up runs.
  bool drawing = editor::RedrawView();
  show();
  // The dialog's own loop: ending it never ends the editing session.
  for (bool done = false; !done;) {
    kit::Event e;
    const bool event = kit::nextEvent(e);
    if (event && handle(e)) break;
    // One redraw step per pass; drawing stops once RedrawStep reports that it is done.
    if (drawing) drawing = !editor::RedrawStep();
    int x = 0, y = 0, button = -1;
    bool noPoint = true;
    // The tablet is polled on every pass, not on events; noPoint comes back set when no point
    // waits.
    TabletPoint(x, y, button, noPoint);
    // Button 0 (a movement or an unknown code) and -1 (no point) are not counted; only buttons
    // 1..16 reach point().
    const bool counted = !noPoint && button >= 1 && button <= 16;
    if (counted) point(x, y);
    if (v_ != u_) progress();
    kit::selectDialog(kDialog);
    // Copied every pass, so OK saves the last typed title without a separate read.
    s_.Head.Title = kit::getText(kTitle);
    // Sleeps only on a pass with nothing to do, so a stream of points or redraw steps is not
    // slowed.
    if (!event && !counted && !drawing) kit::pause(1);
  }
  kit::setEventDelivery(kit::FieldChanged, fieldEvents);
  kit::setEventDelivery(kit::FramePress, frameEvents);
}

}  // namespace

void DIGSETUP() {
  LoadTabletCommands(kAnswerUnit);
  int set = 0, holds = 0;
  common::ANSLST(kAnswerUnit, kSetupAnswerFile, TableSetupSet::kRecl, set, holds, "Digitizer Table Setup");
  // Set 0 means nothing was chosen, and the dialog is not shown.
  if (set == 0) return;
  TableSetupSet& s = gTableSetupSet;
  std::uint8_t rec[TableSetupSet::kRecl];
  // An empty slot starts as a new set; a read failure also starts anew after the message.
  if (holds == 0) {
    newSet(s);
  } else if (rt::readRecord(kAnswerUnit, set, rec) == rt::kOk) {
    s = TableSetupSet::read(rec);
  } else {
    common::ERRORBOX("ERROR: Read Error on Digitizer table setup file DIGSETUP.ANS\r"
                     " Set " + std::to_string(set) + " starts anew.");
    newSet(s);
  }
  SetupDialog(set).run();
}

}  // namespace digitizer
