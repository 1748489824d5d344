// TMainScreen: the main window, "Allele Sharing Quality Control". The chart
// fills the window; the control panel on the right holds the minimum
// genotype box, the legend (a check box and a colour shape per relationship
// class) and the command buttons.
//
// The window owns the user's choices that decide what the chart shows (a
// ChartView), the pixel mapping of the last drawing on screen (a
// ChartMapping), the score method, the rubber-band state and the pairs of
// the current load (a PairStore). Every modal dialog runs
// through DialogSeam. Details windows made by chart selections are owned
// by this window.
//
// Beyond the design: a menu bar (File: Load, Recent Files, Save chart,
// Print, Quit; View: Reset zoom, Options); the chart zooms with the wheel
// about the pointer and pans with the middle button, and is drawn into a
// back buffer at the screen's device pixel ratio; with a DesktopSettings
// the window remembers the user's choices between runs.
#ifndef PELMARK_UI_MAINFORM_H_
#define PELMARK_UI_MAINFORM_H_

#include <QImage>
#include <QPixmap>
#include <QPoint>
#include <QStringList>
#include <QWidget>
#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <vector>

#include "analysis/ChartDrawing.h"
#include "analysis/PairEvidence.h"
#include "analysis/PairStore.h"
#include "analysis/ScoreMethod.h"
#include "lib/Error.h"
#include "ui/BackgroundLoad.h"

class ColorShape;
class DesktopSettings;
class QMenu;
class QMenuBar;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QAction;
class QPushButton;
class QRubberBand;
class TAboutBox;
class TChangeTitleForm;
class TLoadOptionsForm;
class TOptionsDialog;
class TPersonsForm;
class TWaitForm;

class TMainScreen : public QWidget {
  Q_OBJECT

 public:
  explicit TMainScreen(QWidget* parent = nullptr);

  // The dialogs the commands show; created after this window at start-up.
  // Not owned.
  void SetForms(TChangeTitleForm* changeTitleForm, TLoadOptionsForm* loadOptionsForm,
                TAboutBox* aboutBox, TOptionsDialog* optionsDialog);
  // The progress window of loads (not owned; nullptr: loads run on the
  // user-interface thread and report nowhere).
  void SetProgressWindow(TWaitForm* window) { progressWindow = window; }
  // How long a rescoring or the working out of kinship points runs before
  // the progress window shows (a load shows it at once): a shorter one,
  // such as a keystroke in "Min. Genotypes" on a small load, flashes no
  // window up (300 ms unless set).
  void SetProgressWindowDelay(std::chrono::milliseconds delay) { progressWindowDelay = delay; }
  // Loads of at least this many pairs are redrawn on a thread of their own
  // (see PaintBoxPaint); 1 048 576 unless set.
  void SetBackgroundRedrawFrom(int64_t pairs) { backgroundRedrawFrom = pairs; }
  // The chart on screen is not yet that of the current view: a redraw is
  // asked for or runs in the background.
  bool RedrawPending() const { return chartStale || backgroundRedraw.valid(); }

  // What the chart shows: title, selected family, minimum genotypes, class
  // colours and visibility.
  const pelmark::ChartView& View() const { return view; }
  // The pixel-to-data mapping recorded by the last drawing on screen.
  const pelmark::ChartMapping& Mapping() const { return mapping; }
  // The pairs of the current load, scored and ordered.
  const pelmark::PairStore& Store() const { return store; }
  // The score method of the chart and the lists.
  pelmark::ScoreMethod Method() const { return scoreMethod; }
  // The rubber-band state: press point and the corner last drawn.
  QPoint DragStart() const { return QPoint(dragStartX, dragStartY); }
  QPoint DragLast() const { return QPoint(dragLastX, dragLastY); }

  // Takes the user's remembered choices from settings (not owned; null:
  // none) and keeps them there as they change. Call after SetForms.
  void UseSettings(DesktopSettings* settings);
  // The files of the "Recent Files" menu, most recent first.
  const QStringList& RecentFiles() const { return recentFiles; }

  // The tooltip of paint box pixel (x, y): the topmost pair under it
  // (persons, markers, IBS mean and SD, class and score, and in the kinship
  // view kinship and IBS0 share); empty when no square is there.
  QString PairTipAt(int x, int y) const;

  // Mouse handlers of the chart, in paint box pixels.
  // The left button starts a drag, the middle one a pan of a zoomed
  // chart; other buttons do nothing.
  void PaintBoxMouseDown(Qt::MouseButton button, int x, int y);
  // While the left button is held, the rubber band follows the pointer;
  // while the middle one is, the zoomed part follows it.
  void PaintBoxMouseMove(Qt::MouseButtons held, int x, int y);
  // The left button going up ends the drag: above the plot frame it opens
  // the title dialog, inside it lists the pairs under the rectangle in a
  // new details window.
  void PaintBoxMouseUp(Qt::MouseButton button, int x, int y);
  // The wheel turned by notches (positive away from the user) at paint box
  // pixel (x, y): zooms in (or out) by 1.25 a notch about the data point
  // under the pointer, which stays put.
  void PaintBoxWheel(int x, int y, double notches);

