// Analyses a Linkage pedigree file with the installed core and prints the
// pair count and the table line of the most outlying pair, as the batch
// tool's --table writes it.
#include <cstdio>
#include <string>

#include "analysis/PairAnalysis.h"
#include "analysis/PairEvidence.h"
#include "analysis/PairOrder.h"
#include "analysis/PairScoring.h"
#include "analysis/PairStore.h"
#include "analysis/PairTable.h"
#include "analysis/PedigreeProbe.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: consumer PEDIGREE.ped\n");
    return 2;
  }
  int dataColumns = 0;
  std::string problem;
  if (!pelmark::ProbePedigreeFile(argv[1], &dataColumns, &problem)) {
    std::fprintf(stderr, "consumer: %s\n", problem.c_str());
    return 1;
  }
  pelmark::AnalysisOptions options;
  options.markers = pelmark::LoadedMarkerCount(dataColumns, 0, 0);
  pelmark::PairStore store;
  if (const pelmark::ErrorOutcome failure = pelmark::AnalysePedigreeFile(argv[1], options, store)) {
    std::fprintf(stderr, "consumer: %s\n", failure->message.c_str());
    return 1;
  }
  pelmark::AssignScores(store, pelmark::ScoreMethod::Classic, 50);
  pelmark::OrderPairsByScore(store);
  if (store.records.empty()) return 1;
  const pelmark::PairRecord& worst = store.records.back();
  std::string line;
  pelmark::AppendPairTableLine(store.Summary(worst), pelmark::EvidenceSource(store).Of(worst),
                               &line);
  std::printf("pairs %lld\n%s", static_cast<long long>(store.Count()), line.c_str());
  return 0;
}
