#include "ui/Aboutbox.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

#include "ui/FormMetrics.h"
#include "ui/ProgramIcon.h"

namespace {

// Places widget at a design position (pixels at 96 per inch).
void Place(QWidget* widget, int left, int top, int width, int height) {
  widget->setGeometry(FromDesign96(left), FromDesign96(top), FromDesign96(width),
                      FromDesign96(height));
}

}  // namespace

TAboutBox::TAboutBox(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint) {
  setObjectName(QStringLiteral("AboutBox"));
  setWindowTitle(QStringLiteral("About"));
  setFont(FormFont());
  setFixedSize(FromDesign96(359), FromDesign96(180));

  Panel1 = new QFrame(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  Panel1->setLineWidth(2);
  Place(Panel1, 11, 8, 337, 129);

  ProgramIcon = new QLabel(Panel1);
  ProgramIcon->setObjectName(QStringLiteral("ProgramIcon"));
  ProgramIcon->setPixmap(ProgramIconPixmap(32));
  ProgramIcon->setScaledContents(true);
  Place(ProgramIcon, 8, 8, 65, 57);

  ProductName = new QLabel(QStringLiteral("Pelmark"), Panel1);
  ProductName->setObjectName(QStringLiteral("ProductName"));
  Place(ProductName, 88, 16, 240, 18);
  Version = new QLabel(QStringLiteral("Pre-Release Version"), Panel1);
  Version->setObjectName(QStringLiteral("Version"));
  Place(Version, 88, 40, 240, 18);
  Authorship = new QLabel(QStringLiteral("Written by the Pelmark developers."), Panel1);
  Authorship->setObjectName(QStringLiteral("Authorship"));
  Place(Authorship, 8, 80, 321, 18);
  Credits = new QLabel(
      QStringLiteral("Checks the relationships of a pedigree against the alleles its members share."),
      Panel1);
  Credits->setObjectName(QStringLiteral("Credits"));
  Credits->setWordWrap(true);
  Place(Credits, 8, 99, 321, 26);

  OKButton = new QPushButton(QStringLiteral("OK"), this);
  OKButton->setObjectName(QStringLiteral("OKButton"));
  OKButton->setDefault(true);
  Place(OKButton, 142, 148, 75, 25);
  connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);

  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    move(screen->availableGeometry().center() - rect().center());
  }
}
