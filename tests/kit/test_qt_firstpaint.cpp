// The Qt kit's first painting of a root window offscreen: what the program sets up after opening
// it (status parts and texts, title, cursor) paints nothing yet; the window is painted, menu bar
// and drawing area, once the program shows it: it takes events with nothing drawn since it last
// took them, waits for one, pauses, shows the busy cursor, or goes on drawing past the interval
// of a drawing's showing.
// Each way runs in a process of its own, whose window is shown for the first time.
#include <gtest/gtest.h>

#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QImage>
#include <QMainWindow>
#include <QMenuBar>
#include <QObject>
#include <string>
#include <vector>

#include "kit/events.h"
#include "kit/graphics.h"
#include "kit/resources.h"
#include "kit/window.h"

namespace {

QMainWindow* rootWindow() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* m = qobject_cast<QMainWindow*>(w)) return m;
  return nullptr;
}

// Counts the paint events of the root window's widgets: all of them, its drawing area's and its
// menu bar's.
class Paints : public QObject {
 public:
  explicit Paints(QMainWindow* root) : root_(root) { qApp->installEventFilter(this); }
  int all = 0, area = 0, bar = 0;

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    auto* w = qobject_cast<QWidget*>(o);
    if (e->type() != QEvent::Paint || !w || w->window() != root_) return false;
    ++all;
    area += w == root_->centralWidget();
    bar += w == root_->menuBar();
    return false;
  }

 private:
  QMainWindow* root_;
};

enum class Way { TakesEvents, Waits, Pauses, ShowsBusy, DrawsOn };

// Exit status 0 when the window was painted only once shown, and then whole; 1 when the setting
// up painted it, 2 when showing it did not.
[[noreturn]] void firstShow(Way way) {
  static char arg0[] = "test";
  static char* argv[] = {arg0, nullptr};
  kit::start(1, argv, "test");
  kit::addResources("menu 7\n popup \"&File\"\n  item 101 \"Open\"\n end\n item 102 \"Next\"\nend\n", "first paint test");
  kit::RootWindowSpec spec;
  spec.style = kit::StyleCaption | kit::StyleMaximise | kit::StyleMaximised | kit::StyleStatusBar;
  spec.menu = 7;
  kit::openRootWindow(spec);
  QMainWindow* root = rootWindow();
  if (!root) std::_Exit(3);
  Paints paints(root);
  kit::setStatusParts({700, 700, 2700}, {"X = 88888888.888", "Y = 88888888.888"});
  kit::setStatusText(1, "X = 12.5");
  kit::setStatusText(3, "A plot");
  kit::setWindowTitle("A plot");
  kit::setCursor(kit::CursorCross);
  kit::setCursor(kit::CursorArrow);
  kit::windowInfo(kit::InfoAreaWidth);
  if (paints.all) std::_Exit(1);

  kit::setUserUnits(0, 100, 0, 100);
  kit::Event e;
  switch (way) {
    case Way::TakesEvents:
      kit::nextEvent(e);
      break;
    case Way::Waits:
      kit::clear();
      kit::line(10, 10, 90, 90);
      kit::waitEvent(e, 1);
      break;
    case Way::Pauses:
      kit::clear();
      kit::pause(1);
      break;
    case Way::ShowsBusy:
      kit::setCursor(kit::CursorBusy);
      break;
    case Way::DrawsOn: {
      // Drawing between the takings for longer than a drawing goes unshown.
      QElapsedTimer t;
      t.start();
      kit::clear();
      for (int i = 0; !t.hasExpired(300); ++i) {
        kit::line(i % 100, 0, 100 - i % 100, 100);
        kit::nextEvent(e);
      }
      break;
    }
  }
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
  if (!paints.area || !paints.bar) std::_Exit(2);
  // The area shows what the drawing buffer holds.
  const QImage shown = root->centralWidget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const std::vector<unsigned> buffer = kit::grabPixels();
  if (buffer.size() != std::size_t(shown.width()) * std::size_t(shown.height())) std::_Exit(4);
  for (int y = 0; y < shown.height(); ++y)
    for (int x = 0; x < shown.width(); ++x)
      if ((shown.pixel(x, y) & 0xFFFFFFu) != buffer[std::size_t(y) * std::size_t(shown.width()) + std::size_t(x)])
        std::_Exit(5);
  std::_Exit(0);
}

TEST(QtFirstPaint, TheSettingUpPaintsNothingAndTheFirstShowingPaintsTheWindow) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const struct {
    const char* name;
    Way way;
  } ways[] = {{"takes events", Way::TakesEvents}, {"waits", Way::Waits}, {"pauses", Way::Pauses},
                {"shows the busy cursor", Way::ShowsBusy}, {"draws on", Way::DrawsOn}};
  for (const auto& w : ways) EXPECT_EXIT(firstShow(w.way), ::testing::ExitedWithCode(0), "") << w.name;
}

}  // namespace
