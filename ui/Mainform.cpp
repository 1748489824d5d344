/*
 * Builds the main window and runs its commands: it loads genotype data into a pair store, draws
 * the pairs as a chart and answers mouse input on it. Loads, rescores and axis switches run as
 * jobs through load.Run, which also draw the resulting picture; the window adopts it on success.
 * The methods share store (the pairs), view (what is shown of them) and mapping (how the shown
 * picture relates pixels to axis values). RedrawChart marks the buffered picture stale and the
 * next paint event renews it, on another thread for large stores, so WaitForBackgroundRedraw must
 * precede a change to store. SetForms must come before UseSettings and the commands that open
 * those forms.
 */
#include "ui/Mainform.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QImage>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPalette>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QRubberBand>
#include <QScreen>
#include <QSignalBlocker>
#include <QToolTip>
#include <QUrl>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <cmath>
#include <cstdlib>
#include <future>
#include <vector>

#include "analysis/ChartZoom.h"
#include "analysis/GenotypeSources.h"
#include "analysis/MarkerMap.h"
#include "analysis/PairAnalysis.h"
#include "analysis/PairList.h"
#include "analysis/PairScoring.h"
#include "analysis/PairTable.h"
#include "analysis/PedigreeProbe.h"
#include "analysis/PersonSuspects.h"
#include "lib/InputOnce.h"
#include "ui/Aboutbox.h"
#include "ui/Changetitle.h"
#include "drawing/ChartImage.h"
#include "ui/ColorShape.h"
#include "ui/DesktopSettings.h"
#include "ui/Detailunit.h"
#include "ui/DialogSeam.h"
#include "ui/FatalErrorBox.h"
#include "ui/FormMetrics.h"
#include "ui/Loadunit.h"
#include "ui/MainShortcuts.h"
#include "ui/NumberText.h"
#include "ui/Optionsunit.h"
#include "ui/OutlineBand.h"
#include "drawing/PainterCanvas.h"
#include "ui/Personsunit.h"
#include "ui/ProgramIcon.h"
#include "ui/Waitunit.h"

using namespace pelmark;

namespace {

// Indexed by relationship class, as are the check boxes, the colour shapes and the class arrays of
// view; a caption moved here without the others would label the wrong pairs.
const char* const LegendCaptions[RelationshipClassCount] = {
    "Sib-pairs", "Half-sibs", "Parent-Offspring", "Unrelated", "Other Relatives"};
// Tops of the legend rows in the group box; the first two shapes are one
// pixel less high than the others.
const int LegendCheckTops[RelationshipClassCount] = {30, 70, 110, 150, 190};
const int LegendShapeTops[RelationshipClassCount] = {25, 63, 101, 139, 177};
const int LegendShapeHeights[RelationshipClassCount] = {24, 24, 25, 25, 25};

// The low 24 bits hold red, green and blue from high to low, as in a QRgb without its alpha:
// 0xFF8000 gives red 255, green 128, blue 0.
QColor ToQColor(RgbColor color) { return QColor::fromRgb(color & 0xFFFFFFu); }

// QColor::rgb puts 255 in the alpha byte, so the mask is needed to get back the 24-bit form: white
// returns as 0xFFFFFF, not 0xFFFFFFFF.
RgbColor FromQColor(const QColor& color) { return color.rgb() & 0xFFFFFFu; }

// QByteArray keeps a zero byte after its data, so constData can be handed on as a C string; no
// length goes with it.
TirveshString ToTirveshString(const QByteArray& bytes) {
  return TirveshString(bytes.constData());
}

// Sets the hourglass cursor for the life of the object.
class WaitCursor {
 public:
  // Qt keeps override cursors on a stack, so this set needs exactly one restore. The destructor
  // gives it on whichever way the scope is left, early returns included.
  WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QApplication::restoreOverrideCursor(); }
  // A copy would restore the cursor a second time for a single set and upset the stack, hence no
  // copying.
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

// What a load hands back from the worker thread: the new pairs, scored and
// ordered, with their axis ranges and, when the kinship view shows, their
// kinship points; or why there are none.
struct LoadedPairs {
  PairStore store;
  // Stays empty when the load was made without the kinship view; SwitchAxes then works the points
  // out on demand.
  std::vector<KinshipPoint> kinshipPoints;
  // An image and not a pixmap, because it is painted on the worker thread; KeepChart turns it into
  // a pixmap in the window's thread.
  QImage chart;
  ChartMapping chartMapping;
  // Set when the load was cancelled or went wrong. The store may then be filled in part, for
  // instance analysed but not scored, and LoadFile does not take it over.
  ErrorOutcome failure;
};

// What the chart shows of a new load: the window's choices (view), with no
// family chosen, no person highlighted, the whole chart, and the load's
// kinship points when the kinship axes are on.
ChartView ViewOfNewLoad(ChartView view, const LoadedPairs& loaded) {
  view.selectedFamily = "";
  view.highlightedPerson = -1;
  view.zoom = ChartZoom{};
  // The pointer is also the switch for the kinship axes: null means they are off. The copied view
  // still points at the window's points, which belong to the old store, so it is turned to those
  // of the load. They may still be empty at this moment, but loaded must outlive the returned
  // view.
  if (view.kinshipPoints != nullptr) view.kinshipPoints = &loaded.kinshipPoints;
  return view;
}

// What the choices of the main window make of a load's new pairs.
struct ScoreChoice {
  ScoreMethod scoreMethod = ScoreMethod::Classic;
  int minGenotypes = 0;
  bool kinshipView = false;
};

// The part of a load that touches no window, for the worker thread: the
// analysis of the input at path (or of text, when given: Linkage text read
// once), scoring and axis ranges, and kinship points when they are shown,
// reporting to sink and stopping when it asks.
void AnalyseAndScore(const QByteArray& path, const std::string* text, AnalysisOptions options,
                     const ScoreChoice& choice, ProgressSink* sink, LoadedPairs& into) {
  // options is a copy taken by value, so the sink set here does not reach the caller's options.
  options.progress = sink;
  into.failure = text != nullptr ? AnalysePedigreeText(*text, options, into.store)
                                 : AnalysePedigreeFile(path.constData(), options, into.store);
  if (into.failure) return;
  PairSums sums;
  // The scoring fills sums on the way, and SetAxisRanges works from them, so the axes can be set
  // only after a scoring that ran to its end.
  into.failure =
      ScorePairsUnlessStopped(into.store, choice.scoreMethod, choice.minGenotypes, sink, 0, &sums);
  if (into.failure) return;
  SetAxisRanges(into.store, sums);
  if (!choice.kinshipView) return;
  // KinshipPoints returns its points and no outcome, so CatchErrors is what brings its failures
  // into the same field as those of the earlier steps.
  into.failure = CatchErrors([&] { into.kinshipPoints = KinshipPoints(into.store, 0, sink); });
}

// What the chart is drawn on: the paint box's size, its device pixel ratio
// and palette, copied so that a worker thread can draw too.
struct ChartSurface {
  QSize size;
  // Device pixels per paint box pixel: at 1.5 a box of 400 x 300 gets a picture of 600 x 450.
  qreal ratio = 1;
  QPalette palette;
};

// Reads a widget, so it belongs in the window's thread; callers take the surface before they hand
// the drawing to another thread.
ChartSurface SurfaceOf(const QWidget* paintBox) {
  return {paintBox->size(), paintBox->devicePixelRatioF(), paintBox->palette()};
}

// The chart in device pixels on the surface's background, with the mapping
// of the drawing; the picture the paint box shows. Any thread.
QImage DrawChartImage(const ChartSurface& surface, const PairStore& store, const ChartView& view,
                      ChartMapping* mapping) {
  // The opaque format a window's pixmap has, so that text is drawn alike.
  QImage image((QSizeF(surface.size) * surface.ratio).toSize(), QImage::Format_RGB32);
  // Has to be set before the painter opens: from then on the painter counts in paint box pixels. A
  // box of 400 x 300 at ratio 2 has an image of 800 x 600, yet is drawn with x from 0 to 400.
  image.setDevicePixelRatio(surface.ratio);
  image.fill(surface.palette.color(QPalette::Window));
  QPainter painter(&image);
  PainterCanvas canvas(&painter, surface.palette);
  // The four edges go in as left, bottom, right, top. The mapping that comes back belongs to this
  // very picture and must be kept with it, or clicks would be read against other axes.
  DrawChart(canvas, store, view, 0, surface.size.height(), surface.size.width(), 0, true, mapping);
  return image;
}

// The one local file a drag carries (a genotype file from a file
// manager); empty for anything else.
QString DroppedFile(const QMimeData* data) {
  // Two files dropped together count as none, since a load takes a single file. A link to a web
  // page carries a URL too, but not a local one, and gives an empty name as well.
  if (data == nullptr || !data->hasUrls() || data->urls().size() != 1) return QString();
  const QUrl url = data->urls().constFirst();
  return url.isLocalFile() ? url.toLocalFile() : QString();
}

}  // namespace

