// Sources of text records (lines) for the formatted and free-format readers.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace rt {

// Gives one record after another. nextLine returns kOk with the line (without its line end,
// a trailing CR dropped) or kEof; the view stays valid until the next call.
class LineSource {
 public:
  virtual ~LineSource() = default;
  virtual int nextLine(std::string_view& line) = 0;
};

// Lines of an in-memory text (internal files, tests). Splits on LF and drops a CR before it.
class StringLines final : public LineSource {
 public:
  explicit StringLines(std::string text) : text_(std::move(text)) {}
  int nextLine(std::string_view& line) override;

 private:
  std::string text_;
  std::size_t pos_ = 0;
};

}  // namespace rt
