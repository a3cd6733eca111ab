#include "dxfconvert/tables.h"

#include <cstdio>

#include "dxfconvert/answers.h"
#include "dxfconvert/dxfout.h"
#include "dxfconvert/state.h"
#include "dxfconvert/ui.h"
#include "runtime/paths.h"
#include "runtime/text.h"

namespace dxfconvert {

namespace {

void layerEntry(DxfFile& f, std::string_view name, int colour) {
  f.code(0);
  f.line("LAYER");
  f.code(2);
  f.line(name.empty() ? std::string_view("0") : name);
  f.code(70);
  f.count(64);
  f.code(62);
  f.count(colour);
  f.code(6);
  f.line("CONTINUOUS");
}

// One entry per used pen; with all plots in one file one entry per plot layer instead, each
// under its own name, in the colour of the first pen used.
void layerEntries(DxfFile& f) {
  const ConverterAnswerSet& a = gConverterAnswerSet;
  if (a.SingleDxf == 1) {
    int colour = 7;
    for (int k = 1; k <= kPens; ++k) {
      if (gConverterRun.PenUsed[std::size_t(k)]) {
        colour = a.PenColour[std::size_t(k)];
        break;
      }
    }
    int plots = gConverterRun.ScanPlotCount < 1 ? 1 : gConverterRun.ScanPlotCount;
    for (int p = 1; p <= plots; ++p) {
      char num[8];
      std::snprintf(num, sizeof num, "%04d", p % 10000);
      rt::Text<36> name(std::string(a.LayerRoot.trimmed()) + num);
      layerEntry(f, name.trimmed(), colour);
    }
    return;
  }
  for (int k = 1; k <= kPens; ++k) {
    if (gConverterRun.PenUsed[std::size_t(k)]) layerEntry(f, a.PenLayerName[std::size_t(k)].trimmed(), a.PenColour[std::size_t(k)]);
  }
}

void appid(DxfFile& f, std::string_view name, int flags) {
  f.code(0);
  f.line("APPID");
  f.code(2);
  f.line(name);
  f.code(70);
  f.count(flags);
}

struct AppId {
  std::string_view name;
  int flags;
};

// The TABLES section: the LAYER table (with the used pens' entries when `layers`), then the
// APPID table with its count as given and the application entries.
void tablesSection(DxfFile& f, bool layers, int appidCount, std::initializer_list<AppId> appids) {
  f.code(0);
  f.line("SECTION");
  f.code(2);
  f.line("TABLES");
  f.code(0);
  f.line("TABLE");
  f.code(2);
  f.line("LAYER");
  if (layers) {
    f.code(70);
    f.count(6);
    layerEntries(f);
  }
  f.code(0);
  f.line("ENDTAB");
  f.code(0);
  f.line("TABLE");
  f.code(2);
  f.line("APPID");
  f.code(70);
  f.count(appidCount);
  for (const AppId& id : appids) appid(f, id.name, id.flags);
  f.code(0);
  f.line("ENDTAB");
  f.code(0);
  f.line("ENDSEC");
}

// The form that registers the XDATA applications.
void tablesWithXdata(DxfFile& f, bool layers) {
  tablesSection(f, layers, 3, {{"ACAD", 0}, {"ADE", 0}, {"_XDATA", 0}});
}

void writeScript(DxfFile& f) {
  const ConverterAnswerSet& a = gConverterAnswerSet;
  // Every name is checked before the script is written, so that a refused name leaves no
  // half-written script behind.
  for (int k = 1; k <= kPens; ++k) {
    if (!gConverterRun.PenUsed[std::size_t(k)]) continue;
    std::string_view name = a.PenLayerName[std::size_t(k)].trimmed();
    if (!ScriptLayerNameOk(name)) {
      char pen[8];
      std::snprintf(pen, sizeof pen, "%d", k);
      FailRun("ERROR: Layer name \"" + std::string(name) + "\" of pen " + pen +
              " cannot be used in the layer colour script." + '\r' +
              "Layer names may hold only the letters A-Z, the digits 0-9, $, - and _.");
    }
  }
  std::string path = ScriptName(gConverterRun.NumberedDxfName.trimmed());
  if (!f.openScript(path))
    FailRun("ERROR: Cannot open layer colour script " + path + ": " + rt::causeIn(f.scriptError(), path) + ".");
  std::string text;
  for (int k = 1; k <= kPens; ++k) {
    if (!gConverterRun.PenUsed[std::size_t(k)]) continue;
    text += ScriptLine(a.PenColour[std::size_t(k)], a.PenLayerName[std::size_t(k)].trimmed());
    text += "\r\n\r\n";
  }
  f.writeScript(text);  // a failed write is reported when the output is closed
}

}  // namespace

std::string ScriptName(std::string_view dxfName) {
  std::string_view n = rt::trimRight(dxfName);
  if (n.size() <= 3) return "SCR";
  return std::string(n.substr(0, n.size() - 3)) + "SCR";
}

bool ScriptLayerNameOk(std::string_view name) {
  for (char c : name) {
    bool ok = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '$' || c == '-' || c == '_';
    if (!ok) return false;
  }
  return true;
}

std::string ScriptLine(int colour, std::string_view layer) {
  if (colour == 8) return "LAYER COLOR WHITE " + std::string(layer);
  char c[16];
  std::snprintf(c, sizeof c, "%-3d", colour);
  return "LAYER COLOR " + std::string(rt::trimRight(c)) + " " + std::string(layer);
}

void WriteDxfTables(DxfFile& f) {
  const ConverterAnswerSet& a = gConverterAnswerSet;
  // XDATA groups need their application registered: a plot file that holds code 44 gets the
  // APPID table whatever the answer set says. The layer-table form registers it already.
  bool xdata = a.HasXdata == 1 || (gConverterRun.ScanSawXdata && a.PenMode != 1);
  if (a.PenMode == 2) {
    writeScript(f);
    if (gConverterRun.ScanSawXdata) tablesWithXdata(f, false);
    return;
  }
  if (xdata) {
    tablesWithXdata(f, a.PenMode == 1);
    return;
  }
  // The layer-table form; its APPID count stays 1 although two entries follow, as its files
  // have always been written.
  if (a.PenMode == 1) tablesSection(f, true, 1, {{"ACAD", 64}, {"_XDATA", 0}});
}

}  // namespace dxfconvert
