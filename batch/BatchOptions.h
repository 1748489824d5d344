// BatchOptions: what one run of the batch tool is asked to do, read from
// its command line.
//
// ParseBatchOptions reads the command line with CLI11. It answers --help
// and --version itself (on standard output) and reports wrong options (on
// standard error); in those cases it tells the caller to end the program
// with the exit status it returns.
#ifndef PELMARK_BATCH_BATCHOPTIONS_H_
#define PELMARK_BATCH_BATCHOPTIONS_H_

#include <string>
#include <vector>

#include "analysis/PairStore.h"
#include "analysis/ScoreMethod.h"
#include "batch/ScaleOptions.h"

namespace pelmark::batch {

// The output file name that stands for standard output.
const char* const StandardOutputName = "-";

struct BatchOptions {
  std::string pedigreeFile;  // the input: Linkage text, PLINK fileset, VCF or BCF
  std::string vcfPedigreeFile;      // --pedigree: the persons of a VCF or BCF
  std::string chromosomes;          // --chromosomes; empty: the autosomes
  bool haploidAsHomozygous = false;
  int skipFirst = 0;
  int skipLast = 0;
  bool allPairs = false;
  int minGenotypes = 50;
  ScoreMethod scoreMethod = ScoreMethod::Classic;  // --method
  std::string family;  // empty: every family
  bool classVisible[RelationshipClassCount] = {true, true, true, true, false};
  std::string summaryFile;  // empty: not written
  std::string tableFile;    // empty: not written
  std::string personsFile;  // --persons: the persons most suspect first; empty: not written
  std::string mendelFile;   // --mendel: the Mendel errors per child; empty: not written
  std::string chartFile;    // empty: not drawn
  std::string htmlFile;     // the interactive HTML report; empty: not made
  int top = -1;             // rows of the lists; negative: all
  bool flaggedOnly = false;  // the lists keep only pairs whose evidence is flagged
  bool kinshipAxes = false;  // the chart: kinship across, IBS0 share up
  bool plainChart = false;   // the chart without axis titles and legend, as on screen
  int chartWidth = 0;       // 0 with chartHeight 0: the default size
  int chartHeight = 0;
  bool titleGiven = false;
  std::string title;
  bool quiet = false;
  int threads = 0;  // 0: one per core
  bool timings = false;
  ScaleOptions scale;  // streaming, chosen pairs, shards, merge
};

// Exit status for wrong options.
const int UsageExitStatus = 2;

// Fills *options from the command line; "merge" as the first argument
// takes part files (ScaleOptions::partFiles) instead of the input. Returns -1 when the run should go
// on; otherwise the exit status to end with: 0 after --help or --version,
// UsageExitStatus after an error in the options (already reported).
int ParseBatchOptions(int argc, char** argv, BatchOptions* options);

// The command-line names of the relationship classes (--classes), by class
// code.
extern const char* const ClassOptionNames[RelationshipClassCount];
// Sets visible[] from class names given as ClassOptionNames (lower case);
// "all" turns every class on.
void SetClassVisibility(const std::vector<std::string>& names,
                        bool visible[RelationshipClassCount]);

// Reads "WxH" (e.g. 1600x1200) into *width and *height. Returns false,
// leaving both alone, unless both are whole numbers from 1 to MaxChartSide.
const int MaxChartSide = 10000;
bool ParseChartSize(const std::string& text, int* width, int* height);

}  // namespace pelmark::batch

#endif  // PELMARK_BATCH_BATCHOPTIONS_H_