// The order of the steps matters. The paint box must exist before actions are put on it, and the
// named actions before BuildMenus looks them up. FormCreate comes after the resize because it
// measures the menu bar and may make the window taller.
TMainScreen::TMainScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("MainScreen"));
  setWindowTitle(QStringLiteral("Allele Sharing Quality Control"));
  setWindowIcon(ProgramIcon());
  setFont(FormFont());
  BuildControls();
  saveChartAction = new QAction(QStringLiteral("Save chart..."), this);
  saveChartAction->setObjectName(QStringLiteral("SaveChartAction"));
  saveChartAction->setShortcut(QKeySequence::Save);
  // The action is added twice for two purposes: on the window it makes the shortcut work, on the
  // paint box it becomes an entry of the context menu, which ActionsContextMenu builds from that
  // widget's actions.
  addAction(saveChartAction);
  PaintBox->addAction(saveChartAction);
  PaintBox->setContextMenuPolicy(Qt::ActionsContextMenu);
  connect(saveChartAction, &QAction::triggered, this, &TMainScreen::SaveChartClick);
  resetZoomAction = new QAction(QStringLiteral("Reset zoom"), this);
  resetZoomAction->setObjectName(QStringLiteral("ResetZoomAction"));
  resetZoomAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_0));
  // Nothing is zoomed at the start; PaintBoxWheel enables the action once a zoom is on.
  resetZoomAction->setEnabled(false);
  addAction(resetZoomAction);
  PaintBox->addAction(resetZoomAction);
  connect(resetZoomAction, &QAction::triggered, this, &TMainScreen::ResetZoomClick);
  AddMainShortcuts(this);
  BuildMenus();
  // The design's size, and room for the menu bar above it.
  resize(FromDesign120(681), FromDesign120(419) + menuBar->sizeHint().height());
  FormCreate();
  setAcceptDrops(true);
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect desktop = screen->availableGeometry();
    // Half the window's size is taken off the desktop's centre: with the centre at (960, 520) and
    // a window of 800 x 600, the top left corner goes to (560, 220).
    move(desktop.center() - QPoint(width() / 2, height() / 2));
  }
}

// Keeps the pointers alone, so the forms must live as long as the window can open them. The
// handlers use them without a null check.
void TMainScreen::SetForms(TChangeTitleForm* changeTitleForm, TLoadOptionsForm* loadOptionsForm,
                           TAboutBox* aboutBox, TOptionsDialog* optionsDialog) {
  this->changeTitleForm = changeTitleForm;
  this->loadOptionsForm = loadOptionsForm;
  this->aboutBox = aboutBox;
  this->optionsDialog = optionsDialog;
}

void TMainScreen::BuildControls() {
  DisplayPanel = new QFrame(this);
  DisplayPanel->setObjectName(QStringLiteral("DisplayPanel"));
  DisplayPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  PaintBox = new QWidget(DisplayPanel);
  PaintBox->setObjectName(QStringLiteral("PaintBox"));
  // The paint box is a plain QWidget; through this filter its paint, mouse, wheel and tooltip
  // events reach eventFilter before the widget itself.
  PaintBox->installEventFilter(this);
  auto* display = new QVBoxLayout(DisplayPanel);
  display->setContentsMargins(1, 1, 1, 1);
  display->addWidget(PaintBox);
  // As a child of the paint box the band takes its geometry in paint box pixels, the same
  // coordinates that the mouse events bring.
  band = new OutlineBand(PaintBox);

  BuildControlPanel();

  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // The stretch of 1 gives the chart the width that is left over; the control panel has a fixed
  // width.
  layout->addWidget(DisplayPanel, 1);
  layout->addWidget(ControlPanel);
}

void TMainScreen::BuildMenus() {
  menuBar = new QMenuBar(this);
  menuBar->setObjectName(QStringLiteral("MenuBar"));
  // Needs the layout made by BuildControls. The layout then keeps room for the bar above both
  // panels.
  layout()->setMenuBar(menuBar);
  // findChild returns null for an unknown name, so the names asked for below must be exactly those
  // that AddMainShortcuts gives its actions.
  auto action = [this](const char* name) { return findChild<QAction*>(QLatin1String(name)); };
  QMenu* file = menuBar->addMenu(QStringLiteral("&File"));
  file->setObjectName(QStringLiteral("FileMenu"));
  file->addAction(action("LoadAction"));
  recentMenu = file->addMenu(QStringLiteral("Recent Files"));
  recentMenu->setObjectName(QStringLiteral("RecentMenu"));
  file->addSeparator();
  file->addAction(saveChartAction);
  file->addAction(action("PrintAction"));
  file->addSeparator();
  file->addAction(action("QuitAction"));
  QMenu* viewMenu = menuBar->addMenu(QStringLiteral("&View"));
  viewMenu->setObjectName(QStringLiteral("ViewMenu"));
  viewMenu->addAction(resetZoomAction);
  viewMenu->addSeparator();
  viewMenu->addAction(action("OptionsAction"));
  RefreshRecentMenu();
}

void TMainScreen::RefreshRecentMenu() {
  recentMenu->clear();
  for (int i = 0; i < recentFiles.size(); i++) {
    // The entry keeps its own copy of the path, because recentFiles may have been replaced by the
    // time the entry is chosen.
    const QString path = recentFiles[i];
    // The digit after the ampersand is the entry's access key, so the first file can be opened
    // with 1. The path is filled in last: were the number filled in after it, a "%1" inside a file
    // name would be taken for the placeholder.
    QAction* entry = recentMenu->addAction(
        QStringLiteral("&%1 %2").arg(i + 1).arg(QDir::toNativeSeparators(path)));
    connect(entry, &QAction::triggered, this, [this, path] { OpenRecentFile(path); });
  }
  recentMenu->setEnabled(!recentFiles.isEmpty());
}

