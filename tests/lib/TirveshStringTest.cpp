// Tests of TirveshString: growth, comparison, substrings, direct access and
// the chunked line reader.

#include "lib/TirveshString.h"
#include "tests/support/ErrorMessage.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>
#include <vector>

using namespace pelmark;

namespace {

// Reduces a comparison result to -1, 0 or 1, because Compare returns a difference whose size
// varies with the characters.
int Sign(int value) { return (value > 0) - (value < 0); }

TEST(TirveshString, CapacityIsSmallestMultipleOfEightAboveLength) {
  struct Case {
    int length;
    int capacity;
  };
  // The capacity lies strictly above the length, which leaves room for the terminating zero: 7
  // characters fit 8, but 8 characters need 16, and 128 need 136.
  const Case cases[] = {{0, 8}, {1, 8}, {7, 8}, {8, 16}, {15, 16}, {16, 24}, {128, 136}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    const std::string text(c.length, 'x');
    const TirveshString fromText(text.c_str());
    EXPECT_EQ(fromText.Length(), c.length);
    EXPECT_EQ(fromText.Capacity(), c.capacity);
    // Constructing from a number reserves room for that many characters but leaves the string
    // empty.
    EXPECT_EQ(TirveshString(c.length).Capacity(), c.capacity);
    EXPECT_EQ(TirveshString(c.length).Length(), 0);
  }
  // A null pointer is taken as empty text, with the same smallest capacity of 8.
  EXPECT_EQ(TirveshString(nullptr).Capacity(), 8);
  EXPECT_STREQ(TirveshString(nullptr).Text(), "");
}

TEST(TirveshString, AppendingOneCharacterAtATimeGrowsEveryEightCharacters) {
  TirveshString s;
  for (int n = 1; n <= 40; n++) {
    s.Append(static_cast<char>('a' + n % 26));
    ASSERT_EQ(s.Length(), n);
    // The step comes when the length reaches a multiple of eight: n = 7 gives 8 * (15 / 8) = 8 and
    // n = 8 gives 16.
    EXPECT_EQ(s.Capacity(), 8 * ((n + 8) / 8));
    // The terminator must be in place after each append, not only at the end, since Text may be
    // read at any time.
    EXPECT_EQ(s[n], '\0');
  }
}

TEST(TirveshString, CapacityNeverShrinks) {
  TirveshString s(std::string(40, 'q').c_str());
  EXPECT_EQ(s.Capacity(), 48);
  s.Assign("ab");
  EXPECT_STREQ(s.Text(), "ab");
  EXPECT_EQ(s.Capacity(), 48);
  // The cast selects the overload for text. Null empties the string but leaves its buffer as large
  // as before.
  s.Assign(static_cast<const char*>(nullptr));
  EXPECT_EQ(s.Length(), 0);
  EXPECT_STREQ(s.Text(), "");
  EXPECT_EQ(s.Capacity(), 48);
  // A request below the present capacity has no effect; Grow only ever enlarges.
  s.Grow(10);
  EXPECT_EQ(s.Capacity(), 48);
}

TEST(TirveshString, CopyKeepsCapacityButAssignAppliesTheRule) {
  // Reserves far more than "abc" needs, so the two ways of copying below can be told apart by
  // capacity.
  TirveshString source(60);
  source.Assign("abc");
  ASSERT_EQ(source.Capacity(), 64);

  // The copy constructor takes over the source's capacity of 64, whereas Assign below sizes a new
  // string by the length 3 and ends at 8.
  const TirveshString copy(source);
  EXPECT_STREQ(copy.Text(), "abc");
  EXPECT_EQ(copy.Capacity(), 64);

  TirveshString target;
  target.Assign(source);
  EXPECT_STREQ(target.Text(), "abc");
  EXPECT_EQ(target.Length(), 3);
  EXPECT_EQ(target.Capacity(), 8);

  // The copy is deep: changing it leaves the source alone.
  TirveshString other(source);
  other.Append('d');
  EXPECT_STREQ(source.Text(), "abc");
  EXPECT_STREQ(other.Text(), "abcd");
}

TEST(TirveshString, AssignAndAppendWorkOnTheirOwnContents) {
  TirveshString s("abcdef");
  s = s;
  EXPECT_STREQ(s.Text(), "abcdef");
  // The source is the string being changed. Its 12 characters no longer fit the capacity of 8, so
  // the old text must stay readable until it has been copied, even though the buffer has to grow.
  s.Append(s);
  EXPECT_STREQ(s.Text(), "abcdefabcdef");
  EXPECT_EQ(s.Length(), 12);
  // Offset 9 of the twelve characters leaves "def", which lies in the buffer being overwritten;
  // clearing the string before copying would lose it.
  s.Assign(s.Text() + 9);
  EXPECT_STREQ(s.Text(), "def");
  EXPECT_EQ(s.Length(), 3);
}

TEST(TirveshString, AssignOfCountedTextTakesExactlyThoseCharacters) {
  TirveshString s;
  // The count decides the end, not a terminator, so the source need not end after the ninth
  // character.
  s.Assign("abcdefghijklmnop", 9);  // stops inside the text
  EXPECT_STREQ(s.Text(), "abcdefghi");
  EXPECT_EQ(s.Length(), 9);
  EXPECT_EQ(s.Capacity(), 16);
  // Source and target overlap here, so the characters have to be moved in a way that allows for
  // that.
  s.Assign(s.Text() + 2, 3);  // from its own buffer
  EXPECT_STREQ(s.Text(), "cde");
  EXPECT_EQ(s.Capacity(), 16);
  s.Assign("xyz", 0);
  EXPECT_STREQ(s.Text(), "");
  EXPECT_EQ(s.Length(), 0);
}

TEST(TirveshString, AppendOfZeroCharacterChangesNothing) {
  TirveshString s("abc");
  // Counting the zero would give length 4 for a text that ends after 3 characters.
  s.Append('\0');
  EXPECT_STREQ(s.Text(), "abc");
  EXPECT_EQ(s.Length(), 3);
  EXPECT_EQ(s.Capacity(), 8);
}

TEST(TirveshString, AssignOfIntegerGivesDecimalForm) {
  struct Case {
    int value;
    const char* text;
  };
  // INT_MIN is the hard case: its magnitude 2147483648 does not fit an int, so simply negating the
  // value would overflow.
  const Case cases[] = {{-45, "-45"},        {0, "0"},          {7, "7"},
                        {10, "10"},          {-1, "-1"},        {1000000, "1000000"},
                        {INT_MAX, "2147483647"}, {INT_MIN, "-2147483648"}};
  for (const Case& c : cases) {
    // The old contents are longer than any of the numbers, so leftover characters would show in
    // the text or the length.
    TirveshString s("previous contents");
    s.Assign(c.value);
    EXPECT_STREQ(s.Text(), c.text);
    EXPECT_EQ(s.Length(), static_cast<int>(std::string(c.text).size()));
  }
}

TEST(TirveshString, ConcatJoinsWithCapacityOfCombinedLength) {
  const TirveshString a("abcd");
  const TirveshString joined = TirveshString::Concat(a, TirveshString("efgh"));
  EXPECT_STREQ(joined.Text(), "abcdefgh");
  // 4 + 4 = 8 characters need the next step, 16, while the 7 characters of "abcd->x" below still
  // fit 8.
  EXPECT_EQ(joined.Capacity(), 16);
  const TirveshString withText = TirveshString::Concat(a, "->x");
  EXPECT_STREQ(withText.Text(), "abcd->x");
  EXPECT_EQ(withText.Capacity(), 8);
  // A null second operand adds nothing.
  EXPECT_STREQ(TirveshString::Concat(a, nullptr).Text(), "abcd");
  EXPECT_STREQ(a.Text(), "abcd");
}

// A pair is tried in both directions and also against plain text, so it needs listing only once.
struct CompareCase {
  const char* a;
  const char* b;
  int sign;        // expected sign of Compare
  int signNoCase;  // expected sign of CompareNoCase
};

TEST(TirveshString, CompareOrdersDigitRunsByLengthFirst) {
  // Digit runs compare by length before value, and leading zeros count: "12" precedes "013" and
  // "7" precedes "007". A digit sorts after a letter, so "x2" follows "xa". Characters are signed,
  // which puts "\x80" below "a". Case is folded to capitals: '_' is 95, below 'a' at 97 but above
  // 'A' at 65, so the pair "_" and "a" changes sign between the two comparisons.
  const CompareCase cases[] = {
      {"9", "10", -1, -1},      {"a9", "a10", -1, -1},     {"a9b", "a10b", -1, -1},
      {"12", "013", -1, -1},    {"20", "19", 1, 1},        {"19", "2", 1, 1},
      {"abc", "abcd", -1, -1},  {"007", "7", 1, 1},        {"x2", "xa", 1, 1},
      {"ABC", "abc", -1, 0},    {"abc", "abc", 0, 0},      {"", "", 0, 0},
      {"", "a", -1, -1},        {"Fam9", "fam10", -1, -1}, {"M2", "M10", -1, -1},
      {"a1", "a10", -1, -1},    {"1a", "10", -1, -1},      {"\x80", "a", -1, -1},
      {"abc", "abD", 1, -1},   {"A_", "a_", -1, 0},       {"_", "a", -1, 1},
  };
  for (const CompareCase& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
    const TirveshString a(c.a);
    const TirveshString b(c.b);
    EXPECT_EQ(Sign(a.Compare(b)), c.sign);
    EXPECT_EQ(Sign(a.Compare(c.b)), c.sign);
    EXPECT_EQ(Sign(b.Compare(a)), -c.sign);
    EXPECT_EQ(Sign(a.CompareNoCase(b)), c.signNoCase);
    EXPECT_EQ(Sign(a.CompareNoCase(c.b)), c.signNoCase);
    EXPECT_EQ(Sign(b.CompareNoCase(a)), -c.signNoCase);
  }
}

TEST(TirveshString, CompareGivesSignedCharacterDifference) {
  // The result is the difference at the first unequal character: 'A' - 'a' = 65 - 97 = -32.
  EXPECT_EQ(TirveshString("ABC").Compare("abc"), -32);
  EXPECT_EQ(TirveshString("abc").Compare("ABC"), 32);
  EXPECT_EQ(TirveshString("b").CompareNoCase("A"), 1);
  // The end of the shorter string counts as zero, so the difference is the character 'c' itself.
  // Null below acts as an empty string in the same way.
  EXPECT_EQ(TirveshString("abc").Compare("ab"), 'c');
  EXPECT_EQ(TirveshString("ab").Compare(nullptr), 'a');
}

TEST(TirveshString, FindLocatesFirstOccurrenceFromStart) {
  struct Case {
    const char* text;
    char c;
    int start;
    int expected;
  };
  // The start position is included in the search: 'b' from 1 is found at 1, from 2 only at 4. A
  // start at or beyond the length gives -1, and the terminating zero is not found as a character.
  const Case cases[] = {{"abcabc", 'b', 0, 1}, {"abcabc", 'b', 1, 1}, {"abcabc", 'b', 2, 4},
                        {"abcabc", 'z', 0, -1}, {"abcabc", 'c', 6, -1}, {"abcabc", 'a', 9, -1},
                        {"abc", 'A', 0, -1},    {"abc", '\0', 0, -1},   {"", 'a', 0, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " " + c.c + " " + std::to_string(c.start));
    EXPECT_EQ(TirveshString(c.text).Find(c.c, c.start), c.expected);
  }
  EXPECT_EQ(TirveshString("x/y").Find('/'), 1);
}

TEST(TirveshString, SubstringClampsToTheString) {
  struct Case {
    int start;
    int count;
    const char* expected;
  };
  // A negative start uses up part of the count: start -2 with count 5 covers positions -2 to 2 and
  // leaves "abc". INT_MIN plus INT_MAX is -1, an end before the first character, so that case is
  // empty.
  const Case cases[] = {{0, 6, "abcdef"}, {-2, 5, "abc"}, {4, 10, "ef"}, {6, 1, ""},
                        {9, 1, ""},       {2, 0, ""},     {2, -3, ""},   {-7, 3, ""},
                        {0, INT_MAX, "abcdef"}, {INT_MIN, INT_MAX, ""}, {1, 2, "bc"}};
  const TirveshString s("abcdef");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.start) + "," + std::to_string(c.count));
    const TirveshString part = s.Substring(c.start, c.count);
    EXPECT_STREQ(part.Text(), c.expected);
    EXPECT_EQ(part.Length(), static_cast<int>(std::string(c.expected).size()));
    EXPECT_EQ(part.Capacity(), 8 * ((part.Length() + 8) / 8));
  }
  // SubstringRange takes first and last positions, both included, so equal positions give one
  // character and a last before the first gives none.
  EXPECT_STREQ(s.SubstringRange(1, 3).Text(), "bcd");
  EXPECT_STREQ(s.SubstringRange(3, 3).Text(), "d");
  EXPECT_STREQ(s.SubstringRange(4, 2).Text(), "");
}

