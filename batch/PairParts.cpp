// The sums and part files of a sharded run.
#include "batch/PairParts.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "analysis/PairOrder.h"
#include "batch/ExactNumbers.h"

namespace pelmark::batch {

namespace {

// Turns the results of one shard of a run into line-based text and reads them back, for two kinds
// of file: sums and parts. Each writer has a reader that expects the same lines in the same order
// and returns a message, empty on success. The merge functions first have CheckShards confirm that
// the files form one complete run, then combine them into a result with shard 0, meaning every
// shard. Writer and reader share small helpers for ranges, shards and counts, so a change to a
// line's layout must be made on both sides.
const char* const SumsMagic = "pelmark-sums 1";
// Each magic is compared with the entire first line, so a file whose number differs is refused
// just like a foreign file.
const char* const PartMagic = "pelmark-part 1";

// Appends to *lines without clearing it, so callers pass an empty vector.
bool ReadFileLines(const std::string& path, std::vector<std::string>* lines) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) lines->push_back(line);
  // The loop ends on a failed stream both at the end of the file and on a read error; only bad()
  // tells the error apart.
  return !in.bad();
}

// The text after "word " at the start of line, or false.
bool After(const std::string& line, const std::string& word, std::string* rest) {
  // The space belongs to the match: "key" alone fails, while "key " succeeds with an empty rest,
  // so an empty title survives the round trip.
  if (line.compare(0, word.size() + 1, word + " ") != 0) return false;
  *rest = line.substr(word.size() + 1);
  return true;
}

std::string RangesText(const PairSums& sums) {
  return std::to_string(sums.pairs) + " " + Exact(sums.meanMin) + " " + Exact(sums.meanMax) + " " +
         Exact(sums.sdMin) + " " + Exact(sums.sdMax);
}

// Reads the five values in the order RangesText writes them; && stops at the first that fails,
// leaving the later fields as they were.
bool ReadRanges(const std::string& text, PairSums* sums) {
  std::istringstream in(text);
  return static_cast<bool>(in >> sums->pairs) && ReadExact(in, &sums->meanMin) &&
         ReadExact(in, &sums->meanMax) && ReadExact(in, &sums->sdMin) &&
         ReadExact(in, &sums->sdMax);
}

// Shard 0 stands for all shards together: shard 0 of 4 becomes "all 4", shard 2 of 4 becomes "2
// 4".
std::string ShardText(int shard, int shards) {
  return (shard == 0 ? std::string("all") : std::to_string(shard)) + " " + std::to_string(shards);
}

// Accepts "all N" or "k N" with 1 <= k <= N. CheckShards relies on this range when it uses the
// shard as an index.
bool ReadShard(const std::string& text, int* shard, int* shards) {
  std::istringstream in(text);
  std::string which;
  if (!(in >> which >> *shards) || *shards < 1) return false;
  if (which == "all") {
    *shard = 0;
    return true;
  }
  *shard = std::atoi(which.c_str());
  // atoi gives 0 for a word that is no number, and 0 fails the lower bound, so only the word "all"
  // can yield shard 0.
  return *shard >= 1 && *shard <= *shards;
}

// Checks that files (key, shard, shards) are the shards of one run, each
// once: one file of every shard, or one file of them all.
template <typename File>
std::string CheckShards(const std::vector<File>& files, const char* what) {
  if (files.empty()) return std::string("no ") + what + " files";
  const File& first = files[0];
  // A file of all shards is complete by itself and must stand alone; next to it, further files
  // would count pairs again.
  if (first.shard == 0) {
    if (files.size() == 1) return "";
    return std::string("the ") + what + " of every shard are given more than once";
  }
  // Indexed by shard number from 1 to shards; entry 0 stays unused.
  std::vector<int> seen(first.shards + 1, 0);
  for (const File& file : files) {
    // Tested before seen is indexed: the equal shard count keeps file.shard within the vector, and
    // a file of all shards cannot mix with single ones.
    if (file.key != first.key || file.shards != first.shards || file.shard == 0) {
      return std::string("the ") + what + " files come from different runs";
    }
    if (seen[file.shard]++ > 0) {
      return std::string("the ") + what + " of shard " + std::to_string(file.shard) + " of " +
             std::to_string(first.shards) + " are given twice";
    }
  }
  // With 3 shards and files for 1 and 3, seen[2] is still 0 and shard 2 is reported missing.
  for (int k = 1; k <= first.shards; k++) {
    if (seen[k] == 0) {
      return std::string("the ") + what + " of shard " + std::to_string(k) + " of " +
             std::to_string(first.shards) + " are missing";
    }
  }
  return "";
}