// Brings the stored choices into the window and its dialogs. With null settings the window keeps
// its defaults and remembers nothing; the other methods check the pointer for that reason.
void TMainScreen::UseSettings(DesktopSettings* settings) {
  this->settings = settings;
  if (settings == nullptr) return;
  const QList<QColor> colors = settings->ClassColors();
  // The list must hold no more colours than there are relationship classes, since its index goes
  // straight into the class arrays. An empty list leaves the default colours.
  for (int i = 0; i < colors.size(); i++) {
    classShapes[i]->SetColor(colors[i]);
    view.classColors[i] = FromQColor(colors[i]);
    view.classOutlineColors[i] = OutlineColor(view.classColors[i]);
  }
  if (const std::optional<ScoreMethod> method = settings->Method()) {
    scoreMethod = *method;
    // OptionsButtonClick compares the dialog's method with scoreMethod. If the two differed from
    // the start, accepting the dialog unchanged would set off a rescore.
    optionsDialog->ChooseMethod(scoreMethod);
  }
  if (const auto load = settings->Load()) {
    loadOptionsForm->SetSkipCounts(load->skipFirst, load->skipLast);
  }
  const QByteArray geometry = settings->WindowGeometry();
  // Overrides the centred position that the constructor chose; with nothing stored, that position
  // stays.
  if (!geometry.isEmpty()) restoreGeometry(geometry);
  recentFiles = settings->RecentFiles();
  RefreshRecentMenu();
  RedrawChart();
}

void TMainScreen::RememberLoad(const QString& fileName) {
  // The absolute path is stored, so that the entry still finds its file when the program is
  // started from another folder.
  const QFileInfo file(fileName);
  recentFiles = WithRecentFile(recentFiles, file.absoluteFilePath());
  RefreshRecentMenu();
  // The list and the menu are updated before this check, so recent files work within a session
  // even without settings.
  if (settings == nullptr) return;
  settings->SetRecentFiles(recentFiles);
  settings->SetLastFolder(file.absolutePath());
  settings->SetLoad({loadOptionsForm->SkipFirst(), loadOptionsForm->SkipLast(),
                     loadOptionsForm->AllPairsChosen()});
}

void TMainScreen::OpenRecentFile(const QString& fileName) {
  // A file may have been deleted or renamed since it was listed. The entry is removed from the
  // menu and the settings at once, and no load is begun.
  if (!QFileInfo(fileName).isFile()) {
    DialogSeam::Current().ErrorBox(
        this,
        QStringLiteral("%1 no longer exists; it is taken off the recent files.")
            .arg(QDir::toNativeSeparators(fileName)),
        QMessageBox::Ok);
    recentFiles.removeAll(fileName);
    RefreshRecentMenu();
    if (settings != nullptr) settings->SetRecentFiles(recentFiles);
    return;
  }
  LoadFile(fileName);
}

void TMainScreen::closeEvent(QCloseEvent* event) {
  // A run still under way is only asked to stop here; it ends when its work next looks at the
  // sink.
  load.RequestStop();
  if (settings != nullptr) settings->SetWindowGeometry(saveGeometry());
  QWidget::closeEvent(event);
}

void TMainScreen::BuildControlPanel() {
  ControlPanel = new QFrame(this);
  ControlPanel->setObjectName(QStringLiteral("ControlPanel"));
  ControlPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  ControlPanel->setFixedWidth(FromDesign120(188));

  Label1 = new QLabel(QStringLiteral("Min. Genotypes"), ControlPanel);
  Label1->setObjectName(QStringLiteral("Label1"));
  PlaceFromDesign120(Label1, 20, 12, 96, 20);
  GenotypesBox = new QComboBox(ControlPanel);
  GenotypesBox->setObjectName(QStringLiteral("GenotypesBox"));
  GenotypesBox->setEditable(true);
  // Typed text is taken as it is: no completion from the list, no new items.
  GenotypesBox->setCompleter(nullptr);
  GenotypesBox->setInsertPolicy(QComboBox::NoInsert);
  GenotypesBox->addItems({QStringLiteral("0"), QStringLiteral("5"), QStringLiteral("10"),
                          QStringLiteral("15"), QStringLiteral("20"), QStringLiteral("30"),
                          QStringLiteral("50"), QStringLiteral("100")});
  // The starting minimum; FormCreate reads it back from the box into view, so this is the one
  // place that sets it.
  GenotypesBox->setCurrentText(QStringLiteral("50"));
  PlaceFromDesign120(GenotypesBox, 118, 10, 60, 24);
  Label1->setBuddy(GenotypesBox);

  LegendBox = new QGroupBox(QStringLiteral("Legend"), ControlPanel);
  LegendBox->setObjectName(QStringLiteral("LegendBox"));
  PlaceFromDesign120(LegendBox, 10, 39, 168, 218);
  // A default view supplies the first colours and check marks, so the legend and the chart start
  // from the same values.
  const ChartView defaults;
  for (int i = 0; i < RelationshipClassCount; i++) {
    QCheckBox* checkBox = new QCheckBox(QLatin1String(LegendCaptions[i]), LegendBox);
    checkBox->setObjectName(QStringLiteral("CheckBox%1").arg(i + 1));
    checkBox->setChecked(defaults.classVisible[i]);
    PlaceFromDesign120(checkBox, 10, LegendCheckTops[i] - 3, 122, 22);
    classCheckBoxes[i] = checkBox;
    // clicked reports the user's clicks and not setChecked, so setting a box from code starts no
    // redraw.
    connect(checkBox, &QCheckBox::clicked, this, [this, checkBox] { CheckBoxClick(checkBox); });

    ColorShape* shape = new ColorShape(ToQColor(defaults.classColors[i]), LegendBox);
    shape->setObjectName(QStringLiteral("Shape%1").arg(i + 1));
    PlaceFromDesign120(shape, 135, LegendShapeTops[i], 25, LegendShapeHeights[i]);
    classShapes[i] = shape;
    connect(shape, &ColorShape::mouseReleased, this, [this, shape] { ShapeMouseUp(shape); });
  }

  struct ButtonDesign {
    QPushButton** button;
    const char* name;
    const char* caption;
    int top;
    int height;
  };
  // Each row holds the address of a button member; the loop below creates the widget and stores it
  // through that address. A new button needs a row here, a connection below and a place in the
  // list of WidenForCaptions.
  const ButtonDesign buttons[] = {
      {&LoadButton, "LoadButton", "Load...", 276, 30},
      {&PrintButton, "PrintButton", "Print...", 315, 31},
      {&OptionsButton, "OptionsButton", "Options...", 354, 31},
      {&PersonsButton, "PersonsButton", "Persons...", 394, 31},
      {&AboutButton, "AboutButton", "About...", 433, 31},
      {&QuitButton, "QuitButton", "Quit", 472, 31},
  };
  for (const ButtonDesign& design : buttons) {
    *design.button = new QPushButton(QLatin1String(design.caption), ControlPanel);
    (*design.button)->setObjectName(QLatin1String(design.name));
    PlaceFromDesign120(*design.button, 49, design.top, 93, design.height);
  }

  // Comes after the buttons are made, since it moves them along with the legend.
  WidenForCaptions();

  // Connected only now that the box is filled: adding the items and setting the text above would
  // otherwise call GenotypesBoxChange, and with it a rescore, while the window is still being
  // built.
  connect(GenotypesBox, &QComboBox::currentTextChanged, this, &TMainScreen::GenotypesBoxChange);
  connect(LoadButton, &QPushButton::clicked, this, &TMainScreen::LoadButtonClick);
  connect(PrintButton, &QPushButton::clicked, this, &TMainScreen::PrintButtonClick);
  connect(OptionsButton, &QPushButton::clicked, this, &TMainScreen::OptionsButtonClick);
  connect(AboutButton, &QPushButton::clicked, this, &TMainScreen::AboutButtonClick);
  connect(PersonsButton, &QPushButton::clicked, this, &TMainScreen::PersonsButtonClick);
  connect(QuitButton, &QPushButton::clicked, this, &TMainScreen::QuitButtonClick);
}

