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

// A grid shows up to 20 rows without scrolling.
void fitGridHeight(QTableWidget* t) {
  t->setMinimumHeight(std::min(t->rowCount(), 20) * t->verticalHeader()->defaultSectionSize() +
                      t->property("kitHeadHeight").toInt());
}

core::DialogState* dialogOf(int id) {
  auto& ds = state().dialogs;
  auto it = ds.find(id);
  return it == ds.end() ? nullptr : it->second.get();
}

// How long after a dialog is shown its moves are the window manager's placing it.
constexpr qint64 kSettleMs = 500;

class KitDialog : public QDialog {
 public:
  KitDialog(int id, QWidget* parent) : QDialog(parent), id_(id) {}
  std::map<int, QWidget*> widgets;
  std::map<int, QButtonGroup*> groups;
  std::map<int, QWidget*> holders;  // check boxes and radio buttons with a wrapped text beside them
  QWidget* body = nullptr;           // the controls; inside a scroll area when the screen is too small
  QScrollArea* scroll = nullptr;
  bool updating = false;
  QElapsedTimer sinceShown;  // since the kit last showed the dialog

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

class Swatch : public QWidget {
 public:
  explicit Swatch(QWidget* parent) : QWidget(parent) { setMinimumSize(40, 20); }
  QColor colour = Qt::white;

