// Reading Linkage-format lines: tokens, person fields, data columns, the end
// of the data, merging into an earlier read, and every fatal message.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "pedigree/Pedigree.h"
#include "tests/pedigree/PedigreeTestSupport.h"
#include "tests/support/ErrorMessage.h"

using namespace pelmark;

using pedigree_test::Affection;
using pedigree_test::Column;
using pedigree_test::Covariate;
using pedigree_test::Find;
using pedigree_test::Marker;
using pedigree_test::Markers;
using pedigree_test::ReadText;
using pedigree_test::ReadWithMarkers;
using pedigree_test::SetLayout;
using pedigree_test::TestNames;
using pedigree_test::Trait;
using testing::HasSubstr;

namespace {

// marker is the registry index that the layout column carries, not the position of the column in
// the line.
void ExpectGenotype(const Person& person, int marker, int allele1, int allele2) {
  EXPECT_EQ(person.genotypes[marker].allele1, allele1) << "marker " << marker;
  EXPECT_EQ(person.genotypes[marker].allele2, allele2) << "marker " << marker;
}

// Reads one line with the given layout and returns field(person) of the only
// person.
template <typename Field>
auto ReadOnePerson(const std::vector<Column>& layout, const std::string& line, Field field) {
  Pedigree pedigree;
  SetLayout(pedigree, layout);
  ReadText(pedigree, line + "\n");
  // ASSERT works only in functions that return void, so this helper has to use EXPECT and goes on
  // to persons[0] even after a failure.
  EXPECT_EQ(pedigree.personCount, 1);
  // The pedigree ends with this function, and the plain auto return type makes the result a copy.
  // A field function must therefore return a value, not a pointer into the person.
  return field(*pedigree.persons[0]);
}

}  // namespace

TEST(PedigreeReader, GenotypeSeparatorsAreInterchangeable) {
  // Blanks, tabs and slashes separate tokens alike, and a run of them counts as one separator.
  // Each line thus gives nine tokens: five fields and two alleles for each of two markers.
  for (const char* line : {"1 1 0 0 1 1/2 3/4", "1 1 0 0 1 1 2 3 4", "1\t1 0 0 1 1 / 2  3/ 4",
                           "1/1/0/0/1/1/2/3/4"}) {
    SCOPED_TRACE(line);
    Pedigree pedigree;
    ReadWithMarkers(pedigree, 2, std::string(line) + "\n");
    ASSERT_EQ(pedigree.personCount, 1);
    const Person& person = *pedigree.persons[0];
    EXPECT_STREQ(person.familyId.Text(), "1");
    EXPECT_STREQ(person.personId.Text(), "1");
    EXPECT_EQ(person.sex, Sex::Male);
    ExpectGenotype(person, Marker(0), 1, 2);
    ExpectGenotype(person, Marker(1), 3, 4);
  }
}

TEST(PedigreeReader, LinesWithoutTokensAreIgnored) {
  Pedigree pedigree;
  // Lines made up solely of separators, slashes included, have no tokens, so they are not reported
  // as too short.
  ReadWithMarkers(pedigree, 1, "\n   \n//\n / \t/ \n1 1 0 0 1 1/2\n\n\n1 2 0 0 2 2/2\n  \n");
  EXPECT_EQ(pedigree.personCount, 2);
}

TEST(PedigreeReader, LineEndsAndMissingFinalLineBreak) {
  // The texts cover LF, CR LF and a lone CR as line ends, as well as a last line that has none. In
  // each the second person must keep the genotype 3/4, so no line end may stick to an allele or
  // join two lines.
  for (const char* text : {"1 1 0 0 1 1/2\n1 2 0 0 2 3/4", "1 1 0 0 1 1/2\r\n1 2 0 0 2 3/4\r\n",
                           "1 1 0 0 1 1/2\r1 2 0 0 2 3/4\r", "1 1 0 0 1 1/2\n\n1 2 0 0 2 3/4\n"}) {
    // PrintToString writes the line ends as escapes, which makes the failing text recognisable in
    // the trace.
    SCOPED_TRACE(testing::PrintToString(text));
    Pedigree pedigree;
    ReadWithMarkers(pedigree, 1, text);
    ASSERT_EQ(pedigree.personCount, 2);
    ExpectGenotype(*Find(pedigree, "1", "2"), Marker(0), 3, 4);
  }
}

