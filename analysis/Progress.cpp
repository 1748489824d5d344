#include "analysis/Progress.h"

namespace {

ProgressSink* installedSink = nullptr;

}  // namespace

ProgressSink* SetProgressSink(ProgressSink* sink) {
  ProgressSink* previous = installedSink;
  installedSink = sink;
  return previous;
}

ProgressSink* CurrentProgressSink() { return installedSink; }
