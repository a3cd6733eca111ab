// First cut of the output commands: the scale is 1.0 and the other commands do nothing yet.
#include "viewer/output.h"

namespace viewer {

void READSC(float& scale, int, bool& skip) {
  scale = 1.0f;
  skip = false;
}
void HCPLOT(float, float, float, float, int, bool) {}
void READALIGN(int&, int&, float&, float&, float&, float&, bool) {}
void SaveImageAsBitmap() {}
void SaveScreenBeforePrint() {}
void ConvertCurrentPlot(int) {}

}  // namespace viewer
