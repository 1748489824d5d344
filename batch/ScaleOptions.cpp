// The batch tool's options for large cohorts.
#include "batch/ScaleOptions.h"

#include <CLI/CLI.hpp>
#include <cctype>
#include <charconv>

namespace pelmark::batch {

namespace {

// Puts the large-cohort options on the command line and tests how they combine. Parsing fills a
// ScaleOptions through the pointer given to AddScaleOptions, so that object must outlive the
// parse. The text K/N goes through ParseShard twice, first as a check and then to store the
// numbers. ScaleOptionsProblem wants the filled options and returns the first conflict it meets.
bool ParsePositive(const std::string& text, int* value) {
  if (text.empty()) return false;
  for (char c : text) {
    // The digit test comes first because from_chars would take a minus sign; the cast keeps
    // isdigit defined for bytes above 127.
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  }
  const char* end = text.data() + text.size();
  std::from_chars_result result = std::from_chars(text.data(), end, *value);
  // Overflow gives an error code and zero fails the last test, so 0 and 99999999999 are both
  // refused, while 007 reads as 7.
  return result.ec == std::errc() && result.ptr == end && *value >= 1;
}

}  // namespace

bool ParseShard(const std::string& text, int* shard, int* shards) {
  size_t slash = text.find('/');
  if (slash == std::string::npos) return false;
  int k = 0, n = 0;
  // k and n are locals so that a refused text leaves the caller's values alone: 3/8 gives 3 and 8,
  // while 9/8, 0/8 and 1/2/3 fail, the last because 2/3 is not all digits.
  if (!ParsePositive(text.substr(0, slash), &k) || !ParsePositive(text.substr(slash + 1), &n) ||
      k > n) {
    return false;
  }
  *shard = k;
  *shards = n;
  return true;
}

void AddScaleOptions(CLI::App& app, ScaleOptions* options) {
  app.add_flag("--stream", options->stream,
               "Compute the pairs twice instead of holding them:\n"
               "memory for the persons and the kept pairs only\n"
               "(chosen by itself when all pairs would take more\n"
               "than half the memory)");
  // The each hook records that the option was given, which the value cannot tell since 0 is also
  // the default.
  app.add_option("--min-score", options->minScore,
                 "Write only pairs scoring at least S to the lists")
      ->type_name("S")
      ->each([options](const std::string&) { options->minScoreGiven = true; });
  app.add_option("--versus", options->versusFile,
                 "Compare only the persons listed in FILE (FID IID\n"
                 "a line), each against every person")
      ->type_name("FILE");
  app.add_option("--pairs", options->pairsFile,
                 "Compare only the pairs listed in FILE (FID1 IID1\n"
                 "FID2 IID2 a line)")
      ->type_name("FILE");
  CLI::Validator shardText(
      [](std::string& text) {
        int k = 0, n = 0;
        return ParseShard(text, &k, &n) ? std::string()
                                        : "the shard must be K/N with 1 <= K <= N";
      },
      "", "shard");
  app.add_option_function<std::string>(
         "--shard",
         [options](const std::string& text) {
           // The result can be ignored because the check on this option has already passed the
           // same text.
           ParseShard(text, &options->shard, &options->shards);
         },
         "Only the K-th of N equal parts of the pairs\n"
         "(with --sums-out or --part-out)")
      ->type_name("K/N")
      ->check(shardText);
  app.add_option("--sums-out", options->sumsOut,
                 "Write the class sums of the pairs to FILE and\n"
                 "nothing else")
      ->type_name("FILE");
  app.add_option("--sums", options->sums,
                 "Score against the class sums in FILE (made by\n"
                 "merge-sums)")
      ->type_name("FILE");
  app.add_option("--part-out", options->partOut,
                 "Write the kept pairs and the chart's squares to\n"
                 "FILE, for merge, and nothing else; with --persons,\n"
                 "--mendel or --html also what merge needs for them")
      ->type_name("FILE");
}

std::string ScaleOptionsProblem(const ScaleOptions& options, bool kinshipAxes) {
  if (options.merging) return "";
  if (!options.versusFile.empty() && !options.pairsFile.empty())
    return "--versus and --pairs cannot be combined";
  if (!options.sumsOut.empty() && !options.partOut.empty())
    return "--sums-out and --part-out cannot be combined";
  if (!options.sumsOut.empty() && !options.sums.empty())
    return "--sums-out and --sums cannot be combined";
  if (options.shards > 0 && options.sumsOut.empty() && options.partOut.empty())
    return "--shard needs --sums-out or --part-out";
  // Scores rest on the class sums of the whole pair space, so one shard's own sums will not do.
  // 1/1 is the whole space and passes without --sums.
  if (options.shards > 1 && !options.partOut.empty() && options.sums.empty())
    return "--part-out of one shard needs --sums (the merged sums of every shard)";
  if (kinshipAxes && options.Streams())
    return "--axes kinship cannot be drawn from streamed pairs: the kinship view needs every "
           "pair's kinship, which a streamed run does not work out (draw the IBS view, or hold "
           "every pair)";
  return "";
}

}  // namespace pelmark::batch
