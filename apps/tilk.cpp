// TILK: the interactive digitizer and pit-design editor.
#include "digitizer/install.h"
#include "editing/install.h"
#include "editor/mainprogram.h"
#include "kit/window.h"
#include "pitdesign/install.h"

int main(int argc, char** argv) {
  kit::start(argc, argv, "tilk");
  // The folders above the editor register their commands and services; the main routine then
  // adds the editor's own and stand-ins where nothing was registered.
  editing::InstallEditing();
  digitizer::InstallDigitizer();
  pitdesign::InstallPitDesign();
  return kit::finish(editor::MainProgram());
}