TEST(PedigreeReader, EndLineStopsTheData) {
  // The word counts in any case, and further tokens behind it do not turn the line into data.
  for (const char* end : {"end", "END", "End", "eNd extra tokens"}) {
    SCOPED_TRACE(end);
    Pedigree pedigree;
    // The lines after END are malformed and duplicate a person: never read.
    ReadWithMarkers(pedigree, 1,
                    std::string("1 1 0 0 1 1/2\n1 2 0 0 2 1/1\n") + end +
                        "\n1 3\n1 1 0 0 9 1/2\n");
    // The line "1 3" has too few tokens and the sex code 9 is fatal, so getting here without an
    // error already shows that reading stopped.
    EXPECT_EQ(pedigree.personCount, 2);
    EXPECT_EQ(pedigree.familyCount, 1);
    // A new person has index -1, so the 1 can only come from preparation, which must run after an
    // early end too.
    EXPECT_EQ(pedigree.persons[1]->pedigreeIndex, 1);  // prepared
  }
}

TEST(PedigreeReader, ExtraTokensAfterTheLastColumnAreIgnored) {
  Pedigree pedigree;
  // One marker needs seven tokens. The surplus 7, 8 and "whatever" are not interpreted, so they
  // need not be valid alleles.
  ReadWithMarkers(pedigree, 1, "1 1 0 0 1 1/2 7/8 whatever\n");
  ASSERT_EQ(pedigree.personCount, 1);
  ExpectGenotype(*pedigree.persons[0], Marker(0), 1, 2);
}

TEST(PedigreeReader, EmptyFileGivesAPreparedEmptyPedigree) {
  Pedigree pedigree;
  ReadWithMarkers(pedigree, 2, "");
  EXPECT_EQ(pedigree.personCount, 0);
  EXPECT_EQ(pedigree.familyCount, 0);
  // The lookup must also cope with a pedigree that was prepared but has no families.
  EXPECT_EQ(pedigree.FindFamily("1"), nullptr);
}

TEST(PedigreeReader, PersonArrayGrowsPastItsInitialCapacity) {
  std::string text;
  const int count = 10000 + 1;
  for (int i = 1; i <= count; i++) text += "F " + std::to_string(i) + " 0 0 1\n";
  Pedigree pedigree;
  ReadWithMarkers(pedigree, 0, text);
  EXPECT_EQ(pedigree.personCount, count);
  EXPECT_GE(pedigree.personCapacity, count);
  // Digit runs sort by length first, so 10 follows 9 and the numbers keep their numeric order. The
  // last person in the array is therefore 10001, which also shows that the earlier entries
  // survived the growth.
  EXPECT_STREQ(pedigree.persons[count - 1]->personId.Text(), std::to_string(count).c_str());
  EXPECT_EQ(pedigree.families[0]->founderCount, count);
}

TEST(PedigreeReader, LoadFileReadsANamedFile) {
  Pedigree pedigree;
  SetLayout(pedigree, Markers(2));
  // LoadFile hands its error back instead of raising it. Without RaiseIfError a failed load would
  // show up only as wrong counts further down.
  RaiseIfError(pedigree.LoadFile(PELMARK_TEST_DATA "/pedigree/trio_crlf.ped"));
  ASSERT_EQ(pedigree.personCount, 3);
  ASSERT_EQ(pedigree.familyCount, 1);
  const Person* child = Find(pedigree, "T1", "3");
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(child->father, Find(pedigree, "T1", "1"));
  EXPECT_EQ(child->mother, Find(pedigree, "T1", "2"));
  ExpectGenotype(*child, Marker(1), 2, 3);
}

TEST(PedigreeReader, SexTokens) {
  struct Case {
    const char* token;
    Sex sex;
  };
  using enum Sex;
  // The longer tokens here give the result of their first character: male like M, and 10 like 1.
  // Signed zeros are unknown just like 0, whereas -1 and 3 are fatal, as UninterpretableSex shows.
  for (const Case& c : std::vector<Case>{{"1", Male}, {"M", Male}, {"m", Male}, {"male", Male},
                                         {"10", Male}, {"2", Female}, {"F", Female},
                                         {"f", Female}, {"female", Female}, {"?", Unknown},
                                         {"X", Unknown}, {"x", Unknown}, {"0", Unknown},
                                         {"u", Unknown}, {"+0", Unknown}, {"-0", Unknown}}) {
    SCOPED_TRACE(c.token);
    EXPECT_EQ(ReadOnePerson({}, std::string("1 1 0 0 ") + c.token,
                            [](const Person& p) { return p.sex; }),
              c.sex);
  }
}

