// Graphics state (drawing area, user units, pen, plot mode) and the figures in pixels of the
// current surface; hardcopy options.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>

#include "kit/core/core.h"
#include "kit/dialog.h"
#include "kit/graphics.h"
#include "kit/hardcopy.h"
#include "runtime/fileops.h"
#include "runtime/openfile.h"

namespace kit {

using core::state;

namespace {

struct Frame {
  double x0, x1, yb, yt;  // pixel frame of the drawing area
};

Frame frame() {
  core::State& s = state();
  double w = core::backend().surfaceWidth(), h = core::backend().surfaceHeight();
  return {s.area[0] * w, s.area[2] * w, (1 - s.area[1]) * h, (1 - s.area[3]) * h};
}

// User units to pixels of the current surface: the frame and the units taken once, so that a
// figure of many points asks the surface for its size once, not once per point.
struct ToPixel {
  Frame f;
  double u0, u2, dx, dy;
  double w = 0, h = 0;  // a page's size: its right and bottom edges
  ToPixel() {
    core::State& s = state();
    f = frame();
    u0 = s.units[0], u2 = s.units[2];
    dx = s.units[1] - s.units[0], dy = s.units[3] - s.units[2];
    if (s.hcActive && !s.surfaceField) w = core::backend().surfaceWidth(), h = core::backend().surfaceHeight();
  }
  // A page's right and bottom edges lie one past its last pixels: what falls on them is drawn on
  // those pixels, so that a frame along the edges of a print that fills the page is printed.
  static double keepOnPage(double p, double edge) { return edge > 0 && p > edge - 1 && p <= edge + 0.5 ? edge - 1 : p; }
  void operator()(double ux, double uy, double& px, double& py) const {
    px = keepOnPage(f.x0 + (dx != 0 ? (ux - u0) / dx : 0) * (f.x1 - f.x0), w);
    py = keepOnPage(f.yb - (dy != 0 ? (uy - u2) / dy : 0) * (f.yb - f.yt), h);
  }
};

void toPixel(double ux, double uy, double& px, double& py) { ToPixel()(ux, uy, px, py); }

double pixelsPerUnitX() {
  core::State& s = state();
  Frame f = frame();
  double dx = s.units[1] - s.units[0];
  return dx != 0 ? std::fabs((f.x1 - f.x0) / dx) : 0;
}

double pixelsPerUnitY() {
  core::State& s = state();
  Frame f = frame();
  double dy = s.units[3] - s.units[2];
  return dy != 0 ? std::fabs((f.yb - f.yt) / dy) : 0;
}

void drew() { ++state().drawCount; }

// A hardcopy page is paper: its background is white, whatever the screen's background colour.
constexpr core::Rgb kPaper{255, 255, 255};
bool onPage() { return state().hcActive && !state().surfaceField; }

// The pen a figure is drawn in: the current one, except that on a page a figure in the paper's
// own colour, which would not show, is drawn in black.
core::PenState ink() {
  core::PenState p = state().pen;
  if (onPage() && p.colour == kPaper) p.colour = {0, 0, 0};
  return p;
}

// The pixels of a figure's points, in a buffer kept from figure to figure (a redraw draws
// thousands): valid until the next figure, the backend takes them at once. Off a page and with
// units of some extent, a point's x and y go through the same operations side by side in one
// pair of doubles, which halves the divisions of a redraw and gives the same pixels bit for bit.
template <class T>
const std::vector<double>& pixelsOf(const T* x, const T* y, int n) {
  static std::vector<double> xy;
  xy.resize(static_cast<std::size_t>(std::max(n, 0)) * 2);
  const ToPixel to;
  if (to.dx != 0 && to.dy != 0 && to.w <= 0 && to.h <= 0) {
    typedef double Pair __attribute__((vector_size(16)));
    const Pair origin = {to.u0, to.u2}, extent = {to.dx, to.dy}, scale = {to.f.x1 - to.f.x0, to.f.yb - to.f.yt};
    const Pair start = {to.f.x0, to.f.yb}, sign = {1, -1};
    for (int i = 0; i < n; ++i) {
      const Pair u = {double(x[i]), double(y[i])};
      const Pair p = start + (u - origin) / extent * scale * sign;
      std::memcpy(xy.data() + static_cast<std::size_t>(i) * 2, &p, sizeof p);
    }
    return xy;
  }
  for (int i = 0; i < n; ++i) {
    const auto k = static_cast<std::size_t>(i) * 2;
    to(x[i], y[i], xy[k], xy[k + 1]);
  }
  return xy;
}

const std::vector<double>& pixels(const double* x, const double* y, int n) { return pixelsOf(x, y, n); }
const std::vector<double>& pixelsF(const float* x, const float* y, int n) { return pixelsOf(x, y, n); }

}  // namespace

void drawIntoField(int field) {
  core::State& s = state();
  auto it = s.dialogs.find(s.currentDialog);
  if (it == s.dialogs.end()) return;
  core::FieldState* f = it->second->field(field);
  if (!f || f->kind != core::ControlKind::Swatch) return;
  if (!s.surfaceField) {
    std::copy(s.area, s.area + 4, s.rootArea);
    std::copy(s.units, s.units + 4, s.rootUnits);
  }
  s.surfaceDialog = it->first;
  s.surfaceField = field;
  const double unit[4] = {0, 0, 1, 1}, u[4] = {0, 1, 0, 1};
  std::copy(unit, unit + 4, s.area);
  std::copy(u, u + 4, s.units);
  core::backend().gSurface(it->second.get(), f);
}

void drawIntoRoot() {
  core::State& s = state();
  if (!s.surfaceField) return;
  s.surfaceDialog = s.surfaceField = 0;
  std::copy(s.rootArea, s.rootArea + 4, s.area);
  std::copy(s.rootUnits, s.rootUnits + 4, s.units);
  core::backend().gSurface(nullptr, nullptr);
}

void setDrawingArea(double left, double bottom, double right, double top) {
  core::State& s = state();
  s.area[0] = std::clamp(std::min(left, right), 0.0, 1.0);
  s.area[2] = std::clamp(std::max(left, right), 0.0, 1.0);
  s.area[1] = std::clamp(std::min(bottom, top), 0.0, 1.0);
  s.area[3] = std::clamp(std::max(bottom, top), 0.0, 1.0);
}

void setUserUnits(double xmin, double xmax, double ymin, double ymax) {
  core::State& s = state();
  s.units[0] = xmin;
  s.units[1] = xmax;
  s.units[2] = ymin;
  s.units[3] = ymax;
}

void userToPixel(double ux, double uy, double& px, double& py) { toPixel(ux, uy, px, py); }

void pixelToUser(double px, double py, double& ux, double& uy) {
  core::State& s = state();
  Frame f = frame();
  ux = s.units[0] + (f.x1 != f.x0 ? (px - f.x0) / (f.x1 - f.x0) : 0) * (s.units[1] - s.units[0]);
  uy = s.units[2] + (f.yb != f.yt ? (f.yb - py) / (f.yb - f.yt) : 0) * (s.units[3] - s.units[2]);
}

int areaWidth() { return core::backend().surfaceWidth(); }
int areaHeight() { return core::backend().surfaceHeight(); }

void clear() {
  core::State& s = state();
  Frame f = frame();
  core::backend().gFill(onPage() ? kPaper : s.pen.background, f.x0, f.yt, f.x1, f.yb);
  drew();
}

void setBackground(int red, int green, int blue) { state().pen.background = {red, green, blue}; }

void fillArea(int red, int green, int blue) {
  Frame f = frame();
  core::backend().gFill({red, green, blue}, f.x0, f.yt, f.x1, f.yb);
  drew();
}

void setPlotMode(PlotMode mode) { state().pen.mode = mode; }
void setPlotMode(char letter) {
  state().pen.mode = std::toupper(static_cast<unsigned char>(letter)) == 'E' ? ModeXor : ModeNormal;
}
PlotMode plotMode() { return state().pen.mode; }

void setColour(int red, int green, int blue) {
  state().pen.colour = {std::clamp(red, 0, 255), std::clamp(green, 0, 255), std::clamp(blue, 0, 255)};
}

void setLineWidth(double width, int thickness) {
  core::State& s = state();
  s.pen.width = width > 0 ? width : 0;
  s.pen.thickness = std::max(1, thickness);
}

void setLineType(int type) { state().pen.lineType = std::clamp(type, 0, 3); }
void setFillStyle(int style) { state().pen.fill = style == FillSolid ? FillSolid : FillOutline; }

void savePen() {
  core::State& s = state();
  s.penStack.push_back(s.pen);
}

void restorePen() {
  core::State& s = state();
  if (s.penStack.empty()) return;
  core::Rgb bg = s.pen.background;
  s.pen = s.penStack.back();
  s.pen.background = bg;
  s.penStack.pop_back();
}

void moveTo(double x, double y) {
  core::State& s = state();
  s.curX = x;
  s.curY = y;
}

void lineTo(double x, double y) {
  core::State& s = state();
  line(s.curX, s.curY, x, y);
}

void line(double x1, double y1, double x2, double y2) {
  core::State& s = state();
  double a, b, c, d;
  const ToPixel to;
  to(x1, y1, a, b);
  to(x2, y2, c, d);
  core::backend().gLine(ink(), a, b, c, d);
  s.curX = x2;
  s.curY = y2;
  drew();
}

void lines(const float* xy, int n) {
  if (n < 1) return;
  std::vector<double> px(static_cast<std::size_t>(n) * 4);
  const ToPixel to;
  for (std::size_t k = 0; k < px.size(); k += 2) to(xy[k], xy[k + 1], px[k], px[k + 1]);
  core::backend().gLines(ink(), px);
  moveTo(xy[4 * n - 2], xy[4 * n - 1]);
  drew();
}

void polyline(const std::vector<double>& x, const std::vector<double>& y) {
  int n = static_cast<int>(std::min(x.size(), y.size()));
  if (n < 2) return;
  core::backend().gPolyline(ink(), pixels(x.data(), y.data(), n));
  moveTo(x[static_cast<std::size_t>(n - 1)], y[static_cast<std::size_t>(n - 1)]);
  drew();
}

void polyline(const float* x, const float* y, int n) {
  if (n < 2) return;
  core::backend().gPolyline(ink(), pixelsF(x, y, n));
  moveTo(x[n - 1], y[n - 1]);
  drew();
}

void rectangle(double x1, double y1, double x2, double y2) {
  double a, b, c, d;
  const ToPixel to;
  to(x1, y1, a, b);
  to(x2, y2, c, d);
  core::backend().gRect(ink(), std::min(a, c), std::min(b, d), std::max(a, c), std::max(b, d));
  drew();
}

void circle(double x, double y, double radius) {
  double px, py;
  toPixel(x, y, px, py);
  double rx = std::fabs(radius) * pixelsPerUnitX();
  double ry = std::fabs(radius) * pixelsPerUnitY();
  core::backend().gEllipse(ink(), px, py, rx, ry);
  drew();
}

void marker(double x, double y, int shape) {
  double px, py;
  toPixel(x, y, px, py);
  core::backend().gMarker(ink(), px, py, shape);
  drew();
}

void polygon(const std::vector<double>& x, const std::vector<double>& y) {
  int n = static_cast<int>(std::min(x.size(), y.size()));
  if (n < 2) return;
  core::backend().gPolygon(ink(), pixels(x.data(), y.data(), n));
  drew();
}

void polygon(const float* x, const float* y, int n) {
  if (n < 2) return;
  core::backend().gPolygon(ink(), pixelsF(x, y, n));
  drew();
}

void point(double x, double y) {
  double px, py;
  toPixel(x, y, px, py);
  core::backend().gPoint(ink(), px, py);
  drew();
}

bool saveImage(std::string_view path) {
  core::State& s = state();
  s.imageError.clear();
  core::backend().flush();
  const std::size_t dot = path.rfind('.'), slash = path.find_last_of("/\\");
  std::string ext(dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash) ? "" : path.substr(dot));
  for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const char* format = ext == ".PNG" ? "PNG" : ext == ".JPG" || ext == ".JPEG" ? "JPEG" : ext == ".BMP" ? "BMP" : nullptr;
  if (!format) {
    s.imageError = "The name must end in .PNG, .JPG, .JPEG or .BMP";
    return false;
  }
  core::OutputFile out;
  const bool ok = out.open(path) && core::backend().saveImage(format, out) && out.finishWrite() && out.putInPlace();
  if (!ok) {
    s.imageError = out.error();
    return false;
  }
  core::logLine("image " + std::string(path));
  return true;
}

