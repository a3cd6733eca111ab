// Dialogs built from the resource description with Qt layouts, kept in step with the shared
// field state; message boxes and file selection.
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QFontDatabase>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStyle>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QTreeView>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <cmath>

#include "kit/msgbox.h"
#include "kit/qt/qtkit.h"

namespace kit::qt {

using core::ControlKind;
using core::state;

namespace {

QString qs(const std::string& s) { return QString::fromLocal8Bit(s.data(), static_cast<qsizetype>(s.size())); }
std::string ss(const QString& s) { return s.toLocal8Bit().toStdString(); }

// '\r' (with or without a following '\n') starts a new line on the screen.
QString lines(const std::string& s) {
  QString q = qs(s);
  q.replace("\r\n", "\n");
  q.replace('\r', '\n');
  return q;
}

core::DialogState* dialogOf(int id) {
  auto& ds = state().dialogs;
  auto it = ds.find(id);
  return it == ds.end() ? nullptr : it->second.get();
}

// How long after a dialog is shown its moves are the window manager's placing it.
constexpr qint64 kSettleMs = 500;

// One control of a dialog: the widget its kind made, what stands for it in the layout (the
// widget, or a holder round it), and how it shows the state of its field. Each kind of control
// is a type of its own, which makes its widget and keeps what it needs to show the field again.
class Control {
 public:
  virtual ~Control() = default;
  QWidget* widget() const { return w_; }
  QWidget* place() const { return place_ ? place_ : w_; }
  // Shows the field: the kind's own part, then whether it is enabled and visible.
  void show(const core::FieldState& f) {
    QSignalBlocker block(w_);
    update(f);
    w_->setEnabled(f.enabled);
    w_->setVisible(f.visible);
    if (place_) {
      place_->setEnabled(f.enabled);
      place_->setVisible(f.visible);
    }
  }
  // The width its contents need beyond its least width when the dialog is shown.
  virtual int contentsWidth() const { return 0; }

  int least = -1;  // the least width in pixels (from width=), -1 none

 protected:
  virtual void update(const core::FieldState& f) = 0;
  QWidget* w_ = nullptr;
  QWidget* place_ = nullptr;
};

class KitDialog : public QDialog {
 public:
  KitDialog(int id, QWidget* parent) : QDialog(parent), id_(id) {}
  // The widgets go before the controls that their signals reach.
  ~KitDialog() override { delete body; }
  int id() const { return id_; }
  Control* control(int field) const {
    auto it = fields.find(field);
    return it == fields.end() ? nullptr : it->second;
  }
  // The field whose control the widget is (0: none).
  int fieldOf(const QWidget* w) const {
    auto it = widgetFields.find(w);
    return it == widgetFields.end() ? 0 : it->second;
  }

  std::vector<std::unique_ptr<Control>> controls;  // every control made, in resource order
  std::map<int, Control*> fields;                  // the first control of each field number
  std::map<const QWidget*, int> widgetFields;      // the field of each numbered control's widget
  QWidget* body = nullptr;           // the controls; inside a scroll area when the screen is too small
  QScrollArea* scroll = nullptr;
  bool updating = false;
  QElapsedTimer sinceShown;  // since the kit last showed the dialog
  long long raised = 0;      // dialogs shown later lie over those shown before

 protected:
  void closeEvent(QCloseEvent* e) override {
    // The close box is Cancel, or a push button of its own; the program decides what happens.
    e->ignore();
    if (core::DialogState* d = dialogOf(id_)) core::userCloses(*d);
  }
  void reject() override {
    // Esc is the close box as well.
    if (core::DialogState* d = dialogOf(id_)) core::userCloses(*d);
  }
  // A move by the user is a frame press. A window manager moves a dialog just shown while it
  // frames and places it, and may report a place that did not change: those moves are not the
  // user's. A program that shows its dialog again on a frame press would otherwise hide and map
  // it while the window manager is still framing it, and the dialog could come back at the
  // screen's corner without its frame.
  void moveEvent(QMoveEvent* e) override {
    QDialog::moveEvent(e);
    if (!isVisible() || updating || e->pos() == e->oldPos()) return;
    if (sinceShown.isValid() && !sinceShown.hasExpired(kSettleMs)) return;
    Event ev;
    ev.kind = FramePress;
    ev.dialog = id_;
    core::postEvent(ev);
  }

 private:
  int id_;
};

// The text of a check box or radio button too long for one line: it wraps, and a click on it
// is a click on its button.
class ButtonText : public QLabel {
 public:
  ButtonText(const QString& text, QAbstractButton* button, QWidget* parent) : QLabel(text, parent), button_(button) {
    setWordWrap(true);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
  }

 protected:
  void mousePressEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton) button_->setDown(true);
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (e->button() != Qt::LeftButton) return;
    button_->setDown(false);
    if (rect().contains(e->position().toPoint())) button_->click();
  }

 private:
  QAbstractButton* button_;
};

// A one-line text wider than this many average characters wraps.
constexpr int kWrapChars = 60;

int charWidth(QWidget* w) { return w->fontMetrics().horizontalAdvance('M'); }

// Where the controls of one block go: a box layout (stacked or in a row), or a grid filled left to
// right, top to bottom.
struct Sink {
  QBoxLayout* box = nullptr;
  QGridLayout* grid = nullptr;
  int cols = 1, next = 0;

  void add(QWidget* w, int stretch) {
    if (grid) grid->addWidget(w, next / cols, next % cols);
    else box->addWidget(w, stretch);
    ++next;
  }
  void add(QLayout* l) {
    if (grid) grid->addLayout(l, next / cols, next % cols);
    else box->addLayout(l);
    ++next;
  }
  void addStretch() {
    if (box) box->addStretch(1);
  }
};

// Controls that take the spare width of a row; the others keep their natural size.
bool widens(ControlKind kind) {
  return kind == ControlKind::Edit || kind == ControlKind::Multiline || kind == ControlKind::List ||
         kind == ControlKind::Grid || kind == ControlKind::Text || kind == ControlKind::Group || kind == ControlKind::Tabs;
}

// Consecutive rows of the same number of plain controls (no blocks, not only push buttons) share
// their columns, so that labels and fields line up like a form. Gives the end of the run from i
// (i itself when the row at i starts no run of two or more).
std::size_t alignedRun(const std::vector<core::ControlRes>& controls, std::size_t i) {
  auto plain = [](const core::ControlRes& r) {
    if (r.kind != ControlKind::Row || r.children.size() < 2) return false;
    bool buttons = true;
    for (const auto& k : r.children) {
      if (!k.children.empty() || k.kind == ControlKind::Row || k.kind == ControlKind::Group || k.kind == ControlKind::Tabs) return false;
      if (k.kind != ControlKind::Button) buttons = false;
    }
    return !buttons;
  };
  if (!plain(controls[i])) return i;
  std::size_t j = i + 1;
  while (j < controls.size() && plain(controls[j]) && controls[j].children.size() == controls[i].children.size()) ++j;
  return j - i >= 2 ? j - 1 : i;
}