TEST(TirveshString, DirectAccessRecountsLength) {
  TirveshString s("old");
  // Makes room for 20 characters and the terminator. Writing through the pointer does not update
  // the length, so EndDirectAccess must follow before Length is used.
  char* text = s.BeginDirectAccess(20);
  EXPECT_EQ(s.Capacity(), 24);
  // The limit passed to snprintf includes the terminator, hence 21 for the 20 characters
  // requested.
  std::snprintf(text, 21, "%s-%d", "written", 42);
  s.EndDirectAccess();
  EXPECT_STREQ(s.Text(), "written-42");
  EXPECT_EQ(s.Length(), 10);
  // n = 0 makes no room but still gives the buffer.
  EXPECT_EQ(s.BeginDirectAccess(0), s.Text());
}

TEST(TirveshString, DirectAccessWithoutTerminatorIsAnError) {
  TirveshString s;
  char* text = s.BeginDirectAccess(7);
  const int capacity = s.Capacity();
  EXPECT_EQ(ErrorMessageOf([&] {
              // Fills the buffer to its last byte without writing past it. No terminator is left,
              // so the recount has no end to find within the capacity and must report an error.
              for (int i = 0; i < capacity; i++) text[i] = 'x';
              s.EndDirectAccess();
            }),
            "BasicString - direct access overflowed buffer");
}

