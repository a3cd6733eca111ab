// The editor of the tablet settings "SETCOMM.ANS": a set chosen in the answer-set selector, its
// description, whether the tablet is used and the labels of the puck buttons (dialog 10498), and
// a test that shows the button and counts of every tablet point (dialog 10499).
#pragma once

namespace digitizer {

void DigAnswers();

}  // namespace digitizer
