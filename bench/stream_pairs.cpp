// stream-pairs [PERSONS MARKERS YARDSTICK_PERSONS [FOLDER]]: all pairs of
// a large cohort in bounded memory. Writes two PLINK filesets of random
// genotypes (default 30 000 and 5 000 persons x 1 000 markers) into FOLDER
// (default /tmp) and runs pelmark-batch on each, one at a time:
//   - the yardstick: all pairs of the small one held in memory (--top 1000),
//     its pair stage (--timings "pairs") per pair;
//   - the streamed run: all pairs of the large one with --stream --top 1000,
//     its two passes ("sums" and "pairs") per pair, and its peak memory;
//   - the same streamed run with the persons and Mendel lists and the HTML
//     report (--persons --mendel --html), whose peak memory and time are
//     given against the plain streamed run's.
// Prints the figures with the targets: the streamed run's peak memory
// under 1 GiB, its time per pair within 2.5 times the yardstick's; and the
// lists' peak memory and time as ratios to the plain streamed run's.
// Removes the files at the end.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "BenchSupport.h"

namespace {

double PairsAmong(double n) { return n * (n - 1) / 2; }

}  // namespace

int main(int argc, char** argv) {
  const int persons = argc > 3 ? std::atoi(argv[1]) : 30000;
  const int markers = argc > 3 ? std::atoi(argv[2]) : 1000;
  const int yardstickPersons = argc > 3 ? std::atoi(argv[3]) : 5000;
  const std::string folder = argc > 4 ? argv[4] : "/tmp";
  const std::string program = PELMARK_BATCH_PATH;
  const std::string large = folder + "/pelmark_stream_large", small = folder + "/pelmark_stream_small";
  WriteRandomFileset(large, persons, markers, 1);
  WriteRandomFileset(small, yardstickPersons, markers, 2);
  const std::string errFile = folder + "/pelmark_stream_timings.txt";
  const std::string table = folder + "/pelmark_stream_table.tsv";

  RunResult held = Run({program, "--all-pairs", "--top", "1000", "--quiet", "--timings", "--table",
                        table, small + ".bed"},
                       errFile);
  RunResult streamed = Run({program, "--all-pairs", "--top", "1000", "--quiet", "--timings",
                            "--stream", "--table", table, large + ".bed"},
                           errFile);
  const std::string personsFile = folder + "/pelmark_stream_persons.tsv";
  const std::string mendel = folder + "/pelmark_stream_mendel.tsv";
  const std::string html = folder + "/pelmark_stream_report.html";
  RunResult lists = Run({program, "--all-pairs", "--top", "1000", "--quiet", "--timings",
                         "--stream", "--table", table, "--persons", personsFile, "--mendel", mendel,
                         "--html", html, large + ".bed"},
                        errFile);
  for (const std::string& file : {personsFile, mendel, html}) std::remove(file.c_str());
  for (const std::string& prefix : {large, small}) {
    for (const char* ext : {".bed", ".bim", ".fam"}) std::remove((prefix + ext).c_str());
  }
  std::remove(errFile.c_str());
  std::remove(table.c_str());
  if (held.status != 0 || streamed.status != 0 || lists.status != 0) {
    std::fprintf(stderr, "a run failed:\n%s\n%s\n%s\n", held.err.c_str(), streamed.err.c_str(),
                 lists.err.c_str());
    return 1;
  }

  const double heldPairs = PairsAmong(yardstickPersons), streamedPairs = PairsAmong(persons);
  const double heldStage = Stage(held.err, "pairs");
  const double firstPass = Stage(streamed.err, "sums"), secondPass = Stage(streamed.err, "pairs");
  const double heldPerPair = heldStage / heldPairs * 1e9;
  const double streamedPerPair = (firstPass + secondPass) / streamedPairs * 1e9;
  std::printf("yardstick: all pairs of %d x %d held in memory: pair stage %.3f s for %.0f pairs, "
              "%.2f ns a pair; peak %.0f MB\n",
              yardstickPersons, markers, heldStage, heldPairs, heldPerPair, held.peakMB);
  std::printf("streamed:  all pairs of %d x %d, --stream --top 1000: first pass %.3f s, second "
              "pass %.3f s for %.0f pairs, %.2f ns a pair; wall %.1f s; peak %.0f MB\n",
              persons, markers, firstPass, secondPass, streamedPairs, streamedPerPair,
              streamed.wall, streamed.peakMB);
  const double listsPasses = Stage(lists.err, "sums") + Stage(lists.err, "pairs");
  std::printf("with lists: the same with --persons --mendel --html: passes %.3f s, wall %.1f s; "
              "peak %.0f MB\n",
              listsPasses, lists.wall, lists.peakMB);
  std::printf("lists' peak memory %.2f x the plain streamed run's (%.0f MB more: tallies per "
              "person and thread, the report's pixel grid per thread; none per pair)\n",
              lists.peakMB / streamed.peakMB, lists.peakMB - streamed.peakMB);
  std::printf("lists' passes %.2f x the plain streamed run's; wall %.2f x\n",
              listsPasses / (firstPass + secondPass), lists.wall / streamed.wall);
  std::printf("peak memory %.0f MB (target under 1024 MB): %s\n", streamed.peakMB,
              streamed.peakMB < 1024 ? "met" : "MISSED");
  std::printf("time per pair %.2f x the yardstick's (target at most 2.5): %s\n",
              streamedPerPair / heldPerPair, streamedPerPair <= 2.5 * heldPerPair ? "met" : "MISSED");
  return 0;
}
