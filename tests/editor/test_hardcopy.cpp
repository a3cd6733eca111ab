// The print's pass loop on the recording kit: the edited map's records in their pens, the picked
// one in the highlight pen, then the points being digitized in the input pen, between the
// hardcopy's begin and finish.
#include "drawtest.h"

#include "editor/hardcopy.h"

namespace {

using drawtest::numbers;

class Hardcopy : public drawtest::DrawTest {};

TEST_F(Hardcopy, PickedRecordInTheHighlightPenAndTheInputLast) {
  openSlot();
  addTrace("1250.0", {{10, 10}, {90, 10}});
  addTrace("1250.0", {{10, 50}, {90, 50}});
  editor::AnswerSet& a = editor::gAnswerSet;
  a.ColorTrace = 7;
  a.ColorHilite = 10;
  a.ColorInput = 2;
  editor::gPickList.NPick = 1;
  editor::gPickList.CurPick = 1;
  editor::gPickList.PickRec[1] = 2;
  editor::DigitizedPoints& d = editor::gDigitizedPoints;
  d.NDig = 2;
  d.DigX[1] = 20, d.DigY[1] = 80, d.DigX[2] = 60, d.DigY[2] = 80;
  kit::record::clearDrawing();
  kit::record::playback("answer 1\n");
  editor::HCPLOT(0, 100, 0, 100);
  std::vector<int> pens;  // the pen (its red value) of each polyline, in order
  int pen = -1;
  bool begun = false, finished = false;
  for (const auto& l : kit::record::drawing()) {
    if (l == "hardcopy begin") begun = true;
    if (l == "hardcopy finish") finished = true;
    if (l.rfind("pen ", 0) == 0) pen = int(numbers(l)[0]);
    if (l.rfind("polyline ", 0) == 0 && begun && !finished) pens.push_back(pen);
  }
  EXPECT_TRUE(finished);
  EXPECT_EQ(pens, (std::vector<int>{7, 10, 2}));
}

}  // namespace