 public slots:
  // Open file, probe, Load dialog, analysis, scoring and repaint.
  void LoadButtonClick();
  // The Load command on a file already chosen (by the open dialog, or
  // dropped on the window): probe, Load dialog, then analysis, scoring and
  // axis ranges on a worker thread into a new store while the progress
  // window shows, then repaint. Cancel in the progress window leaves
  // everything as it was; a failed analysis ends the program with its
  // message (EndWithFatalError). Linkage text that is no regular file (a
  // pipe, a FIFO) is read once, on the worker thread, before the probe.
  // Does nothing while another load runs.
  void LoadFile(const QString& fileName);
  // Reads the minimum genotypes leniently from the box, rescores, repaints.
  // Cancel in the progress window of a long rescoring puts the box back to
  // the minimum in effect.
  void GenotypesBoxChange();
  // Shows or hides the class of the check box (its tag); repaints.
  void CheckBoxClick(QCheckBox* checkBox);
  // Runs the Options dialog; applies a changed family and score method
  // (Cancel in the progress window of a long rescoring keeps the method in
  // effect).
  void OptionsButtonClick();
  void AboutButtonClick();
  // Lists the persons most suspect first in the "Persons" window.
  void PersonsButtonClick();
  // Highlights the person's pairs on the chart and lists them in a new
  // details window; -1 ends the highlight.
  void ShowPerson(int person);
  void QuitButtonClick();
  // Prints the chart on one page inside 10 % margins.
  void PrintButtonClick();
  // "Save chart..." (Ctrl+S, or the chart's context menu): the chart as
  // exported for papers, with axis titles and a legend, into a .png, .svg
  // or .pdf file the user names.
  void SaveChartClick();
  // Changes the colour of the shape's class (its tag).
  void ShapeMouseUp(ColorShape* shape);
  // "Reset zoom" (Ctrl+0): the whole chart again.
  void ResetZoomClick();
  // A file of the "Recent Files" menu: loads it, or when it is gone says
  // so and takes it off the list.
  void OpenRecentFile(const QString& fileName);

 protected:
  // Delivers the paint box's paint and mouse events to the handlers.
  bool eventFilter(QObject* watched, QEvent* event) override;
  // One local file dragged onto the window can be dropped; dropping it
  // starts Load with that file.
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  // Remembers the window's geometry; asks a load in progress to stop (the
  // load then ends as cancelled, once its worker has stopped).
  void closeEvent(QCloseEvent* event) override;

 private:
  // Builds the controls from the design.
  void BuildControls();
  // Builds the menu bar over the design's controls.
  void BuildMenus();
  // Lists recentFiles in the "Recent Files" menu.
  void RefreshRecentMenu();
  // After a load: the file goes first in the recent files, and its folder
  // and the Load dialog's answers are remembered.
  void RememberLoad(const QString& fileName);
  // Scores the pairs again with the window's current method and minimum,
  // on the worker thread (the progress window shows when it takes a while),
  // then repaints and refreshes the persons. False when Cancel stopped it:
  // the pairs keep their scores and order.
  bool Rescore();
  // Runs work on the worker thread (the progress window shows after the
  // delay), then draws the chart of shownView there too and shows it.
  // False when Cancel stopped the work, which must then have left the store
  // as it was; any other failure ends the program with its message.
  bool WorkThenDraw(const std::function<pelmark::ErrorOutcome(pelmark::ProgressSink* sink)>& work,
                    const pelmark::ChartView& shownView);
  // Marks the back buffer out of date and repaints the chart.
  void RedrawChart();
  // Paint box pixel to data value, through the last drawing's mapping.
  double AcrossAt(int x) const;
  double UpAt(int y) const;
  void BuildControlPanel();
  // Widens the control panel when the platform's font needs more room for
  // the legend captions than the design gave them.
  void WidenForCaptions();
  // Start values of the state, read from the controls.
  void FormCreate();
  // Draws the chart on the paint box and records the mapping. The chart of
  // a large load is drawn on a thread of its own instead (a class shown,
  // a zoom, a new colour would otherwise freeze the window while millions
  // of pairs are drawn): the paint box shows the last picture until the
  // new one is there.
  void PaintBoxPaint();
  // Starts drawing the chart of the current view for the paint box on a
  // thread of its own, unless a drawing runs already (its end draws again
  // when the view has changed since it started).
  void StartBackgroundRedraw();
  // On the user-interface thread once the background drawing is done:
  // shows its picture, and draws again if the view changed meanwhile.
  void EndBackgroundRedraw();
  // Waits for a background drawing and drops its picture: called before
  // anything changes the store or the kinship points it reads.
  void WaitForBackgroundRedraw();
  // Keeps image (the whole chart in device pixels) and the mapping of its
  // drawing as what the paint box shows.
  void KeepChart(const QImage& image, const pelmark::ChartMapping& drawnMapping);
  // The same for a chart drawn on a worker thread, then repaints; one drawn
  // for another size or screen than the paint box has now is drawn anew.
  void ShowDrawnChart(const QImage& image, const pelmark::ChartMapping& drawnMapping);
  // Shows the rubber band from the press point to (x, y) when both its
  // sides are non-zero, hides it otherwise.
  void ShowBand(int x, int y);
  // Runs the title dialog; on OK the chart gets the new title.
  void ChangeTitle();
  // Lists the pairs under the rectangle from the press point to (x, y) in
  // a new details window, with their evidence.
  void ShowSelection(int x, int y);
  // Points the chart at the kinship points (on) or the IBS axes.
  void SetKinshipAxes(bool on);
  // The other axes, the whole chart, drawn on the worker thread like a
  // rescoring: kinship (working out the pairs' kinship points there the
  // first time after a load) or IBS. False when Cancel stopped the points:
  // the view stays.
  bool SwitchAxes(bool kinship);
  // Ranks the persons anew into the Persons window when it shows.
  void RefreshPersons();