// A block of cols > 1 columns becomes a grid, otherwise a column of controls.
Sink blockSink(QWidget* holder, int cols) {
  Sink s;
  if (cols > 1) {
    s.grid = new QGridLayout(holder);
    s.cols = cols;
  } else {
    s.box = new QVBoxLayout(holder);
  }
  return s;
}

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// A text laid out in columns with blanks (a help screen, a table): some line holds a run of
// three or more blanks. Two blanks after a full stop are not a layout.
bool laidOutWithBlanks(const QString& text) {
  for (const QString& line : text.split('\n')) {
    const QString t = line.trimmed().isEmpty() ? QString() : line;
    int run = 0;
    for (int i = 0; i < t.size(); ++i) {
      run = t[i] == ' ' ? run + 1 : 0;
      if (run >= 3 && i + 1 < t.size() && t.mid(i + 1).trimmed().size() > 0) return true;
    }
  }
  return false;
}

// The font of a text control: a text laid out in columns keeps them in a fixed-pitch font; any
// other text takes the dialog's font.
struct Pitch {
  bool fixed = false;
  void follow(QWidget* w, const QString& text) {
    const bool want = laidOutWithBlanks(text);
    if (want == fixed) return;
    fixed = want;
    w->setFont(fixed ? QFontDatabase::systemFont(QFontDatabase::FixedFont) : QFont());
  }
};

// Grid columns are at least their width= (dialog units, a quarter of an average character), as
// wide as their heading, and read-only columns (the row labels) as wide as their widest cell, so
// that no text is cut. Up to 20 rows show; with more the columns fit beside the scroll bar.
void fitGridColumns(QTableWidget* t, const std::map<int, core::ColumnRes>* columns, int rows) {
  const int avg = t->fontMetrics().averageCharWidth();
  QHeaderView* head = t->horizontalHeader();
  auto* view = static_cast<QAbstractItemView*>(t);
  int width = 2 * t->frameWidth();
  for (int col = 0; col < t->columnCount(); ++col) {
    int w = head->defaultSectionSize();
    const core::ColumnRes* cr = nullptr;
    if (columns) {
      auto it = columns->find(col + 1);
      if (it != columns->end()) cr = &it->second;
    }
    if (cr && cr->width > 0) w = cr->width * avg / 4 + 12;
    if (cr && cr->readOnly) w = std::max(w, view->sizeHintForColumn(col));
    if (!head->isHidden()) w = std::max(w, head->sectionSizeHint(col));
    if (t->columnWidth(col) != w) t->setColumnWidth(col, w);
    width += w;
  }
  if (rows > 20) width += t->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  t->setMinimumWidth(std::min(width, 1100));
}

// The dialog's title shows whole in its title bar: the dialog is at least as wide as the title in
// a bold face of its font (the window manager's own font is not known) with room beside it for the
// frame's icon and buttons, as far as the screen allows.
void fitTitle(QDialog* dlg, const QRect& avail) {
  QFont bold = dlg->font();
  bold.setBold(true);
  const QFontMetrics fm(bold);
  const int frame = dlg->frameGeometry().width() - dlg->width();
  const int want = std::min(fm.horizontalAdvance(dlg->windowTitle()) + 10 * fm.height(), avail.width() - frame);
  if (dlg->width() < want) {
    dlg->setMinimumWidth(want);
    dlg->resize(want, dlg->height());
  }
}

// The radio buttons of one block: consecutive ones form a group, `first` starts a new one.
struct BlockState {
  QButtonGroup* radios = nullptr;
};

// One dialog while its controls are made and laid out, block by block.
struct DialogBuild {
  core::DialogState& d;
  KitDialog* dlg;
  int did;

  void block(Sink& into, const std::vector<core::ControlRes>& controls, bool inRow);
  void alignedRows(Sink& into, const std::vector<core::ControlRes>& controls, std::size_t from, std::size_t last);
  void addControl(Sink& into, const core::ControlRes& c, std::unique_ptr<Control> made, bool inRow, bool& wide);
};

// A group box round a block of its own.
class GroupControl : public Control {
 public:
  GroupControl(DialogBuild& b, const core::ControlRes& c, BlockState&) {
    box_ = new QGroupBox(lines(c.text), b.dlg);
    w_ = box_;
    Sink v = blockSink(box_, c.cols);
    b.block(v, c.children, false);
  }

 protected:
  void update(const core::FieldState& f) override { box_->setTitle(lines(f.text)); }

 private:
  QGroupBox* box_;
};

// Tabs, each page a block of its own.
class TabsControl : public Control {
 public:
  TabsControl(DialogBuild& b, const core::ControlRes& c, BlockState&) {
    tabs_ = new QTabWidget(b.dlg);
    w_ = tabs_;
    for (const auto& page : c.children) {
      auto* pw = new QWidget(tabs_);
      Sink v = blockSink(pw, page.cols);
      b.block(v, page.children, false);
      if (v.grid) v.grid->setRowStretch(v.grid->rowCount(), 1);
      else v.addStretch();
      tabs_->addTab(pw, qs(page.text));
    }
    const int did = b.did, fid = c.id;
    QObject::connect(tabs_, &QTabWidget::currentChanged, [did, fid](int i) {
      if (core::DialogState* ds = dialogOf(did)) core::userTab(*ds, fid, i + 1);
    });
  }

 protected:
  void update(const core::FieldState& f) override { tabs_->setCurrentIndex(f.page - 1); }

 private:
  QTabWidget* tabs_;
};

// `label` and `text` (a message area; with `fit` it takes the size of its text).
class LabelControl : public Control {
 public:
  LabelControl(DialogBuild& b, const core::ControlRes& c, BlockState&) {
    const bool area = c.kind == ControlKind::Text;
    label_ = new QLabel(lines(c.text), b.dlg);
    w_ = label_;
    if (area) {
      label_->setWordWrap(true);
      label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      label_->setTextInteractionFlags(Qt::TextSelectableByMouse);
      if (c.lines && !c.fit) label_->setMinimumHeight(label_->fontMetrics().lineSpacing() * std::min(c.lines, 30));
    }
    if (c.align == 1) label_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    if (c.align == 2) label_->setAlignment(Qt::AlignCenter);
    if (!area || !c.fit) return;
    // The area takes the size of its text up to its largest size; a longer text scrolls.
    area_ = new QScrollArea(b.dlg);
    area_->setFrameShape(QFrame::NoFrame);
    area_->setWidgetResizable(true);
    area_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area_->viewport()->setAutoFillBackground(false);
    label_->setAutoFillBackground(false);
    area_->setWidget(label_);
    fitWidth_ = c.width > 0 ? c.width * charWidth(label_) * 3 / 4 + 12 : 0;
    fitHeight_ = c.lines > 0 ? c.lines * label_->fontMetrics().lineSpacing() : 0;
    place_ = area_;
  }

