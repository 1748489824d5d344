// The interactive HTML report.
#include "batch/HtmlReport.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <memory>

#include "analysis/PairList.h"
#include "analysis/ParallelWork.h"
#include "analysis/SquareCoverage.h"
#include "batch/PairTexts.h"

namespace pelmark::batch {

namespace {

const char* const PlaceholderNames[] = {"{{TITLE}}", "{{DATA}}", "{{LIBRARY}}",
                                             "{{SCRIPT}}"};

// True when code has the word "script" (any case) at place.
bool ScriptWordAt(const std::string& code, size_t place) {
  const char* const word = "script";
  if (code.size() - place < 6) return false;
  for (size_t k = 0; k < 6; k++) {
    if (std::tolower(static_cast<unsigned char>(code[place + k])) != word[k]) return false;
  }
  return true;
}

// The axes of one view, widened by a step where a range is empty (all
// pairs at one value) so that the page can still place them.
}  // namespace

ChartAxes ReportAxes(const PairStore& store, const ChartView& view,
                     const std::vector<KinshipPoint>* kinship) {
  ChartView axesView = view;
  axesView.kinshipPoints = kinship;
  ChartAxes axes = ChartAxesOf(store, axesView);
  if (axes.xHigh <= axes.xLow) axes.xHigh = axes.xLow + axes.xStep;
  if (axes.yHigh <= axes.yLow) axes.yHigh = axes.yLow + axes.yStep;
  return axes;
}

namespace {

void AppendJsonString(const char* text, std::string* json) {
  *json += '"';
  for (const char* p = text; *p != '\0'; p++) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c == '"' || c == '\\') {
      *json += '\\';
      *json += static_cast<char>(c);
    } else if (c < 0x20 || c == '<' || c == '>' || c == '&') {
      // Markup characters too, so the JSON never ends its script element.
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      *json += escaped;
    } else {
      *json += static_cast<char>(c);
    }
  }
  *json += '"';
}

// A number as the table writes it (six decimals); null when it has no
// value.
void AppendJsonDecimal(double value, std::string* json) {
  *json += std::isfinite(value) ? FormatSixDecimals(value) : "null";
}

std::string HexColor(RgbColor color) {
  char text[8];
  std::snprintf(text, sizeof text, "#%06x", color & 0xFFFFFFu);
  return text;
}

void AppendAxes(const ChartAxes& axes, const char* xTitle, const char* yTitle,
                std::string* json) {
  char text[512];
  std::snprintf(text, sizeof text,
                "{\"x\":{\"min\":%.17g,\"max\":%.17g,\"step\":%.17g,\"title\":\"%s\"},"
                "\"y\":{\"min\":%.17g,\"max\":%.17g,\"step\":%.17g,\"title\":\"%s\"},"
                "\"decimals\":%d",
                axes.xLow, axes.xHigh, axes.xStep, xTitle, axes.yLow, axes.yHigh, axes.yStep,
                yTitle, axes.decimals);
  *json += text;
}

// One pair's row: the table's columns, in its order.
void AppendPairRow(const PairSummary& pair, const PairEvidence& evidence, std::string* json) {
  *json += '[';
  AppendJsonString(pair.person1->familyId.Text(), json);
  *json += ',';
  AppendJsonString(pair.person1->personId.Text(), json);
  *json += ',';
  AppendJsonString(pair.person2->familyId.Text(), json);
  *json += ',';
  AppendJsonString(pair.person2->personId.Text(), json);
  *json += ',' + std::to_string(pair.markers) + ',';
  AppendJsonDecimal(pair.ibsMean, json);
  *json += ',';
  AppendJsonDecimal(pair.ibsStdDev, json);
  *json += ',';
  AppendJsonString(RelationshipName(pair.relationship), json);
  *json += ',';
  AppendJsonDecimal(pair.outlierScore, json);
  for (uint32_t count : {evidence.ibs.ibs0, evidence.ibs.ibs1, evidence.ibs.ibs2,
                         evidence.kin.markers}) {
    *json += ',' + std::to_string(count);
  }
  for (double value : {evidence.hethetShare, evidence.ibs0Share, evidence.kinship,
                       evidence.expectedKinship}) {
    *json += ',';
    AppendJsonDecimal(value, json);
  }
  *json += ',';
  AppendJsonString(DegreeName(evidence.inferred), json);
  *json += evidence.flagged ? ",1]" : ",0]";
}

}  // namespace

