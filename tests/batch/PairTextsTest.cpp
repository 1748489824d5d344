// The table's quick six-decimal numbers against the library's conversion,
// and the quick summary lines against the details window's.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <random>
#include <string>

#include "analysis/PairList.h"
#include "batch/PairTexts.h"
#include "tests/support/TestPairs.h"

using namespace pelmark;
using namespace pelmark::batch;

namespace {

std::string QuickSixDecimals(double value) {
  char text[512];
  return std::string(text, WriteSixDecimals(value, text, text + sizeof(text)));
}

std::string LibrarySixDecimals(double value) {
  char text[512];
  auto result = std::to_chars(text, text + sizeof(text), value, std::chars_format::fixed, 6);
  return std::string(text, result.ptr);
}

TEST(PairTexts, SixDecimalsAreTheLibrarysText) {
  const double cases[] = {
      0.0, -0.0, 1.0, -1.0, 0.5, 2.0 / 3, -2.0 / 3, 1e-7, -1e-7, 4.9999999e-7, 5e-7, 5.0000001e-7,
      // Exact ties at the sixth decimal: odd multiples of 2^-7 and finer.
      1.0 / 128, 3.0 / 128, 5.0 / 128, -1.0 / 128, 127.0 / 128, 1.0 / 256, 3.0 / 1024,
      1234567.0 / 1024, 0.4999995, 0.9999995, 9.9999995, 0.0000005,
      // Around the edges of the quick way: 2^53, the smallest values it takes.
      9007199254740991.0, 9007199254740992.0, 9007199254740993.0, 1e300, -1e300,
      std::ldexp(1.0, -74), std::ldexp(1.0, -75), std::ldexp(1.0, -80),
      std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::max(),
      std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
      std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::quiet_NaN()};
  for (double value : cases) {
    EXPECT_EQ(QuickSixDecimals(value), LibrarySixDecimals(value)) << value;
    EXPECT_EQ(QuickSixDecimals(value), FormatSixDecimals(value)) << value;
  }
  // Random values of every size the table holds: shares and kinships,
  // means and deviations, scores, and the odd large one.
  std::mt19937_64 random(11);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  for (int i = 0; i < 200000; i++) {
    const double value = std::ldexp(unit(random), static_cast<int>(random() % 80) - 40);
    ASSERT_EQ(QuickSixDecimals(value), LibrarySixDecimals(value)) << value;
  }
  // Ratios of small counts, as the shares are made.
  for (int markers = 1; markers <= 2000; markers += 7) {
    for (int part = 0; part <= markers; part += 3) {
      const double share = static_cast<double>(part) / markers;
      ASSERT_EQ(QuickSixDecimals(share), LibrarySixDecimals(share)) << part << "/" << markers;
    }
  }
}

// Every line of a store whose persons have labels shorter, as long as and
// longer than the ten-character field, with random counts up to a million
// markers and every class.
TEST(PairTexts, SummaryLinesAreTheDetailsWindowLines) {
  TestPairs pairs;
  pairs.LoadPedigree(
      "1 1 0 0 1\n"
      "1 2 0 0 2\n"
      "12345 6789 0 0 1\n"
      "FAMILY0001 101 0 0 2\n"
      "LONGFAMILYNAME LONGPERSONNAME 0 0 1\n");
  PairStore& store = pairs.store;
  const int persons = store.pedigree->personCount;
  ASSERT_EQ(persons, 5);
  std::mt19937_64 random(5);
  for (uint32_t i = 0; i < 20000; i++) {
    PairRecord record;
    record.person1 = static_cast<uint32_t>(random() % persons);
    record.person2 = static_cast<uint32_t>(random() % persons);
    record.markers = 1 + static_cast<uint32_t>(random() % (i < 10000 ? 60 : 1000000));
    record.ibs2 = static_cast<uint32_t>(random() % (record.markers + 1));
    record.ibs1 = static_cast<uint32_t>(random() % (record.markers - record.ibs2 + 1));
    record.relationship = ClassAt(static_cast<int>(random() % RelationshipClassCount));
    record.analysisIndex = i;
    store.records.push_back(record);
  }
  const PairSummaryLines lines(store);
  for (const PairRecord& record : store.records) {
    std::string line;
    lines.Append(record, &line);
    ASSERT_EQ(line, PairSummaryLine(MakePairRow(store.Summary(record)).text))
        << record.markers << " " << record.ibs1 << " " << record.ibs2;
  }
}

}  // namespace
