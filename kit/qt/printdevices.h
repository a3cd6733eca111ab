// The paint devices of printing and SVG output (internal to kit/). They come from a module of
// their own (lib/libvt_kit_qtprint.so), which links Qt's print support and SVG libraries: a
// program loads those the first time it prints, opens the printer dialog or writes an SVG, not
// at every start.
#pragma once
#include <QPageSize>
#include <QRectF>
#include <QSize>
#include <QString>
#include <memory>

class QIODevice;
class QPagedPaintDevice;
class QPaintDevice;
class QWidget;

namespace kit::qt {

class PrintDevices {
 public:
  // A high-resolution printer (the default one when the name is empty) on that paper; nullptr
  // when the printer is not valid.
  virtual std::unique_ptr<QPagedPaintDevice> printer(const QString& name, const QPageSize& paper, bool landscape) = 0;
  // What the printer can print on that paper, in points (empty when it does not say).
  virtual QRectF printerPaintRect(const QString& name, const QPageSize& paper, bool landscape) = 0;
  // The system's printer dialog: true and the printer chosen, or false when it was cancelled.
  virtual bool choosePrinter(QWidget* parent, QString& name) = 0;
  // One SVG page of `size` dots at `dpi`, whose view box is the whole page, written into `out`
  // (open for writing).
  virtual std::unique_ptr<QPaintDevice> svgPage(QIODevice* out, QSize size, int dpi) = 0;

 protected:
  ~PrintDevices() = default;
};

// The module's devices, loaded at the first call. When the module cannot be loaded the call
// gives nullptr (the next call tries again), after a box that names it and says why unless
// `quiet` (a question whose answer has a fallback, before the print that reports it).
PrintDevices* printDevices(bool quiet = false);

}  // namespace kit::qt
