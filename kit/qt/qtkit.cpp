// The Qt backend: application, root window with menu, toolbar and status bar, input, the raster
// back buffer and its drawing, hardcopy, child windows.
#include "kit/qt/qtkit.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QImageWriter>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPageSize>
#include <QPdfWriter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStatusBar>
#include <QTextBrowser>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
#include <vector>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <type_traits>
#include <utility>

#include <sys/mman.h>

#include "kit/core/core.h"
#include "kit/qt/printdevices.h"
#include "kit/qt/upperavx.h"

namespace kit::qt {

using core::state;

QtBackend& qtBackend() {
  static QtBackend b;
  return b;
}

}  // namespace kit::qt

// The entry that the kit's loader looks up when the program first needs the window system.
extern "C" __attribute__((visibility("default"))) kit::core::Backend* vt_kit_qt_backend() { return &kit::qt::qtBackend(); }

namespace kit::qt {

namespace {

// An SVG page is laid out in tenths of a millimetre (254 dots per inch), in which every paper
// size is a whole number of dots; the generator's resolution is the same, so that the page it
// declares is the paper's size.
constexpr int kSvgDpi = 254;

QString qs(const std::string& s) { return QString::fromLocal8Bit(s.data(), static_cast<qsizetype>(s.size())); }

// A write-only device over a file the kit makes: what Qt's writers (PDF, SVG, images) write
// goes to it, which keeps a failed write for the file's end. Without a file it takes the bytes
// and keeps nothing.
class SinkDevice final : public QIODevice {
 public:
  explicit SinkDevice(core::ByteSink* sink) : sink_(sink) { open(QIODevice::WriteOnly); }
  bool isSequential() const override { return true; }

 protected:
  qint64 readData(char*, qint64) override { return -1; }
  qint64 writeData(const char* data, qint64 n) override {
    return !sink_ || sink_->write(data, static_cast<std::size_t>(n)) ? n : -1;
  }

 private:
  core::ByteSink* sink_;
};

// The paper of a hardcopy.
QPageSize pageSizeOf(const std::string& name) {
  QString n = QString::fromStdString(name).toLower();
  if (n == "a4") return QPageSize(QPageSize::A4);
  if (n == "a3") return QPageSize(QPageSize::A3);
  if (n == "legal") return QPageSize(QPageSize::Legal);
  if (n == "tabloid") return QPageSize(QPageSize::Tabloid);
  return QPageSize(QPageSize::Letter);
}

QSizeF pagePoints(const HardcopyOptions& o) {
  QSizeF s = pageSizeOf(o.paper).size(QPageSize::Point);
  if (o.landscape) s.transpose();
  return s;
}

// The dots of an SVG page, from the paper's size in millimetres (in points it is rounded).
QSize svgPageSize(const HardcopyOptions& o) {
  QSizeF mm = pageSizeOf(o.paper).size(QPageSize::Millimeter);
  if (o.landscape) mm.transpose();
  return QSize(static_cast<int>(std::lround(mm.width() * kSvgDpi / 25.4)),
               static_cast<int>(std::lround(mm.height() * kSvgDpi / 25.4)));
}

// One SVG page of the paper's size into `out`; nullptr when the print module cannot be loaded.
std::unique_ptr<QPaintDevice> svgPage(QIODevice* out, const HardcopyOptions& o) {
  PrintDevices* devices = printDevices();
  return devices ? devices->svgPage(out, svgPageSize(o), kSvgDpi) : nullptr;
}

int keyCode(QKeyEvent* e) {
  bool keypad = e->modifiers() & Qt::KeypadModifier;
  int k = e->key();
  if (keypad) {
    if (k >= Qt::Key_0 && k <= Qt::Key_9) return key::KP0 + (k - Qt::Key_0);
    switch (k) {
      case Qt::Key_Minus: return key::KPMinus;
      case Qt::Key_Period:
      case Qt::Key_Comma:
      case Qt::Key_Delete: return k == Qt::Key_Delete ? key::Delete : key::KPPoint;
      case Qt::Key_Plus: return key::KPPlus;
      case Qt::Key_Slash: return key::KPDivide;
      case Qt::Key_Asterisk: return key::KPMultiply;
      default: break;
    }
  }
  switch (k) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return key::Enter;
    case Qt::Key_Escape: return key::Esc;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return key::Tab;
    case Qt::Key_Backspace: return key::Backspace;
    case Qt::Key_Delete: return key::Delete;
    case Qt::Key_Insert: return key::Insert;
    case Qt::Key_Home: return key::Home;
    case Qt::Key_End: return key::End;
    case Qt::Key_PageUp: return key::PageUp;
    case Qt::Key_PageDown: return key::PageDown;
    case Qt::Key_Up: return key::Up;
    case Qt::Key_Down: return key::Down;
    case Qt::Key_Left: return key::Left;
    case Qt::Key_Right: return key::Right;
    default: break;
  }
  if (k >= Qt::Key_F1 && k <= Qt::Key_F12) return key::F1 + (k - Qt::Key_F1);
  if (k >= Qt::Key_A && k <= Qt::Key_Z && (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
    return 'A' + (k - Qt::Key_A);
  QString t = e->text();
  if (t.size() == 1 && t[0].unicode() >= 32 && t[0].unicode() < 127) return t[0].unicode();
  if (k >= 32 && k < 127) return k;
  return 0;
}

int modifiersOf(Qt::KeyboardModifiers m) {
  int r = 0;
  if (m & Qt::ShiftModifier) r |= ModShift;
  if (m & Qt::ControlModifier) r |= ModCtrl;
  if (m & Qt::AltModifier) r |= ModAlt;
  return r;
}

bool handleKey(QKeyEvent* e) {
  int code = keyCode(e);
  if (!code) return false;
  int mods = modifiersOf(e->modifiers());
  // Shift is part of a printable character already.
  if (code < 127 && code >= 32 && !(mods & (ModCtrl | ModAlt))) mods &= ~ModShift;
  core::postKey(code, mods);
  return true;
}

}  // namespace

// The drawing area: shows the back buffer and turns mouse input into events.
class DrawArea : public QWidget {
 public:
  explicit DrawArea(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(64, 48);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QtBackend& b = qtBackend();
    b.endPainter();
    QPainter p(this);
    // A window shown before anything is drawn shows what its buffer would hold without making it.
    if (b.bufferMade())
      p.drawImage(0, 0, b.backBuffer());
    else
      b.paintUnmade(p);
  }
  void resizeEvent(QResizeEvent* e) override {
    qtBackend().resizeBuffer(e->size().width(), e->size().height());
    if (!window()->isMinimized() && !qtBackend().settling()) {
      Event ev;
      ev.kind = Resize;
      ev.value1 = e->size().width();
      ev.value2 = e->size().height();
      core::postEvent(ev);
    }
  }
  void mouse(int kind, QMouseEvent* e, int button) {
    Event ev;
    ev.kind = kind;
    ev.value1 = button;
    ev.x = static_cast<int>(e->position().x());
    ev.y = static_cast<int>(e->position().y());
    core::rootPixelToUser(ev.x, ev.y, ev.ux, ev.uy);
    core::postEvent(ev);
  }
  static int buttonOf(Qt::MouseButton b) { return b == Qt::LeftButton ? 1 : b == Qt::MiddleButton ? 2 : b == Qt::RightButton ? 3 : 0; }
  void mousePressEvent(QMouseEvent* e) override {
    if (int b = buttonOf(e->button())) mouse(MouseDown, e, b);
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (int b = buttonOf(e->button())) mouse(MouseUp, e, b);
  }
  void mouseMoveEvent(QMouseEvent* e) override { mouse(MouseMove, e, 0); }
  void wheelEvent(QWheelEvent* e) override {
    int steps = e->angleDelta().y() / 120;
    if (!steps && e->angleDelta().y()) steps = e->angleDelta().y() > 0 ? 1 : -1;
    for (int i = 0; i < std::abs(steps); ++i) {
      Event ev;
      ev.kind = MouseDown;
      ev.value1 = steps > 0 ? 4 : 5;
      ev.x = static_cast<int>(e->position().x());
      ev.y = static_cast<int>(e->position().y());
      core::rootPixelToUser(ev.x, ev.y, ev.ux, ev.uy);
      core::postEvent(ev);
    }
  }
  bool event(QEvent* e) override {
    if (e->type() == QEvent::KeyPress) {
      if (handleKey(static_cast<QKeyEvent*>(e))) return true;
    }
    return QWidget::event(e);
  }
};

// The parts of the status bar, side by side. Each part is at least as wide as its text. A part
// the program gave its widest texts (a read-out) is a read-out; while the bar has room, it keeps
// the width of its widest text, so that nothing moves as its numbers change or show. Without
// such texts the part of the largest share is taken for the prompt and the others for read-outs,
// which keep the widest text they have shown. The width left over is shared in the proportions
// the program gave, so a part with room to spare gives way first. When the bar is too narrow for
// every text, the parts of free text are cut first (without widest texts: those whose text has
// no digit), then the others from the widest share down: numbers are the last to lose room. A
// cut part shows its whole text as its tooltip.
class StatusRow : public QWidget {
 public:
  explicit StatusRow(QWidget* parent) : QWidget(parent) { setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed); }