bool ReadReportPageParts(DrawingModule& drawing, ReportPageParts* parts) {
  return drawing.ReadResource(":/report/ReportPage.html", &parts->page) &&
         drawing.ReadResource(":/report/ReportPage.js", &parts->script) &&
         drawing.ReadResource(":/report/echarts.min.js", &parts->library);
}

namespace {

// One coverage per class and view: a square hidden by its own class's
// squares stays hidden whichever classes are shown, so leaving it out
// never changes the picture.
struct ReportCoverages {
  std::unique_ptr<SquareCoverage> ibs[RelationshipClassCount];
  std::unique_ptr<SquareCoverage> kin[RelationshipClassCount];

  ReportCoverages(const ReportProjection& ibsView, const ReportProjection& kinView, int half) {
    for (int c = 0; c < RelationshipClassCount; c++) {
      ibs[c] = ibsView.NewCoverage(half);
      kin[c] = kinView.NewCoverage(half);
    }
  }
};

// The pairs to report of those at the store positions `positions` gives
// (topmost first), as far as those pairs alone go: a pair whose squares
// the pairs above it (in coverages already, and those walked before it)
// hide in both views is left out.
template <typename Positions>
std::vector<int64_t> KeepReported(const PairStore& store, const ReportProjection& ibs,
                                  const ReportProjection& kin,
                                  const std::vector<KinshipPoint>& kinship,
                                  const Positions& positions, ReportCoverages& coverages) {
  std::vector<int64_t> kept;
  positions([&](int64_t i) {
    const PairRecord& record = store.records[i];
    const int c = ClassIndex(record.relationship);
    // Both coverages are marked, so both are asked.
    bool shows = coverages.ibs[c]->CoverUnlessHidden(ibs.X(IbsMean(record)),
                                                     ibs.Y(IbsStdDev(record)));
    const KinshipPoint& point = kinship[record.analysisIndex];
    if (!std::isnan(point.kinship) &&
        coverages.kin[c]->CoverUnlessHidden(kin.X(point.kinship), kin.Y(point.ibs0Share))) {
      shows = true;
    }
    if (shows) kept.push_back(i);
  });
  return kept;
}

}  // namespace

// On several threads (the view's drawingThreads) each takes a span of the
// store and keeps the pairs that its own span leaves showing; a square its
// span hides is hidden in the whole store too, since squares only add to
// what is covered. The pairs kept are then walked again, spans topmost
// first, against what the spans above cover: that leaves exactly the
// pairs of the one-thread walk, in its order.
std::vector<int64_t> ReportedPairs(const PairStore& store, const ChartView& view,
                                   const std::vector<KinshipPoint>& kinship,
                                   const ReportPlot& plot) {
  const ReportProjection ibs(ReportAxes(store, view, nullptr), plot);
  const ReportProjection kin(ReportAxes(store, view, &kinship), plot);
  const int half = ReportSquareHalf(plot);
  const ShownPairFilter shown(store, view);
  // The shown pairs of [begin, end), topmost first. The kinship points are
  // indexed by analysis order, so the walk in scored order reads them at
  // random: each is asked for a few records ahead, or every record would
  // wait on memory.
  auto shownIn = [&](int64_t begin, int64_t end) {
    return [&store, &shown, &kinship, begin, end](const auto& visit) {
      const int64_t ahead = 16;
      for (int64_t i = end - 1; i >= begin; i--) {
        if (i - ahead >= begin) {
          __builtin_prefetch(&kinship[store.records[i - ahead].analysisIndex]);
        }
        if (shown.Shows(store.records[i])) visit(i);
      }
    };
  };
  const int64_t count = store.Count();
  const int spans = ChartWalkSpans(store, view);
  ReportCoverages coverages(ibs, kin, half);
  if (spans == 1) return KeepReported(store, ibs, kin, kinship, shownIn(0, count), coverages);
  std::vector<std::vector<int64_t>> spanKept(spans);
  RunTasks(spans, spans, [&](int64_t s) {
    ReportCoverages spanCoverages(ibs, kin, half);
    spanKept[s] = KeepReported(store, ibs, kin, kinship,
                               shownIn(count * s / spans, count * (s + 1) / spans), spanCoverages);
  });
  auto keptInTurn = [&spanKept](const auto& visit) {
    for (auto span = spanKept.rbegin(); span != spanKept.rend(); ++span) {
      for (int64_t i : *span) visit(i);
    }
  };
  return KeepReported(store, ibs, kin, kinship, keptInTurn, coverages);
}

