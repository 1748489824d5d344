// The batch tool's chart files: each format is a readable file of the
// asked size, with the chart's title; --axes chooses the view; the module
// that draws them is loaded only to draw.
#include <sys/stat.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "tests/batch/BatchProcess.h"
#include "tests/batch/GeneratedFixture.h"

namespace {

const std::string PngSignature("\x89PNG\r\n\x1a\n", 8);

// Width and height from a PNG's IHDR chunk (big-endian, right after the
// signature, the chunk length and the chunk type).
void PngSize(const std::string& png, uint32_t* width, uint32_t* height) {
  auto word = [&png](size_t at) {
    uint32_t value = 0;
    for (size_t i = 0; i < 4; i++) value = value << 8 | static_cast<unsigned char>(png[at + i]);
    return value;
  };
  *width = png.size() >= 24 ? word(16) : 0;
  *height = png.size() >= 24 ? word(20) : 0;
}

// The page size in points from the first MediaBox of a PDF, rounded.
void PdfPageSize(const std::string& pdf, long* width, long* height) {
  std::smatch match;
  static const std::regex mediaBox("/MediaBox \\[0 0 ([0-9.]+) ([0-9.]+)\\]");
  *width = *height = 0;
  if (std::regex_search(pdf, match, mediaBox)) {
    *width = std::lround(std::strtod(match[1].str().c_str(), nullptr));
    *height = std::lround(std::strtod(match[2].str().c_str(), nullptr));
  }
}

std::string Chart(const std::string& name, std::vector<std::string> options) {
  TempFolder folder;
  options.push_back("--chart");
  options.push_back(folder.File(name));
  options.push_back(GeneratedFixture());
  BatchResult result = RunBatch(options, folder.path());
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  return ReadFileText(folder.File(name));
}

TEST(BatchChart, PngHasTheDefaultOrTheAskedSize) {
  struct Case {
    std::vector<std::string> options;
    uint32_t width, height;
  };
  const Case cases[] = {{{}, 1600, 1200}, {{"--size", "640x480"}, 640, 480}};
  for (const Case& c : cases) {
    std::string png = Chart("chart.png", c.options);
    ASSERT_EQ(png.substr(0, 8), PngSignature);
    uint32_t width = 0, height = 0;
    PngSize(png, &width, &height);
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(height, c.height);
  }
}

TEST(BatchChart, SvgIsAWholeDocumentTitledAfterTheFileOrTheTitleOption) {
  std::string svg = Chart("chart.svg", {});
  EXPECT_NE(svg.find("<svg"), std::string::npos);
  EXPECT_NE(svg.find("viewBox=\"0 0 1600 1200\""), std::string::npos);
  EXPECT_NE(svg.find("<title>generated.ped</title>"), std::string::npos);
  ASSERT_GE(svg.size(), 7u);
  EXPECT_NE(svg.rfind("</svg>"), std::string::npos);
  EXPECT_EQ(svg.find_last_not_of(" \n"), svg.rfind("</svg>") + 5);

  std::string titled = Chart("titled.svg", {"--title", "Study 7 & co", "--size", "800x600"});
  EXPECT_NE(titled.find("<title>Study 7 &amp; co</title>"), std::string::npos) << titled;
  EXPECT_EQ(titled.find("& "), std::string::npos) << "an unescaped ampersand";
  EXPECT_NE(titled.find("viewBox=\"0 0 800 600\""), std::string::npos);
}

TEST(BatchChart, PdfIsOneA4LandscapePageOrTheAskedPage) {
  std::string pdf = Chart("chart.pdf", {});
  EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
  EXPECT_NE(pdf.rfind("%%EOF"), std::string::npos);
  EXPECT_GT(pdf.rfind("%%EOF"), pdf.size() - 8);
  long width = 0, height = 0;
  PdfPageSize(pdf, &width, &height);
  // A4 landscape: 297 x 210 mm, 842 x 595 points.
  EXPECT_EQ(width, 842);
  EXPECT_EQ(height, 595);
  std::string custom = Chart("custom.PDF", {"--size", "400x300"});
  EXPECT_EQ(custom.substr(0, 5), "%PDF-");
  PdfPageSize(custom, &width, &height);
  EXPECT_EQ(width, 400);
  EXPECT_EQ(height, 300);
}

// The tick labels of an SVG chart, in drawing order.
std::vector<std::string> TickLabels(const std::string& svg) {
  std::vector<std::string> labels;
  static const std::regex number(">(-?[0-9]+\\.[0-9]+)<");
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), number);
       it != std::sregex_iterator(); ++it) {
    labels.push_back((*it)[1]);
  }
  return labels;
}

