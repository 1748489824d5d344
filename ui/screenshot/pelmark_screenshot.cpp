// pelmark-screenshot: saves a picture of the main window with a pedigree
// loaded, for the documentation. Not part of the desktop program: it builds
// the same forms, answers the open-file and Load dialogs itself (the file
// named on its command line, the Load dialog's defaults), loads through the
// Load button's own handler and writes the window as a PNG file.
//
//   pelmark-screenshot PEDIGREE OUTPUT.png [SCENE]
//
// SCENE shows more than the loaded chart: "zoomed" (the wheel turned six
// notches over the densest pairs), "tooltip" (the pointer resting on the
// most outlying pair), "recent" (the File menu's "Recent Files" open,
// listing the bundled examples) or "loading" (a second load of the same
// file, all pairs, with its progress window over the chart; the picture is
// taken 4 seconds into it, then Cancel is clicked). The tooltip, the menus
// and the progress window are windows of their own, so those scenes are
// taken from the screen (an X display is needed).
#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <memory>

#include "analysis/ChartDrawing.h"
#include "ui/DesktopSettings.h"

#include "ui/DialogSeam.h"
#include "ui/ProgramForms.h"

using namespace pelmark;

namespace {

// Answers the open-file dialog with one path and closes every form with
// its OK button; any other dialog counts as cancelled.
class AutomaticDialogs : public DialogSeam {
 public:
  explicit AutomaticDialogs(const QString& path) : path(path) {}

  // The Load dialog chooses all pairs rather than its default.
  bool allPairs = false;

  QString OpenFileName(QWidget*, const QStringList&, const QString&) override { return path; }
  QString SaveFileName(QWidget*, const QString&, const QStringList&, const QString&) override {
    return QString();
  }
  bool ChooseColor(QWidget*, QColor*) override { return false; }
  bool SetUpPrinter(QWidget*, QPrinter*) override { return false; }
  void ErrorBox(QWidget*, const QString& text, QMessageBox::StandardButton) override {
    std::fprintf(stderr, "pelmark-screenshot: %s\n", text.toLocal8Bit().constData());
  }
  int ExecForm(QDialog* form) override {
    form->show();
    if (allPairs) {
      if (auto* all = form->findChild<QRadioButton*>(QStringLiteral("AllPairs")))
        all->setChecked(true);
    }
    if (auto* ok = form->findChild<QPushButton*>(QStringLiteral("OkButton"))) ok->click();
    if (form->isVisible()) form->reject();
    return form->result();
  }