  void setParts(const std::vector<int>& weights, const std::vector<QString>& widest = {}) {
    for (QLabel* l : parts_) delete l;
    parts_.clear();
    texts_.clear();
    weights_.clear();
    kept_.clear();
    number_.clear();
    widestTexts_.clear();
    widest_.clear();
    readouts_ = false;
    for (std::size_t i = 0; i < weights.size(); ++i) {
      auto* l = new QLabel(this);
      l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
      l->show();
      parts_.push_back(l);
      texts_.emplace_back();
      weights_.push_back(std::max(1, weights[i]));
      kept_.push_back(0);
      number_.push_back(false);
      widestTexts_.push_back(i < widest.size() ? widest[i].split('\n', Qt::SkipEmptyParts) : QStringList());
      widest_.push_back(0);
      if (!widestTexts_.back().isEmpty()) readouts_ = true;
    }
    measuredDpi_ = 0;
    prompt_ = static_cast<std::size_t>(std::max_element(weights_.begin(), weights_.end()) - weights_.begin());
    updateGeometry();
    place();
  }
  // keep: the part keeps the width of the text (a read-out's number).
  void setText(int part, const QString& t, bool keep = true) {
    if (part < 1 || part > static_cast<int>(parts_.size())) return;
    const std::size_t i = static_cast<std::size_t>(part - 1);
    QLabel* l = parts_[i];
    if (texts_[i] == t) return;
    texts_[i] = t;
    l->setText(t);
    if (keep && !readouts_ && i != prompt_) {
      kept_[i] = std::max(kept_[i], l->sizeHint().width());
      if (hasDigit(t)) number_[i] = true;
    }
    place();
  }
  QSize sizeHint() const override {
    // The height holds a line of text whatever the texts are, so that the drawing area keeps
    // its size while they change.
    int w = 0, h = fontMetrics().height() + 4;
    for (QLabel* l : parts_) {
      w += need(l) + kGap;
      const QMargins m = l->contentsMargins();
      h = std::max(h, l->fontMetrics().height() + m.top() + m.bottom() + 2 * l->margin());
    }
    return {w, h};
  }
  QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

 protected:
  void resizeEvent(QResizeEvent*) override { place(); }

 private:
  static constexpr int kGap = 3;
  static constexpr int kLeast = 8;  // a part cut to make room keeps a sliver of its frame
  static int need(const QLabel* l) { return l->sizeHint().width(); }
  static bool hasDigit(const QString& t) {
    return std::any_of(t.begin(), t.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
  }
  // A part that shows numbers: a read-out the program named, or else one whose text (or an
  // earlier text, while it is blank) has a digit.
  bool number(std::size_t i) const {
    return readouts_ ? !widestTexts_[i].isEmpty() : number_[i] || hasDigit(parts_[i]->text());
  }
  // The widths of the widest texts, measured as the parts show them, again when the font or the
  // screen's resolution changed.
  void measureWidest() {
    if (measuredDpi_ == logicalDpiY() && measuredFont_ == font()) return;
    measuredDpi_ = logicalDpiY();
    measuredFont_ = font();
    for (std::size_t i = 0; i < parts_.size(); ++i) {
      QLabel* l = parts_[i];
      const QString shown = l->text();
      widest_[i] = 0;
      for (const QString& t : widestTexts_[i]) {
        l->setText(t);
        widest_[i] = std::max(widest_[i], need(l));
      }
      l->setText(shown);
    }
  }

  // Shares in proportion to the weights; a part whose share is below its least takes its least,
  // and the others share what is left, until every share holds its least.
  std::vector<int> share(const std::vector<int>& least, long long avail) const {
    const std::size_t n = parts_.size();
    std::vector<int> w(n, 0);
    std::vector<bool> fixed(n, false);
    for (bool again = true; again;) {
      again = false;
      long long free = avail, weights = 0;
      for (std::size_t i = 0; i < n; ++i) {
        if (fixed[i]) free -= least[i];
        else weights += weights_[i];
      }
      for (std::size_t i = 0; i < n; ++i)
        if (!fixed[i]) {
          w[i] = static_cast<int>(free * weights_[i] / std::max(1LL, weights));
          if (w[i] < least[i]) {
            fixed[i] = again = true;
            w[i] = least[i];
          }
        }
    }
    return w;
  }

  // The text with each run of blanks shown as one blank.
  static QString squeezed(const QString& t) {
    static const QRegularExpression runs("  +");
    QString s = t;
    s.replace(runs, " ");
    return s;
  }

  // A bar too narrow for every text that would hold them all with their runs of blanks shown as
  // one (the padding of fixed-width read-outs) shows the parts so, from the largest proportion
  // down, until they fit; the whole texts stay the parts' own.
  void squeeze(std::vector<int>& needs, long long& total, int avail) {
    const std::size_t n = parts_.size();
    std::vector<int> tight(needs);
    std::vector<QString> shown(n);
    long long tightTotal = 0;
    for (std::size_t i = 0; i < n; ++i) {
      shown[i] = squeezed(texts_[i]);
      if (shown[i] != texts_[i]) {
        parts_[i]->setText(shown[i]);
        tight[i] = need(parts_[i]);
        parts_[i]->setText(texts_[i]);
      }
      tightTotal += tight[i];
    }
    if (tightTotal > avail) return;
    std::vector<std::size_t> order(n);
    for (std::size_t i = 0; i < n; ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return weights_[a] > weights_[b]; });
    for (std::size_t i : order) {
      if (total <= avail) break;
      if (tight[i] >= needs[i]) continue;
      parts_[i]->setText(shown[i]);
      total -= needs[i] - tight[i];
      needs[i] = tight[i];
    }
  }

  void place() {
    const std::size_t n = parts_.size();
    if (!n) return;
    const int avail = std::max(0, width() - kGap * static_cast<int>(n - 1));
    // Every part shows its whole text until the room is shared out.
    for (std::size_t i = 0; i < n; ++i)
      if (parts_[i]->text() != texts_[i]) parts_[i]->setText(texts_[i]);
    if (readouts_) measureWidest();
    std::vector<int> needs(n), wants(n), w;
    long long total = 0, wanted = 0;
    for (std::size_t i = 0; i < n; ++i) {
      total += needs[i] = std::max(need(parts_[i]), kept_[i]);
      wanted += wants[i] = std::max(needs[i], widest_[i]);
    }
    if (wanted > avail && total > avail) squeeze(needs, total, avail);
    if (wanted <= avail) {
      w = share(wants, avail);
    } else if (total <= avail) {
      w = share(needs, avail);
    } else {
      w = needs;
      std::vector<std::size_t> order(n);
      for (std::size_t i = 0; i < n; ++i) order[i] = i;
      std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        if (number(a) != number(b)) return !number(a);
        return weights_[a] > weights_[b];
      });
      long long over = total - avail;
      for (std::size_t i : order) {
        if (over <= 0) break;
        const int cut = static_cast<int>(std::min<long long>(over, std::max(0, w[i] - kLeast)));
        w[i] -= cut;
        over -= cut;
      }
    }
    // Rounding leaves a few pixels: the last part takes them, so the row ends at the bar's end.
    int used = 0;
    for (int x : w) used += x;
    if (used < avail) w[n - 1] += avail - used;
    int x = 0;
    for (std::size_t i = 0; i < n; ++i) {
      const QRect r(x, 0, w[i], height());
      if (parts_[i]->geometry() != r) parts_[i]->setGeometry(r);
      x += w[i] + kGap;
      const QString tip = w[i] < need(parts_[i]) ? texts_[i] : QString();
      if (parts_[i]->toolTip() != tip) parts_[i]->setToolTip(tip);
    }
  }

  std::vector<QLabel*> parts_;
  std::vector<QString> texts_;  // the parts' whole texts (a part may show its blanks squeezed)
  std::vector<int> weights_;
  std::vector<int> kept_;     // the widest text each read-out part has shown (no widest texts given)
  std::vector<bool> number_;  // a read-out part that has shown a number (no widest texts given)
  std::vector<QStringList> widestTexts_;  // each part's widest texts, as the program gave them
  std::vector<int> widest_;               // their width (0: none)
  bool readouts_ = false;                 // the program named its read-outs by their widest texts
  int measuredDpi_ = 0;                   // the resolution and font widest_ was measured at
  QFont measuredFont_;
  std::size_t prompt_ = 0;
};

