#include <random>

#include "platform/text_file.h"
#include "tests/test_util.h"

namespace {

class LineGroupReaderTest : public PoolTest {};

// The lines as ReadLine gives them while the file is not at its end.
std::vector<std::string> LinesByReadLine(const std::string& name, size_t max_length) {
  TextFile f;
  EXPECT_EQ(f.OpenRead(name), 0);
  std::vector<std::string> lines;
  while (!f.Eof()) lines.push_back(f.ReadLine(max_length));
  return lines;
}

struct Grouped {
  std::vector<std::string> lines;
  bool whole_groups = true;  // every batch but the last holds whole groups
  bool at_end = false;       // the file is at its end afterwards
};

Grouped LinesByReader(const std::string& name, size_t group, size_t max_length, size_t read_size,
                      bool peek_first) {
  TextFile f;
  EXPECT_EQ(f.OpenRead(name), 0);
  if (peek_first) f.Eof();  // the file holds read bytes when the reader starts
  Grouped out;
  {
    LineGroupReader reader(f, group, max_length, read_size);
    bool short_batch = false;
    for (;;) {
      LineSpan batch = reader.Next();
      if (batch.empty()) break;
      if (short_batch) out.whole_groups = false;
      short_batch = batch.size() % group != 0;
      for (size_t i = 0; i < batch.size(); ++i) out.lines.emplace_back(batch[i]);
    }
  }
  out.at_end = f.Eof();
  return out;
}

// A file of lines ended mostly by CR LF, as the program writes them, and
// sometimes by CR, LF or nothing; long lines, quotes, empty lines, and now
// and then a Ctrl-Z.
std::string RandomFile(std::mt19937& rng, size_t lines) {
  const char* const ends[] = {"\r\n", "\r\n", "\r\n", "\r\n", "\r\n", "\r\n", "\n", "\r"};
  std::string text;
  for (size_t i = 0; i < lines; ++i) {
    size_t length = rng() % 8 == 0 ? rng() % 400 : rng() % 24;
    if (rng() % 500 == 0) length = 5000 + rng() % 5000;
    for (size_t k = 0; k < length; ++k) text += "abcdefgh \"xyz"[rng() % 13];
    if (rng() % 20000 == 0) text += '\x1a';
    text += ends[rng() % 8];
  }
  if (rng() % 2) text.resize(text.size() - 1);  // cut inside the last line end
  return text;
}

TEST_F(LineGroupReaderTest, SameLinesAsReadLineWhateverTheBlocks) {
  std::mt19937 rng(7);
  std::vector<std::string> files = {
      "",
      "\r\n",
      "a",
      "a\r",
      "a\r\nb",
      "\r\r\n\n\r",
      std::string(300, '\r'),
      std::string(300, '\n'),
      "ab\x1a"
      "cd\r\n",
      "ab\r\n\x1a\r\n",
      std::string(70000, 'x') + "\r\n" + std::string(100, 'y'),
  };
  for (int i = 0; i < 12; ++i) files.push_back(RandomFile(rng, 2000));
  for (size_t f = 0; f < files.size(); ++f) {
    WriteFileBytes("T.DAT", files[f]);
    for (size_t max_length : {size_t{1}, size_t{5}, size_t{19}, size_t{255}}) {
      const std::vector<std::string> expected = LinesByReadLine("T.DAT", max_length);
      for (size_t group : {1, 3, 64}) {
        for (size_t read_size : {size_t{1}, size_t{100}, size_t{4096}, size_t{1} << 17}) {
          bool peek = read_size == 100;
          Grouped got = LinesByReader("T.DAT", group, max_length, read_size, peek);
          const std::string where = "file " + std::to_string(f) + " max " +
                                    std::to_string(max_length) + " group " + std::to_string(group) +
                                    " read " + std::to_string(read_size);
          ASSERT_EQ(got.lines, expected) << where;
          EXPECT_TRUE(got.whole_groups) << where;
          EXPECT_TRUE(got.at_end) << where;
        }
      }
    }
  }
}

// Small files of a few lines and runs of line ends, with a line that fills
// the smallest block: where a block ends, what a line end next to it means.
TEST_F(LineGroupReaderTest, ShortFilesWithLongLinesInSmallBlocks) {
  std::mt19937 rng(1);
  for (int i = 0; i < 1000; ++i) {
    std::string text;
    for (int pieces = rng() % 30; pieces > 0; --pieces) {
      const char* const pieces_of_lines[] = {"a", "a", "\r", "\n", "\r\n", "\x1a", "\"a\""};
      text += rng() % 12 == 0 ? std::string(rng() % 300, 'x') : pieces_of_lines[rng() % 7];
    }
    WriteFileBytes("T.DAT", text);
    for (size_t max_length : {1, 4}) {
      Grouped got = LinesByReader("T.DAT", 3, max_length, 1, false);
      ASSERT_EQ(got.lines, LinesByReadLine("T.DAT", max_length)) << i;
    }
  }
}

TEST_F(LineGroupReaderTest, LinesCanBeReadPastTheirEnd) {
  WriteFileBytes("T.DAT", "Duke\r\nUConn\r\n" + std::string(100, 'x'));
  TextFile f;
  ASSERT_EQ(f.OpenRead("T.DAT"), 0);
  LineGroupReader reader(f, 64, 255);
  LineSpan batch = reader.Next();
  ASSERT_EQ(batch.size(), 3u);
  // Within the reader's memory: the sanitizer build checks it.
  char last = 0;
  for (size_t i = 0; i < batch.size(); ++i)
    last ^= batch[i].data()[batch[i].size() + kLineSlack - 1];
  (void)last;
  EXPECT_TRUE(reader.Next().empty());
}

}  // namespace
