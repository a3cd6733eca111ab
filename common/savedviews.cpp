/*
 * Writes and reads a view as one free-format line of four reals, XMin, XMax, YMin, YMax, through
 * unit 91, or the first free unit from 10 when 91 is open. SaveView reports a failed write in a
 * box; RetrieveView stays silent and returns Missing or Unusable instead.
 */
#include "common/savedviews.h"

#include <cerrno>
#include <cmath>

#include "kit/msgbox.h"
#include "runtime/freefmt.h"
#include "runtime/iostat.h"
#include "runtime/paths.h"
#include "runtime/units.h"

namespace common {

std::string SavedViewFile(int which) { return which == 2 ? "QVZOOM02.TMP" : "QVZOOM01.TMP"; }

bool SaveView(const std::string& path, const ViewWindow& v) {
  int unit = kSavedViewUnit;
  if (rt::unitOpen(unit)) unit = rt::firstFreeUnit(10);
  if (unit < 0) return false;
  auto refused = [&](const std::string& why) {
    kit::messageBox(kit::BoxOk, kit::IconExclamation,
                    "The view is not saved: " + path + " could not be written (" + why + ", in the folder " +
                        rt::folderOf(path) + ").",
                    "View Not Saved", 1);
    return false;
  };
  errno = 0;
  if (const int st = rt::openUnit(unit, path, rt::FileStatus::Unknown); st != rt::kOk)
    return refused(rt::whyNotOpened(st, path, errno));
  std::string line = rt::writeFree({v.ViewXMin, v.ViewXMax, v.ViewYMin, v.ViewYMax});
  errno = 0;
  bool ok = rt::writeLine(unit, line) == rt::kOk;
  // The close comes first in the expression, so the unit is closed even after a failed write, and
  // a failed close also fails the save.
  ok = rt::closeUnit(unit) == rt::kOk && ok;
  if (!ok) return refused(rt::whyNotWritten(path, errno));
  return true;
}

ViewFileStatus RetrieveView(const std::string& path, ViewWindow& v) {
  if (!rt::pathExists(path)) return ViewFileStatus::Missing;
  int unit = kSavedViewUnit;
  if (rt::unitOpen(unit)) unit = rt::firstFreeUnit(10);
  if (unit < 0) return ViewFileStatus::Unusable;
  // A file that exists but cannot be opened is reported as Missing too.
  if (rt::openUnit(unit, path, rt::FileStatus::Old) != rt::kOk) return ViewFileStatus::Missing;
  // NaN starting values make any value that readFree leaves unset fail the finite check.
  float xmin = NAN, xmax = NAN, ymin = NAN, ymax = NAN;
  int st = rt::readFree(unit, {xmin, xmax, ymin, ymax});
  rt::closeUnit(unit);
  if (st != rt::kOk) return ViewFileStatus::Unusable;
  // A view must be a finite rectangle of some size: the drawing divides by its spans.
  for (float f : {xmin, xmax, ymin, ymax})
    if (!std::isfinite(f)) return ViewFileStatus::Unusable;
  if (!(xmin < xmax) || !(ymin < ymax)) return ViewFileStatus::Unusable;
  // Finite ends can still give an infinite span, e.g. xmin = -3e38 and xmax = 3e38.
  if (!std::isfinite(xmax - xmin) || !std::isfinite(ymax - ymin)) return ViewFileStatus::Unusable;
  v = {xmin, ymin, xmax, ymax};
  return ViewFileStatus::Ok;
}

}  // namespace common