TEST(PedigreeReader, AffectionTokens) {
  struct Case {
    const char* token;
    int status;
  };
  // One index serves twice: the layout column carries it, and it picks the entry of the person's
  // affections.
  const int affection = Affection("disease");
  // Status 1 comes from U, N and 1, status 2 from Y, A, D and 2, and status 0 means unknown. The
  // token 10 reads like 1.
  for (const Case& c : std::vector<Case>{{"U", 1}, {"u", 1}, {"n", 1}, {"N", 1}, {"1", 1},
                                         {"10", 1}, {"y", 2}, {"Y", 2}, {"a", 2}, {"D", 2},
                                         {"2", 2}, {"0", 0}, {"x", 0}}) {
    SCOPED_TRACE(c.token);
    EXPECT_EQ(
        ReadOnePerson({{ColumnType::Affection, affection}}, std::string("1 1 0 0 1 ") + c.token,
                      [&](const Person& p) { return p.affections[affection]; }),
        c.status);
  }
}

TEST(PedigreeReader, TraitAndCovariateTokens) {
  struct Case {
    const char* token;
    double value;
  };
  const int trait = Trait("height");
  const int covariate = Covariate("age");
  // The missing code is matched as text: "-99.999" gives MissingValue, while "-99.9990" is the
  // same number spelt differently and stays a number. A token that is not a number to its end,
  // such as 1.5x, is missing rather than 1.5.
  for (const Case& c : std::vector<Case>{{"-99.999", MissingValue},
                                         {"-99.9990", -99.999},
                                         {"1.5x", MissingValue},
                                         {"abc", MissingValue},
                                         {"1.5", 1.5},
                                         {"-2e3", -2000.0},
                                         {"0", 0.0}}) {
    // Each token is read once as a trait and once as a covariate, since both must follow the same
    // rules. EXPECT_EQ can match MissingValue only because it is an ordinary number; a NaN would
    // not equal itself.
    SCOPED_TRACE(c.token);
    EXPECT_EQ(ReadOnePerson({{ColumnType::Trait, trait}}, std::string("1 1 0 0 1 ") + c.token,
                            [&](const Person& p) { return p.traits[trait]; }),
              c.value);
    EXPECT_EQ(
        ReadOnePerson({{ColumnType::Covariate, covariate}}, std::string("1 1 0 0 1 ") + c.token,
                      [&](const Person& p) { return p.covariates[covariate]; }),
        c.value);
  }
}

TEST(PedigreeReader, MissingValueHasItsBitPattern) {
  uint64_t bits;
  // Copying the bytes is the defined way to look at the bits of a double. Comparing with a decimal
  // literal would depend on how that literal is rounded.
  std::memcpy(&bits, &MissingValue, sizeof(bits));
  EXPECT_EQ(bits, 0x3266777314E45B16u);
}

TEST(PedigreeReader, ZygosityTokens) {
  struct Case {
    const char* token;
    int zygosity;
  };
  // Words starting with M give 1 and those starting with D give 2. Whole numbers are kept as they
  // are, even 3 and -4, and other text gives 0.
  for (const Case& c : std::vector<Case>{{"M", 1}, {"mz", 1}, {"D", 2}, {"dz", 2}, {"0", 0},
                                         {"3", 3}, {"-4", -4}, {"x", 0}}) {
    SCOPED_TRACE(c.token);
    EXPECT_EQ(ReadOnePerson({{ColumnType::Zygosity, 0}}, std::string("1 1 0 0 1 ") + c.token,
                            [](const Person& p) { return p.zygosity; }),
              c.zygosity);
  }
}

TEST(PedigreeReader, AlleleTokensAndSkippedColumns) {
  Pedigree pedigree;
  SetLayout(pedigree, {{ColumnType::Skip, 0},
                       {ColumnType::Marker, Marker(0)},
                       {ColumnType::Skip, 0},
                       {ColumnType::Marker, Marker(1)},
                       {ColumnType::Marker, Marker(2)},
                       {ColumnType::Marker, Marker(3)},
                       {ColumnType::Marker, Marker(4)}});
  // A skipped column takes one token and a marker two, so "s" and "skip" each stand for a whole
  // column. A sign and leading zeros are accepted: +1 reads as 1 and +0007 as 7.
  ReadText(pedigree, "1 1 0 0 1 s 0/5 skip +1/2 12x/3 2147483647/1 7/+0007\n");
  ASSERT_EQ(pedigree.personCount, 1);
  const Person& person = *pedigree.persons[0];
  ExpectGenotype(person, Marker(0), 0, 0);  // 0/5 is untyped and not stored
  EXPECT_FALSE(person.genotypes[Marker(0)].IsTyped());
  ExpectGenotype(person, Marker(1), 1, 2);
  EXPECT_TRUE(person.genotypes[Marker(1)].IsTyped());
  ExpectGenotype(person, Marker(2), 12, 3);  // leading digits, like atol
  ExpectGenotype(person, Marker(3), INT_MAX, 1);  // the largest allele
  ExpectGenotype(person, Marker(4), 7, 7);
}

