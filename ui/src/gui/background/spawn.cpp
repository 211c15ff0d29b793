#include "gui/background/spawn.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <memory>

#include <fmt/format.h>

#include "gui/app/job_token.hpp"
#include "gui/app/status.hpp"
#include "gui/app/messages/vault.hpp"
#include "logging.hpp"

namespace corvane::ui {

namespace {

constexpr const char* kSpawnLog = "corvane_ui::gui::background";

std::uint64_t next_run_number() {
  static std::atomic<std::uint64_t> counter{1};
  return counter.fetch_add(1, std::memory_order_relaxed);
}

// The exception's own text, or nothing for a throw of another kind.
std::optional<std::string> current_exception_text() {
  try {
    throw;
  } catch (const std::exception& e) {
    return std::string(e.what());
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace

std::uint64_t next_job_slot_key() {
  static std::atomic<std::uint64_t> counter{1};
  return counter.fetch_add(1, std::memory_order_relaxed);
}

std::chrono::milliseconds job_retry_delay(std::uint32_t failures) {
  constexpr std::chrono::milliseconds first{2000}, longest{60000};
  if (failures == 0) return std::chrono::milliseconds{0};
  if (failures > 6) return longest;  // 2 s << 5 = 64 s already passes the cap
  return std::min(std::chrono::milliseconds(first.count() << (failures - 1)), longest);
}

std::string job_panic_text(std::uint64_t run, std::string_view what) {
  return fmt::format("task {} panicked with message \"{}\"", run, what);
}

std::string job_panic_text(std::uint64_t run) { return fmt::format("task {} panicked", run); }

namespace {

// Inside a catch handler: records the job's exception as a panic at its
// spawn site, logs the warning and gives the job's description of it.
std::string report_job_panic(std::uint64_t run, const std::string& site) {
  auto what = current_exception_text();
  record_panic(what ? *what : std::string("<non-standard exception>"), site);
  std::string description = what ? job_panic_text(run, *what) : job_panic_text(run);
  LOG_WARN(kSpawnLog, "background task panicked: {}", description);
  return description;
}

}  // namespace

tk::Task spawn_tk_job(std::function<tk::Message()> work, std::function<tk::Message(std::string)> on_crash,
                      std::source_location where) {
  const std::uint64_t run = next_run_number();
  std::string site = fmt::format("{}:{}:{}", where.file_name(), where.line(), where.column());
  auto crash = std::make_shared<std::function<tk::Message(std::string)>>(std::move(on_crash));
  keep_pass_recoveries_for_the_window();
  auto body = [run, site = std::move(site), work = std::move(work), crash]() -> tk::Message {
    try {
      return work();
    } catch (...) {
      return (*crash)(report_job_panic(run, site));
    }
  };
  // Reached only when the recording above throws in turn; the runtime
  // hands over the exception's text.
  auto failed = [run, crash](std::string text) -> tk::Message {
    std::string description = job_panic_text(run, text);
    LOG_WARN(kSpawnLog, "background task panicked: {}", description);
    return (*crash)(std::move(description));
  };
  return tk::Task::perform(std::move(body), std::move(failed));
}

tk::Task spawn_tk_progress_job(std::function<tk::Message(const ProgressSender&)> work,
                               std::function<tk::Message(std::string)> on_crash, std::source_location where) {
  const std::uint64_t run = next_run_number();
  std::string site = fmt::format("{}:{}:{}", where.file_name(), where.line(), where.column());
  keep_pass_recoveries_for_the_window();
  return tk::Task::stream([run, site = std::move(site), work = std::move(work),
                           on_crash = std::move(on_crash)](tk::Sink& sink) {
    const ProgressSender send = [&sink](std::uint8_t stage) {
      sink.send(msg(Message(m::RewriteProgress{static_cast<RewriteStage>(stage)})));
    };
    tk::Message completion;
    try {
      completion = work(send);
    } catch (...) {
      completion = on_crash(report_job_panic(run, site));
    }
    // Every stage went out before: the completion is the stream's last word.
    sink.send(std::move(completion));
  });
}

}  // namespace corvane::ui
