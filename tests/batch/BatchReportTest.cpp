// The HTML report in a real browser: headless Chromium opens a report with
// the test probe (tests/data/batch/ReportProbe.js) put in, works it with
// pointer events and clicks, and the probe's lines are checked against the
// --table file of the same run. Skipped when Chromium is not installed
// (scripts/setup installs it).
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/batch/BatchProcess.h"

namespace {

// Makes HTML reports with the batch tool, opens them in headless Chromium with a probe script put
// in, and compares what the probe saw with the --table file of the same run. MakeReport must come
// first, as it leaves report.html and pairs.tsv in the fixture's folder; ProbeReport then passes
// the wanted actions in the URL's hash and returns the probe's lines by key. A pair is known by
// its four IDs joined with commas, and its row number in the table is its rank, 0 being the most
// outlying. The browser is looked for along PATH, and the tests are skipped without it.
std::string FindChromium() {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path != nullptr ? path : "/usr/bin");
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    for (const char* name : {"chromium", "chromium-browser"}) {
      std::string candidate = folder + "/" + name;
      if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
  }
  return "";
}

// The ampersand entity comes last, so that an escaped "&amp;lt;" ends as the text "&lt;" and is
// not turned into "<" by a second round.
std::string Unescape(std::string text) {
  const std::pair<std::string, std::string> entities[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&amp;", "&"}};
  for (const auto& [entity, character] : entities) {
    // The search goes on behind the character just put in, so a new '&' never becomes part of
    // another entity.
    for (size_t at = text.find(entity); at != std::string::npos;
         at = text.find(entity, at + character.size())) {
      text.replace(at, entity.size(), character);
    }
  }
  return text;
}

// The probe's lines of the report in folder after the actions of hash, by
// key; "" when Chromium gave no page.
std::map<std::string, std::string> ProbeReport(const std::string& chromium,
                                               const TempFolder& folder,
                                               const std::string& report,
                                               const std::string& hash) {
  std::string page = ReadFileText(report);
  const std::string probe =
      "<script>" + ReadFileText(BatchData("ReportProbe.js")) + "</script>";
  // Put in right behind the opening head tag, whose length is 6, so the probe runs before any
  // script that follows in the page. The report must contain that tag in just this form.
  page.insert(page.find("<head>") + 6, probe);
  // The probe goes into a copy; the report itself stays as the tool wrote it, for tests that read
  // it again.
  const std::string probed = folder.File("probed.html");
  WriteFileText(probed, page);
  // No network at all: the page must need none.
  const std::string command =
      "timeout 120 '" + chromium +
      "' --headless --no-sandbox --disable-gpu --no-first-run --disable-extensions"
      " --host-resolver-rules='MAP * ~NOTFOUND' --user-data-dir='" + folder.File("profile") +
      "' --window-size=1200,1000 --virtual-time-budget=3000 --dump-dom 'file://" + probed +
      "#" + hash + "' >'" + folder.File("dom.html") + "' 2>/dev/null";
  std::map<std::string, std::string> lines;
  // A failed start or a run stopped by timeout gives an empty map, which is why the tests assert
  // that "points" is there before they use at() on other keys.
  if (std::system(command.c_str()) != 0) return lines;
  const std::string dom = ReadFileText(folder.File("dom.html"));
  const std::string start = "<pre id=\"pelmark-probe\">";
  // The script's own source is part of the dumped page and may hold the same text, so the last
  // match is taken, and only when it stands after the last closing script tag.
  const size_t at = dom.rfind(start);
  if (at == std::string::npos || at < dom.rfind("</script>")) return lines;
  const size_t end = dom.find("</pre>", at);
  // The dump is HTML source, so the probe's text has to be unescaped before it is split.
  for (const std::string& line : SplitLines(Unescape(dom.substr(at + start.size(), end - at - start.size())))) {
    // The key ends at the first blank and the value may hold more of them; a line without a blank
    // is a key with an empty value.
    const size_t space = line.find(' ');
    std::string key = line.substr(0, space);
    std::string value = space == std::string::npos ? "" : line.substr(space + 1);
    if (key == "error") {
      // Errors are gathered one below the other, whereas for another key the last line wins.
      lines["error"] += value + "\n";
    } else {
      lines[key] = value;
    }
  }
  return lines;
}

// Empty text gives no parts at all, so an empty selection becomes an empty list and not a list
// with one empty key. A separator at the very end adds no part either.
std::vector<std::string> SplitOn(const std::string& text, char separator) {
  std::vector<std::string> parts;
  if (text.empty()) return parts;
  std::stringstream stream(text);
  std::string part;
  while (std::getline(stream, part, separator)) parts.push_back(part);
  return parts;
}

// The rows of a --table file, most outlying first, and where each pair is.
struct Table {
  std::string header;
  std::vector<std::string> lines;
  std::vector<std::vector<std::string>> rows;
  std::map<std::string, size_t> indexOf;  // by FID1,IID1,FID2,IID2

  // Needs at least the header line, as at(0) throws on empty text, and four fields or more in each
  // row. lines, rows and indexOf share one numbering.
  explicit Table(const std::string& text) {
    std::vector<std::string> all = SplitLines(text);
    header = all.at(0);
    for (size_t i = 1; i < all.size(); i++) {
      lines.push_back(all[i]);
      rows.push_back(SplitTabs(all[i]));
      const std::vector<std::string>& f = rows.back();
      indexOf[f[0] + "," + f[1] + "," + f[2] + "," + f[3]] = i - 1;
    }
  }
  // Text that does not start with a number gives 0.
  double Number(size_t row, int column) const { return std::strtod(rows[row][column].c_str(), nullptr); }
};

// Counted from 0. The four ID fields are 0 to 3, and field 4 is the count that the hover text
// shows after "markers".
const int MeanColumn = 5, SdColumn = 6, RelationshipColumn = 7;

// Scale of the chart: data units per pixel across and up.
struct Scale {
  // square is a length in pixels; multiplied by one of the other two it becomes a length in data
  // units.
  double xPerPixel = 0, yPerPixel = 0, square = 0;
};
// "axes" holds the lower and upper end across, then the same two upwards; "plot" holds the width,
// the height and the square's size in pixels. An axis from 1 to 2 over 500 pixels, say, gives
// 0.002 units per pixel.
Scale ScaleOf(const std::map<std::string, std::string>& probe) {
  std::vector<std::string> axes = SplitOn(probe.at("axes"), ' ');
  std::vector<std::string> plot = SplitOn(probe.at("plot"), ' ');
  Scale scale;
  scale.xPerPixel = (std::stod(axes[1]) - std::stod(axes[0])) / std::stod(plot[0]);
  scale.yPerPixel = (std::stod(axes[3]) - std::stod(axes[2])) / std::stod(plot[1]);
  scale.square = std::stod(plot[2]);
  return scale;
}

// Which drawn pairs a selection must list and which it must not: a point
// within two pixels of the selection's edge may go either way.
enum class Side { Inside, Outside, Edge };

// The listed keys, with the Edge ones left out, must be the Inside ones in
// table order.
void ExpectSelection(const std::string& what, const std::string& listedText,
                     const std::vector<std::string>& drawn, const Table& table,
                     const std::function<Side(double x, double y)>& sideOf) {
  // Outside pairs go into neither collection, so one that is listed all the same stays in listed
  // and makes the comparison fail.
  std::vector<size_t> expected;
  std::set<size_t> edge;
  for (const std::string& key : drawn) {
    const size_t row = table.indexOf.at(key);
    Side side = sideOf(table.Number(row, MeanColumn), table.Number(row, SdColumn));
    if (side == Side::Inside) expected.push_back(row);
    if (side == Side::Edge) edge.insert(row);
  }
  // drawn runs from the least outlying pair to the most, while a selection is listed the other way
  // round, in row order.
  std::sort(expected.begin(), expected.end());
  std::vector<size_t> listed;
  for (const std::string& key : SplitOn(listedText, ';')) {
    ASSERT_TRUE(table.indexOf.count(key)) << what << " lists a pair not in the table: " << key;
    // Edge pairs are dropped from the listed side too, so it makes no difference whether the page
    // took them.
    if (!edge.count(table.indexOf.at(key))) listed.push_back(table.indexOf.at(key));
  }
  // Guards against a selection that matches only because it is empty on both sides.
  EXPECT_GE(expected.size(), 5u) << what << ": the test's selection should hold pairs";
  EXPECT_EQ(listed, expected) << what;
}

// Each test gets its own object and so its own folder; nothing carries over from one report to the
// next.
class BatchReport : public ::testing::Test {
 protected:
  // A skip in SetUp keeps the test body from running, so the tests may take chromium as found.
  void SetUp() override {
    chromium = FindChromium();
    if (chromium.empty()) GTEST_SKIP() << "chromium is not installed (scripts/setup installs it)";
  }
  // Runs the tool with --html and --table on the bundled example.
  void MakeReport(std::vector<std::string> options) {
    // Each option is pushed with an empty place for its value. The next two lines fill the places
    // counting from the end: without other options the vector holds four entries, and the values
    // go to 1 and 3.
    for (const char* option : {"--html", "--table"}) options.push_back(option), options.push_back("");
    options[options.size() - 3] = folder.File("report.html");
    options[options.size() - 1] = folder.File("pairs.tsv");
    // The input goes last, after the places are filled, because one more entry would shift the
    // counts from the end.
    options.push_back(std::string(PELMARK_EXAMPLES) + "/example.ped");
    BatchResult result = RunBatch(options, folder.path());
    ASSERT_EQ(result.status, 0) << result.err;
  }
  std::string chromium;
  TempFolder folder;
};

TEST_F(BatchReport, PointsHoverBoxLassoDownloadAndClassesGiveTheTablesPairs) {
  MakeReport({});
  EXPECT_NE(ReadFileText(folder.File("report.html"))
                .find("<script id=\"pelmark-data\" type=\"application/json\">"),
            std::string::npos);
  const Table table(ReadFileText(folder.File("pairs.tsv")));

  // The box and lasso numbers are repeated below as x0 to y1 and as corner; both places must
  // change together.
  const auto probe = ProbeReport(
      chromium, folder, folder.File("report.html"),
      "hover=0&box=1.4,1.6,0.45,0.55&lasso=1.02,0.6;1.3,0.6;1.15,0.8&uncheck=PARENT");
  ASSERT_TRUE(probe.count("points")) << "Chromium gave no probed page";
  // at("error") would throw when there is no such key, but gtest evaluates the message only when
  // the check fails.
  EXPECT_FALSE(probe.count("error")) << probe.at("error");
  EXPECT_EQ(probe.at("fetched"), "") << "the page is not self-contained";
  const Scale scale = ScaleOf(probe);

  // The points: table pairs, least outlying first, the most outlying
  // last; a pair left out lies under a drawn square of its class above it.
  const std::vector<std::string> drawn = SplitOn(probe.at("points"), ';');
  std::set<size_t> drawnRows;
  // Starts one past the last row so that the first pair passes. The strict comparison also rules
  // out a pair drawn twice.
  size_t previous = table.lines.size();
  for (const std::string& key : drawn) {
    ASSERT_TRUE(table.indexOf.count(key)) << key;
    const size_t row = table.indexOf.at(key);
    EXPECT_LT(row, previous) << "drawing order at " << key;
    previous = row;
    drawnRows.insert(row);
  }
  ASSERT_FALSE(drawn.empty());
  EXPECT_EQ(table.indexOf.at(drawn.back()), 0u);
  // A pair that was not drawn must be hidden anyway: some drawn pair of the same class, with a
  // lower row number and so drawn later, must lie within one square's size of it both across and
  // up.
  for (size_t row = 0; row < table.rows.size(); row++) {
    if (drawnRows.count(row)) continue;
    bool covered = false;
    for (size_t above : drawnRows) {
      if (above >= row || table.rows[above][RelationshipColumn] != table.rows[row][RelationshipColumn]) continue;
      covered |= std::fabs(table.Number(above, MeanColumn) - table.Number(row, MeanColumn)) <=
                     scale.square * scale.xPerPixel &&
                 std::fabs(table.Number(above, SdColumn) - table.Number(row, SdColumn)) <=
                     scale.square * scale.yPerPixel;
    }
    EXPECT_TRUE(covered) << "left out but not under a square: " << table.lines[row];
  }
  EXPECT_EQ(probe.at("counts"),
            std::to_string(table.rows.size()) + " pairs shown; " +
                std::to_string(drawn.size()) + " squares drawn.");
  EXPECT_EQ(probe.at("classes"), "SIB-SIB;HALF-SIB;PARENT;Unrelated");

  // Hovering the most outlying pair names it and its numbers.
  const std::vector<std::string>& top = table.rows[0];
  const std::string hover = probe.at("hover");
  // rfind with position 0 finds the text only at the very start, so this is a test for a prefix.
  EXPECT_EQ(hover.rfind(top[0] + "->" + top[1] + " and " + top[2] + "->" + top[3] + " | " +
                            top[RelationshipColumn] + ", score ", 0), 0u)
      << hover;
  EXPECT_NE(hover.find("markers " + top[4] + ", IBS mean "), std::string::npos) << hover;

  // A box lists the drawn pairs inside it, most outlying first, and the
  // download holds their table lines.
  const double x0 = 1.4, x1 = 1.6, y0 = 0.45, y1 = 0.55;
  auto boxSide = [&](double x, double y) {
    // Two pixels in data units. At 0.002 units per pixel ex is 0.004: x counts as inside from
    // 1.404 to 1.596, as outside below 1.396 or above 1.604, and as edge in between.
    const double ex = 2 * scale.xPerPixel, ey = 2 * scale.yPerPixel;
    if (x > x0 + ex && x < x1 - ex && y > y0 + ey && y < y1 - ey) return Side::Inside;
    if (x < x0 - ex || x > x1 + ex || y < y0 - ey || y > y1 + ey) return Side::Outside;
    return Side::Edge;
  };
  ExpectSelection("box", probe.at("box"), drawn, table, boxSide);
  // The probe's value has to fit on one line, so line ends are expected as a backslash and an n,
  // not as line feeds.
  std::string tsv = table.header + "\\n";
  for (const std::string& key : SplitOn(probe.at("box"), ';')) {
    tsv += table.lines[table.indexOf.at(key)] + "\\n";
  }
  EXPECT_EQ(probe.at("tsv"), tsv);
  EXPECT_EQ(probe.at("download"), "selected-pairs.tsv");

  // A lasso through three corners lists the drawn pairs inside it.
  const double corner[3][2] = {{1.02, 0.6}, {1.3, 0.6}, {1.15, 0.8}};
  // Works in pixels, so that the distance to the lasso's edge means the same across and up
  // although the axes have different scales.
  auto lassoSide = [&](double x, double y) {
    bool inside = false;
    double nearest = 1e9;
    // j trails i by one corner and starts at the last, which gives the three sides 2-0, 0-1 and
    // 1-2.
    for (int i = 0, j = 2; i < 3; j = i++) {
      const double ax = corner[j][0] / scale.xPerPixel, ay = corner[j][1] / scale.yPerPixel;
      const double bx = corner[i][0] / scale.xPerPixel, by = corner[i][1] / scale.yPerPixel;
      const double px = x / scale.xPerPixel, py = y / scale.yPerPixel;
      // Counts the sides that a ray towards greater x crosses; an odd number means inside. A level
      // side, such as the one at 0.6, fails the first condition, so the division by by - ay never
      // sees 0.
      if ((ay > py) != (by > py) && px < (bx - ax) * (py - ay) / (by - ay) + ax) inside = !inside;
      // The place along the side nearest to the point, from 0 at one corner to 1 at the other. The
      // clamp keeps it on the side instead of on the line drawn beyond it.
      const double t = std::clamp(((px - ax) * (bx - ax) + (py - ay) * (by - ay)) /
                                      ((bx - ax) * (bx - ax) + (by - ay) * (by - ay)),
                                  0.0, 1.0);
      nearest = std::min(nearest, std::hypot(px - ax - t * (bx - ax), py - ay - t * (by - ay)));
    }
    if (nearest <= 2) return Side::Edge;
    return inside ? Side::Inside : Side::Outside;
  };
  ExpectSelection("lasso", probe.at("lasso"), drawn, table, lassoSide);

  // Unticking a class takes its squares away and only those.
  size_t parents = 0;
  // The comparison adds 1 for each drawn pair of the class.
  for (size_t row : drawnRows) parents += table.rows[row][RelationshipColumn] == "PARENT";
  EXPECT_GT(parents, 0u);
  // The probe gives the number of squares left after the class was unticked.
  EXPECT_EQ(probe.at("unchecked"), std::to_string(drawn.size() - parents));
}

TEST_F(BatchReport, ReportOfNoPairsOpensEmptyAndSelectsNothing) {
  MakeReport({"--min-genotypes", "100000"});
  // Only the header is left: no pair reaches the minimum of 100000 genotypes.
  EXPECT_EQ(SplitLines(ReadFileText(folder.File("pairs.tsv"))).size(), 1u);
  // No hover here, as there is no point to hover over; the box is still drawn and must list
  // nothing.
  const auto probe =
      ProbeReport(chromium, folder, folder.File("report.html"), "box=0,1,0,0.5&view=kinship");
  ASSERT_TRUE(probe.count("points")) << "Chromium gave no probed page";
  EXPECT_FALSE(probe.count("error")) << probe.at("error");
  EXPECT_EQ(probe.at("points"), "");
  EXPECT_EQ(probe.at("counts"), "No pairs to show.");
  EXPECT_EQ(probe.at("box"), "");
  // Made without --persons: no persons list.
  EXPECT_EQ(probe.at("persons"), "");
  EXPECT_EQ(ReadFileText(folder.File("report.html")).find("\"persons\":"), std::string::npos);
}

TEST_F(BatchReport, ReportOfOneClassOpensOnTheKinshipViewAsAsked) {
  MakeReport({"--classes", "parent-offspring", "--axes", "kinship"});
  const Table table(ReadFileText(folder.File("pairs.tsv")));
  const auto probe = ProbeReport(chromium, folder, folder.File("report.html"), "hover=0");
  ASSERT_TRUE(probe.count("points")) << "Chromium gave no probed page";
  EXPECT_FALSE(probe.count("error")) << probe.at("error");
  // The hash asks for no view, so this is the one the report opened on by itself.
  EXPECT_EQ(probe.at("view"), "kinship");
  EXPECT_EQ(probe.at("classes"), "PARENT");
  const std::vector<std::string> drawn = SplitOn(probe.at("points"), ';');
  ASSERT_FALSE(drawn.empty());
  for (const std::string& key : drawn) {
    ASSERT_TRUE(table.indexOf.count(key)) << key;
    EXPECT_EQ(table.rows[table.indexOf.at(key)][RelationshipColumn], "PARENT");
  }
  const std::vector<std::string>& top = table.rows[0];
  EXPECT_EQ(table.indexOf.at(drawn.back()), 0u);
  EXPECT_EQ(probe.at("hover").rfind(top[0] + "->" + top[1] + " and " + top[2] + "->" + top[3], 0),
            0u)
      << probe.at("hover");
}

// With --persons the report lists the persons as the persons file does.
TEST_F(BatchReport, ReportListsThePersonsOfThePersonsFile) {
  MakeReport({"--persons", folder.File("persons.tsv")});
  const std::string persons = ReadFileText(folder.File("persons.tsv"));
  // Keeps the comparison below from passing on an empty or tiny list.
  ASSERT_GT(SplitLines(persons).size(), 20u);
  const auto probe = ProbeReport(chromium, folder, folder.File("report.html"), "");
  ASSERT_TRUE(probe.count("points")) << "Chromium gave no probed page";
  EXPECT_FALSE(probe.count("error")) << probe.at("error");
  std::string shown;
  // Joins the lines as the probe gives them, with a backslash and an n between two lines and none
  // after the last.
  for (const std::string& line : SplitLines(persons)) shown += (shown.empty() ? "" : "\\n") + line;
  EXPECT_EQ(probe.at("persons"), shown);

}

// A streamed run's report: the IBS view only, its squares the table's
// pairs, the most outlying on top, hover and box as in the stored run's.
TEST_F(BatchReport, StreamedRunsReportShowsTheIbsView) {
  MakeReport({"--stream"});
  const Table table(ReadFileText(folder.File("pairs.tsv")));
  const auto probe = ProbeReport(chromium, folder, folder.File("report.html"),
                                 "hover=0&box=1.4,1.6,0.45,0.55");
  ASSERT_TRUE(probe.count("points")) << "Chromium gave no probed page";
  EXPECT_FALSE(probe.count("error")) << probe.at("error");
  EXPECT_EQ(probe.at("view"), "ibs");
  // "views" lists the views on offer and "view" the one shown; kinship must be missing from the
  // first.
  EXPECT_EQ(probe.at("views"), "ibs");
  const std::vector<std::string> drawn = SplitOn(probe.at("points"), ';');
  ASSERT_FALSE(drawn.empty());
  size_t previous = table.lines.size();
  for (const std::string& key : drawn) {
    ASSERT_TRUE(table.indexOf.count(key)) << key;
    EXPECT_LT(table.indexOf.at(key), previous) << "drawing order at " << key;
    previous = table.indexOf.at(key);
  }
  EXPECT_EQ(table.indexOf.at(drawn.back()), 0u);
  EXPECT_EQ(probe.at("counts"), std::to_string(table.rows.size()) + " pairs shown; " +
                                    std::to_string(drawn.size()) + " squares drawn.");
  const std::vector<std::string>& top = table.rows[0];
  EXPECT_EQ(probe.at("hover").rfind(top[0] + "->" + top[1] + " and " + top[2] + "->" + top[3], 0),
            0u)
      << probe.at("hover");
  const Scale scale = ScaleOf(probe);
  const double x0 = 1.4, x1 = 1.6, y0 = 0.45, y1 = 0.55;
  // The same bounds as in the hash above, with the same two pixel margin as in the stored run's
  // test.
  ExpectSelection("box", probe.at("box"), drawn, table, [&](double x, double y) {
    const double ex = 2 * scale.xPerPixel, ey = 2 * scale.yPerPixel;
    if (x > x0 + ex && x < x1 - ex && y > y0 + ey && y < y1 - ey) return Side::Inside;
    if (x < x0 - ex || x > x1 + ex || y < y0 - ey || y > y1 + ey) return Side::Outside;
    return Side::Edge;
  });
}

}  // namespace