// Writes content to a temporary binary file positioned at its start.
FILE* TemporaryFileWith(const std::string& content) {
  // The stream is binary, so line ends reach ReadLine untranslated. The caller has to check for
  // null and close the file, which also deletes it.
  FILE* file = std::tmpfile();
  if (file == nullptr) return nullptr;
  std::fwrite(content.data(), 1, content.size(), file);
  // The C standard requires repositioning between writing to and reading from one stream; this
  // also returns to the first byte.
  std::rewind(file);
  return file;
}

TEST(TirveshString, ReadLineGivesEachLineThenEmptyAtEndOfFile) {
  // The lengths lie around the 128-character chunk: exactly one, one more, and 300 = 128 + 128 +
  // 44.
  const std::string line128(128, 'a');
  const std::string line129 = std::string(128, 'b') + "c";
  const std::string line300 = std::string(200, 'd') + std::string(100, 'e');
  struct Case {
    const char* name;
    std::string content;
    std::vector<std::string> lines;
  };
  // Carriage return and line feed each end a line, so an untranslated CR LF gives an extra empty
  // line. When a line fills its chunk exactly, the line end arrives with the next read and must
  // not appear as an empty line of its own.
  const Case cases[] = {
      {"two lines", "abc\ndef\n", {"abc", "def"}},
      {"empty lines", "\n\nx\n", {"", "", "x"}},
      {"no final line end", "abc\nlast", {"abc", "last"}},
      {"exactly one chunk", line128 + "\nz\n", {line128, "z"}},
      {"one past a chunk", line129 + "\nz\n", {line129, "z"}},
      {"three chunks unterminated", line300, {line300}},
      {"chunk then empty line", line128 + "\n\n", {line128, ""}},
      {"carriage return", "abc\rdef\r", {"abc", "def"}},
      {"untranslated CR LF", "abc\r\ndef\r\n", {"abc", "", "def", ""}},
      {"empty file", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FILE* file = TemporaryFileWith(c.content);
    ASSERT_NE(file, nullptr);
    // Old contents show that ReadLine replaces the string instead of appending to it.
    TirveshString line("contents from before");
    for (const std::string& expected : c.lines) {
      line.ReadLine(file);
      EXPECT_EQ(std::string(line.Text()), expected);
      EXPECT_EQ(line.Length(), static_cast<int>(expected.size()));
    }
    // One read past the last line. An empty line gives the same empty string, so the text alone
    // cannot tell the two apart; feof is what confirms the end.
    line.ReadLine(file);
    EXPECT_STREQ(line.Text(), "");
    EXPECT_EQ(line.Length(), 0);
    EXPECT_TRUE(std::feof(file));
    std::fclose(file);
  }
}

TEST(TirveshString, ReadLineConsumesExactlyOneLineEnd) {
  FILE* file = TemporaryFileWith(std::string(128, 'a') + "\nrest");
  ASSERT_NE(file, nullptr);
  TirveshString line;
  line.ReadLine(file);
  EXPECT_EQ(line.Length(), 128);
  EXPECT_FALSE(std::feof(file));
  // The next unread character is the first of "rest": the line end after the full chunk was
  // consumed, and nothing beyond it.
  EXPECT_EQ(std::fgetc(file), 'r');
  std::fclose(file);
}

TEST(TirveshString, ReadLineFromNullStreamGivesEmptyString) {
  TirveshString line("something");
  // A null stream must still empty the string, or a caller would take the previous line for a new
  // one.
  line.ReadLine(nullptr);
  EXPECT_STREQ(line.Text(), "");
  EXPECT_EQ(line.Length(), 0);
}

}  // namespace