 protected:
  void paintEvent(QPaintEvent*) override;
};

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

void tag(QWidget* w, int dialog, int field) {
  w->setProperty("kitDialog", dialog);
  w->setProperty("kitField", field);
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

// Such a text keeps its columns in a fixed-pitch font; any other text takes the dialog's font.
void pitchFor(QWidget* w, const QString& text) {
  const bool fixed = laidOutWithBlanks(text);
  if (fixed == w->property("kitFixedPitch").toBool()) return;
  w->setProperty("kitFixedPitch", fixed);
  w->setFont(fixed ? QFontDatabase::systemFont(QFontDatabase::FixedFont) : QFont());
}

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

}  // namespace

namespace {
std::map<long long, QImage>* gSwatches = nullptr;
}

void Swatch::paintEvent(QPaintEvent*) {
  QPainter p(this);
  QVariant key = property("kitSwatch");
  if (key.isValid() && gSwatches) {
    auto it = gSwatches->find(key.toLongLong());
    if (it != gSwatches->end() && !it->second.isNull()) {
      qtBackend().endPainter();
      p.drawImage(rect(), it->second);
      return;
    }
  }
  p.fillRect(rect(), colour);
  p.setPen(Qt::gray);
  p.drawRect(rect().adjusted(0, 0, -1, -1));
}

// A text area sized to its text: its longest line, wrapped at the largest width, as many lines
// as that takes up to the largest height (then it scrolls).
static void fitText(QLabel* l, QWidget* holder) {
  auto* area = qobject_cast<QScrollArea*>(holder);
  if (!area) return;
  const QFontMetrics fm = l->fontMetrics();
  const int maxWidth = l->property("kitFitWidth").toInt(), maxHeight = l->property("kitFitHeight").toInt();
  int natural = 0;
  for (const QString& line : l->text().split('\n')) natural = std::max(natural, fm.horizontalAdvance(line));
  const QMargins m = l->contentsMargins();
  int width = natural + m.left() + m.right() + 2 * l->margin() + 2;
  if (maxWidth > 0) width = std::min(width, maxWidth);
  // A word longer than the area (a long path) scrolls sideways.
  const bool sideways = l->minimumSizeHint().width() > width;
  area->setHorizontalScrollBarPolicy(sideways ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  int height = l->heightForWidth(sideways ? l->minimumSizeHint().width() : width);
  if (height < 0) height = l->sizeHint().height();
  if (sideways) height += area->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  if (maxHeight > 0 && height > maxHeight) {
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    width += area->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    height = maxHeight;
  } else {
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  }
  area->setMinimumWidth(width);
  area->setFixedHeight(height);
  if (area->window()->isVisible()) area->window()->adjustSize();
}

// The caption of a check box or radio button: on the button, or on the wrapped text beside it.
static void choiceText(KitDialog& dlg, QAbstractButton* b, const core::FieldState& f) {
  const QString t = lines(f.text);
  auto holder = dlg.holders.find(f.id);
  QLabel* beside = holder != dlg.holders.end() ? holder->second->findChild<QLabel*>() : nullptr;
  if (beside) {
    if (beside->text() != t) beside->setText(t);
  } else if (b->text() != t) {
    b->setText(t);
  }
}

// The dialog's title shows whole in its title bar: the dialog is at least as wide as the title in
// a bold face of its font (the window manager's own font is not known) with room beside it for the
// frame's icon and buttons, as far as the screen allows.
static void fitTitle(QDialog* dlg, const QRect& avail) {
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

QWidget* QtBackend::fieldWidget(core::DialogState& d, int id) {
  auto* dlg = static_cast<KitDialog*>(d.view);
  if (!dlg) return nullptr;
  auto it = dlg->widgets.find(id);
  return it == dlg->widgets.end() ? nullptr : it->second;
}

namespace {

// A control as its factory made it: the widget, and what goes into the layout (the widget, or
// a holder around it; nullptr: the widget).
struct Made {
  QWidget* w = nullptr;
  QWidget* place = nullptr;
};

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
  void addControl(Sink& into, const core::ControlRes& c, const Made& m, bool inRow, bool& wide);
};

using Factory = Made (*)(DialogBuild&, const core::ControlRes&, BlockState&);

Made makeGroup(DialogBuild& b, const core::ControlRes& c, BlockState&) {
  auto* g = new QGroupBox(lines(c.text), b.dlg);
  Sink v = blockSink(g, c.cols);
  b.block(v, c.children, false);
  return {g};
}

Made makeTabs(DialogBuild& b, const core::ControlRes& c, BlockState&) {
  auto* t = new QTabWidget(b.dlg);
  for (const auto& page : c.children) {
    auto* pw = new QWidget(t);
    Sink v = blockSink(pw, page.cols);
    b.block(v, page.children, false);
    if (v.grid) v.grid->setRowStretch(v.grid->rowCount(), 1);
    else v.addStretch();
    t->addTab(pw, qs(page.text));
  }
  const int did = b.did, fid = c.id;
  QObject::connect(t, &QTabWidget::currentChanged, [did, fid](int i) {
    if (core::DialogState* ds = dialogOf(did)) core::userTab(*ds, fid, i + 1);
  });
  return {t};
}

// `label` and `text` (a message area; with `fit` it takes the size of its text).
Made makeLabel(DialogBuild& b, const core::ControlRes& c, BlockState&) {
  const bool area = c.kind == ControlKind::Text;
  auto* l = new QLabel(lines(c.text), b.dlg);
  if (area) {
    l->setWordWrap(true);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    if (c.lines && !c.fit) l->setMinimumHeight(l->fontMetrics().lineSpacing() * std::min(c.lines, 30));
  }
  if (c.align == 1) l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  if (c.align == 2) l->setAlignment(Qt::AlignCenter);
  if (!area || !c.fit) return {l};
  // The area takes the size of its text up to its largest size; a longer text scrolls.
  auto* scroll = new QScrollArea(b.dlg);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->viewport()->setAutoFillBackground(false);
  l->setAutoFillBackground(false);
  scroll->setWidget(l);
  l->setProperty("kitFitWidth", c.width > 0 ? c.width * charWidth(l) * 3 / 4 + 12 : 0);
  l->setProperty("kitFitHeight", c.lines > 0 ? c.lines * l->fontMetrics().lineSpacing() : 0);
  if (c.id) b.dlg->holders[c.id] = scroll;
  return {l, scroll};
}

// `edit`, `integer` and `real`: one line of text; numbers right-aligned.
Made makeLineEdit(DialogBuild& b, const core::ControlRes& c, BlockState&) {
  auto* e = new QLineEdit(b.dlg);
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
  return {e};
}

Made makeMultiline(DialogBuild& b, const core::ControlRes& c, BlockState&) {
  auto* e = new QPlainTextEdit(b.dlg);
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
  return {e};
}

// A check box or radio button: the focus moves with the click itself (not with the mouse
// press), so that the click is reported once: as the move of the focus, or as a change of the
// focused control. A text too long for one line wraps beside the button.
Made clickable(DialogBuild& b, const core::ControlRes& c, QAbstractButton* button) {
  const int did = b.did, fid = c.id;
  KitDialog* dlg = b.dlg;
  button->setFocusPolicy(Qt::TabFocus);
  QObject::connect(button, &QAbstractButton::clicked, [did, fid, dlg, button] {
    if (dlg->updating) return;
    core::DialogState* ds = dialogOf(did);
    if (!ds) return;
    const bool changed = button->property("kitToggled").toBool();
    button->setProperty("kitToggled", false);
    core::userClicks(*ds, fid, changed);
    dlg->updating = true;
    button->setFocus(Qt::MouseFocusReason);
    dlg->updating = false;
  });
  QString text = button->text();
  if (button->fontMetrics().horizontalAdvance(text) <= kWrapChars * button->fontMetrics().averageCharWidth()) return {button};
  button->setText(QString());
  auto* holder = new QWidget(dlg);
  auto* h = new QHBoxLayout(holder);
  h->setContentsMargins(0, 0, 0, 0);
  h->setSpacing(button->style()->pixelMetric(c.kind == ControlKind::Radio ? QStyle::PM_RadioButtonLabelSpacing
                                                                          : QStyle::PM_CheckBoxLabelSpacing));
  h->addWidget(button, 0, Qt::AlignTop);
  auto* label = new ButtonText(text, button, holder);
  label->setMinimumWidth(std::min(button->fontMetrics().horizontalAdvance(text),
                                  kWrapChars * 2 / 3 * button->fontMetrics().averageCharWidth()));
  h->addWidget(label, 1);
  if (c.id) dlg->holders[c.id] = holder;
  return {button, holder};
}

Made makeCheck(DialogBuild& b, const core::ControlRes& c, BlockState&) {
  const core::FieldState* f = c.id ? b.d.field(c.id) : nullptr;
  // The caption the program gave before the dialog was first shown, else the resource's.
  auto* box = new QCheckBox(lines(f ? f->text : c.text), b.dlg);
  const int did = b.did, fid = c.id;
  KitDialog* dlg = b.dlg;
  QObject::connect(box, &QCheckBox::toggled, [did, fid, dlg, box](bool on) {
    if (dlg->updating) return;
    core::DialogState* ds = dialogOf(did);
    if (core::FieldState* fs = ds ? ds->field(fid) : nullptr) fs->check = on;
    box->setProperty("kitToggled", true);
  });
  return clickable(b, c, box);
}

Made makeRadio(DialogBuild& b, const core::ControlRes& c, BlockState& block) {
  const core::FieldState* f = c.id ? b.d.field(c.id) : nullptr;
  auto* button = new QRadioButton(lines(f ? f->text : c.text), b.dlg);
  if (!block.radios || c.firstRadio) {
    block.radios = new QButtonGroup(b.dlg);
    block.radios->setExclusive(true);
  }
  block.radios->addButton(button);
  if (f) b.dlg->groups[f->group] = block.radios;
  const int did = b.did, fid = c.id;
  KitDialog* dlg = b.dlg;
  QObject::connect(button, &QRadioButton::toggled, [did, fid, dlg, button](bool on) {
    if (dlg->updating) return;
    core::DialogState* ds = dialogOf(did);
    core::FieldState* fs = ds ? ds->field(fid) : nullptr;
    if (!fs) return;
    fs->check = on;
    if (on) button->setProperty("kitToggled", true);
  });
  return clickable(b, c, button);
}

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

Made makeList(DialogBuild& b, const core::ControlRes& c, BlockState&) {
  auto* l = new QListWidget(b.dlg);
  if (c.lines) l->setMinimumHeight(l->fontMetrics().lineSpacing() * std::min(c.lines, 40) + 8);
  QFont mono("Monospace");
  mono.setStyleHint(QFont::TypeWriter);
  l->setFont(mono);
  followSelection(b, c, l, &QListWidget::currentRowChanged);
  return {l};
}

Made makeCombo(DialogBuild& b, const core::ControlRes& c, BlockState&) {
  auto* cb = new QComboBox(b.dlg);
  followSelection(b, c, cb, &QComboBox::currentIndexChanged);
  return {cb};
}

Made makeButton(DialogBuild& b, const core::ControlRes& c, BlockState&) {
  auto* button = new QPushButton(qs(c.text), b.dlg);
  button->setDefault(c.isDefault);
  button->setAutoDefault(c.isDefault);
  // Room around the text, and one width for the short ones (OK, Cancel, Help).
  button->setMinimumWidth(
      std::max(80, button->fontMetrics().horizontalAdvance(button->text().remove('&')) + 2 * charWidth(button)));
  const int did = b.did, fid = c.id;
  QObject::connect(button, &QPushButton::clicked, [did, fid] {
    if (core::DialogState* ds = dialogOf(did)) core::userPushes(*ds, fid);
  });
  return {button};
}

Made makeGrid(DialogBuild& b, const core::ControlRes& c, BlockState&) {
  const core::DialogState& d = b.d;
  // The rows the program gave the grid before it was shown.
  const core::FieldState* gf = b.d.field(c.id);
  const int rows = gf ? gf->rows : c.rows;
  auto* t = new QTableWidget(rows, c.cols, b.dlg);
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
  const int frame = 2 * t->frameWidth();
  t->setProperty("kitHeadHeight", (anyHead ? t->horizontalHeader()->sizeHint().height() : 0) + frame);
  fitGridHeight(t);
  return {t};
}

Made makeSwatch(DialogBuild& b, const core::ControlRes&, BlockState&) { return {new Swatch(b.dlg)}; }

// The factory of each kind of control; rows are laid out by the block itself, pages by their tabs.
Factory factoryOf(ControlKind kind) {
  switch (kind) {
    case ControlKind::Group: return makeGroup;
    case ControlKind::Tabs: return makeTabs;
    case ControlKind::Label:
    case ControlKind::Text: return makeLabel;
    case ControlKind::Edit:
    case ControlKind::Integer:
    case ControlKind::Real: return makeLineEdit;
    case ControlKind::Multiline: return makeMultiline;
    case ControlKind::Check: return makeCheck;
    case ControlKind::Radio: return makeRadio;
    case ControlKind::List: return makeList;
    case ControlKind::Combo: return makeCombo;
    case ControlKind::Button: return makeButton;
    case ControlKind::Grid: return makeGrid;
    case ControlKind::Swatch: return makeSwatch;
    case ControlKind::Row:
    case ControlKind::Page: return nullptr;
  }
  return nullptr;
}

// The controls of a block, stacked (or in a row), each made by the factory of its kind.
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
    const Factory make = factoryOf(c.kind);
    const Made m = make ? make(*this, c, state) : Made{};
    if (m.w) addControl(into, c, m, inRow, wide);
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

// A made control into its block: its least width, its tags, and its share of a row's width.
void DialogBuild::addControl(Sink& into, const core::ControlRes& c, const Made& m, bool inRow, bool& wide) {
  QWidget* w = m.w;
  QWidget* place = m.place ? m.place : w;
  if (c.width > 0 && c.kind == ControlKind::List) {
    // Lists show fixed-pitch lines: width= characters of them beside the scroll bar.
    auto* l = static_cast<QListWidget*>(w);
    w->setProperty("kitWidth", c.width * l->fontMetrics().horizontalAdvance('0') + 2 * l->frameWidth() + 8 +
                                   l->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
  } else if (c.width > 0 && !c.fit) {
    w->setProperty("kitWidth", c.width * charWidth(w) * 3 / 4 + 12);
  }
  if (w->property("kitWidth").isValid()) w->setMinimumWidth(w->property("kitWidth").toInt());
  if (c.id) {
    tag(w, did, c.id);
    if (!dlg->widgets.count(c.id)) dlg->widgets[c.id] = w;
  }
  if (inRow) {
    if (widens(c.kind) || place != w) wide = true;
    else w->setSizePolicy(QSizePolicy::Maximum, w->sizePolicy().verticalPolicy());
    into.add(place, widens(c.kind) || place != w ? 1 : 0);
  } else {
    into.add(place, 1);
  }
}

}  // namespace

QDialog* QtBackend::buildDialog(core::DialogState& d) {
  gSwatches = &swatches_;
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
  // Nothing but push buttons takes Enter as a push of the default button.
  for (auto& [id, w] : dlg->widgets) {
    if (auto* cell = qobject_cast<QTableWidget*>(w)) cell->setProperty("kitField", id);
  }
  d.view = dlg;
  for (auto& [id, f] : d.fields) fieldUpdated(d, f);
  // Swatches drawn into before the dialog was first shown show that drawing.
  for (auto& [id, w] : dlg->widgets)
    if (dynamic_cast<Swatch*>(w) && swatches_.count(d.id * 100000LL + id)) w->setProperty("kitSwatch", d.id * 100000LL + id);
  return dlg;
}

void QtBackend::fieldUpdated(core::DialogState& d, core::FieldState& f) {
  auto* dlg = static_cast<KitDialog*>(d.view);
  if (!dlg) return;
  auto it = dlg->widgets.find(f.id);
  if (it == dlg->widgets.end()) return;
  QWidget* w = it->second;
  dlg->updating = true;
  QSignalBlocker block(w);
  if (auto* l = qobject_cast<QLabel*>(w)) {
    l->setText(lines(f.text));
    if (l->wordWrap()) pitchFor(l, l->text());
    if (l->property("kitFitWidth").isValid()) fitText(l, dlg->holders[f.id]);
  } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
    if (e->text() != qs(f.text)) e->setText(qs(f.text));
    e->setReadOnly(f.readOnly);
  } else if (auto* m = qobject_cast<QPlainTextEdit*>(w)) {
    QString t = lines(f.text);
    if (m->toPlainText() != t) m->setPlainText(t);
    pitchFor(m, t);
    // A text laid out in columns shows its longest line whole beside the scroll bar.
    int least = 0;
    if (m->property("kitFixedPitch").toBool()) {
      for (const QString& line : t.split('\n')) least = std::max(least, m->fontMetrics().horizontalAdvance(line));
      least += 2 * m->frameWidth() + 2 * static_cast<int>(m->document()->documentMargin()) + 4 +
               m->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    }
    m->setProperty("kitTextWidth", least);
    m->setMinimumWidth(std::max(m->property("kitWidth").toInt(), least));
  } else if (auto* r = qobject_cast<QRadioButton*>(w)) {
    QButtonGroup* g = r->group();
    if (g) g->setExclusive(false);
    r->setChecked(f.check != 0);
    if (g) g->setExclusive(true);
    choiceText(*dlg, r, f);
  } else if (auto* c = qobject_cast<QCheckBox*>(w)) {
    c->setChecked(f.check != 0);
    choiceText(*dlg, c, f);
  } else if (auto* l = qobject_cast<QListWidget*>(w)) {
    l->clear();
    for (const auto& i : f.items) l->addItem(qs(i));
    l->setCurrentRow(f.sel - 1);
  } else if (auto* cb = qobject_cast<QComboBox*>(w)) {
    cb->clear();
    for (const auto& i : f.items) cb->addItem(qs(i));
    cb->setCurrentIndex(f.sel - 1);
  } else if (auto* b = qobject_cast<QPushButton*>(w)) {
    if (!f.text.empty()) b->setText(qs(f.text));
  } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
    g->setTitle(lines(f.text));
  } else if (auto* t = qobject_cast<QTabWidget*>(w)) {
    t->setCurrentIndex(f.page - 1);
  } else if (auto* t = qobject_cast<QTableWidget*>(w)) {
    if (t->rowCount() != f.rows) {
      const int had = t->rowCount();
      t->setRowCount(f.rows);
      for (int r = had; r < f.rows; ++r)
        for (int c = 0; c < f.cols; ++c) t->setItem(r, c, new QTableWidgetItem());
      fitGridHeight(t);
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
  } else if (auto* s = dynamic_cast<Swatch*>(w)) {
    s->colour = QColor(f.swatch.r, f.swatch.g, f.swatch.b);
    s->setProperty("kitSwatch", QVariant());
    s->update();
  }
  w->setEnabled(f.enabled);
  w->setVisible(f.visible);
  auto holder = dlg->holders.find(f.id);
  if (holder != dlg->holders.end()) {
    holder->second->setEnabled(f.enabled);
    holder->second->setVisible(f.visible);
  }
  dlg->updating = false;
}

// The focus moved between widgets: a move from one control of a dialog to another is the user's
// (reported), unless the kit itself is changing the dialog (showing it, a put call, setFocus).
void QtBackend::focusMoved(QWidget* from, QWidget* to) {
  auto fieldOf = [](QWidget* w, int& dialog) {
    for (; w; w = w->parentWidget()) {
      QVariant f = w->property("kitField");
      if (f.isValid()) {
        dialog = w->property("kitDialog").toInt();
        return f.toInt();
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
  for (auto& [id, w] : dlg->widgets) {
    QVariant least = w->property("kitWidth");
    if (least.isValid())
      w->setMinimumWidth(std::max({least.toInt(), w->property("kitTextWidth").toInt(), w->minimumSizeHint().width()}));
  }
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
  static long long shown = 0;
  dlg->setProperty("kitRaised", ++shown);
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

}  // namespace

int QtBackend::messageBox(int buttons, int icon, const std::string& text, const std::string& title, int def) {
  app();
  QMessageBox box(root_);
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
