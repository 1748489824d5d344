// wide-inputs [FOLDER]: reading time as lines grow wide and identifiers
// long, to show that it grows linearly with the bytes. Writes Linkage text
// files into FOLDER (default /tmp) and runs pelmark-batch on each, one at a
// time, taking its "read" stage (--timings):
//   - two persons with 100 000 to 1 600 000 markers each;
//   - one person whose identifier is 4 to 64 MiB long.
// The yardstick is the same reader on as many bytes in the usual shape,
// persons of 1 000 markers each; each run is the best of two. A ratio that
// stays flat as the bytes grow means linear time; quadratic growth would
// multiply it by the growth of the size. The reader's own speed in MB/s is
// printed too: flat again means linear. Removes the files at the end.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "BenchSupport.h"

namespace {

// persons unrelated persons (one family each) with markers genotypes.
void WritePersons(const std::string& path, int persons, int markers) {
  std::FILE* file = std::fopen(path.c_str(), "w");
  for (int person = 1; person <= persons; person++) {
    std::fprintf(file, "f%d %d 0 0 %d", person, person, 1 + person % 2);
    for (int m = 0; m < markers; m++) std::fputs(m % 3 == 0 ? " 1 2" : " 1 1", file);
    std::fputc('\n', file);
  }
  std::fclose(file);
}

void WriteLongIdentifier(const std::string& path, long long bytes) {
  std::FILE* file = std::fopen(path.c_str(), "w");
  std::fputs("f ", file);
  const std::string chunk(1 << 20, 'i');
  for (long long written = 0; written < bytes; written += chunk.size()) {
    std::fwrite(chunk.data(), 1, chunk.size(), file);
  }
  std::fputs(" 0 0 1 1 2 2 2\n", file);
  std::fclose(file);
}

double Megabytes(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  std::fseek(file, 0, SEEK_END);
  const double megabytes = std::ftell(file) / (1024.0 * 1024.0);
  std::fclose(file);
  return megabytes;
}

// The "read" stage of pelmark-batch on path, best of two runs (0 when it
// failed, which it says).
double ReadSeconds(const std::string& path, const std::string& errFile) {
  double best = 1e300;
  for (int round = 0; round < 2; round++) {
    const RunResult run = Run({PELMARK_BATCH_PATH, "--quiet", "--timings", "--min-genotypes", "-1",
                               "--summary", "/dev/null", path},
                              errFile);
    if (run.status != 0) {
      std::fprintf(stderr, "%s failed:\n%s\n", path.c_str(), run.err.c_str());
      return 0;
    }
    best = std::min(best, Stage(run.err, "read"));
  }
  return best;
}

struct Case {
  std::string what;
  double megabytes = 0;
  double read = 0;   // the shape measured
  double plain = 0;  // the same bytes as 1 000-marker lines
};

// Reads the file `write` makes, then the yardstick: as many bytes in
// persons of 1 000 markers each.
template <typename Write>
Case Measure(const std::string& what, const std::string& path, const std::string& errFile,
             Write write) {
  Case c;
  c.what = what;
  write(path);
  c.megabytes = Megabytes(path);
  c.read = ReadSeconds(path, errFile);
  const int persons = std::max(2, static_cast<int>(c.megabytes * 1024 * 1024 / 4000));
  WritePersons(path, persons, 1000);
  c.plain = ReadSeconds(path, errFile);
  return c;
}

// Prints the cases of one series and how much the ratio grew from the
// first to the last against how much the bytes grew.
bool Report(const std::vector<Case>& series) {
  bool ok = true;
  for (const Case& c : series) {
    std::printf("%-28s %6.1f MB  read %7.3f s (%5.1f MB/s)  as 1 000-marker lines %7.3f s  "
                "ratio %5.2f\n",
                c.what.c_str(), c.megabytes, c.read, c.megabytes / c.read, c.plain,
                c.read / c.plain);
    ok = ok && c.read > 0 && c.plain > 0;
  }
  const Case& first = series.front();
  const Case& last = series.back();
  std::printf("  bytes grew %.1f times, the ratio %.2f times (flat: linear; quadratic would be "
              "about %.0f)\n\n",
              last.megabytes / first.megabytes, (last.read / last.plain) / (first.read / first.plain),
              last.megabytes / first.megabytes);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string folder = argc > 1 ? argv[1] : "/tmp";
  const std::string path = folder + "/pelmark_wide_input.ped";
  const std::string errFile = folder + "/pelmark_wide_timings.txt";

  std::vector<Case> wide;
  for (int markers : {100000, 200000, 400000, 800000, 1600000}) {
    wide.push_back(Measure("2 persons, " + std::to_string(markers) + " markers", path, errFile,
                           [&](const std::string& p) { WritePersons(p, 2, markers); }));
  }
  std::vector<Case> identifiers;
  for (int mebibytes : {4, 16, 64}) {
    identifiers.push_back(Measure(
        "identifier of " + std::to_string(mebibytes) + " MiB", path, errFile,
        [&](const std::string& p) { WriteLongIdentifier(p, static_cast<long long>(mebibytes) << 20); }));
  }
  std::remove(path.c_str());
  std::remove(errFile.c_str());
  const bool ok = Report(wide) && Report(identifiers);
  return ok ? 0 : 1;
}
