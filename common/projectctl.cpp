#include "common/projectctl.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <string>

#include "common/mapcatalog.h"
#include "common/projectinfo.h"
#include "common/tracefile.h"
#include "runtime/fmt.h"
#include "runtime/paths.h"
#include "runtime/units.h"

namespace common {

namespace {

constexpr int kUnit = 15;
constexpr int kFirstPlacingLine = 2, kLastPlacingLine = 4;

// A catalogue that is there and not empty names maps; one that cannot be sized is taken to.
bool catalogueNamesMaps() {
  std::error_code ec;
  const std::filesystem::path p = rt::resolveExisting(kMapNamesFile);
  const std::filesystem::file_status s = std::filesystem::status(p, ec);
  if (s.type() == std::filesystem::file_type::not_found) return false;
  if (ec || !std::filesystem::is_regular_file(s)) return true;
  const std::uintmax_t size = std::filesystem::file_size(p, ec);
  return ec || size > 0;
}

// What the last VKRPROJN read of the lines that place map points (see PlacingLineUnread).
int gPlacingLineUnread = 0;
bool gCountRefused = false;  // line 3 was read, but a count of it refused

// Column formats of the file, line by line.
constexpr std::string_view kFmtTitle = "(1X,A64)";
constexpr std::string_view kFmtOrigin = "(1X,4F15.4)";
constexpr std::string_view kFmtCounts = "(1X,3I8)";
constexpr std::string_view kFmtSizes = "(1X,3F15.4)";
constexpr std::string_view kFmtUnits = "(1X,A6)";
constexpr std::string_view kFmtLayer = "(1X,A16)";
constexpr std::string_view kFmtLayerCounts = "(1X,5I4)";
constexpr std::string_view kFmtNames = "(1X,2I4,1X,A16,1X,A16)";

// The 514 lines of the file, in order, for the writer and the reader alike: `line(format,
// fields...)` for each line but the second, `origin()` for the second (the grid origin and
// rotation), which each side handles on its own.
template <class P, class Line, class Origin>
void projectLines(P& p, Line&& line, Origin&& origin) {
  line(kFmtTitle, p.ProjTitle);
  origin();
  line(kFmtCounts, p.ProjNX, p.ProjNY, p.ProjNZ);
  line(kFmtSizes, p.ProjDX, p.ProjDY, p.ProjDZ);
  line(kFmtUnits, p.ProjUnits);
  line(kFmtTitle, p.DefaultTopoMap);
  line(kFmtCounts, p.UseTopoMap, p.Spare, p.LayerCount);
  for (int l = 1; l <= kLayers; ++l) line(kFmtLayer, p.LayerNames[l]);
  auto& tc = p.LayerTraceCount;
  auto& lc = p.LayerLocCount;
  line(kFmtLayerCounts, tc[1], tc[2], tc[3], tc[4], tc[5]);
  line(kFmtLayerCounts, lc[1], lc[2], lc[3], lc[4], lc[5]);
  for (int l = 1; l <= kLayers; ++l)
    for (int j = 1; j <= kLayerNames; ++j) {
      int layer = l, index = j;  // written as they are; read and not used
      line(kFmtNames, layer, index, p.LayerTraceNames[l][j], p.LayerLocNames[l][j]);
    }
}

int writeAll(const ProjectParams& p) {
  int st = 0;
  auto put = [&](std::string_view f, std::initializer_list<rt::FmtArg> args) {
    if (st == 0) st = rt::writeFormatted(kUnit, f, args);
  };
  auto field = [&](std::string_view f, const auto&... v) { put(f, {rt::FmtArg(v)...}); };
  projectLines(p, field, [&] { put(kFmtOrigin, {p.ProjX0, p.ProjY0, p.ProjZ0, p.ProjRotation}); });
  return st;
}

// An origin or base elevation beyond kWorldLimit is no origin. The rotation is an angle of at
// most a turn either way.
constexpr double kRotationLimit = 360;

// The origin line: four fields, none of them blank, each a number a survey can have. An origin
// read as zero from a blank field would move every point of every map by the whole origin.
int readOrigin(std::string_view line, ProjectParams& p) {
  const int st = rt::formatReadText(line, kFmtOrigin, {p.ProjX0, p.ProjY0, p.ProjZ0, p.ProjRotation});
  bool whole = st == rt::kOk;
  for (std::size_t f = 1; f < 61 && whole; f += 15)
    whole = line.size() > f && line.substr(f, 15).find_first_not_of(" \t") != std::string_view::npos;
  for (double* v : {&p.ProjX0, &p.ProjY0, &p.ProjZ0, &p.ProjRotation}) {
    const double limit = v == &p.ProjRotation ? kRotationLimit : kWorldLimit;
    if (std::isfinite(*v) && std::fabs(*v) <= limit) continue;
    *v = 0;  // the default stands in for a value that places no point
    whole = false;
  }
  return whole ? rt::kOk : rt::kBadValue;
}

// Reads the 514 lines into p, stopping at the first line that ends the file or does not read;
// `whole` counts the lines read whole.
int readAll(ProjectParams& p, int& whole) {
  rt::LineSource& src = rt::unitLines(kUnit);
  int st = 0;
  whole = 0;
  auto get = [&](std::string_view f, std::initializer_list<rt::Out> outs) {
    if (st == 0) st = rt::formatRead(src, f, outs);
    if (st == 0) ++whole;
  };
  auto field = [&](std::string_view f, auto&... v) { get(f, {rt::Out(v)...}); };
  projectLines(p, field, [&] {
    std::string origin;
    get("(A)", {origin});
    if (st == 0) st = readOrigin(origin, p);
    if (st != 0 && whole == 2) whole = 1;  // read, but no origin
  });
  return st;
}

// The counts a project holds. A bench count must be one that its reserve design files and its
// grade display file, whose five columns give it and must match, can hold; the reserve sums are
// sized by it. A count beyond its field's place arises where a value too long for the field
// before it spilled into it: the line as a whole is then in doubt.
constexpr int kMaxBenches = 99999;
// A count of blocks places the frame of the plan maps (the count times the block size): any
// count its field holds that is not below zero.
constexpr int kMaxBlocks = 99999999;

// A count outside lo .. hi is replaced by `use` (given as below lo: the count held to lo .. hi)
// and told, a line in `refusals`.
void checkCount(int& v, int lo, int hi, int use, int line, const std::string& field, std::string& refusals) {
  if (v >= lo && v <= hi) return;
  const int used = use >= lo ? use : std::clamp(v, lo, hi);
  refusals += "\r line " + std::to_string(line) + ", " + field + ", holds " + std::to_string(v) + " (" +
              std::to_string(lo) + " to " + std::to_string(hi) + "): " + std::to_string(used) + " is used instead";
  v = used;
}

// Values that later code divides by, or uses as array bounds or sizes by, are held to what it
// can use; `whole` lines were read. True when the counts of line 3 could be used.
bool checkValues(ProjectParams& p, int whole) {
  const ProjectParams d = DefaultProjectParams();
  std::string counts;
  if (whole >= 3) {
    checkCount(p.ProjNX, 0, kMaxBlocks, d.ProjNX, 3, "the number of blocks in X", counts);
    checkCount(p.ProjNY, 0, kMaxBlocks, d.ProjNY, 3, "the number of blocks in Y", counts);
    checkCount(p.ProjNZ, 0, kMaxBenches, d.ProjNZ, 3, "the number of benches", counts);
  }
  const bool countsUsed = counts.empty();
  if (whole >= 7) checkCount(p.LayerCount, 1, kLayers, 0, 7, "the number of layers", counts);
  for (int l = 1; l <= kLayers; ++l) {
    const std::string layer = " of layer " + std::to_string(l);
    if (whole >= 13) checkCount(p.LayerTraceCount[l], 0, kLayerNames, -1, 13, "the number of trace names" + layer, counts);
    if (whole >= 14) checkCount(p.LayerLocCount[l], 0, kLayerNames, -1, 14, "the number of location names" + layer, counts);
  }
  if (!counts.empty())
    DataMessageBox("Velkrin could not use every count of the project control file " + std::string(kProjectFile) + ":" +
                       counts,
                   "*** Project Information Read Error ***", 0, 3, 1);
  bool refused = false;
  auto size = [&](double& v, double def) {
    if (v == 0 || !std::isfinite(v)) {
      v = def;
      refused = true;
    }
  };
  size(p.ProjDX, d.ProjDX);
  size(p.ProjDY, d.ProjDY);
  size(p.ProjDZ, d.ProjDZ);
  if (refused)
    DataMessageBox("Velkrin found a zero block size or bench height in the project control file"
                   "\rThe default value is used instead",
                   "*** Project Information Read Error ***", 0, 3, 1);
  p.LayerCount = std::clamp(p.LayerCount, 1, kLayers);
  for (int l = 1; l <= kLayers; ++l) {
    p.LayerTraceCount[l] = std::clamp(p.LayerTraceCount[l], 0, kLayerNames);
    p.LayerLocCount[l] = std::clamp(p.LayerLocCount[l], 0, kLayerNames);
  }
  return countsUsed;
}

void fillProjectInfo(const ProjectParams& p) {
  ProjectInfo& i = gProjectInfo;
  i.XORIG = p.ProjX0;
  i.YORIG = p.ProjY0;
  i.ZORIG = p.ProjZ0;
  i.ROTATION = float(p.ProjRotation);
  i.NX = p.ProjNX;
  i.NY = p.ProjNY;
  i.NZ = p.ProjNZ;
  i.DX = float(p.ProjDX);
  i.DY = float(p.ProjDY);
  i.DZ = float(p.ProjDZ);
  i.UNITS = p.ProjUnits;
}

}  // namespace

ProjectParams DefaultProjectParams() {
  ProjectParams p;
  p.LayerNames[1] = "Geology";
  p.LayerTraceCount[1] = 3;
  p.LayerLocCount[1] = 2;
  p.LayerTraceNames[1][1] = "BORDER";
  p.LayerTraceNames[1][2] = "TOPOLINE";
  p.LayerTraceNames[1][3] = "GB";
  p.LayerLocNames[1][1] = "AIR";
  p.LayerLocNames[1][2] = "UNA-1";
  return p;
}

int PlacingLineUnread() { return gPlacingLineUnread; }
bool PlacingCountRefused() { return gCountRefused; }

bool ProjectIsMetric() { return gProjectParams.ProjUnits == "METERS"; }

int WriteProjectFile(std::string_view path, const ProjectParams& p) {
  rt::closeUnit(kUnit);
  std::string name(path);
  if (FileExists(name) == 1) DelFile(name);
  if (rt::openUnit(kUnit, name, rt::FileStatus::New) != rt::kOk) return 1;
  int st = writeAll(p);
  if (rt::closeUnit(kUnit) != rt::kOk && st == 0) st = 1;
  return st;
}

int VKRPROJN() {
  gProjectParams = DefaultProjectParams();
  gPlacingLineUnread = 0;
  gCountRefused = false;
  if (FileExists(kProjectFile) == 2) {
    // Maps of the catalogue were placed with the project's own file: the defaults would move
    // them, and a default file in its place would be taken for the project's at the next start.
    if (catalogueNamesMaps()) {
      gPlacingLineUnread = kFileUnopened;
      DataMessageBox("Velkrin could not read the project control file\r" + std::string(kProjectFile) +
                         " is not in the folder, while the map names file " + std::string(kMapNamesFile) +
                         " names maps: no map is saved until it is back.",
                     "*** Project Information Read Error ***", 0, 3, 1);
      return 1;
    }
    // A new project: the file is created with the defaults, and its values are the project's.
    fillProjectInfo(gProjectParams);
    return WriteProjectFile(kProjectFile, gProjectParams) == 0 ? 0 : 2;
  }
  rt::closeUnit(kUnit);
  int whole = 0;
  errno = 0;
  int st = rt::openUnit(kUnit, kProjectFile, rt::FileStatus::Old);
  std::string why;
  if (st == rt::kOk) {
    st = readAll(gProjectParams, whole);
  } else {
    whole = -1;
    why = "\r" + std::string(kProjectFile) + " cannot be opened (" + rt::whyNotOpened(st, kProjectFile, errno) + ").";
  }
  rt::closeUnit(kUnit);
  // A count of line 3 that no project holds leaves that line in doubt, as one not read.
  auto countsOfLine3 = [&] {
    if (checkValues(gProjectParams, whole)) return;
    gCountRefused = true;
    if (gPlacingLineUnread == 0 || gPlacingLineUnread > 3) gPlacingLineUnread = 3;
  };
  if (st != rt::kOk) {
    // Lines 2 to 4 place the map points; start-up goes on with what was read.
    if (whole < 0) gPlacingLineUnread = kFileUnopened;
    else if (whole < kLastPlacingLine) gPlacingLineUnread = std::max(whole + 1, kFirstPlacingLine);
    DataMessageBox("Velkrin could not read the project control file" + why, "*** Project Information Read Error ***",
                   0, 3, 1);
    countsOfLine3();
    return 1;
  }
  countsOfLine3();
  if (gCountRefused) return 1;
  fillProjectInfo(gProjectParams);
  return 0;
}

}  // namespace common
