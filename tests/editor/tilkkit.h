// TILK started afresh on the recording kit with its own resources, and the shared set-up of the
// dialog tests of pit design mode: that start in pit mode, with a fresh answer set, command state
// and design sets.
#pragma once
#include <gtest/gtest.h>

#include "editor/answerset.h"
#include "editor/commands.h"
#include "editor/designsets.h"
#include "kit/record.h"
#include "kit/window.h"

namespace editortest {

// The recording kit set back to a fresh state and started as TILK.
inline void startTilk() {
  kit::record::reset();
  static char name[] = "tilk";
  static char* argv[] = {name, nullptr};
  kit::start(1, argv, "tilk");
}

// TILK started afresh in pit mode, with a fresh answer set and command state.
inline void startTilkInPitMode() {
  startTilk();
  editor::gAnswerSet = editor::AnswerSet{};
  editor::gCommandState = editor::CommandState{};
  editor::gCommandState.PitMode = true;
}

class PitDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    startTilkInPitMode();
    editor::gDesignSets = editor::DesignSets{};
  }
};

}  // namespace editortest
