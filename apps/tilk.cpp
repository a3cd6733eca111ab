// TILK: the interactive digitizer and pit-design editor.
#include <cstdio>
#include <string_view>

#include "digitizer/install.h"
#include "editing/install.h"
#include "editor/mainprogram.h"
#include "kit/window.h"
#include "pitdesign/install.h"

namespace {

constexpr const char* kUsage =
    "TILK, the digitizer and pit-design editor\n"
    "Usage: tilk [FL=DOPITS] [FL=DOTIES] [IX=x] [IY=y]\n"
    "  (no FL=)   plain digitizing with the answer file PLYDIG.ANS\n"
    "  FL=DOPITS  pit design with the answer file PITDIG.ANS\n"
    "  FL=DOTIES  tie mode with the tie line database JQTIELINE.DAT\n"
    "  IX=, IY=   place the window\n"
    "Start it in a project folder (project control file VK6X0000.PCF, map catalogue VK6X0000.NMS,\n"
    "answer file); vt-demo FOLDER lays out a starter project. It needs a display (DISPLAY or\n"
    "WAYLAND_DISPLAY), or KIT_PLAYBACK for an unattended run.\n";

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::string_view(argv[i]) == "--help") {
      std::fputs(kUsage, stdout);
      std::printf("Window system module: %s\n", kit::windowModule().c_str());
      return 0;
    }
  kit::start(argc, argv, "tilk");
  // The folders above the editor register their commands and services; the main routine then
  // adds the editor's own and stand-ins where nothing was registered.
  editing::InstallEditing();
  digitizer::InstallDigitizer();
  pitdesign::InstallPitDesign();
  return kit::finish(editor::MainProgram());
}
