// pelmark-generate: writes a seeded synthetic Linkage-format pedigree.
//
//   pelmark-generate [--seed N] [--families N] [--size N] [--markers N]
//                    [--three-generation SHARE] [--multiallelic SHARE]
//                    [--missing RATE] [--leading N] [--trailing N]
//                    [--plant] [--out FILE]
//
// The pedigree goes to FILE (or standard output). With --plant the planted
// problems are listed one per line, "kind: description", on standard output
// when the pedigree goes to a file, else on standard error.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>

#include "tools/generator/PedigreeGenerator.h"

namespace {

const char* const usage =
    "usage: pelmark-generate [--seed N] [--families N] [--size N] [--markers N]\n"
    "                        [--three-generation SHARE] [--multiallelic SHARE]\n"
    "                        [--missing RATE] [--leading N] [--trailing N]\n"
    "                        [--plant] [--out FILE]\n";

// Writes to standard error, because standard output may be carrying the pedigree, and ends with
// exit code 2. Being noreturn, it lets callers use their value straight after a failed check.
[[noreturn]] void Fail(const std::string& problem) {
  std::fprintf(stderr, "pelmark-generate: %s\n%s", problem.c_str(), usage);
  std::exit(2);
}

// Demands that the whole text be one decimal number: end must have moved and must have stopped at
// the terminator, so both an empty text and "12x" fail.
unsigned long long ParseUnsigned(const char* option, const char* text) {
  char* end = nullptr;
  // An overflow shows in errno, which a successful call does not clear, so an older error would
  // reject a good number.
  errno = 0;
  unsigned long long value = std::strtoull(text, &end, 10);
  // strtoull accepts a minus sign and wraps, reading "-1" as 18446744073709551615, hence the test
  // of the first character.
  if (end == text || *end != '\0' || errno != 0 || text[0] == '-')
    Fail(std::string("bad number for ") + option + ": " + text);
  return value;
}

int ParseCount(const char* option, const char* text) {
  unsigned long long value = ParseUnsigned(option, text);
  // The limit itself is accepted; it keeps the cast to int below from overflowing.
  if (value > 10000000u) Fail(std::string("too large for ") + option + ": " + text);
  return static_cast<int>(value);
}

double ParseShare(const char* option, const char* text) {
  char* end = nullptr;
  double value = std::strtod(text, &end);
  // Written as a negated range test because strtod accepts "nan": both comparisons are then false,
  // and the negation refuses it.
  if (end == text || *end != '\0' || !(value >= 0.0 && value <= 1.0))
    Fail(std::string("expected a number from 0 to 1 for ") + option + ": " + text);
  return value;
}

}  // namespace

int main(int argc, char** argv) {
  GeneratorOptions options;
  std::string outPath;
  for (int i = 1; i < argc; i++) {
    const char* option = argv[i];
    if (std::strcmp(option, "--plant") == 0) {
      options.plantProblems = true;
      continue;
    }
    if (std::strcmp(option, "--help") == 0 || std::strcmp(option, "-h") == 0) {
      std::fputs(usage, stdout);
      return 0;
    }
    // Options without a value are dealt with above, so from here on a value must follow; a last
    // word without one fails here, known or not.
    if (i + 1 >= argc) Fail(std::string("unknown option or missing value: ") + option);
    // The increment consumes the value: with "--seed 7" at positions 1 and 2, the loop goes on at
    // 3.
    const char* value = argv[++i];
    if (std::strcmp(option, "--seed") == 0) options.seed = ParseUnsigned(option, value);
    else if (std::strcmp(option, "--families") == 0) options.familyCount = ParseCount(option, value);
    else if (std::strcmp(option, "--size") == 0) options.familySize = ParseCount(option, value);
    else if (std::strcmp(option, "--markers") == 0) options.markerCount = ParseCount(option, value);
    else if (std::strcmp(option, "--three-generation") == 0) options.threeGenerationShare = ParseShare(option, value);
    else if (std::strcmp(option, "--multiallelic") == 0) options.multiallelicShare = ParseShare(option, value);
    else if (std::strcmp(option, "--missing") == 0) options.missingRate = ParseShare(option, value);
    else if (std::strcmp(option, "--leading") == 0) options.leadingColumns = ParseCount(option, value);
    else if (std::strcmp(option, "--trailing") == 0) options.trailingColumns = ParseCount(option, value);
    else if (std::strcmp(option, "--out") == 0) outPath = value;
    else Fail(std::string("unknown option: ") + option);
  }

  GeneratedPedigree result;
  if (outPath.empty()) {
    result = WritePedigree(options, std::cout);
    std::cout.flush();
  } else {
    std::ofstream out(outPath, std::ios::binary);
    if (!out) Fail("cannot write " + outPath);
    result = WritePedigree(options, out);
    // Closing writes out what is still buffered, so a full disk may show up only now; the check of
    // out has to come after it.
    out.close();
    if (!out) Fail("cannot write " + outPath);
  }

  // Keeps the problem lines out of the pedigree text, so that standard output can be piped on.
  FILE* report = outPath.empty() ? stderr : stdout;
  for (const PlantedProblem& problem : result.problems)
    std::fprintf(report, "%s: %s\n", ProblemKindName(problem.kind), problem.description.c_str());
  return 0;
}