// An allele beyond the int range cannot be kept apart from its neighbours
// (they all used to read as 2147483647), and a negative one is no allele:
// both are refused, naming the column, marker, person and token.
TEST(PedigreeReaderErrors, AlleleOutOfRange) {
  // The tokens sit just outside the limits and far beyond them: 2147483648 is one more than
  // INT_MAX, 4294967296 is 2 to the power 32 and would become 0, an untyped allele, if cut to 32
  // bits, and the last does not fit 64 bits either. Bad alleles appear in first and in second
  // place.
  const struct {
    const char* genotype;
    const char* token;
  } cases[] = {{"-1/2", "-1"},
               {"2/2147483648", "2147483648"},
               {"4294967296/1", "4294967296"},
               {"3/-99999999999999999999", "-99999999999999999999"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.genotype);
    EXPECT_THAT(ErrorMessageOf([&] {
          Pedigree pedigree;
          // The message counts data columns from 0 and includes skipped ones, so the marker behind
          // this skipped column is Col 1.
          SetLayout(pedigree, {{ColumnType::Skip, 0}, {ColumnType::Marker, Marker(0)}});
          ReadText(pedigree, std::string("A 7 0 0 1 s ") + c.genotype + "\n");
      }),
              HasSubstr(std::string("Allele out of range - Col 1, Marker 0\n"
                              "Family: A  Individual: 7  Allele: ") +
                  c.token));
  }
}

TEST(PedigreeReader, SecondReadMergesIntoEarlierPersons) {
  Pedigree pedigree;
  SetLayout(pedigree, Markers(2));
  ReadText(pedigree, "F 1 0 0 1 1/2 0/0\nF 2 0 0 2 3/4 5/6\n");
  // Person 1 again (family spelt in lower case): its untyped marker is
  // filled, an untyped pair keeps what was known, and a new child links to
  // both.
  ReadText(pedigree, "f 1 0 0 1 2/1 7/8\nF 2 0 0 2 0/0 6/5\nF 3 1 2 1 1/3 5/7\n");
  ASSERT_EQ(pedigree.personCount, 3);
  ASSERT_EQ(pedigree.familyCount, 1);
  // The persons are looked up again after the second read. Searching for F still works although
  // the stored name is now f, because lookups ignore case.
  const Person* first = Find(pedigree, "F", "1");
  const Person* second = Find(pedigree, "F", "2");
  ASSERT_NE(first, nullptr);
  // The identifiers of the later copy win.
  EXPECT_STREQ(first->familyId.Text(), "f");
  // 1/2 and 2/1 are the same genotype, so there is no conflict, and the order of the later read is
  // the one kept.
  ExpectGenotype(*first, Marker(0), 2, 1);
  ExpectGenotype(*first, Marker(1), 7, 8);
  // The later 0/0 is untyped and leaves 3/4 in place.
  ExpectGenotype(*second, Marker(0), 3, 4);
  ExpectGenotype(*second, Marker(1), 6, 5);
  const Person* child = Find(pedigree, "F", "3");
  EXPECT_EQ(child->father, first);
  EXPECT_EQ(child->mother, second);
  EXPECT_EQ(pedigree.families[0]->memberCount, 3);
}

TEST(PedigreeReader, SecondReadWithANewlyRegisteredMarker) {
  Pedigree pedigree;
  SetLayout(pedigree, {{ColumnType::Marker, Marker(0)}});
  ReadText(pedigree, "F 1 0 0 1 1/2\n");
  // A marker registered after person 1 was made: the merge must give the
  // person room for it rather than write past its genotypes.
  const int added = pedigree.registry.FindOrAddMarker("merge-added-marker");
  pedigree.registry.FindOrAddMarker("merge-added-marker-2");  // the registry grows further
  // Entry 1, just behind the only column so far, becomes the new marker column, and an End entry
  // is appended behind it. Types, indexes and columnCount have to change together, as a count
  // beyond the arrays is refused as an inconsistent layout.
  pedigree.columns.columnTypes[1] = ColumnType::Marker;
  pedigree.columns.columnIndexes[1] = added;
  pedigree.columns.columnTypes.push_back(ColumnType::End);
  pedigree.columns.columnIndexes.Push(0);
  pedigree.columns.columnCount = 2;
  ReadText(pedigree, "F 1 0 0 1 1/2 5/6\n");
  ASSERT_EQ(pedigree.personCount, 1);
  ExpectGenotype(*pedigree.persons[0], Marker(0), 1, 2);
  ExpectGenotype(*pedigree.persons[0], added, 5, 6);
  // The bound is the whole registry, so it also covers the second added marker, which no column of
  // the layout uses.
  EXPECT_GE(pedigree.persons[0]->genotypeSlots, pedigree.registry.markerCount);
}