class RootWindow : public QMainWindow {
 public:
  RootWindow() { setAttribute(Qt::WA_DeleteOnClose, false); }

 protected:
  void closeEvent(QCloseEvent* e) override {
    e->ignore();
    Event ev;
    ev.kind = CloseRequest;
    core::postEvent(ev);
  }
  void changeEvent(QEvent* e) override {
    if (e->type() == QEvent::WindowStateChange) {
      Event ev;
      if (isMinimized()) {
        ev.kind = Resize;
        ev.value1 = -1;
        ev.value2 = -1;
        core::postEvent(ev);
      } else if (static_cast<QWindowStateChangeEvent*>(e)->oldState() & Qt::WindowMinimized) {
        ev.kind = Redraw;
        core::postEvent(ev);
      }
    }
    QMainWindow::changeEvent(e);
  }
  void keyPressEvent(QKeyEvent* e) override {
    if (!handleKey(e)) QMainWindow::keyPressEvent(e);
  }
};

// A menu of the menu bar closed with Esc leaves the bar holding the keys (Qt's keyboard
// navigation of the bar, with no item highlighted): the next arrow key would open the
// neighbouring menu instead of reaching the program. The keys go back to the drawing area.
class MenuEscape : public QObject {
 public:
  explicit MenuEscape(QMenuBar* bar, QWidget* area) : QObject(bar), bar_(bar), area_(area) {}

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    // The bar's menus and their sub-menus are its children; each is watched once it is ready.
    if (e->type() == QEvent::ChildPolished)
      if (auto* m = qobject_cast<QMenu*>(static_cast<QChildEvent*>(e)->child())) {
        m->removeEventFilter(this);
        m->installEventFilter(this);
      }
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape &&
        qobject_cast<QMenu*>(o)) {
      // After the menu has closed: an open parent menu keeps the keys.
      QTimer::singleShot(0, this, [this] {
        if (!QApplication::activePopupWidget() && bar_->hasFocus() && area_) area_->setFocus(Qt::OtherFocusReason);
      });
    }
    return false;
  }

 private:
  QMenuBar* bar_;
  QPointer<QWidget> area_;
};

// ---- Application --------------------------------------------------------------------------------

namespace {
int gArgc = 1;
char gArg0[] = "kit";
char gPlatformOption[] = "-platform";
char gOffscreen[] = "offscreen";
char* gArgv[] = {gArg0, nullptr, nullptr, nullptr};
QApplication* gApp = nullptr;
bool gCreating = false;  // the window system is being opened

bool hasEnv(const char* name) {
  const char* v = std::getenv(name);
  return v && *v;
}

[[noreturn]] void needsDisplay() {
  std::fprintf(stderr,
               "%s needs a display: start it on a desktop (DISPLAY or WAYLAND_DISPLAY naming a running one), "
               "or with KIT_PLAYBACK for an unattended run\n",
               state().program.c_str());
  std::fflush(nullptr);
  std::_Exit(2);
}

// The platforms that show windows to no one: a window there, without a playback script to
// drive it, would wait for input that never comes. KIT_UNSEEN_WINDOWS=1 lets a program that
// looks at its own windows (the kit's tests) use them.
bool showsNowhere() {
  const char* p = std::getenv("QT_QPA_PLATFORM");
  const std::string platform = p ? p : "";
  return (platform.rfind("offscreen", 0) == 0 || platform.rfind("minimal", 0) == 0) && !hasEnv("KIT_UNSEEN_WINDOWS");
}

[[noreturn]] void reachesNoOne() {
  std::fprintf(stderr,
               "%s: its windows would reach no one on the platform QT_QPA_PLATFORM=%s: start it on a desktop, "
               "or with KIT_PLAYBACK for an unattended run\n",
               state().program.c_str(), std::getenv("QT_QPA_PLATFORM"));
  std::fflush(nullptr);
  std::_Exit(2);
}
}  // namespace

void QtBackend::init(int argc, char** argv, bool) {
  if (gApp) return;
  // Qt's own notes (missing runtime folder, platform limits) are not the program's messages. A
  // display that cannot be opened ends the program with the kit's own message.
  if (!std::getenv("KIT_QT_MESSAGES"))
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& msg) {
      if (type == QtFatalMsg && gCreating) needsDisplay();
      if (type == QtCriticalMsg || type == QtFatalMsg) std::fprintf(stderr, "%s\n", msg.toLocal8Bit().constData());
    });
  if (argc > 0 && argv) gArgv[0] = argv[0];
  // The window system is opened by the first call that needs it, when the kit knows whether
  // the root window is hidden.
}

void QtBackend::app() {
  if (gApp) return;
  const core::State& s = state();
  const bool hidden = s.rootOpen && s.rootHidden;
  const bool display = hasEnv("DISPLAY") || hasEnv("WAYLAND_DISPLAY");
  // A hidden root window (batch runs) never needs a display; an unattended run without one
  // draws offscreen; a program for the user without a display cannot show itself.
  if (!hidden && !s.playback && showsNowhere()) reachesNoOne();
  if (hidden || (!hasEnv("QT_QPA_PLATFORM") && !display)) {
    if (!hidden && !s.playback) needsDisplay();
    gArgv[1] = gPlatformOption;
    gArgv[2] = gOffscreen;
    gArgc = 3;
  }
  gCreating = true;
  gApp = new QApplication(gArgc, gArgv);
  gCreating = false;
  // Qt takes the locale from the environment; numbers keep the decimal point.
  std::setlocale(LC_NUMERIC, "C");
  QApplication::setQuitOnLastWindowClosed(false);
  QObject::connect(gApp, &QApplication::focusChanged,
                   [](QWidget* from, QWidget* to) { qtBackend().focusMoved(from, to); });
}

void QtBackend::shutdown() {
  endPainter();
  // The end may come inside a modal dialog (a used-up playback): no focus changes reach the
  // dialogs while they go, and each dialog goes whole before the root window that owns them.
  if (gApp) QObject::disconnect(gApp, &QApplication::focusChanged, nullptr, nullptr);
  for (auto& [id, d] : state().dialogs)
    if (d->view) {
      delete static_cast<QDialog*>(d->view);
      d->view = nullptr;
    }
  if (root_)
    for (QDialog* dlg : root_->findChildren<QDialog*>(Qt::FindDirectChildrenOnly)) delete dlg;
  for (auto& [id, w] : children_)
    if (w) delete w.data();
  children_.clear();
  delete root_;
  root_ = nullptr;
  held_ = false;
  area_ = nullptr;
  toolbar_ = nullptr;
  statusRow_ = nullptr;
  if (gApp) QApplication::processEvents();
}

