// Tests of StringArray (growth, tokeniser) and StringMap (sorted,
// case-insensitive keys).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/StringArray.h"
#include "lib/StringMap.h"
#include "lib/TirveshString.h"

using namespace pelmark;

namespace {

// Copies the strings out to standard ones, so that a whole array can be compared in one
// expectation and a mismatch prints both lists.
std::vector<std::string> Contents(const StringArray& array) {
  std::vector<std::string> result;
  for (int i = 0; i < array.Count(); i++) result.emplace_back(array[i].Text());
  return result;
}

TEST(StringArray, StartCountGivesEmptyStringsAndRoundedCapacity) {
  struct Case {
    int startCount;
    int capacity;
  };
  // The capacity is the smallest multiple of 32 strictly above the start count: 31 still fits 32,
  // but 32 already takes a further step to 64, and 70 gives 96.
  const Case cases[] = {{0, 32}, {3, 32}, {31, 32}, {32, 64}, {70, 96}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.startCount);
    const StringArray array(c.startCount);
    EXPECT_EQ(array.Count(), c.startCount);
    EXPECT_EQ(array.Capacity(), c.capacity);
    for (int i = 0; i < array.Count(); i++) EXPECT_EQ(array[i].Length(), 0);
  }
}

TEST(StringArray, AddDoublesCapacityWhenRequestReachesIt) {
  StringArray array;
  TirveshString value;
  for (int n = 1; n <= 130; n++) {
    value.Assign(n);
    // Add returns the new count, not the index of the added string.
    ASSERT_EQ(array.Add(value), n);
    // Growth comes with the string that fills the array, not with the one after it: the 32nd
    // string already gives 64, the 64th gives 128 and the 128th gives 256.
    const int expected = n < 32 ? 32 : n < 64 ? 64 : n < 128 ? 128 : 256;
    EXPECT_EQ(array.Capacity(), expected) << "after " << n << " strings";
  }
  // By now the capacity has changed at 32, 64 and 128 strings, so this shows that earlier entries
  // survive each growth in their old order.
  for (int i = 0; i < array.Count(); i++) {
    value.Assign(i + 1);
    EXPECT_EQ(array[i].Compare(value), 0);
  }
}

TEST(StringArray, AddStoresACopy) {
  StringArray array;
  TirveshString value("first");
  array.Add(value);
  // The source is changed only after Add, so an array that merely referred to it would now show
  // "changed".
  value.Assign("changed");
  EXPECT_STREQ(array[0].Text(), "first");
}