TEST(PedigreeReader, NewPersonsGetGenotypeSlotsForTheirLayoutOnly) {
  // The narrow layout's markers are registered first, then a wider load
  // registers many more: the narrow load after it must not pay for them.
  const std::vector<Column> narrow = Markers(2);
  // Genotypes are indexed by registry index, so a person needs slots up to the largest index in
  // the layout. For indexes 0 and 1 that is 1 + 1 = 2 slots.
  const int narrowSlots = 1 + std::max(narrow[0].index, narrow[1].index);
  const int wideCount = 400;
  {
    std::vector<Column> layout;
    std::string line = "W 1 0 0 1";
    for (int i = 0; i < wideCount; i++) {
      const std::string name = "wide-load-marker-" + std::to_string(i);
      // The names go into the registry shared by the tests, where they remain after the wide
      // pedigree is gone.
      layout.push_back({ColumnType::Marker, TestNames().FindOrAddMarker(name.c_str())});
      line += " 1/2";
    }
    Pedigree wide;
    SetLayout(wide, layout);
    ReadText(wide, line + "\n");
    // Slots must reach past the last marker's index; equality would leave that marker without one.
    EXPECT_GT(wide.persons[0]->genotypeSlots, layout.back().index);
  }
  // This guards the test itself: only when the registry really holds far more markers than the
  // narrow layout uses do the slot counts below prove anything.
  ASSERT_GE(TestNames().markerCount, narrowSlots + wideCount);

  Pedigree pedigree;
  SetLayout(pedigree, narrow);
  ReadText(pedigree, "F 1 0 0 1 1/2 3/4\nF 2 0 0 2 0/0 4/4\n");
  ASSERT_EQ(pedigree.personCount, 2);
  // The count must match exactly. A mere lower bound would also pass if each person got slots for
  // the whole registry.
  for (int i = 0; i < pedigree.personCount; i++)
    EXPECT_EQ(pedigree.persons[i]->genotypeSlots, narrowSlots) << "person " << i;
  ExpectGenotype(*Find(pedigree, "F", "1"), Marker(1), 3, 4);
  ExpectGenotype(*Find(pedigree, "F", "2"), Marker(1), 4, 4);

  // A layout without markers gives no genotype slots at all.
  EXPECT_EQ(ReadOnePerson({{ColumnType::Skip, 0}}, "1 1 0 0 1 x",
                          [](const Person& p) { return p.genotypeSlots; }),
            0);
}

TEST(PedigreeReader, LinesAcrossReadBlocksAndAVeryLongLine) {
  // About 1.5 MB of lines with padding after the markers, and one line of
  // 2 MB in the middle: lines straddle the reader's blocks and one outgrows
  // a block.
  const std::string padding = std::string(480, 'p') + " 9/9";
  const int count = 3000;
  std::string text;
  for (int i = 0; i < count; i++) {
    // The alleles run through 1 to 9 and differ from line to line: i = 9 gives a = 1 and b = 2, i
    // = 10 gives 2 and 2. The second marker holds the pair reversed, so mixed-up lines or columns
    // show in the values.
    const int a = i % 9 + 1;
    const int b = i / 9 % 9 + 1;
    text += "F P" + std::to_string(i) + " 0 0 1 " + std::to_string(a) + "/" + std::to_string(b) +
            " " + std::to_string(b) + "/" + std::to_string(a) + " " + padding + "\n";
    if (i == count / 2) {
      text += "G 1 0 0 2 1/1 2/2";
      for (int k = 0; k < 500000; k++) text += " 7/8";
      text += "\n";
    }
  }
  Pedigree pedigree;
  ReadWithMarkers(pedigree, 2, text);
  ASSERT_EQ(pedigree.personCount, count + 1);
  // Every seventh person is enough to check. As 7 and 9 have no common factor, the sample still
  // meets all nine values of i % 9.
  for (int i = 0; i < count; i += 7) {
    SCOPED_TRACE(i);
    const Person* person = Find(pedigree, "F", ("P" + std::to_string(i)).c_str());
    ASSERT_NE(person, nullptr);
    ExpectGenotype(*person, Marker(0), i % 9 + 1, i / 9 % 9 + 1);
    ExpectGenotype(*person, Marker(1), i / 9 % 9 + 1, i % 9 + 1);
  }
  // The markers stand at the start of the long line, so they must survive although the rest of the
  // line does not fit one block.
  const Person* longLine = Find(pedigree, "G", "1");
  ASSERT_NE(longLine, nullptr);
  ExpectGenotype(*longLine, Marker(1), 2, 2);
}

