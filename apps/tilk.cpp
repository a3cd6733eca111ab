// TILK: the interactive digitizer and pit-design editor.
#include "digitizer/install.h"
#include "editing/install.h"
#include "editor/mainprogram.h"
#include "editor/registry.h"
#include "kit/window.h"
#include "pitdesign/install.h"

int main(int argc, char** argv) {
  kit::start(argc, argv, "tilk");
  // The editor's own commands first, so that the folders above it can replace its stand-ins.
  editor::InstallEditorCommands();
  editing::InstallEditing();
  digitizer::InstallDigitizer();
  pitdesign::InstallPitDesign();
  return kit::finish(editor::MainProgram());
}