void QtBackend::openRoot(const RootWindowSpec& spec) {
  app();
  settling_ = true;
  if (!root_) {
    root_ = new RootWindow();
    area_ = new DrawArea(root_);
    root_->setCentralWidget(area_);
    root_->menuBar()->installEventFilter(new MenuEscape(root_->menuBar(), area_));
  }
  Qt::WindowFlags f = Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  if (spec.style & StyleMinimise) f |= Qt::WindowMinimizeButtonHint;
  if (spec.style & StyleMaximise) f |= Qt::WindowMaximizeButtonHint;
  root_->setWindowFlags(f);
  root_->setWindowTitle(qs(spec.title));
  if (spec.style & StyleStatusBar) {
    root_->statusBar()->setSizeGripEnabled(true);
    // The row of parts is there from the start, so that setting its parts keeps the bar's height.
    if (!statusRow_) {
      statusRow_ = new StatusRow(root_);
      root_->statusBar()->addWidget(statusRow_, 1);
    }
  }
  // The menu the kit holds already: the window is laid out with its bar from the start. The
  // popups are filled when the program first takes events (a program often trims them first).
  fillMenuBar(false);
  for (auto& [id, a] : buttons_) showButtonState(id);
  QSize screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableSize() : QSize(1024, 768);
  int w = spec.width > 0 ? spec.width : std::max(640, screen.width() * 3 / 4);
  int h = spec.height > 0 ? spec.height : std::max(480, screen.height() * 3 / 4);
  root_->resize(w, h);
  if (spec.x >= 0 || spec.y >= 0) root_->move(std::max(0, spec.x), std::max(0, spec.y));
  if (spec.style & StyleHidden) {
    // Never shown, but laid out so that the drawing area has its size.
    root_->setAttribute(Qt::WA_DontShowOnScreen, true);
    root_->show();
  } else if (spec.style & StyleMaximised) {
    hold();
    // Laid out once, at the size it takes: the screen's room less the frame that the window
    // system puts round the window (known once the window exists there).
    root_->setWindowState(Qt::WindowMaximized);
    root_->winId();
    const QMargins m = root_->windowHandle()->frameMargins();
    if (QScreen* sc = root_->screen()) root_->setGeometry(sc->availableGeometry().marginsRemoved(m));
    root_->showMaximized();
  } else {
    hold();
    root_->show();
  }
  settle();
  settling_ = false;
  area_->setFocus();
}

void QtBackend::settle() {
  // Lays the window out at once, so that the drawing area has its new size when the call returns.
  // The first layout of the window gives no resize event; later changes of the area (status bar,
  // menu, toolbar) do.
  for (int i = 0; i < 3; ++i) {
    if (root_ && root_->layout()) root_->layout()->activate();
    QApplication::sendPostedEvents();
    QApplication::processEvents();
  }
  if (area_) resizeBuffer(area_->width(), area_->height());
}

void QtBackend::rootTitle(const std::string& t) {
  if (root_) root_->setWindowTitle(qs(t));
}

void QtBackend::statusParts(const std::vector<int>& widths, const std::vector<std::string>& longest) {
  if (!root_) return;
  if (!statusRow_) {
    statusRow_ = new StatusRow(root_);
    root_->statusBar()->addWidget(statusRow_, 1);
  }
  std::vector<QString> widest;
  for (const std::string& t : longest) widest.push_back(qs(t));
  statusRow_->setParts(widths, widest);
  // The texts shown before: they are no read-out of the new parts' own.
  for (auto& [part, text] : state().status) statusRow_->setText(part, qs(text), false);
  settle();
}

void QtBackend::statusText(int part, const std::string& t) {
  if (statusRow_) statusRow_->setText(part, qs(t));
}

int QtBackend::windowInfo(int code) {
  if (code == InfoAreaWidth || code == InfoAreaHeight) menuUpToDate();  // the bar may change its height
  QScreen* sc = QGuiApplication::primaryScreen();
  switch (code) {
    case InfoAreaWidth: return backSize().width();
    case InfoAreaHeight: return backSize().height();
    case InfoLeft: return root_ ? root_->frameGeometry().x() : 0;
    case InfoTop: return root_ ? root_->frameGeometry().y() : 0;
    case InfoWidth: return root_ ? root_->frameGeometry().width() : backSize().width();
    case InfoHeight: return root_ ? root_->frameGeometry().height() : backSize().height();
    case InfoScreenWidth: return sc ? sc->size().width() : 1024;
    case InfoScreenHeight: return sc ? sc->size().height() : 768;
  }
  return 0;
}

// ---- Menus and toolbar ----------------------------------------------------------------------

void QtBackend::commandFromUi(int id) {
  Event e;
  e.kind = Command;
  e.value1 = id;
  core::postEvent(e);
}

void QtBackend::buildMenu(QMenu* into, const std::vector<core::MenuItemRes>& items, bool bar, bool contents) {
  for (const core::MenuItemRes& m : items) {
    if (m.type == core::MenuItemRes::Separator) {
      if (into) into->addSeparator();
      if (bar) barMenus_.emplace_back();
      continue;
    }
    if (m.type == core::MenuItemRes::Popup) {
      QMenu* sub = bar ? root_->menuBar()->addMenu(qs(m.text)) : into->addMenu(qs(m.text));
      sub->setEnabled(!m.greyed);
      if (m.id) {
        if (actions_.count(m.id) || menus_.count(m.id)) builtTwice_.insert(m.id);
        menus_[m.id] = sub;
      }
      if (bar) barMenus_.emplace_back(sub);
      if (contents) buildMenu(sub, m.children, false, true);
      continue;
    }
    if (bar) barMenus_.emplace_back();
    QAction* a = bar ? root_->menuBar()->addAction(qs(m.text)) : into->addAction(qs(m.text));
    // A new action is enabled, unchecked and not checkable: only what differs is set.
    if (m.checked) {
      a->setCheckable(true);
      a->setChecked(true);
    }
    if (m.greyed) a->setEnabled(false);
    int id = m.id;
    QObject::connect(a, &QAction::triggered, [this, id] { commandFromUi(id); });
    if (actions_.count(id) || menus_.count(id)) builtTwice_.insert(id);
    actions_[id] = a;
  }
}

void QtBackend::fillMenuBar(bool contents) {
  if (!root_) return;
  root_->menuBar()->clear();
  actions_.clear();
  menus_.clear();
  builtTwice_.clear();
  barMenus_.clear();
  buildMenu(nullptr, state().menu, true, contents);
  contentsPending_ = !contents;
}

// The popups of a bar built without them, from the menu as it is now: the bar's entries are still
// those of the menu's top level, one for one (a deletion there has the bar built again).
void QtBackend::fillPopups() {
  contentsPending_ = false;
  const std::vector<core::MenuItemRes>& top = state().menu;
  for (std::size_t i = 0; i < top.size() && i < barMenus_.size(); ++i)
    if (top[i].type == core::MenuItemRes::Popup && barMenus_[i]) buildMenu(barMenus_[i], top[i].children, false, true);
}

void QtBackend::menuRebuild() {
  menuPending_ = layoutPending_ = false;
  fillMenuBar(true);
  for (auto& [id, a] : buttons_) showButtonState(id);
  settle();
}

void QtBackend::showButtonState(int id) {
  auto [from, to] = buttons_.equal_range(id);
  if (from == to) return;
  const bool enabled = toolButtonEnabled(id), checked = toolButtonChecked(id);
  const auto& bs = state().buttons;
  auto b = bs.find(id);
  const bool checkable = checked || (b != bs.end() && b->second.checkable);
  for (auto it = from; it != to; ++it) {
    QAction* a = it->second;
    if (!a) continue;
    a->setEnabled(enabled);
    a->setCheckable(checkable || a->isCheckable());
    a->setChecked(checked);
  }
}

void QtBackend::toolButtonChanged(int id) { showButtonState(id); }

// A deleted item leaves the bar at once. Deletions come in runs (a menu trimmed to the plots of a
// file, hundreds of items): the window is laid out again once, when the program next takes events
// or asks for the window's size. An item that was not built, or one of two items of one command,
// has the bar built again then instead.
void QtBackend::menuItemDeleted(int id) {
  if (contentsPending_) {
    // Only the bar's own entries are built: an item of a popup goes with the popup's filling,
    // an entry of the bar has the bar built again.
    if (state().menu.size() != barMenus_.size()) menuPending_ = true;
    return;
  }
  QObject* gone = nullptr;
  if (auto it = actions_.find(id); it != actions_.end()) {
    gone = it->second;
    actions_.erase(it);
  } else if (auto mt = menus_.find(id); mt != menus_.end()) {
    gone = mt->second;
    menus_.erase(mt);
  }
  if (!gone || builtTwice_.count(id)) {
    menuPending_ = true;
    return;
  }
  delete gone;
  layoutPending_ = true;
}

