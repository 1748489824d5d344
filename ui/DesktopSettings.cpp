/*
 * Stores each remembered setting under a fixed key of one QSettings store, through a getter and a
 * setter that share the key. Nothing is cached here, so a getter sees what was last set. Load and
 * ClassColors check what they read and give up the whole value if one part is bad, which leaves
 * the caller to its own defaults.
 */
#include "ui/DesktopSettings.h"

#include <QSettings>

#include "analysis/PairStore.h"

using namespace pelmark;

namespace {

// These names are the stored format: after a change, values saved under the old key are no longer
// found.
const char* const FolderKey = "load/folder";
const char* const SkipFirstKey = "load/skipFirst";
const char* const SkipLastKey = "load/skipLast";
const char* const AllPairsKey = "load/allPairs";
const char* const ColorsKey = "chart/classColors";
const char* const MahalanobisKey = "score/mahalanobis";
const char* const GeometryKey = "window/geometry";
const char* const RecentKey = "recentFiles";

}  // namespace

QStringList WithRecentFile(QStringList list, const QString& path) {
  // Removing before prepending moves a known path instead of doubling it: {a, b, c} with b gives
  // {b, a, c}. Paths are compared exactly, including case.
  list.removeAll(path);
  list.prepend(path);
  while (list.size() > MaxRecentFiles) list.removeLast();
  return list;
}

DesktopSettings::DesktopSettings() : settings(std::make_unique<QSettings>()) {}

DesktopSettings::DesktopSettings(const QString& iniPath)
    : settings(std::make_unique<QSettings>(iniPath, QSettings::IniFormat)) {}

// Defined here because the header only declares QSettings, and unique_ptr needs the complete type
// to delete it.
DesktopSettings::~DesktopSettings() = default;

QString DesktopSettings::LastFolder() const {
  return settings->value(QLatin1String(FolderKey)).toString();
}

void DesktopSettings::SetLastFolder(const QString& folder) {
  settings->setValue(QLatin1String(FolderKey), folder);
}

std::optional<DesktopSettings::LoadChoices> DesktopSettings::Load() const {
  // This key tells whether choices were ever saved; SetLoad writes it together with the two
  // counts.
  if (!settings->contains(QLatin1String(AllPairsKey))) return std::nullopt;
  LoadChoices choices;
  bool firstOk = false, lastOk = false;
  choices.skipFirst = settings->value(QLatin1String(SkipFirstKey)).toInt(&firstOk);
  choices.skipLast = settings->value(QLatin1String(SkipLastKey)).toInt(&lastOk);
  // A missing count or one that is not a number leaves its flag false, so no half-read choices are
  // returned.
  if (!firstOk || !lastOk || choices.skipFirst < 0 || choices.skipLast < 0) return std::nullopt;
  choices.allPairs = settings->value(QLatin1String(AllPairsKey)).toBool();
  return choices;
}

void DesktopSettings::SetLoad(const LoadChoices& choices) {
  settings->setValue(QLatin1String(SkipFirstKey), choices.skipFirst);
  settings->setValue(QLatin1String(SkipLastKey), choices.skipLast);
  settings->setValue(QLatin1String(AllPairsKey), choices.allPairs);
}

QList<QColor> DesktopSettings::ClassColors() const {
  const QStringList names = settings->value(QLatin1String(ColorsKey)).toStringList();
  // The list is matched to the classes by position, so another length cannot be assigned and
  // counts as not remembered.
  if (names.size() != RelationshipClassCount) return {};
  QList<QColor> colors;
  for (const QString& name : names) {
    const QColor color = QColor::fromString(name);
    if (!color.isValid()) return {};
    colors << color;
  }
  return colors;
}

void DesktopSettings::SetClassColors(const QList<QColor>& colors) {
  QStringList names;
  // The form is #rrggbb, so an alpha value is not kept: red 255, green 128, blue 0 becomes
  // "#ff8000".
  for (const QColor& color : colors) names << color.name(QColor::HexRgb);
  settings->setValue(QLatin1String(ColorsKey), names);
}

std::optional<ScoreMethod> DesktopSettings::Method() const {
  // Without this check an unset method would read as false, that is, as Classic.
  if (!settings->contains(QLatin1String(MahalanobisKey))) return std::nullopt;
  return settings->value(QLatin1String(MahalanobisKey)).toBool() ? ScoreMethod::Mahalanobis
                                                                 : ScoreMethod::Classic;
}

void DesktopSettings::SetMethod(ScoreMethod method) {
  settings->setValue(QLatin1String(MahalanobisKey), method == ScoreMethod::Mahalanobis);
}

QByteArray DesktopSettings::WindowGeometry() const {
  return settings->value(QLatin1String(GeometryKey)).toByteArray();
}

void DesktopSettings::SetWindowGeometry(const QByteArray& geometry) {
  settings->setValue(QLatin1String(GeometryKey), geometry);
}

QStringList DesktopSettings::RecentFiles() const {
  QStringList files = settings->value(QLatin1String(RecentKey)).toStringList();
  // Blank entries go before the cut, so that they do not use up places in the list.
  files.removeAll(QString());
  while (files.size() > MaxRecentFiles) files.removeLast();
  return files;
}

void DesktopSettings::SetRecentFiles(const QStringList& files) {
  settings->setValue(QLatin1String(RecentKey), files);
}
