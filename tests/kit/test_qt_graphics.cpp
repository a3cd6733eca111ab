// The Qt kit offscreen: XOR drawing, image save round trips, PDF hardcopy and the files of prints
// and pictures on a disk that fails, dialogs on the screen.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPen>
#include <QPushButton>
#include <QTimer>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "filecalls.h"
#include "kit/dialog.h"
#include "kit/events.h"
#include "kit/graphics.h"
#include "kit/hardcopy.h"
#include "kit/msgbox.h"
#include "kit/resources.h"
#include "kit/window.h"
#include "qtfields.h"
#include "testfiles.h"

namespace {

std::string work(const std::string& name) {
  const char* w = std::getenv("VT_TEST_WORK");
  std::filesystem::path dir = std::filesystem::path(w ? w : ".") / "qt_graphics";
  std::filesystem::create_directories(dir);
  return (dir / name).string();
}

class QtKit : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static char arg0[] = "test";
    static char* argv[] = {arg0, nullptr};
    kit::start(1, argv, "test");
    kit::RootWindowSpec spec;
    spec.width = 320;
    spec.height = 240;
    spec.title = "kit test";
    kit::openRootWindow(spec);
  }
  void SetUp() override {
    kit::setDrawingArea(0, 0, 1, 1);
    kit::setUserUnits(0, 100, 0, 100);
    kit::setPlotMode(kit::ModeNormal);
    kit::setBackground(255, 255, 255);
    kit::clear();
  }
};

// A busy picture so that every figure crosses lines of other colours.
void background() {
  kit::setFillStyle(kit::FillSolid);
  kit::setColour(10, 200, 30);
  kit::rectangle(10, 10, 60, 60);
  kit::setColour(200, 20, 120);
  kit::circle(55, 55, 20);
  kit::setFillStyle(kit::FillOutline);
  kit::setLineWidth(0, 3);
  kit::setColour(0, 0, 0);
  for (int i = 0; i < 100; i += 7) kit::line(i, 0, 100 - i, 100);
}

struct XorCase {
  const char* name;
  std::function<void()> draw;
};

TEST_F(QtKit, XorDrawnTwiceRestoresEveryPixel) {
  background();
  const std::vector<double> px = {5, 95, 50, 5, 80, 20};
  const std::vector<double> py = {5, 50, 95, 60, 10, 90};
  const XorCase cases[] = {
      {"thin line", [] { kit::setLineWidth(0, 1); kit::line(3, 97, 97, 3); }},
      {"thick dashed line", [] { kit::setLineWidth(0, 4); kit::setLineType(kit::LineDashes); kit::line(0, 50, 100, 52); }},
      {"rectangle outline", [] { kit::setFillStyle(kit::FillOutline); kit::rectangle(20, 30, 70, 80); }},
      {"solid rectangle", [] { kit::setFillStyle(kit::FillSolid); kit::rectangle(25, 5, 95, 45); }},
      {"circle", [] { kit::setFillStyle(kit::FillOutline); kit::circle(40, 40, 30); }},
      {"complex polygon", [&] { kit::setFillStyle(kit::FillSolid); kit::polygon(px, py); }},
      {"polyline", [&] { kit::polyline(px, py); }},
      {"markers", [] { for (int s = 1; s <= 5; ++s) kit::marker(15.0 * s, 50, s); }},
  };
  const std::vector<unsigned> before = kit::grabPixels();
  ASSERT_FALSE(before.empty());
  for (const XorCase& c : cases) {
    kit::savePen();
    kit::setPlotMode('E');
    kit::setColour(250, 120, 5);
    c.draw();
    std::vector<unsigned> once = kit::grabPixels();
    EXPECT_NE(once, before) << c.name << " drew nothing";
    c.draw();
    EXPECT_EQ(kit::grabPixels(), before) << c.name;
    kit::restorePen();
    EXPECT_EQ(kit::plotMode(), kit::ModeNormal);
  }
}

// Segments drawn in one call give the pixels of separate line calls: thin and thick pens, solid
// and dashed, normal and exclusive-or, over a busy picture; in exclusive-or twice restores it.
TEST_F(QtKit, LinesInOneCallDrawWhatSeparateLinesDraw) {
  // Strokes in every direction, short and long, some crossing each other.
  std::vector<float> xy;
  for (int k = 0; k < 40; ++k) {
    const float a = 0.37f * k, r = 3.0f + float(k % 7) * 6.5f, x = 10.0f + float(k % 9) * 10.3f, y = 12.0f + float(k / 9) * 19.1f;
    xy.insert(xy.end(), {x, y, x + r * std::cos(a), y + r * std::sin(a)});
  }
  struct Pen {
    const char* name;
    int thickness, lineType;
    char mode;
  };
  for (const Pen& p : {Pen{"thin", 1, kit::LineSolid, 'N'}, Pen{"thick", 3, kit::LineSolid, 'N'},
                       Pen{"dashed", 1, kit::LineDashes, 'N'}, Pen{"exclusive-or", 2, kit::LineSolid, 'E'}}) {
    auto draw = [&](bool oneCall) {
      kit::savePen();
      kit::setLineWidth(0, p.thickness);
      kit::setLineType(p.lineType);
      kit::setPlotMode(p.mode);
      kit::setColour(250, 120, 5);
      if (oneCall) kit::lines(xy.data(), int(xy.size() / 4));
      else
        for (std::size_t k = 0; k < xy.size(); k += 4) kit::line(xy[k], xy[k + 1], xy[k + 2], xy[k + 3]);
      kit::restorePen();
    };
    kit::clear();
    background();
    const std::vector<unsigned> before = kit::grabPixels();
    draw(false);
    const std::vector<unsigned> separate = kit::grabPixels();
    kit::clear();
    background();
    draw(true);
    EXPECT_NE(separate, before) << p.name;
    EXPECT_EQ(kit::grabPixels(), separate) << p.name;
    if (p.mode == 'E') {
      draw(true);
      EXPECT_EQ(kit::grabPixels(), before) << p.name;
    }
  }
}

