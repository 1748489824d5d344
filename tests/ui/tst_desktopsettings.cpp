// What the desktop program remembers between runs, kept in an INI file of
// the test's own: folder, Load dialog answers, colours, score method and
// geometry survive a restart; the recent files keep their order and limit,
// load from the File menu, and a file gone since is reported and dropped.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

#include "PelmarkForms.h"
#include "ScriptedDialogs.h"
#include "ui/ColorShape.h"
#include "ui/DesktopSettings.h"

using namespace pelmark;
using enum pelmark::RelationshipClass;

namespace {

// The files the "Recent Files" menu lists, by its entries' texts.
QStringList MenuEntries(TMainScreen& main) {
  QStringList entries;
  // The menu is looked up by its object name and read afresh on each call, so a list taken before
  // a load does not follow later changes.
  for (QAction* action : main.findChild<QMenu*>(QStringLiteral("RecentMenu"))->actions()) {
    entries << action->text();
  }
  return entries;
}

}  // namespace

class TestDesktopSettings : public QObject {
  Q_OBJECT

 private:
  // One folder serves every test function and is deleted with the test object. Fixture copies
  // therefore stay between functions, while the INI file is removed by init().
  QTemporaryDir folder;
  QString Ini() { return folder.filePath(QStringLiteral("pelmark.ini")); }

  // A copy of the three-family fixture named name in the temporary folder.
  QString Fixture(const QString& name) {
    const QString path = folder.filePath(name);
    // QFile::copy refuses to overwrite, so a copy left by an earlier call must go first. A failed
    // copy gives an empty path.
    QFile::remove(path);
    if (!QFile::copy(UiTestFile("three_families.ped"), path)) return QString();
    return path;
  }

 private slots:
  // Runs before each test function and each data row, so no test starts with choices stored by
  // another.
  void init() { QFile::remove(Ini()); }

  void recentFilesPutTheLatestFirstAndKeepEight_data() {
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QString>("added");
    QTest::addColumn<QStringList>("after");
    QTest::newRow("first") << QStringList() << "a" << QStringList({"a"});
    QTest::newRow("new goes first") << QStringList({"a", "b"}) << "c" << QStringList({"c", "a", "b"});
    // A file already listed is moved, not added twice: a, b, c with c added stays three long.
    QTest::newRow("known moves up") << QStringList({"a", "b", "c"}) << "c"
                                    << QStringList({"c", "a", "b"});
    // With eight entries the ninth goes in front and "8", the last and so the oldest, falls off.
    QTest::newRow("the oldest drops")
        << QStringList({"1", "2", "3", "4", "5", "6", "7", "8"}) << "9"
        << QStringList({"9", "1", "2", "3", "4", "5", "6", "7"});
  }

  void recentFilesPutTheLatestFirstAndKeepEight() {
    QFETCH(QStringList, before);
    QFETCH(QString, added);
    QFETCH(QStringList, after);
    QCOMPARE(WithRecentFile(before, added), after);
  }

  void choicesSurviveARestart() {
    const QString file = Fixture(QStringLiteral("study.ped"));
    QVERIFY(!file.isEmpty());
    const QColor blue(0, 0, 255);
    {
      // The first run is a block of its own: at its end the window is destroyed before the
      // settings it points to, and the second run below has only the INI file to learn from.
      ScriptedDialogs dialogs;
      DesktopSettings settings(Ini());
      PelmarkForms forms;
      forms.mainScreen.UseSettings(&settings);
      forms.mainScreen.resize(820, 640);
      forms.mainScreen.show();
      QVERIFY(QTest::qWaitForWindowExposed(&forms.mainScreen));
      dialogs.openAnswers << file;
      // Answers are queued before the click that uses them. The 2 and 4 typed here, and the
      // "AllPairs" choice, are what the second run must find again.
      dialogs.formScripts << [](QDialog* dialog) {
        dialog->findChild<QLineEdit*>(QStringLiteral("FirstEdit"))->setText(QStringLiteral("2"));
        dialog->findChild<QLineEdit*>(QStringLiteral("LastEdit"))->setText(QStringLiteral("4"));
        dialog->findChild<QRadioButton*>(QStringLiteral("AllPairs"))->click();
        ClickOk(dialog);
      };
      forms.mainScreen.LoadButtonClick();
      QVERIFY(forms.mainScreen.Store().Count() > 0);
      dialogs.colorAnswers << blue;
      forms.mainScreen.ShapeMouseUp(forms.mainScreen.findChild<ColorShape*>("Shape2"));
      dialogs.formScripts << [](QDialog* dialog) {
        dialog->findChild<QRadioButton*>(QStringLiteral("MahalanobisButton"))->click();
        ClickOk(dialog);
      };
      forms.mainScreen.OptionsButtonClick();
      QVERIFY(forms.mainScreen.Method() == ScoreMethod::Mahalanobis);
      // Closed while the window is still whole; during destruction a close event would no longer
      // reach an override in its own class.
      forms.mainScreen.close();
    }

    ScriptedDialogs dialogs;
    DesktopSettings settings(Ini());
    PelmarkForms forms;
    TMainScreen& main = forms.mainScreen;
    QVERIFY(main.Method() == ScoreMethod::Classic);  // nothing read before UseSettings
    main.UseSettings(&settings);
    // Checked without showing the window, so the size comes from UseSettings itself and not from a
    // later layout.
    QCOMPARE(main.size(), QSize(820, 640));
    QVERIFY(main.Method() == ScoreMethod::Mahalanobis);
    // The options dialog keeps a choice of its own, so it must be set along with the window's
    // method.
    QVERIFY(forms.optionsDialog.ChosenMethod() == ScoreMethod::Mahalanobis);
    QCOMPARE(main.View().classColors[ClassIndex(HalfSibPair)], RgbColor{0x0000FF});
    // The outline is a darker shade of the new fill: blue 0xFF goes with 0x70.
    QCOMPARE(main.View().classOutlineColors[ClassIndex(HalfSibPair)], RgbColor{0x000070});
    QCOMPARE(main.findChild<ColorShape*>("Shape2")->Color(), blue);
    // A class whose colour was not changed keeps its red, so restoring one colour leaves the
    // others alone.
    QCOMPARE(main.View().classColors[ClassIndex(SibPair)], RgbColor{0xFF0000});
    QCOMPARE(main.RecentFiles(), QStringList({QFileInfo(file).absoluteFilePath()}));
    QCOMPARE(MenuEntries(main).size(), 1);
    QVERIFY(MenuEntries(main).first().endsWith(QStringLiteral("study.ped")));

    // The next Load starts in the folder and with the answers of the last.
    int first = -1, last = -1;
    // These start values differ from the expected 2, 4 and true, so a script that never ran would
    // fail the checks.
    bool allPairs = false;
    dialogs.openAnswers << file;
    // Reads the answers the dialog opens with, before OK is pressed. The cast needs the next
    // dialog to be the load options form.
    dialogs.formScripts << [&](QDialog* dialog) {
      auto* load = static_cast<TLoadOptionsForm*>(dialog);
      first = load->SkipFirst();
      last = load->SkipLast();
      allPairs = load->AllPairsChosen();
      ClickOk(dialog);
    };
    main.LoadButtonClick();
    QCOMPARE(dialogs.lastOpenFolder, QFileInfo(file).absolutePath());
    QCOMPARE(first, 2);
    QCOMPARE(last, 4);
    QVERIFY(allPairs);
  }

