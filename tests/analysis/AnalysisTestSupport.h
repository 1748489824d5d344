// Helpers shared by the pair analysis tests: pedigree text written to a
// temporary file, the fixture folder, and lookup of a stored pair.
#ifndef PELMARK_TESTS_ANALYSIS_ANALYSISTESTSUPPORT_H_
#define PELMARK_TESTS_ANALYSIS_ANALYSISTESTSUPPORT_H_

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "analysis/PairStore.h"

// A file holding the given text, removed when the object goes away.
class TempPedigreeFile {
 public:
  explicit TempPedigreeFile(const std::string& text) {
    std::string pattern = testing::TempDir() + "pelmark_analysis_XXXXXX";
    int fd = mkstemp(pattern.data());
    if (fd < 0) ADD_FAILURE() << "cannot create a temporary file";
    path = pattern;
    if (fd >= 0) {
      if (write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
        ADD_FAILURE() << "cannot write " << path;
      }
      close(fd);
    }
  }
  ~TempPedigreeFile() { std::remove(path.c_str()); }
  TempPedigreeFile(const TempPedigreeFile&) = delete;
  TempPedigreeFile& operator=(const TempPedigreeFile&) = delete;

  const char* Path() const { return path.c_str(); }

 private:
  std::string path;
};

// Path of a fixture under tests/data/analysis.
inline std::string AnalysisFixture(const char* name) {
  return std::string(PELMARK_TEST_DATA) + "/analysis/" + name;
}

// The stored pair of the two persons (identifiers compared with case, in
// either order), or nullptr.
inline const PairSummary* FindStoredPair(const char* family1, const char* person1,
                                         const char* family2, const char* person2) {
  auto is = [](const Person* p, const char* family, const char* person) {
    return p->familyId.Compare(family) == 0 && p->personId.Compare(person) == 0;
  };
  for (int i = 0; i < pairStore.pairCount; i++) {
    const PairSummary* pair = pairStore.pairs[i];
    if ((is(pair->person1, family1, person1) && is(pair->person2, family2, person2)) ||
        (is(pair->person1, family2, person2) && is(pair->person2, family1, person1))) {
      return pair;
    }
  }
  return nullptr;
}

// Leaves the program-wide pair store in its start state before and after
// each test.
class PairStoreTest : public testing::Test {
 protected:
  void SetUp() override { pairStore.Reset(); }
  void TearDown() override { pairStore.Reset(); }
};

#endif  // PELMARK_TESTS_ANALYSIS_ANALYSISTESTSUPPORT_H_
