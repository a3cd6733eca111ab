// Laying out dialog blocks in columns (cols= on groups and pages): the parse, and radio buttons of
// such a block staying one group.
#include <gtest/gtest.h>

#include <string>

#include "kit/core/res.h"
#include "kit/dialog.h"
#include "kit/record.h"
#include "kit/resources.h"

namespace {

struct ParseCase {
  const char* name;
  const char* text;
  int cols;           // cols of the dialog's first block when the text parses; -1: a syntax error
  const char* error;  // part of the message when it does not
};

class LayoutParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(LayoutParse, ColumnsOfBlocks) {
  const ParseCase& c = GetParam();
  kit::core::Resources res;
  std::string error;
  bool ok = kit::core::parseResources(c.text, "t", res, error);
  if (c.cols < 0) {
    EXPECT_FALSE(ok);
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
    return;
  }
  ASSERT_TRUE(ok) << error;
  const kit::core::ControlRes& block = res.dialogs.at(1).controls.at(0);
  const kit::core::ControlRes& laid = block.kind == kit::core::ControlKind::Tabs ? block.children.at(0) : block;
  EXPECT_EQ(laid.cols, c.cols);
  EXPECT_EQ(laid.children.size(), 3u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LayoutParse,
    ::testing::Values(
        ParseCase{"Group", "dialog 1 \"\"\n group 5 \"G\" cols=10\n  check 6\n  check 7\n  check 8\n end\nend\n", 10, ""},
        ParseCase{"GroupOfOne", "dialog 1 \"\"\n group 5 \"G\"\n  swatch 6\n  swatch 7\n  swatch 8\n end\nend\n", 0, ""},
        ParseCase{"Page", "dialog 1 \"\"\n tabs 5\n  page \"P\" cols=2\n   edit 6\n   edit 7\n   edit 8\n  end\n end\nend\n", 2, ""},
        ParseCase{"OnARow", "dialog 1 \"\"\n row cols=2\n  edit 6\n end\nend\n", -1, "t:2: cols="},
        ParseCase{"OnAControl", "dialog 1 \"\"\n check 6 \"C\" cols=2\nend\n", -1, "t:2: cols="},
        ParseCase{"RowsOnAGroup", "dialog 1 \"\"\n group 5 \"G\" rows=2\n  edit 6\n end\nend\n", -1, "t:2: cols="},
        ParseCase{"NotANumber", "dialog 1 \"\"\n group 5 \"G\" cols=ten\n  edit 6\n end\nend\n", -1, "t:2: unknown option"}),
    [](const auto& info) { return std::string(info.param.name); });

// Pens in the picker's order: 1 to 6 and 0 last, in three columns after a block of swatches.
const char* kPicker = R"(
dialog 20 "Pick"
  group 10 "Colours" cols=3
    swatch 101
    swatch 102
    swatch 103
  end
  group 11 "Pen" cols=3
    radio 201 "1" first
    radio 202 "2"
    radio 203 "3"
    radio 204 "4"
    radio 205 "5"
    radio 206 "6"
    radio 200 "0"
  end
  row
    button 1 "OK" default
  end
end
)";

TEST(LayoutRadios, ButtonsOfAColumnBlockAreOneGroup) {
  kit::record::reset();
  ASSERT_TRUE(kit::addResources(kPicker, "test"));
  ASSERT_TRUE(kit::loadDialog(20));
  kit::putRadio(200);
  EXPECT_EQ(kit::getRadio(201), 7);  // the last button: its place counts across the columns
  kit::putRadio(205);
  EXPECT_FALSE(kit::getCheck(200));
  EXPECT_EQ(kit::getRadio(201), 5);
  kit::record::playback("radio 20 203\npush 20 1\n");
  kit::showDialog(kit::ShowModal);
  EXPECT_EQ(kit::getRadio(201), 3);
  EXPECT_FALSE(kit::getCheck(205));
}

}  // namespace
