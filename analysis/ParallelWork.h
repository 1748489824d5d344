// ParallelWork: runs numbered tasks on several threads. Each task runs
// exactly once; tasks are handed out in increasing order as threads come
// free, so what a task writes must not depend on which thread ran it.
#ifndef PELMARK_ANALYSIS_PARALLELWORK_H_
#define PELMARK_ANALYSIS_PARALLELWORK_H_

#include <cstdint>
#include <functional>

namespace pelmark {

// The number of threads to use: requested when positive, otherwise one per
// core the machine reports (at least 1).
int ThreadCount(int requested);

// Runs task(i) for every i in [0, count) on `threads` threads, the calling
// thread among them, and returns when all have finished. The calling
// thread calls afterTask (when given) after each task it ran, so progress
// can be shown from the thread that owns the display. When a task throws,
// no further tasks start and the first exception is thrown again here once
// every thread has stopped.
void RunTasks(int threads, int64_t count, const std::function<void(int64_t)>& task,
              const std::function<void()>& afterTask = nullptr);

}  // namespace pelmark

#endif  // PELMARK_ANALYSIS_PARALLELWORK_H_