// One-pixel polylines give the pixels Qt draws without a clip of its own, in every line type:
// random walks of long and short steps (down to the size of a trace's end marks), closed rings,
// and walks that leave the image and come back, at fractional positions over a busy picture.
TEST_F(QtKit, ThinPolylinesDrawWhatAnUnclippedPainterDraws) {
  const int w = kit::areaWidth(), h = kit::areaHeight();
  std::mt19937 rng(70);
  std::uniform_real_distribution<double> start(-20, 120), step(-9, 9), tiny(-1.5, 1.5);
  std::vector<std::vector<double>> xs, ys;
  for (int k = 0; k < 60; ++k) {
    std::vector<double> x{start(rng)}, y{start(rng)};
    const int n = 2 + k % 30;
    for (int i = 1; i < n; ++i) {
      x.push_back(x.back() + (k % 3 == 0 ? tiny(rng) : step(rng)));
      y.push_back(y.back() + (k % 3 == 0 ? tiny(rng) : step(rng)));
    }
    if (k % 4 == 1) x.push_back(x.front()), y.push_back(y.front());
    xs.push_back(x);
    ys.push_back(y);
  }
  for (int type : {kit::LineSolid, kit::LineDots, kit::LineDashes, kit::LineDotDash}) {
    kit::clear();
    background();
    kit::setLineWidth(0, 1);
    const std::vector<unsigned> before = kit::grabPixels();
    QImage expected(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) expected.setPixel(x, y, 0xFF000000u | before[std::size_t(y) * std::size_t(w) + std::size_t(x)]);
    QPainter plain(&expected);
    static const Qt::PenStyle styles[] = {Qt::SolidLine, Qt::DotLine, Qt::DashLine, Qt::DashDotLine};
    for (std::size_t k = 0; k < xs.size(); ++k) {
      const int r = int(40 + 3 * k), g = int(250 - 4 * k), b = int(7 * k % 256);
      kit::setColour(r, g, b);
      kit::setLineType(type);
      kit::polyline(xs[k], ys[k]);
      std::vector<QPointF> points;
      for (std::size_t i = 0; i < xs[k].size(); ++i) {
        double px = 0, py = 0;
        kit::userToPixel(xs[k][i], ys[k][i], px, py);
        points.emplace_back(px, py);
      }
      QPen pen(QColor(r, g, b), 0, styles[type], Qt::FlatCap, Qt::MiterJoin);
      plain.setPen(pen);
      plain.drawPolyline(points.data(), int(points.size()));
    }
    plain.end();
    kit::setLineType(kit::LineSolid);
    const std::vector<unsigned> drawn = kit::grabPixels();
    ASSERT_EQ(drawn.size(), std::size_t(w) * std::size_t(h));
    int differ = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) differ += drawn[std::size_t(y) * std::size_t(w) + std::size_t(x)] != (expected.pixel(x, y) & 0xFFFFFFu);
    EXPECT_NE(drawn, before) << "line type " << type;
    EXPECT_EQ(differ, 0) << "line type " << type;
  }
}

// Polylines that go to and fro between pens (traces and their end marks), among lines, solid
// rectangles and XOR polylines, give the pixels one plain painter draws doing the same in the
// same order, where each figure crosses the ones before it.
TEST_F(QtKit, FiguresInChangingPensDrawInTheirOrder) {
  const int w = kit::areaWidth(), h = kit::areaHeight();
  kit::clear();
  background();
  kit::setLineWidth(0, 1);
  kit::setBackground(255, 255, 255);
  const std::vector<unsigned> before = kit::grabPixels();
  QImage expected(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) expected.setPixel(x, y, 0xFF000000u | before[std::size_t(y) * std::size_t(w) + std::size_t(x)]);
  QPainter plain(&expected);
  auto pixel = [](double x, double y) {
    double px = 0, py = 0;
    kit::userToPixel(x, y, px, py);
    return QPointF(px, py);
  };
  auto thin = [](QColor c) { return QPen(c, 0, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin); };
  auto polyline = [&](const std::vector<double>& x, const std::vector<double>& y, QColor c, bool xor_) {
    kit::setColour(c.red(), c.green(), c.blue());
    kit::setPlotMode(xor_ ? 'E' : 'N');
    kit::polyline(x, y);
    kit::setPlotMode('N');
    std::vector<QPointF> points;
    for (std::size_t i = 0; i < x.size(); ++i) points.push_back(pixel(x[i], y[i]));
    plain.setCompositionMode(xor_ ? QPainter::RasterOp_SourceXorDestination : QPainter::CompositionMode_SourceOver);
    plain.setPen(thin(xor_ ? QColor(c.red() ^ 255, c.green() ^ 255, c.blue() ^ 255) : c));
    plain.drawPolyline(points.data(), int(points.size()));
    plain.setCompositionMode(QPainter::CompositionMode_SourceOver);
  };
  std::mt19937 rng(71);
  std::uniform_real_distribution<double> start(0, 100), step(-8, 8), tiny(-1, 1);
  const QColor traces[] = {QColor(30, 60, 220), QColor(240, 120, 0), QColor(90, 90, 90)}, marks(250, 0, 40);
  for (int k = 0; k < 60; ++k) {
    std::vector<double> x{start(rng)}, y{start(rng)};
    for (int i = 1; i < 12; ++i) x.push_back(x.back() + step(rng)), y.push_back(y.back() + step(rng));
    polyline(x, y, traces[k / 10 % 3], false);
    std::vector<double> mx{x.back()}, my{y.back()};
    for (int i = 1; i < 8; ++i) mx.push_back(mx.back() + tiny(rng)), my.push_back(my.back() + tiny(rng));
    mx.push_back(mx.front()), my.push_back(my.front());
    polyline(mx, my, marks, false);
    if (k % 5 == 0) {
      const double a = start(rng), b = start(rng), c = start(rng), d = start(rng);
      kit::setColour(0, 160, 160);
      kit::line(a, b, c, d);
      plain.setPen(thin(QColor(0, 160, 160)));
      plain.drawLine(pixel(a, b), pixel(c, d));
    }
    if (k % 7 == 0) {
      const double a = start(rng), b = start(rng);
      kit::setColour(170, 40, 200);
      kit::setFillStyle(kit::FillSolid);
      kit::rectangle(a, b, a + 9, b + 6);
      kit::setFillStyle(kit::FillOutline);
      const QPointF p = pixel(a, b), q = pixel(a + 9, b + 6);
      plain.setPen(Qt::NoPen);
      plain.setBrush(QColor(170, 40, 200));
      plain.drawRect(QRectF(QPointF(std::min(p.x(), q.x()), std::min(p.y(), q.y())),
                            QPointF(std::max(p.x(), q.x()), std::max(p.y(), q.y()))).normalized());
      plain.setBrush(Qt::NoBrush);
    }
    if (k % 11 == 0) polyline(x, y, QColor(200, 200, 0), true);
  }
  plain.end();
  const std::vector<unsigned> drawn = kit::grabPixels();
  ASSERT_EQ(drawn.size(), std::size_t(w) * std::size_t(h));
  int differ = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) differ += drawn[std::size_t(y) * std::size_t(w) + std::size_t(x)] != (expected.pixel(x, y) & 0xFFFFFFu);
  EXPECT_NE(drawn, before);
  EXPECT_EQ(differ, 0);
}

