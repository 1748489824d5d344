// The default dialog seam runs the real Qt dialogs with the settings the
// program asks for.
#include <QAbstractButton>
#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <functional>

#include "ui/DialogSeam.h"

namespace {

// Runs handle on the modal dialog once it is up.
void WhenModal(std::function<void(QWidget*)> handle) {
  // The zero timer fires in the dialog's own event loop, so a test must queue its handler before
  // the call that blocks. The lambda holds a copy of handle because this function has returned by
  // then.
  QTimer::singleShot(0, [handle] {
    QWidget* modal = QApplication::activeModalWidget();
    QVERIFY(modal != nullptr);
    handle(modal);
  });
}

}  // namespace

// Each test queues a handler, then calls the real seam, which blocks until the handler closes the
// dialog. What the handler read is kept in locals and compared after the call, because a failed
// check inside a lambda leaves just that lambda and not the test.
class TestDialogSeam : public QObject {
  Q_OBJECT

 private slots:
  void errorBoxHasCaptionIconAndOneButton_data() {
    QTest::addColumn<int>("button");
    QTest::newRow("Cancel") << int(QMessageBox::Cancel);
    QTest::newRow("OK") << int(QMessageBox::Ok);
  }

  void errorBoxHasCaptionIconAndOneButton() {
    QFETCH(int, button);
    QString title, text;
    // Starting from NoIcon, which differs from the expected Critical, makes the test fail if the
    // handler did not run.
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QList<QMessageBox::StandardButton> buttons;
    WhenModal([&](QWidget* modal) {
      auto* box = qobject_cast<QMessageBox*>(modal);
      QVERIFY(box != nullptr);
      title = box->windowTitle();
      text = box->text();
      icon = box->icon();
      // Taking every button lets one list comparison prove both which button is there and that it
      // is alone.
      for (QAbstractButton* b : box->buttons()) buttons << box->standardButton(b);
      box->buttons().first()->click();
    });
    DialogSeam::Current().ErrorBox(nullptr, QStringLiteral("Error opening output file!"),
                                   QMessageBox::StandardButton(button));
    QCOMPARE(title, QStringLiteral("Error"));
    QCOMPARE(text, QStringLiteral("Error opening output file!"));
    QCOMPARE(icon, QMessageBox::Critical);
    QCOMPARE(buttons, QList<QMessageBox::StandardButton>({QMessageBox::StandardButton(button)}));
  }

  void openDialogOffersPedigreeFilesFirst() {
    QStringList filters;
    // AnyFile is not the expected mode, so a match must come from the dialog.
    QFileDialog::FileMode mode = QFileDialog::AnyFile;
    WhenModal([&](QWidget* modal) {
      auto* dialog = qobject_cast<QFileDialog*>(modal);
      QVERIFY(dialog != nullptr);
      filters = dialog->nameFilters();
      mode = dialog->fileMode();
      // Rejecting ends the blocking call; the seam must turn it into an empty name.
      dialog->reject();
    });
    QString chosen = DialogSeam::Current().OpenFileName(
        nullptr, {QStringLiteral("Linkage Format Pedigree (*.ped *.dat)"), QStringLiteral("All Files (*)")});
    QVERIFY(chosen.isEmpty());
    QCOMPARE(filters.first(), QStringLiteral("Linkage Format Pedigree (*.ped *.dat)"));
    QCOMPARE(mode, QFileDialog::ExistingFile);
  }

  void saveDialogAddsSuffixAndReplacesWithoutAsking() {
    QTemporaryDir dir;
    QString title;
    // Starts as the wrong answer, so the handler has to clear it.
    bool confirms = true;
    WhenModal([&](QWidget* modal) {
      auto* dialog = qobject_cast<QFileDialog*>(modal);
      QVERIFY(dialog != nullptr);
      title = dialog->windowTitle();
      confirms = !dialog->testOption(QFileDialog::DontConfirmOverwrite);
      dialog->setDirectory(dir.path());
      dialog->selectFile(QStringLiteral("pairs"));
      // accept is protected in QFileDialog, so it is called by name through the meta-object.
      QMetaObject::invokeMethod(dialog, "accept");
    });
    QString chosen = DialogSeam::Current().SaveFileName(
        nullptr, QStringLiteral("Save Pair Summary"),
        {QStringLiteral("Text Files (*.txt)"), QStringLiteral("All Files (*)")}, QStringLiteral("txt"));
    QCOMPARE(title, QStringLiteral("Save Pair Summary"));
    QVERIFY(!confirms);
    // "pairs" has no suffix, so the default "txt" makes it "pairs.txt". The folder is temporary,
    // hence the comparison of the bare name.
    QCOMPARE(QFileInfo(chosen).fileName(), QStringLiteral("pairs.txt"));
  }

  void colourDialogConfirmedOrCancelled() {
    QColor color(255, 0, 0);
    WhenModal([](QWidget* modal) {
      auto* dialog = qobject_cast<QColorDialog*>(modal);
      QVERIFY(dialog != nullptr);
      dialog->setCurrentColor(QColor(0, 0, 255));
      dialog->accept();
    });
    QVERIFY(DialogSeam::Current().ChooseColor(nullptr, &color));
    QCOMPARE(color, QColor(0, 0, 255));

    // A timer serves one dialog, so the second call needs its own. Red became blue above, and
    // cancelling must leave it blue.
    WhenModal([](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); });
    QVERIFY(!DialogSeam::Current().ChooseColor(nullptr, &color));
    QCOMPARE(color, QColor(0, 0, 255));
  }

  void formsRunModally() {
    QDialog form;
    WhenModal([](QWidget* modal) { qobject_cast<QDialog*>(modal)->accept(); });
    QCOMPARE(DialogSeam::Current().ExecForm(&form), int(QDialog::Accepted));
  }
};

QTEST_MAIN(TestDialogSeam)
#include "tst_dialogseam.moc"
