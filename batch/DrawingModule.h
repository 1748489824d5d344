// DrawingModule: all the batch tool takes from Qt (charts drawn into image
// files, the chart's layout, the HTML report's built-in page parts) behind
// an interface with no Qt in it. Its one implementation lives in the module
// pelmark-drawing.so, which a run loads only when it draws: runs that write
// only lists never load Qt's libraries and start in a few milliseconds.
#ifndef PELMARK_BATCH_DRAWINGMODULE_H_
#define PELMARK_BATCH_DRAWINGMODULE_H_

#include <memory>
#include <string>

#include "analysis/ChartDrawing.h"
#include "analysis/PairStore.h"
#include "drawing/ChartFormat.h"

namespace pelmark::batch {

class DrawingModule {
 public:
  virtual ~DrawingModule() = default;

  // RenderChart and MapChart of drawing/ChartImage.h.
  virtual bool RenderChart(const PairStore& store, const ChartView& view, ChartFormat format,
                           int width, int height, std::string* bytes) = 0;
  virtual bool MapChart(const PairStore& store, const ChartView& view, ChartFormat format,
                        int width, int height, ChartMapping* mapping) = 0;
  // A file built into the module by its resource name (":/report/..."):
  // false when there is none.
  virtual bool ReadResource(const std::string& name, std::string* bytes) = 0;
};

// Loads the module (beside the program in a build, in the library folder
// once installed) and starts Qt for it: on the offscreen platform unless
// the user chose one, with only Qt's critical messages on standard error.
// programName must outlive the module. Null, with the reason in *problem,
// when the module cannot be loaded. The module stays loaded until the
// process ends.
std::unique_ptr<DrawingModule> LoadDrawingModule(char* programName, std::string* problem);

// The module for a run that may or may not draw: loaded at the first Get.
class DrawingOnDemand {
 public:
  explicit DrawingOnDemand(char* programName) : programName(programName) {}
  // The module; null, after saying why on standard error, when it cannot
  // be loaded.
  DrawingModule* Get();

 private:
  char* programName;
  std::unique_ptr<DrawingModule> module;
  bool tried = false;
};

// The module's one exported function, which LoadDrawingModule looks up:
// null when the module is not of this version (its types may differ).
using OpenDrawingModuleFunction = DrawingModule* (*)(char* programName, const char* version);
inline constexpr const char* OpenDrawingModuleName = "PelmarkOpenDrawingModule";

}  // namespace pelmark::batch

#endif  // PELMARK_BATCH_DRAWINGMODULE_H_
