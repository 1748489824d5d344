// TChangeTitleForm: the modal "Set Chart Title" dialog with one edit. The
// main window puts the current title in, shows it, and reads the edit back
// after OK.
#ifndef PELMARK_UI_CHANGETITLE_H_
#define PELMARK_UI_CHANGETITLE_H_

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class TChangeTitleForm : public QDialog {
  Q_OBJECT

 public:
  explicit TChangeTitleForm(QWidget* parent = nullptr);

  // Puts title into the edit and makes the edit the active control.
  void SetTitleText(const QString& title);
  // The edit's text.
  QString TitleText() const;

 protected:
  // Neither button is the Escape button: Escape does not close the dialog.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QLabel* Label1 = nullptr;
  QLineEdit* Edit1 = nullptr;
  QPushButton* Button1 = nullptr;
  QPushButton* Button2 = nullptr;
};

#endif  // PELMARK_UI_CHANGETITLE_H_
