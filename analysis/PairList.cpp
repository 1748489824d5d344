// The pair lists: selection under a chart rectangle, display texts and the
// pair summary file.
#include "analysis/PairList.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace pelmark {

namespace {

// Longest part of the target's file name kept in the temporary file's
// name, so that the temporary name stays within the usual name limit.
const size_t MaxTempBaseLength = 200;

// The process's file creation mask. Reading it means setting it, so it is
// put back at once; the program creates no files on other threads.
mode_t CurrentUmask() {
  mode_t mask = umask(022);
  umask(mask);
  return mask;
}

// Permissions a new file gets from fopen: 0666 less the creation mask.
mode_t NewFileMode() { return 0666 & ~CurrentUmask(); }

// The file that writing to path would change: a symbolic link is followed
// so that the link stays and its target is replaced, as writing through it
// would do. A path that does not exist yet is taken as it is.
std::string ResolveTarget(const char* path) {
  char* resolved = realpath(path, nullptr);
  if (resolved == nullptr) return path;
  std::string target = resolved;
  std::free(resolved);
  return target;
}

// Template for mkstemp in the target's folder: ".<name>.XXXXXX".
std::string TempTemplate(const std::string& target) {
  size_t slash = target.rfind('/');
  std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
  std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  if (name.size() > MaxTempBaseLength) name.resize(MaxTempBaseLength);
  return folder + "." + name + ".XXXXXX";
}

bool WriteAll(int fd, const char* data, size_t left) {
  while (left > 0) {
    ssize_t written = write(fd, data, left);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    data += written;
    left -= static_cast<size_t>(written);
  }
  return true;
}

// A writer to fd that asks the system to start writing each few megabytes
// to disk as soon as they are written, so a long file is mostly on disk
// by the time it is flushed, and writing overlaps with making the text.
ByteWriter FlushingWriter(int fd) {
  const off_t step = off_t{8} << 20;
  return [fd, step, written = off_t{0}, flushed = off_t{0}](const char* data,
                                                            size_t size) mutable {
    if (!WriteAll(fd, data, size)) return false;
    written += static_cast<off_t>(size);
#ifdef __linux__
    if (written - flushed >= step) {
      sync_file_range(fd, flushed, written - flushed, SYNC_FILE_RANGE_WRITE);
      flushed = written;
    }
#endif
    return true;
  };
}

}  // namespace

TirveshString PersonLabel(const Person& person) {
  return TirveshString::Concat(TirveshString::Concat(person.familyId, "->"), person.personId);
}

std::string PersonLabelText(const Person& person) {
  std::string label(person.familyId.Text(), person.familyId.Length());
  label += "->";
  label.append(person.personId.Text(), person.personId.Length());
  label.resize(std::strlen(label.c_str()));
  return label;
}

PairRow MakePairRow(const PairSummary& pair) {
  PairRow row;
  row.text[0] = PersonLabelText(*pair.person1);
  row.text[1] = PersonLabelText(*pair.person2);
  row.text[2] = std::to_string(pair.markers);
  row.text[3] = FormatFixed(pair.ibsMean, 2).Text();
  row.text[4] = FormatFixed(pair.ibsStdDev, 2).Text();
  row.text[5] = RelationshipName(pair.relationship);
  return row;
}

