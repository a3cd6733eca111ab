// vt-demo FOLDER: lays the demo project out in FOLDER.
#include <cstdio>
#include <filesystem>

#include "demo/demo.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: vt-demo FOLDER\n");
    return 2;
  }
  std::filesystem::create_directories(argv[1]);
  demo::writeProject(argv[1]);
  demo::writePlots(argv[1]);
  demo::writeConverterAnswers(argv[1]);
  demo::writeDisplays(argv[1]);
  demo::writePitDesignTest(argv[1]);
  demo::writeBackgroundPlot(argv[1]);
  demo::writePhases(argv[1]);
  demo::writeSwitchbackRoad(argv[1]);
  demo::writeDumpDesignTest(argv[1]);
  demo::writeDxfMap(argv[1]);
  demo::writeReserveSetups(argv[1]);
  demo::writeReserveContours(argv[1]);
  return 0;
}