TEST(BatchChart, AxesChooseTheViewAndAWrongNameIsRefused) {
  const std::string ibs = Chart("chart.svg", {});
  const std::string explicitIbs = Chart("chart.svg", {"--axes", "ibs"});
  const std::string kinship = Chart("chart.svg", {"--axes", "kinship"});
  EXPECT_EQ(explicitIbs, ibs);
  EXPECT_NE(kinship, ibs);
  EXPECT_EQ(Chart("chart.svg", {"--axes", "KINSHIP"}), kinship);
  // IBS mean and SD tick every 0.5 with one decimal; kinship every 0.1 and
  // IBS0 share every 0.05, with two.
  const std::vector<std::string> ibsLabels = TickLabels(ibs);
  const std::vector<std::string> kinshipLabels = TickLabels(kinship);
  EXPECT_NE(std::find(ibsLabels.begin(), ibsLabels.end(), "0.5"), ibsLabels.end());
  for (const char* label : {"0.10", "0.50", "0.05"}) {
    EXPECT_NE(std::find(kinshipLabels.begin(), kinshipLabels.end(), label), kinshipLabels.end())
        << label;
  }
  EXPECT_EQ(std::find(kinshipLabels.begin(), kinshipLabels.end(), "0.5"), kinshipLabels.end());

  TempFolder folder;
  BatchResult wrong =
      RunBatch({"--axes", "king", "--chart", folder.File("chart.png"), GeneratedFixture()},
               folder.path());
  EXPECT_EQ(wrong.status, 2);
  EXPECT_NE(wrong.err.find("--axes"), std::string::npos) << wrong.err;
  EXPECT_NE(wrong.err.find("king"), std::string::npos) << wrong.err;
  EXPECT_TRUE(folder.Entries().empty());
}

TEST(BatchChart, NeedsNoDisplay) {
  TempFolder folder;
  // No platform chosen and a display that does not exist: the tool must
  // not try to reach it.
  BatchResult result =
      RunBatch({"--chart", folder.File("chart.png"), "--size", "200x150", GeneratedFixture()},
               folder.path(), {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "DISPLAY"}, {"DISPLAY=:99"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(ReadFileText(folder.File("chart.png")).substr(0, 8), PngSignature);
}

TEST(BatchChart, ChartsHaveAxisTitlesAndALegendUnlessPlain) {
  const std::string titled = Chart("chart.svg", {});
  const std::string plain = Chart("plain.svg", {"--plain-chart"});
  for (const char* text : {">IBS mean<", ">IBS standard deviation<", ">Sib-pairs<",
                           ">Parent-Offspring<", ">Unrelated<"}) {
    EXPECT_NE(titled.find(text), std::string::npos) << text;
    EXPECT_EQ(plain.find(text), std::string::npos) << text;
  }
  EXPECT_EQ(titled.find(">Other Relatives<"), std::string::npos) << "a hidden class";
  EXPECT_NE(Chart("chart.png", {}), Chart("plain.png", {"--plain-chart"}));
}

// Qt comes in a module that only runs which draw load (the program itself
// links no Qt: layers.batch_without_qt). A copy of the program with no
// module beside it (or a broken one) still writes lists; a run that would
// draw fails with the reason, before writing anything.
TEST(BatchChart, DrawingModuleIsLoadedOnlyToDraw) {
  TempFolder folder;
  const std::string program = folder.File("pelmark-batch");
  WriteFileText(program, ReadFileText(PELMARK_BATCH_PATH));
  chmod(program.c_str(), 0755);
  const std::string table = folder.File("pairs.tsv"), err = folder.File("err");
  auto run = [&](const std::string& options) {
    const std::string command = "cd '" + folder.path() + "' && ./pelmark-batch " + options +
                                " --table pairs.tsv '" + GeneratedFixture() + "' >/dev/null 2>err";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  for (const char* module : {"", "not a shared object\n"}) {
    SCOPED_TRACE(*module == 0 ? "no module" : "a broken module");
    if (*module != 0) WriteFileText(folder.File("pelmark-drawing.so"), module);
    EXPECT_EQ(run(""), 0) << ReadFileText(err);
    EXPECT_TRUE(FileExists(table));
    std::remove(table.c_str());
    for (const char* drawing :
         {"--chart c.png", "--html r.html", "--stream --all-pairs --top 5 --chart c.png"}) {
      SCOPED_TRACE(drawing);
      EXPECT_EQ(run(drawing), 1);
      const std::string said = ReadFileText(err);
      EXPECT_EQ(said.rfind("pelmark-batch: the drawing module could not be loaded: ", 0), 0u)
          << said;
      EXPECT_NE(said.find(*module == 0 ? "pelmark-drawing.so is missing" : "pelmark-drawing.so"),
                std::string::npos) << said;
      EXPECT_FALSE(FileExists(table));
      EXPECT_FALSE(FileExists(folder.File("c.png")) || FileExists(folder.File("r.html")));
    }
  }
}

}  // namespace