TEST_F(QtKit, XorShowsThePenColourOnTheBackground) {
  kit::setPlotMode('E');
  kit::setColour(255, 0, 0);
  kit::setFillStyle(kit::FillSolid);
  kit::rectangle(0, 0, 100, 100);
  std::vector<unsigned> px = kit::grabPixels();
  EXPECT_EQ(px[px.size() / 2], 0xFF0000u);
}

TEST_F(QtKit, UserUnitsMapToPixels) {
  kit::setUserUnits(-10, 10, 100, 200);
  double x = 0, y = 0;
  kit::userToPixel(-10, 200, x, y);
  EXPECT_DOUBLE_EQ(x, 0);
  EXPECT_DOUBLE_EQ(y, 0);
  kit::userToPixel(10, 100, x, y);
  EXPECT_DOUBLE_EQ(x, kit::areaWidth());
  EXPECT_DOUBLE_EQ(y, kit::areaHeight());
  double ux = 0, uy = 0;
  kit::pixelToUser(kit::areaWidth() / 2.0, kit::areaHeight() / 2.0, ux, uy);
  EXPECT_NEAR(ux, 0, 1e-9);
  EXPECT_NEAR(uy, 150, 1e-9);
}

struct ImageCase {
  const char* file;
  int tolerance;
};

class QtImages : public QtKit, public ::testing::WithParamInterface<ImageCase> {};

TEST_P(QtImages, SavedImageReadsBackAsDrawn) {
  background();
  const ImageCase& c = GetParam();
  std::string path = work(c.file);
  std::filesystem::remove(path);
  ASSERT_TRUE(kit::saveImage(path));
  QImage img(QString::fromStdString(path));
  ASSERT_FALSE(img.isNull());
  ASSERT_EQ(img.width(), kit::areaWidth());
  ASSERT_EQ(img.height(), kit::areaHeight());
  std::vector<unsigned> px = kit::grabPixels();
  int worst = 0;
  for (int y = 0; y < img.height(); y += 3)
    for (int x = 0; x < img.width(); x += 3) {
      QRgb a = img.pixel(x, y);
      unsigned b = px[static_cast<std::size_t>(y * img.width() + x)];
      worst = std::max({worst, std::abs(qRed(a) - static_cast<int>(b >> 16 & 255)), std::abs(qGreen(a) - static_cast<int>(b >> 8 & 255)),
                        std::abs(qBlue(a) - static_cast<int>(b & 255))});
    }
  EXPECT_LE(worst, c.tolerance);
}

INSTANTIATE_TEST_SUITE_P(Formats, QtImages,
                         ::testing::Values(ImageCase{"round.png", 0}, ImageCase{"round.BMP", 0}, ImageCase{"round.jpg", 160}));

TEST_F(QtKit, ImageSaveRefusesUnknownFormats) { EXPECT_FALSE(kit::saveImage(work("picture.xyz"))); }

TEST_F(QtKit, PdfHardcopyHoldsTheDrawing) {
  std::string pdf = work("page.pdf");
  std::filesystem::remove(pdf);
  kit::HardcopyOptions& o = kit::hardcopyOptions();
  o.device = kit::DevicePdf;
  o.file = pdf;
  o.landscape = true;
  o.paper = "Letter";
  EXPECT_EQ(kit::hardcopyInfo(kit::HcPageWidth), 792);
  EXPECT_EQ(kit::hardcopyInfo(kit::HcPageHeight), 612);
  EXPECT_EQ(kit::hardcopyInfo(kit::HcAspect), 129);
  ASSERT_TRUE(kit::beginHardcopy());
  kit::setDrawingArea(0, 0, 1, 1);
  kit::setUserUnits(0, 10, 0, 10);
  kit::setFillStyle(kit::FillSolid);
  kit::setColour(0, 0, 0);
  kit::rectangle(0, 0, 5, 10);  // the left half of page 1 black
  kit::endPage();
  kit::rectangle(5, 0, 10, 10);  // the right half of page 2
  kit::endPage();
  ASSERT_TRUE(kit::finishHardcopy());
  QFile f(QString::fromStdString(pdf));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  QByteArray head = f.read(5);
  EXPECT_EQ(head, QByteArray("%PDF-"));
  f.close();
  // The page as a picture, when the PDF tools are there.
  if (std::system("command -v pdftoppm > /dev/null 2>&1") == 0) {
    std::string stem = work("page");
    std::string cmd = "pdftoppm -r 20 -png '" + pdf + "' '" + stem + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    QImage p1(QString::fromStdString(stem + "-1.png")), p2(QString::fromStdString(stem + "-2.png"));
    ASSERT_FALSE(p1.isNull());
    ASSERT_FALSE(p2.isNull());
    EXPECT_FALSE(QFile::exists(QString::fromStdString(stem + "-3.png")));  // no blank page at the end
    EXPECT_LT(qGray(p1.pixel(p1.width() / 4, p1.height() / 2)), 50);
    EXPECT_GT(qGray(p1.pixel(p1.width() * 3 / 4, p1.height() / 2)), 200);
    EXPECT_GT(qGray(p2.pixel(p2.width() / 4, p2.height() / 2)), 200);
    EXPECT_LT(qGray(p2.pixel(p2.width() * 3 / 4, p2.height() / 2)), 50);
  }
  // The screen's units are back after the hardcopy.
  double x = 0, y = 0;
  kit::userToPixel(100, 0, x, y);
  EXPECT_DOUBLE_EQ(x, kit::areaWidth());
}