std::string ReportPairRow(const PairSummary& pair, const PairEvidence& evidence) {
  std::string row;
  AppendPairRow(pair, evidence, &row);
  return row;
}

std::string ReportDataJson(const PairStore& store, const ChartView& view,
                           const std::vector<KinshipPoint>& kinship,
                           const EvidenceSource& evidence, const std::vector<int64_t>& reported,
                           const ReportPlot& plot, bool kinshipView) {
  ReportRows rows;
  ShownPairFilter shown(store, view);
  for (const PairRecord& record : store.records) {
    if (shown.Shows(record)) rows.shown[ClassIndex(record.relationship)]++;
  }
  for (int64_t i : reported) {
    const PairRecord& record = store.records[i];
    rows.classes.push_back(ClassIndex(record.relationship));
    rows.rows.push_back(ReportPairRow(store.Summary(record), evidence.Of(record)));
  }
  const ChartAxes kinshipAxes = ReportAxes(store, view, &kinship);
  return ReportJson(view, plot, ReportAxes(store, view, nullptr), &kinshipAxes, rows,
                    kinshipView);
}

std::string ReportJson(const ChartView& view, const ReportPlot& plot, const ChartAxes& ibsAxes,
                       const ChartAxes* kinshipAxes, const ReportRows& rows, bool kinshipView) {
  std::string json = "{\"title\":";
  AppendJsonString(view.chartTitle.Text(), &json);
  json += kinshipView ? ",\"view\":\"kinship\"" : ",\"view\":\"ibs\"";
  char text[256];
  std::snprintf(text, sizeof text,
                ",\"plot\":{\"width\":%d,\"height\":%d,\"left\":%d,\"top\":%d,\"right\":%d,"
                "\"bottom\":%d,\"square\":%d}",
                plot.width, plot.height, plot.left, plot.top, plot.right, plot.bottom,
                plot.square);
  json += text;
  json += ",\"axes\":{\"ibs\":";
  AppendAxes(ibsAxes, "IBS mean", "IBS standard deviation", &json);
  json += "},\"kinship\":";
  if (kinshipAxes == nullptr) {
    json += "null}";
  } else {
    AppendAxes(*kinshipAxes, "Kinship (KING-robust)", "IBS0 share", &json);
    json += ",\"bounds\":[";
    for (int b = 0; b < 4; b++) {
      std::snprintf(text, sizeof text, "%s%.17g", b > 0 ? "," : "", DegreeBounds[b]);
      json += text;
    }
    std::snprintf(text, sizeof text, "],\"parentOffspringShare\":%.17g,\"boundColor\":\"%s\"}}",
                  ParentOffspringIbs0Share, HexColor(BoundLineColor).c_str());
    json += text;
  }

  // The shown and reported pairs of each class.
  int64_t reportedCount[RelationshipClassCount] = {};
  for (int c : rows.classes) reportedCount[c]++;
  json += ",\"classes\":[";
  bool first = true;
  for (int c = 0; c < RelationshipClassCount; c++) {
    if (!view.classVisible[c]) continue;
    json += first ? "{\"name\":" : ",{\"name\":";
    first = false;
    AppendJsonString(RelationshipNames[c], &json);
    json += ",\"label\":";
    AppendJsonString(ClassLegendNames[c], &json);
    std::snprintf(text, sizeof text,
                  ",\"color\":\"%s\",\"outline\":\"%s\",\"shown\":%lld,\"reported\":%lld}",
                  HexColor(view.classColors[c]).c_str(),
                  HexColor(view.classOutlineColors[c]).c_str(),
                  static_cast<long long>(rows.shown[c]), static_cast<long long>(reportedCount[c]));
    json += text;
  }
  json += "],\"columns\":[";
  std::string header = PairTableHeader();
  header.pop_back();
  size_t start = 0;
  while (start <= header.size()) {
    size_t tab = header.find('\t', start);
    if (tab == std::string::npos) tab = header.size();
    if (start > 0) json += ',';
    AppendJsonString(header.substr(start, tab - start).c_str(), &json);
    start = tab + 1;
  }
  json += "],\"pairs\":[";
  for (size_t k = 0; k < rows.rows.size(); k++) {
    if (k > 0) json += ",\n";
    json += rows.rows[k];
  }
  json += "]}";
  return json;
}