void QtBackend::menuUpToDate() {
  if (menuPending_) {
    menuRebuild();
  } else if (contentsPending_) {
    fillPopups();
  }
  if (layoutPending_) {
    layoutPending_ = false;
    settle();
  }
}

void QtBackend::menuItemChanged(int id) {
  std::function<const core::MenuItemRes*(const std::vector<core::MenuItemRes>&)> find =
      [&](const std::vector<core::MenuItemRes>& items) -> const core::MenuItemRes* {
    for (const auto& m : items) {
      if (m.type != core::MenuItemRes::Separator && m.id == id) return &m;
      if (m.type == core::MenuItemRes::Popup)
        if (auto* f = find(m.children)) return f;
    }
    return nullptr;
  };
  const core::MenuItemRes* m = find(state().menu);
  if (!m) return;
  if (auto it = actions_.find(id); it != actions_.end() && it->second) {
    QAction* a = it->second;
    a->setText(qs(m->text));
    a->setEnabled(!m->greyed);
    a->setCheckable(m->checked || a->isChecked());
    a->setChecked(m->checked);
  } else if (auto mt = menus_.find(id); mt != menus_.end() && mt->second) {
    mt->second->setTitle(qs(m->text));
    mt->second->setEnabled(!m->greyed);
  }
  showButtonState(id);
}

void QtBackend::toolbar(const core::ToolbarRes* t) {
  if (!root_) return;
  if (toolbar_) {
    root_->removeToolBar(toolbar_);
    delete toolbar_;
    toolbar_ = nullptr;
  }
  buttons_.clear();
  if (!t) return;
  toolbar_ = new QToolBar(root_);
  toolbar_->setMovable(false);
  toolbar_->setIconSize(QSize(t->width, t->height));
  toolbar_->setToolButtonStyle(Qt::ToolButtonTextOnly);
  auto& strings = core::programResources().strings;
  const std::map<int, std::string> labels = core::toolbarTexts(*t);
  for (int id : t->buttons) {
    if (id == 0) {
      toolbar_->addSeparator();
      continue;
    }
    auto it = strings.find(id);
    const QString label = qs(labels.at(id));
    // The tip whole as the tooltip; a command without a tip shows its label there.
    const QString tip = it != strings.end() ? qs(it->second) : label;
    QAction* a = toolbar_->addAction(label);
    a->setToolTip(tip);
    // A click checks or unchecks a checkable button by itself: it shows the command's state
    // again, which the program then changes.
    QObject::connect(a, &QAction::triggered, [this, id] {
      commandFromUi(id);
      showButtonState(id);
    });
    buttons_.emplace(id, a);
  }
  for (auto& [id, a] : buttons_) showButtonState(id);
  root_->addToolBar(Qt::TopToolBarArea, toolbar_);
  settle();
}

void QtBackend::popupMenu(const core::MenuRes& m, int x, int y) {
  app();
  QMenu menu(root_);
  std::function<void(QMenu*, const std::vector<core::MenuItemRes>&)> add = [&](QMenu* into, const std::vector<core::MenuItemRes>& items) {
    for (const auto& it : items) {
      if (it.type == core::MenuItemRes::Separator) into->addSeparator();
      else if (it.type == core::MenuItemRes::Popup) add(into, it.children);
      else {
        // The live text of the same item of the root menu, when there is one.
        std::string text = menuItemExists(it.id) ? menuItemText(it.id) : it.text;
        QAction* a = into->addAction(qs(text));
        int id = it.id;
        QObject::connect(a, &QAction::triggered, [this, id] { commandFromUi(id); });
      }
    }
  };
  add(&menu, m.items);
  QPoint at = area_ ? area_->mapToGlobal(QPoint(x, y)) : QPoint(x, y);
  if (state().playback) return;  // unattended runs take the choice from a menu line
  menu.exec(at);
}

// ---- Child windows, cursor, beep --------------------------------------------------------------

namespace {

// A report window: the text in a read-only viewer over a status bar. The close box and Esc are
// passed to the program as events of this window; only the program closes it.
class ReportWindow : public QMainWindow {
 public:
  explicit ReportWindow(int handle) : handle_(handle) {}
  bool closing = false;

 protected:
  void closeEvent(QCloseEvent* e) override {
    if (closing) {
      e->accept();
      return;
    }
    e->ignore();
    Event ev;
    ev.kind = CloseRequest;
    ev.window = handle_;
    core::postEvent(ev);
  }
  void keyPressEvent(QKeyEvent* e) override {
    if (e->key() != Qt::Key_Escape) {
      QMainWindow::keyPressEvent(e);
      return;
    }
    Event ev;
    ev.kind = KeyPress;
    ev.window = handle_;
    ev.value1 = key::Esc;
    core::postEvent(ev);
  }

 private:
  int handle_;
};

}  // namespace

int QtBackend::textViewer(const std::string& path, const std::string& title, int pointSize) {
  app();
  QFile f(qs(path));
  if (!f.open(QIODevice::ReadOnly)) return 0;
  QString text = QString::fromLocal8Bit(f.readAll());
  text.remove('\r');
  const int h = nextChild_++;
  auto* win = new ReportWindow(h);
  auto* view = new QPlainTextEdit(win);
  view->setReadOnly(true);
  view->setLineWrapMode(QPlainTextEdit::NoWrap);
  QFont mono("Monospace");
  mono.setStyleHint(QFont::TypeWriter);
  if (pointSize > 0) mono.setPointSize(pointSize);
  view->setFont(mono);
  view->setPlainText(text);
  win->setCentralWidget(view);
  win->statusBar();
  win->setWindowTitle(qs(title.empty() ? path : title));
  win->resize(800, 600);
  win->setAttribute(Qt::WA_DeleteOnClose);
  win->show();
  children_[h] = win;
  return h;
}

bool QtBackend::helpPage(const std::string& path, const std::string& title) {
  app();
  std::string file = path.substr(0, path.find('#'));
  if (!QFileInfo::exists(qs(file))) return false;
  auto* view = new QTextBrowser();
  QUrl url = QUrl::fromLocalFile(QFileInfo(qs(file)).absoluteFilePath());
  if (path.find('#') != std::string::npos) url.setFragment(qs(path.substr(path.find('#') + 1)));
  view->setSource(url);
  view->setWindowTitle(qs(title));
  view->resize(800, 600);
  view->setAttribute(Qt::WA_DeleteOnClose);
  view->show();
  children_[nextChild_++] = view;
  return true;
}

void QtBackend::closeChild(int h) {
  auto it = children_.find(h);
  if (it == children_.end()) return;
  if (auto* report = dynamic_cast<ReportWindow*>(it->second.data())) report->closing = true;
  if (it->second) it->second->close();
  children_.erase(it);
}

