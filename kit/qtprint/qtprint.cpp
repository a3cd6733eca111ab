// The print and SVG devices of the Qt kit, a module of their own (see kit/qt/printdevices.h).
#include <QPrintDialog>
#include <QPrinter>
#include <QSvgGenerator>

#include "kit/qt/printdevices.h"

namespace kit::qt {

namespace {

class QtPrintDevices final : public PrintDevices {
 public:
  std::unique_ptr<QPagedPaintDevice> printer(const QString& name, const QPageSize& paper, bool landscape) override {
    auto pr = std::make_unique<QPrinter>(QPrinter::HighResolution);
    if (!name.isEmpty()) pr->setPrinterName(name);
    pr->setPageSize(paper);
    pr->setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    if (!pr->isValid()) return nullptr;
    return pr;
  }

  QRectF printerPaintRect(const QString& name, const QPageSize& paper, bool landscape) override {
    QPrinter pr;
    if (!name.isEmpty()) pr.setPrinterName(name);
    pr.setPageSize(paper);
    pr.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    return pr.pageLayout().paintRect(QPageLayout::Point);
  }

  bool choosePrinter(QWidget* parent, QString& name) override {
    QPrinter pr;
    QPrintDialog pd(&pr, parent);
    if (pd.exec() != QDialog::Accepted) return false;
    name = pr.printerName();
    return true;
  }

  std::unique_ptr<QPaintDevice> svgPage(QIODevice* out, QSize size, int dpi) override {
    auto svg = std::make_unique<QSvgGenerator>();
    svg->setOutputDevice(out);
    svg->setSize(size);
    svg->setViewBox(QRect(QPoint(0, 0), size));
    svg->setResolution(dpi);
    return svg;
  }
};

}  // namespace

}  // namespace kit::qt

// The entry that the Qt module looks up the first time it prints or writes an SVG.
extern "C" __attribute__((visibility("default"))) kit::qt::PrintDevices* vt_kit_qtprint_devices() {
  static kit::qt::QtPrintDevices devices;
  return &devices;
}
