// Processors without threads: the tasks of a call run one after another on the calling thread,
// the last first, so that a task that relies on another having run before it fails.
#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <vector>

#include "platform/processors.h"

namespace zelkam::testing {

class FakeProcessors final : public Processors {
 public:
  explicit FakeProcessors(int available = 1) : available_(available) {}
  void SetAvailable(int available) { available_ = available; }
  int Available() override { return available_; }
  void RunTogether(std::span<const std::function<void()>> tasks) override {
    calls_.push_back(tasks.size());
    for (std::size_t i = tasks.size(); i-- > 0;) tasks[i]();
  }
  // How many tasks each call ran, in order.
  const std::vector<std::size_t>& calls() const { return calls_; }

 private:
  int available_;
  std::vector<std::size_t> calls_;
};

}  // namespace zelkam::testing
