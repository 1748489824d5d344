// The Options dialog: which controls can be used before and after a load,
// the family list, and the controls keeping their state after Cancel.
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include "PelmarkForms.h"
#include "analysis/PairAnalysis.h"
#include "pedigree/Pedigree.h"
#include "ui/Optionsunit.h"

using namespace pelmark;

// Each test builds its own dialog and works its controls through their object names, then checks
// both the widgets and the answers the dialog gives its caller. The dialog is refreshed from a
// pedigree before it is shown, as after a load.
class TestOptionsUnit : public QObject {
  Q_OBJECT

 private:
  // The name must be the control's objectName and T its type. Otherwise findChild returns null,
  // and the callers use the result unchecked.
  template <typename T>
  static T* Control(TOptionsDialog& dialog, const char* name) {
    return dialog.findChild<T*>(QLatin1String(name));
  }

  // The expected lists depend on this order: family check box, family list, the two score buttons,
  // OK, Cancel.
  static QList<bool> Enabled(TOptionsDialog& dialog) {
    return {Control<QCheckBox>(dialog, "CheckBox")->isEnabled(),
            Control<QComboBox>(dialog, "ComboBox")->isEnabled(),
            Control<QRadioButton>(dialog, "ClassicButton")->isEnabled(),
            Control<QRadioButton>(dialog, "MahalanobisButton")->isEnabled(),
            Control<QPushButton>(dialog, "OkButton")->isEnabled(),
            Control<QPushButton>(dialog, "CancelButton")->isEnabled()};
  }

  // The three-family fixture read into a new pedigree.
  static std::unique_ptr<Pedigree> ReadFixture() {
    auto pedigree = std::make_unique<Pedigree>();
    BuildLoadLayout(*pedigree, 0, 10);
    const ErrorOutcome failure =
        pedigree->LoadFile(QFile::encodeName(UiTestFile("three_families.ped")).constData());
    // qFatal ends the whole run, so no test goes on with a partly read pedigree.
    if (failure) qFatal("%s", failure->message.c_str());
    return pedigree;
  }

 private slots:
  void onlyCancelBeforeALoad() {
    TOptionsDialog dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Options"));
    dialog.show();
    QCOMPARE(Enabled(dialog), QList<bool>({false, false, false, false, false, true}));
    dialog.hide();
    Pedigree empty;
    // A pedigree with nothing read into it must leave the controls as they were before any
    // refresh, with an empty family id.
    dialog.RefreshFamilyList(&empty);
    dialog.show();
    QCOMPARE(Enabled(dialog), QList<bool>({false, false, false, false, false, true}));
    QCOMPARE(dialog.ChosenFamilyId(), QByteArray());
  }

  void familyListFollowsTheCheckBox() {
    std::unique_ptr<Pedigree> pedigree = ReadFixture();
    TOptionsDialog dialog;
    dialog.RefreshFamilyList(pedigree.get());
    dialog.show();
    // The one false entry is the family list, which stays disabled until its check box is ticked.
    QCOMPARE(Enabled(dialog), QList<bool>({true, false, true, true, true, true}));
    QCOMPARE(dialog.ChosenFamilyId(), QByteArray("1"));
    Control<QCheckBox>(dialog, "CheckBox")->click();
    QVERIFY(Control<QComboBox>(dialog, "ComboBox")->isEnabled());
    // Index 2 is the third family, whose id is 10, so the id cannot be mistaken for the index or
    // the position.
    Control<QComboBox>(dialog, "ComboBox")->setCurrentIndex(2);
    Control<QRadioButton>(dialog, "MahalanobisButton")->click();
    Control<QPushButton>(dialog, "CancelButton")->click();

    // Shown again after Cancel: everything as the user left it.
    dialog.show();
    QVERIFY(dialog.FamilyChosen());
    QVERIFY(Control<QComboBox>(dialog, "ComboBox")->isEnabled());
    QCOMPARE(dialog.ChosenFamilyId(), QByteArray("10"));
    QVERIFY(dialog.ChosenMethod() == ScoreMethod::Mahalanobis);

    // A refresh resets the family part but not the score buttons.
    dialog.hide();
    dialog.RefreshFamilyList(pedigree.get());
    QVERIFY(!dialog.FamilyChosen());
    QVERIFY(!Control<QComboBox>(dialog, "ComboBox")->isEnabled());
    // The refresh also moves the selection back from index 2 to the first family.
    QCOMPARE(dialog.ChosenFamilyId(), QByteArray("1"));
    QVERIFY(dialog.ChosenMethod() == ScoreMethod::Mahalanobis);
  }

  void axesStartOnIbsAndKeepTheChoice() {
    TOptionsDialog dialog;
    auto* ibs = Control<QRadioButton>(dialog, "IbsAxesButton");
    auto* kinship = Control<QRadioButton>(dialog, "KinshipAxesButton");
    QCOMPARE(ibs->text(), QStringLiteral("IBS mean / IBS SD"));
    QCOMPARE(kinship->text(), QStringLiteral("Kinship / IBS0"));
    dialog.show();
    // The default choice can be read even while both axis buttons are disabled.
    QVERIFY(ibs->isChecked() && !dialog.KinshipAxesChosen());
    QVERIFY(!ibs->isEnabled() && !kinship->isEnabled());
    dialog.hide();

    std::unique_ptr<Pedigree> pedigree = ReadFixture();
    dialog.RefreshFamilyList(pedigree.get());
    dialog.show();
    QVERIFY(ibs->isEnabled() && kinship->isEnabled());
    kinship->click();
    Control<QPushButton>(dialog, "CancelButton")->click();
    // Unlike the family part, the axis choice has to survive a refresh as well as Cancel.
    dialog.RefreshFamilyList(pedigree.get());
    dialog.show();
    QVERIFY(dialog.KinshipAxesChosen());
    QVERIFY(!ibs->isChecked());
    // Every control shows inside the dialog.
    QVERIFY(dialog.height() > Control<QPushButton>(dialog, "OkButton")->geometry().bottom());
    // Both y() and geometry() are relative to the parent widget, so this comparison relies on the
    // button and GroupBox2 sharing a parent.
    QVERIFY(Control<QPushButton>(dialog, "OkButton")->y() >
            dialog.findChild<QWidget*>(QStringLiteral("GroupBox2"))->geometry().bottom());
  }
};

QTEST_MAIN(TestOptionsUnit)
#include "tst_optionsunit.moc"