TEST(PedigreeReader, RepeatedGenotypeMayReverseItsAlleles) {
  Pedigree pedigree;
  // Both columns name the same marker, so the second pair of a line meets the first. Reversed
  // alleles agree, and the later order is stored.
  SetLayout(pedigree, {{ColumnType::Marker, Marker(0)}, {ColumnType::Marker, Marker(0)}});
  ReadText(pedigree, "F 1 0 0 1 1/2 2/1\n");
  ExpectGenotype(*pedigree.persons[0], Marker(0), 2, 1);
}

// ---- fatal messages ----

TEST(PedigreeReaderErrors, TooFewDataItems) {
  EXPECT_THAT(ErrorMessageOf([&] {
        Pedigree pedigree;
        // Two markers ask for 5 + 2 * 2 = 9 tokens, and the second line has 7. The message repeats
        // the line as written, with both blanks between its first two tokens.
        ReadWithMarkers(pedigree, 2, "1 1 0 0 1 1/2 3/4\n1  2 0 0 1 1/2\n");
      }),
              HasSubstr("Loading Pedigree...\nThe following line includes too few data items:\n"
                "[Expecting 9 columns, but read 7 columns]\n1  2 0 0 1 1/2\n"));
}

TEST(PedigreeReaderErrors, TheLineShownStartsWhereTheReaderResumed) {
  // Blanks after a data line are passed over before the next line is read;
  // after a line without data they are not. A form feed is no blank there.
  // (A zero byte is refused with its place: ZeroByteIsRefusedWithItsPlace.)
  struct Case {
    const char* name;
    std::string text;
    std::string shown;
  };
  // The passing over after a data line includes line breaks, so several empty lines and the
  // indentation behind them vanish from the message. Without a data line before it, as in the
  // second and fourth cases, a line keeps its leading blanks.
  const std::vector<Case> cases = {
      {"after a data line", "1 1 0 0 1\n \t\n  1 2 0\n", "read 3 columns]\n1 2 0\n"},
      {"first line", " \t 1 2 0\n", "read 3 columns]\n \t 1 2 0\n"},
      {"after an empty line", "1 1 0 0 1\n\n\n  1 2 0\n", "read 3 columns]\n1 2 0\n"},
      {"after a line of blanks", "\n \t\n  1 2 0\n", "read 3 columns]\n  1 2 0\n"},
      {"CR LF", "1 1 0 0 1\r\n1 2 0\r\n", "read 3 columns]\n1 2 0\n"},
      {"form feed", "1 1 0 0 1\n\f1 2 0\n", "read 3 columns]\n\f1 2 0\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_THAT(ErrorMessageOf([&] {
          Pedigree pedigree;
          ReadWithMarkers(pedigree, 0, c.text);
      }),
              HasSubstr("[Expecting 5 columns, but " + c.shown));
  }
}

TEST(PedigreeReaderErrors, StreamThatCannotBeRead) {
  const std::string path = pedigree_test::WriteTempFile("write-only.ped", "");
  EXPECT_THAT(ErrorMessageOf([&] {
        // The file exists and the stream is valid, but it is open for writing only. The failed
        // read has to be reported and must not pass for an empty file, which would give an empty
        // pedigree without any error.
        FILE* file = std::fopen(path.c_str(), "w");  // reading it fails
        Pedigree pedigree;
        SetLayout(pedigree, Markers(1));
        RaiseIfError(pedigree.ReadFile(file));
      }),
              HasSubstr("Couldn't read pedigree file"));
  std::remove(path.c_str());
}

TEST(PedigreeReaderErrors, FileThatCannotBeOpened) {
  // The folder in this path does not exist, so opening fails whatever rights the test runs with.
  const std::string missing = testing::TempDir() + "no-such-folder/none.ped";
  EXPECT_THAT(ErrorMessageOf([&] {
        Pedigree pedigree;
        RaiseIfError(pedigree.LoadFile(missing.c_str()));
      }),
              HasSubstr("Couldn't open pedigree file " + missing));
  // A folder opens for reading on POSIX systems but is no pedigree file.
  const std::string folder = PELMARK_TEST_DATA "/pedigree";
  EXPECT_THAT(ErrorMessageOf([&] {
        Pedigree pedigree;
        RaiseIfError(pedigree.LoadFile(folder.c_str()));
      }),
              HasSubstr("Couldn't open pedigree file " + folder));
}

TEST(PedigreeReaderErrors, UninterpretableSex) {
  // 4294967297 is 2 to the power 32 plus 1. Cut to 32 bits it would become 1 and read as male, so
  // the check has to see the full number.
  for (const char* token : {"3", "-1", "9", "4294967297"}) {
    SCOPED_TRACE(token);
    EXPECT_THAT(ErrorMessageOf([&] {
          Pedigree pedigree;
          // The first line is valid, so the count in the message is seen to run over persons and
          // to start at 1.
          ReadWithMarkers(pedigree, 0, std::string("A 1 0 0 1\nA 22 0 0 ") + token + "\n");
      }),
              HasSubstr(std::string("Can't interpret the sex of individual #2\n"
                              "Family: A  Individual: 22  Sex Code: ") +
                  token));
  }
}