void TMainScreen::WidenForCaptions() {
  // Room for a legend caption: from the check box's left to a small gap
  // before the shapes.
  int room = classShapes[0]->x() - classCheckBoxes[0]->x() - FromDesign120(3);
  int needed = 0;
  for (QCheckBox* checkBox : classCheckBoxes) needed = qMax(needed, checkBox->sizeHint().width());
  // In design units the room is 135 - 10 - 3 = 122. If the widest caption needs 140, extra is 18:
  // the panel and the legend grow by 18, the shapes move right by 18, and the buttons move by 9 to
  // stay in the middle. With room enough nothing moves.
  int extra = qMax(0, needed - room);
  if (extra == 0) return;
  ControlPanel->setFixedWidth(ControlPanel->width() + extra);
  LegendBox->resize(LegendBox->width() + extra, LegendBox->height());
  for (int i = 0; i < RelationshipClassCount; i++) {
    classCheckBoxes[i]->resize(classCheckBoxes[i]->width() + extra, classCheckBoxes[i]->height());
    classShapes[i]->move(classShapes[i]->x() + extra, classShapes[i]->y());
  }
  GenotypesBox->move(GenotypesBox->x() + extra, GenotypesBox->y());
  for (QPushButton* button :
       {LoadButton, PrintButton, OptionsButton, PersonsButton, AboutButton, QuitButton}) {
    button->move(button->x() + extra / 2, button->y());
  }
}

void TMainScreen::FormCreate() {
  view.minGenotypes = LenientInteger(GenotypesBox->currentText());
  for (int i = 0; i < RelationshipClassCount; i++) {
    // The tag carries the class index on the widget itself; CheckBoxClick and ShapeMouseUp read it
    // to know which entries of view to change.
    classShapes[i]->setProperty("tag", i);
    view.classColors[i] = FromQColor(classShapes[i]->Color());
    view.classOutlineColors[i] = OutlineColor(view.classColors[i]);
    classCheckBoxes[i]->setProperty("tag", i);
    view.classVisible[i] = classCheckBoxes[i]->isChecked();
  }
  // Make the window tall enough for the Quit button to show below the
  // other buttons.
  int needed = menuBar->sizeHint().height() + QuitButton->y() + QuitButton->height() +
               FromDesign120(40);
  if (height() < needed) resize(width(), needed);
  setMinimumHeight(needed);
}

void TMainScreen::LoadButtonClick() {
  DialogSeam& dialogs = DialogSeam::Current();
  QString fileName = dialogs.OpenFileName(
      this,
      {QStringLiteral("Genotype files (*.ped *.dat *.bed *.vcf *.vcf.gz *.bcf)"),
       QStringLiteral("Linkage Format Pedigree (*.ped *.dat)"), QStringLiteral("All Files (*)")},
      settings != nullptr ? settings->LastFolder() : QString());
  if (fileName.isEmpty()) return;
  LoadFile(fileName);
}

void TMainScreen::LoadFile(const QString& fileName) {
  // One run at a time: a file dropped or chosen while another run is going is ignored.
  if (load.Running()) return;
  DialogSeam& dialogs = DialogSeam::Current();
  QByteArray path = QFile::encodeName(fileName);

  // Linkage text that is no regular file (a pipe, a FIFO) cannot be opened
  // twice: it is read once, and the probe and the analysis read the bytes.
  const InputForm form = InputFormOf(path.toStdString());
  const bool readOnce = form == InputForm::Linkage && !IsRegularFile(path.toStdString());
  std::string inputText;
  if (readOnce) {
    bool read = false;
    bool cancelled = false;
    load.Run(progressWindow, [&](ProgressSink* sink) {
      read = ReadInputOnce(path.toStdString(), &inputText, ReportedProgress(sink).AsStopRequest());
      cancelled = sink != nullptr && sink->StopRequested();
    });
    // A failed read and a cancelled one are told apart by asking the sink. A cancel ends quietly,
    // while a failure goes on with empty text to the probe and its error box.
    if (cancelled) return;
    if (!read) inputText.clear();  // the probe then finds nothing
  }

  // Only Linkage text has data columns to probe and skip; its chromosomes
  // can be chosen when a .map lies beside it.
  int dataColumns = loadOptionsForm->DataColumnCount();
  if (form == InputForm::Linkage) {
    const bool probed = readOnce ? ProbePedigreeText(inputText.data(), inputText.size(),
                                                     &dataColumns)
                                 : ProbePedigreeFile(path.constData(), &dataColumns);
    if (!probed) {
      dialogs.ErrorBox(this, QStringLiteral("There is a problem with the pedigree file"),
                       QMessageBox::Cancel);
      return;
    }
    loadOptionsForm->SetDataColumnCount(dataColumns);
  }
  // Text read once is analysed without a marker map.
  const bool chromosomes =
      form != InputForm::Linkage || (!readOnce && !MarkerMapBeside(path.toStdString()).empty());
  loadOptionsForm->SetInput(form, chromosomes, fileName);

  const auto remembered = settings != nullptr ? settings->Load() : std::nullopt;
  if (remembered && remembered->allPairs) {
    loadOptionsForm->ActivateAllPairs();
  } else {
    loadOptionsForm->ActivateWithinPairs();
  }
  // Up to here only the options form has been changed, so declining it leaves the current pairs
  // and chart as they were.
  if (dialogs.ExecForm(loadOptionsForm) != QDialog::Accepted) return;
  AnalysisOptions options;
  options.form = form;
  if (form == InputForm::Linkage) {
    options.skipFirst = loadOptionsForm->SkipFirst();
    options.markers = LoadedMarkerCount(dataColumns, options.skipFirst, loadOptionsForm->SkipLast());
  }
  options.pedigreeFile = QFile::encodeName(loadOptionsForm->PedigreeFileName()).toStdString();
  options.chromosomes = loadOptionsForm->Chromosomes();
  options.allPairs = loadOptionsForm->AllPairsChosen();

  // The new pairs are made on the worker thread from copies of the
  // choices; the window keeps showing the current ones meanwhile.
  // So is their chart, which on a large load takes long enough to draw to
  // be seen as a hang.
  const ScoreChoice choice{scoreMethod, view.minGenotypes, view.kinshipPoints != nullptr};
  // Taken now, in the window's thread, as the worker must not read the widget. If the window is
  // resized during the load, ShowDrawnChart notices the difference and asks for a new drawing.
  const ChartSurface surface = SurfaceOf(PaintBox);
  LoadedPairs loaded;
  const ChartView newView = ViewOfNewLoad(view, loaded);
  // The work holds references to local variables of this method, so it relies on Run returning
  // only when the work has ended.
  load.Run(progressWindow, [&](ProgressSink* sink) {
    AnalyseAndScore(path, readOnce ? &inputText : nullptr, options, choice, sink, loaded);
    if (!loaded.failure)
      loaded.chart = DrawChartImage(surface, loaded.store, newView, &loaded.chartMapping);
  });
  // A cancelled load drops its results with the local variable; the window's pairs, scores and
  // zoom were not touched.
  if (loaded.failure && loaded.failure->kind == ErrorKind::Cancelled) return;
  // A file that cannot be analysed ends the program, as it always has:
  // the error box, then exit status 1.
  if (loaded.failure) EndWithFatalError(loaded.failure->message.c_str());
  {
    WaitCursor hourglass;
    // These resets must match those in ViewOfNewLoad. The worker has already drawn the chart with
    // them, and a difference would leave a picture that does not fit the view.
    view.selectedFamily = "";
    view.highlightedPerson = -1;
    view.zoom = ChartZoom{};
    resetZoomAction->setEnabled(false);
    if (personsForm != nullptr) personsForm->Clear();
    // The evidence was made from the old store, so it goes before that store is replaced; the next
    // details window makes a new one.
    evidence.reset();
    // The window repainted during the load, perhaps in the background.
    WaitForBackgroundRedraw();
    // Must follow the wait above: a background redraw reads store directly, and replacing it
    // earlier would change the pairs in the middle of a drawing.
    store = std::move(loaded.store);
    // With the kinship view off this leaves the list empty, which is how SwitchAxes later sees
    // that the points of this load are still to be worked out.
    kinshipPoints = std::move(loaded.kinshipPoints);
    if (view.kinshipPoints != nullptr) SetKinshipAxes(true);
    ShowDrawnChart(loaded.chart, loaded.chartMapping);
  }
  optionsDialog->RefreshFamilyList(store.pedigree.get());
  RefreshPersons();
  // Reached only by a load that succeeded, so cancelled or unreadable files do not enter the
  // recent files.
  RememberLoad(fileName);
}

