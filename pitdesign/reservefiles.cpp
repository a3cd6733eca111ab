#include "pitdesign/reservefiles.h"

#include <cctype>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "common/projectctl.h"
#include "common/tracefile.h"
#include "common/ui.h"
#include "editor/answerset.h"
#include "kit/msgbox.h"
#include "kit/window.h"
#include "pitdesign/minedbits.h"
#include "pitdesign/blockgrid.h"
#include "runtime/fmt.h"
#include "runtime/freefmt.h"
#include "runtime/paths.h"
#include "runtime/units.h"

namespace pitdesign {

namespace {

// The lines of the design file, counted so that a refused value can name its line.
class CountedLines final : public rt::LineSource {
 public:
  explicit CountedLines(rt::LineSource& src) : src_(src) {}
  int nextLine(std::string_view& line) override {
    const int s = src_.nextLine(line);
    if (s == rt::kOk) ++line_;
    return s;
  }
  int line() const { return line_; }

 private:
  rt::LineSource& src_;
  int line_ = 0;
};

void box(std::string_view text) { kit::messageBox(kit::BoxOkCancel, kit::IconQuestion, text, kOpenTopoErrorTitle); }

// A value read that the tables cannot hold, or that would make the calculation read what was
// never opened.
struct Refusal {
  std::string text;
};

template <std::size_t N>
void centre(rt::Text<N>& t) {
  std::string_view v = t.trimmed();
  while (!v.empty() && v.front() == ' ') v.remove_prefix(1);
  const std::string s = std::string((N - v.size()) / 2, ' ') + std::string(v);
  t = s;
}

template <std::size_t N>
void leftJustify(rt::Text<N>& t) {
  std::string_view v = t.view();
  while (!v.empty() && v.front() == ' ') v.remove_prefix(1);
  t = std::string(v);
}

// Reading the design file: each step returns false at a read error or a premature end.
class DesignReader {
 public:
  DesignReader(rt::LineSource& src, std::string file) : lines_(src), file_(std::move(file)) {}

  bool text(std::string& out) {
    std::string_view v;
    if (lines_.nextLine(v) != rt::kOk) return false;
    out = std::string(v);
    return true;
  }
  template <std::size_t N>
  bool text(rt::Text<N>& out) {
    std::string s;
    if (!text(s)) return false;
    out = s;
    return true;
  }
  bool list(std::initializer_list<rt::Out> outs) { return rt::readFree(lines_, outs) == rt::kOk; }
  bool list(std::span<const rt::Out> outs) { return rt::readFree(lines_, outs) == rt::kOk; }
  bool columns(std::string_view format, std::initializer_list<rt::Out> outs) {
    return rt::formatRead(lines_, format, outs) == rt::kOk;
  }
  // A count or code that must lie in lo..hi; the refusal names the line read last.
  void limit(const char* what, int value, int lo, int hi) const {
    if (value >= lo && value <= hi) return;
    throw Refusal{"ERROR: " + file_ + " line " + std::to_string(lines_.line()) + ": " + what + " = " +
                  std::to_string(value) + " (" + std::to_string(lo) + " to " + std::to_string(hi) + ")"};
  }
  // A real the sums multiply or divide by: a finite number, and with nonZero not 0 either.
  void finite(const char* what, float value, bool nonZero = false) const {
    if (std::isfinite(value) && !(nonZero && value == 0.0f)) return;
    throw Refusal{"ERROR: " + file_ + " line " + std::to_string(lines_.line()) + ": " + what +
                  (std::isfinite(value) ? " = 0 (a divisor other than 0)" : " is not a finite number")};
  }
  int line() const { return lines_.line(); }

