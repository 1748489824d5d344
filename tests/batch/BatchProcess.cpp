// Runs the batch tool as a process for the tests.
#include "tests/batch/BatchProcess.h"

#include <fcntl.h>
#include <pty.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

// Starts the program at PELMARK_BATCH_PATH as a child process, either with its outputs redirected
// to files or on a pseudo terminal, and hands back its text and exit status. Both routes build
// argv with ArgumentVector and reduce the wait status with ExitStatusOf. The file route waits
// first and then reads the files, while the terminal route has to read until the terminal closes
// and only then waits. The other helpers keep a temporary folder and read, write and split text.
extern char** environ;

namespace {

// The pointers lead into the strings of arguments, so that vector must stay alive and unchanged
// until the program is started.
std::vector<char*> ArgumentVector(const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(PELMARK_BATCH_PATH));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  return argv;
}

// This process's environment without the variables in unset, plus add.
std::vector<std::string> Environment(const std::vector<std::string>& unset,
                                     const std::vector<std::string>& add) {
  std::vector<std::string> entries;
  for (char** entry = environ; *entry != nullptr; entry++) {
    std::string text = *entry;
    // An entry without '=' counts whole as its name, since find then gives npos.
    std::string name = text.substr(0, text.find('='));
    if (std::find(unset.begin(), unset.end(), name) == unset.end()) entries.push_back(text);
  }
  // Added entries do not replace existing ones: to change a variable, name it in unset as well as
  // in add.
  entries.insert(entries.end(), add.begin(), add.end());
  return entries;
}

// A child ended by a signal has no exit status and gives -1.
int ExitStatusOf(int waitStatus) { return WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : -1; }

}  // namespace

BatchResult RunBatch(const std::vector<std::string>& arguments, const std::string& workFolder,
                     const std::vector<std::string>& unset, const std::vector<std::string>& add) {
  // The capture files lie beside workFolder, not in it, so Entries does not list them: /tmp/abc
  // gives /tmp/abc.stdout. workFolder must not end in a slash, which would leave the file name
  // empty.
  std::string outName =
      workFolder + "/../" + std::filesystem::path(workFolder).filename().string() + ".stdout";
  // 7 is the length of ".stdout".
  std::string errName = outName.substr(0, outName.size() - 7) + ".stderr";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outName.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  posix_spawn_file_actions_addopen(&actions, 2, errName.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  std::vector<char*> argv = ArgumentVector(arguments);
  std::vector<std::string> environment = Environment(unset, add);
  std::vector<char*> envp;
  // envp points into environment, which must not change before the spawn.
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  BatchResult result;
  pid_t pid = 0;
  // When the spawn fails, status keeps its default of -1.
  if (posix_spawn(&pid, PELMARK_BATCH_PATH, &actions, nullptr, argv.data(), envp.data()) == 0) {
    int waitStatus = 0;
    while (waitpid(pid, &waitStatus, 0) < 0 && errno == EINTR) {
    }
    result.status = ExitStatusOf(waitStatus);
  }
  posix_spawn_file_actions_destroy(&actions);
  // Read only after the wait, when the child has written everything.
  result.out = ReadFileText(outName);
  result.err = ReadFileText(errName);
  std::remove(outName.c_str());
  std::remove(errName.c_str());
  return result;
}

std::string RunBatchOnTerminal(const std::vector<std::string>& arguments, int* status) {
  // Built before the fork, which leaves the child only execv and _exit to do.
  std::vector<char*> argv = ArgumentVector(arguments);
  int master = -1;
  pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
  if (pid == 0) {
    execv(PELMARK_BATCH_PATH, argv.data());
    // _exit skips the exit handlers and stream buffers copied from the parent.
    _exit(127);
  }
  std::string received;
  if (pid < 0) {
    *status = -1;
    return received;
  }
  char buffer[4096];
  for (;;) {
    // Reading comes before waitpid: a child that fills the terminal's buffer blocks until someone
    // reads, and would never exit.
    ssize_t n = read(master, buffer, sizeof(buffer));
    if (n > 0) {
      received.append(buffer, static_cast<size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      break;  // EIO once the child has closed the terminal
    }
  }
  close(master);
  int waitStatus = 0;
  while (waitpid(pid, &waitStatus, 0) < 0 && errno == EINTR) {
  }
  *status = ExitStatusOf(waitStatus);
  return received;
}

TempFolder::TempFolder() {
  std::string pattern =
      (std::filesystem::temp_directory_path() / "pelmark-batch-test-XXXXXX").string();
  // mkdtemp fills in the X's within pattern itself. On failure path_ stays empty.
  if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

std::vector<std::string> TempFolder::Entries() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path_)) {
    names.push_back(entry.path().filename().string());
  }
  // directory_iterator gives no fixed order.
  std::sort(names.begin(), names.end());
  return names;
}

std::string ReadFileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteFileText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

bool FileExists(const std::string& path) { return std::filesystem::exists(path); }

std::string BatchData(const std::string& name) {
  return std::string(PELMARK_TEST_DATA) + "/batch/" + name;
}

// A final line feed adds no empty line, but empty lines within the text are kept: "a\n\nb\n" gives
// "a", "" and "b".
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// Gives one field more than there are tabs, so empty fields keep their place: "a\t" gives "a" and
// "".
std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (;;) {
    size_t end = line.find('\t', start);
    fields.push_back(
        line.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return fields;
}