TEST_F(QtKit, HardcopyOptionsSurviveTheirFile) {
  std::string path = work("HARDCOPY.ANS");
  kit::HardcopyOptions& o = kit::hardcopyOptions();
  o.device = kit::DeviceSvg;
  o.file = "out.svg";
  o.paper = "A4";
  o.landscape = false;
  ASSERT_TRUE(kit::saveHardcopyOptions(path));
  o = kit::HardcopyOptions();
  ASSERT_TRUE(kit::loadHardcopyOptions(path));
  EXPECT_EQ(kit::hardcopyOptions().device, kit::DeviceSvg);
  EXPECT_EQ(kit::hardcopyOptions().file, "out.svg");
  EXPECT_EQ(kit::hardcopyOptions().paper, "A4");
  EXPECT_FALSE(kit::hardcopyOptions().landscape);
  EXPECT_FALSE(kit::loadHardcopyOptions(work("missing.ans")));
}

// A message box runs Qt's own modal loop: the program's input poll (a tablet that must be read
// in time) runs on while the box waits for the user.
TEST_F(QtKit, InputPollRunsWhileAMessageBoxWaits) {
  static int polls = 0;
  polls = 0;
  kit::setInputPoll([] { ++polls; });
  // The box is closed once it has seen five polls (or after 20 s, a failure): the count does not
  // hang on how fast a loaded machine runs Qt's loop.
  QTimer closer;
  const auto started = std::chrono::steady_clock::now();
  QObject::connect(&closer, &QTimer::timeout, [started] {
    if (polls < 5 && std::chrono::steady_clock::now() - started < std::chrono::seconds(20)) return;
    if (QWidget* box = QApplication::activeModalWidget()) box->close();
  });
  closer.start(10);
  kit::messageBox(kit::BoxOk, kit::IconInformation, "Waiting for the user", "Poll", 1);
  closer.stop();
  EXPECT_GE(polls, 5) << "the input poll runs about every 20 ms while the box waits";
  kit::setInputPoll(nullptr);
  polls = 0;
  QTimer::singleShot(100, [] {
    if (QWidget* box = QApplication::activeModalWidget()) box->close();
  });
  kit::messageBox(kit::BoxOk, kit::IconInformation, "No poll", "Poll", 1);
  EXPECT_EQ(polls, 0);
}

// A path on a line of its own in a message box shows on one line, not broken at a slash or a
// hyphen, where the screen has room for it.
TEST_F(QtKit, APathOnALineOfItsOwnIsNotBroken) {
  const std::string paths[] = {"/srv/open-pit-projects/north-wall-2024/phase-three-study",
                               "/home/planner/mine-planning/projects/north-wall-2024/phase-three-study/survey"};
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    int width = 0, need = 0, lines = 0;
    QTimer::singleShot(50, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      auto* label = box->findChild<QLabel*>("qt_msgbox_label");
      ASSERT_NE(label, nullptr);
      width = label->contentsRect().width();
      need = label->fontMetrics().horizontalAdvance(QString::fromStdString(path));
      lines = label->heightForWidth(label->width()) / label->fontMetrics().lineSpacing();
      box->close();
    });
    kit::messageBox(kit::BoxOkCancel, kit::IconExclamation, "Not in the folder\r" + path, "FILE Error", 1);
    EXPECT_GE(width, need);
    EXPECT_EQ(lines, 2) << "the message's short line and the path";
  }
}

// What the window shows on the screen (the offscreen platform keeps the painted window), as
// opposed to the back buffer: the count of pixels of the colour.
long long onScreen(QRgb colour) {
  QWidget* root = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->windowTitle() == "kit test") root = w;
  if (!root) return -1;
  const QImage im = QGuiApplication::primaryScreen()->grabWindow(root->winId()).toImage();
  long long n = 0;
  for (int y = 0; y < im.height(); ++y)
    for (int x = 0; x < im.width(); ++x) n += (im.pixel(x, y) & 0xFFFFFFu) == (colour & 0xFFFFFFu);
  return n;
}

// The drawing reaches the screen while a drawing goes on (the program only polls between its
// items), and at once when the program waits for an event.
TEST_F(QtKit, DrawingReachesTheScreenWhileItGoesOnAndWhenTheProgramWaits) {
  kit::Event e;
  kit::waitEvent(e, 1);
  kit::setFillStyle(kit::FillSolid);
  kit::setColour(250, 10, 10);
  kit::rectangle(10, 10, 40, 40);
  EXPECT_EQ(onScreen(qRgb(250, 10, 10)), 0) << "drawn into the back buffer only";
  kit::waitEvent(e, 1);
  EXPECT_GT(onScreen(qRgb(250, 10, 10)), 500) << "the program waits: shown at once";

  // Small squares one per poll, for at most two seconds: the first shows before the last is drawn.
  kit::setColour(10, 10, 250);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  long long shown = 0;
  for (int i = 0; shown == 0 && std::chrono::steady_clock::now() < until; ++i) {
    const double x = 50 + (i % 40), y = 50 + (i / 40 % 40);
    kit::rectangle(x, y, x + 0.5, y + 0.5);
    kit::nextEvent(e);
    shown = onScreen(qRgb(10, 10, 250));
  }
  EXPECT_GT(shown, 0);
}

