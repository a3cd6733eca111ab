#include "common/elevname.h"

#include <gtest/gtest.h>

#include <cmath>

#include "runtime/fmt.h"
#include "runtime/iostat.h"

namespace {

// NameElevation is the format (F16.0): an ordinary number may take the quick reader, but every
// name must read as the formatted read of the sixteen columns reads it.
TEST(NameElevation, ReadsAsTheFormat) {
  struct Case {
    const char* name;
    bool ok;
    float value;
  } cases[] = {
      {"1250", true, 1250},       {"  1250.5", true, 1250.5f}, {"-20", true, -20},
      {"1.5E3", true, 1500},      {"123E-2", true, 1.23f},     {".5", true, 0.5f},
      {"12 50", true, 1250},      {"\t975", true, 975},        {"", true, 0},
      {"1250A", false, 0},        {"PIT", false, 0},           {"1E39", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const rt::Text<16> name(c.name);
    float v = -1;
    ASSERT_EQ(common::NameElevation(name, v), c.ok);
    float f = -1;
    const bool formatted = rt::formatReadText(name.view(), "(F16.0)", {f}) == rt::kOk && std::isfinite(f);
    EXPECT_EQ(formatted, c.ok);
    if (c.ok) {
      EXPECT_EQ(v, c.value);
      EXPECT_EQ(v, f);
    }
  }
}

// BenchElevation takes a plain number only: what NameElevation reads with blanks inside, or a
// name with words after its number, is no bench, and a failed read leaves the value alone.
TEST(BenchElevation, TakesAPlainNumberOnly) {
  struct Case {
    const char* name;
    bool ok;
    float value;
  } cases[] = {
      {"1250", true, 1250},  {"  1250.5  ", true, 1250.5f}, {"-20", true, -20}, {"1.5E3", true, 1500},
      {"12 50", false, 0},   {"1250 TOP", false, 0},        {"", false, 0},     {"PIT", false, 0},
      {"1E39", false, 0},    {"1250A", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    float v = -1;
    ASSERT_EQ(common::BenchElevation(rt::Text<16>(c.name), v), c.ok);
    EXPECT_EQ(v, c.ok ? c.value : -1.0f);
  }
}

}  // namespace
