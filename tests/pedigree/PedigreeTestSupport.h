// Helpers shared by the pedigree tests: column layouts, registry entries and
// reading pedigree text through the real reader.
//
// Each pedigree has its own registry. The helpers register the names the
// tests use in one registry of the tests' own (TestNames), and SetLayout
// gives every pedigree the same names at the same indexes, so an index
// found once serves every pedigree of a test. Markers are named by their
// decimal index in the layout ("0", "1", ...), as the analysis names them.
#ifndef PELMARK_TESTS_PEDIGREE_PEDIGREETESTSUPPORT_H_
#define PELMARK_TESTS_PEDIGREE_PEDIGREETESTSUPPORT_H_

#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "pedigree/Pedigree.h"

namespace pedigree_test {

struct Column {
  pelmark::ColumnType type;
  int index;
};

// The names the tests have registered (test code only: the core keeps no
// registry of its own).
inline pelmark::MarkerRegistry& TestNames() {
  static pelmark::MarkerRegistry names;
  return names;
}

// Registry index of marker "<number>", registering it when new.
inline int Marker(int number) {
  return TestNames().FindOrAddMarker(std::to_string(number).c_str());
}

// Finds or appends name in names, raising count when it appends. Used for the
// trait, affection and covariate lists, which the program never fills itself.
inline int RegisterName(pelmark::StringArray& names, int& count, const char* name) {
  for (int i = 0; i < count; i++)
    if (names[i].Compare(name) == 0) return i;
  names.Add(name);
  return count++;
}

inline int Trait(const char* name) {
  return RegisterName(TestNames().traitNames, TestNames().traitCount, name);
}
inline int Affection(const char* name) {
  return RegisterName(TestNames().affectionNames, TestNames().affectionCount, name);
}
inline int Covariate(const char* name) {
  return RegisterName(TestNames().covariateNames, TestNames().covariateCount, name);
}

// Columns for markers "0" .. "count - 1".
inline std::vector<Column> Markers(int count) {
  std::vector<Column> columns;
  for (int i = 0; i < count; i++) columns.push_back({pelmark::ColumnType::Marker, Marker(i)});
  return columns;
}

// Registers in pedigree's registry the TestNames it lacks, in order, so that
// every test name has the same index there. REQUIRES: the pedigree's
// registry holds only test names.
inline void CopyTestNames(pelmark::Pedigree& pedigree) {
  pelmark::MarkerRegistry& to = pedigree.registry;
  const pelmark::MarkerRegistry& from = TestNames();
  while (to.markerCount < from.markerCount) to.FindOrAddMarker(from.markerNames[to.markerCount]);
  while (to.traitCount < from.traitCount) to.traitNames.Add(from.traitNames[to.traitCount++]);
  while (to.affectionCount < from.affectionCount)
    to.affectionNames.Add(from.affectionNames[to.affectionCount++]);
  while (to.covariateCount < from.covariateCount)
    to.covariateNames.Add(from.covariateNames[to.covariateCount++]);
}

// Sets the pedigree's layout to columns, closed by ColumnType::End, and gives its
// registry the test names.
inline void SetLayout(pelmark::Pedigree& pedigree, const std::vector<Column>& columns) {
  CopyTestNames(pedigree);
  pelmark::PedigreeDescription& layout = pedigree.columns;
  for (const Column& column : columns) {
    layout.columnTypes.push_back(column.type);
    layout.columnIndexes.Push(column.index);
  }
  layout.columnTypes.push_back(pelmark::ColumnType::End);
  layout.columnIndexes.Push(0);
  layout.columnCount = static_cast<int>(columns.size());
}

// Reads text into pedigree through ReadFile (which also prepares it) and
// returns what ReadFile gave back.
inline pelmark::ErrorOutcome ReadTextOutcome(pelmark::Pedigree& pedigree, const std::string& text) {
  FILE* file = std::tmpfile();
  std::fwrite(text.data(), 1, text.size(), file);
  std::rewind(file);
  pelmark::ErrorOutcome outcome = pedigree.ReadFile(file);
  std::fclose(file);
  return outcome;
}

// As ReadTextOutcome, raising the error (a test that expects none fails
// with the message; ErrorMessageOf catches it).
inline void ReadText(pelmark::Pedigree& pedigree, const std::string& text) {
  pelmark::RaiseIfError(ReadTextOutcome(pedigree, text));
}

// Writes text to a file under the test temporary folder and returns its
// path. The file name holds name, the running test's name and the process
// id, so tests running at the same time never share a file.
inline std::string WriteTempFile(const std::string& name, const std::string& text) {
  const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
  std::string path = testing::TempDir() + "pelmark-" + std::to_string(getpid()) + "-" +
                     (test != nullptr ? std::string(test->name()) + "-" : "") + name;
  FILE* file = std::fopen(path.c_str(), "wb");
  std::fwrite(text.data(), 1, text.size(), file);
  std::fclose(file);
  return path;
}

// Reads text with a layout of `markers` markers into a fresh pedigree.
inline void ReadWithMarkers(pelmark::Pedigree& pedigree, int markers, const std::string& text) {
  SetLayout(pedigree, Markers(markers));
  ReadText(pedigree, text);
}

// The person of the prepared pedigree, or nullptr.
inline pelmark::Person* Find(pelmark::Pedigree& pedigree, const char* family, const char* person) {
  return pedigree.FindPerson(family, person, pedigree.personCount);
}

}  // namespace pedigree_test

#endif  // PELMARK_TESTS_PEDIGREE_PEDIGREETESTSUPPORT_H_