void TMainScreen::dragEnterEvent(QDragEnterEvent* event) {
  // Qt delivers the drop only if the drag was accepted here; anything but a single local file is
  // left unaccepted.
  if (!DroppedFile(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void TMainScreen::dropEvent(QDropEvent* event) {
  const QString fileName = DroppedFile(event->mimeData());
  if (fileName.isEmpty()) return;
  event->acceptProposedAction();
  LoadFile(fileName);
}

void TMainScreen::GenotypesBoxChange() {
  // Kept for the way back: if the box goes from 50 to 20 and the rescore is cancelled, both view
  // and box return to 50.
  const int previous = view.minGenotypes;
  view.minGenotypes = LenientInteger(GenotypesBox->currentText());
  if (Rescore()) return;
  view.minGenotypes = previous;
  // Without the blocker, putting the old number back would report another text change and start
  // this method again.
  const QSignalBlocker quiet(GenotypesBox);
  GenotypesBox->setEditText(QString::number(previous));
}

// Reads the method and the minimum from the window, so a caller sets its new choice first. On
// false, after a cancel or when another run is going, the caller must put the old choice back.
bool TMainScreen::Rescore() {
  // The worker gets these copies and so does not read members that belong to the window's thread.
  const ScoreMethod method = scoreMethod;
  const int minGenotypes = view.minGenotypes;
  if (!WorkThenDraw(
          [&](ProgressSink* sink) {
            return ScorePairsUnlessStopped(store, method, minGenotypes, sink);
          },
          view)) {
    return false;
  }
  // The ranking of persons rests on the scores, so a visible persons window has to follow them.
  RefreshPersons();
  return true;
}

// Runs work on the worker and then draws shownView there too, so that the new results and their
// picture arrive together. Returns false, with the old picture still up, when the run was
// cancelled or another one is going.
bool TMainScreen::WorkThenDraw(const std::function<ErrorOutcome(ProgressSink* sink)>& work,
                               const ChartView& shownView) {
  if (load.Running()) return false;
  // work may write to store, which a background redraw reads, so that drawing has to end first.
  WaitForBackgroundRedraw();
  const ChartSurface surface = SurfaceOf(PaintBox);
  // A copy of the view, but its kinshipPoints pointer still leads to the caller's list. That lets
  // work fill the list just before the chart is drawn from it, as SwitchAxes needs.
  const ChartView shown = shownView;
  ErrorOutcome failure;
  QImage chart;
  ChartMapping chartMapping;
  // While this is set, PaintBoxPaint repeats the last picture and eventFilter swallows the paint
  // box's input and tooltips, so neither reads store while the worker may be changing it.
  storeBusy = true;
  load.Run(
      progressWindow,
      [&](ProgressSink* sink) {
        failure = work(sink);
        if (!failure) chart = DrawChartImage(surface, store, shown, &chartMapping);
      },
      progressWindowDelay);
  storeBusy = false;
  if (failure && failure->kind == ErrorKind::Cancelled) return false;
  if (failure) EndWithFatalError(failure->message.c_str());
  ShowDrawnChart(chart, chartMapping);
  return true;
}

void TMainScreen::CheckBoxClick(QCheckBox* checkBox) {
  view.classVisible[checkBox->property("tag").toInt()] = checkBox->isChecked();
  RedrawChart();
}

void TMainScreen::OptionsButtonClick() {
  if (DialogSeam::Current().ExecForm(optionsDialog) != QDialog::Accepted) return;

  bool familyChosen = optionsDialog->FamilyChosen();
  TirveshString family = ToTirveshString(optionsDialog->ChosenFamilyId());
  // An empty selectedFamily stands for no choice. Choosing no family is thus a change only if one
  // was selected before, and an unchanged choice costs no redraw.
  bool familyChanges = familyChosen ? family.Compare(view.selectedFamily) != 0
                                    : view.selectedFamily.Length() > 0;
  if (familyChanges) {
    view.selectedFamily = familyChosen ? family : TirveshString("");
    RedrawChart();
  }

  bool kinship = optionsDialog->KinshipAxesChosen();
  if (kinship != (view.kinshipPoints != nullptr) && !SwitchAxes(kinship)) {
    // The switch did not go through, so the dialog is set back to the axes the chart still shows.
    optionsDialog->ChooseKinshipAxes(!kinship);
  }

  const ScoreMethod method = optionsDialog->ChosenMethod();
  if (method != scoreMethod) {
    const ScoreMethod before = scoreMethod;
    // Has to be set before Rescore, which reads the method from here. If the rescore is cancelled,
    // both the member and the dialog get the old method again, while the family and the axes
    // chosen above stay in force.
    scoreMethod = method;
    if (!Rescore()) {
      scoreMethod = before;
      optionsDialog->ChooseMethod(scoreMethod);
      return;
    }
    if (settings != nullptr) settings->SetMethod(scoreMethod);
  }
}

void TMainScreen::AboutButtonClick() { DialogSeam::Current().ExecForm(aboutBox); }

void TMainScreen::PersonsButtonClick() {
  if (personsForm == nullptr) {
    // Made on first use and then kept; as a child of the window it is deleted with it.
    personsForm = new TPersonsForm(this);
    connect(personsForm, &TPersonsForm::personChosen, this, &TMainScreen::ShowPerson);
  }
  personsForm->show();
  personsForm->raise();
  // Comes after show, because RefreshPersons does nothing for a hidden form.
  RefreshPersons();
}

void TMainScreen::RefreshPersons() {
  // The ranking is not worked out for a form nobody sees; opening the form through its button
  // brings it up to date.
  if (personsForm == nullptr || !personsForm->isVisible()) return;
  if (store.pedigree == nullptr) {
    personsForm->Clear();
    return;
  }
  WaitCursor hourglass;
  SuspectOptions options;
  options.scoreMethod = scoreMethod;
  options.minGenotypes = view.minGenotypes;
  personsForm->Fill(*store.pedigree, RankPersons(store, options));
}

void TMainScreen::ShowPerson(int person) {
  view.highlightedPerson = person;
  RedrawChart();
  // A negative number means no person: the redraw above has removed the highlight, and there are
  // no pairs to list.
  if (person < 0) return;
  auto* details = new TDetailForm(this);
  details->SetClassPictures(view.classColors);
  // Made when first needed and shared by later details windows; LoadFile drops it when the store
  // changes.
  if (evidence == nullptr) evidence = std::make_unique<EvidenceSource>(store);
  // Applies the choices of the view, so that pairs hidden from the chart are left out of the list
  // too.
  const ShownPairFilter shown(store, view);
  int listed = 0;
  for (const PairRecord* record : RecordsOfPerson(store, person)) {
    // The limit counts listed pairs; those the filter skips do not use it up.
    if (listed == MaxSelectedPairs) break;
    if (!shown.Shows(*record)) continue;
    const PairSummary pair = store.Summary(*record);
    const PairEvidence found = evidence->Of(*record);
    std::string tableLine;
    AppendPairTableLine(pair, found, &tableLine);
    details->AddRow(pair.relationship, MakePairRow(pair), MakeEvidenceRow(found), tableLine);
    listed++;
  }
  details->show();
}

void TMainScreen::QuitButtonClick() { close(); }

void TMainScreen::PrintButtonClick() {
  QPrinter printer(QPrinter::HighResolution);
  printer.setDocName(QStringLiteral("Allele Sharing Quality Control"));
  if (!DialogSeam::Current().SetUpPrinter(this, &printer)) return;
  QPainter painter;
  if (!painter.begin(&printer)) {
    DialogSeam::Current().ErrorBox(this, QStringLiteral("Error opening printer!"),
                                   QMessageBox::Cancel);
    return;
  }
  // The printable page in device pixels, less 10 % on every side.
  int width = printer.width();
  int height = printer.height();
  // A printable area of 5000 x 7000 pixels gives a chart from 500 to 4500 across and from 700 to
  // 6300 down.
  int left = static_cast<int>(0.1 * width);
  int right = static_cast<int>(0.9 * width);
  int top = static_cast<int>(0.1 * height);
  int bottom = static_cast<int>(0.9 * height);
  PainterCanvas canvas(&painter, palette());
  ChartView whole = view;  // a zoom is for the screen; the page shows the whole chart
  whole.zoom = ChartZoom{};
  // No mapping is asked for: mapping must go on describing the picture on the screen, which the
  // mouse handlers work from.
  DrawChart(canvas, store, whole, left, bottom, right, top, false, nullptr);
  painter.end();
}

void TMainScreen::SaveChartClick() {
  const QString path = DialogSeam::Current().SaveFileName(
      this, QStringLiteral("Save Chart"),
      {QStringLiteral("PNG Images (*.png)"), QStringLiteral("SVG Drawings (*.svg)"),
       QStringLiteral("PDF Documents (*.pdf)")},
      QStringLiteral("png"));
  if (path.isEmpty()) return;
  ChartFormat format = ChartFormat::Png;
  // The format is taken from the path and not from the filter picked in the dialog, so a name with
  // another ending is refused here, before anything is written.
  if (!ChartFormatOf(path.toStdString(), &format)) {
    DialogSeam::Current().ErrorBox(this, QStringLiteral("A chart is saved as .png, .svg or .pdf"),
                                   QMessageBox::Cancel);
    return;
  }
  ChartView paper = view;
  paper.forPaper = true;
  paper.zoom = ChartZoom{};  // a saved chart is the whole chart
  std::string bytes;
  // Tells the two messages below apart. It stays false when the rendering itself fails, and that
  // case then shows the writing message.
  bool openFailed = false;
  if (!RenderChart(store, paper, format, 0, 0, &bytes) ||
      !WriteFileAtomically(QFile::encodeName(path).constData(), bytes, &openFailed)) {
    DialogSeam::Current().ErrorBox(this,
                                   openFailed ? QStringLiteral("Error opening output file!")
                                              : QStringLiteral("Error writing output file!"),
                                   QMessageBox::Cancel);
  }
}

void TMainScreen::ShapeMouseUp(ColorShape* shape) {
  QColor color = shape->Color();
  // The colour goes in as the present one and comes back as the chosen one; a dismissed dialog
  // changes nothing.
  if (!DialogSeam::Current().ChooseColor(this, &color)) return;
  int tag = shape->property("tag").toInt();
  shape->SetColor(color);
  view.classColors[tag] = FromQColor(color);
  // The outline colour is derived from the fill, so it has to be renewed with it.
  view.classOutlineColors[tag] = OutlineColor(view.classColors[tag]);
  RedrawChart();
  if (settings != nullptr) {
    QList<QColor> colors;
    // The settings take the whole list in class order, the order in which UseSettings reads it
    // back, though only one colour has changed.
    for (const ColorShape* classShape : classShapes) colors << classShape->Color();
    settings->SetClassColors(colors);
  }
}

bool TMainScreen::eventFilter(QObject* watched, QEvent* event) {
  if (watched != PaintBox) return QWidget::eventFilter(watched, event);
  // Paint events still pass, so that the last picture can be copied to the screen during a
  // rescore.
  if (storeBusy && (event->isInputEvent() || event->type() == QEvent::ToolTip)) return true;
  switch (event->type()) {
    case QEvent::Paint:
      PaintBoxPaint();
      // Returning true ends the event here, so the widget's own paint handler does not run after
      // it.
      return true;
    case QEvent::ToolTip: {
      auto* help = static_cast<QHelpEvent*>(event);
      const QString tip = PairTipAt(help->pos().x(), help->pos().y());
      if (tip.isEmpty()) {
        QToolTip::hideText();
      } else {
        QToolTip::showText(help->globalPos(), tip, PaintBox);
      }
      return true;
    }
    case QEvent::MouseButtonPress: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      QPoint at = mouse->position().toPoint();
      PaintBoxMouseDown(mouse->button(), at.x(), at.y());
      return true;
    }
    case QEvent::MouseMove: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      QPoint at = mouse->position().toPoint();
      PaintBoxMouseMove(mouse->buttons(), at.x(), at.y());
      return true;
    }
    case QEvent::MouseButtonRelease: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      QPoint at = mouse->position().toPoint();
      PaintBoxMouseUp(mouse->button(), at.x(), at.y());
      return true;
    }
    case QEvent::Wheel: {
      auto* wheel = static_cast<QWheelEvent*>(event);
      const QPoint at = wheel->position().toPoint();
      // Qt reports wheel turns in eighths of a degree, and a common notch is 15 degrees, or 120.
      // One notch thus gives 1.0, and a finer wheel that sends 30 gives 0.25.
      PaintBoxWheel(at.x(), at.y(), wheel->angleDelta().y() / 120.0);
      return true;
    }
    default:
      return QWidget::eventFilter(watched, event);
  }
}

