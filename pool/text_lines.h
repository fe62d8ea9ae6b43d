// text_lines.h: a pool file's bytes as the readers see its lines, for a
// writer that changes some lines and keeps every other byte as it was.
//
// Lines end at CR, CR LF or LF, as platform/text_file.h reads them; a
// Ctrl-Z ends the data, and it and every byte after it are kept as they are.
// Nothing is printed. Cost: one pass over the bytes; the lines are views.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct TextLine {
  std::string_view text;  // without its line end
  std::string_view end;   // "\r\n", "\r", "\n", or "" for a last line without one
};

struct TextLines {
  std::vector<TextLine> lines;
  std::string_view rest;  // from a Ctrl-Z on, or ""
};

// The whole content of the file `path` into `bytes`: 0, or the DOS code
// of the failed open (kDosFileNotFound when it is not there), or
// kDosAccessDenied when it is no regular file or a read failed.
int ReadWholeFile(const std::string& path, std::string& bytes);

// The lines of `bytes` (views into it).
TextLines SplitTextLines(std::string_view bytes);
// The bytes again: each line's text and end, then the rest. JoinTextLines
// of SplitTextLines(b) is b.
std::string JoinTextLines(const TextLines& lines);
