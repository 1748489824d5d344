// The details window: its list, the pair summary file and the pair table it
// saves.
#include <QFile>
#include <QHeaderView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

#include "ScriptedDialogs.h"
#include "ui/Detailunit.h"

using namespace pelmark;
using enum pelmark::RelationshipClass;

namespace {

// Columns are right-aligned: the first is 10 wide, the next four are a space and 10, and the last
// is a space and 15. Lines follows the same widths.
const char* const Header =
    "   Person1    Person2    Markers   IBS Mean  IBS StDev    Relationship\n";

// The order of the texts is the order of the columns, both in the list and in the summary file.
PairRow Row(const char* p1, const char* p2, const char* markers, const char* mean,
            const char* sd, const char* relationship) {
  return PairRow{{p1, p2, markers, mean, sd, relationship}};
}

// Rows, RowClasses and Lines run in parallel: index i is the same pair in all three, so a row
// added to one must be added to the others.
const PairRow Rows[] = {
    Row("12->3", "12->4", "57", "1.23", "0.56", "SIB-SIB"),
    Row("12->1", "12->3", "60", "1.50", "0.50", "PARENT"),
    Row("FAMILY0001->101", "FAMILY0001->102", "8", "0.90", "0.70", "Unrelated"),
    Row("7->1", "9->2", "33", "1.00", "0.61", "Related"),
    Row("2->5", "2->6", "41", "1.10", "0.66", "HALF-SIB"),
};
// The class chooses the picture, while the relationship text is given separately in Rows.
const RelationshipClass RowClasses[] = {SibPair, ParentOffspring, Unrelated, OtherRelative,
                                        HalfSibPair};

// The third line shows an overlong name: "FAMILY0001->101" has 15 characters in a 10-wide column.
// It is written whole and pushes the rest to the right, with a space still between the names.
const char* const Lines[] = {
    "     12->3      12->4         57       1.23       0.56         SIB-SIB\n",
    "     12->1      12->3         60       1.50       0.50          PARENT\n",
    "FAMILY0001->101 FAMILY0001->102          8       0.90       0.70       Unrelated\n",
    "      7->1       9->2         33       1.00       0.61         Related\n",
    "      2->5       2->6         41       1.10       0.66        HALF-SIB\n",
};

QByteArray ReadAll(const QString& path) {
  QFile file(path);
  // The marker text keeps a file that cannot be opened apart from an empty one when contents are
  // compared.
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

}  // namespace

class TestDetailUnit : public QObject {
  Q_OBJECT

 private:
  // A window with the five rows, pictures in the start colours.
  static void Fill(TDetailForm& form, int rowCount = 5) {
    // Indexed by class, so the pictures must be set with one colour for each class.
    const RgbColor colors[RelationshipClassCount] = {0xFF0000, 0x00FF00, 0xFFFF00, 0x00FFFF, 0x008080};
    form.SetClassPictures(colors);
    // rowCount may be at most 5, the length of the arrays.
    for (int i = 0; i < rowCount; i++) form.AddRow(RowClasses[i], Rows[i]);
  }

  static QTreeWidget* List(TDetailForm& form) {
    return form.findChild<QTreeWidget*>(QStringLiteral("ListView"));
  }

 private slots:
  void listShowsRowsWithPictures() {
    TDetailForm form(nullptr);
    Fill(form);
    QTreeWidget* list = List(form);
    // One picture column, six pair texts and ten evidence texts make 17. The rows here are added
    // without evidence.
    QCOMPARE(list->columnCount(), 17);
    QStringList captions;
    for (int c = 0; c < 17; c++) captions << list->headerItem()->text(c);
    QCOMPARE(captions, QStringList({"", "Person 1", "Person 2", "Markers", "IBS Mean", "IBS StDev",
                                    "Relationship", "IBS0", "IBS1", "IBS2", "Kin. Markers",
                                    "HetHet", "IBS0 Share", "Kinship", "Exp. Kinship", "Inferred",
                                    "Flag"}));
    QCOMPARE(list->header()->sectionSize(0), 18);
    // Several whole rows can be selected together, which saving a selection relies on.
    QCOMPARE(list->selectionMode(), QAbstractItemView::ExtendedSelection);
    QCOMPARE(list->selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(list->topLevelItemCount(), 5);
    QCOMPARE(list->topLevelItem(2)->text(1), QStringLiteral("FAMILY0001->101"));
    QCOMPARE(list->topLevelItem(3)->text(6), QStringLiteral("Related"));
    QImage picture = list->topLevelItem(3)->icon(0).pixmap(9, 9).toImage();
    // Row 3 is of class OtherRelative, whose colour 0x008080 is (0, 128, 128). The centre of the 9
    // by 9 picture has the fill, and the two opposite corners checked below have the black
    // outline.
    QCOMPARE(picture.pixelColor(4, 4), QColor(0, 128, 128));
    QCOMPARE(picture.pixelColor(0, 0), QColor(Qt::black));
    QCOMPARE(picture.pixelColor(8, 8), QColor(Qt::black));
  }

  void saveWritesSelectedOrAllRows_data() {
    QTest::addColumn<int>("rowCount");
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<QList<int>>("written");
    QTest::newRow("none selected: all rows") << 5 << QList<int>() << QList<int>({0, 1, 2, 3, 4});
    // Row 3 is selected before row 1, yet the file has 1 and then 3: the order of selecting does
    // not matter.
    QTest::newRow("two selected: in list order") << 5 << QList<int>({3, 1}) << QList<int>({1, 3});
    QTest::newRow("empty list: header only") << 0 << QList<int>() << QList<int>();
  }

  void saveWritesSelectedOrAllRows() {
    QFETCH(int, rowCount);
    QFETCH(QList<int>, selected);
    QFETCH(QList<int>, written);
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("pairs.txt"));
    ScriptedDialogs dialogs;
    dialogs.saveAnswers << path;
    TDetailForm form(nullptr);
    Fill(form, rowCount);
    for (int row : selected) List(form)->topLevelItem(row)->setSelected(true);

    // Clicks the real button, so its connection to the save code is tested too; the later tests
    // call SaveButtonClick directly.
    form.findChild<QPushButton*>(QStringLiteral("SaveButton"))->click();

    QByteArray expected(Header);
    for (int row : written) expected += Lines[row];
    QCOMPARE(ReadAll(path), expected);
    // One save dialog and nothing else: no error message and no further question.
    QCOMPARE(dialogs.calls, QStringList({"save"}));
    QCOMPARE(dialogs.lastSaveCaption, QStringLiteral("Save Pair Summary"));
    QCOMPARE(dialogs.lastSaveFilters, QStringList({"Text Files (*.txt)", "Tab-separated Table (*.tsv)", "All Files (*)"}));
    QCOMPARE(dialogs.lastSaveSuffix, QStringLiteral("txt"));
  }

