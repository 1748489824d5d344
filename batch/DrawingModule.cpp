// Finding and loading the drawing module.
#include "batch/DrawingModule.h"

#include <dlfcn.h>

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

namespace pelmark::batch {

namespace {

const char* const ModuleFileName = "pelmark-drawing.so";

// Where the module may be, first found first used: beside the program (a
// build tree), then the installed library folder, named from the program's
// folder so that the installed tree can be moved as a whole.
std::vector<std::filesystem::path> ModulePlaces() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return {};
  const std::filesystem::path folder = program.parent_path();
  return {folder / ModuleFileName,
          (folder / PELMARK_DRAWING_MODULE_FROM_PROGRAM / ModuleFileName).lexically_normal()};
}

}  // namespace

std::unique_ptr<DrawingModule> LoadDrawingModule(char* programName, std::string* problem) {
  const std::vector<std::filesystem::path> places = ModulePlaces();
  for (const std::filesystem::path& place : places) {
    std::error_code error;
    if (!std::filesystem::exists(place, error)) continue;
    // Never closed: Qt, once started, stays until the process ends.
    void* module = dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
      *problem = dlerror();
      return nullptr;
    }
    auto open = reinterpret_cast<OpenDrawingModuleFunction>(dlsym(module, OpenDrawingModuleName));
    if (open == nullptr) {
      *problem = place.string() + " is not Pelmark's drawing module";
      return nullptr;
    }
    std::unique_ptr<DrawingModule> drawing(open(programName, PELMARK_VERSION));
    if (!drawing) *problem = place.string() + " is not of Pelmark " + PELMARK_VERSION;
    return drawing;
  }
  *problem = std::string(ModuleFileName) + " is missing";
  if (!places.empty()) *problem += ": looked for it in " + places[0].parent_path().string() +
                                   " and " + places[1].parent_path().string();
  return nullptr;
}

DrawingModule* DrawingOnDemand::Get() {
  if (tried) return module.get();
  tried = true;
  std::string problem;
  module = LoadDrawingModule(programName, &problem);
  if (!module) {
    std::fprintf(stderr, "pelmark-batch: the drawing module could not be loaded: %s\n",
                 problem.c_str());
    std::fflush(stderr);
  }
  return module.get();
}

}  // namespace pelmark::batch
