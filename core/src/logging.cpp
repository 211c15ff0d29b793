#include "logging.hpp"

#include <algorithm>
#include <atomic>
#include <mutex>

namespace corvane::log {

namespace {

struct Sinks {
  std::mutex mutex;
  std::vector<std::function<void(const Record&)>*> captures;
};

Sinks& sinks() {
  static Sinks s;
  return s;
}

std::atomic<int> g_capture_count{0};

}  // namespace

struct Capture::Impl {
  mutable std::mutex mutex;
  std::vector<Record> records;
  std::function<void(const Record&)> sink;
};

Capture::Capture() : impl_(new Impl) {
  impl_->sink = [impl = impl_](const Record& r) {
    std::lock_guard lock(impl->mutex);
    impl->records.push_back(r);
  };
  std::lock_guard lock(sinks().mutex);
  sinks().captures.push_back(&impl_->sink);
  g_capture_count.fetch_add(1);
}

Capture::~Capture() {
  {
    std::lock_guard lock(sinks().mutex);
    auto& v = sinks().captures;
    v.erase(std::remove(v.begin(), v.end(), &impl_->sink), v.end());
    g_capture_count.fetch_sub(1);
  }
  delete impl_;
}

std::vector<Record> Capture::records() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->records;
}

std::size_t Capture::count(Level level, std::string_view part) const {
  std::lock_guard lock(impl_->mutex);
  return static_cast<std::size_t>(std::count_if(impl_->records.begin(), impl_->records.end(), [&](const Record& r) {
    return r.level == level && r.message.find(part) != std::string::npos;
  }));
}

bool enabled(Level level) {
  if (level == Level::Off) return false;
  return g_capture_count.load(std::memory_order_relaxed) > 0;
}

void write(Level level, std::string_view target, std::string message, const char* file, int line) {
  Record r{level, std::string(target), std::move(message), file, line};
  std::lock_guard lock(sinks().mutex);
  for (auto* sink : sinks().captures) (*sink)(r);
}

}  // namespace corvane::log