TEST_F(QtKit, TypedFieldValueArrivesBeforeThePushButton) {
  ASSERT_TRUE(kit::addResources("dialog 610 \"Typing\"\n  row\n    label 1003 \"Name\"\n    edit 1001 upper\n  end\n"
                                "  real 1002\n  row\n    button 1 \"OK\" default\n  end\nend\n"));
  ASSERT_TRUE(kit::loadDialog(610));
  kit::putText(1002, "2.5");
  kit::setEventDelivery(kit::FieldChanged, true);
  kit::showDialog(kit::ShowSemiModeless);
  auto* name = qobject_cast<QLineEdit*>(kit_test::fieldWidget(610, 1001));
  auto* ok = qobject_cast<QPushButton*>(kit_test::fieldWidget(610, 1));
  auto* real = qobject_cast<QLineEdit*>(kit_test::fieldWidget(610, 1002));
  ASSERT_NE(name, nullptr);
  ASSERT_NE(ok, nullptr);
  ASSERT_NE(real, nullptr);
  EXPECT_EQ(real->text(), "2.5");
  QKeyEvent a(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a"), b(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, "b");
  QApplication::sendEvent(name, &a);
  QApplication::sendEvent(name, &b);
  ok->click();  // Enter or a click with the focus left in the field
  kit::Event e;
  std::vector<int> kinds;
  while (kit::nextEvent(e)) {
    if (e.dialog == 610) kinds.push_back(e.kind * 10000 + e.value1);
  }
  ASSERT_EQ(kinds.size(), 2u);
  EXPECT_EQ(kinds[0], kit::FieldChanged * 10000 + 1001);
  EXPECT_EQ(kinds[1], kit::PushButton * 10000 + 1);
  EXPECT_EQ(kit::getText(1001), "AB");
  kit::unloadDialog(610);
}

// The options dialog as a user meets it: the file name follows the device until a name of the
// user's own is typed, and a name that says another device's format is refused with a box.
TEST_F(QtKit, PrintFileNameFollowsTheDevice) {
  struct Case {
    int device;
    const char* file;   // offered
    const char* typed;  // typed by the user, or nullptr
    int chosen;         // the device chosen then
    const char* shown;  // the file field afterwards
    bool refused;       // OK refused with a box (the dialog is then cancelled)
  };
  const Case cases[] = {
      {kit::DevicePdf, "HARDCOPY.PDF", nullptr, kit::DevicePng, "HARDCOPY.PNG", false},
      {kit::DevicePdf, "out dir/plan.pdf", nullptr, kit::DeviceBmp, "out dir/plan.bmp", false},
      {kit::DeviceSvg, "HARDCOPY", nullptr, kit::DevicePdf, "HARDCOPY.PDF", false},
      {kit::DevicePdf, "report.v2", nullptr, kit::DeviceSvg, "report.v2.svg", false},
      {kit::DevicePng, "HARDCOPY.PNG", nullptr, kit::DevicePrinter, "HARDCOPY.PNG", false},
      {kit::DevicePdf, "HARDCOPY.PDF", "MINE.PDF", kit::DevicePng, "MINE.PDF", true},
      {kit::DevicePdf, "HARDCOPY.PDF", "mine.png", kit::DevicePng, "mine.png", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file + std::string(" -> ") + c.shown);
    kit::HardcopyOptions& o = kit::hardcopyOptions();
    o = kit::HardcopyOptions();
    o.device = c.device;
    o.file = c.file;
    QString shown, box;
    QTimer::singleShot(0, [&] {
      auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(dlg, nullptr);
      QComboBox* device = nullptr;
      for (auto* box : dlg->findChildren<QComboBox*>())
        if (box->itemText(0) == "Printer") device = box;
      QLineEdit* file = nullptr;
      for (auto* edit : dlg->findChildren<QLineEdit*>())
        if (edit->text() == c.file) file = edit;
      ASSERT_NE(device, nullptr);
      ASSERT_NE(file, nullptr);
      if (c.typed) {
        file->setText(c.typed);
        emit file->textEdited(c.typed);
      }
      device->setCurrentIndex(c.chosen);
      shown = file->text();
      // A box that comes up is read and closed.
      QTimer::singleShot(50, [&] {
        if (auto* m = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
          box = m->text();
          m->accept();
        }
      });
      auto* buttons = dlg->findChild<QDialogButtonBox*>();
      buttons->button(QDialogButtonBox::Ok)->click();
      if (dlg->isVisible()) buttons->button(QDialogButtonBox::Cancel)->click();
    });
    const bool ok = kit::hardcopyDialog();
    EXPECT_EQ(shown.toStdString(), c.shown);
    EXPECT_EQ(ok, !c.refused);
    if (c.refused) {
      EXPECT_TRUE(box.contains(c.shown) && box.contains(".PNG")) << box.toStdString();
      EXPECT_EQ(kit::hardcopyOptions().file, c.file) << "a refused dialog changes no option";
    } else {
      EXPECT_TRUE(box.isEmpty()) << box.toStdString();
      EXPECT_EQ(kit::hardcopyOptions().file, c.shown);
      EXPECT_EQ(kit::hardcopyOptions().device, c.chosen);
    }
  }
}

// A kept paper name in any case is offered as that paper and kept so by OK; a name the dialog
// does not know is offered, and kept, as Letter, the paper it prints on.
TEST_F(QtKit, KeptPaperNamesAreOfferedInAnyCase) {
  const struct {
    const char* kept;
    const char* shown;
  } cases[] = {{"a4", "A4"}, {"a3", "A3"}, {"tabloid", "Tabloid"}, {"LEGAL", "Legal"}, {"A3", "A3"}, {"Folio", "Letter"}};
  const std::string path = work("PAPER.ANS");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kept);
    std::ofstream(path, std::ios::trunc) << "device=1\nfile=HARDCOPY.PDF\npaper=" << c.kept << "\n";
    kit::hardcopyOptions() = kit::HardcopyOptions();
    ASSERT_TRUE(kit::loadHardcopyOptions(path));
    QString shown;
    QTimer::singleShot(0, [&] {
      auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(dlg, nullptr);
      for (auto* box : dlg->findChildren<QComboBox*>())
        if (box->itemText(0) == "Letter") shown = box->currentText();
      if (const char* shots = std::getenv("KIT_DIALOG_SHOTS"))
        dlg->grab().save(QString("%1/hardcopy_paper_%2.png").arg(shots, c.kept));
      dlg->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    ASSERT_TRUE(kit::hardcopyDialog());
    EXPECT_EQ(shown.toStdString(), c.shown);
    ASSERT_TRUE(kit::saveHardcopyOptions(path));
    std::ifstream in(path);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_NE(text.find(std::string("\npaper=") + c.shown + "\n"), std::string::npos) << text;
  }
}

// A kept options file whose file name says another device's format is corrected when read.
TEST_F(QtKit, KeptOptionsWithAnotherDevicesFileNameAreCorrected) {
  const struct {
    const char* text;
    const char* file;
  } cases[] = {
      {"device=3\nfile=HARDCOPY.PDF\n", "HARDCOPY.PNG"},
      {"device=2\nfile=/tmp/prints/plan.png\n", "/tmp/prints/plan.svg"},
      {"device=4\nfile=prints.pdf/PLAN.Pdf\n", "prints.pdf/PLAN.BMP"},
      {"device=1\nfile=HARDCOPY.PDF\n", "HARDCOPY.PDF"},
      {"device=0\nfile=HARDCOPY.PNG\n", "HARDCOPY.PNG"},
      {"device=3\nfile=notes.txt\n", "notes.txt"},
  };
  const std::string path = work("KEPT.ANS");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::ofstream(path, std::ios::trunc) << c.text;
    kit::hardcopyOptions() = kit::HardcopyOptions();
    ASSERT_TRUE(kit::loadHardcopyOptions(path));
    EXPECT_EQ(kit::hardcopyOptions().file, c.file);
  }
}

