// The batch tool against hostile inputs and outputs: an output that names
// an input is refused, the system's names of standard output and /dev/null
// are written in place, a pipe or FIFO is read once, input that is no text
// is refused with its place, and running out of memory is exit status 1.
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/batch/BatchProcess.h"

namespace {

const std::string Tiny = BatchData("tiny.ped");

// Runs command through sh; returns the exit status (-1 when it did not
// exit normally).
int Shell(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

const std::string Batch = Quoted(PELMARK_BATCH_PATH);

}  // namespace

// Every spelling of an input among the outputs: the input stays, nothing
// is written, exit status 1.
TEST(BatchHardening, OutputNamingAnInputIsRefused) {
  TempFolder folder;
  const std::string ped = folder.File("in.ped");
  WriteFileText(ped, ReadFileText(Tiny));
  mkdir(folder.File("sub").c_str(), 0755);
  symlink(ped.c_str(), folder.File("link.ped").c_str());
  link(ped.c_str(), folder.File("hard.ped").c_str());
  for (const char* part : {"study.bed", "study.bim", "study.fam", "calls.vcf", "persons.txt"}) {
    WriteFileText(folder.File(part), "keep me\n");
  }
  const struct {
    const char* name;
    std::vector<std::string> arguments;
    std::string input;  // the file that must stay as it was
  } cases[] = {
      {"same path as --summary", {"--summary", ped, ped}, ped},
      {"other spelling as --table", {"--table", folder.File("sub/../in.ped"), ped}, ped},
      {"symbolic link", {"--summary", folder.File("link.ped"), ped}, ped},
      {"hard link", {"--chart", folder.File("hard.png"), "--table", folder.File("hard.ped"), ped},
       ped},
      {"the .bim of a fileset", {"--table", folder.File("study.bim"), folder.File("study.bed")},
       folder.File("study.bim")},
      {"the .fam of a fileset named by prefix",
       {"--summary", folder.File("study.fam"), folder.File("study")},
       folder.File("study.fam")},
      {"the pedigree file of a VCF",
       {"--table", folder.File("persons.txt"), "--pedigree", folder.File("persons.txt"),
        folder.File("calls.vcf")},
       folder.File("persons.txt")},
      {"the VCF itself", {"--summary", folder.File("./calls.vcf"), "--pedigree",
                          folder.File("persons.txt"), folder.File("calls.vcf")},
       folder.File("calls.vcf")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string before = ReadFileText(c.input);
    const std::vector<std::string> entries = folder.Entries();
    BatchResult result = RunBatch(c.arguments, folder.path());
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("names an input file"), std::string::npos) << result.err;
    EXPECT_EQ(ReadFileText(c.input), before);
    EXPECT_EQ(folder.Entries(), entries);
  }
}

// A link to /proc/self/fd/1 while standard output goes to a file: the
// table is written into that file after the summary, not renamed over it,
// and the link stays a link.
TEST(BatchHardening, StandardOutputByAnotherNameIsWrittenInPlace) {
  TempFolder folder;
  const std::string link = folder.File("to-stdout");
  ASSERT_EQ(symlink("/proc/self/fd/1", link.c_str()), 0);
  const BatchResult alone = RunBatch({"--table", "-", Tiny}, folder.path());
  const BatchResult summary = RunBatch({Tiny}, folder.path());
  ASSERT_EQ(alone.status, 0);
  for (const std::string& name : {link, std::string("/dev/stdout")}) {
    SCOPED_TRACE(name);
    BatchResult result = RunBatch({"--summary", "-", "--table", name, Tiny}, folder.path());
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, summary.out + alone.out);
  }
  struct stat info;
  ASSERT_EQ(lstat(link.c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
}

// /dev/null named as any output, whole or streamed, is written in place
// and stays the device it is (a run as root could rename a file over it).
TEST(BatchHardening, DevNullStaysADeviceWhateverIsWrittenToIt) {
  TempFolder folder;
  const std::string sums = folder.File("sums.1"), part = folder.File("part.1");
  ASSERT_EQ(RunBatch({"--all-pairs", "--shard", "1/1", "--sums-out", sums, Tiny}, folder.path())
                .status,
            0);
  ASSERT_EQ(RunBatch({"--all-pairs", "--top", "5", "--shard", "1/1", "--sums", sums,
                      "--part-out", part, Tiny},
                     folder.path())
                .status,
            0);
  const std::vector<std::string> runs[] = {
      {"--summary", "/dev/null", Tiny},
      {"--table", "/dev/null", "--persons", folder.File("persons.tsv"), Tiny},
      {"--persons", "/dev/null", "--mendel", folder.File("mendel.tsv"), Tiny},
      {"--mendel", "/dev/null", Tiny},
      {"--html", "/dev/null", Tiny},
      {"--stream", "--all-pairs", "--top", "5", "--table", "/dev/null", Tiny},
      {"--all-pairs", "--shard", "1/1", "--sums-out", "/dev/null", Tiny},
      {"merge-sums", "--out", "/dev/null", sums},
      {"--all-pairs", "--top", "5", "--shard", "1/1", "--sums", sums, "--part-out", "/dev/null",
       Tiny},
      {"merge", "--all-pairs", "--top", "5", "--summary", "/dev/null", part},
  };
  for (const std::vector<std::string>& arguments : runs) {
    SCOPED_TRACE(arguments[0] + " " + arguments[1]);
    const BatchResult result = RunBatch(arguments, folder.path());
    EXPECT_EQ(result.status, 0) << result.err;
    struct stat info;
    ASSERT_EQ(stat("/dev/null", &info), 0);
    if (!S_ISCHR(info.st_mode)) {
      // Put the device back for whatever runs next on this machine.
      unlink("/dev/null");
      mknod("/dev/null", S_IFCHR | 0666, makedev(1, 3));
      chmod("/dev/null", 0666);
      FAIL() << "/dev/null was replaced";
    }
  }
}

// A pipe, a FIFO and process substitution are read once and give the
// regular file's summary; nothing hangs.
TEST(BatchHardening, PipeAndFifoAreReadOnce) {
  TempFolder folder;
  const BatchResult expected = RunBatch({Tiny}, folder.path());
  ASSERT_EQ(expected.status, 0);
  const std::string out = folder.File("summary.txt");
  const std::string fifo = folder.File("fifo.ped");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string commands[] = {
      "cat " + Quoted(Tiny) + " | timeout 60 " + Batch + " --summary " + Quoted(out) +
          " /dev/stdin",
      "(cat " + Quoted(Tiny) + " > " + Quoted(fifo) + " &) ; timeout 60 " + Batch +
          " --summary " + Quoted(out) + " " + Quoted(fifo),
  };
  for (const std::string& command : commands) {
    SCOPED_TRACE(command);
    unlink(out.c_str());
    EXPECT_EQ(Shell(command + " 2>/dev/null"), 0);
    EXPECT_EQ(ReadFileText(out), expected.out);
  }
}

// Input that is no text ends with a message naming the line and column,
// within moments even for a device that never ends.
TEST(BatchHardening, ZeroBytesAreRefusedWithTheirPlace) {
  TempFolder folder;
  const std::string zeroInLine = folder.File("zero.ped");
  std::string text = ReadFileText(Tiny);
  const size_t secondLine = text.find('\n') + 1;
  text[secondLine + 6] = '\0';
  WriteFileText(zeroInLine, text);
  const struct {
    std::string input;
    std::string message;
  } cases[] = {
      {"/dev/zero", "/dev/zero: line 1, column 1 holds a zero byte: it is not a text file"},
      {zeroInLine, "The pedigree file holds a zero byte at line 2, column 7: it is not a text "
                   "file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    BatchResult result = RunBatch({"--summary", folder.File("out.txt"), c.input}, folder.path());
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    EXPECT_FALSE(FileExists(folder.File("out.txt")));
  }
}

// Memory running out is exit status 1 with a message, not an abort. The
// address space is capped below what the pairs of 9 000 persons need
// (AddressSanitizer reserves far more address space than any cap allows).
TEST(BatchHardening, OutOfMemoryIsExitStatusOne) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer cannot run under an address-space cap";
#else
  TempFolder folder;
  const std::string ped = folder.File("many.ped");
  std::string text;
  for (int i = 1; i <= 9000; i++) text += "F" + std::to_string(i) + " 1 0 0 1 1 2 1 1\n";
  WriteFileText(ped, text);
  const std::string err = folder.File("err.txt");
  const int status = Shell("ulimit -v 1200000; " + Batch + " --all-pairs --threads 2 --summary " +
                           Quoted(folder.File("out.txt")) + " " + Quoted(ped) + " 2>" +
                           Quoted(err));
  EXPECT_EQ(status, 1);
  EXPECT_NE(ReadFileText(err).find("Out of memory"), std::string::npos) << ReadFileText(err);
  EXPECT_FALSE(FileExists(folder.File("out.txt")));
#endif
}
