// TAboutBox: the modal "About" box with the program's icon, name, version,
// authorship and credits.
#ifndef PELMARK_UI_ABOUTBOX_H_
#define PELMARK_UI_ABOUTBOX_H_

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

class TAboutBox : public QDialog {
  Q_OBJECT

 public:
  explicit TAboutBox(QWidget* parent = nullptr);

 private:
  QFrame* Panel1 = nullptr;
  QLabel* ProgramIcon = nullptr;
  QLabel* ProductName = nullptr;
  QLabel* Version = nullptr;
  QLabel* Authorship = nullptr;
  QLabel* Credits = nullptr;
  QPushButton* OKButton = nullptr;
};

#endif  // PELMARK_UI_ABOUTBOX_H_
