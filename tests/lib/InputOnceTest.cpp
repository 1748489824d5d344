// A one-time read of an input that is no regular file: a FIFO is read
// whole while a writer fills it, a stop request ends the reading.
#include "lib/InputOnce.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

using namespace pelmark;

namespace {

TEST(InputOnce, ReadsAFifoWholeOnce) {
  const std::string path = testing::TempDir() + "pelmark_input_once_fifo";
  std::remove(path.c_str());
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  EXPECT_FALSE(IsRegularFile(path));
  std::string sent;
  for (int i = 0; i < 20000; i++) sent += "f p" + std::to_string(i) + " 0 0 1 1/2\n";
  std::thread writer([&] { std::ofstream(path) << sent; });
  std::string text;
  EXPECT_TRUE(ReadInputOnce(path, &text));
  writer.join();
  EXPECT_EQ(text, sent);
  std::remove(path.c_str());
}

TEST(InputOnce, StopsWhenAsked) {
  const std::string path = testing::TempDir() + "pelmark_input_once_file";
  const std::string sent(1 << 20, 'x');
  std::ofstream(path) << sent;
  EXPECT_TRUE(IsRegularFile(path));
  std::string text;
  int asked = 0;
  EXPECT_FALSE(ReadInputOnce(path, &text, [&] { return ++asked == 3; }));
  EXPECT_EQ(asked, 3);
  EXPECT_LT(text.size(), sent.size());
  EXPECT_TRUE(ReadInputOnce(path, &text, [] { return false; }));
  EXPECT_EQ(text, sent);
  std::remove(path.c_str());
}

}  // namespace