 protected:
  void update(const core::FieldState& f) override {
    label_->setText(lines(f.text));
    if (label_->wordWrap()) pitch_.follow(label_, label_->text());
    if (area_) fitText();
  }

 private:
  // The area sized to its text: its longest line, wrapped at the largest width, as many lines
  // as that takes up to the largest height (then it scrolls).
  void fitText() {
    const QFontMetrics fm = label_->fontMetrics();
    int natural = 0;
    for (const QString& line : label_->text().split('\n')) natural = std::max(natural, fm.horizontalAdvance(line));
    const QMargins m = label_->contentsMargins();
    int width = natural + m.left() + m.right() + 2 * label_->margin() + 2;
    if (fitWidth_ > 0) width = std::min(width, fitWidth_);
    // A word longer than the area (a long path) scrolls sideways.
    const bool sideways = label_->minimumSizeHint().width() > width;
    area_->setHorizontalScrollBarPolicy(sideways ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    int height = label_->heightForWidth(sideways ? label_->minimumSizeHint().width() : width);
    if (height < 0) height = label_->sizeHint().height();
    if (sideways) height += area_->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    if (fitHeight_ > 0 && height > fitHeight_) {
      area_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
      width += area_->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
      height = fitHeight_;
    } else {
      area_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    area_->setMinimumWidth(width);
    area_->setFixedHeight(height);
    if (area_->window()->isVisible()) area_->window()->adjustSize();
  }

  QLabel* label_;
  QScrollArea* area_ = nullptr;     // the fitted area's scroll area
  int fitWidth_ = 0, fitHeight_ = 0;  // its largest size (0: no limit)
  Pitch pitch_;
};

// `edit`, `integer` and `real`: one line of text; numbers right-aligned.
class LineEditControl : public Control {
 public:
  LineEditControl(DialogBuild& b, const core::ControlRes& c, BlockState&) {
    auto* e = edit_ = new QLineEdit(b.dlg);
    w_ = e;
    if (c.maxLen > 0) e->setMaxLength(c.maxLen);
    e->setReadOnly(c.readOnly);
    if (c.kind != ControlKind::Edit) e->setAlignment(Qt::AlignRight);
    const int did = b.did, fid = c.id;
    QObject::connect(e, &QLineEdit::textEdited, [did, fid, e](const QString& t) {
      core::DialogState* ds = dialogOf(did);
      core::FieldState* fs = ds ? ds->field(fid) : nullptr;
      if (!fs) return;
      fs->text = ss(t);
      if (fs->upper) {
        fs->text = upper(fs->text);
        int pos = e->cursorPosition();
        QSignalBlocker blocker(e);
        e->setText(qs(fs->text));
        e->setCursorPosition(pos);
      }
      core::userSetsField(*ds, fid);
    });
  }

 protected:
  void update(const core::FieldState& f) override {
    if (edit_->text() != qs(f.text)) edit_->setText(qs(f.text));
    edit_->setReadOnly(f.readOnly);
  }

 private:
  QLineEdit* edit_;
};

class MultilineControl : public Control {
 public:
  MultilineControl(DialogBuild& b, const core::ControlRes& c, BlockState&) {
    auto* e = edit_ = new QPlainTextEdit(b.dlg);
    w_ = e;
    e->setReadOnly(c.readOnly);
    if (c.lines) e->setMinimumHeight(e->fontMetrics().lineSpacing() * std::min(c.lines, 40) + 8);
    const int did = b.did, fid = c.id;
    KitDialog* dlg = b.dlg;
    QObject::connect(e, &QPlainTextEdit::textChanged, [did, fid, e, dlg] {
      if (dlg->updating) return;
      core::DialogState* ds = dialogOf(did);
      core::FieldState* fs = ds ? ds->field(fid) : nullptr;
      if (!fs) return;
      fs->text = ss(e->toPlainText());
      core::userSetsField(*ds, fid);
    });
  }
  int contentsWidth() const override { return textWidth_; }

 protected:
  void update(const core::FieldState& f) override {
    QString t = lines(f.text);
    if (edit_->toPlainText() != t) edit_->setPlainText(t);
    pitch_.follow(edit_, t);
    // A text laid out in columns shows its longest line whole beside the scroll bar.
    textWidth_ = 0;
    if (pitch_.fixed) {
      for (const QString& line : t.split('\n')) textWidth_ = std::max(textWidth_, edit_->fontMetrics().horizontalAdvance(line));
      textWidth_ += 2 * edit_->frameWidth() + 2 * static_cast<int>(edit_->document()->documentMargin()) + 4 +
                    edit_->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    }
    edit_->setMinimumWidth(std::max(std::max(least, 0), textWidth_));
  }

 private:
  QPlainTextEdit* edit_;
  Pitch pitch_;
  int textWidth_ = 0;  // the longest line of a text laid out in columns
};

// A check box or radio button: the focus moves with the click itself (not with the mouse
// press), so that the click is reported once: as the move of the focus, or as a change of the
// focused control. A text too long for one line wraps beside the button.
class ChoiceControl : public Control {
 protected:
  void clickable(DialogBuild& b, const core::ControlRes& c, QAbstractButton* button) {
    button_ = button;
    w_ = button;
    const int did = b.did, fid = c.id;
    KitDialog* dlg = b.dlg;
    button->setFocusPolicy(Qt::TabFocus);
    QObject::connect(button, &QAbstractButton::clicked, [this, did, fid, dlg, button] {
      if (dlg->updating) return;
      core::DialogState* ds = dialogOf(did);
      if (!ds) return;
      const bool changed = toggled_;
      toggled_ = false;
      core::userClicks(*ds, fid, changed);
      dlg->updating = true;
      button->setFocus(Qt::MouseFocusReason);
      dlg->updating = false;
    });
    QString text = button->text();
    if (button->fontMetrics().horizontalAdvance(text) <= kWrapChars * button->fontMetrics().averageCharWidth()) return;
    button->setText(QString());
    auto* holder = new QWidget(dlg);
    auto* h = new QHBoxLayout(holder);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(button->style()->pixelMetric(c.kind == ControlKind::Radio ? QStyle::PM_RadioButtonLabelSpacing
                                                                            : QStyle::PM_CheckBoxLabelSpacing));
    h->addWidget(button, 0, Qt::AlignTop);
    beside_ = new ButtonText(text, button, holder);
    beside_->setMinimumWidth(std::min(button->fontMetrics().horizontalAdvance(text),
                                      kWrapChars * 2 / 3 * button->fontMetrics().averageCharWidth()));
    h->addWidget(beside_, 1);
    place_ = holder;
  }
  // The caption: on the button, or on the wrapped text beside it.
  void caption(const core::FieldState& f) {
    const QString t = lines(f.text);
    if (beside_) {
      if (beside_->text() != t) beside_->setText(t);
    } else if (button_->text() != t) {
      button_->setText(t);
    }
  }

  QAbstractButton* button_ = nullptr;
  ButtonText* beside_ = nullptr;
  bool toggled_ = false;  // the user's click changed the state
};

class CheckControl : public ChoiceControl {
 public:
  CheckControl(DialogBuild& b, const core::ControlRes& c, BlockState&) {
    const core::FieldState* f = c.id ? b.d.field(c.id) : nullptr;
    // The caption the program gave before the dialog was first shown, else the resource's.
    box_ = new QCheckBox(lines(f ? f->text : c.text), b.dlg);
    const int did = b.did, fid = c.id;
    KitDialog* dlg = b.dlg;
    QObject::connect(box_, &QCheckBox::toggled, [this, did, fid, dlg](bool on) {
      if (dlg->updating) return;
      core::DialogState* ds = dialogOf(did);
      if (core::FieldState* fs = ds ? ds->field(fid) : nullptr) fs->check = on;
      toggled_ = true;
    });
    clickable(b, c, box_);
  }

 protected:
  void update(const core::FieldState& f) override {
    box_->setChecked(f.check != 0);
    caption(f);
  }

 private:
  QCheckBox* box_;
};

class RadioControl : public ChoiceControl {
 public:
  RadioControl(DialogBuild& b, const core::ControlRes& c, BlockState& block) {
    const core::FieldState* f = c.id ? b.d.field(c.id) : nullptr;
    radio_ = new QRadioButton(lines(f ? f->text : c.text), b.dlg);
    if (!block.radios || c.firstRadio) {
      block.radios = new QButtonGroup(b.dlg);
      block.radios->setExclusive(true);
    }
    block.radios->addButton(radio_);
    const int did = b.did, fid = c.id;
    KitDialog* dlg = b.dlg;
    QObject::connect(radio_, &QRadioButton::toggled, [this, did, fid, dlg](bool on) {
      if (dlg->updating) return;
      core::DialogState* ds = dialogOf(did);
      core::FieldState* fs = ds ? ds->field(fid) : nullptr;
      if (!fs) return;
      fs->check = on;
      if (on) toggled_ = true;
    });
    clickable(b, c, radio_);
  }

 protected:
  void update(const core::FieldState& f) override {
    QButtonGroup* g = radio_->group();
    if (g) g->setExclusive(false);
    radio_->setChecked(f.check != 0);
    if (g) g->setExclusive(true);
    caption(f);
  }

 private:
  QRadioButton* radio_;
};

// A list or drop-down: the entry the user picks (from 0) is the field's selection (from 1).
template <typename Widget, typename Signal>
void followSelection(DialogBuild& b, const core::ControlRes& c, Widget* w, Signal picked) {
  const int did = b.did, fid = c.id;
  KitDialog* dlg = b.dlg;
  QObject::connect(w, picked, [did, fid, dlg](int i) {
    if (dlg->updating) return;
    core::DialogState* ds = dialogOf(did);
    if (core::FieldState* fs = ds ? ds->field(fid) : nullptr) fs->sel = i + 1;
  });
}

class ListControl : public Control {
 public:
  ListControl(DialogBuild& b, const core::ControlRes& c, BlockState&) {
    list_ = new QListWidget(b.dlg);
    w_ = list_;
    if (c.lines) list_->setMinimumHeight(list_->fontMetrics().lineSpacing() * std::min(c.lines, 40) + 8);
    QFont mono("Monospace");
    mono.setStyleHint(QFont::TypeWriter);
    list_->setFont(mono);
    followSelection(b, c, list_, &QListWidget::currentRowChanged);
  }

 protected:
  void update(const core::FieldState& f) override {
    list_->clear();
    for (const auto& i : f.items) list_->addItem(qs(i));
    list_->setCurrentRow(f.sel - 1);
  }

 private:
  QListWidget* list_;
};

class ComboControl : public Control {
 public:
  ComboControl(DialogBuild& b, const core::ControlRes& c, BlockState&) {
    combo_ = new QComboBox(b.dlg);
    w_ = combo_;
    followSelection(b, c, combo_, &QComboBox::currentIndexChanged);
  }

 protected:
  void update(const core::FieldState& f) override {
    combo_->clear();
    for (const auto& i : f.items) combo_->addItem(qs(i));
    combo_->setCurrentIndex(f.sel - 1);
  }

 private:
  QComboBox* combo_;
};

class ButtonControl : public Control {
 public:
  ButtonControl(DialogBuild& b, const core::ControlRes& c, BlockState&) {
    button_ = new QPushButton(qs(c.text), b.dlg);
    w_ = button_;
    button_->setDefault(c.isDefault);
    button_->setAutoDefault(c.isDefault);
    // Room around the text, and one width for the short ones (OK, Cancel, Help).
    button_->setMinimumWidth(
        std::max(80, button_->fontMetrics().horizontalAdvance(button_->text().remove('&')) + 2 * charWidth(button_)));
    const int did = b.did, fid = c.id;
    QObject::connect(button_, &QPushButton::clicked, [did, fid] {
      if (core::DialogState* ds = dialogOf(did)) core::userPushes(*ds, fid);
    });
  }

 protected:
  void update(const core::FieldState& f) override {
    // The field starts with the resource's caption: a blank text put since is shown blank.
    button_->setText(qs(f.text));
  }

 private:
  QPushButton* button_;
};

class GridControl : public Control {
 public:
  GridControl(DialogBuild& b, const core::ControlRes& c, BlockState&) {
    const core::DialogState& d = b.d;
    // The rows the program gave the grid before it was shown.
    const core::FieldState* gf = b.d.field(c.id);
    const int rows = gf ? gf->rows : c.rows;
    auto* t = table_ = new QTableWidget(rows, c.cols, b.dlg);
    w_ = t;
    const auto columns = d.res.columns.find(c.id);
    const std::map<int, core::ColumnRes>* spec = columns == d.res.columns.end() ? nullptr : &columns->second;
    QStringList heads;
    bool anyHead = false;
    for (int col = 1; col <= c.cols; ++col) {
      QString h;
      if (spec) {
        auto ct = spec->find(col);
        if (ct != spec->end()) h = qs(ct->second.heading);
      }
      anyHead = anyHead || !h.isEmpty();
      heads << h;
    }
    t->setHorizontalHeaderLabels(heads);
    t->horizontalHeader()->setVisible(anyHead);
    t->verticalHeader()->setVisible(false);
    for (int r = 0; r < rows; ++r)
      for (int col = 0; col < c.cols; ++col) t->setItem(r, col, new QTableWidgetItem());
    const int did = b.did, fid = c.id;
    KitDialog* dlg = b.dlg;
    QObject::connect(t, &QTableWidget::itemChanged, [did, fid, dlg, t](QTableWidgetItem* item) {
      if (dlg->updating) return;
      core::DialogState* ds = dialogOf(did);
      core::FieldState* fs = ds ? ds->field(fid) : nullptr;
      if (!fs) return;
      const std::string v = core::typeIntoCell(*fs, item->column() + 1, item->row() + 1, ss(item->text()));
      QSignalBlocker blocker(t);
      item->setText(qs(v));
      core::userSetsField(*ds, fid);
    });
    // Rows a line of text high; up to 20 rows show without scrolling.
    t->verticalHeader()->setDefaultSectionSize(t->fontMetrics().height() + 8);
    fitGridColumns(t, spec, rows);
    headHeight_ = (anyHead ? t->horizontalHeader()->sizeHint().height() : 0) + 2 * t->frameWidth();
    fitHeight();
  }

 protected:
  void update(const core::FieldState& f) override {
    QTableWidget* t = table_;
    if (t->rowCount() != f.rows) {
      const int had = t->rowCount();
      t->setRowCount(f.rows);
      for (int r = had; r < f.rows; ++r)
        for (int c = 0; c < f.cols; ++c) t->setItem(r, c, new QTableWidgetItem());
      fitHeight();
    }
    for (int r = 1; r <= f.rows; ++r)
      for (int c = 1; c <= f.cols; ++c) {
        QTableWidgetItem* item = t->item(r - 1, c - 1);
        if (!item) continue;
        item->setText(qs(f.cell(c, r)));
        auto ct = f.columns.find(c);
        bool ro = ct != f.columns.end() && ct->second.readOnly;
        item->setFlags(ro ? (Qt::ItemIsEnabled) : (Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable));
        int align = ct != f.columns.end() ? ct->second.align : 0;
        if (ct != f.columns.end() && ct->second.kind != core::CellKind::Text && align == 0) align = 1;
        item->setTextAlignment(align == 1 ? Qt::AlignRight | Qt::AlignVCenter : align == 2 ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter);
      }
    fitGridColumns(t, &f.columns, f.rows);
  }

 private:
  // Up to 20 rows show without scrolling.
  void fitHeight() {
    table_->setMinimumHeight(std::min(table_->rowCount(), 20) * table_->verticalHeader()->defaultSectionSize() + headHeight_);
  }

  QTableWidget* table_;
  int headHeight_ = 0;  // the heading and the frame
};

// A colour swatch: its field's colour, or what the program drew into it.
class Swatch : public QWidget {
 public:
  Swatch(QWidget* parent, long long key) : QWidget(parent), key_(key) { setMinimumSize(40, 20); }
  QColor colour = Qt::white;
  bool showsDrawing = false;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    if (showsDrawing) {
      if (const QImage* drawn = qtBackend().swatchDrawing(key_); drawn && !drawn->isNull()) {
        qtBackend().endPainter();
        p.drawImage(rect(), *drawn);
        return;
      }
    }
    p.fillRect(rect(), colour);
    p.setPen(Qt::gray);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
  }

 private:
  long long key_;  // of its drawing among the backend's swatch surfaces
};

class SwatchControl : public Control {
 public:
  SwatchControl(DialogBuild& b, const core::ControlRes& c, BlockState&) {
    swatch_ = new Swatch(b.dlg, QtBackend::swatchKey(b.did, c.id));
    w_ = swatch_;
  }
  Swatch* swatch() const { return swatch_; }

