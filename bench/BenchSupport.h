// What the benchmarks measure with: wall seconds, this process's peak
// memory, a PLINK fileset of random genotypes, and
// running a program for its wall time, exit status, peak
// resident memory, standard error and the stage times it prints with
// --timings.
#ifndef PELMARK_BENCH_BENCHSUPPORT_H_
#define PELMARK_BENCH_BENCHSUPPORT_H_

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

inline double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Peak resident memory of this process so far.
inline double PeakResidentMegabytes() {
  struct rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024.0;  // kilobytes on Linux
}

// A PLINK fileset prefix.bed/.bim/.fam of persons in families of five (two
// founders, three children) and markers random biallelic genotypes drawn
// from seed.
inline void WriteRandomFileset(const std::string& prefix, int persons, int markers,
                               uint64_t seed) {
  std::ofstream fam(prefix + ".fam");
  for (int p = 0; p < persons; p++) {
    const int family = p / 5, member = p % 5;
    fam << "f" << family << " p" << member << " " << (member < 2 ? "0 0" : "p0 p1") << " "
        << (member == 0 ? 1 : 2) << " -9\n";
  }
  std::ofstream bim(prefix + ".bim");
  for (int m = 0; m < markers; m++) bim << 1 + m % 22 << " s" << m << " 0 " << m << " A C\n";
  std::ofstream bed(prefix + ".bed", std::ios::binary);
  bed.write("\x6c\x1b\x01", 3);
  std::mt19937_64 random(seed);
  std::vector<uint64_t> row(((persons + 3) / 4 + 7) / 8);
  for (int m = 0; m < markers; m++) {
    for (uint64_t& word : row) word = random();
    bed.write(reinterpret_cast<const char*>(row.data()), (persons + 3) / 4);
  }
}

struct RunResult {
  int status = -1;
  double wall = 0;
  double peakMB = 0;
  std::string err;  // standard error (the --timings lines)
};

// Runs the program arguments[0] with the rest as its arguments, standard
// error into errFile, and waits for it, taking its peak resident memory
// from wait4.
inline RunResult Run(const std::vector<std::string>& arguments, const std::string& errFile) {
  RunResult result;
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) {
    std::FILE* err = std::freopen(errFile.c_str(), "w", stderr);
    if (err == nullptr) _exit(127);
    std::vector<char*> argv;
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  struct rusage usage {};
  wait4(child, &status, 0, &usage);
  result.wall = SecondsSince(start);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.peakMB = usage.ru_maxrss / 1024.0;
  std::ifstream in(errFile);
  std::stringstream text;
  text << in.rdbuf();
  result.err = text.str();
  return result;
}

// The seconds of stage `name` in --timings output (0 when missing).
inline double Stage(const std::string& timings, const std::string& name) {
  std::istringstream lines(timings);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind(name + " ", 0) == 0) return std::atof(line.c_str() + name.size() + 1);
  }
  return 0;
}

#endif  // PELMARK_BENCH_BENCHSUPPORT_H_
