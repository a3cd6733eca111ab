// TILK in pit design on the demo project: the grade block files chosen in their dialog, the
// blocks of the bench shown in their pens behind the map, and the cutoff scheme.
#include <gtest/gtest.h>

#include <string>

#include "pngread.h"
#include "tilkrun.h"

using namespace tilkrun;

TEST(TilkGrades, GradeBlocksChosenInTheDialogShowOnTheBenchInTheirPens) {
  const fs::path d = demoFolder();
  const std::string play =
      "idle\n"
      "shot " + (d / "before.png").string() + "\n"
      "menu 40005\n"
      "field 20025 8001 DEMOGRAD.DAT\n"
      "field 20025 8006 DEMOGRAD.PCF\n"
      "field 20025 8008 1\n"
      "push 20025 1\n"
      "idle\n"
      "menu 40004\n"
      "menu 40093\n"
      "idle\n"
      "shot " + (d / "grades.png").string() + "\n"
      "menu 40089\n"
      "idle\n"
      "closechild\n"
      "menu 40032\n";
  const TilkRun r = tilk(d, play, {"FL=DOPITS"});
  ASSERT_EQ(r.status, 0);
  EXPECT_FALSE(r.hasStart("box Velkrin Error"));
  EXPECT_FALSE(r.hasStart("box System Error"));
  const vt_test::Picture a = vt_test::readPng(d / "before.png"), b = vt_test::readPng(d / "grades.png");
  ASSERT_TRUE(a.ok() && b.ok());
  // Deep red rim diamonds, pink and teal squares of the richer blocks (the lowest bench has no
  // code 4).
  for (std::uint32_t colour : {0x730000u, 0xFF96BEu, 0x00A0A0u}) {
    SCOPED_TRACE(colour);
    EXPECT_EQ(a.count(colour), 0);
    EXPECT_GT(b.count(colour), 50);
  }
}
