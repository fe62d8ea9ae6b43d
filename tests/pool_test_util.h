// Lines held as a picks file holds them, for scoring entries in memory.
#pragma once

#include <string>
#include <vector>

#include "platform/text_file.h"

class LineBlock {
 public:
  explicit LineBlock(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
      LineRange range{static_cast<uint32_t>(bytes_.size()), 0};
      bytes_ += line;
      range.end = static_cast<uint32_t>(bytes_.size());
      ranges_.push_back(range);
      bytes_ += "\r\n";
    }
    bytes_.append(kLineSlack, '\0');
  }
  LineSpan Span() const { return LineSpan(bytes_.data(), ranges_.data(), ranges_.size()); }

 private:
  std::string bytes_;
  std::vector<LineRange> ranges_;
};