  QFrame* ControlPanel = nullptr;
  QLabel* Label1 = nullptr;
  QComboBox* GenotypesBox = nullptr;
  QGroupBox* LegendBox = nullptr;
  QCheckBox* classCheckBoxes[pelmark::RelationshipClassCount] = {};  // CheckBox1 to CheckBox5
  ColorShape* classShapes[pelmark::RelationshipClassCount] = {};     // Shape1 to Shape5
  QPushButton* LoadButton = nullptr;
  QPushButton* PrintButton = nullptr;
  QPushButton* OptionsButton = nullptr;
  QPushButton* AboutButton = nullptr;
  QPushButton* PersonsButton = nullptr;
  QPushButton* QuitButton = nullptr;
  QFrame* DisplayPanel = nullptr;
  QWidget* PaintBox = nullptr;
  QRubberBand* band = nullptr;
  QAction* saveChartAction = nullptr;
  QAction* resetZoomAction = nullptr;
  QMenuBar* menuBar = nullptr;
  QMenu* recentMenu = nullptr;

  TChangeTitleForm* changeTitleForm = nullptr;  // not owned
  TLoadOptionsForm* loadOptionsForm = nullptr;  // not owned
  TAboutBox* aboutBox = nullptr;                // not owned
  TOptionsDialog* optionsDialog = nullptr;      // not owned
  TWaitForm* progressWindow = nullptr;          // not owned
  TPersonsForm* personsForm = nullptr;          // owned; made when first needed

  pelmark::PairStore store;
  // The load running on a worker thread, if any.
  BackgroundLoad load;
  // Of the current load, made when first needed: the pairs' places in the
  // kinship view and the source of their evidence.
  std::vector<pelmark::KinshipPoint> kinshipPoints;
  std::unique_ptr<pelmark::EvidenceSource> evidence;
  pelmark::ChartView view;
  pelmark::ChartMapping mapping;
  // The picture being drawn in the background, if any. Declared after the
  // store, the view and the kinship points, which the drawing reads: it
  // is destroyed (waited for) before them.
  struct DrawnChart {
    QImage image;
    pelmark::ChartMapping mapping;
  };
  std::future<DrawnChart> backgroundRedraw;
  // The chart as last drawn, at the device pixel ratio; redrawn when stale
  // or when the paint box changed size or screen.
  QPixmap chartBuffer;
  bool chartStale = true;
  // The store is being rescored on the worker thread: the chart shows its
  // last picture and answers no pointer.
  bool storeBusy = false;
  std::chrono::milliseconds progressWindowDelay{300};
  int64_t backgroundRedrawFrom = int64_t{1} << 20;
  // Calls of RedrawChart so far, and their count when the running
  // background drawing started.
  uint64_t redrawsAsked = 0;
  uint64_t redrawsAskedAtStart = 0;
  pelmark::ScoreMethod scoreMethod = pelmark::ScoreMethod::Classic;
  DesktopSettings* settings = nullptr;  // not owned
  QStringList recentFiles;
  // A pan with the middle button: its press point, and the zoomed part and
  // mapping at the press.
  bool panning = false;
  QPoint panStart;
  pelmark::ChartZoom panFrom;
  pelmark::ChartMapping panMapping;
  int dragStartX = 0;
  int dragStartY = 0;
  int dragLastX = 0;
  int dragLastY = 0;
};

#endif  // PELMARK_UI_MAINFORM_H_