void QtBackend::cursor(int shape) {
  app();
  if (overrideCursor_) {
    QApplication::restoreOverrideCursor();
    overrideCursor_ = false;
  }
  if (shape == CursorBusy) {
    // The user is to wait: the window shows what it holds while the program works.
    release();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    overrideCursor_ = true;
  } else if (area_) {
    area_->setCursor(shape == CursorCross ? Qt::CrossCursor : Qt::ArrowCursor);
  }
  QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void QtBackend::beep() {
  app();
  QApplication::beep();
}

// ---- Input ------------------------------------------------------------------------------------

// Asking the window system for input costs a system call, more than drawing a line. A program
// that draws one item between polls asks it at most this often; a key still arrives within a
// few milliseconds, long before the user could see the difference.
constexpr qint64 kPumpIntervalMs = 2;

void QtBackend::processInput(bool wait, int timeoutMs) {
  app();
  // A program that takes events without drawing in between has shown what it set up.
  if (wait || !drew_) release();
  menuUpToDate();
  if (!wait) {
    if (drew_ && pumped_.isValid() && !pumped_.hasExpired(kPumpIntervalMs)) return;
    drew_ = false;
    pumped_.start();
    QApplication::processEvents(QEventLoop::AllEvents);
    return;
  }
  drew_ = false;
  pumped_.start();
  if (dirty_) flush();
  QTimer timer;
  if (timeoutMs >= 0) {
    timer.setSingleShot(true);
    timer.start(timeoutMs);
  }
  QApplication::processEvents(QEventLoop::WaitForMoreEvents);
  QApplication::processEvents(QEventLoop::AllEvents);
}

// Showing the area copies the whole back buffer to the screen, which costs more than drawing
// hundreds of items: between the items of a drawing it is done when the first item not yet shown
// is this old, so at most this often (a short drawing is shown whole when the program waits).
constexpr qint64 kShowIntervalMs = 30;

void QtBackend::flushSoon() {
  if (dirty_ && unshown_.hasExpired(kShowIntervalMs)) flush();
}

// A window shown for the first time is painted when the program first shows what it drew (at
// the latest the interval of a drawing's showing after it began), waits, takes events with
// nothing drawn since it last took them, or shows the busy cursor: the status parts, title and
// menu changes of its setting up and its first drawing are painted once, together.
void QtBackend::hold() {
  if (held_ || root_->isVisible() || !root_->updatesEnabled()) return;
  root_->setUpdatesEnabled(false);
  held_ = true;
}

void QtBackend::release() {
  if (!held_) return;
  held_ = false;
  if (root_) root_->setUpdatesEnabled(true);
}

void QtBackend::flush() {
  release();
  menuUpToDate();
  if (!dirty_) return;
  dirty_ = false;
  if (painting_ == &back_) endPainter();
  if (area_) area_->update();
  if (swatchWidget_) swatchWidget_->update();
}

bool QtBackend::screenshot(const std::string& path) {
  app();
  menuUpToDate();
  endPainter();
  if (!root_) return back().save(qs(path), "PNG");
  QApplication::processEvents();
  QPixmap pm = root_->grab();
  if (pm.isNull()) return back().save(qs(path), "PNG");
  // The dialogs shown over the root window are part of what the user sees.
  QPainter p(&pm);
  const QPoint origin = root_->mapToGlobal(QPoint(0, 0));
  // In the order they lie on the screen: the one shown last on top.
  for (QWidget* w : shownDialogs()) p.drawPixmap(w->mapToGlobal(QPoint(0, 0)) - origin, w->grab());
  p.end();
  return pm.save(qs(path), "PNG");
}

// ---- Drawing ------------------------------------------------------------------------------------

namespace {
QSizeF pagePoints(const HardcopyOptions& o);

// A drawing buffer of that size. One of a window's size spans megabytes, whose first filling
// costs a fault for every 4 KiB page: it lies in memory of its own, aligned to the system's
// large pages and asking for them, which makes those faults a few (where the system gives large
// pages on request; otherwise it is an ordinary buffer).
QImage drawingBuffer(QSize size) {
  constexpr std::size_t kLargePage = std::size_t(2) << 20;
  const std::size_t line = std::size_t(std::max(size.width(), 0)) * 4;
  const std::size_t bytes = line * std::size_t(std::max(size.height(), 0));
  if (bytes < kLargePage) return QImage(size, QImage::Format_RGB32);
  const std::size_t whole = (bytes + kLargePage - 1) / kLargePage * kLargePage;
  void* memory = std::aligned_alloc(kLargePage, whole);
  if (!memory) return QImage(size, QImage::Format_RGB32);
  ::madvise(memory, whole, MADV_HUGEPAGE);
  return QImage(static_cast<uchar*>(memory), size.width(), size.height(), qsizetype(line), QImage::Format_RGB32,
                [](void* m) { std::free(m); }, memory);
}
}  // namespace

QImage& QtBackend::back() {
  if (back_.isNull()) {
    back_ = drawingBuffer(backSize());
    // A buffer made for a fill of all of it needs nothing under the fill.
    if (!fillingWhole_) {
      QPainter p(&back_);
      paintUnmade(p);
    }
    pendingSizes_.clear();
  }
  return back_;
}

void QtBackend::paintUnmade(QPainter& p) const {
  // What the resizes noted would have left: each size filled with its background and the one
  // before drawn over it, the first drawn over the white of the starting size.
  QRect kept(QPoint(0, 0), backSize());
  QColor filled;  // the colour all of the last rectangle filled has (each lies in the one before)
  auto fill = [&](const QColor& c) {
    if (c != filled) p.fillRect(kept, c);
    filled = c;
  };
  for (auto it = pendingSizes_.rbegin(); it != pendingSizes_.rend(); ++it) {
    kept &= QRect(QPoint(0, 0), it->first);
    fill(it->second);
  }
  kept &= QRect(0, 0, kStartWidth, kStartHeight);
  fill(Qt::white);
}

void QtBackend::resizeBuffer(int w, int h) {
  if (w <= 0 || h <= 0 || QSize(w, h) == backSize()) return;
  const core::Rgb& bg = state().pen.background;
  const QColor background(bg.r, bg.g, bg.b);
  if (back_.isNull()) {
    pendingSizes_.emplace_back(QSize(w, h), background);
    return;
  }
  endPainter();
  QImage n = drawingBuffer(QSize(w, h));
  n.fill(background);
  QPainter p(&n);
  p.drawImage(0, 0, back_);
  p.end();
  back_ = n;
}

void QtBackend::endPainter() {
  if (second_.isActive()) second_.end();
  backPixels_ = QImage();
  if (painter_.isActive()) painter_.end();
  painting_ = nullptr;
  penSet_ = false;
  plainOutline_ = false;
}

void QtBackend::fillWithPen(QPainter& g) {
  const QColor col = g.pen().color();
  g.setPen(Qt::NoPen);
  g.setBrush(col);
  penSet_ = false;
  plainOutline_ = false;
}

bool QtBackend::samePen(const core::PenState& a, const core::PenState& b) {
  auto same = [](const core::Rgb& x, const core::Rgb& y) { return x.r == y.r && x.g == y.g && x.b == y.b; };
  return same(a.colour, b.colour) && a.width == b.width && a.thickness == b.thickness && a.lineType == b.lineType &&
         a.mode == b.mode && (a.mode != ModeXor || same(a.background, b.background));
}

QPaintDevice* QtBackend::target() {
  core::State& s = state();
  if (s.hcActive) return svg_ ? static_cast<QPaintDevice*>(svg_.get()) : page_ ? static_cast<QPaintDevice*>(page_.get()) : &pageImage_;
  if (swatch_) return swatch_;
  return &back();
}

double QtBackend::pageScale() const {
  // Pixel sizes of pens are screen pixels; on a page they are scaled from 96 dots per inch.
  if (!state().hcActive) return 1.0;
  if (hc_.device == DeviceSvg) return kSvgDpi / 96.0;
  if (page_) return page_->logicalDpiX() / 96.0;
  return hc_.dpi / 96.0;
}

QPainter& QtBackend::painter(const core::PenState& p) {
  app();
  if (state().hcActive && pageEnded_) {
    if (page_) {
      nextPage();
    } else {
      endPainter();
      nextPage();
    }
  }
  QPaintDevice* dev = target();
  if (painting_ != dev) {
    endPainter();
    painter_.begin(dev);
    painting_ = dev;
    // A clip of the whole image changes no pixel, but lets the raster engine draw one-pixel lines
    // straight into the image instead of through spans and a fill call for each: about a quarter
    // of their cost. A page keeps the engine's own clip (a clip would be written into an SVG).
    if (dev == &back_ || dev == swatch_) painter_.setClipRect(QRect(QPoint(0, 0), static_cast<QImage*>(dev)->size()));
  }
  if (dev == &back_ || dev == swatch_) markDrawn();
  // Setting the pen up costs more than drawing a short line: a figure in the pen of the figure
  // before it (the strokes of a label, the vectors of a plot in one pen) keeps it.
  if (penSet_ && samePen(p, pen_)) return painter_;
  pen_ = p;
  penSet_ = true;
  if (p.mode == ModeXor && !state().hcActive) {
    painter_.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
  } else {
    painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
  }
  if (!plainOutline_) {
    painter_.setRenderHint(QPainter::Antialiasing, false);
    painter_.setBrush(Qt::NoBrush);
    plainOutline_ = true;
  }
  painter_.setPen(penOf(p));
  return painter_;
}

QPen QtBackend::penOf(const core::PenState& p) {
  // On the screen a drawing often goes to and fro between two pens (a trace and its end marks):
  // the two made last are kept.
  const bool screen = !state().hcActive;
  for (const MadePen& m : madePens_)
    if (screen && m.made && samePen(m.state, p)) return m.pen;
  // XOR with colour ^ background: on the background a figure shows in its own colour, and drawing
  // it again restores every pixel.
  QColor c(p.colour.r, p.colour.g, p.colour.b);
  if (p.mode == ModeXor && screen) c = QColor(p.colour.r ^ p.background.r, p.colour.g ^ p.background.g, p.colour.b ^ p.background.b);
  double width = p.thickness > 1 ? p.thickness * pageScale() : 0;
  if (state().hcActive && p.width > 0) width = std::max(width, p.width * 0.1 / 25.4 * 96.0 * pageScale());
  QPen pen(c);
  pen.setWidthF(width);
  pen.setCapStyle(Qt::FlatCap);
  pen.setJoinStyle(Qt::MiterJoin);
  static const Qt::PenStyle styles[] = {Qt::SolidLine, Qt::DotLine, Qt::DashLine, Qt::DashDotLine};
  pen.setStyle(styles[std::clamp(p.lineType, 0, 3)]);
  if (screen) {
    madePens_[1] = madePens_[0];
    madePens_[0] = {p, pen, true};
  }
  return pen;
}

QPainter& QtBackend::polylinePainter(const core::PenState& p) {
  // Only on the drawing buffer the first painter is active on (which made its pixels its own),
  // for plain figures. The painter that has the polyline's pen draws it; else the one of the two
  // that drew a polyline longer ago takes the pen.
  const bool plain = !state().hcActive && !swatch_ && painting_ == &back_ && p.mode == ModeNormal && penSet_;
  if (!plain || samePen(pen_, p) || (second_.isActive() && !samePen(secondPen_, p) && secondNewer_)) {
    secondNewer_ = false;
    return painter(p);
  }
  if (!second_.isActive()) {
    // Over the pixels the first painter paints, not a copy: constBits() does not detach.
    backPixels_ = QImage(const_cast<uchar*>(std::as_const(back_).constBits()), back_.width(), back_.height(),
                         back_.bytesPerLine(), back_.format());
    second_.begin(&backPixels_);
    second_.setClipRect(QRect(QPoint(0, 0), backPixels_.size()));  // as the first painter's
    second_.setRenderHint(QPainter::Antialiasing, false);
    second_.setBrush(Qt::NoBrush);
    second_.setPen(penOf(p));
    secondPen_ = p;
  } else if (!samePen(secondPen_, p)) {
    second_.setPen(penOf(p));
    secondPen_ = p;
  }
  secondNewer_ = true;
  markDrawn();
  return second_;
}

void QtBackend::gSurface(core::DialogState* d, core::FieldState* f) {
  endPainter();
  if (swatchWidget_) swatchWidget_->update();
  swatchWidget_ = nullptr;
  if (!d || !f) {
    swatch_ = nullptr;
    return;
  }
  QImage& img = swatches_[swatchKey(d->id, f->id)];
  QWidget* w = fieldWidget(*d, f->id);
  QSize size = w && w->width() > 4 ? w->size() : QSize(40, 20);
  if (img.size() != size) {
    img = QImage(size, QImage::Format_RGB32);
    img.fill(Qt::white);
  }
  swatch_ = &img;
  showSwatchDrawing(*d, f->id);
  swatchWidget_ = w;
}

int QtBackend::surfaceWidth() {
  if (state().hcActive) {
    if (hc_.device == DeviceSvg) return svgPageSize(hc_).width();
    if (page_) return page_->width();
    return pageImage_.width();
  }
  return swatch_ ? swatch_->width() : backSize().width();
}

int QtBackend::surfaceHeight() {
  if (state().hcActive) {
    if (hc_.device == DeviceSvg) return svgPageSize(hc_).height();
    if (page_) return page_->height();
    return pageImage_.height();
  }
  return swatch_ ? swatch_->height() : backSize().height();
}

void QtBackend::gFill(const core::Rgb& c, double x0, double y0, double x1, double y1) {
  const UpperAvxCleared cleared;
  core::PenState p;
  p.colour = c;
  const QRectF r = QRectF(QPointF(x0, y0), QPointF(x1, y1)).normalized();
  fillingWhole_ = back_.isNull() && r.contains(QRectF(QPointF(0, 0), QSizeF(backSize())));
  QPainter& g = painter(p);
  fillingWhole_ = false;
  penSet_ = false;  // the composition mode and brush below are this fill's own
  g.setCompositionMode(QPainter::CompositionMode_Source);
  g.fillRect(r, QColor(c.r, c.g, c.b));
}

void QtBackend::gLine(const core::PenState& p, double a, double b, double c, double d) {
  const UpperAvxCleared cleared;
  painter(p).drawLine(QPointF(a, b), QPointF(c, d));
}

void QtBackend::gLines(const core::PenState& p, const std::vector<double>& xy) {
  const UpperAvxCleared cleared;
  std::vector<QLineF> segments;
  segments.reserve(xy.size() / 4);
  for (std::size_t k = 0; k + 3 < xy.size(); k += 4) segments.emplace_back(xy[k], xy[k + 1], xy[k + 2], xy[k + 3]);
  painter(p).drawLines(segments.data(), static_cast<int>(segments.size()));
}

void QtBackend::gPolyline(const core::PenState& p, const std::vector<double>& xy) {
  const UpperAvxCleared cleared;
  // A QPointF is a pair of qreals, as the points come: Qt's engine itself takes a polyline's
  // points as their qreals, so they are handed over as they lie, without a copy.
  static_assert(std::is_same_v<qreal, double> && sizeof(QPointF) == 2 * sizeof(double) &&
                std::is_standard_layout_v<QPointF> && std::is_trivially_copyable_v<QPointF>);
  polylinePainter(p).drawPolyline(reinterpret_cast<const QPointF*>(xy.data()), static_cast<int>(xy.size() / 2));
}

void QtBackend::gRect(const core::PenState& p, double a, double b, double c, double d) {
  const UpperAvxCleared cleared;
  QPainter& g = painter(p);
  QRectF r(QPointF(a, b), QPointF(c, d));
  if (p.fill == FillSolid) {
    fillWithPen(g);
    g.drawRect(r.normalized());
  } else {
    g.drawRect(r.normalized());
  }
}

void QtBackend::gEllipse(const core::PenState& p, double cx, double cy, double rx, double ry) {
  const UpperAvxCleared cleared;
  QPainter& g = painter(p);
  if (p.fill == FillSolid) {
    fillWithPen(g);
  }
  g.drawEllipse(QPointF(cx, cy), rx, ry);
}

void QtBackend::gPolygon(const core::PenState& p, const std::vector<double>& xy) {
  const UpperAvxCleared cleared;
  QPolygonF poly;
  poly.reserve(static_cast<qsizetype>(xy.size() / 2));
  for (std::size_t i = 0; i + 1 < xy.size(); i += 2) poly << QPointF(xy[i], xy[i + 1]);
  QPainter& g = painter(p);
  if (p.fill == FillSolid) {
    fillWithPen(g);
    g.drawPolygon(poly, Qt::OddEvenFill);
  } else {
    g.drawPolygon(poly);
  }
}

void QtBackend::gMarker(const core::PenState& p, double x, double y, int shape) {
  const UpperAvxCleared cleared;
  QPainter& g = painter(p);
  const double r = 4 * pageScale();
  switch (shape) {
    case 2:
      g.drawLine(QPointF(x - r, y - r), QPointF(x + r, y + r));
      g.drawLine(QPointF(x - r, y + r), QPointF(x + r, y - r));
      break;
    case 3: g.drawRect(QRectF(x - r, y - r, 2 * r, 2 * r)); break;
    case 4: g.drawEllipse(QPointF(x, y), r, r); break;
    case 5: {
      fillWithPen(g);
      g.drawRect(QRectF(x - 1, y - 1, 3, 3));
      break;
    }
    default:
      g.drawLine(QPointF(x - r, y), QPointF(x + r, y));
      g.drawLine(QPointF(x, y - r), QPointF(x, y + r));
      break;
  }
}

void QtBackend::gPoint(const core::PenState& p, double x, double y) {
  const UpperAvxCleared cleared;
  painter(p).drawPoint(QPointF(x, y));
}

bool QtBackend::saveImage(const std::string& format, core::ByteSink& out) {
  endPainter();
  SinkDevice device(&out);
  QImageWriter w(&device, QByteArray::fromStdString(format));
  if (format == "JPEG") w.setQuality(95);
  return w.write(back());
}

std::vector<unsigned> QtBackend::grabPixels() {
  endPainter();
  std::vector<unsigned> px;
  const QImage& b = back();
  px.reserve(static_cast<std::size_t>(b.width()) * static_cast<std::size_t>(b.height()));
  for (int y = 0; y < b.height(); ++y) {
    const QRgb* line = reinterpret_cast<const QRgb*>(b.constScanLine(y));
    for (int x = 0; x < b.width(); ++x) px.push_back(line[x] & 0xFFFFFFu);
  }
  return px;
}

// ---- Hardcopy -----------------------------------------------------------------------------------

int QtBackend::hcInfo(const HardcopyOptions& o, int code) {
  app();
  QSizeF pt = pagePoints(o);
  // Without the print module the paper's size stands; the print itself then says why it fails.
  PrintDevices* devices = o.device == DevicePrinter ? printDevices(true) : nullptr;
  if (devices) {
    QRectF r = devices->printerPaintRect(qs(o.printer), pageSizeOf(o.paper), o.landscape);
    if (r.width() > 0 && r.height() > 0) pt = r.size();
  }
  switch (code) {
    case HcAspect: return static_cast<int>(std::lround(pt.width() / pt.height() * 100.0));
    case HcPageWidth: return static_cast<int>(std::lround(pt.width()));
    case HcPageHeight: return static_cast<int>(std::lround(pt.height()));
  }
  return 0;
}

bool QtBackend::hcDialog(HardcopyOptions& o) {
  app();
  QDialog dlg(root_);
  dlg.setWindowTitle("Hardcopy Options");
  auto* form = new QFormLayout;
  auto* device = new QComboBox;
  device->addItems({"Printer", "PDF file", "SVG file", "PNG file", "BMP file"});
  device->setCurrentIndex(std::clamp(o.device, 0, 4));
  auto* file = new QLineEdit(qs(o.file));
  file->setMinimumWidth(file->fontMetrics().averageCharWidth() * 48);  // room for a path
  auto* paper = new QComboBox;
  paper->addItems({"Letter", "Legal", "Tabloid", "A4", "A3"});
  // The kept name in any case; another name is Letter, as it prints.
  paper->setCurrentIndex(std::max(0, paper->findText(qs(o.paper), Qt::MatchFixedString)));
  auto* landscape = new QCheckBox("Landscape");
  landscape->setChecked(o.landscape);
  auto* printer = new QLineEdit(qs(o.printer));
  auto* choose = new QPushButton("Choose Printer...");
  QObject::connect(choose, &QPushButton::clicked, [&] {
    QString chosen;
    if (PrintDevices* devices = printDevices(); devices && devices->choosePrinter(&dlg, chosen)) printer->setText(chosen);
  });
  auto* printerRow = new QHBoxLayout;
  printerRow->addWidget(printer);
  printerRow->addWidget(choose);
  form->addRow("Output to", device);
  form->addRow("Printer", printerRow);
  form->addRow("File", file);
  form->addRow("Paper", paper);
  form->addRow("", landscape);
  // The file name follows the device until the user types a name of their own.
  bool typed = false;
  QObject::connect(file, &QLineEdit::textEdited, [&typed] { typed = true; });
  QObject::connect(device, &QComboBox::currentIndexChanged, [&typed, file](int d) {
    if (!typed) file->setText(qs(hardcopyFileFor(d, file->text().toStdString())));
  });
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  // A name that says another device's format is refused before anything is written.
  QObject::connect(buttons, &QDialogButtonBox::accepted, [&dlg, device, file] {
    const std::string why = hardcopyFileMismatch(device->currentIndex(), file->text().toStdString());
    if (why.empty()) {
      dlg.accept();
      return;
    }
    QMessageBox::warning(&dlg, "Hardcopy Options", qs(why));
    file->setFocus();
  });
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
  auto* v = new QVBoxLayout(&dlg);
  v->addLayout(form);
  v->addWidget(buttons);
  if (dlg.exec() != QDialog::Accepted) return false;
  o.device = device->currentIndex();
  o.file = file->text().toStdString();
  o.paper = paper->currentText().toStdString();
  o.landscape = landscape->isChecked();
  o.printer = printer->text().toStdString();
  return true;
}

bool QtBackend::hcBegin(const HardcopyOptions& o) {
  app();
  endPainter();
  hc_ = o;
  pageNo_ = 1;
  hcOk_ = true;
  pageEnded_ = false;
  page_.reset();
  svg_.reset();
  pageOut_.reset();
  // A file device writes each page into the file the kit makes for it.
  if (o.device != DevicePrinter) {
    core::ByteSink* out = core::hardcopyPage(1);
    if (!out) return false;
    pageOut_ = std::make_unique<SinkDevice>(out);
  }
  QSizeF pt = pagePoints(o);
  switch (o.device) {
    case DevicePrinter: {
      PrintDevices* devices = printDevices();
      if (devices) page_ = devices->printer(qs(o.printer), pageSizeOf(o.paper), o.landscape);
      if (!page_) return false;
      break;
    }
    case DevicePdf: {
      auto* pdf = new QPdfWriter(pageOut_.get());
      pdf->setResolution(300);
      pdf->setPageSize(pageSizeOf(o.paper));
      pdf->setPageOrientation(o.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
      pdf->setPageMargins(QMarginsF(0, 0, 0, 0));
      page_.reset(pdf);
      break;
    }
    case DeviceSvg:
      svg_ = svgPage(pageOut_.get(), o);
      if (!svg_) {
        pageOut_.reset();
        return false;
      }
      break;
    default: {
      QSize size(static_cast<int>(pt.width() * o.dpi / 72), static_cast<int>(pt.height() * o.dpi / 72));
      pageImage_ = QImage(size, QImage::Format_RGB32);
      // The file declares the resolution it was made at (PNG's pHYs, the bitmap header's pixels
      // per metre), so that it prints at the paper's size.
      const int perMetre = static_cast<int>(std::lround(o.dpi / 0.0254));
      pageImage_.setDotsPerMeterX(perMetre);
      pageImage_.setDotsPerMeterY(perMetre);
      pageImage_.fill(Qt::white);
      break;
    }
  }
  // Every page starts white.
  QPaintDevice* dev = svg_ ? static_cast<QPaintDevice*>(svg_.get()) : page_ ? static_cast<QPaintDevice*>(page_.get()) : &pageImage_;
  if (!painter_.begin(dev)) {
    page_.reset();
    svg_.reset();
    pageOut_.reset();
    return false;
  }
  painting_ = dev;
  plainOutline_ = false;
  return true;
}

void QtBackend::savePageImage() {
  if (pageOut_) {
    QImageWriter w(pageOut_.get(), hc_.device == DeviceBmp ? "BMP" : "PNG");
    hcOk_ = w.write(pageImage_) && hcOk_;
  }
  pageOut_.reset();
}

void QtBackend::hcEndPage() {
  // The next page is opened by the next drawing, so that a final end of page leaves no blank page.
  if (pageEnded_) return;
  if (!page_) {
    // Single-page devices: each page is a file of its own (FILE, FILE_2, FILE_3, ...).
    endPainter();
    if (svg_) {
      svg_.reset();
      pageOut_.reset();
    } else {
      savePageImage();
    }
  }
  pageEnded_ = true;
}

void QtBackend::nextPage() {
  pageEnded_ = false;
  penSet_ = false;
  ++pageNo_;
  if (page_) {
    page_->newPage();
    return;
  }
  // A page whose file cannot be made is drawn into nothing, and the print fails.
  core::ByteSink* out = core::hardcopyPage(pageNo_);
  hcOk_ = out && hcOk_;
  pageOut_ = std::make_unique<SinkDevice>(out);
  if (hc_.device == DeviceSvg) {
    svg_ = svgPage(pageOut_.get(), hc_);
    hcOk_ = svg_ && hcOk_;
    return;
  }
  pageImage_.fill(Qt::white);
}

bool QtBackend::hcFinish() {
  endPainter();
  bool ok = hcOk_;
  if (page_) {
    page_.reset();
  } else if (svg_) {
    svg_.reset();
  } else if (!pageEnded_) {
    savePageImage();
    ok = hcOk_;
  }
  pageOut_.reset();
  pageImage_ = QImage();
  pageEnded_ = false;
  return ok;
}

}  // namespace kit::qt