std::string CountsText(const PairRecord& record) {
  return std::to_string(record.markers) + " " + std::to_string(record.ibs1) + " " +
         std::to_string(record.ibs2) + " " + std::to_string(ClassIndex(record.relationship));
}

// Reads what CountsText wrote and rejects impossible counts, so later code gets at least one
// marker and a valid class index.
bool ReadCounts(std::istream& in, PairRecord* record) {
  uint32_t markers = 0, relationship = 0;
  if (!(in >> markers >> record->ibs1 >> record->ibs2 >> relationship)) return false;
  // The sum is taken in 64 bits so that two large counts cannot wrap around and pass. With 10
  // markers, ibs1 4 and ibs2 7 give 11 and are refused.
  if (markers == 0 || markers > MaxPairMarkers || relationship >= RelationshipClassCount ||
      uint64_t{record->ibs1} + record->ibs2 > markers) {
    return false;
  }
  record->markers = markers;
  record->relationship = ClassAt(static_cast<int>(relationship));
  return true;
}

// The report's section of a part file, when there is one.
bool ReadReportPart(const std::vector<std::string>& lines, size_t* at, ReportPart* report) {
  *report = ReportPart();
  // The section is optional: without it the function succeeds, made stays false and *at does not
  // move, so the caller finds its "end" line there.
  if (*at >= lines.size() || lines[*at].compare(0, 7, "report ") != 0) return true;
  std::istringstream head(lines[(*at)++]);
  std::string word;
  int64_t count = 0;
  head >> word;
  for (int64_t& shown : report->shown) {
    if (!(head >> shown) || shown < 0) return false;
  }
  // Each square takes two lines, R and J. Checking the count against the lines left keeps the
  // resize and the reads below within the file.
  if (!(head >> count) || count < 0 || lines.size() - *at < 2 * static_cast<size_t>(count))
    return false;
  report->made = true;
  report->squares.resize(static_cast<size_t>(count));
  for (ReportSquare& square : report->squares) {
    std::istringstream in(lines[(*at)++]);
    // The || chain runs left to right, so the J line is taken, and *at moved past it, only after
    // the R line has parsed.
    if (!(in >> word) || word != "R" || !ReadExact(in, &square.record.score) ||
        !(in >> square.position) || !ReadCounts(in, &square.record) ||
        !After(lines[(*at)++], "J", &square.row)) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::string SumsFileText(const SumsFile& file) {
  std::string text = std::string(SumsMagic) + "\n";
  text += "key " + file.key + "\n";
  text += "shard " + ShardText(file.shard, file.shards) + "\n";
  text += "range " + RangesText(file.sums) + "\n";
  for (int k = 0; k < RelationshipClassCount; k++) {
    const ClassSums& c = file.sums.classes[k];
    text += "class " + std::to_string(k) + " " + std::to_string(c.n) + " " + c.mean.Text() + " " +
            c.meanSquared.Text() + " " + c.sd.Text() + " " + c.sdSquared.Text() + " " +
            c.cross.Text() + "\n";
  }
  // The closing line lets the reader notice a file that was cut short.
  text += "end\n";
  return text;
}

std::string ReadSumsFile(const std::string& path, SumsFile* file) {
  std::vector<std::string> lines;
  if (!ReadFileLines(path, &lines)) return path + ": cannot be read";
  const std::string broken = path + ": not a sums file of pelmark-batch, or cut short";
  std::string rest;
  // The fixed size is four header lines, one line per class and "end". It is tested first, so the
  // indexing that follows stays in bounds.
  if (lines.size() != 4 + RelationshipClassCount + 1 || lines[0] != SumsMagic ||
      !After(lines[1], "key", &file->key) || !After(lines[2], "shard", &rest) ||
      !ReadShard(rest, &file->shard, &file->shards) || !After(lines[3], "range", &rest) ||
      !ReadRanges(rest, &file->sums) || lines.back() != "end") {
    return broken;
  }
  for (int k = 0; k < RelationshipClassCount; k++) {
    std::istringstream in(lines[4 + k]);
    std::string word, mean, meanSquared, sd, sdSquared, cross;
    int index = -1;
    ClassSums& c = file->sums.classes[k];
    // The index must equal the row's place, so swapped or repeated class rows are refused rather
    // than added to the wrong class.
    if (!(in >> word >> index >> c.n >> mean >> meanSquared >> sd >> sdSquared >> cross) ||
        word != "class" || index != k || c.n < 0 || !c.mean.Parse(mean) ||
        !c.meanSquared.Parse(meanSquared) || !c.sd.Parse(sd) || !c.sdSquared.Parse(sdSquared) ||
        !c.cross.Parse(cross)) {
      return broken;
    }
  }
  return "";
}

// The result has shard 0, so once written with SumsFileText and read again it passes CheckShards
// as a single complete file.
std::string MergeSumsFiles(const std::vector<SumsFile>& files, SumsFile* merged) {
  std::string problem = CheckShards(files, "sums");
  if (!problem.empty()) return problem;
  merged->key = files[0].key;
  merged->shard = 0;
  merged->shards = files[0].shards;
  // Starts from empty sums so that nothing already in *merged is added in.
  merged->sums = PairSums();
  for (const SumsFile& file : files) merged->sums.Merge(file.sums);
  return "";
}

std::string PartFileText(const PairPart& part) {
  std::string text = std::string(PartMagic) + "\n";
  text += "key " + part.key + "\n";
  text += "shard " + ShardText(part.shard, part.shards) + "\n";
  text += "title " + part.title + "\n";
  text += "range " + RangesText(part.ranges) + "\n";
  const ChartGeometry& g = part.geometry;
  if (g.known) {
    const ChartMapping& m = g.mapping;
    text += "geometry " + std::to_string(static_cast<int>(g.format)) + " " +
            std::to_string(g.width) + " " + std::to_string(g.height);
    // ReadPartFile takes these nine values by position alone, with plotSpanY before plotSpanX;
    // keep both lists in step.
    for (double v : {m.plotOriginX, m.plotOriginY, m.plotSpanY, m.plotSpanX, m.meanAxisMin,
                     m.sdAxisMin, m.meanAxisSpan, m.sdAxisSpan, m.pointHalfSize}) {
      text += " " + Exact(v);
    }
    text += "\n";
  } else {
    text += "geometry none\n";
  }
  text += "kept " + std::to_string(part.kept.size()) + "\n";
  for (const KeptPair& pair : part.kept) {
    // The family names are read back with >>, so each has to be one non-empty word without spaces.
    text += "P " + Exact(pair.record.score) + " " + std::to_string(pair.position) + " " +
            CountsText(pair.record) + " " + (pair.flagged ? "1" : "0") + " " + pair.family1 +
            " " + pair.family2 + "\n";
    // tableLine and summaryLine carry their own newline, so none is added here; ReadPartFile puts
    // it back after splitting the lines.
    text += "T " + pair.tableLine;
    text += "S " + pair.summaryLine;
  }
  text += "squares " + std::to_string(part.squares.size()) + "\n";
  for (const ChartSquare& square : part.squares) {
    text += "Q " + Exact(square.record.score) + " " + std::to_string(square.position) + " " +
            CountsText(square.record) + "\n";
  }
  text += PersonPartText(part.people);
  if (part.report.made) {
    text += "report";
    for (int64_t shown : part.report.shown) text += " " + std::to_string(shown);
    text += " " + std::to_string(part.report.squares.size()) + "\n";
    for (const ReportSquare& square : part.report.squares) {
      text += "R " + Exact(square.record.score) + " " + std::to_string(square.position) + " " +
              CountsText(square.record) + "\n";
      text += "J " + square.row + "\n";
    }
  }
  text += "end\n";
  return text;
}

// Fills *part as it goes, so after a non-empty return its contents are partial and not to be used.
std::string ReadPartFile(const std::string& path, PairPart* part) {
  std::vector<std::string> lines;
  if (!ReadFileLines(path, &lines)) return path + ": cannot be read";
  const std::string broken = path + ": not a part file of pelmark-batch, or cut short";
  std::string rest;
  // Nine is the smallest possible file: six header lines, "kept", "squares" and "end". That makes
  // the fixed indexes and the "kept" line below valid.
  if (lines.size() < 9 || lines[0] != PartMagic || !After(lines[1], "key", &part->key) ||
      !After(lines[2], "shard", &rest) || !ReadShard(rest, &part->shard, &part->shards) ||
      !After(lines[3], "title", &part->title) || !After(lines[4], "range", &rest) ||
      !ReadRanges(rest, &part->ranges) || !After(lines[5], "geometry", &rest)) {
    return broken;
  }
  ChartGeometry& g = part->geometry;
  g.known = rest != "none";
  if (g.known) {
    std::istringstream in(rest);
    int format = 0;
    ChartMapping& m = g.mapping;
    // The format number is limited to 0 to 2 before it is cast to ChartFormat further down.
    if (!(in >> format >> g.width >> g.height) || format < 0 || format > 2 ||
        !ReadExact(in, &m.plotOriginX) || !ReadExact(in, &m.plotOriginY) ||
        !ReadExact(in, &m.plotSpanY) || !ReadExact(in, &m.plotSpanX) ||
        !ReadExact(in, &m.meanAxisMin) || !ReadExact(in, &m.sdAxisMin) ||
        !ReadExact(in, &m.meanAxisSpan) || !ReadExact(in, &m.sdAxisSpan) ||
        !ReadExact(in, &m.pointHalfSize)) {
      return broken;
    }
    g.format = static_cast<ChartFormat>(format);
  }
  size_t at = 6;
  int64_t count = 0;
  // A kept pair takes three lines, and "squares" and "end" must still follow. For 2 pairs at is 7
  // here, so at least 7 + 6 + 2 = 15 lines are needed. The test comes before the resize, so a
  // wrong count cannot ask for huge memory.
  if (!After(lines[at++], "kept", &rest) || (count = std::atoll(rest.c_str())) < 0 ||
      lines.size() < at + 3 * static_cast<size_t>(count) + 2) {
    return broken;
  }
  part->kept.resize(static_cast<size_t>(count));
  for (KeptPair& pair : part->kept) {
    std::istringstream in(lines[at++]);
    std::string word;
    int flagged = 0;
    if (!(in >> word) || word != "P" || !ReadExact(in, &pair.record.score) ||
        !(in >> pair.position) || !ReadCounts(in, &pair.record) ||
        !(in >> flagged >> pair.family1 >> pair.family2)) {
      return broken;
    }
    pair.flagged = flagged != 0;
    if (!After(lines[at], "T", &pair.tableLine) || !After(lines[at + 1], "S", &pair.summaryLine)) {
      return broken;
    }
    pair.tableLine += "\n";
    pair.summaryLine += "\n";
    at += 2;
  }
  // The same guard with one line per square, leaving room for "end".
  if (!After(lines[at++], "squares", &rest) || (count = std::atoll(rest.c_str())) < 0 ||
      lines.size() < at + static_cast<size_t>(count) + 1 || lines.back() != "end") {
    return broken;
  }
  part->squares.resize(static_cast<size_t>(count));
  for (ChartSquare& square : part->squares) {
    std::istringstream in(lines[at++]);
    std::string word;
    if (!(in >> word) || word != "Q" || !ReadExact(in, &square.record.score) ||
        !(in >> square.position) || !ReadCounts(in, &square.record)) {
      return broken;
    }
  }
  // Both readers advance at past their sections. It must then stand on the last line, already
  // known to be "end", so leftover lines make the file broken.
  if (!ReadPersonPart(lines, &at, &part->people) || !ReadReportPart(lines, &at, &part->report) ||
      at + 1 != lines.size()) {
    return broken;
  }
  return "";
}

// Takes parts by non-const reference because it moves their kept pairs and squares out; afterwards
// those lists are no longer usable. *merged must not be one of the parts, since its lists are
// cleared first.
std::string MergeParts(std::vector<PairPart>& parts, PairPart* merged) {
  std::string problem = CheckShards(parts, "parts");
  if (!problem.empty()) return problem;
  merged->key = parts[0].key;
  merged->shard = 0;
  merged->shards = parts[0].shards;
  merged->title = parts[0].title;
  merged->geometry = parts[0].geometry;
  merged->ranges = parts[0].ranges;  // every part has the ranges of the whole run
  merged->kept.clear();
  merged->squares.clear();
  for (PairPart& part : parts) {
    std::move(part.kept.begin(), part.kept.end(), std::back_inserter(merged->kept));
    std::move(part.squares.begin(), part.squares.end(), std::back_inserter(merged->squares));
  }
  // The arguments are swapped on purpose: kept pairs run in the reverse of OrdersBefore, squares
  // below in its own order. Sorting again is needed because the parts were simply appended one
  // after another.
  std::sort(merged->kept.begin(), merged->kept.end(), [](const KeptPair& a, const KeptPair& b) {
    return OrdersBefore(b.record, b.position, a.record, a.position);
  });
  std::sort(merged->squares.begin(), merged->squares.end(),
            [](const ChartSquare& a, const ChartSquare& b) {
              return OrdersBefore(a.record, a.position, b.record, b.position);
            });
  return "";
}

}  // namespace pelmark::batch