std::string imageSaveError() { return state().imageError; }

std::vector<unsigned> grabPixels() {
  core::backend().flush();
  return core::backend().grabPixels();
}

// ---- Hardcopy ----------------------------------------------------------------------------------

HardcopyOptions& hardcopyOptions() { return state().hc; }

namespace {

constexpr std::string_view kDeviceNames[] = {"printer", "PDF file", "SVG file", "PNG file", "BMP file"};

// The position of a file name's extension dot, npos when its last part has none.
std::size_t extensionDot(std::string_view file) {
  const std::size_t dot = file.rfind('.'), slash = file.find_last_of("/\\");
  return dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash) ? std::string_view::npos : dot;
}

bool sameNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// Whether the file holds a print of the device, by its first bytes: an earlier print, which the
// next one may replace unasked.
bool holdsPrintOf(int device, const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  char buf[512];
  ssize_t n = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? ::read(fd, buf, sizeof buf) : -1;
  ::close(fd);
  if (n <= 0) return false;
  const std::string_view head(buf, std::size_t(n));
  auto le32 = [&head](std::size_t at) {
    std::uint32_t v = 0;
    for (int k = 3; k >= 0; --k) v = v << 8 | static_cast<unsigned char>(head[at + std::size_t(k)]);
    return v;
  };
  switch (device) {
    case DevicePdf: return head.starts_with("%PDF-");
    case DeviceSvg: return (head.starts_with("<?xml") || head.starts_with("<svg")) && head.find("<svg") != std::string_view::npos;
    case DevicePng: return head.starts_with("\x89PNG\r\n\x1a\n");
    case DeviceBmp: {
      // "BM", the file's own size, and the size of a bitmap header that follows.
      if (head.size() < 18 || !head.starts_with("BM") || le32(2) != std::uint64_t(st.st_size)) return false;
      const std::uint32_t header = le32(14);
      return header == 12 || header == 40 || header == 52 || header == 56 || header == 108 || header == 124;
    }
  }
  return false;
}

