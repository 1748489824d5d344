// The Load dialog: the live marker count, the OK button, the arrows' range
// and untouched typing.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include "ui/Loadunit.h"
#include "ui/UpDownArrows.h"

class TestLoadUnit : public QObject {
  Q_OBJECT

 private:
  template <typename T>
  static T* Control(TLoadOptionsForm& form, const char* name) {
    return form.findChild<T*>(QLatin1String(name));
  }

 private slots:
  void markerLabelFollowsSkipCounts_data() {
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::addColumn<int>("markers");
    QTest::newRow("nothing skipped") << "0" << "0" << 10;
    QTest::newRow("three first") << "3" << "0" << 8;
    QTest::newRow("ten and ten") << "10" << "10" << 0;
    QTest::newRow("beyond the columns") << "0" << "25" << -2;
    QTest::newRow("not a number") << "x" << "0" << 10;
    QTest::newRow("digits then letters") << "4abc" << "0" << 10;
    QTest::newRow("blanks around") << " 4 " << "2" << 7;
    QTest::newRow("negative raises the count") << "-4" << "0" << 12;
  }

  void markerLabelFollowsSkipCounts() {
    QFETCH(QString, first);
    QFETCH(QString, last);
    QFETCH(int, markers);
    TLoadOptionsForm form;
    form.SetDataColumnCount(20);
    form.show();
    Control<QLineEdit>(form, "FirstEdit")->setText(first);
    Control<QLineEdit>(form, "LastEdit")->setText(last);
    QCOMPARE(Control<QLabel>(form, "Label1")->text(), QStringLiteral("%1 markers will be loaded").arg(markers));
    QCOMPARE(Control<QPushButton>(form, "OkButton")->isEnabled(), markers > 0);
  }

  void showingRefreshesLabelAndArrowRange() {
    TLoadOptionsForm form;
    QCOMPARE(form.windowTitle(), QStringLiteral("Load Pedigree File"));
    QCOMPARE(form.DataColumnCount(), 0);
    form.SetDataColumnCount(7);
    form.show();
    QCOMPARE(Control<QLabel>(form, "Label1")->text(), QStringLiteral("3 markers will be loaded"));
    QCOMPARE(Control<UpDownArrows>(form, "UpDown1")->Maximum(), 3);
    form.hide();
    form.SetDataColumnCount(20);
    form.show();
    QCOMPARE(Control<QLabel>(form, "Label1")->text(), QStringLiteral("10 markers will be loaded"));
    QCOMPARE(Control<UpDownArrows>(form, "UpDown1")->Maximum(), 10);
    QCOMPARE(Control<UpDownArrows>(form, "UpDown2")->Maximum(), 10);
  }

  void arrowsStopAtHalfTheColumnsButTypingIsFree() {
    TLoadOptionsForm form;
    form.SetDataColumnCount(20);
    form.show();
    auto* first = Control<QLineEdit>(form, "FirstEdit");
    auto* arrows = Control<UpDownArrows>(form, "UpDown1");
    for (int i = 0; i < 12; i++) arrows->StepUp();
    QCOMPARE(first->text(), QStringLiteral("10"));
    for (int i = 0; i < 12; i++) arrows->StepDown();
    QCOMPARE(first->text(), QStringLiteral("0"));

    QTest::keyClicks(first, QStringLiteral("50"));
    QCOMPARE(first->text(), QStringLiteral("050"));
    QCOMPARE(form.SkipFirst(), 50);
    first->setText(QStringLiteral("-3"));
    QCOMPARE(form.SkipFirst(), -3);
    // An arrow brings a typed value into range before stepping.
    arrows->StepUp();
    QCOMPARE(first->text(), QStringLiteral("1"));
    first->setText(QStringLiteral("50"));
    arrows->StepDown();
    QCOMPARE(first->text(), QStringLiteral("9"));
    // The second edit has its own arrows.
    Control<UpDownArrows>(form, "UpDown2")->StepUp();
    QCOMPARE(Control<QLineEdit>(form, "LastEdit")->text(), QStringLiteral("1"));
  }

  void withinPairsIsChosenAgainOnActivation() {
    TLoadOptionsForm form;
    form.SetDataColumnCount(20);
    Control<QRadioButton>(form, "AllPairs")->setChecked(true);
    QVERIFY(form.AllPairsChosen());
    form.ActivateWithinPairs();
    QVERIFY(!form.AllPairsChosen());
    QVERIFY(Control<QRadioButton>(form, "WithinPairs")->isChecked());
    QCOMPARE(form.focusWidget(), Control<QRadioButton>(form, "WithinPairs"));
  }
};

QTEST_MAIN(TestLoadUnit)
#include "tst_loadunit.moc"
