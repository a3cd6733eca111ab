// The Qt 6 implementation of the kit's backend (internal to kit/).
#pragma once
#include <QElapsedTimer>
#include <QIODevice>
#include <QImage>
#include <QMainWindow>
#include <QPainter>
#include <QPointer>
#include <QWidget>
#include <map>
#include <memory>
#include <set>

#include "kit/core/core.h"

class QLabel;
class QMenu;
class QAction;
class QToolBar;
class QDialog;
class QPagedPaintDevice;

namespace kit::qt {

class DrawArea;
class RootWindow;
class StatusRow;

class QtBackend : public core::Backend {
 public:
  void init(int argc, char** argv, bool hidden) override;
  bool canShow() override { return true; }  // never asked: the loader answers it itself
  void shutdown() override;
  void openRoot(const RootWindowSpec&) override;
  void rootTitle(const std::string&) override;
  void statusParts(const std::vector<int>& widths, const std::vector<std::string>& longest) override;
  void statusText(int, const std::string&) override;
  int windowInfo(int code) override;
  void menuRebuild() override;
  void menuItemChanged(int) override;
  void menuItemDeleted(int) override;
  void toolButtonChanged(int) override;
  void toolbar(const core::ToolbarRes*) override;
  void popupMenu(const core::MenuRes&, int, int) override;
  int textViewer(const std::string& path, const std::string& title, int pointSize) override;
  bool helpPage(const std::string& path, const std::string& title) override;
  void closeChild(int) override;
  void cursor(int) override;
  void beep() override;
  void dialogShow(core::DialogState&, int, int) override;
  void dialogHide(core::DialogState&) override;
  void dialogDestroy(core::DialogState&) override;
  void fieldUpdated(core::DialogState&, core::FieldState&) override;
  void dialogFocus(core::DialogState&, int) override;
  void dialogTitle(core::DialogState&) override;
  int messageBox(int, int, const std::string&, const std::string&, int def) override;
  bool selectFile(int, std::string&, const std::string&, const std::string&) override;
  void processInput(bool wait, int timeoutMs) override;
  void flush() override;
  void flushSoon() override;
  bool screenshot(const std::string&) override;
  void gSurface(core::DialogState*, core::FieldState*) override;
  int surfaceWidth() override;
  int surfaceHeight() override;
  void gFill(const core::Rgb&, double, double, double, double) override;
  void gLine(const core::PenState&, double, double, double, double) override;
  void gLines(const core::PenState&, const std::vector<double>&) override;
  void gPolyline(const core::PenState&, const std::vector<double>&) override;
  void gRect(const core::PenState&, double, double, double, double) override;
  void gEllipse(const core::PenState&, double, double, double, double) override;
  void gPolygon(const core::PenState&, const std::vector<double>&) override;
  void gMarker(const core::PenState&, double, double, int) override;
  void gPoint(const core::PenState&, double, double) override;
  bool saveImage(const std::string& format, core::ByteSink& out) override;
  std::vector<unsigned> grabPixels() override;
  bool hcDialog(HardcopyOptions&) override;
  bool hcBegin(const HardcopyOptions&) override;
  void hcEndPage() override;
  bool hcFinish() override;
  int hcInfo(const HardcopyOptions&, int code) override;

  // Used by the widgets.
  QImage& backBuffer() { return back(); }
  bool bufferMade() const { return !back_.isNull(); }
  // Paints what the buffer not yet made would hold, at its size.
  void paintUnmade(QPainter& p) const;
  void resizeBuffer(int w, int h);
  void endPainter();
  void commandFromUi(int id);
  QWidget* fieldWidget(core::DialogState& d, int id);
  // The swatch widget of a field, which shows what was drawn into it from now on (nullptr when
  // the field is no swatch or its dialog is not made yet).
  QWidget* showSwatchDrawing(core::DialogState& d, int id);
  // What was drawn into a swatch (nullptr: nothing).
  const QImage* swatchDrawing(long long key) const {
    auto it = swatches_.find(key);
    return it == swatches_.end() ? nullptr : &it->second;
  }
  static long long swatchKey(int dialog, int field) { return dialog * 100000LL + field; }
  // The dialogs on the screen, the one shown last at the end.
  std::vector<QWidget*> shownDialogs();
  void focusMoved(QWidget* from, QWidget* to);  // QApplication::focusChanged
  bool settling() const { return settling_; }
  void settle();
  void app();  // opens the window system when it is not open yet

