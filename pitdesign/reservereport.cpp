/*
 * Builds the reserve report's lines from the sums in gReserveSums and the design in
 * gReserveDesign, and writes them out. ReserveReportLines puts the setup name and notes first,
 * then the header from ReserveLine(-1, ...). It then walks the benches from ProjNZ down to 1,
 * adding each bench's tonnages and grade sums into bench 0 while writing that bench's category,
 * waste and total lines. The "ALL" lines come last, read from bench 0. Bench 0 of the sums is
 * overwritten, so every bench must be summed before the call.
 */
#include "pitdesign/reservereport.h"

#include <algorithm>
#include <cmath>

#include "common/numtext.h"
#include "common/projectctl.h"
#include "common/tracefile.h"
#include "common/ui.h"
#include "editor/answerset.h"
#include "editor/designsets.h"
#include "pitdesign/reservebench.h"
#include "pitdesign/reservefiles.h"
#include "runtime/fmt.h"
#include "runtime/units.h"

namespace pitdesign {

namespace {

constexpr const char* kReportFile = "VKGRADE.PRN";

// The project's unit name is compared with its trailing blanks removed.
bool feetProject() { return rt::trimRight(common::gProjectParams.ProjUnits.view()) == "FEET"; }

float& tons(int category, int bench) { return gReserveSums.ReserveTons(category, bench); }
float& gradeSum(int item, int category, int bench) { return gReserveSums.ReserveGradeSum(item, category, bench); }

std::string unitWord() {
  // A TonDivisor below 1.1 (such as 1) gives the plain unit word, else the thousands word; every
  // variant is 15 characters wide, the width of the tonnage field.
  const bool small = gReserveDesign.TonDivisor < 1.1f;
  if (feetProject()) return small ? "        Tons   " : "      K-Tons   ";
  return small ? "      Tonnes   " : "    K-Tonnes   ";
}

// Cuts or blank-pads to exactly n characters, e.g. "Ore" with n 6 gives "Ore   ".
std::string padded(std::string_view s, std::size_t n) {
  std::string out(s.substr(0, n));
  out.resize(n, ' ');
  return out;
}

std::string tonnage(float value) {
  rt::Text<15> t;
  common::CommaField(value, 1, t);
  return std::string(t.view());
}

// Category 0 is waste, so the bench total covers waste and every category.
float benchTotal(int bench) {
  float total = 0;
  for (int i = 0; i <= gReserveDesign.NCategory; ++i) total += tons(i, bench);
  return total;
}

// Only categories whose ore mark is 1 count as ore; waste (index 0) is never included.
float benchOre(int bench) {
  float ore = 0;
  for (int i = 1; i <= gReserveDesign.NCategory; ++i)
    if (gReserveDesign.OreCategory[std::size_t(i)] == 1) ore += tons(i, bench);
  return ore;
}

}  // namespace

void GradeField(rt::Text<7>& text, float sum, float tonnage, int decimals) {
  if (decimals < 0 || decimals > 6) {
    text = "*******";
    return;
  }
  // A zero or negative tonnage gives an average of 0 instead of a division.
  const float average = tonnage > 0 ? sum / tonnage : 0.0f;
  common::FixedField(average, decimals, text);
}

std::string ReserveLine(int bench, int category, float ore) {
  const ReserveDesign& r = gReserveDesign;
  // GradeLabel and GradeDecimals hold only kMaxGrade + 1 entries, so a count outside 1..8 writes
  // nothing.
  if (r.NGrade < 1 || r.NGrade > 8) return {};
  std::string line;
  if (bench < 0) {
    line = "Bench Toe" + std::string(5, ' ') + "    Category    " + " " + unitWord();
    for (int k = 1; k <= r.NGrade; ++k) line += "  " + padded(r.GradeLabel[std::size_t(k)].view(), 6);
    return line + "  Wst:Ore";
  }
  const auto& p = common::gProjectParams;
  // A bench line shows the bench's toe, ProjZ0 + (bench - 1) * ProjDZ; e.g. ProjZ0 1000 and ProjDZ
  // 10 give 1020.0 for bench 3.
  line = bench == 0 ? "      ALL" : rt::format("(F9.1)", {float(p.ProjZ0 + (bench - 1) * p.ProjDZ)});
  line += std::string(5, ' ');
  if (category >= 1) line += padded(r.CategoryName[std::size_t(category)].view(), 16);
  else line += padded(category == 0 ? "Waste" : "Total", 16);
  line += " ";
  const float total = benchTotal(bench);
  // A category line shows its own tonnage, the waste line category 0's, and the total line the
  // bench total.
  line += tonnage(category >= 1 ? tons(category, bench) : category == 0 ? tons(0, bench) : total);
  for (int k = 1; k <= r.NGrade; ++k) {
    line += " ";
    if (category >= 1) {
      rt::Text<7> g;
      GradeField(g, gradeSum(k, category, bench), tons(category, bench), r.GradeDecimals[std::size_t(k)]);
      line += g.view();
    } else {
      // Waste and total lines have no average grades; the 7-character dash keeps the columns of
      // GradeField.
      line += "    -  ";
    }
  }
  // Only the total line has a ratio; the others end in a 9-character dash as wide as "  " + F5.2 +
  // "  ", so every line is 55 + 8 * NGrade wide.
  if (category != -1) return line + "    -    ";
  const float waste = total - ore;
  // The waste-to-ore ratio is capped at 99.99, and 99.99 is also used with no ore; e.g. total 300
  // and ore 100 give 2.00.
  const float ratio = ore > 0 ? std::min(waste / ore, 99.99f) : 99.99f;
  // Totals beyond single precision give no ratio: the field shows asterisks, not "NaN".
  return line + "  " + (std::isfinite(ratio) ? rt::format("(F5.2)", {ratio}) : std::string(5, '*')) + "  ";
}

std::vector<std::string> ReserveReportLines() {
  const ReserveDesign& r = gReserveDesign;
  const auto& p = common::gProjectParams;
  std::vector<std::string> out;
  auto put = [&out](std::string line) {
    if (!line.empty()) out.push_back(std::move(line));
  };
  const int setup = editor::gAnswerSet.CurrentReserveSetup;
  const std::string name = setup >= 1 && setup <= 5
                               ? std::string(editor::gDesignSets.ReserveSetupName[std::size_t(setup)].view())
                               : std::string();
  // An empty or all-blank name finds no non-blank, so lead becomes its size and the name prints as
  // blanks.
  const std::size_t lead = std::min(name.find_first_not_of(' '), name.size());
  out.push_back("Reserve Setup: " + padded(std::string_view(name).substr(lead), 64));
  // Any OpdIncluded other than 0 or 1 writes neither note.
  if (r.OpdIncluded == 1) out.emplace_back("Note: OPD blocks marked as mined ARE included");
  if (r.OpdIncluded == 0) out.emplace_back("Note: OPD blocks marked as mined ARE NOT included");
  if (!rt::trimRight(r.StartSurface.view()).empty()) {
    out.push_back("Starting Surface: " + padded(r.StartSurface.view(), 128));
    out.emplace_back();
  }
  put(ReserveLine(-1, 0, 0));

  // Bench 0 collects the all-benches sums, so it is cleared first; waste has no grade sums, so
  // grades start at category 1.
  for (int i = 0; i <= r.NCategory; ++i) tons(i, 0) = 0;
  for (int k = 1; k <= r.NGrade; ++k)
    for (int i = 1; i <= r.NCategory; ++i) gradeSum(k, i, 0) = 0;
  float oreTotal = 0;
  for (int b = p.ProjNZ; b >= 1; --b) {
    for (int i = 0; i <= r.NCategory; ++i) tons(i, 0) += tons(i, b);
    for (int k = 1; k <= r.NGrade; ++k)
      for (int i = 1; i <= r.NCategory; ++i) gradeSum(k, i, 0) += gradeSum(k, i, b);
    const float ore = benchOre(b);
    oreTotal += ore;
    // A bench whose total is no finite number is printed (its fields show asterisks), not lost.
    const float total = benchTotal(b);
    // A bench whose finite total is not positive is left out of the table, but its sums and ore
    // have already gone into the totals.
    if (!(total > 0) && std::isfinite(total)) continue;
    for (int c = 1; c <= r.NCategory; ++c) put(ReserveLine(b, c, 0));
    put(ReserveLine(b, 0, 0));
    put(ReserveLine(b, -1, ore));
    // A blank separator line as wide as a table line.
    out.push_back(std::string(std::size_t(55 + 8 * std::max(r.NGrade, 0)), ' '));
  }
  for (int c = 1; c <= r.NCategory; ++c) put(ReserveLine(0, c, 0));
  put(ReserveLine(0, 0, 0));
  put(ReserveLine(0, -1, oreTotal));
  return out;
}

bool ReserveReport(std::string& why) { return common::ui::WriteLines(kReportFile, ReserveReportLines(), why); }

}  // namespace pitdesign
