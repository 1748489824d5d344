// Tests of LineSource: the lines it hands out are those of
// TirveshString::ReadLine for every block size, blanks are skipped across
// blocks, read-ahead is given back to the stream, and read errors are told.

#include "lib/LineSource.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "lib/TirveshString.h"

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
  const std::string zero(1, '\0');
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
      // ReadLine keeps each 128-character chunk up to its first zero byte.
      {"zero in the first chunk", "ab" + zero + "cd\nnext\n"},
      {"zeros in two chunks", std::string(100, 'a') + zero + std::string(100, 'b') + zero +
                                  std::string(60, 'c') + "\nz"},
      {"zero on a chunk boundary", std::string(128, 'a') + zero + "tail\n"},
      {"zero as the last byte", "abc" + zero},
      {"line of zeros", zero + zero + "\nx\n"},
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