// Every device writes the format its file name says, on a page of the paper's size: the page
// the file declares (PDF media box, SVG width and height, the pixels of a bitmap at its
// resolution) is the paper in millimetres, and the drawing area spans the page exactly.
TEST_F(QtKit, EveryDeviceWritesItsFormatOnThePapersSize) {
  const struct Case {
    int device;
    const char* file;
    const char* paper;
    bool landscape;
    std::string magic;
    double width, height;  // mm
  } cases[] = {
      {kit::DevicePdf, "page.PDF", "Letter", true, "%PDF-", 279.4, 215.9},
      {kit::DeviceSvg, "letter.SVG", "Letter", true, "<?xml", 279.4, 215.9},
      {kit::DeviceSvg, "a4.svg", "A4", false, "<?xml", 210, 297},
      {kit::DeviceSvg, "a3.svg", "A3", true, "<?xml", 420, 297},
      {kit::DevicePng, "letter.PNG", "Letter", true, "\x89PNG", 279.4, 215.9},
      {kit::DeviceBmp, "a4.bmp", "A4", false, "BM", 210, 297},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = work(c.file);
    std::filesystem::remove(path);
    kit::HardcopyOptions& o = kit::hardcopyOptions();
    o = kit::HardcopyOptions();
    o.device = c.device;
    o.file = path;
    o.paper = c.paper;
    o.landscape = c.landscape;
    o.dpi = 100;
    ASSERT_TRUE(kit::beginHardcopy());
    kit::setDrawingArea(0, 0, 1, 1);
    const double areaWidth = kit::areaWidth(), areaHeight = kit::areaHeight();
    kit::setUserUnits(0, 10, 0, 10);
    kit::setColour(0, 0, 0);
    kit::line(0, 0, 10, 10);
    ASSERT_TRUE(kit::finishHardcopy());
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(bytes.substr(0, c.magic.size()), c.magic);
    double w = 0, h = 0, pxW = 0, pxH = 0;
    std::smatch m;
    auto le32 = [&](std::size_t at) {
      return double(std::uint8_t(bytes[at]) | std::uint8_t(bytes[at + 1]) << 8 | std::uint8_t(bytes[at + 2]) << 16 |
                    std::uint32_t(std::uint8_t(bytes[at + 3])) << 24);
    };
    auto be32 = [&](std::size_t at) {
      return double(std::uint32_t(std::uint8_t(bytes[at])) << 24 | std::uint8_t(bytes[at + 1]) << 16 |
                    std::uint8_t(bytes[at + 2]) << 8 | std::uint8_t(bytes[at + 3]));
    };
    switch (c.device) {
      case kit::DevicePdf:
        ASSERT_TRUE(std::regex_search(bytes, m, std::regex(R"(/MediaBox \[0 0 ([0-9.]+) ([0-9.]+)\])")));
        w = std::stod(m[1]) * 25.4 / 72, h = std::stod(m[2]) * 25.4 / 72;
        break;
      case kit::DeviceSvg:
        ASSERT_TRUE(std::regex_search(bytes, m, std::regex(R"(width="([0-9.]+)mm" height="([0-9.]+)mm")")));
        w = std::stod(m[1]), h = std::stod(m[2]);
        ASSERT_TRUE(std::regex_search(bytes, m, std::regex(R"re(viewBox="0 0 ([0-9.]+) ([0-9.]+)")re")));
        pxW = std::stod(m[1]), pxH = std::stod(m[2]);
        break;
      case kit::DevicePng:
        pxW = be32(16), pxH = be32(20);
        w = pxW / o.dpi * 25.4, h = pxH / o.dpi * 25.4;
        break;
      case kit::DeviceBmp:
        pxW = le32(18), pxH = le32(22);
        w = pxW / o.dpi * 25.4, h = pxH / o.dpi * 25.4;
        break;
    }
    // A bitmap is a whole number of its pixels.
    const double tolerance = c.device >= kit::DevicePng ? 25.4 / o.dpi : 0.1;
    EXPECT_NEAR(w, c.width, tolerance);
    EXPECT_NEAR(h, c.height, tolerance);
    if (pxW > 0) {
      EXPECT_NEAR(areaWidth, pxW, 1) << "the drawing area is the whole page";
      EXPECT_NEAR(areaHeight, pxH, 1);
    }
  }
}

