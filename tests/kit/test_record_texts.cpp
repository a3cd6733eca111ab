// The texts of resource statements: quoted texts with their escapes, words between blanks and
// tabs, and a text left open (also by a backslash at the line's end) as a syntax error.
#include <gtest/gtest.h>

#include <string>

#include "kit/core/res.h"

namespace {

struct TextCase {
  const char* name;
  const char* line;     // one entry of a string table
  const char* text;     // the string it gives; nullptr: a syntax error
};

class ResourceTexts : public ::testing::TestWithParam<TextCase> {};

TEST_P(ResourceTexts, ParseAsWritten) {
  const TextCase& c = GetParam();
  kit::core::Resources res;
  std::string error;
  const bool ok = kit::core::parseResources(std::string("strings\n") + c.line + "\nend\n", "t", res, error);
  if (!c.text) {
    EXPECT_FALSE(ok);
    EXPECT_NE(error.find("t:2: unterminated text"), std::string::npos) << error;
    return;
  }
  ASSERT_TRUE(ok) << error;
  ASSERT_EQ(res.strings.count(7), 1u);
  EXPECT_EQ(res.strings.at(7), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ResourceTexts,
    ::testing::Values(TextCase{"Plain", " 7 \"Show Grade Blocks\"", "Show Grade Blocks"},
                      TextCase{"Empty", " 7 \"\"", ""},
                      TextCase{"Escapes", " 7 \"a\\tb\\rc\\nd\"", "a\tb\rc\nd"},
                      TextCase{"QuoteAndBackslash", " 7 \"say \\\"hi\\\" \\\\ there\"", "say \"hi\" \\ there"},
                      TextCase{"OtherEscapeIsTheCharacter", " 7 \"\\q\\7\"", "q7"},
                      TextCase{"EscapeFirstAndLast", " 7 \"\\\"x\\\"\"", "\"x\""},
                      TextCase{"TabsAndReturnBetweenWords", "\t7\t\"x y\"\r", "x y"},
                      TextCase{"Unterminated", " 7 \"open", nullptr},
                      TextCase{"BackslashEndsTheLine", " 7 \"open\\", nullptr},
                      TextCase{"EscapedQuoteLeavesItOpen", " 7 \"open\\\"", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
