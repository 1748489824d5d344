// Helpers shared by the pair analysis tests: pedigree text written to a
// temporary file, generated pedigree text, the fixture folder, loading into
// a store, and lookup of a stored pair.
#ifndef PELMARK_TESTS_ANALYSIS_ANALYSISTESTSUPPORT_H_
#define PELMARK_TESTS_ANALYSIS_ANALYSISTESTSUPPORT_H_

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "analysis/PairAnalysis.h"
#include "analysis/PairStore.h"
#include "tools/generator/PedigreeGenerator.h"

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

// The text of a generated pedigree (no planted problems, nothing untyped):
// families of the generator's usual size, markers per person.
inline std::string GeneratedPedigreeText(uint64_t seed, int families, int markers) {
  GeneratorOptions options;
  options.seed = seed;
  options.familyCount = families;
  options.markerCount = markers;
  return GeneratePedigree(options).text;
}

// Path of a fixture under tests/data/analysis.
inline std::string AnalysisFixture(const char* name) {
  return std::string(PELMARK_TEST_DATA) + "/analysis/" + name;
}

// Analyses the file at path into store with these reading choices.
inline void Analyse(const char* path, int skipFirst, int markers, bool allPairs,
                    pelmark::PairStore& store, int threads = 0) {
  pelmark::AnalysisOptions options;
  options.skipFirst = skipFirst;
  options.markers = markers;
  options.allPairs = allPairs;
  options.threads = threads;
  // An error fails a test that expects none with its message
  // (ErrorMessageOf catches it).
  pelmark::RaiseIfError(pelmark::AnalysePedigreeFile(path, options, store));
}

// The stored pair of the two persons (identifiers compared with case, in
// either order), or nothing.
inline std::optional<pelmark::PairSummary> FindStoredPair(const pelmark::PairStore& store,
                                                          const char* family1, const char* person1,
                                                          const char* family2,
                                                          const char* person2) {
  auto is = [](const pelmark::Person* p, const char* family, const char* person) {
    return p->familyId.Compare(family) == 0 && p->personId.Compare(person) == 0;
  };
  for (const pelmark::PairRecord& record : store.records) {
    const pelmark::PairSummary pair = store.Summary(record);
    if ((is(pair.person1, family1, person1) && is(pair.person2, family2, person2)) ||
        (is(pair.person1, family2, person2) && is(pair.person2, family1, person1))) {
      return pair;
    }
  }
  return std::nullopt;
}

// A store of its own for each test.
class PairStoreTest : public testing::Test {
 protected:
  pelmark::PairStore store;
};

#endif  // PELMARK_TESTS_ANALYSIS_ANALYSISTESTSUPPORT_H_
