#include "analysis/ParallelWork.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace pelmark {

int ThreadCount(int requested) {
  if (requested > 0) return requested;
  unsigned cores = std::thread::hardware_concurrency();
  return cores > 0 ? static_cast<int>(cores) : 1;
}

void RunTasks(int threads, int64_t count, const std::function<void(int64_t)>& task,
              const std::function<void()>& afterTask) {
  std::atomic<int64_t> next{0};
  // A task that throws (out of memory, say) stops the handing out of
  // tasks; the first exception is thrown again in the caller once every
  // thread has stopped, instead of ending the process from a thread.
  std::mutex failureLock;
  std::exception_ptr failure;
  auto work = [&](bool caller) {
    try {
      for (int64_t i = next++; i < count; i = next++) {
        task(i);
        if (caller && afterTask) afterTask();
      }
    } catch (...) {
      next = count;
      std::lock_guard<std::mutex> hold(failureLock);
      if (!failure) failure = std::current_exception();
    }
  };
  const int64_t helpers = std::min<int64_t>(threads, count) - 1;
  std::vector<std::thread> pool;
  for (int64_t t = 0; t < helpers; t++) pool.emplace_back(work, false);
  work(true);
  for (std::thread& thread : pool) thread.join();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace pelmark
