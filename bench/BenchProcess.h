// Running a program from a benchmark: its wall time, exit status, peak
// resident memory and standard error, and the stage times it prints with
// --timings.
#ifndef PELMARK_BENCH_BENCHPROCESS_H_
#define PELMARK_BENCH_BENCHPROCESS_H_

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

inline double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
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

#endif  // PELMARK_BENCH_BENCHPROCESS_H_
