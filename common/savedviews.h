// The two saved views "QVZOOM01.TMP" and "QVZOOM02.TMP" in the current folder, shared by the
// plot viewer and the editor: one free-format record of four reals, minimum X, maximum X,
// minimum Y, maximum Y.
#pragma once
#include <string>

#include "common/viewwindow.h"

namespace common {

constexpr int kSavedViewUnit = 91;

// "QVZOOM01.TMP" for view 1, "QVZOOM02.TMP" for view 2.
std::string SavedViewFile(int which);

// Writes the view into the file (created or overwritten); false when it cannot be written, after
// a box that names the file and why (a FIFO or device in its place is refused, not waited on).
bool SaveView(const std::string& path, const ViewWindow& v);

enum class ViewFileStatus {
  Ok,
  Missing,   // no such file
  Unusable,  // not four numbers, not finite, a minimum not below its maximum
};
// Reads a saved view. Only a usable view is stored into v; otherwise v is left as it was.
ViewFileStatus RetrieveView(const std::string& path, ViewWindow& v);

}  // namespace common
