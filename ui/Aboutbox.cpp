/*
 * Builds a small dialog of fixed size entirely in its constructor: a sunken panel with the icon
 * and the text labels, and an OK button below it. Each widget has a parent, so Qt deletes them all
 * with the dialog. The only behaviour is the button's click, which is connected to accept and
 * closes the dialog.
 */
#include "ui/Aboutbox.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

#include "ui/FormMetrics.h"
#include "ui/ProgramIcon.h"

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
  PlaceFromDesign96(Panel1, 11, 8, 337, 129);

  ProgramIcon = new QLabel(Panel1);
  ProgramIcon->setObjectName(QStringLiteral("ProgramIcon"));
  ProgramIcon->setPixmap(ProgramIconPixmap(32));
  // Stretches the pixmap over the whole label, whose sides differ (65 by 57), without keeping its
  // proportions.
  ProgramIcon->setScaledContents(true);
  PlaceFromDesign96(ProgramIcon, 8, 8, 65, 57);

  ProductName = new QLabel(QStringLiteral("Pelmark"), Panel1);
  ProductName->setObjectName(QStringLiteral("ProductName"));
  PlaceFromDesign96(ProductName, 88, 16, 240, 18);
  Version = new QLabel(QStringLiteral("Pre-Release Version"), Panel1);
  Version->setObjectName(QStringLiteral("Version"));
  PlaceFromDesign96(Version, 88, 40, 240, 18);
  Authorship = new QLabel(QStringLiteral("Written by the Pelmark developers."), Panel1);
  Authorship->setObjectName(QStringLiteral("Authorship"));
  PlaceFromDesign96(Authorship, 8, 80, 321, 18);
  Credits = new QLabel(
      QStringLiteral("Checks the relationships of a pedigree against the alleles its members share."),
      Panel1);
  Credits->setObjectName(QStringLiteral("Credits"));
  Credits->setWordWrap(true);
  PlaceFromDesign96(Credits, 8, 99, 321, 26);

  OKButton = new QPushButton(QStringLiteral("OK"), this);
  OKButton->setObjectName(QStringLiteral("OKButton"));
  OKButton->setDefault(true);
  PlaceFromDesign96(OKButton, 142, 148, 75, 25);
  connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);

  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    // Centres the dialog by subtracting its own middle from the screen's. With a free area of 1920
    // by 1040 at the origin and a dialog of 359 by 180, that is (959, 519) less (179, 89), so it
    // moves to (780, 430).
    move(screen->availableGeometry().center() - rect().center());
  }
}
