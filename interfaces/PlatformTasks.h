// One of the few calls whose meaning is fixed but whose implementation differs between Windows and
// the other systems the project builds on: tasks on the system's worker threads.
#pragma once

#include <cstddef>
#include <vector>

namespace Tallyrook::Platform {

// Tasks that run at once on the system's worker threads: on Windows its thread pool (where the
// standard asynchronous facility of Microsoft's library runs them), elsewhere one thread each
// from the standard asynchronous facility. Every task is submitted before the constructor
// returns; none is deferred until waited for. The module stays loaded while a task runs.
// Never to be used inside DllMain, which must not wait for other threads.
class TaskBatch {
 public:
  using Run = void (*)(void* context, std::size_t index) noexcept;

  // Submits run(context, i) for every i below `count`. Throws when the system cannot take a
  // task, after waiting for those it took.
  TaskBatch(std::size_t count, Run run, void* context);
  // Waits for every task.
  ~TaskBatch();
  TaskBatch(const TaskBatch&) = delete;
  TaskBatch& operator=(const TaskBatch&) = delete;

  // Returns once task `index` has finished.
  void Wait(std::size_t index);

  struct Task;  // each platform's own

 private:
  std::vector<Task> tasks_;
};

}  // namespace Tallyrook::Platform