TEST(PedigreeReaderErrors, IncorrectAffectionStatus) {
  const int affection = Affection("disease");
  // 4294967298 would become 2, a valid status, if cut to 32 bits. The code -9 is refused too and
  // does not count as unknown.
  for (const char* token : {"-9", "3", "4294967298"}) {
    SCOPED_TRACE(token);
    EXPECT_THAT(ErrorMessageOf([&] {
          Pedigree pedigree;
          SetLayout(pedigree, {{ColumnType::Skip, 0}, {ColumnType::Affection, affection}});
          ReadText(pedigree, std::string("A 1 0 0 1 s ") + token + "\n");
      }),
              HasSubstr(std::string("Incorrect formating for affection status Col 1, Affection "
                              "disease\nFamily: A  Individual: 1  Status: ") +
                  token));
  }
}

TEST(PedigreeReaderErrors, ConflictsWithinOneLine) {
  // Each layout names the same entry twice, so the second value of the line
  // meets the first.
  struct Case {
    std::vector<Column> layout;
    const char* line;
    std::string message;
  };
  const int trait = Trait("height");
  const int affection = Affection("disease");
  const int covariate = Covariate("age");
  // Columns count from 0, so the repeated entry is Col 1, or Col 2 where a skipped column lies
  // between. Sharing an allele is not enough for agreement: 1/2 against 2/3 conflicts. Traits and
  // covariates are printed with six decimals, so 1.5 appears as 1.500000.
  const std::vector<Case> cases = {
      {{{ColumnType::Marker, Marker(0)}, {ColumnType::Marker, Marker(0)}},
       "F 7 0 0 1 1/2 2/3",
       "Conflict with previous genotype - Col 1, Marker 0\n"
       "Family: F  Individual: 7  Old: 1/2 New: 2/3"},
      {{{ColumnType::Trait, trait}, {ColumnType::Skip, 0}, {ColumnType::Trait, trait}},
       "F 7 0 0 1 1.5 x 2.25",
       "Conflict with previous phenotype - Col 2, Trait height\n"
       "Family: F  Individual: 7  Old: 1.500000 New: 2.250000"},
      {{{ColumnType::Affection, affection}, {ColumnType::Affection, affection}},
       "F 7 0 0 1 U A",
       "Conflict with previous affection status - Col 1, Affection disease\n"
       "Family: F  Individual: 7  Old: 1 New: 2"},
      {{{ColumnType::Covariate, covariate}, {ColumnType::Covariate, covariate}},
       "F 7 0 0 1 40 41",
       "Conflict with previous value - Col 1, Covariate age\n"
       "Family: F  Individual: 7  Old: 40.000000 New: 41.000000"},
      {{{ColumnType::Zygosity, 0}, {ColumnType::Zygosity, 0}},
       "F 7 0 0 1 M D",
       "Conflict with previous zygosity - Column 1 in pedigree\n"
       "Family: F  Individual: 7  Old: 1 New: 2\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_THAT(ErrorMessageOf([&] {
          Pedigree pedigree;
          SetLayout(pedigree, c.layout);
          ReadText(pedigree, std::string(c.line) + "\n");
      }),
              HasSubstr(c.message));
  }
}

TEST(PedigreeReader, UnknownValuesDoNotConflictWithKnownOnes) {
  // An untyped pair, an unknown value and status 0 never contradict what is
  // known, and never replace it.
  const int trait = Trait("height");
  const int affection = Affection("disease");
  Pedigree pedigree;
  SetLayout(pedigree, {{ColumnType::Marker, Marker(0)},
                       {ColumnType::Marker, Marker(0)},
                       {ColumnType::Trait, trait},
                       {ColumnType::Trait, trait},
                       {ColumnType::Affection, affection},
                       {ColumnType::Affection, affection}});
  // Each known value is followed by an unknown one for the same entry: 1/2 by 0/3, which is
  // untyped because one allele is 0, then 1.5 by the missing code, and 2 by status 0. The known
  // values must remain.
  ReadText(pedigree, "F 7 0 0 1 1/2 0/3 1.5 -99.999 2 0\n");
  const Person& person = *pedigree.persons[0];
  ExpectGenotype(person, Marker(0), 1, 2);
  EXPECT_EQ(person.traits[trait], 1.5);
  EXPECT_EQ(person.affections[affection], 2);
}

