// ScaleOptions: the batch tool's options for cohorts too large to hold
// every pair: the streamed run, chosen pairs, shards and their files.
#ifndef PELMARK_BATCH_SCALEOPTIONS_H_
#define PELMARK_BATCH_SCALEOPTIONS_H_

#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace pelmark::batch {

struct ScaleOptions {
  bool stream = false;        // --stream: two passes, nothing but the kept pairs held
  bool minScoreGiven = false;  // --min-score: the lists keep pairs scoring at least minScore
  double minScore = 0;
  int shard = 0, shards = 0;  // --shard K/N; 0 and 0: the whole pair space
  std::string sumsOut;        // --sums-out: write the class sums and stop
  std::string sums;           // --sums: score against these merged sums
  std::string partOut;        // --part-out: write what the outputs need and stop
  std::string versusFile;     // --versus: persons, each against every person
  std::string pairsFile;      // --pairs: pairs FID1 IID1 FID2 IID2
  bool merging = false;       // the merge command: partFiles instead of an input
  std::vector<std::string> partFiles;

  // True when the run must stream its pairs whatever its size.
  bool Streams() const {
    return stream || shards > 0 || !sumsOut.empty() || !sums.empty() || !partOut.empty() ||
           !versusFile.empty() || !pairsFile.empty();
  }
};

// Adds the options above (all but merging and partFiles) to app.
void AddScaleOptions(CLI::App& app, ScaleOptions* options);

// Reads "K/N" with 1 <= K <= N. Returns false, leaving both alone, otherwise.
bool ParseShard(const std::string& text, int* shard, int* shards);

// Checks how the options combine; returns "" or what is wrong.
std::string ScaleOptionsProblem(const ScaleOptions& options, bool kinshipAxes);

// pelmark-batch merge-sums --out FILE SUMS...: argv[0] is "merge-sums".
// Returns the exit status.
int RunMergeSums(int argc, char** argv);

}  // namespace pelmark::batch

#endif  // PELMARK_BATCH_SCALEOPTIONS_H_
