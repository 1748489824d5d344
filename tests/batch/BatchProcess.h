// Test support for the batch tool: runs pelmark-batch as a separate
// process and gives back its exit status and what it wrote, and a
// temporary folder per test for its files.
#ifndef PELMARK_TESTS_BATCH_BATCHPROCESS_H_
#define PELMARK_TESTS_BATCH_BATCHPROCESS_H_

#include <string>
#include <vector>

struct BatchResult {
  int status = -1;  // exit status; -1 when the tool did not exit normally
  std::string out;  // standard output
  std::string err;  // standard error
};

// Runs pelmark-batch with arguments (without the program name), its
// standard input empty and its outputs captured through files in
// workFolder, and waits for it. The tool gets this process's environment,
// less the variables named in unset and plus the NAME=VALUE texts in add.
BatchResult RunBatch(const std::vector<std::string>& arguments, const std::string& workFolder,
                     const std::vector<std::string>& unset = {},
                     const std::vector<std::string>& add = {});

// Runs pelmark-batch with its standard error (and output) on a pseudo
// terminal and returns everything the terminal received, with the exit
// status in *status.
std::string RunBatchOnTerminal(const std::vector<std::string>& arguments, int* status);

// A fresh empty folder, removed with everything in it on destruction.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }
  // Names of the entries in the folder, hidden ones included, sorted.
  std::vector<std::string> Entries() const;

 private:
  std::string path_;
};

// The whole content of a file ("" when it cannot be read).
std::string ReadFileText(const std::string& path);
void WriteFileText(const std::string& path, const std::string& text);
bool FileExists(const std::string& path);

// Test data: tests/data/batch/<name>.
std::string BatchData(const std::string& name);

// The lines of text, without their line feeds.
std::vector<std::string> SplitLines(const std::string& text);
// The fields of a tab-separated line.
std::vector<std::string> SplitTabs(const std::string& line);

#endif  // PELMARK_TESTS_BATCH_BATCHPROCESS_H_