 private:
  QPainter& painter(const core::PenState& p);
  // Filled figures: the pen's colour as the brush and no outline (the next figure sets its pen
  // up again).
  void fillWithPen(QPainter& g);
  static bool samePen(const core::PenState& a, const core::PenState& b);
  QPaintDevice* target();
  double pageScale() const;
  // The items into a popup (or the bar); contents: popups with their items, else empty.
  void buildMenu(QMenu* into, const std::vector<core::MenuItemRes>& items, bool bar, bool contents);
  void fillMenuBar(bool contents);
  void fillPopups();
  // Fills the popups of a bar built without them, builds the bar again or lays the window out
  // again after deletions, as pending.
  void menuUpToDate();
  void showButtonState(int id);  // the toolbar buttons of a command take its state
  QDialog* buildDialog(core::DialogState& d);
  void fitOnScreen(QDialog* dlg, const QRect& avail, QPoint at);

  // The drawing buffer is made when first drawn into or read, at the drawing area's size then:
  // the sizes the area takes while the window is laid out and its tool bar comes (each with the
  // background colour it would have been filled with) are only noted until then, so that the
  // buffer is made, filled and copied once, not once per resize; an area shown before paints
  // those fills itself.
  QImage& back();
  QSize backSize() const {
    return !back_.isNull() ? back_.size() : pendingSizes_.empty() ? QSize(kStartWidth, kStartHeight) : pendingSizes_.back().first;
  }
  static constexpr int kStartWidth = 800, kStartHeight = 600;
  QImage back_;
  std::vector<std::pair<QSize, QColor>> pendingSizes_;
  QPainter painter_;
  QPaintDevice* painting_ = nullptr;  // the device painter_ is active on
  core::PenState pen_;                // the pen painter_ is set up for, while penSet_
  bool penSet_ = false;
  bool plainOutline_ = false;  // painter_ draws without antialiasing or brush, as figures do
  struct MadePen {
    core::PenState state;
    QPen pen;
    bool made = false;
  };
  MadePen madePens_[2];  // the screen pens made last, the newest first
  QPen penOf(const core::PenState& p);  // the QPen of a figure's pen
  // A second painter on the drawing buffer's own pixels (through an image over them), which keeps
  // a pen of its own: polylines that go to and fro between two pens (a trace and its end marks)
  // switch no pen. Both paint straight into the pixels, in the order they are called.
  QPainter& polylinePainter(const core::PenState& p);
  QImage backPixels_;
  QPainter second_;
  core::PenState secondPen_;
  bool secondNewer_ = false;  // second_ drew the last polyline
  QMainWindow* root_ = nullptr;
  DrawArea* area_ = nullptr;
  StatusRow* statusRow_ = nullptr;  // the parts of the status bar
  std::map<int, QPointer<QAction>> actions_;
  std::map<int, QPointer<QMenu>> menus_;
  std::set<int> builtTwice_;  // commands of more than one item or popup of the bar
  QToolBar* toolbar_ = nullptr;
  std::multimap<int, QPointer<QAction>> buttons_;  // toolbar buttons by command (one may stand twice)
  std::map<int, QPointer<QWidget>> children_;
  int nextChild_ = 1;
  bool overrideCursor_ = false;
  // Swatch surfaces by swatchKey.
  std::map<long long, QImage> swatches_;
  QImage* swatch_ = nullptr;
  QPointer<QWidget> swatchWidget_;  // the swatch drawn into, painted again when the drawing ends
  // Hardcopy.
  std::unique_ptr<QIODevice> pageOut_;  // the file of the page in hand (file devices)
  std::unique_ptr<QPagedPaintDevice> page_;
  std::unique_ptr<QPaintDevice> svg_;
  QImage pageImage_;
  HardcopyOptions hc_;
  int pageNo_ = 0;
  bool hcOk_ = true;
  bool pageEnded_ = false;
  void nextPage();
  void savePageImage();  // a PNG or BMP page into its file
  long long raisedCount_ = 0;  // dialogs shown so far
  bool dirty_ = false;
  QElapsedTimer unshown_;  // since the first drawing not yet shown
  void markDrawn() {
    if (!dirty_) unshown_.start();
    dirty_ = drew_ = true;
  }
  QElapsedTimer pumped_;  // since the window system was last asked for input
  bool drew_ = false;     // something was drawn since then
  bool settling_ = false;
  bool held_ = false;  // the root window, shown, is not painted yet
  bool fillingWhole_ = false;  // the drawing in hand fills the whole drawing area
  void hold();
  void release();
  bool menuPending_ = false;    // the bar is to be built again
  bool layoutPending_ = false;  // items left the bar: the window is to be laid out again
  bool contentsPending_ = false;  // the bar's popups are still empty
  std::vector<QPointer<QMenu>> barMenus_;  // per top-level entry of the menu its popup (or none)
};

QtBackend& qtBackend();

}  // namespace kit::qt