 protected:
  void update(const core::FieldState& f) override {
    swatch_->colour = QColor(f.swatch.r, f.swatch.g, f.swatch.b);
    swatch_->showsDrawing = false;
    swatch_->update();
  }

 private:
  Swatch* swatch_;
};

using Factory = std::unique_ptr<Control> (*)(DialogBuild&, const core::ControlRes&, BlockState&);

template <typename Kind>
std::unique_ptr<Control> make(DialogBuild& b, const core::ControlRes& c, BlockState& block) {
  return std::make_unique<Kind>(b, c, block);
}

// The type of each kind of control; rows are laid out by the block itself, pages by their tabs.
Factory factoryOf(ControlKind kind) {
  switch (kind) {
    case ControlKind::Group: return make<GroupControl>;
    case ControlKind::Tabs: return make<TabsControl>;
    case ControlKind::Label:
    case ControlKind::Text: return make<LabelControl>;
    case ControlKind::Edit:
    case ControlKind::Integer:
    case ControlKind::Real: return make<LineEditControl>;
    case ControlKind::Multiline: return make<MultilineControl>;
    case ControlKind::Check: return make<CheckControl>;
    case ControlKind::Radio: return make<RadioControl>;
    case ControlKind::List: return make<ListControl>;
    case ControlKind::Combo: return make<ComboControl>;
    case ControlKind::Button: return make<ButtonControl>;
    case ControlKind::Grid: return make<GridControl>;
    case ControlKind::Swatch: return make<SwatchControl>;
    case ControlKind::Row:
    case ControlKind::Page: return nullptr;
  }
  return nullptr;
}

// The controls of a block, stacked (or in a row), each made by the type of its kind.
void DialogBuild::block(Sink& into, const std::vector<core::ControlRes>& controls, bool inRow) {
  BlockState state;
  bool onlyButtons = inRow;
  for (const auto& c : controls)
    if (c.kind != ControlKind::Button) onlyButtons = false;
  if (onlyButtons) into.addStretch();
  bool wide = false;
  for (std::size_t ci = 0; ci < controls.size(); ++ci) {
    const core::ControlRes& c = controls[ci];
    if (c.kind != ControlKind::Radio) state.radios = nullptr;
    const std::size_t last = inRow || into.grid ? ci : alignedRun(controls, ci);
    if (last > ci) {
      alignedRows(into, controls, ci, last);
      ci = last;
      continue;
    }
    if (c.kind == ControlKind::Row) {
      Sink h;
      h.box = new QHBoxLayout;
      block(h, c.children, true);
      into.add(h.box);
      continue;
    }
    if (const Factory made = factoryOf(c.kind)) addControl(into, c, made(*this, c, state), inRow, wide);
  }
  // A row without a widening control keeps its controls together at the left.
  if (inRow && !onlyButtons && !wide) into.addStretch();
}

// Rows from..last share their columns in one grid; a column stretches when a control of it widens.
void DialogBuild::alignedRows(Sink& into, const std::vector<core::ControlRes>& controls, std::size_t from,
                              std::size_t last) {
  auto* g = new QGridLayout;
  const int n = static_cast<int>(controls[from].children.size());
  std::vector<bool> widen(static_cast<std::size_t>(n), false);
  for (std::size_t r = from; r <= last; ++r) {
    Sink s;
    s.grid = g;
    s.cols = n;
    s.next = static_cast<int>(r - from) * n;
    block(s, controls[r].children, true);
    for (int k = 0; k < n; ++k)
      if (widens(controls[r].children[static_cast<std::size_t>(k)].kind)) widen[static_cast<std::size_t>(k)] = true;
  }
  bool any = false;
  for (int k = 0; k < n; ++k)
    if (widen[static_cast<std::size_t>(k)]) {
      g->setColumnStretch(k, 1);
      any = true;
    }
  if (!any) g->setColumnStretch(n, 1);
  into.add(g);
}

// A made control into its block: its least width, its field, and its share of a row's width.
void DialogBuild::addControl(Sink& into, const core::ControlRes& c, std::unique_ptr<Control> made, bool inRow,
                             bool& wide) {
  Control& m = *made;
  QWidget* w = m.widget();
  QWidget* place = m.place();
  if (c.width > 0 && c.kind == ControlKind::List) {
    // Lists show fixed-pitch lines: width= characters of them beside the scroll bar.
    auto* l = static_cast<QListWidget*>(w);
    m.least = c.width * l->fontMetrics().horizontalAdvance('0') + 2 * l->frameWidth() + 8 +
              l->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  } else if (c.width > 0 && !c.fit) {
    m.least = c.width * charWidth(w) * 3 / 4 + 12;
  }
  if (m.least >= 0) w->setMinimumWidth(m.least);
  if (c.id) {
    dlg->widgetFields[w] = c.id;
    if (!dlg->fields.count(c.id)) {
      dlg->fields[c.id] = &m;
      if (core::FieldState* f = d.field(c.id)) f->view = w;
    }
  }
  dlg->controls.push_back(std::move(made));
  if (inRow) {
    if (widens(c.kind) || place != w) wide = true;
    else w->setSizePolicy(QSizePolicy::Maximum, w->sizePolicy().verticalPolicy());
    into.add(place, widens(c.kind) || place != w ? 1 : 0);
  } else {
    into.add(place, 1);
  }
}

}  // namespace