// The selection window is centred on the middle of the rectangle between
// press and release point and reaches half the rectangle plus twice the
// squares' half size beyond it, so a click without movement finds the
// squares under the pointer.
std::vector<const PairRecord*> SelectRecords(const PairStore& store, const ChartView& view,
                                             const ChartMapping& mapping, int startX,
                                             int startY, int x, int y) {
  std::vector<const PairRecord*> selected;
  if (mapping.plotSpanY * mapping.plotSpanX * mapping.meanAxisSpan * mapping.sdAxisSpan == 0) {
    return selected;
  }
  double widthX = std::fabs(mapping.plotSpanX);
  double heightY = std::fabs(mapping.plotSpanY);
  double dragX = std::fabs(static_cast<double>(startX) - x);
  double dragY = std::fabs(static_cast<double>(startY) - y);
  double meanTolerance = 2 * mapping.pointHalfSize * mapping.meanAxisSpan / widthX +
                         0.5 * dragX * mapping.meanAxisSpan / widthX;
  double sdTolerance = 2 * mapping.pointHalfSize * mapping.sdAxisSpan / heightY +
                       0.5 * dragY * mapping.sdAxisSpan / heightY;
  // Integer halves, truncated toward zero.
  int cx = static_cast<int>((static_cast<long long>(x) + startX) / 2);
  int cy = static_cast<int>((static_cast<long long>(y) + startY) / 2);
  double centreMean =
      (cx - mapping.plotOriginX) * mapping.meanAxisSpan / mapping.plotSpanX + mapping.meanAxisMin;
  double centreSd =
      (cy - mapping.plotOriginY) * mapping.sdAxisSpan / mapping.plotSpanY + mapping.sdAxisMin;

  ShownPairFilter shown(store, view);
  for (auto record = store.records.rbegin(); record != store.records.rend(); ++record) {
    double across = 0, up = 0;
    if (!ChartPoint(view, *record, &across, &up)) continue;
    if (!InZoomWindow(view, across, up)) continue;
    if (!(std::fabs(across - centreMean) < meanTolerance)) continue;
    if (!(std::fabs(up - centreSd) < sdTolerance)) continue;
    if (!shown.Shows(*record)) continue;
    selected.push_back(&*record);
    if (static_cast<int>(selected.size()) == MaxSelectedPairs) break;
  }
  return selected;
}

const PairRecord* PairAt(const PairStore& store, const ChartView& view,
                         const ChartMapping& mapping, int x, int y) {
  if (mapping.plotSpanY * mapping.plotSpanX * mapping.meanAxisSpan * mapping.sdAxisSpan == 0) {
    return nullptr;
  }
  const double half = mapping.pointHalfSize;
  ShownPairFilter shown(store, view);
  for (auto record = store.records.rbegin(); record != store.records.rend(); ++record) {
    double across = 0, up = 0;
    if (!ChartPoint(view, *record, &across, &up)) continue;
    if (!InZoomWindow(view, across, up)) continue;
    // The square's centre in whole pixels, truncated as the drawing does.
    const double centreX = std::trunc((across - mapping.meanAxisMin) * mapping.plotSpanX /
                                          mapping.meanAxisSpan +
                                      mapping.plotOriginX);
    const double centreY = std::trunc((up - mapping.sdAxisMin) * mapping.plotSpanY /
                                          mapping.sdAxisSpan +
                                      mapping.plotOriginY);
    if (std::fabs(x - centreX) > half || std::fabs(y - centreY) > half) continue;
    if (shown.Shows(*record)) return &*record;
  }
  return nullptr;
}

std::vector<PairSummary> SelectPairs(const PairStore& store, const ChartView& view,
                                     const ChartMapping& mapping, int startX, int startY, int x,
                                     int y) {
  std::vector<PairSummary> selected;
  for (const PairRecord* record : SelectRecords(store, view, mapping, startX, startY, x, y)) {
    selected.push_back(store.Summary(*record));
  }
  return selected;
}

void ForEachShownPair(const PairStore& store, const ChartView& view, int limit,
                      const std::function<void(const PairSummary&)>& visit) {
  ShownPairFilter shown(store, view);
  int visited = 0;
  for (auto record = store.records.rbegin(); record != store.records.rend(); ++record) {
    if (limit >= 0 && visited >= limit) break;
    if (!shown.Shows(*record)) continue;
    visit(store.Summary(*record));
    visited++;
  }
}

std::vector<PairSummary> ShownPairs(const PairStore& store, const ChartView& view, int limit) {
  std::vector<PairSummary> shown;
  ForEachShownPair(store, view, limit, [&](const PairSummary& pair) { shown.push_back(pair); });
  return shown;
}