// The file device whose extension the name has, or DevicePrinter when it has none of theirs.
int deviceOfExtension(std::string_view file) {
  const std::size_t dot = extensionDot(file);
  if (dot == std::string_view::npos) return DevicePrinter;
  for (int d = DevicePdf; d <= DeviceBmp; ++d)
    if (sameNoCase(file.substr(dot), hardcopyExtension(d))) return d;
  return DevicePrinter;
}

}  // namespace

std::string_view hardcopyExtension(int device) {
  switch (device) {
    case DevicePdf: return ".PDF";
    case DeviceSvg: return ".SVG";
    case DevicePng: return ".PNG";
    case DeviceBmp: return ".BMP";
  }
  return "";
}

std::string hardcopyFileFor(int device, std::string_view file) {
  const std::string_view ext = hardcopyExtension(device);
  if (ext.empty() || file.empty()) return std::string(file);
  const std::size_t dot = extensionDot(file);
  const bool lower = dot != std::string_view::npos &&
                     std::none_of(file.begin() + std::ptrdiff_t(dot), file.end(), [](char c) { return c >= 'A' && c <= 'Z'; }) &&
                     std::any_of(file.begin() + std::ptrdiff_t(dot), file.end(), [](char c) { return c >= 'a' && c <= 'z'; });
  std::string e(ext);
  if (lower)
    for (char& c : e) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const bool replace = dot == std::string_view::npos || deviceOfExtension(file) != DevicePrinter;
  return std::string(replace && dot != std::string_view::npos ? file.substr(0, dot) : file) + e;
}