QWidget* QtBackend::fieldWidget(core::DialogState& d, int id) {
  const core::FieldState* f = d.view ? d.field(id) : nullptr;
  return f ? static_cast<QWidget*>(f->view) : nullptr;
}

QWidget* QtBackend::showSwatchDrawing(core::DialogState& d, int id) {
  auto* dlg = static_cast<KitDialog*>(d.view);
  auto* c = dlg ? dynamic_cast<SwatchControl*>(dlg->control(id)) : nullptr;
  if (!c) return nullptr;
  c->swatch()->showsDrawing = true;
  return c->swatch();
}

std::vector<QWidget*> QtBackend::shownDialogs() {
  std::vector<KitDialog*> shown;
  for (const auto& [id, d] : state().dialogs) {
    auto* w = static_cast<KitDialog*>(d->view);
    if (d->shown && w && w->isVisible()) shown.push_back(w);
  }
  std::stable_sort(shown.begin(), shown.end(), [](KitDialog* a, KitDialog* b) { return a->raised < b->raised; });
  return {shown.begin(), shown.end()};
}

QDialog* QtBackend::buildDialog(core::DialogState& d) {
  auto* dlg = new KitDialog(d.id, root_);
  dlg->setWindowTitle(qs(d.title));
  dlg->setSizeGripEnabled(false);
  // The controls lie on a body of their own, so that a dialog too big for the screen can show
  // them in a scroll area; the body keeps the margins of a window.
  dlg->body = new QWidget(dlg);
  auto* outer = new QVBoxLayout(dlg);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(dlg->body);
  Sink top = blockSink(dlg->body, 1);
  const int margin = dlg->style()->pixelMetric(QStyle::PM_LayoutLeftMargin, nullptr, dlg);
  top.box->setContentsMargins(margin, margin, margin, margin);
  DialogBuild build{d, dlg, d.id};
  build.block(top, d.res.controls, false);
  d.view = dlg;
  for (auto& [id, f] : d.fields) fieldUpdated(d, f);
  // Swatches drawn into before the dialog was first shown show that drawing.
  for (const auto& [id, c] : dlg->fields)
    if (swatches_.count(swatchKey(d.id, id))) showSwatchDrawing(d, id);
  return dlg;
}