TEST(StringArray, AddTokensSplitsAtRunsOfSeparators) {
  struct Case {
    const char* text;
    const char* separators;
    std::vector<std::string> tokens;
  };
  // The separators are a set of characters, and a run of them in any mixture splits once: "2 / 2"
  // holds space, slash, space and still gives two tokens. Runs at either end give no empty token,
  // text made only of separators gives none at all, and an empty set leaves the text whole.
  const Case cases[] = {
      {"  a\tbb  c ", " \t", {"a", "bb", "c"}},
      {"", " \t", {}},
      {" \t \t", " \t", {}},
      {"1/2", " \t/", {"1", "2"}},
      {"F1 7 0 0 1 1/2 2 / 2", " \t/", {"F1", "7", "0", "0", "1", "1", "2", "2", "2"}},
      {"one", " ", {"one"}},
      {"x\r\n", " \t\n\r\f/", {"x"}},
      {"a,b", "", {"a,b"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    StringArray array;
    // The result is the count of the whole array, which equals the number of tokens here because
    // the array is new for each case.
    EXPECT_EQ(array.AddTokens(c.text, c.separators), static_cast<int>(c.tokens.size()));
    EXPECT_EQ(Contents(array), c.tokens);
  }
}

TEST(StringArray, AddTokensAppendsAndClearKeepsCapacity) {
  StringArray array;
  array.AddTokens("a b", " ");
  // One token is added but 3 is returned, since the two earlier strings are counted too.
  EXPECT_EQ(array.AddTokens("c", " "), 3);
  EXPECT_EQ(Contents(array), (std::vector<std::string>{"a", "b", "c"}));

  // 3 + 40 = 43 strings pass the step at 32 but stay below 64, so the capacity is 64 when Clear is
  // called.
  for (int i = 0; i < 40; i++) array.Add("filler");
  ASSERT_EQ(array.Capacity(), 64);
  array.Clear();
  EXPECT_EQ(array.Count(), 0);
  EXPECT_EQ(array.Capacity(), 64);
  // Filling starts again at index 0 after Clear, with none of the 43 old strings counted.
  EXPECT_EQ(array.AddTokens("d", " "), 1);
  EXPECT_STREQ(array[0].Text(), "d");
}

// Lists the keys by position, which is the map's sorted order and not the order of the Set calls.
std::vector<std::string> Keys(const StringMap& map) {
  std::vector<std::string> result;
  for (int i = 0; i < map.Count(); i++) result.emplace_back(map.Key(i).Text());
  return result;
}

TEST(StringMap, SetKeepsFirstSpellingOfKey) {
  StringMap map;
  EXPECT_EQ(map.Set("abc", 1), 0);
  // A key that differs only in case counts as present: its value is replaced and its position
  // returned, while the stored spelling stays as first given.
  EXPECT_EQ(map.Set("ABC", 2), 0);
  EXPECT_EQ(map.Count(), 1);
  EXPECT_STREQ(map.Key(0).Text(), "abc");
  EXPECT_EQ(map.Value(0), 2);
  EXPECT_EQ(map.Find("Abc"), 0);
}

TEST(StringMap, FindOnEmptyMapGivesMinusOneAndAddsNothing) {
  const StringMap map;
  EXPECT_EQ(map.Find("x"), -1);
  EXPECT_EQ(map.Count(), 0);
  EXPECT_EQ(map.Capacity(), 8);
}

TEST(StringMap, SetGivesInsertionPositionAndKeepsKeysSorted) {
  StringMap map;
  // Set returns the position at the time of the call. Adding "a" moves "b" from 0 to 1, so a
  // position kept from an earlier Set can go stale; the values below are therefore reached through
  // Find.
  EXPECT_EQ(map.Set("b", 10), 0);
  EXPECT_EQ(map.Set("a", 20), 0);
  EXPECT_EQ(map.Set("c", 30), 2);
  EXPECT_EQ(Keys(map), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(map.Value(map.Find("b")), 10);
  EXPECT_EQ(map.Value(map.Find("A")), 20);
  EXPECT_EQ(map.Value(map.Find("C")), 30);
  // The three misses fall after the last key, before the first, and between "b" and "c".
  EXPECT_EQ(map.Find("d"), -1);
  EXPECT_EQ(map.Find("0"), -1);
  EXPECT_EQ(map.Find("bb"), -1);
}

TEST(StringMap, MarkerNamesSortByNumber) {
  StringMap map;
  const char* names[] = {"M10", "m2", "M1", "D7S100", "M11", "D7S99"};
  // A shorter run of digits sorts first, so "m2" comes before "M10" and "D7S99" before "D7S100".
  // Case is ignored, which puts "m2" between "M1" and "M10".
  for (int i = 0; i < 6; i++) map.Set(names[i], i);
  EXPECT_EQ(Keys(map), (std::vector<std::string>{"D7S99", "D7S100", "M1", "m2", "M10", "M11"}));
}

TEST(StringMap, CapacityGrowsInStepsOfEight) {
  EXPECT_EQ(StringMap(0).Capacity(), 8);
  EXPECT_EQ(StringMap(8).Capacity(), 16);
  StringMap map;
  TirveshString key;
  for (int n = 1; n <= 17; n++) {
    key.Assign(n);
    map.Set(key, n);
    // The capacity stays strictly above the count, so it grows with the 8th and 16th keys, not
    // with the 9th and 17th.
    EXPECT_EQ(map.Capacity(), n < 8 ? 8 : n < 16 ? 16 : 24) << "after " << n << " keys";
  }
  // "8" was added by the loop, so this replaces a value and the count stays at 17.
  map.Set("8", 0);
  EXPECT_EQ(map.Count(), 17);
}

// Names added in ascending order (as the marker registry adds "0", "1", ...)
// are appended; later names that sort before them still go in their place.
// The capacity follows its rule however far the storage behind it grew.
TEST(StringMap, KeysAddedInOrderThenBeforeThemStaySorted) {
  StringMap map;
  TirveshString key;
  const int n = 5000;
  for (int i = 0; i < n; i++) {
    key.Assign(i);
    ASSERT_EQ(map.Set(key, i), i);
    // With i + 1 keys this is the smallest multiple of eight above the count: 7 keys give 8 * (15
    // / 8) = 8, and 8 keys give 16.
    ASSERT_EQ(map.Capacity(), 8 * ((i + 1 + 8) / 8));
  }
  EXPECT_EQ(map.Find("4999"), n - 1);
  EXPECT_EQ(map.Find("5000"), -1);
  EXPECT_EQ(map.Set("-1", -1), 0);    // '-' sorts before the digits
  EXPECT_EQ(map.Set("ZZ", 200), 1);    // a letter sorts before a run of digits
  EXPECT_EQ(map.Set("17a", 100), 20);  // right after "17", now at 19
  EXPECT_EQ(map.Set("zz", 300), 1);
  // Four Set calls followed the loop, but "zz" matched "ZZ" and added no key, hence n + 3.
  ASSERT_EQ(map.Count(), n + 3);
  for (int i = 1; i < map.Count(); i++)
    ASSERT_LT(map.Key(i - 1).CompareNoCase(map.Key(i)), 0) << "at " << i;
  // Values must move along with their keys: key 97, for example, now sits at position 100, behind
  // the three added keys.
  for (int i = 0; i < n; i += 97) {
    key.Assign(i);
    EXPECT_EQ(map.Value(map.Find(key)), i);
  }
  EXPECT_EQ(map.Value(map.Find("17A")), 100);
  EXPECT_STREQ(map.Key(1).Text(), "ZZ");
  EXPECT_EQ(map.Value(1), 300);
  EXPECT_STREQ(map.Key(n + 2).Text(), "4999");
}

// Inserts many keys in a scattered order, some twice in another case, and
// checks the order, the values and misses against the bisection.
TEST(StringMap, ManyKeysInScatteredOrderStayFindable) {
  StringMap map;
  const int n = 300;
  for (int k = 0; k < n; k++) {
    const int id = (k * 37) % n;  // 37 is coprime with 300: every id once
    map.Set(TirveshString::Concat("key", TirveshString(std::to_string(id).c_str())), id);
  }
  // Every third id is set again in capitals. These 100 calls must replace values without adding
  // keys or changing the stored spelling.
  for (int id = 0; id < n; id += 3) {
    map.Set(TirveshString::Concat("KEY", TirveshString(std::to_string(id).c_str())), id + 1000);
  }
  ASSERT_EQ(map.Count(), n);
  // Strictly less, so two keys equal but for case would fail here as well as two in the wrong
  // order.
  for (int i = 1; i < map.Count(); i++) {
    EXPECT_LT(map.Key(i - 1).CompareNoCase(map.Key(i)), 0) << "at " << i;
  }
  for (int id = 0; id < n; id++) {
    // A third spelling, used for neither of the insertions, so the lookup cannot succeed by an
    // exact match of case.
    const TirveshString key = TirveshString::Concat("Key", std::to_string(id).c_str());
    const int position = map.Find(key);
    ASSERT_GE(position, 0) << key.Text();
    EXPECT_EQ(map.Value(position), id % 3 == 0 ? id + 1000 : id);
    // Compare heeds case, unlike Find, and so proves that the lower-case spelling of the first
    // insertion was kept.
    EXPECT_EQ(map.Key(position).Compare(TirveshString::Concat("key", std::to_string(id).c_str())),
              0);
  }
  // "key" and "key-1" sort before "key0", and "key300" after "key299", so these misses test both
  // ends of the search among keys with a common prefix.
  EXPECT_EQ(map.Find("key"), -1);
  EXPECT_EQ(map.Find("key300"), -1);
  EXPECT_EQ(map.Find("key-1"), -1);
  EXPECT_EQ(map.Find("a"), -1);
  EXPECT_EQ(map.Find("z"), -1);
}

}  // namespace