TEST(PedigreeReaderErrors, GenotypeConflictWithAnEarlierRead) {
  EXPECT_THAT(ErrorMessageOf([&] {
        Pedigree pedigree;
        SetLayout(pedigree, Markers(2));
        ReadText(pedigree, "F 1 0 0 1 1/2 0/0\nF 2 0 0 2 3/4 5/6\n");
        // Marker 0 passes, since 4/3 is 3/4 reversed. Marker 1 then brings 5/7 against the stored
        // 5/6, and the message gives the position in the line now being read.
        ReadText(pedigree, "F 2 0 0 2 4/3 5/7\n");
      }),
              HasSubstr("Conflict with previous genotype - Col 1, Marker 1\n"
                "Family: F  Individual: 2  Old: 5/6 New: 5/7"));
}

TEST(PedigreeReaderErrors, InconsistentLayout) {
  const std::string message = "Inconsistent Pedigree Description -- Internal Error";
  // An unknown column code.
  EXPECT_THAT(ErrorMessageOf([&] {
        Pedigree pedigree;
        // The line below has seven tokens, enough for two columns of one token each, so the cause
        // of the error is the code 9 and not a short line.
        SetLayout(pedigree, {{ColumnType::Skip, 0}, {static_cast<ColumnType>(9), 0}});
        ReadText(pedigree, "F 1 0 0 1 a b\n");
      }),
              HasSubstr(message));
  // A marker index the registry does not hold.
  EXPECT_THAT(ErrorMessageOf([&] {
        Pedigree pedigree;
        // The index is taken relative to the current size of the shared registry, so it stays out
        // of range however many markers other tests have added.
        SetLayout(pedigree, {{ColumnType::Marker, TestNames().markerCount + 5}});
        ReadText(pedigree, "F 1 0 0 1 1/2\n");
      }),
              HasSubstr(message));
  // A column count beyond the layout's arrays.
  EXPECT_THAT(ErrorMessageOf([&] {
        Pedigree pedigree;
        SetLayout(pedigree, Markers(1));
        // The layout was set for one marker, yet the count now claims four. The line carries
        // tokens for four markers, so the error must come from comparing the count with the arrays
        // before they are indexed.
        pedigree.columns.columnCount = 4;
        ReadText(pedigree, "F 1 0 0 1 1/2 1/2 1/2 1/2\n");
      }),
              HasSubstr(message));
}

// A zero byte is no text: the read ends with its place instead of dropping
// the rest of its line (which loaded fewer markers without a word).
TEST(PedigreeReaderErrors, ZeroByteIsRefusedWithItsPlace) {
  // The string is built by length, because a literal "\0" passed as text would end at the zero and
  // come out empty.
  const std::string zero(1, '\0');
  const struct {
    std::string text;
    const char* place;
  } cases[] = {{"A 1 0 0 1 1/2\nA 2 0 0 2 1" + zero + "2\n", "line 2, column 12"},
               {zero, "line 1, column 1"},
               {"A 1 0 0 1 1/2\r\n\r\n  " + zero, "line 3, column 3"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.place);
    EXPECT_THAT(ErrorMessageOf([&] {
          Pedigree pedigree;
          ReadWithMarkers(pedigree, 1, c.text);
      }),
              HasSubstr(std::string("The pedigree file holds a zero byte at ") + c.place +
                  ": it is not a text file"));
  }
}

// A byte-order mark is not part of the first family's name: the child
// listed first keeps its parents.
TEST(PedigreeReader, ByteOrderMarkIsPassedOver) {
  Pedigree pedigree;
  // The literal is split because a hex escape takes in all hex digits that follow, and the F of
  // the family name is one. If the mark stayed in the name, the child would be in a family of its
  // own and become a founder.
  ReadWithMarkers(pedigree, 1, "\xEF\xBB\xBF" "F 3 1 2 1 1/2\nF 1 0 0 1 1/1\nF 2 0 0 2 2/2\n");
  ASSERT_EQ(pedigree.familyCount, 1);
  const Person* child = Find(pedigree, "F", "3");
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(child->father, Find(pedigree, "F", "1"));
  EXPECT_EQ(child->mother, Find(pedigree, "F", "2"));
}

// "0" marks a missing parent; a person of that name became the parent of
// every founder of its family.
TEST(PedigreeReaderErrors, IndividualNamedZeroIsRefused) {
  EXPECT_THAT(ErrorMessageOf([&] {
        Pedigree pedigree;
        // Person 0 is on the second line, hence #2. The fathers and mothers given as 0 for persons
        // 1 and 2 mean "none" and must not be taken for references to that person.
        ReadWithMarkers(pedigree, 1, "F 1 0 0 1 1/2\nF 0 0 0 2 1/1\nF 2 0 0 2 1/1\n");
      }),
              HasSubstr("Can't use 0 as the identifier of individual #2: 0 marks a missing parent\n"
                "Family: F  Individual: 0"));
}