std::string hardcopyFileMismatch(int device, std::string_view file) {
  const int named = deviceOfExtension(file);
  if (device == DevicePrinter || named == DevicePrinter || named == device) return "";
  return "The file " + std::string(file) + " is named as a " + std::string(kDeviceNames[named]) +
         ", but the print goes to a " + std::string(kDeviceNames[device]) + ".  Give it the extension " +
         std::string(hardcopyExtension(device)) + " or choose the device of its name.";
}

bool loadHardcopyOptions(std::string_view path) {
  if (!rt::readsWithoutWaiting(path)) return false;
  std::ifstream in{std::string(path)};
  if (!in) return false;
  HardcopyOptions& o = state().hc;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string k = line.substr(0, eq), v = line.substr(eq + 1);
    char* end = nullptr;
    long n = std::strtol(v.c_str(), &end, 10);
    bool num = !v.empty() && *end == 0;
    if (k == "device" && num && n >= DevicePrinter && n <= DeviceBmp) o.device = static_cast<int>(n);
    else if (k == "file") o.file = v;
    else if (k == "printer") o.printer = v;
    else if (k == "landscape" && num) o.landscape = n != 0;
    else if (k == "paper" && !v.empty()) o.paper = v;
    else if (k == "dpi" && num && n >= 30 && n <= 1200) o.dpi = static_cast<int>(n);
  }
  // A file device with another device's file name (kept by an older program) writes its own
  // format under a name that says another: the name follows the device.
  if (!hardcopyFileMismatch(o.device, o.file).empty()) o.file = hardcopyFileFor(o.device, o.file);
  return true;
}

bool saveHardcopyOptions(std::string_view path) {
  // A FIFO in place of the file would keep the write waiting for a reader.
  if (!rt::readsWithoutWaiting(path)) return false;
  std::ofstream out{std::string(path), std::ios::trunc};
  if (!out) return false;
  const HardcopyOptions& o = state().hc;
  out << "device=" << o.device << "\nfile=" << o.file << "\nprinter=" << o.printer << "\nlandscape="
      << (o.landscape ? 1 : 0) << "\npaper=" << o.paper << "\ndpi=" << o.dpi << "\n";
  return static_cast<bool>(out);
}