void AddPersonsToReportJson(const std::string& personsText, std::string* json) {
  std::vector<std::string> lines;
  for (size_t start = 0; start < personsText.size();) {
    size_t end = personsText.find('\n', start);
    if (end == std::string::npos) end = personsText.size();
    lines.push_back(personsText.substr(start, end - start));
    start = end + 1;
  }
  if (lines.empty() || json->empty() || json->back() != '}') return;
  auto fields = [](const std::string& line) {
    std::vector<std::string> parts;
    for (size_t start = 0;;) {
      const size_t tab = line.find('\t', start);
      parts.push_back(line.substr(start, tab == std::string::npos ? tab : tab - start));
      if (tab == std::string::npos) return parts;
      start = tab + 1;
    }
  };
  const std::vector<std::string> columns = fields(lines[0]);
  std::vector<bool> numeric;
  std::string text = ",\"persons\":{\"columns\":[";
  for (size_t c = 0; c < columns.size(); c++) {
    if (c > 0) text += ',';
    AppendJsonString(columns[c].c_str(), &text);
    const std::string& name = columns[c];
    numeric.push_back(name == "SCORE" || name == "PAIRS" || name == "OUTLYING_PAIRS" ||
                      name == "MENDEL_ERRORS" || name == "MENDEL_TESTED");
  }
  text += "],\"rows\":[";
  for (size_t i = 1; i < lines.size(); i++) {
    const std::vector<std::string> row = fields(lines[i]);
    text += i > 1 ? ",\n[" : "[";
    for (size_t c = 0; c < row.size(); c++) {
      if (c > 0) text += ',';
      if (c < numeric.size() && numeric[c]) {
        text += row[c];  // six decimals or a whole number, as in the file
      } else {
        AppendJsonString(row[c].c_str(), &text);
      }
    }
    text += ']';
  }
  text += "]}";
  json->insert(json->size() - 1, text);
}

std::string MakeReportPage(const ReportPageParts& parts, const std::string& title,
                           const std::string& dataJson) {
  auto scriptSafe = [](const std::string& code) {
    // "</script" (any case) and "<!--" would change how the browser reads
    // an inline script; within the strings where they can stand, "<\/"
    // and "<\!--" mean the same.
    std::string safe;
    safe.reserve(code.size());
    for (size_t i = 0; i < code.size(); i++) {
      if (code[i] == '<' && (code.compare(i, 4, "<!--") == 0 ||
                             (code.compare(i, 2, "</") == 0 && ScriptWordAt(code, i + 2)))) {
        safe += "<\\";
        safe += code[i + 1];
        i++;
        continue;
      }
      safe += code[i];
    }
    return safe;
  };
  std::string escapedTitle;
  for (char c : title) {
    switch (c) {
      case '&': escapedTitle += "&amp;"; break;
      case '<': escapedTitle += "&lt;"; break;
      case '>': escapedTitle += "&gt;"; break;
      case '"': escapedTitle += "&quot;"; break;
      default: escapedTitle += c;
    }
  }
  const std::string values[] = {escapedTitle, dataJson, scriptSafe(parts.library),
                                scriptSafe(parts.script)};
  std::string page;
  size_t at = 0;
  for (;;) {
    size_t next = std::string::npos;
    int which = -1;
    for (int p = 0; p < 4; p++) {
      size_t found = parts.page.find(PlaceholderNames[p], at);
      if (found < next) next = found, which = p;
    }
    if (which < 0) break;
    page.append(parts.page, at, next - at);
    page += values[which];
    at = next + std::string(PlaceholderNames[which]).size();
  }
  page.append(parts.page, at, std::string::npos);
  return page;
}

}  // namespace pelmark::batch
