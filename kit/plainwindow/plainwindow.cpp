// The floor of a program's start for the benchmarks: a plain Qt window with a menu bar of 8
// menus of 12 items, a tool bar and a status bar, shown maximised; it ends as soon as its drawing
// area has been painted once.
#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QPainter>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QWidget>

namespace {

class Area : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter(this).fillRect(rect(), Qt::white);
    if (!painted_) QTimer::singleShot(0, qApp, &QApplication::quit);
    painted_ = true;
  }

 private:
  bool painted_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QMainWindow window;
  for (int m = 1; m <= 8; ++m) {
    QMenu* menu = window.menuBar()->addMenu(QString("Menu %1").arg(m));
    for (int i = 1; i <= 12; ++i) menu->addAction(QString("Item %1.%2").arg(m).arg(i));
  }
  QToolBar* tools = window.addToolBar("Tools");
  for (int i = 1; i <= 8; ++i) tools->addAction(QString("Tool %1").arg(i));
  window.statusBar()->showMessage("Ready");
  window.setCentralWidget(new Area);
  window.showMaximized();
  return app.exec();
}