void QtBackend::fieldUpdated(core::DialogState& d, core::FieldState& f) {
  auto* dlg = static_cast<KitDialog*>(d.view);
  Control* c = dlg ? dlg->control(f.id) : nullptr;
  if (!c) return;
  dlg->updating = true;
  c->show(f);
  dlg->updating = false;
}

// The focus moved between widgets: a move from one control of a dialog to another is the user's
// (reported), unless the kit itself is changing the dialog (showing it, a put call, setFocus).
void QtBackend::focusMoved(QWidget* from, QWidget* to) {
  auto fieldOf = [](QWidget* w, int& dialog) {
    for (; w; w = w->parentWidget()) {
      if (auto* dlg = dynamic_cast<KitDialog*>(w->window())) {
        if (const int f = dlg->fieldOf(w)) {
          dialog = dlg->id();
          return f;
        }
      }
      if (w->isWindow()) break;
    }
    return 0;
  };
  int d1 = 0, d2 = 0;
  const int f1 = fieldOf(from, d1), f2 = fieldOf(to, d2);
  auto move = [](int dialog, int to) {
    core::DialogState* d = dialogOf(dialog);
    if (!d) return;
    auto* dlg = static_cast<KitDialog*>(d->view);
    if (dlg && dlg->updating) {
      if (d->focus != to) d->prevFocus = d->focus;
      d->focus = to;
      return;
    }
    core::userEnters(*d, to);
  };
  if (f2 && d2) move(d2, f2);
  else if (f1 && d1) move(d1, 0);  // the focus left the dialog
}