 private:
  CountedLines lines_;
  std::string file_;
};

bool isFeet() { return common::gProjectParams.ProjUnits == "FEET"; }

// The whole design file into n (grid values) and d (reserve values). False at a read error or
// a premature end; throws Refusal for values beyond the tables; mismatch is set when the bench
// parameters differ from the project (reading stops after line 3 then).
bool readDesign(DesignReader& in, GridParams& n, ReserveDesign& d, double corners[6], bool& mismatch) {
  const auto& p = common::gProjectParams;
  std::string title;
  if (!in.text(title)) return false;
  n.DesignTitle = std::string_view(title).substr(0, std::min<std::size_t>(title.size(), 50));
  if (!in.columns("(5I5)", {n.GridNCol, n.GridNRow, n.GridNBench, n.SubCols, n.SubRows})) return false;
  n.MinedWords = n.SubCols >= 1 && n.SubRows >= 1 && n.SubCols <= 10 && n.SubRows <= 10
                     ? MinedWordCount(n.SubCols, n.SubRows)
                     : 1;
  float zmin = 0, zmax = 0, dz = 0;
  if (!in.list({zmin, zmax, dz})) return false;
  // Both sides in single precision: a base such as 1100.1 matches the file that gives it.
  if (zmin != float(p.ProjZ0) || dz != float(p.ProjDZ) || n.GridNBench != p.ProjNZ) {
    mismatch = true;
    return true;
  }
  if (!in.list({corners[0], corners[1], corners[2], corners[3], corners[4], corners[5]})) return false;
  if (!in.list({d.TonDivisor})) return false;
  in.finite("TonDivisor", d.TonDivisor, true);
  if (!in.list({d.NGrade})) return false;
  in.limit("NGrade", d.NGrade, 1, kMaxGrade);
  if (!in.text(d.TopoFileName) || !in.text(d.RockFileName)) return false;
  for (int g = 1; g <= d.NGrade; ++g) {
    const auto k = std::size_t(g);
    if (!in.text(d.GradeFileName[k]) || !in.columns("(1X,A6)", {d.GradeLabel[k]}) ||
        !in.list({d.GradeDecimals[k]}))
      return false;
  }
  if (!in.list({d.NRockType})) return false;
  in.limit("NRockType", d.NRockType, 0, kMaxRockType);
  if (!in.list({d.NCategory})) return false;
  in.limit("NCategory", d.NCategory, 0, kMaxCategory);
  if (!in.list({d.NCutoff})) return false;
  in.limit("NCutoff", d.NCutoff, 0, kMaxCutoff);
  for (int c = 1; c <= d.NCategory; ++c)
    if (!in.columns("(1X,A16,I1)", {d.CategoryName[std::size_t(c)], d.OreCategory[std::size_t(c)]})) return false;
  for (int k = 1; k <= d.NCutoff; ++k) {
    if (!in.list({d.Cutoff[std::size_t(k)]})) return false;
    in.finite("Cutoff", d.Cutoff[std::size_t(k)]);
  }
  const bool feet = isFeet();
  for (int r = 1; r <= d.NRockType; ++r) {
    const auto ri = std::size_t(r);
    std::vector<rt::Out> outs{d.RockCode[ri], d.RockDensity[ri]};
    for (int k = 1; k <= d.NCutoff; ++k) outs.emplace_back(d.CutoffCategory[std::size_t(k)][ri]);
    if (!in.list(std::span<const rt::Out>(outs))) return false;
    in.finite("RockCode", d.RockCode[ri]);
    in.finite("RockDensity", d.RockDensity[ri]);
    for (int k = 1; k <= d.NCutoff; ++k)
      in.limit("CutoffCategory", d.CutoffCategory[std::size_t(k)][ri], 0, d.NCategory);
    if (feet && d.RockDensity[ri] > 0.0f) d.RockDensity[ri] = 1.0f / d.RockDensity[ri];
  }
  if (!in.list({d.OpdIncluded})) return false;
  if (!in.list({d.UseDensityFile}) || (d.UseDensityFile == 1 && !in.text(d.DensityFileName))) return false;
  if (!in.list({d.UsePercentFile}) || (d.UsePercentFile == 1 && !in.text(d.PercentFileName))) return false;
  if (!in.list({d.UseFractionFile}) || (d.UseFractionFile == 1 && !in.text(d.FractionFileName))) return false;
  if (!in.text(d.StartSurface)) return false;
  for (int g = 1; g <= d.NGrade; ++g) centre(d.GradeLabel[std::size_t(g)]);
  for (int c = 1; c <= d.NCategory; ++c) leftJustify(d.CategoryName[std::size_t(c)]);
  return true;
}

// Opens a model for reading on its unit; false when it cannot be opened or holds fewer records
// than the grid needs.
bool openModel(int unit, std::string_view stored, int recl, long long records) {
  rt::closeUnit(unit);
  if (rt::openUnit(unit, ReserveFilePath(stored), rt::FileStatus::Old, rt::Access::Direct, recl) != rt::kOk)
    return false;
  if (rt::recordCount(unit) < records) {
    rt::closeUnit(unit);
    return false;
  }
  gReserveDesign.ModelUnits |= 1ull << (unit - 50);
  return true;
}

void closeModels() { CloseReserveModels(); }

void failureEnd(bool& Failed) {
  rt::closeUnit(kTopoUnit);
  closeModels();
  gGridParams.TopoOpen = false;
  Failed = true;
}

// file: the design or model file that could not be opened, named when no file stands there.
void readFailed(bool& Failed, std::string_view file = {}) {
  box(file.empty() ? std::string(kTopoReadFailed) : TopoReadFailedText(file));
  failureEnd(Failed);
}

}  // namespace

std::string ReserveFilePath(std::string_view stored) {
  const std::string name = rt::toSlashes(rt::trimRight(stored));
  const std::string found = rt::resolveExisting(name);
  if (rt::pathExists(found)) return found;
  const bool drive = name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0]));
  const std::size_t slash = name.find_last_of('/');
  std::string base = slash != std::string::npos ? name.substr(slash + 1) : drive ? name.substr(2) : name;
  bool folderMissing = drive;
  if (!drive && slash != std::string::npos) {
    std::error_code ec;
    folderMissing = !std::filesystem::is_directory(rt::resolveExisting(name.substr(0, slash)), ec);
  }
  return folderMissing && !base.empty() ? rt::resolveExisting(base) : found;
}