void TMainScreen::RedrawChart() {
  chartStale = true;
  // Counts the requests, so that EndBackgroundRedraw can tell whether the view changed while its
  // picture was being drawn.
  redrawsAsked++;
  // update only queues a paint event, so several calls in a row usually end in one drawing.
  PaintBox->update();
}

// The chart is drawn in paint box pixels into a buffer of device pixels,
// so on a high-density screen squares and text are drawn at the screen's
// own resolution; repaints under the rubber band, a tooltip or another
// window copy the buffer. While the store is being rescored the last
// picture stays.
void TMainScreen::PaintBoxPaint() {
  const ChartSurface surface = SurfaceOf(PaintBox);
  const bool outOfDate = chartStale || chartBuffer.size() != surface.size * surface.ratio ||
                         chartBuffer.devicePixelRatio() != surface.ratio;
  if (outOfDate && !storeBusy) {
    // From this many pairs on, the drawing goes to another thread and this paint shows the
    // previous picture; EndBackgroundRedraw brings the new one.
    if (store.Count() >= backgroundRedrawFrom) {
      StartBackgroundRedraw();
    } else {
      ChartMapping drawnMapping;
      const QImage image = DrawChartImage(surface, store, view, &drawnMapping);
      KeepChart(image, drawnMapping);
    }
  }
  QPainter painter(PaintBox);
  painter.drawPixmap(0, 0, chartBuffer);
}

