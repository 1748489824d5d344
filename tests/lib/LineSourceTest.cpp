// Tests of LineSource: the lines it hands out are those of
// TirveshString::ReadLine for every block size, blanks are skipped across
// blocks, read-ahead is given back to the stream, read errors are told, and
// input that is no text (a zero byte) ends the lines with its place.

#include "lib/LineSource.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "lib/TirveshString.h"

using namespace pelmark;

namespace {

FILE* TemporaryFileWith(const std::string& content) {
  FILE* file = std::tmpfile();
  if (file == nullptr) return nullptr;
  std::fwrite(content.data(), 1, content.size(), file);
  std::rewind(file);
  return file;
}

// The lines ReadLine gives until the end of the file, without the empty one
// it gives once the input is used up.
std::vector<std::string> ReadLineLines(const std::string& content) {
  std::vector<std::string> lines;
  FILE* file = TemporaryFileWith(content);
  TirveshString line;
  bool lastAtEnd = false;
  while (!std::feof(file)) {
    const long before = std::ftell(file);
    line.ReadLine(file);
    lastAtEnd = std::ftell(file) == before;  // nothing was consumed
    lines.emplace_back(line.Text(), static_cast<size_t>(line.Length()));
  }
  if (lastAtEnd && !lines.empty() && lines.back().empty()) lines.pop_back();
  std::fclose(file);
  return lines;
}

std::vector<std::string> SourceLines(const std::string& content, size_t blockSize) {
  std::vector<std::string> lines;
  FILE* file = TemporaryFileWith(content);
  {
    LineSource source(file, blockSize);
    char* text = nullptr;
    int length = -1;
    while (source.Next(&text, &length)) {
      EXPECT_EQ(text[length], '\0');
      lines.emplace_back(text, static_cast<size_t>(length));
    }
    EXPECT_FALSE(source.ReadFailed());
  }
  std::fclose(file);
  return lines;
}

TEST(LineSource, SplitsLinesExactlyAsReadLineForEveryBlockSize) {
  const std::string line300 = std::string(200, 'd') + std::string(100, 'e');
  const struct {
    const char* name;
    std::string content;
  } cases[] = {
      {"two lines", "abc\ndef\n"},
      {"empty lines", "\n\nx\n"},
      {"only a line end", "\n"},
      {"no final line end", "abc\nlast"},
      {"empty file", ""},
      {"carriage returns", "abc\rdef\r"},
      {"CR LF", "abc\r\ndef\r\n\r\n"},
      {"LF CR", "abc\n\rdef"},
      {"long line", line300 + "\n" + line300},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::string> expected = ReadLineLines(c.content);
    for (size_t blockSize : {size_t{1}, size_t{2}, size_t{7}, size_t{128}, size_t{1} << 20}) {
      SCOPED_TRACE(blockSize);
      EXPECT_EQ(SourceLines(c.content, blockSize), expected);
    }
  }
}

TEST(LineSource, SkipBlanksPassesSpacesTabsAndLineEndsAcrossBlocks) {
  for (size_t blockSize : {size_t{1}, size_t{3}, size_t{1} << 20}) {
    SCOPED_TRACE(blockSize);
    FILE* file = TemporaryFileWith("first\n \t\r\n  \tsecond x\n\f third\n   ");
    LineSource source(file, blockSize);
    char* text = nullptr;
    int length = 0;
    ASSERT_TRUE(source.Next(&text, &length));
    EXPECT_STREQ(text, "first");
    source.SkipBlanks();
    ASSERT_TRUE(source.Next(&text, &length));
    EXPECT_STREQ(text, "second x");
    source.SkipBlanks();  // a form feed is no blank
    ASSERT_TRUE(source.Next(&text, &length));
    EXPECT_STREQ(text, "\f third");
    source.SkipBlanks();
    EXPECT_FALSE(source.Next(&text, &length));
    std::fclose(file);
  }
}

TEST(LineSource, GivesBackWhatItReadAheadOfTheLastLine) {
  FILE* file = TemporaryFileWith("one\ntwo\nthree\n");
  {
    LineSource source(file);
    char* text = nullptr;
    int length = 0;
    ASSERT_TRUE(source.Next(&text, &length));
    ASSERT_TRUE(source.Next(&text, &length));
    EXPECT_STREQ(text, "two");
  }
  EXPECT_FALSE(std::feof(file));
  EXPECT_EQ(std::fgetc(file), 't');
  EXPECT_EQ(std::fgetc(file), 'h');
  std::fclose(file);
}

TEST(LineSource, StreamAlreadyAtItsEndGivesNoLines) {
  FILE* file = TemporaryFileWith("abc\n");
  std::fseek(file, 0, SEEK_END);
  EXPECT_EQ(std::fgetc(file), EOF);
  LineSource source(file);
  char* text = nullptr;
  int length = 0;
  EXPECT_FALSE(source.Next(&text, &length));
  EXPECT_FALSE(source.ReadFailed());
  std::fclose(file);
}

TEST(LineSource, ReadErrorEndsTheLinesAndIsTold) {
  const std::string path = testing::TempDir() + "pelmark-linesource-write-only.txt";
  FILE* file = std::fopen(path.c_str(), "w");  // reading it fails
  ASSERT_NE(file, nullptr);
  {
    LineSource source(file);
    char* text = nullptr;
    int length = 0;
    EXPECT_FALSE(source.Next(&text, &length));
    EXPECT_TRUE(source.ReadFailed());
  }
  std::fclose(file);
  std::remove(path.c_str());
}

}  // namespace

