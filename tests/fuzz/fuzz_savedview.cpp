// A saved view "QVZOOM01.TMP" of the viewer and the editor.
#include "fuzzing.h"
#include "common/savedviews.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::begin();
  fuzzing::writeFile("QVZOOM01.TMP", data, size);
  common::ViewWindow v;
  common::RetrieveView("QVZOOM01.TMP", v);
  fuzzing::end();
  return 0;
}