void TMainScreen::StartBackgroundRedraw() {
  // One drawing at a time. A change made meanwhile is not lost, as it has raised redrawsAsked.
  if (backgroundRedraw.valid()) return;
  redrawsAskedAtStart = redrawsAsked;
  const ChartSurface surface = SurfaceOf(PaintBox);
  const ChartView shown = view;
  // The surface and the view are copied into the task, but store is read in place. While the
  // future is valid, store must therefore not change; WaitForBackgroundRedraw is the way to end
  // that state.
  backgroundRedraw = std::async(std::launch::async, [this, surface, shown] {
    DrawnChart drawn;
    drawn.image = DrawChartImage(surface, store, shown, &drawn.mapping);
    // Runs once this returns (get waits for that), or never when the
    // window has gone meanwhile.
    QMetaObject::invokeMethod(this, [this] { EndBackgroundRedraw(); }, Qt::QueuedConnection);
    return drawn;
  });
}

void TMainScreen::EndBackgroundRedraw() {
  // Dropped already when the store changed meanwhile.
  if (!backgroundRedraw.valid()) return;
  // get also empties the future, which lets the next paint event start a new drawing.
  const DrawnChart drawn = backgroundRedraw.get();
  const bool viewChanged = redrawsAsked != redrawsAskedAtStart;
  ShowDrawnChart(drawn.image, drawn.mapping);
  // Must come after ShowDrawnChart, which clears the stale mark. If the counter stood at 7 at the
  // start and is 9 now, the finished picture is shown first and then a single drawing, not two,
  // catches up.
  if (viewChanged) RedrawChart();
}

void TMainScreen::WaitForBackgroundRedraw() {
  if (!backgroundRedraw.valid()) return;
  // Blocks until the drawing has ended and throws its picture away. The call to
  // EndBackgroundRedraw that it queued then finds no valid future and returns.
  backgroundRedraw.get();
  // The discarded picture was wanted, so the chart counts as out of date until another is drawn.
  chartStale = true;
}

void TMainScreen::KeepChart(const QImage& image, const ChartMapping& drawnMapping) {
  // Pixmaps belong to the window's thread, so the conversion is made here and not where the image
  // was drawn.
  chartBuffer = QPixmap::fromImage(image);
  chartBuffer.setDevicePixelRatio(image.devicePixelRatio());
  // Replaced together with the picture, so that clicks and tooltips are read against what is on
  // the screen and not against a view still being drawn.
  mapping = drawnMapping;
  chartStale = false;
}

void TMainScreen::ShowDrawnChart(const QImage& image, const ChartMapping& drawnMapping) {
  const ChartSurface now = SurfaceOf(PaintBox);
  // Rounds as DrawChartImage does: 401 pixels at ratio 1.5 make 601.5, so 602 in both places. A
  // picture of another size or density, after a resize or a move to another screen, is not kept,
  // and a new one is asked for.
  if (image.size() != (QSizeF(now.size) * now.ratio).toSize() ||
      image.devicePixelRatio() != now.ratio) {
    RedrawChart();
    return;
  }
  KeepChart(image, drawnMapping);
  PaintBox->update();
}

// With a plot from x 60, 500 wide, and an axis from 1.0 spanning 1.0, x 310 gives 250 * 1.0 / 500
// + 1.0 = 1.5. The plot's width must not be zero; PaintBoxWheel checks that first.
double TMainScreen::AcrossAt(int x) const {
  return (x - mapping.plotOriginX) * mapping.meanAxisSpan / mapping.plotSpanX +
         mapping.meanAxisMin;
}

// Screen rows grow downwards, and a negative plotSpanY turns them round: with origin 380, span
// -340 and an axis from 0.2 spanning 0.6, y 210 gives -170 * 0.6 / -340 + 0.2 = 0.5.
double TMainScreen::UpAt(int y) const {
  return (y - mapping.plotOriginY) * mapping.sdAxisSpan / mapping.plotSpanY + mapping.sdAxisMin;
}

void TMainScreen::PaintBoxWheel(int x, int y, double notches) {
  // The product is zero as soon as one span is, which would make the division in AcrossAt or UpAt,
  // or the zoom itself, meaningless.
  if (notches == 0 ||
      mapping.plotSpanY * mapping.plotSpanX * mapping.meanAxisSpan * mapping.sdAxisSpan == 0) {
    return;
  }
  // The axes are asked for without the zoom, so ZoomAbout gets the full ranges beside the present
  // zoom.
  ChartView whole = view;
  whole.zoom = ChartZoom{};
  // Each notch is a factor of 1.25: two notches up give 1.5625, one notch down gives 0.8, and a
  // turn up and the same turn down multiply to 1.
  view.zoom = ZoomAbout(view.zoom, ChartAxesOf(store, whole), AcrossAt(x), UpAt(y),
                        std::pow(1.25, notches));
  resetZoomAction->setEnabled(view.zoom.on);
  RedrawChart();
}

void TMainScreen::ResetZoomClick() {
  view.zoom = ChartZoom{};
  resetZoomAction->setEnabled(false);
  RedrawChart();
}

