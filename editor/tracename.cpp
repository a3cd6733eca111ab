#include "editor/tracename.h"

#include <string>

#include "common/numtext.h"
#include "common/projectctl.h"
#include "editor/answerset.h"
#include "editor/bench.h"
#include "editor/commands.h"
#include "kit/window.h"

namespace editor {

namespace {

void step(float sign) {
  AnswerSet& a = gAnswerSet;
  RealName(a.CurTraceName, TraceNameValue() + sign * a.NameInterval);
  std::string s = std::string(gCommandState.CurCommand.trimmed()) + ": New Polyline Name = " + a.CurTraceName.str();
  kit::setStatusText(1, s.substr(0, 64));
}

}  // namespace

float TraceNameValue() {
  float v = 0;
  if (!common::TextToReal(gAnswerSet.CurTraceName.view(), v)) v = float(common::gProjectParams.ProjZ0);
  return v;
}

void TraceNameUp() { step(1); }
void TraceNameDown() { step(-1); }

}  // namespace editor