std::string IndicatorFileName(std::string_view rockFileName) {
  const std::string_view rock = rt::trimRight(rockFileName);
  return std::string(rock.substr(0, rock.size() > 4 ? rock.size() - 4 : 0)) + "OPDMINED";
}

namespace {

// Step 1: the design file read and checked against the project; on success its grid and
// design become the current ones (no model open yet).
bool readReserveDesign(const std::string& file, bool& Failed) {
  GridParams& g = gGridParams;
  const auto& p = common::gProjectParams;
  rt::closeUnit(kTopoUnit);
  if (rt::openUnit(kTopoUnit, file, rt::FileStatus::Old) != rt::kOk) {
    readFailed(Failed, file);
    return false;
  }
  GridParams n = g;
  ReserveDesign d;
  double c[6] = {};
  bool mismatch = false, read = false;
  std::string refusal;
  {
    DesignReader in(rt::unitLines(kTopoUnit), file);
    try {
      read = readDesign(in, n, d, c, mismatch);
    } catch (const Refusal& r) {
      refusal = r.text;
    }
  }
  rt::closeUnit(kTopoUnit);
  if (mismatch) {
    common::ui::Beep();
    box("OPNTOPO Error: Velkrin Bench parameters do not match\r"
        "those for the Reserve grade models.  The minimum,\r"
        "elevation, maximum elevation, number of benches,\r"
        "and bench heights must all match in order to use\r"
        "the reserve calculation function.");
    failureEnd(Failed);
    return false;
  }
  if (refusal.empty() && read) {
    setGeometry(n, c[0] - p.ProjX0, c[1] - p.ProjY0, c[2] - p.ProjX0, c[3] - p.ProjY0, c[4] - p.ProjX0,
                c[5] - p.ProjY0);
    refusal = gridFault(n, file);
  }
  if (!refusal.empty()) {
    kit::beep();
    box(refusal);
    failureEnd(Failed);
    return false;
  }
  if (!read) {
    readFailed(Failed);
    return false;
  }
  n.TopoOpen = false;
  n.MinedUnit = g.MinedUnit;
  g = n;
  d.OpdUnit = 0;
  d.ModelUnits = 0;
  gReserveDesign = d;
  return true;
}

// Step 2: the surface grid and the models the design names, each opened and checked to hold
// only finite values.
bool openReserveModels(bool& Failed) {
  GridParams& g = gGridParams;
  const ReserveDesign& d = gReserveDesign;
  const long long cells = static_cast<long long>(g.GridNRow) * g.SubRows;
  const long long blocks = static_cast<long long>(g.GridNBench) * g.GridNRow;
  // Every value of a grid or model just opened must be a finite number: one that is not (an
  // export's hole, an overflow) would drop its block or its bench from the sums.
  auto finite = [&Failed](int unit, const rt::Text<256>& name, GridFileKind kind, long long records) {
    const std::string bad = CheckFiniteGrid(unit, name.trimmed(), kind, records);
    if (bad.empty()) return true;
    if (bad == kTopoReadFailed) {
      readFailed(Failed);
      return false;
    }
    kit::beep();
    box(bad);
    failureEnd(Failed);
    return false;
  };
  if (!openModel(kTopoUnit, d.TopoFileName.view(), 4 * g.GridNCol * g.SubCols, cells)) {
    readFailed(Failed, ReserveFilePath(d.TopoFileName.view()));
    return false;
  }
  gReserveDesign.ModelUnits &= ~(1ull << (kTopoUnit - 50));  // CloseTopo closes the grid
  if (!finite(kTopoUnit, d.TopoFileName, GridFileKind::Surface, cells)) return false;
  g.TopoOpen = true;
  const int recl = 4 * g.GridNCol;
  if (!openModel(kRockUnit, d.RockFileName.view(), recl, blocks)) {
    readFailed(Failed, ReserveFilePath(d.RockFileName.view()));
    return false;
  }
  if (!finite(kRockUnit, d.RockFileName, GridFileKind::Model, blocks)) return false;
  struct Optional {
    bool used;
    int unit;
    const rt::Text<256>* name;
    const char* what;
  };
  std::vector<Optional> models;
  for (int k = 1; k <= d.NGrade; ++k) models.push_back({true, kRockUnit + k, &gReserveDesign.GradeFileName[std::size_t(k)], "grade"});
  models.push_back({d.UseDensityFile == 1, kDensityUnit, &gReserveDesign.DensityFileName, "density"});
  models.push_back({d.UsePercentFile == 1, kPercentUnit, &gReserveDesign.PercentFileName, "void"});
  models.push_back({d.UseFractionFile == 1, kFractionUnit, &gReserveDesign.FractionFileName, "Ore Indicator"});
  for (const Optional& m : models) {
    if (!m.used) continue;
    if (!openModel(m.unit, m.name->view(), recl, blocks)) {
      kit::messageBox(kit::BoxOkCancel, kit::IconQuestion,
                      std::string("RESERVE: File open error.  Could not open ") + m.what + "\r file " +
                          std::string(m.name->trimmed()),
                      "TILK: Open Error");
      readFailed(Failed, ReserveFilePath(m.name->view()));
      return false;
    }
    if (!finite(m.unit, *m.name, GridFileKind::Model, blocks)) return false;
  }
  if (d.OpdIncluded == 0) {
    const int unit = common::FreeUnit(50);
    if (!openModel(unit, IndicatorFileName(d.RockFileName.view()), 4 * g.GridNCol * g.MinedWords, blocks)) {
      readFailed(Failed, ReserveFilePath(IndicatorFileName(d.RockFileName.view())));
      return false;
    }
    gReserveDesign.OpdUnit = unit;
  }
  return true;
}

}  // namespace

bool OpenReserveSetup(bool& Failed) {
  closeModels();
  const std::string file = "JQGRDRP" + std::to_string(editor::gAnswerSet.CurrentReserveSetup) + ".DAT";
  return readReserveDesign(file, Failed) && openReserveModels(Failed);
}

void CloseReserveModels() {
  ReserveDesign& d = gReserveDesign;
  for (int u = 50; u < 114; ++u)
    if (d.ModelUnits & (1ull << (u - 50))) rt::closeUnit(u);
  d.ModelUnits = 0;
  d.OpdUnit = 0;
}

}  // namespace pitdesign