QString TMainScreen::PairTipAt(int x, int y) const {
  const PairRecord* record = PairAt(store, view, mapping, x, y);
  if (record == nullptr) return QString();
  const PairSummary pair = store.Summary(*record);
  const PairRow row = MakePairRow(pair);
  // This form of arg fills all places in one pass, so a percent sign in a person's name is not
  // taken for a placeholder.
  QString tip = QStringLiteral("%1 and %2\n%3 markers, IBS mean %4, SD %5\n%6, score %7")
                    .arg(QString::fromStdString(row.text[0]), QString::fromStdString(row.text[1]),
                         QString::fromStdString(row.text[2]), QString::fromStdString(row.text[3]),
                         QString::fromStdString(row.text[4]), QString::fromStdString(row.text[5]),
                         QString::fromUtf8(FormatFixed(pair.outlierScore, 2).Text()));
  if (view.kinshipPoints != nullptr) {
    // The points are found by the record's analysisIndex, not by its place among the records,
    // which a load puts into another order.
    const KinshipPoint& point = (*view.kinshipPoints)[record->analysisIndex];
    tip += QStringLiteral("\nkinship %1, IBS0 share %2")
               .arg(QString::fromUtf8(FormatFixed(point.kinship, 4).Text()),
                    QString::fromUtf8(FormatFixed(point.ibs0Share, 4).Text()));
  }
  return tip;
}

void TMainScreen::PaintBoxMouseDown(Qt::MouseButton button, int x, int y) {
  if (button == Qt::MiddleButton) {
    // Without a zoom the whole chart is already in view, so a middle drag has nothing to move.
    panning = view.zoom.on;
    panStart = QPoint(x, y);
    panFrom = view.zoom;
    // The mapping is frozen at the press. The redraws during the pan replace mapping, and
    // measuring against that would mix the distance already moved into the next step.
    panMapping = mapping;
    return;
  }
  if (button != Qt::LeftButton) return;
  band->hide();
  dragStartX = dragLastX = x;
  dragStartY = dragLastY = y;
}

void TMainScreen::PaintBoxMouseMove(Qt::MouseButtons held, int x, int y) {
  if (panning && (held & Qt::MiddleButton)) {
    // The data point under the press point follows the pointer.
    const ChartMapping& m = panMapping;
    // The sign is reversed because the axes move against the pointer: 50 pixels to the right, with
    // 0.4 shown over 500 pixels, give -0.04, and the data moves right with the pointer.
    const double dx = -(x - panStart.x()) * m.meanAxisSpan / m.plotSpanX;
    const double dy = -(y - panStart.y()) * m.sdAxisSpan / m.plotSpanY;
    ChartView whole = view;
    whole.zoom = ChartZoom{};
    // Worked out from the zoom at the press and the whole distance since, not step by step, so
    // rounding does not add up and going back to the press point restores the starting zoom.
    view.zoom = PanBy(panFrom, ChartAxesOf(store, whole), dx, dy);
    RedrawChart();
  }
  if (!(held & Qt::LeftButton)) return;
  // A move along the row or column of the last corner leaves the band.
  if (x == dragLastX || y == dragLastY) return;
  ShowBand(x, y);
  dragLastX = x;
  dragLastY = y;
}

// QRect counts its second corner as inside, hence the -1 below: a press at (10, 10) and a pointer
// at (30, 20) give a band of 20 x 10. A drag up or to the left works too, since the smaller
// coordinates become the first corner.
void TMainScreen::ShowBand(int x, int y) {
  if (x == dragStartX || y == dragStartY) {
    band->hide();
    return;
  }
  // The band covers the rectangle from the press point to (x, y), its
  // right and bottom edges excluded.
  band->setGeometry(QRect(QPoint(qMin(x, dragStartX), qMin(y, dragStartY)),
                          QPoint(qMax(x, dragStartX) - 1, qMax(y, dragStartY) - 1)));
  band->show();
}

void TMainScreen::PaintBoxMouseUp(Qt::MouseButton button, int x, int y) {
  if (button == Qt::MiddleButton) panning = false;
  if (button != Qt::LeftButton) return;
  band->hide();
  // Above the top of the plot lies the title. With origin 380 and span -340 the top is y 40, so a
  // release at y 25 opens the title dialog, wherever the drag began.
  if (y < mapping.plotOriginY + mapping.plotSpanY) {
    ChangeTitle();
    return;
  }
  if (mapping.plotSpanY * mapping.plotSpanX * mapping.meanAxisSpan * mapping.sdAxisSpan == 0) {
    return;
  }
  // A plain click comes here as well; press and release are then the same point.
  ShowSelection(x, y);
}

void TMainScreen::ChangeTitle() {
  // The title is kept as UTF-8, so it is converted on the way into the form and back again.
  changeTitleForm->SetTitleText(QString::fromUtf8(view.chartTitle.Text()));
  if (DialogSeam::Current().ExecForm(changeTitleForm) != QDialog::Accepted) return;
  view.chartTitle = TirveshString(changeTitleForm->TitleText().toUtf8().constData());
  RedrawChart();
}

void TMainScreen::ShowSelection(int x, int y) {
  auto* details = new TDetailForm(this);
  details->SetClassPictures(view.classColors);
  if (evidence == nullptr) evidence = std::make_unique<EvidenceSource>(store);
  // The corners go on as pressed and released, unsorted, so SelectRecords has to accept them in
  // either order.
  for (const PairRecord* record :
       SelectRecords(store, view, mapping, dragStartX, dragStartY, x, y)) {
    const PairSummary pair = store.Summary(*record);
    const PairEvidence found = evidence->Of(*record);
    std::string tableLine;
    AppendPairTableLine(pair, found, &tableLine);
    details->AddRow(pair.relationship, MakePairRow(pair), MakeEvidenceRow(found), tableLine);
  }
  details->show();
}

void TMainScreen::SetKinshipAxes(bool on) {
  // The view holds the address of the member, not a copy, so a later load that refills
  // kinshipPoints shows without another switch.
  view.kinshipPoints = on ? &kinshipPoints : nullptr;
}

// Stored points are reused if there are as many as records. After a load without the kinship view
// the list is empty, say 0 against 4950 records, so they are computed; a second switch finds 4950
// and only draws.
bool TMainScreen::SwitchAxes(bool kinship) {
  // The points, when not yet worked out for this load, and the chart of
  // the other axes come from the worker thread, which only reads the store.
  const bool pointsNeeded = kinship && kinshipPoints.size() != store.records.size();
  // Filled by the worker and moved into the member only on success, so that a cancelled switch
  // leaves the window's own points alone.
  std::vector<KinshipPoint> points;
  ChartView next = view;
  next.kinshipPoints = !kinship ? nullptr : pointsNeeded ? &points : &kinshipPoints;
  next.zoom = ChartZoom{};  // the other view has other axes
  if (!WorkThenDraw(
          [&](ProgressSink* sink) {
            // An empty outcome means no failure, and WorkThenDraw goes straight on to the drawing.
            if (!pointsNeeded) return ErrorOutcome();
            return CatchErrors([&] { points = KinshipPoints(store, 0, sink); });
          },
          next)) {
    return false;
  }
  if (pointsNeeded) kinshipPoints = std::move(points);
  // WorkThenDraw has already shown the chart drawn from next. These lines bring view into line
  // with it, and turn its pointer to the member instead of the local list, so no redraw is needed.
  SetKinshipAxes(kinship);
  view.zoom = ChartZoom{};
  resetZoomAction->setEnabled(false);
  return true;
}
