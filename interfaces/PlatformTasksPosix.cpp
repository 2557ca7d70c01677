#include "PlatformTasks.h"

#include <future>

namespace Tallyrook::Platform {

struct TaskBatch::Task {
  std::future<void> done;
};

TaskBatch::TaskBatch(std::size_t count, Run run, void* context) {
  tasks_.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    // Should a launch fail, the tasks already launched are waited for as tasks_ goes.
    tasks_.push_back({std::async(std::launch::async, [run, context, i] { run(context, i); })});
  }
}

TaskBatch::~TaskBatch() = default;  // each future of std::async waits for its task

void TaskBatch::Wait(std::size_t index) {
  tasks_[index].done.wait();
}

}  // namespace Tallyrook::Platform
