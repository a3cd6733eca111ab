/*
 * Packs, unpacks and upgrades the 4,612-byte answer records of the DXF converter. PackAnswerSet
 * and UnpackAnswerSet map each field of ConverterAnswerSet to a fixed byte offset, and
 * DefaultAnswerSet fills a new set. CheckAnsFile reads the record length stored in record 1.
 * UpdateVn compares that length with the current one, copies the file to the backup name of the
 * matching older version, and calls ConvertAnsV1 or ConvertAnsV2. These rebuild the file record by
 * record from the backup through PackAnswerSet, so the backup must be complete before the rebuild
 * deletes the answer file.
 */
#include "dxfconvert/answers.h"

#include <string>
#include <vector>

#include "common/boxes.h"
#include "dxfconvert/ui.h"
#include "runtime/paths.h"
#include "runtime/units.h"

namespace dxfconvert {

namespace {

// Field offsets of the current record.
constexpr std::size_t oSet = 0, oTitle = 4, oRecl = 68, oDxf = 72, oScale = 584, oLayer = 588,
                      oColour = 3360, oNoRot = 3756, oPenMode = 3760, oSingle = 3764,
                      oRoot = 3768, oPlot = 3800, oXdata = 4312, oForce2D = 4316,
                      oReserved = 4320, oReservedText = 4512;

// Indexed by pen number, with index 0 only a filler, so pen k reads entry k; the array holds kPens
// + 1 = 100 entries.
constexpr std::array<int, kPens + 1> kDefaultColours = {
    0,
    7,   5,   4,   1,   2,   3,   6,   219, 252, 250,  // 1-10
    174, 112, 132, 216, 11,  7,   100, 212, 253, 251,  // 11-20
    240, 40,  50,  100, 130, 170, 210, 51,  51,  251,  // 21-30
    242, 42,  52,  102, 132, 172, 212, 111, 140, 252,  // 31-40
    244, 44,  54,  104, 134, 174, 214, 4,   4,   252,  // 41-50
    246, 46,  56,  106, 136, 176, 216, 3,   6,   253,  // 51-60
    248, 48,  58,  108, 138, 178, 218, 3,   6,   253,  // 61-70
    7,   7,   7,   7,   7,   7,   7,   7,   7,   7,    // 71-80
    1,   1,   1,   1,   1,   1,   1,   1,   1,   1,    // 81-90
    5,   5,   5,   5,   5,   5,   5,   5,   5,         // 91-99
};

// Always two digits: pen 7 gives QVPEN07 and pen 42 gives QVPEN42. Since pens run 1 to 99, pen /
// 10 stays a single digit.
std::string penLayerDefault(int pen) {
  std::string s = "QVPEN";
  s += char('0' + pen / 10);
  s += char('0' + pen % 10);
  return s;
}

// Fields that both older versions lack, at their values for an upgraded record.
void upgradeDefaults(ConverterAnswerSet& a) {
  a.RecordLength = kAnsRecl;
  a.NoPlanRotation = 0;
  a.PenMode = 0;
  a.SingleDxf = 0;
  a.LayerRoot = "LAYER";
  a.PlotFileName = "CELL.PLT";
  a.HasXdata = 0;
  a.Force2D = 0;
  a.Reserved.fill(0);
  a.ReservedText = "";
}

// Rebuilds ansFile from the backup of one older version: every record the backup gives is
// converted; the loop stops at the first record that cannot be read.
void convertFrom(std::string_view backup, int oldRecl, std::string_view ansFile, bool v1) {
  // The input unit is searched from 10 and the output from the unit after it, so the two never
  // share a unit.
  int in = rt::firstFreeUnit(10);
  if (rt::openUnit(in, backup, rt::FileStatus::Old, rt::Access::Direct, oldRecl) != rt::kOk) {
    ShowDelvorMessage("ERROR: Could not open " + std::string(backup));
    throw RunEnd{1};
  }
  std::string ansPath = rt::resolveExisting(ansFile);
  // The answer file is deleted before it is created new; from here on its contents exist only in
  // the backup made by UpdateVn.
  ui::DeleteFile(ansPath);
  int out = rt::firstFreeUnit(in + 1);
  if (rt::openUnit(out, ansFile, rt::FileStatus::New, rt::Access::Direct, kAnsRecl) != rt::kOk) {
    rt::closeUnit(in);
    ShowDelvorMessage("ERROR: Could not create " + std::string(ansFile));
    throw RunEnd{1};
  }
  std::vector<std::uint8_t> old(oldRecl), rec(kAnsRecl);
  // Each record keeps its number, so set r of the backup becomes set r of the new file, and record
  // 1 still names the current set.
  for (long long r = 1;; ++r) {
    if (rt::readRecord(in, r, old.data()) != rt::kOk) break;
    ConverterAnswerSet a;
    a.SetNumber = rt::getI4(old.data(), 0);
    a.Title = rt::getText(old.data(), 4, 64);
    if (v1) {
      // Version 1 holds the DXF name in 64 bytes at 72, the scale at 136 and 28-byte layer names
      // from 140. Pen 99's name ends at 140 + 28 × 99 = 2,912, where the colours begin.
      a.DxfFileName = rt::getText(old.data(), 72, 64);
      a.PlotScale = rt::getR4(old.data(), 136);
      for (int k = 1; k <= kPens; ++k) a.PenLayerName[k] = rt::getText(old.data(), 140 + 28 * (k - 1), 28);
      // The colours begin at byte 2912, so within the 3,304 bytes of the record only pens 1 to
      // 98 fit; pen 99 takes its default colour.
      for (int k = 1; k <= kPens; ++k) {
        std::size_t off = 2912 + 4 * std::size_t(k - 1);
        // Pen 98's colour sits at 2,912 + 388 = 3,300 and ends exactly at 3,304. Pen 99 would
        // start at 3,304 and so fails the test.
        a.PenColour[k] = off + 4 <= std::size_t(oldRecl) ? rt::getI4(old.data(), off) : DefaultPenColour(k);
      }
    } else {
      a.DxfFileName = rt::getText(old.data(), oDxf, 512);
      a.PlotScale = rt::getR4(old.data(), oScale);
      for (int k = 1; k <= kPens; ++k) a.PenLayerName[k] = rt::getText(old.data(), oLayer + 28 * (k - 1), 28);
      for (int k = 1; k <= kPens; ++k) a.PenColour[k] = rt::getI4(old.data(), oColour + 4 * (k - 1));
    }
    upgradeDefaults(a);
    // Version 2 records run to byte 3,763, so they carry the plan-rotation flag at 3,756.
    // upgradeDefaults zeroed that flag first, and version 1 keeps the zero.
    if (!v1) a.NoPlanRotation = rt::getI4(old.data(), oNoRot);
    PackAnswerSet(a, rec.data());
    if (rt::writeRecord(out, r, rec.data()) != rt::kOk) break;
  }
  rt::closeUnit(in);
  rt::closeUnit(out);
}

}  // namespace

// Pens outside 1 to 99 get 7, the same value as the default of pen 1.
int DefaultPenColour(int pen) { return pen >= 1 && pen <= kPens ? kDefaultColours[pen] : 7; }

// The fields tile the record with no gap. For example, the layer names take 99 × 28 = 2,772 bytes,
// from 588 to 3,359, and the reserved text ends at 4,611, the last byte of the record.
void PackAnswerSet(const ConverterAnswerSet& a, std::uint8_t* r) {
  rt::putI4(r, oSet, a.SetNumber);
  rt::putText(r, oTitle, 64, a.Title.view());
  rt::putI4(r, oRecl, a.RecordLength);
  rt::putText(r, oDxf, 512, a.DxfFileName.view());
  rt::putR4(r, oScale, a.PlotScale);
  for (int k = 1; k <= kPens; ++k) rt::putText(r, oLayer + 28 * (k - 1), 28, a.PenLayerName[k].view());
  for (int k = 1; k <= kPens; ++k) rt::putI4(r, oColour + 4 * (k - 1), a.PenColour[k]);
  rt::putI4(r, oNoRot, a.NoPlanRotation);
  rt::putI4(r, oPenMode, a.PenMode);
  rt::putI4(r, oSingle, a.SingleDxf);
  rt::putText(r, oRoot, 32, a.LayerRoot.view());
  rt::putText(r, oPlot, 512, a.PlotFileName.view());
  rt::putI4(r, oXdata, a.HasXdata);
  rt::putI4(r, oForce2D, a.Force2D);
  // The reserved bytes are copied raw, so whatever an unpack read is written back unchanged.
  for (std::size_t i = 0; i < a.Reserved.size(); ++i) r[oReserved + i] = a.Reserved[i];
  rt::putText(r, oReservedText, 100, a.ReservedText.view());
}

void UnpackAnswerSet(const std::uint8_t* r, ConverterAnswerSet& a) {
  a.SetNumber = rt::getI4(r, oSet);
  a.Title = rt::getText(r, oTitle, 64);
  // The length is taken as stored and not reset to kAnsRecl, so the caller sees the length the
  // record claims.
  a.RecordLength = rt::getI4(r, oRecl);
  a.DxfFileName = rt::getText(r, oDxf, 512);
  a.PlotScale = rt::getR4(r, oScale);
  for (int k = 1; k <= kPens; ++k) a.PenLayerName[k] = rt::getText(r, oLayer + 28 * (k - 1), 28);
  for (int k = 1; k <= kPens; ++k) a.PenColour[k] = rt::getI4(r, oColour + 4 * (k - 1));
  a.NoPlanRotation = rt::getI4(r, oNoRot);
  a.PenMode = rt::getI4(r, oPenMode);
  a.SingleDxf = rt::getI4(r, oSingle);
  a.LayerRoot = rt::getText(r, oRoot, 32);
  a.PlotFileName = rt::getText(r, oPlot, 512);
  a.HasXdata = rt::getI4(r, oXdata);
  a.Force2D = rt::getI4(r, oForce2D);
  for (std::size_t i = 0; i < a.Reserved.size(); ++i) a.Reserved[i] = r[oReserved + i];
  a.ReservedText = rt::getText(r, oReservedText, 100);
}

void DefaultAnswerSet(ConverterAnswerSet& a) {
  int set = a.SetNumber;
  // Resetting to a fresh set clears every field, including the flags and the reserved bytes,
  // before the defaults go in; only the set number is carried over.
  a = ConverterAnswerSet{};
  a.SetNumber = set;
  a.Title = "Plot to AutoCAD DXF File";
  a.RecordLength = kAnsRecl;
  a.DxfFileName = "QVPLOT.DXF";
  a.PlotScale = 100.0f;
  for (int k = 1; k <= kPens; ++k) {
    a.PenLayerName[k] = penLayerDefault(k);
    a.PenColour[k] = kDefaultColours[k];
  }
  a.LayerRoot = "LAYER";
  a.PlotFileName = "CELL.PLT";
}

void CheckAnsFile(std::string_view ansFile, int& status, int& recl) {
  status = 0;
  // The name is trimmed at the right first, so a blank-padded fixed-width name still finds the
  // file.
  std::string name(rt::trimRight(ansFile));
  if (!rt::pathExists(name)) {
    status = 1;
    return;
  }
  if (ui::FileSizeOf(rt::resolveExisting(name)) == 0) {
    status = 2;
    return;
  }
  std::uint8_t head[72];
  if (!ui::ReadFileHead(rt::resolveExisting(name), head, sizeof head)) {
    status = 3;
    return;
  }
  // The stored length is the 4-byte integer at byte 68, the same place PackAnswerSet writes
  // RecordLength.
  recl = rt::getI4(head, 68);
}

void UpdateVn(std::string_view programName, std::string_view ansFile, int foundRecl,
              const std::array<rt::Text<12>, 5>& backups, const std::array<int, 5>& oldRecl,
              int currentRecl) {
  if (foundRecl == currentRecl) return;
  int v = 0;
  // Slot i describes version i + 1, and the first slot whose length matches picks the version. For
  // example, a file with 3,764 bytes against 3,764 in slot 2 gives v = 2 and ConvertAnsV2. With no
  // match nothing is done.
  for (int i = 0; i < 5; ++i) {
    // Slots without a backup name (length -1) stand for no version.
    if (backups[i].blank() || oldRecl[i] < 1) continue;
    if (oldRecl[i] == foundRecl) {
      v = i + 1;
      break;
    }
  }
  if (v == 0) return;
  ui::Beep();
  rt::Text<12> ans = ansFile;
  const char cr = '\r';
  std::string text = "Current answerset is not current.  Copying old to " + backups[v - 1].str() +
                     cr + "and updating " + ans.str() + cr + cr +
                     "Your old answers will be retained, but updated to new version." + cr + cr +
                     "(Please note that this is NOT an error)";
  // The box receives at most the first 256 characters of the message.
  InfoBox(text.substr(0, 256));
  std::string backup = backups[v - 1].str();
  // The old file is rebuilt from the backup, so the backup must hold it byte for byte.
  const std::string oldFile = rt::resolveExisting(ans.str());
  // On a failed or differing copy the function returns before any conversion, so the old answer
  // file stays as it was.
  if (!ui::CopyFile(oldFile, backup) || !ui::SameContents(oldFile, backup)) {
    InfoBox("ERROR: Could not backup old answerset");
    return;
  }
  // Trailing blanks of the program name are ignored in the comparison.
  if (rt::trimRight(programName) == "DELVOR") {
    if (v == 1) ConvertAnsV1(ans.str());
    if (v == 2) ConvertAnsV2(ans.str());
  } else {
    ErrorBox(" BAD PROGRAM NAME PASSED TO S/R UpdateVn ");
  }
}

// Each version pairs its fixed backup name with its record length and the layout flag that
// convertFrom uses.
void ConvertAnsV1(std::string_view ansFile) { convertFrom("DELVORV1.ANS", kAnsReclV1, ansFile, true); }
void ConvertAnsV2(std::string_view ansFile) { convertFrom("DELVORV2.ANS", kAnsReclV2, ansFile, false); }

}  // namespace dxfconvert