void QtBackend::dialogShow(core::DialogState& d, int x, int y) {
  app();
  auto* dlg = static_cast<KitDialog*>(d.view);
  if (!dlg) dlg = static_cast<KitDialog*>(buildDialog(d));
  dlg->updating = true;
  dlg->setWindowModality(d.mode == ShowModal ? Qt::ApplicationModal : Qt::NonModal);
  // width= is the least width; contents that need more (a long drop-down entry) get it.
  for (const auto& [id, c] : dlg->fields)
    if (c->least >= 0)
      c->widget()->setMinimumWidth(std::max({c->least, c->contentsWidth(), c->widget()->minimumSizeHint().width()}));
  dlg->adjustSize();
  // Wrapped texts need the height they take at the dialog's width. The size is settled before
  // the window is shown: a resize of a window the window manager is still framing would place
  // it by its unframed position.
  if (QLayout* l = dlg->layout(); l && l->hasHeightForWidth()) {
    const int h = l->totalHeightForWidth(dlg->width());
    if (h > dlg->height()) dlg->resize(dlg->width(), h);
  }
  QScreen* screen = root_ && root_->isVisible() ? root_->screen() : QGuiApplication::primaryScreen();
  const QRect avail = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
  fitTitle(dlg, avail);
  // Opens at the place asked for, or centred on its owner (the screen when the owner is hidden),
  // and is kept wholly on the screen.
  QPoint at(x, y);
  if (x < 0 || y < 0) {
    const QRect around = root_ && root_->isVisible() ? root_->frameGeometry() : avail;
    at = around.center() - QPoint(dlg->width() / 2, dlg->height() / 2);
  }
  fitOnScreen(dlg, avail, at);
  const QPoint placed = dlg->pos();  // the frame's top left
  dlg->show();
  dlg->raise();
  dlg->activateWindow();
  // The dialog shown last lies over the others (in the playback's shots too).
  dlg->raised = ++raisedCount_;
  QApplication::processEvents();
  // The window frame is known once the dialog is shown: the frame stays on the screen too. The
  // place is the one the kit gave: while a window manager frames a window shown again, the place
  // it reports for a moment is the window's within the new frame (the screen's corner).
  const QRect frame(placed, dlg->frameGeometry().size());
  if (!avail.contains(frame)) {
    fitOnScreen(dlg, avail, placed);
    QApplication::processEvents();
  }
  dlg->sinceShown.start();
  dlg->updating = false;
}

namespace {
// Moves a window from `at` (its frame's top left) as little as it takes to have it, frame
// included, inside the area.
void placeOnScreen(QWidget* w, const QRect& avail, QPoint at) {
  const QSize outside = w->size() + (w->frameGeometry().size() - w->geometry().size());
  const int left = std::clamp(at.x(), avail.left(), std::max(avail.left(), avail.right() + 1 - outside.width()));
  const int top = std::clamp(at.y(), avail.top(), std::max(avail.top(), avail.bottom() + 1 - outside.height()));
  w->move(left, top);  // move() places the frame's top left
}
}  // namespace

// Keeps a dialog's window, frame included, inside the screen's available area: a dialog bigger
// than the area shows its controls in a scroll area of the area's size, and the window is moved
// from `at` (its frame's top left) as little as it takes.
void QtBackend::fitOnScreen(QDialog* d, const QRect& avail, QPoint at) {
  auto* dlg = static_cast<KitDialog*>(d);
  const QRect frame = dlg->frameGeometry();
  const QMargins edge(dlg->geometry().left() - frame.left(), dlg->geometry().top() - frame.top(),
                      frame.right() - dlg->geometry().right(), frame.bottom() - dlg->geometry().bottom());
  const QSize room = avail.size().shrunkBy(edge);
  QSize size = dlg->size();
  if ((size.width() > room.width() || size.height() > room.height()) && room.isValid()) {
    if (!dlg->scroll) {
      auto* outer = static_cast<QBoxLayout*>(dlg->layout());
      dlg->scroll = new QScrollArea(dlg);
      dlg->scroll->setFrameShape(QFrame::NoFrame);
      dlg->scroll->setWidgetResizable(true);
      outer->removeWidget(dlg->body);
      dlg->scroll->setWidget(dlg->body);
      outer->addWidget(dlg->scroll);
    }
    // The controls at their size, with room for the scroll bars they need, up to the screen's.
    const int bar = dlg->scroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const QSize want = dlg->body->sizeHint().expandedTo(dlg->body->minimumSizeHint());
    size = QSize(std::min(room.width(), want.width() + (want.height() > room.height() ? bar : 0)),
                 std::min(room.height(), want.height() + (want.width() > room.width() ? bar : 0)));
    dlg->scroll->setMinimumSize(0, 0);
    dlg->setMinimumSize(0, 0);
    dlg->resize(size);
  }
  placeOnScreen(dlg, avail, at);
}

void QtBackend::dialogHide(core::DialogState& d) {
  if (auto* dlg = static_cast<KitDialog*>(d.view)) {
    dlg->updating = true;
    dlg->hide();
    dlg->updating = false;
  }
  if (root_ && root_->isVisible()) root_->activateWindow();
}

void QtBackend::dialogDestroy(core::DialogState& d) {
  if (auto* dlg = static_cast<KitDialog*>(d.view)) {
    dlg->updating = true;
    dlg->hide();
    dlg->deleteLater();
  }
  d.view = nullptr;
  for (auto& [id, f] : d.fields) f.view = nullptr;
  for (auto it = swatches_.begin(); it != swatches_.end();) {
    if (it->first / 100000 == d.id) it = swatches_.erase(it);
    else ++it;
  }
}

void QtBackend::dialogFocus(core::DialogState& d, int field) {
  if (QWidget* w = fieldWidget(d, field)) {
    auto* dlg = static_cast<KitDialog*>(d.view);
    dlg->updating = true;
    w->setFocus();
    // The keys go to the dialog again (a message box over it gave them to the root window).
    if (dlg->isVisible() && !dlg->isActiveWindow()) dlg->activateWindow();
    dlg->updating = false;
  }
}

