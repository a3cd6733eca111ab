// The recording kit's log as the tests read it.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "kit/record.h"

namespace vt_test {

// The log lines that start with the prefix, in order.
inline std::vector<std::string> logLines(std::string_view prefix) {
  std::vector<std::string> out;
  for (const std::string& l : kit::record::log())
    if (l.rfind(prefix, 0) == 0) out.push_back(l);
  return out;
}

}  // namespace vt_test
