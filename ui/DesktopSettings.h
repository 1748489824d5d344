// DesktopSettings: what the desktop program remembers between runs (the
// folder of the last file loaded, the Load dialog's skip counts and pairs
// choice, the class colours, the score method, the window's geometry and
// the recent files), kept in a QSettings store. The program uses the
// user's settings under the organisation and application names main sets;
// tests use an INI file of their own, so they never touch the user's.
// Values are written as they change; a missing or unreadable value reads
// as "not remembered".
#ifndef PELMARK_UI_DESKTOPSETTINGS_H_
#define PELMARK_UI_DESKTOPSETTINGS_H_

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "analysis/ScoreMethod.h"

class QSettings;

// Most files the "Recent Files" menu lists.
const int MaxRecentFiles = 8;

// list with path put first: an earlier entry of the same path is moved,
// and entries beyond MaxRecentFiles are dropped.
QStringList WithRecentFile(QStringList list, const QString& path);

class DesktopSettings {
 public:
  // The user's settings of the program.
  DesktopSettings();
  // Settings kept in the INI file at iniPath.
  explicit DesktopSettings(const QString& iniPath);
  ~DesktopSettings();
  DesktopSettings(const DesktopSettings&) = delete;
  DesktopSettings& operator=(const DesktopSettings&) = delete;

  QString LastFolder() const;
  void SetLastFolder(const QString& folder);

  // The Load dialog's answers: skip counts and "All Pairs".
  struct LoadChoices {
    int skipFirst = 0;
    int skipLast = 0;
    bool allPairs = false;
  };
  std::optional<LoadChoices> Load() const;
  void SetLoad(const LoadChoices& choices);

  // The class colours, one per relationship class; empty when not
  // remembered or not readable.
  QList<QColor> ClassColors() const;
  void SetClassColors(const QList<QColor>& colors);

  // The score method (kept as whether it is Mahalanobis).
  std::optional<pelmark::ScoreMethod> Method() const;
  void SetMethod(pelmark::ScoreMethod method);

  QByteArray WindowGeometry() const;
  void SetWindowGeometry(const QByteArray& geometry);

  // Most recent first, at most MaxRecentFiles.
  QStringList RecentFiles() const;
  void SetRecentFiles(const QStringList& files);

 private:
  std::unique_ptr<QSettings> settings;
};

#endif  // PELMARK_UI_DESKTOPSETTINGS_H_