// The files of prints and pictures on a disk that fails: a page or a picture goes in place of an
// older file only whole (a write cut short, a failed sync or rename leave the older file byte for
// byte, and no temporary file), a file under a print's name that is no earlier print of its
// device is replaced only when the program's question says so, and what is no file (a FIFO, a
// folder) is refused without waiting.

namespace fs = std::filesystem;
using vt_test::readFile;
using vt_test::writeFile;

const char* const kExt[] = {"", ".PDF", ".SVG", ".PNG", ".BMP"};
const char* const kMagic[] = {"", "%PDF-", "<?xml", "\x89PNG", "BM"};

// A folder of each test's own.
class QtOutput : public QtKit {
 protected:
  void SetUp() override {
    QtKit::SetUp();
    dir_ = fs::path(work(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    kit::setUserUnits(0, 10, 0, 10);
    kit::setColour(0, 0, 0);
  }
  // A print of `pages` pages, each with a line, to `file` on the device.
  bool print(int device, const fs::path& file, int pages,
             const std::function<bool(const std::string&)>& replace = {}) {
    kit::HardcopyOptions& o = kit::hardcopyOptions();
    o = kit::HardcopyOptions();
    o.device = device;
    o.file = file.string();
    o.dpi = 30;
    if (!kit::beginHardcopy()) return false;
    for (int p = 1; p <= pages; ++p) {
      kit::line(0, 0, 10, p);
      kit::endPage();
    }
    return kit::finishHardcopy(replace);
  }
  // The names in the folder that start with a dot: what a write left behind.
  std::vector<std::string> hidden() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir_))
      if (e.path().filename().string().front() == '.') out.push_back(e.path().filename().string());
    return out;
  }
  fs::path dir_;
};

// Writes that cannot go past `bytes` of a file (EFBIG, "File too large") while it lives.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &old_);
    handler_ = std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead
    rlimit lim = old_;
    lim.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &lim);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, handler_);
  }

 private:
  rlimit old_{};
  void (*handler_)(int) = nullptr;
};

// Every device, one page and two, over an earlier print of its own: a write cut short, a sync or
// a rename that fails leaves the earlier pages byte for byte, no temporary file, and says why;
// without a fault the pages are replaced.
TEST_F(QtOutput, APageGoesInPlaceWholeOrNotAtAll) {
  struct Fault {
    const char* name;
    rlim_t limit;       // 0: none
    rt::FileCall call;  // fails with `error`, when error is not 0
    int error;
  };
  const Fault faults[] = {{"none", 0, rt::FileCall::Sync, 0},
                          {"a write cut short", 200, rt::FileCall::Sync, 0},
                          {"the sync fails", 0, rt::FileCall::Sync, EIO},
                          {"the rename fails", 0, rt::FileCall::Rename, ENOSPC}};
  for (int device = kit::DevicePdf; device <= kit::DeviceBmp; ++device) {
    for (int pages : {1, 2}) {
      for (const Fault& f : faults) {
        SCOPED_TRACE(std::string(kExt[device]) + ", " + std::to_string(pages) + " pages, " + f.name);
        const fs::path file = dir_ / (std::string("HARDCOPY") + kExt[device]);
        const fs::path second = dir_ / (std::string("HARDCOPY_2") + kExt[device]);
        // Earlier prints of the device: a page 1 and a page 2.
        ASSERT_TRUE(print(device, file, device == kit::DevicePdf ? 1 : 2));
        const std::string was = readFile(file), was2 = device == kit::DevicePdf ? "" : readFile(second);
        bool ok = false;
        {
          vt_test::FileCalls calls;
          calls.fault([&](const vt_test::FileCallRecord& r) { return r.call == f.call ? f.error : 0; });
          std::unique_ptr<FileSizeLimit> limit = f.limit ? std::make_unique<FileSizeLimit>(f.limit) : nullptr;
          ok = print(device, file, pages);
        }
        EXPECT_EQ(hidden(), std::vector<std::string>{});
        const bool failed = f.limit != 0 || f.error != 0;
        EXPECT_EQ(ok, !failed);
        if (failed) {
          EXPECT_TRUE(readFile(file) == was) << "page 1 is not as it was";
          if (device != kit::DevicePdf) {
            EXPECT_TRUE(readFile(second) == was2) << "page 2 is not as it was";
          }
          EXPECT_EQ(kit::hardcopyError(), std::strerror(f.limit ? EFBIG : f.error));
        } else {
          EXPECT_EQ(readFile(file).substr(0, std::strlen(kMagic[device])), kMagic[device]);
          EXPECT_EQ(kit::hardcopyError(), "");
        }
      }
    }
  }
}