namespace {

struct Stopped {
  std::vector<std::string> lines;
  LineSource::StopReason stop;
  int64_t line;
  int64_t column;
};

Stopped LinesUntilStop(LineSource& source) {
  Stopped result{{}, LineSource::StopReason::None, 0, 0};
  char* text = nullptr;
  int length = 0;
  while (source.Next(&text, &length)) result.lines.emplace_back(text, length);
  result.stop = source.Stop();
  result.line = source.ZeroLine();
  result.column = source.ZeroColumn();
  return result;
}

}  // namespace

// A zero byte is never dropped silently: the lines end before its line and
// its place is told, counting lines as an editor does (LF, CR, CR LF).
TEST(LineSource, ZeroByteEndsTheLinesAndTellsWhere) {
  const std::string zero(1, '\0');
  const struct {
    const char* name;
    std::string content;
    std::vector<std::string> lines;
    int64_t line, column;
  } cases[] = {
      {"first byte", zero + "abc\n", {}, 1, 1},
      {"inside the first line", "ab" + zero + "cd\nnext\n", {}, 1, 3},
      {"after a chunk of 128", std::string(128, 'a') + zero + "\n", {}, 1, 129},
      {"third line after CR LF", "a\r\nb\r\nxy" + zero, {"a", "", "b", ""}, 3, 3},
      {"after blank lines", "a\n\n\r\r" + zero, {"a", "", "", ""}, 5, 1},
      {"last byte", "abc" + zero, {}, 1, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (size_t blockSize : {size_t{1}, size_t{7}, size_t{1} << 20}) {
      SCOPED_TRACE(blockSize);
      FILE* file = TemporaryFileWith(c.content);
      Stopped fromFile;
      {
        LineSource source(file, blockSize);
        fromFile = LinesUntilStop(source);
      }
      std::fclose(file);
      EXPECT_EQ(fromFile.lines, c.lines);
      EXPECT_EQ(fromFile.stop, LineSource::StopReason::ZeroByte);
      EXPECT_EQ(fromFile.line, c.line);
      EXPECT_EQ(fromFile.column, c.column);
    }
    LineSource memory(c.content.data(), c.content.size());
    const Stopped fromMemory = LinesUntilStop(memory);
    EXPECT_EQ(fromMemory.lines, c.lines);
    EXPECT_EQ(fromMemory.stop, LineSource::StopReason::ZeroByte);
    EXPECT_EQ(fromMemory.line, c.line);
  }
}

// /dev/zero never ends and never holds a line end: it is refused after one
// block instead of filling memory.
TEST(LineSource, EndlessZerosAreRefusedAtOnce) {
  FILE* zeros = std::fopen("/dev/zero", "r");
  ASSERT_NE(zeros, nullptr);
  {
    LineSource source(zeros);
    const Stopped result = LinesUntilStop(source);
    EXPECT_EQ(result.stop, LineSource::StopReason::ZeroByte);
    EXPECT_EQ(result.line, 1);
    EXPECT_EQ(result.column, 1);
  }
  std::fclose(zeros);
}

TEST(LineSource, ByteOrderMarkAtTheStartIsPassedOver) {
  const std::string mark = "\xEF\xBB\xBF";
  const struct {
    std::string content;
    std::vector<std::string> lines;
  } cases[] = {
      {mark + "F1 1\nF1 2\n", {"F1 1", "F1 2"}},
      {mark, {}},
      {mark + mark + "x", {mark + "x"}},      // only the first one is a mark
      {"a\n" + mark + "b", {"a", mark + "b"}},  // not at the start: kept
      {"\xEF\xBB", {"\xEF\xBB"}},
  };
  for (const auto& c : cases) {
    for (size_t blockSize : {size_t{1}, size_t{2}, size_t{1} << 20}) {
      FILE* file = TemporaryFileWith(c.content);
      std::vector<std::string> lines;
      {
        LineSource source(file, blockSize);
        source.SkipBlanks();
        lines = LinesUntilStop(source).lines;
      }
      std::fclose(file);
      EXPECT_EQ(lines, c.lines) << blockSize;
    }
  }
}

// A line of many megabytes costs time in proportion to its length (it
// used to grow 128 bytes at a time): 64 MiB in one line is read at once.
TEST(LineSource, VeryLongLineIsReadWhole) {
  std::string content(size_t{64} << 20, 'x');
  content += "\nend";
  LineSource source(content.data(), content.size());
  const Stopped result = LinesUntilStop(source);
  ASSERT_EQ(result.lines.size(), 2u);
  EXPECT_EQ(result.lines[0].size(), size_t{64} << 20);
  EXPECT_EQ(result.lines[1], "end");
  EXPECT_EQ(result.stop, LineSource::StopReason::End);
}