// The same text as printf with "%10s %10s %10s %10s %10s %15s\n": each
// field right-aligned in its width, a longer one written whole.
std::string PairSummaryLine(const std::string text[6]) {
  std::string line;
  for (int i = 0; i < 6; i++) {
    if (i > 0) line.push_back(' ');
    std::string field = text[i].c_str();  // printf stops at a zero byte
    size_t width = i < 5 ? 10 : 15;
    if (field.size() < width) line.append(width - field.size(), ' ');
    line += field;
  }
  line.push_back('\n');
  return line;
}

std::string PairSummaryHeader() {
  const std::string header[6] = {"Person1",  "Person2",   "Markers",
                                 "IBS Mean", "IBS StDev", "Relationship"};
  return PairSummaryLine(header);
}

bool WritePairSummaryFile(const char* path, const std::vector<PairRow>& rows, bool* openFailed) {
  std::string text = PairSummaryHeader();
  for (const PairRow& row : rows) text += PairSummaryLine(row.text);
  return WriteFileAtomically(path, text, openFailed);
}

// A target that is not a regular file (a device, a pipe) is written in
// place, as there is no earlier content to keep; a directory cannot be
// opened.
bool WriteInPlace(const std::string& target, const ByteProducer& produce, bool* openFailed) {
  int fd = open(target.c_str(), O_WRONLY | O_TRUNC);
  if (fd < 0) {
    if (openFailed != nullptr) *openFailed = true;
    return false;
  }
  bool ok = produce([fd](const char* data, size_t size) { return WriteAll(fd, data, size); });
  return close(fd) == 0 && ok;
}

ByteProducer ProduceText(const std::string& text) {
  return [&text](const ByteWriter& write) { return write(text.data(), text.size()); };
}

std::string WriteHiddenFileBeside(const std::string& target, const std::string& text,
                                  bool* openFailed) {
  return WriteHiddenFileBeside(target, ProduceText(text), openFailed);
}

std::string WriteHiddenFileBeside(const std::string& target, const ByteProducer& produce,
                                  bool* openFailed) {
  if (openFailed != nullptr) *openFailed = false;
  struct stat info;
  mode_t mode = stat(target.c_str(), &info) == 0 ? (info.st_mode & 07777) : NewFileMode();
  std::string tempName = TempTemplate(target);
  int fd = mkstemp(tempName.data());
  if (fd < 0) {
    if (openFailed != nullptr) *openFailed = true;
    return std::string();
  }
  bool ok = fchmod(fd, mode) == 0;
  ok = ok && produce(FlushingWriter(fd));
  ok = ok && fsync(fd) == 0;
  ok = close(fd) == 0 && ok;
  if (!ok) {
    unlink(tempName.c_str());
    return std::string();
  }
  return tempName;
}

// A regular file gets the text by way of a new file next to it, flushed to
// disk and only then renamed over it, so the file holds either its old
// content or all of the new one. The new file keeps the old one's
// permissions; a file that could not be opened for writing is refused as
// fopen would refuse it.
bool WriteFileAtomically(const char* path, const std::string& text, bool* openFailed) {
  return WriteFileAtomically(path, ProduceText(text), openFailed);
}

bool WriteFileAtomically(const char* path, const ByteProducer& produce, bool* openFailed) {
  if (openFailed != nullptr) *openFailed = false;
  if (path == nullptr || *path == '\0') {
    if (openFailed != nullptr) *openFailed = true;
    return false;
  }
  std::string target = ResolveTarget(path);
  struct stat info;
  if (stat(target.c_str(), &info) == 0) {
    if (!S_ISREG(info.st_mode)) return WriteInPlace(target, produce, openFailed);
    if (access(target.c_str(), W_OK) != 0) {
      if (openFailed != nullptr) *openFailed = true;
      return false;
    }
  }
  std::string tempName = WriteHiddenFileBeside(target, produce, openFailed);
  if (tempName.empty()) return false;
  if (rename(tempName.c_str(), target.c_str()) != 0) {
    unlink(tempName.c_str());
    return false;
  }
  return true;
}

}  // namespace pelmark