void QtBackend::dialogTitle(core::DialogState& d) {
  auto* dlg = static_cast<KitDialog*>(d.view);
  if (!dlg) return;
  dlg->setWindowTitle(qs(d.title));
  if (!dlg->isVisible()) return;
  // A title given while the dialog is up: it widens, and stays on the screen.
  const QRect avail = dlg->screen() ? dlg->screen()->availableGeometry() : QRect(0, 0, 1024, 768);
  const int was = dlg->width();
  dlg->updating = true;
  fitTitle(dlg, avail);
  if (dlg->width() != was) placeOnScreen(dlg, avail, dlg->frameGeometry().topLeft());
  dlg->updating = false;
}

namespace {

// While a box or a file selection runs Qt's own modal loop the kit takes no events, so the
// program's input poll runs from a timer (only when the program has one).
class PollWhileModal {
 public:
  PollWhileModal() {
    if (!core::state().inputPoll) return;
    QObject::connect(&timer_, &QTimer::timeout, [] { core::runInputPoll(); });
    timer_.start(kPollMs);
  }

 private:
  static constexpr int kPollMs = 20;
  QTimer timer_;
};

// Qt's message box wraps its text at a width of its own choosing, breaking a line after a slash
// or a hyphen where it has no blank. Each time the box has sized itself (as it is shown, and at
// every layout request), it is widened, where the screen has room, until its widest line
// without blanks, a path on a line of its own, fits.
class KitMessageBox : public QMessageBox {
 public:
  using QMessageBox::QMessageBox;

 protected:
  void showEvent(QShowEvent* e) override {
    QMessageBox::showEvent(e);
    centre_ = x() + width() / 2;
    widen();
  }
  bool event(QEvent* e) override {
    const bool done = QMessageBox::event(e);
    if (e->type() == QEvent::LayoutRequest && isVisible()) widen();
    return done;
  }

 private:
  void widen() {
    auto* label = findChild<QLabel*>("qt_msgbox_label");
    if (!label || !label->wordWrap() || !layout()) return;
    layout()->activate();
    int widest = 0;
    for (const QString& l : text().split('\n')) {
      const QString t = l.trimmed();
      if (!t.contains(' ')) widest = std::max(widest, label->fontMetrics().horizontalAdvance(t));
    }
    const int room = screen() ? screen()->availableGeometry().width() : 1024;
    const int w = std::min(width() + widest + 2 - label->contentsRect().width(), room);
    if (w <= width()) return;
    setFixedSize(w, layout()->totalHeightForWidth(w));
    layout()->activate();
    move(centre_ - w / 2, y());  // where Qt centred it
  }

  int centre_ = 0;
};

}  // namespace

int QtBackend::messageBox(int buttons, int icon, const std::string& text, const std::string& title, int def) {
  app();
  KitMessageBox box(root_);
  box.setWindowTitle(qs(title));
  box.setText(lines(text));
  static const QMessageBox::Icon icons[] = {QMessageBox::NoIcon, QMessageBox::Critical, QMessageBox::Question,
                                            QMessageBox::Warning, QMessageBox::Information};
  box.setIcon(icons[icon >= 1 && icon <= 4 ? icon : 0]);
  using SB = QMessageBox::StandardButton;
  std::vector<SB> set;
  switch (buttons) {
    case BoxOkCancel: set = {SB::Ok, SB::Cancel}; break;
    case BoxRetryCancel: set = {SB::Retry, SB::Cancel}; break;
    case BoxYesNo: set = {SB::Yes, SB::No}; break;
    case BoxYesNoCancel: set = {SB::Yes, SB::No, SB::Cancel}; break;
    case BoxAbortRetryIgnore: set = {SB::Abort, SB::Retry, SB::Ignore}; break;
    default: set = {SB::Ok}; break;
  }
  for (SB b : set) box.addButton(b);
  box.setDefaultButton(set[static_cast<std::size_t>(def - 1)]);
  box.setEscapeButton(set.back());
  endPainter();
  PollWhileModal poll;
  box.exec();
  QAbstractButton* clicked = box.clickedButton();
  for (std::size_t i = 0; i < set.size(); ++i)
    if (clicked == box.button(set[i])) return static_cast<int>(i) + 1;
  return static_cast<int>(set.size());
}

bool QtBackend::selectFile(int flags, std::string& path, const std::string& filter, const std::string& title) {
  app();
  // "description|pattern|description|pattern|" becomes Qt's "description (pattern)" list; the
  // patterns are offered in both cases so that they match case-blind.
  QStringList filters;
  QStringList parts = qs(filter).split('|');
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QString desc = parts[i].trimmed(), pat = parts[i + 1].trimmed();
    if (desc.isEmpty() && pat.isEmpty()) continue;
    QStringList pats;
    for (const QString& p : pat.split(';', Qt::SkipEmptyParts)) {
      pats << p.trimmed();
      if (p.trimmed() != "*.*") {
        if (p.toLower() != p) pats << p.trimmed().toLower();
        if (p.toUpper() != p) pats << p.trimmed().toUpper();
      }
    }
    QString shown = desc;
    shown.remove(QRegularExpression("\\s*\\(.*\\)\\s*$"));
    filters << shown + " (" + pats.join(' ') + ")";
  }
  QFileDialog dlg(root_, qs(title));
  dlg.setNameFilters(filters);
  dlg.setOption(QFileDialog::DontUseNativeDialog, true);
  bool save = flags & FileSave;
  dlg.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dlg.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  if (save && !(flags & FileConfirmOverwrite)) dlg.setOption(QFileDialog::DontConfirmOverwrite, true);
  std::string preset = path;
  while (!preset.empty() && preset.back() == ' ') preset.pop_back();
  if (!preset.empty()) dlg.selectFile(qs(preset));
  endPainter();
  // The details view, with its Size, Type and Date columns whole beside the names: the dialog
  // widens for them as far as the screen allows. Qt centres it on its owner inside the screen.
  dlg.setViewMode(QFileDialog::Detail);
  dlg.adjustSize();
  if (dlg.layout()) dlg.layout()->activate();
  if (auto* tree = dlg.findChild<QTreeView*>("treeView")) {
    QHeaderView* head = tree->header();
    for (int col = 1; col < head->count(); ++col)
      if (!head->isSectionHidden(col)) head->resizeSection(col, std::max(head->sectionSize(col), head->sectionSizeHint(col)));
    const int need = head->length() + 2 * tree->frameWidth() + tree->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    QScreen* screen = root_ && root_->isVisible() ? root_->screen() : QGuiApplication::primaryScreen();
    const QRect avail = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    if (need > tree->width()) dlg.resize(std::min(dlg.width() + need - tree->width(), avail.width() - 16), dlg.height());
  }
  PollWhileModal poll;
  if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return false;
  path = ss(dlg.selectedFiles().front());
  return true;
}

}  // namespace kit::qt