 private:
  QString path;
};

// Paint box pixel of the chart point of record, as last drawn.
QPoint PixelOf(const TMainScreen& main, const PairRecord& record) {
  const ChartMapping& m = main.Mapping();
  return QPoint(
      int((IbsMean(record) - m.meanAxisMin) * m.plotSpanX / m.meanAxisSpan + m.plotOriginX),
      int((IbsStdDev(record) - m.sdAxisMin) * m.plotSpanY / m.sdAxisSpan + m.plotOriginY));
}

// The screen under the window and popups: from the window's top left,
// extra pixels wider and higher for what opened beside it.
QPixmap GrabScreenAround(QWidget* window, int extraWidth, int extraHeight) {
  const QRect frame = window->frameGeometry();
  return window->screen()->grabWindow(0, frame.x(), frame.y(), frame.width() + extraWidth,
                                      frame.height() + extraHeight);
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr,
                 "usage: pelmark-screenshot PEDIGREE OUTPUT.png [zoomed|tooltip|recent|loading]\n");
    return 2;
  }
  const QString scene = QString::fromLocal8Bit(argc == 4 ? argv[3] : "");
  QApplication::setApplicationName(QStringLiteral("Pelmark"));
  AutomaticDialogs dialogs(QString::fromLocal8Bit(argv[1]));
  DialogSeam::Install(&dialogs);

  ProgramForms forms;
  TMainScreen& mainScreen = forms.mainScreen;
  // The "recent" scene remembers the bundled examples in settings of its
  // own, never the user's.
  QTemporaryDir settingsFolder;
  std::unique_ptr<DesktopSettings> settings;
  if (scene == QStringLiteral("recent")) {
    settings = std::make_unique<DesktopSettings>(settingsFolder.filePath("pelmark.ini"));
    const QDir examples = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteDir();
    settings->SetRecentFiles({examples.absoluteFilePath("example.bed"),
                              examples.absoluteFilePath("example.vcf.gz")});
    mainScreen.UseSettings(settings.get());
  }
  mainScreen.show();
  int status = 1;
  QPixmap picture;
  QWidget* paintBox = mainScreen.findChild<QWidget*>(QStringLiteral("PaintBox"));
  QTimer::singleShot(200, &mainScreen, [&] {
    mainScreen.LoadButtonClick();
    paintBox->grab();  // draws the chart, so its mapping is known
    const PairStore& store = mainScreen.Store();
    int extraWidth = 0, extraHeight = 0;
    if (scene == QStringLiteral("zoomed") && !store.records.empty()) {
      const QPoint at = PixelOf(mainScreen, store.records.front());
      mainScreen.PaintBoxWheel(at.x(), at.y(), 6);
    } else if (scene == QStringLiteral("tooltip") && !store.records.empty()) {
      // The pointer rests on the square of the most outlying pair away
      // from the frame's edges; the window shows the tooltip.
      QPoint at = PixelOf(mainScreen, store.records.back());
      const ChartMapping& m = mainScreen.Mapping();
      const QRect inner = QRect(QPoint(int(m.plotOriginX), int(m.plotOriginY + m.plotSpanY)),
                                QPoint(int(m.plotOriginX + m.plotSpanX), int(m.plotOriginY)))
                              .adjusted(40, 40, -40, -40);
      for (auto record = store.records.rbegin(); record != store.records.rend(); ++record) {
        const QPoint place = PixelOf(mainScreen, *record);
        if (inner.contains(place) && mainScreen.PairTipAt(place.x(), place.y()).size() > 0) {
          at = place;
          break;
        }
      }
      mainScreen.activateWindow();
      QCursor::setPos(paintBox->mapToGlobal(at));
    } else if (scene == QStringLiteral("recent")) {
      auto* bar = mainScreen.findChild<QMenuBar*>(QStringLiteral("MenuBar"));
      auto* file = mainScreen.findChild<QMenu*>(QStringLiteral("FileMenu"));
      auto* recent = mainScreen.findChild<QMenu*>(QStringLiteral("RecentMenu"));
      file->popup(bar->mapToGlobal(bar->actionGeometry(file->menuAction()).bottomLeft()));
      file->setActiveAction(recent->menuAction());
      recent->popup(file->mapToGlobal(
          file->actionGeometry(recent->menuAction()).topRight()));
      // The submenu opens beside the File menu, over the window.
      const int reach = recent->mapToGlobal(QPoint(recent->width(), 0)).x();
      extraWidth = qMax(0, reach - mainScreen.frameGeometry().right() + 8);
    } else if (scene == QStringLiteral("loading")) {
      // The load runs on a worker thread and this thread's timers go on.
      dialogs.allPairs = true;
      QTimer::singleShot(4000, &mainScreen, [&] {
        const QRect both =
            mainScreen.frameGeometry().united(forms.waitForm.frameGeometry()).adjusted(0, 0, 8, 8);
        picture = mainScreen.screen()->grabWindow(0, both.x(), both.y(), both.width(),
                                                  both.height());
        if (auto* cancel = forms.waitForm.findChild<QPushButton*>(QStringLiteral("CancelButton")))
          cancel->click();
      });
      mainScreen.LoadButtonClick();
    }
    QTimer::singleShot(2000, &mainScreen, [&, extraWidth, extraHeight] {
      if (scene == QStringLiteral("loading")) {
        // Taken during the load.
      } else if (scene == QStringLiteral("tooltip") || scene == QStringLiteral("recent")) {
        picture = GrabScreenAround(&mainScreen, extraWidth, extraHeight);
      } else {
        picture = mainScreen.grab();
      }
      if (picture.save(QString::fromLocal8Bit(argv[2]), "PNG")) status = 0;
      QApplication::quit();
    });
  });
  QApplication::exec();
  DialogSeam::Install(nullptr);
  if (status != 0) std::fprintf(stderr, "pelmark-screenshot: cannot write %s\n", argv[2]);
  return status;
}
