// The floors of the programs' starts for the benchmarks: the least a Qt window with a menu bar
// and a status bar costs, shown maximised and ended as soon as its drawing area has been painted
// once (MIRRANE's start, bench_kit_menu); and with a map's trace pair, the least TILK's opening
// of that map costs (bench_editor_open): the pair STEM.TR1/TR2 of the current folder copied by
// the kernel (copy_file_range) to FLOOR.TR1/TR2 as the working copy, then every trace's points
// read from the copy and drawn as one QPainter polyline into the back buffer of the drawing area,
// which is then shown.
//
// Usage: vt-plain-window [STEM]
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QImage>
#include <QMainWindow>
#include <QMenuBar>
#include <QPainter>
#include <QStatusBar>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kit/qt/upperavx.h"

namespace {

bool copyFile(const std::string& from, const std::string& to) {
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  struct stat st {};
  bool ok = in >= 0 && out >= 0 && ::fstat(in, &st) == 0;
  for (off_t left = ok ? st.st_size : 0; ok && left > 0;) {
    const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, std::size_t(left), 0);
    ok = n > 0;
    left -= n;
  }
  if (in >= 0) ::close(in);
  if (out >= 0) ::close(out);
  return ok;
}

// A file mapped for reading: the least a reader costs, no copy of its bytes.
struct Mapped {
  const char* data = nullptr;
  std::size_t size = 0;
  explicit Mapped(const std::string& name) {
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (fd >= 0 && ::fstat(fd, &st) == 0 && st.st_size > 0) {
      void* p = ::mmap(nullptr, std::size_t(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
      if (p != MAP_FAILED) data = static_cast<const char*>(p), size = std::size_t(st.st_size);
    }
    if (fd >= 0) ::close(fd);
  }
  ~Mapped() {
    if (data) ::munmap(const_cast<char*>(data), size);
  }
};

template <class T>
T field(const char* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// Every trace of the pair FLOOR.TR1/TR2 drawn as one polyline, the pair's world extents fitted
// to the image. Directory entries: FIRST and LAST of the block at bytes 48 and 52, the extents
// at 16 to 47; block records of 16 bytes, the points from the seventh record on.
bool drawPair(QImage& image) {
  const Mapped dir("FLOOR.TR1"), blocks("FLOOR.TR2");
  if (!dir.data || !blocks.data) return false;
  double x0 = 1e300, x1 = -1e300, y0 = 1e300, y1 = -1e300;
  for (std::size_t e = 0; e + 64 <= dir.size; e += 64) {
    x0 = std::min(x0, field<double>(dir.data + e + 16)), x1 = std::max(x1, field<double>(dir.data + e + 24));
    y0 = std::min(y0, field<double>(dir.data + e + 32)), y1 = std::max(y1, field<double>(dir.data + e + 40));
  }
  const double sx = (image.width() - 1) / std::max(x1 - x0, 1e-9), sy = (image.height() - 1) / std::max(y1 - y0, 1e-9);
  QPainter p(&image);
  p.setPen(QPen(Qt::black, 0));
  // A clip of the whole image changes no pixel, but lets one-pixel lines be written straight
  // into the image instead of span by span.
  p.setClipRect(image.rect());
  std::vector<QPointF> points;
  for (std::size_t e = 0; e + 64 <= dir.size; e += 64) {
    const std::int32_t first = field<std::int32_t>(dir.data + e + 48), last = field<std::int32_t>(dir.data + e + 52);
    if (first < 1 || last < first + 5 || std::size_t(last) * 16 > blocks.size) return false;
    points.clear();
    for (std::int32_t r = first + 6; r <= last; ++r) {
      const char* rec = blocks.data + std::size_t(r - 1) * 16;
      points.emplace_back((field<double>(rec) - x0) * sx, (y1 - field<double>(rec + 8)) * sy);
    }
    p.drawPolyline(points.data(), int(points.size()));
    // The least cost: the AVX registers cleared after each figure, as TILK does.
    kit::qt::clearUpperAvx();
  }
  return true;
}

// The drawing area: white, or the pair drawn into its back buffer. The program ends after the
// first painting.
class Area : public QWidget {
 public:
  explicit Area(bool pair) : pair_(pair) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    if (pair_) {
      if (back_.size() != size()) {
        back_ = QImage(size(), QImage::Format_RGB32);
        back_.fill(Qt::white);
        failed_ = !drawPair(back_);
      }
      painter.drawImage(0, 0, back_);
    } else {
      painter.fillRect(rect(), Qt::white);
    }
    QTimer::singleShot(0, qApp, [this] { QApplication::exit(failed_ ? 1 : 0); });
  }

 private:
  bool pair_;
  bool failed_ = false;
  QImage back_;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc > 2) {
    std::fputs("usage: vt-plain-window [STEM]\n", stderr);
    return 2;
  }
  const bool pair = argc == 2;
  if (pair && (!copyFile(std::string(argv[1]) + ".TR1", "FLOOR.TR1") || !copyFile(std::string(argv[1]) + ".TR2", "FLOOR.TR2"))) {
    std::fprintf(stderr, "vt-plain-window: %s.TR1/TR2 cannot be copied\n", argv[1]);
    return 1;
  }
  // A menu bar of ten entries, as MIRRANE's: four menus and six items.
  QMainWindow window;
  for (int m = 1; m <= 4; ++m) {
    QMenu* menu = window.menuBar()->addMenu(QString("Menu %1").arg(m));
    for (int i = 1; i <= 8; ++i) menu->addAction(QString("Item %1.%2").arg(m).arg(i));
  }
  for (int i = 1; i <= 6; ++i) window.menuBar()->addAction(QString("Item %1").arg(i));
  window.statusBar()->showMessage("Ready");
  window.setCentralWidget(new Area(pair));
  window.showMaximized();
  return app.exec();
}