  // Without settings the window neither reads nor writes any.
  void withoutSettingsNothingIsRemembered() {
    ScriptedDialogs dialogs;
    const QString file = Fixture(QStringLiteral("alone.ped"));
    {
      PelmarkForms forms;
      dialogs.openAnswers << file;
      dialogs.formScripts << ClickOk;
      forms.mainScreen.LoadButtonClick();
      QCOMPARE(dialogs.lastOpenFolder, QString());
      QCOMPARE(forms.mainScreen.RecentFiles().size(), 1);  // for this run only
      forms.mainScreen.close();
    }
    // A second window in the same process starts with an empty list, so the first one left nothing
    // behind in the program either.
    PelmarkForms forms;
    QVERIFY(forms.mainScreen.RecentFiles().isEmpty());
  }

  void recentFilesMenuLoadsAndDropsAFileThatIsGone() {
    ScriptedDialogs dialogs;
    DesktopSettings settings(Ini());
    PelmarkForms forms;
    TMainScreen& main = forms.mainScreen;
    main.UseSettings(&settings);
    QStringList files;
    for (int i = 1; i <= 9; i++) {
      // Prepending keeps the newest first: after nine loads the list runs from f9 down to f1, and
      // without f1 it is the expected menu.
      files.prepend(QFileInfo(Fixture(QStringLiteral("f%1.ped").arg(i))).absoluteFilePath());
      dialogs.openAnswers << files.first();
      dialogs.formScripts << ClickOk;
      main.LoadButtonClick();
    }
    files.removeLast();  // the ninth pushes out the first
    QCOMPARE(main.RecentFiles(), files);
    QStringList entries = MenuEntries(main);
    QCOMPARE(entries.size(), MaxRecentFiles);
    // The ampersand makes the digit the entry's keyboard mnemonic. Entry 1 is f9 and entry 8 is
    // f2.
    QCOMPARE(entries.first(), QStringLiteral("&1 ") + QDir::toNativeSeparators(files.first()));
    QCOMPARE(entries.last(), QStringLiteral("&8 ") + QDir::toNativeSeparators(files.last()));

    // An older entry loads its file, which moves to the top.
    const QString older = files[3];
    // Drops the calls recorded by the nine loads, so that the next comparison sees only what the
    // menu entry caused.
    dialogs.calls.clear();
    dialogs.formScripts << ClickOk;
    main.findChild<QMenu*>(QStringLiteral("RecentMenu"))->actions()[3]->trigger();
    // Only the options form appears: the entry already gives the path, so no open dialog is asked
    // for.
    QCOMPARE(dialogs.calls, QStringList({"form:LoadOptionsForm"}));
    QCOMPARE(main.RecentFiles().first(), older);

    // A file removed since: a message, no load, and off the list, also
    // in the settings.
    const QString gone = main.RecentFiles()[1];
    // After f6 (index 3) moved to the top, index 1 holds f9, and the menu entry at the same index
    // must match it.
    QVERIFY(QFile::remove(gone));
    dialogs.calls.clear();
    main.findChild<QMenu*>(QStringLiteral("RecentMenu"))->actions()[1]->trigger();
    // A single call means the error was shown and the options form was never reached.
    QCOMPARE(dialogs.calls.size(), 1);
    QVERIFY2(dialogs.calls.first().startsWith(QStringLiteral("error:") +
                                              QDir::toNativeSeparators(gone)),
             qPrintable(dialogs.calls.first()));
    QVERIFY(!main.RecentFiles().contains(gone));
    QCOMPARE(MenuEntries(main).size(), MaxRecentFiles - 1);
    // A second settings object reads the shortened list while the window is still open, so the
    // drop does not wait for closing.
    QCOMPARE(DesktopSettings(Ini()).RecentFiles(), main.RecentFiles());
  }
};

QTEST_MAIN(TestDesktopSettings)
#include "tst_desktopsettings.moc"