// A file under a print's name (or a page's) that holds no print of the device is replaced only
// when the question says so; one that holds the device's format (an earlier print) is replaced
// unasked. Kept, it and every other page stay as they were, and the print fails without a
// reason; a file reached by a link is replaced through it, and the link stays.
TEST_F(QtOutput, AFileThatIsNoPrintIsReplacedOnlyWhenTheUserSaysSo) {
  std::string png;
  {
    const fs::path earlier = dir_ / "EARLIER.PNG";
    ASSERT_TRUE(print(kit::DevicePng, earlier, 1));
    png = readFile(earlier);
    fs::remove(earlier);
  }
  std::string bmp;
  {
    const fs::path earlier = dir_ / "EARLIER.BMP";
    ASSERT_TRUE(kit::saveImage(earlier.string()));
    bmp = readFile(earlier);
    fs::remove(earlier);
  }
  const std::string catalogue("\x01\x00\x00\x00VK6X0001", 12);
  const struct Case {
    const char* what;
    int device, pages;
    const char* file;    // the page whose name is taken
    std::string there;   // what it holds
    bool link;           // the name is a link to the file
    int reply;           // to the question: 1 yes, 2 no, 0 there is no question
    bool asked;
  } cases[] = {
      {"a catalogue under a PNG print's name", kit::DevicePng, 1, "VK6X0000.NMS", catalogue, false, 2, true},
      {"the same, answered yes", kit::DevicePng, 1, "VK6X0000.NMS", catalogue, false, 1, true},
      {"the same, no question", kit::DevicePng, 1, "VK6X0000.NMS", catalogue, false, 0, true},
      {"an empty file", kit::DevicePdf, 1, "PLAN.PDF", "", false, 2, true},
      {"a PNG under a PDF print's name", kit::DevicePdf, 1, "PLAN.DAT", png, false, 2, true},
      {"an earlier PDF", kit::DevicePdf, 1, "PLAN.PDF", "%PDF-1.4\n% an earlier print\n", false, 2, false},
      {"an earlier SVG", kit::DeviceSvg, 1, "PLAN.SVG", "<?xml version=\"1.0\"?>\n<svg width=\"1mm\"/>\n", false, 2,
       false},
      {"an XML file that is no SVG", kit::DeviceSvg, 1, "PLAN.SVG", "<?xml version=\"1.0\"?>\n<project/>\n", false, 2,
       true},
      {"an earlier PNG", kit::DevicePng, 1, "PLAN.PNG", png, false, 2, false},
      {"an earlier BMP", kit::DeviceBmp, 1, "PLAN.BMP", bmp, false, 2, false},
      {"a BMP cut short", kit::DeviceBmp, 1, "PLAN.BMP", bmp.substr(0, 100), false, 2, true},
      {"a text as page 2", kit::DevicePng, 2, "PLAN_2.PNG", "my notes\n", false, 2, true},
      {"a link to a catalogue", kit::DevicePng, 1, "VK6X0000.NMS", catalogue, true, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "kept");
    const fs::path named = dir_ / c.file;
    const fs::path file = c.link ? dir_ / "kept" / c.file : named;
    writeFile(file, c.there);
    if (c.link) fs::create_symlink(file, named);
    const std::string page1 = std::string(c.file) == "PLAN_2.PNG" ? "PLAN.PNG" : c.file;
    std::vector<std::string> asked;
    const bool ok = print(c.device, dir_ / page1, c.pages, c.reply == 0 ? std::function<bool(const std::string&)>()
                                                                         : [&](const std::string& name) {
                                                                             asked.push_back(name);
                                                                             return c.reply == 1;
                                                                           });
    EXPECT_EQ(asked, c.asked && c.reply != 0 ? std::vector<std::string>{named.string()} : std::vector<std::string>{});
    const bool replaced = !c.asked || c.reply == 1;
    EXPECT_EQ(ok, replaced);
    EXPECT_EQ(kit::hardcopyError(), "");
    if (replaced) {
      EXPECT_EQ(readFile(file).substr(0, std::strlen(kMagic[c.device])), kMagic[c.device]);
    } else {
      EXPECT_TRUE(readFile(file) == c.there) << "the file is not as it was";
      EXPECT_FALSE(fs::exists(dir_ / page1) && page1 != c.file) << "page 1 was written";
    }
    if (c.link) {
      EXPECT_TRUE(fs::is_symlink(named));
    }
    EXPECT_EQ(hidden(), std::vector<std::string>{});
  }
}

// What is no file under the name of a print's page or a picture is refused at once, unopened, and
// named in the reason; a picture is written whole or not at all, as a page is.
TEST_F(QtOutput, WhatIsNoFileIsRefusedAtOnce) {
  const struct Case {
    const char* what;
    const char* name;
    std::function<void(const fs::path&)> make;
    std::string why;
  } cases[] = {
      {"a FIFO", "OUT", [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0644), 0); }, "a FIFO, not a file"},
      {"a folder", "OUT", [](const fs::path& p) { fs::create_directory(p); }, std::strerror(EISDIR)},
      {"a link to a terminal", "OUT", [](const fs::path& p) { fs::create_symlink("/dev/tty", p); }, "a device, not a file"},
      {"a missing folder", "no such folder/OUT", [](const fs::path&) {}, std::strerror(ENOENT)},
  };
  for (const Case& c : cases) {
    for (int device = kit::DevicePdf; device <= kit::DeviceBmp; ++device) {
      for (bool image : {false, true}) {
        if (image && device < kit::DevicePng) continue;
        SCOPED_TRACE(std::string(c.what) + (image ? ", a picture " : ", a print ") + kExt[device]);
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        const fs::path out = dir_ / (std::string(c.name) + kExt[device]);
        c.make(out);
        if (image) {
          EXPECT_FALSE(kit::saveImage(out.string()));
          EXPECT_EQ(kit::imageSaveError(), c.why);
        } else {
          EXPECT_FALSE(print(device, out, 1));
          EXPECT_EQ(kit::hardcopyError(), c.why);
          EXPECT_EQ(kit::hardcopyErrorFile(), out.string());
        }
        EXPECT_EQ(hidden(), std::vector<std::string>{});
      }
    }
  }
  // A picture cut short by a full disk leaves the older one as it was.
  const fs::path picture = dir_ / "PICTURE.PNG";
  ASSERT_TRUE(kit::saveImage(picture.string()));
  const std::string was = readFile(picture);
  kit::setFillStyle(kit::FillSolid);
  kit::setColour(200, 30, 30);
  kit::rectangle(1, 1, 9, 9);
  {
    FileSizeLimit limit(100);
    EXPECT_FALSE(kit::saveImage(picture.string()));
  }
  EXPECT_EQ(kit::imageSaveError(), std::strerror(EFBIG));
  EXPECT_TRUE(readFile(picture) == was);
  EXPECT_EQ(hidden(), std::vector<std::string>{});
  EXPECT_FALSE(kit::saveImage((dir_ / "PICTURE.GIF").string()));
  EXPECT_EQ(kit::imageSaveError(), "The name must end in .PNG, .JPG, .JPEG or .BMP");
}

}  // namespace
