/*
 * Splits an in-memory text into records, handing out views into text_ and moving pos_ past each
 * line end.
 */
#include "runtime/lines.h"

#include "runtime/iostat.h"

namespace rt {

int StringLines::nextLine(std::string_view& line) {
  if (pos_ >= text_.size()) return kEof;
  std::size_t end = text_.find('\n', pos_);
  std::size_t next = end == std::string::npos ? text_.size() : end + 1;
  if (end == std::string::npos) end = text_.size();
  std::size_t stop = end;
  // "a\r\nb" gives "a", then "b"; a trailing LF adds no empty record.
  if (stop > pos_ && text_[stop - 1] == '\r') --stop;
  line = std::string_view(text_).substr(pos_, stop - pos_);
  pos_ = next;
  return kOk;
}

}  // namespace rt