bool hardcopyDialog() {
  core::State& s = state();
  core::backend().flush();
  bool ok = true;
  if (s.playback || rootWindowHidden()) {
    // Unattended: an answer line gives OK (1) or Cancel (2); without one the options stand.
    if (s.playback && s.answers.empty() && core::playbackNext("answer")) core::applyPlayback();
    if (!s.answers.empty()) {
      ok = s.answers.front() == 1;
      s.answers.pop_front();
    }
  } else {
    HardcopyOptions o = s.hc;
    ok = core::backend().hcDialog(o);
    if (ok) s.hc = o;
  }
  s.exitButton = ok ? 1 : 2;
  return ok;
}

int hardcopyInfo(HardcopyInfo code) { return core::backend().hcInfo(state().hc, code); }

std::string hardcopyError() { return state().hcError; }

std::string hardcopyErrorFile() {
  const core::State& s = state();
  return s.hcErrorFile.empty() ? s.hc.file : s.hcErrorFile;
}

std::string hardcopyPageFile(std::string_view file, int page) {
  if (page <= 1) return std::string(file);
  const std::size_t dot = extensionDot(file);
  const std::string_view stem = dot == std::string_view::npos ? file : file.substr(0, dot);
  const std::string_view ext = dot == std::string_view::npos ? std::string_view() : file.substr(dot);
  return std::string(stem) + "_" + std::to_string(page) + std::string(ext);
}

namespace core {

ByteSink* hardcopyPage(int page) {
  State& s = state();
  if (s.hc.device == DevicePrinter || page < 1 || std::size_t(page) > s.hcFiles.size() + 1) return nullptr;
  if (std::size_t(page) <= s.hcFiles.size()) return s.hcFiles[std::size_t(page - 1)].get();
  auto out = std::make_unique<OutputFile>();
  if (!out->open(hardcopyPageFile(s.hc.file, page))) {
    if (s.hcError.empty()) {
      s.hcError = out->error();
      s.hcErrorFile = out->name();
    }
    return nullptr;
  }
  s.hcFiles.push_back(std::move(out));
  return s.hcFiles.back().get();
}

}  // namespace core

bool beginHardcopy() {
  core::State& s = state();
  if (s.hcActive) return false;
  s.hcError.clear();
  s.hcErrorFile.clear();
  s.hcFiles.clear();
  if (!core::backend().hcBegin(s.hc)) {
    s.hcFiles.clear();
    return false;
  }
  s.hcActive = true;
  std::copy(s.area, s.area + 4, s.screenArea);
  std::copy(s.units, s.units + 4, s.screenUnits);
  return true;
}

void endPage() {
  if (state().hcActive) core::backend().hcEndPage();
}

bool finishHardcopy(const std::function<bool(const std::string& file)>& replace) {
  core::State& s = state();
  if (!s.hcActive) return false;
  bool ok = core::backend().hcFinish();
  s.hcActive = false;
  std::copy(s.screenArea, s.screenArea + 4, s.area);
  std::copy(s.screenUnits, s.screenUnits + 4, s.units);
  // The pages are the files' own until every one is written whole; then they go in place.
  std::vector<std::unique_ptr<core::OutputFile>> pages = std::move(s.hcFiles);
  s.hcFiles.clear();
  auto failed = [&s](const core::OutputFile& f) {
    if (!s.hcError.empty()) return;
    s.hcError = f.error();
    s.hcErrorFile = f.name();
  };
  for (const auto& f : pages) {
    if (ok && !f->finishWrite()) ok = false;
    if (!f->error().empty()) failed(*f);
  }
  // A file under a page's name that is no earlier print of the device is replaced only when
  // the user says so; one kept keeps the print from every file.
  for (const auto& f : pages)
    if (ok && f->replaces() && !holdsPrintOf(s.hc.device, f->target())) ok = replace && replace(f->name());
  for (const auto& f : pages)
    if (ok && !f->putInPlace()) {
      failed(*f);
      ok = false;
    }
  // The new names last (a folder that cannot be synced leaves them in place all the same).
  std::string synced;
  for (const auto& f : pages) {
    const std::string folder = f->target().substr(0, f->target().rfind('/') + 1);
    if (ok && folder != synced) rt::syncFolderOf(f->target());
    synced = folder;
  }
  return ok;
}

}  // namespace kit
