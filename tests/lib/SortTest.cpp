// Tests of QuickSort, BinarySearch and IntArray.

#include "lib/Sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

#include "lib/IntArray.h"

using namespace pelmark;

namespace {

// Records sorted through arrays of pointers, as the pedigree code does.
struct Record {
  int key;
  // The comparison ignores this field, so records with equal keys may end up in any order.
  int id;
};

// The comparison callbacks get no context argument, so they count here. A test that reads the
// count sets it to 0 first.
long comparisons = 0;

// The sorted elements are themselves pointers, so each argument points to a pointer and is
// dereferenced once to reach the record. The result is -1, 0 or 1, with no subtraction that could
// overflow.
int CompareRecordPointers(const void* left, const void* right) {
  comparisons++;
  const Record* a = *static_cast<const Record* const*>(left);
  const Record* b = *static_cast<const Record* const*>(right);
  return (a->key > b->key) - (a->key < b->key);
}

// The pointers lead into the vector's own storage, so records must not grow or go away while they
// are in use.
std::vector<Record*> PointersTo(std::vector<Record>& records) {
  std::vector<Record*> pointers;
  for (Record& r : records) pointers.push_back(&r);
  return pointers;
}

// Sorts the pointers, checks they are ascending by key and are the same
// pointers as before, and returns the greatest pending depth.
int SortAndCheck(std::vector<Record*>& pointers) {
  std::vector<Record*> before = pointers;
  const int depth = QuickSortDepth(pointers.data(), static_cast<uint32_t>(pointers.size()),
                                   sizeof(Record*), CompareRecordPointers);
  for (size_t i = 1; i < pointers.size(); i++) {
    if (pointers[i - 1]->key > pointers[i]->key) {
      ADD_FAILURE() << "out of order at " << i;
      break;
    }
  }
  // Ordering both copies by address makes them comparable as sets. This finds a lost or doubled
  // pointer even among equal keys, where the check of key order sees nothing.
  std::vector<Record*> after = pointers;
  std::sort(before.begin(), before.end());
  std::sort(after.begin(), after.end());
  EXPECT_TRUE(before == after) << "the sort lost or duplicated elements";
  return depth;
}

// For 100000 elements n log2 n is about 1.7 million, so the limit of 3 million leaves some room,
// while a quadratic sort would need billions. A depth of 16 is close to log2 n, about 16.6. The
// random case is checked for order only.
TEST(QuickSort, LargeInputsSortInFewComparisonsAndShallowStack) {
  const int n = 100000;
  struct Case {
    const char* name;
    int (*key)(int index, std::mt19937& random);
    bool bounded;  // comparison and depth limits apply
  };
  const Case cases[] = {
      {"ascending", [](int i, std::mt19937&) { return i; }, true},
      {"descending", [](int i, std::mt19937&) { return n - i; }, true},
      {"all equal", [](int, std::mt19937&) { return 5; }, true},
      {"random", [](int, std::mt19937& r) { return static_cast<int>(r() % 1000000); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fixed seed, set anew for each case, gives the same input on every run.
    std::mt19937 random(12345);
    std::vector<Record> records(n);
    for (int i = 0; i < n; i++) records[i] = Record{c.key(i, random), i};
    std::vector<Record*> pointers = PointersTo(records);
    comparisons = 0;
    const int depth = SortAndCheck(pointers);
    if (c.bounded) {
      EXPECT_LT(comparisons, 3000000);
      EXPECT_LE(depth, 16);
    }
  }
}

// A null base is passed along with a count of 0, so the sort must return before it touches the
// array.
TEST(QuickSort, NoComparisonForFewerThanTwoElements) {
  Record record{1, 0};
  Record* pointer = &record;
  comparisons = 0;
  QuickSort(nullptr, 0, sizeof(Record*), CompareRecordPointers);
  QuickSort(&pointer, 1, sizeof(Record*), CompareRecordPointers);
  EXPECT_EQ(comparisons, 0);
  EXPECT_EQ(pointer, &record);
}

// Arrangements of 1..9 sort: every 7th of the 362 880 in lexicographic
// order, a spread sample that keeps the test fast. Nine elements exercise the
// median-of-three stage and the partitions of eight or fewer below it.
TEST(QuickSort, PermutationsOfOneToNineSort) {
  // Must start ascending: next_permutation returns false only after the last, descending
  // arrangement, so any other start would skip some.
  std::vector<int> values = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  std::vector<int> work(9);
  long permutations = 0;
  do {
    // The counter also advances for skipped arrangements, and continue in a do-while still
    // evaluates the condition, so next_permutation runs each time. That makes 51840 sorted
    // arrangements.
    if (permutations++ % 7 != 0) continue;
    // The sort works on a copy. Sorting values itself would set the enumeration back to its start.
    work = values;
    QuickSort(work.data(), 9, sizeof(int), [](const void* l, const void* r) {
      return *static_cast<const int*>(l) - *static_cast<const int*>(r);
    });
    for (int i = 0; i < 9; i++) {
      if (work[i] != i + 1) {
        ADD_FAILURE() << "permutation " << permutations - 1 << " sorted wrongly";
        return;
      }
    }
  } while (std::next_permutation(values.begin(), values.end()));
  EXPECT_EQ(permutations, 362880);
}

// Every sequence of length 1 to 9 over three values sorts: runs of keys
// equal to the pivot are the delicate case of the scans.
TEST(QuickSort, EverySequenceWithRepeatedKeysSorts) {
  for (int length = 1; length <= 9; length++) {
    int total = 1;
    for (int i = 0; i < length; i++) total *= 3;
    // The digits of code in base 3, lowest first, are the sequence: length 3 and code 5 give 2, 1,
    // 0. Length 9 has 19683 codes.
    for (int code = 0; code < total; code++) {
      std::vector<int> work(length);
      int rest = code;
      for (int i = 0; i < length; i++, rest /= 3) work[i] = rest % 3;
      std::vector<int> expected = work;
      std::sort(expected.begin(), expected.end());
      QuickSort(work.data(), length, sizeof(int), [](const void* l, const void* r) {
        return *static_cast<const int*>(l) - *static_cast<const int*>(r);
      });
      if (work != expected) {
        ADD_FAILURE() << "length " << length << " code " << code;
        return;
      }
    }
  }
}

// Element widths other than a pointer's move whole elements.
TEST(QuickSort, WideElementsMoveWhole) {
  struct Wide {
    int key;
    char tag[9];
  };
  std::vector<Wide> items;
  std::mt19937 random(7);
  for (int i = 0; i < 500; i++) {
    // Keys below 100 for 500 items make repeats certain, and the longest tag, "t99", fits easily.
    Wide w{static_cast<int>(random() % 100), {}};
    std::snprintf(w.tag, sizeof(w.tag), "t%d", w.key);
    items.push_back(w);
  }
  QuickSort(items.data(), static_cast<uint32_t>(items.size()), sizeof(Wide),
            [](const void* l, const void* r) {
              return static_cast<const Wide*>(l)->key - static_cast<const Wide*>(r)->key;
            });
  char tag[9];
  for (size_t i = 0; i < items.size(); i++) {
    if (i > 0) {
      EXPECT_LE(items[i - 1].key, items[i].key);
    }
    // The tag is rebuilt from the key, so a mismatch means that key and tag were not moved
    // together.
    std::snprintf(tag, sizeof(tag), "t%d", items[i].key);
    EXPECT_STREQ(items[i].tag, tag);
  }
}

// The first comparisons show the pivot choice: eight elements partition
// around the last one, nine take the median of first, middle and last.
TEST(QuickSort, PivotIsLastForEightAndMedianOfThreeForNine) {
  // Static because the lambda must stay without captures to convert to a plain function pointer.
  // It is cleared before each sort, so index 0 is that sort's first comparison.
  static std::vector<std::pair<int, int>> calls;
  auto logging = [](const void* l, const void* r) {
    const int a = *static_cast<const int*>(l);
    const int b = *static_cast<const int*>(r);
    calls.emplace_back(a, b);
    return a - b;
  };
  std::vector<int> eight = {5, 3, 8, 1, 7, 2, 6, 4};
  calls.clear();
  QuickSort(eight.data(), 8, sizeof(int), logging);
  ASSERT_FALSE(calls.empty());
  // The first element, 5, is compared with the last, 4, which is the pivot.
  EXPECT_EQ(calls[0], std::make_pair(5, 4));

  std::vector<int> nine = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  calls.clear();
  QuickSort(nine.data(), 9, sizeof(int), logging);
  ASSERT_GE(calls.size(), 4u);
  // First, middle and last are 1, 5 and 9. Three comparisons settle their order and make 5 the
  // median.
  EXPECT_EQ(calls[0], std::make_pair(5, 1));
  EXPECT_EQ(calls[1], std::make_pair(9, 1));
  EXPECT_EQ(calls[2], std::make_pair(9, 5));
  EXPECT_EQ(calls[3].second, 5);  // the scans compare against the median
}

int CompareInts(const void* left, const void* right) {
  comparisons++;
  const int a = *static_cast<const int*>(left);
  const int b = *static_cast<const int*>(right);
  return (a > b) - (a < b);
}

TEST(BinarySearch, FindsEveryElementAndNothingElse) {
  for (int n = 0; n <= 20; n++) {
    SCOPED_TRACE(n);
    std::vector<int> values;
    for (int i = 0; i < n; i++) values.push_back(10 * i);
    for (int i = 0; i < n; i++) {
      const int key = 10 * i;
      const void* found = BinarySearch(&key, values.data(), n, sizeof(int), CompareInts);
      // The elements are distinct, so the exact address is expected, not just an equal value.
      EXPECT_EQ(found, values.data() + i);
    }
    // The keys fall before, between and after the elements: for n = 3 they are -5, 5, 15 and 25.
    // For n = 0 only -5 is tried.
    for (int key = -5; key <= 10 * n; key += 10) {
      EXPECT_EQ(BinarySearch(&key, values.data(), n, sizeof(int), CompareInts), nullptr);
    }
  }
}

TEST(BinarySearch, EmptyArrayCallsNoComparison) {
  const int key = 1;
  comparisons = 0;
  EXPECT_EQ(BinarySearch(&key, nullptr, 0, sizeof(int), CompareInts), nullptr);
  EXPECT_EQ(comparisons, 0);
}

// Which of the equal elements is found is left open, so only the value is checked, not the
// position.
TEST(BinarySearch, FindsOneOfSeveralEqualElements) {
  const std::vector<int> values = {1, 3, 3, 3, 3, 3, 8};
  const int key = 3;
  const int* found = static_cast<const int*>(
      BinarySearch(&key, values.data(), static_cast<uint32_t>(values.size()), sizeof(int),
                   CompareInts));
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(*found, 3);
}

// Push returns the new count. Capacity moves only when a push finds the array full: the 5th gives
// 8, the 9th 12 and the 13th 16.
TEST(IntArray, PushGrowsInStepsOfFourWhenFull) {
  IntArray array;
  EXPECT_EQ(array.Count(), 0);
  EXPECT_EQ(array.Capacity(), 4);
  for (int n = 1; n <= 13; n++) {
    EXPECT_EQ(array.Push(n * 11), n);
    EXPECT_EQ(array.Capacity(), n <= 4 ? 4 : n <= 8 ? 8 : n <= 12 ? 12 : 16) << n;
  }
  for (int i = 0; i < array.Count(); i++) EXPECT_EQ(array[i], (i + 1) * 11);
  array[2] = -1;
  EXPECT_EQ(array[2], -1);
}

// The argument is the total room wanted, not an increase, and is rounded up to a multiple of four:
// 5 gives 8 and 10 gives 12.
TEST(IntArray, GrowToCapacityChangesNothing) {
  IntArray array;
  array.Grow(4);
  EXPECT_EQ(array.Capacity(), 4);
  array.Grow(5);
  EXPECT_EQ(array.Capacity(), 8);
  array.Grow(10);
  EXPECT_EQ(array.Capacity(), 12);
}

}  // namespace