  void tableNamesSaveTheRowsTableLines_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<QList<int>>("written");
    QTest::newRow("none selected") << "pairs.tsv" << QList<int>() << QList<int>({0, 1, 2});
    // The ending decides the format whatever its case, and selecting 2 before 0 still writes 0
    // first.
    QTest::newRow("upper case, two selected") << "PAIRS.TSV" << QList<int>({2, 0})
                                              << QList<int>({0, 2});
  }

  void tableNamesSaveTheRowsTableLines() {
    QFETCH(QString, name);
    QFETCH(QList<int>, selected);
    QFETCH(QList<int>, written);
    const RgbColor colors[RelationshipClassCount] = {0xFF0000, 0x00FF00, 0xFFFF00, 0x00FFFF, 0x008080};
    TDetailForm form(nullptr);
    form.SetClassPictures(colors);
    // All three rows share this evidence; only their table lines differ.
    EvidenceRow evidence;
    const char* texts[] = {"3", "100", "138", "230", "0.2000", "0.0130", "0.1234", "0.2500",
                           "full-sib", "0"};
    for (int i = 0; i < 10; i++) evidence.text[i] = texts[i];
    // These lines are deliberately unrelated to the row texts, so the file can match only if the
    // lines given to AddRow are written unchanged, each with its own newline.
    const std::string lines[] = {"a\tline one\n", "b\tline two\n", "c\tline three\n"};
    for (int i = 0; i < 3; i++) form.AddRow(RowClasses[i], Rows[i], evidence, lines[i]);
    QStringList shown;
    // Evidence text i stands in column 7 + i, after the picture and the six pair texts.
    for (int c = 7; c < 17; c++) shown << List(form)->topLevelItem(1)->text(c);
    QCOMPARE(shown, QStringList({"3", "100", "138", "230", "0.2000", "0.0130", "0.1234", "0.2500",
                                 "full-sib", "0"}));
    for (int row : selected) List(form)->topLevelItem(row)->setSelected(true);

    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    dialogs.saveAnswers << dir.filePath(name);
    form.SaveButtonClick();
    // A table has its own header line in place of the one used for the text summary.
    QByteArray expected = QByteArray::fromStdString(PairTableHeader());
    for (int row : written) expected += QByteArray::fromStdString(lines[row]);
    QCOMPARE(ReadAll(dir.filePath(name)), expected);
  }

  void failedOrCancelledSaveKeepsEarlierFile() {
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("pairs.txt"));
    ScriptedDialogs dialogs;
    TDetailForm form(nullptr);
    Fill(form);
    dialogs.saveAnswers << path;
    form.SaveButtonClick();
    const QByteArray first = ReadAll(path);

    // Saved again under the same name: replaced without a question.
    List(form)->topLevelItem(0)->setSelected(true);
    dialogs.saveAnswers << path;
    form.SaveButtonClick();
    // One row is shorter than the five saved before, so anything left of the earlier file would
    // show up here.
    QCOMPARE(ReadAll(path), QByteArray(Header) + Lines[0]);

    dialogs.calls.clear();
    dialogs.saveAnswers << QString();  // cancelled
    form.SaveButtonClick();
    // Cancelling brings no error message, and the file keeps its one row.
    QCOMPARE(dialogs.calls, QStringList({"save"}));
    QCOMPARE(ReadAll(path), QByteArray(Header) + Lines[0]);

    dialogs.calls.clear();
    // The folders in this path do not exist, so the file cannot be created.
    dialogs.saveAnswers << dir.filePath(QStringLiteral("no/such/folder/pairs.txt"));
    form.SaveButtonClick();
    QCOMPARE(dialogs.calls, QStringList({"save", "error:Error opening output file!:Cancel"}));
    // The failed save leaves the rows in the window, so the user can try again under another name.
    QCOMPARE(form.RowCount(), 5);
    QVERIFY(first.startsWith(Header));
  }

  void closeHidesTheWindow() {
    TDetailForm form(nullptr);
    // Shown first, since a window never shown would pass the check below without the button doing
    // anything.
    form.show();
    form.findChild<QPushButton*>(QStringLiteral("CloseButton"))->click();
    // The form lives on the stack, so closing must only hide it; a form that deleted itself would
    // be destroyed twice.
    QVERIFY(!form.isVisible());
  }
};

// Provides main() with the QApplication that widgets need. The moc file is included below because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestDetailUnit)
#include "tst_detailunit.moc"
