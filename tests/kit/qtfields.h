// The widgets the Qt kit made for a dialog and its fields, found through the kit's dialog state.
#pragma once
#include <QDialog>
#include <QWidget>
#include <map>

#include "kit/core/core.h"

namespace kit_test {

// The dialog's window (nullptr while it is not loaded or not made).
inline QDialog* dialogWindow(int dialog) {
  auto& ds = kit::core::state().dialogs;
  auto it = ds.find(dialog);
  return it == ds.end() ? nullptr : static_cast<QDialog*>(it->second->view);
}

// The widget of each field of the dialog that has one, by field number.
inline std::map<int, QWidget*> fieldWidgets(int dialog) {
  std::map<int, QWidget*> out;
  auto& ds = kit::core::state().dialogs;
  auto it = ds.find(dialog);
  if (it == ds.end()) return out;
  for (const auto& [id, f] : it->second->fields)
    if (f.view) out[id] = static_cast<QWidget*>(f.view);
  return out;
}

inline QWidget* fieldWidget(int dialog, int field) {
  const std::map<int, QWidget*> all = fieldWidgets(dialog);
  auto it = all.find(field);
  return it == all.end() ? nullptr : it->second;
}

}  // namespace kit_test
