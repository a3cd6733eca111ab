/*
 * Tells whether a token is a command keyword by comparing it, with its trailing blanks dropped,
 * against each keyword.
 */
#include "editor/commands.h"

#include "runtime/text.h"

namespace editor {

bool IsCommand(std::string_view token) {
  std::string_view t = rt::trimRight(token);
  for (std::string_view k : CommandKeyword)
    if (t == k) return true;
  return false;
}

}  // namespace editor
