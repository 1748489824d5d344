// Reading numbers from text boxes: lenient for the minimum genotype box,
// strict for the Load dialog's skip counts.
#include <QtTest>

#include "ui/NumberText.h"

// Each text goes through both readers, so a row shows where they agree and where the strict one
// falls back to 0.
class TestNumberText : public QObject {
  Q_OBJECT

 private slots:
  void readings_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("lenient");
    QTest::addColumn<int>("strict");
    QTest::newRow("plain") << "50" << 50 << 50;
    // Lenient reading keeps the digits before the first unusable character, giving 12, while
    // strict reading rejects the whole text.
    QTest::newRow("digits then letters") << "12abc" << 12 << 0;
    QTest::newRow("leading blanks") << "  7" << 7 << 7;
    QTest::newRow("trailing blank") << "7 " << 7 << 7;
    QTest::newRow("signs") << "-15" << -15 << -15;
    QTest::newRow("plus") << "+3" << 3 << 3;
    QTest::newRow("no digits") << "abc" << 0 << 0;
    QTest::newRow("empty") << "" << 0 << 0;
    QTest::newRow("sign only") << "-" << 0 << 0;
    QTest::newRow("inner blank") << "1 2" << 1 << 0;
    QTest::newRow("largest") << "2147483647" << 2147483647 << 2147483647;
    // Out of range, lenient reading stops at the nearest int limit.
    QTest::newRow("too large") << "99999999999999999999" << 2147483647 << 0;
    // Written as a subtraction because 2147483648 does not fit an int.
    QTest::newRow("too small") << "-99999999999" << int(-2147483647 - 1) << 0;
  }

  void readings() {
    QFETCH(QString, text);
    QFETCH(int, lenient);
    QFETCH(int, strict);
    QCOMPARE(LenientInteger(text), lenient);
    QCOMPARE(IntegerOrZero(text), strict);
  }
};

QTEST_MAIN(TestNumberText)
#include "tst_numbertext.moc"
