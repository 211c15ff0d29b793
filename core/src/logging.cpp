/*
 * Sends log records to one file and to in-memory captures, and turns a panic or an unhandled
 * exception into a crash file in the log's folder. A record first passes enabled(), which reads
 * only an atomic; write() then formats it outside the lock and hands it to the sinks under it.
 * Captures and file share one Sinks object, and a change to it must end in
 * update_max_level_locked() under the same lock, or the atomics go stale. init_logging() rotates
 * the log before opening it, and panic() leaves a crash file only once install_panic_hook() has
 * run.
 */
#include "logging.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <mutex>

#include "app_identity.hpp"
#include "platform/build_info.hpp"
#include "platform/file_ops.hpp"
#include "platform/folders.hpp"
#include "text.hpp"

namespace corvane::log {

namespace {

struct Sinks {
  std::mutex mutex;  // guards everything below and every line written
  // Points at functions owned by live Capture objects; a capture takes its entry out before it
  // frees the function.
  std::vector<std::function<void(const Record&)>*> captures;
  std::FILE* file = nullptr;
  bool installed = false;
  Level file_level = Level::Off;
};

// Built at first use, so logging from another file's static initialiser finds it ready.
Sinks& sinks() {
  static Sinks s;
  return s;
}

// The highest level any sink takes; enabled() reads only this.
std::atomic<std::uint8_t> g_max_level{0};
// The file logger's level (Off without a file), readable outside the lock.
std::atomic<std::uint8_t> g_file_level{0};

// The caller holds the sinks' mutex. With a file at Warn and one capture, g_file_level becomes
// Warn and g_max_level Trace, so Debug records are built for the capture but not formatted for the
// file.
void update_max_level_locked() {
  auto& s = sinks();
  Level max = s.file ? s.file_level : Level::Off;
  g_file_level.store(static_cast<std::uint8_t>(max), std::memory_order_relaxed);
  if (!s.captures.empty()) max = Level::Trace;
  g_max_level.store(static_cast<std::uint8_t>(max), std::memory_order_relaxed);
}

// Numbers count from 1 in the order in which threads first ask, which is when they first format a
// line for the file; they are not the system's thread ids.
std::uint64_t thread_number() {
  static std::atomic<std::uint64_t> next{1};
  thread_local std::uint64_t mine = next.fetch_add(1, std::memory_order_relaxed);
  return mine;
}

std::string_view level_word(Level level) {
  switch (level) {
    case Level::Error: return "ERROR";
    case Level::Warn: return "WARN";
    case Level::Info: return "INFO";
    case Level::Debug: return "DEBUG";
    case Level::Trace: return "TRACE";
    case Level::Off: break;
  }
  return "OFF";
}

bool is_silenced(std::string_view target) {
  for (auto prefix : silenced_target_prefixes())
    if (target.starts_with(prefix)) return true;
  return false;
}

}  // namespace

// Lives on the heap so that the address of `sink` stays fixed while the shared list points at it.
// This mutex is taken inside the sinks' mutex during a write, so code holding it must not log.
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
  update_max_level_locked();
}

// Unregistering needs the sinks' mutex, which write() holds while it calls the captures. Once it
// is released no thread can still be inside this sink, so the delete can follow.
Capture::~Capture() {
  {
    std::lock_guard lock(sinks().mutex);
    auto& v = sinks().captures;
    v.erase(std::remove(v.begin(), v.end(), &impl_->sink), v.end());
    update_max_level_locked();
  }
  delete impl_;
}

std::vector<Record> Capture::records() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->records;
}

// Matches the level exactly, not "at least"; an empty `part` counts every record of that level.
std::size_t Capture::count(Level level, std::string_view part) const {
  std::lock_guard lock(impl_->mutex);
  return static_cast<std::size_t>(std::count_if(impl_->records.begin(), impl_->records.end(), [&](const Record& r) {
    return r.level == level && r.message.find(part) != std::string::npos;
  }));
}

// Off needs its own test: as the lowest level it would otherwise pass the comparison even with no
// sink at all.
bool enabled(Level level) {
  return level != Level::Off &&
         static_cast<std::uint8_t>(level) <= g_max_level.load(std::memory_order_relaxed);
}

void write(Level level, std::string_view target, std::string message, const char* file, int line) {
  if (!enabled(level)) return;
  Record r{level, std::string(target), std::move(message), file, line};
  auto& s = sinks();
  const bool to_file = static_cast<std::uint8_t>(level) <= g_file_level.load(std::memory_order_relaxed);
  std::string formatted;  // formatted outside the lock; the file is checked again under it
  // Silencing concerns the file alone: `formatted` stays empty, and captures still receive the
  // record.
  if (to_file && !is_silenced(target)) {
    auto now = std::chrono::system_clock::now();
    auto secs = std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count();
    formatted = format_line(r, secs, thread_number());
  }
  std::lock_guard lock(s.mutex);
  // The sinks run under a mutex that is not recursive, so a sink that logged would lock it a
  // second time.
  for (auto* sink : s.captures) (*sink)(r);
  // The level is tested again because the file may have been closed or reopened at another level
  // since the unlocked look.
  if (s.file && !formatted.empty() && level <= s.file_level) {
    // A failed write loses the line; logging goes on.
    std::fwrite(formatted.data(), 1, formatted.size(), s.file);
    // Flushed line by line, since the panic path ends in abort(), which need not write out
    // buffered text.
    std::fflush(s.file);
  }
}

// Unset or unknown values give Info, and ASCII case is ignored: "WARN" gives Warn, "verbose" gives
// Info.
Level level_from_setting(std::optional<std::string_view> value) {
  if (!value) return Level::Info;
  std::string lower;
  for (char c : *value) lower += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  if (lower == "off") return Level::Off;
  if (lower == "error") return Level::Error;
  if (lower == "warn") return Level::Warn;
  if (lower == "info") return Level::Info;
  if (lower == "debug") return Level::Debug;
  if (lower == "trace") return Level::Trace;
  return Level::Info;
}

// For example "my-app" becomes "MY_APP_LOG"; digits and other characters pass unchanged.
std::string level_variable_name(std::string_view program_name) {
  std::string out;
  for (char c : program_name) {
    if (c == '-') out += '_';
    else if (c >= 'a' && c <= 'z') out += static_cast<char>(c - 'a' + 'A');
    else out += c;
  }
  return out + "_LOG";
}

std::span<const std::string_view> silenced_target_prefixes() {
  // Static storage keeps the returned span valid after the call. Matching is by plain prefix, so
  // "qt.qpa" also covers "qt.qpa.input".
  static constexpr std::string_view kPrefixes[] = {
      "qt.qpa",      // the window-system layer
      "tk::qt",      // the toolkit's binding to it
      "qt.dbus",     // the desktop-bus client
      "qt.portal",   // the desktop-portal client
      "tracing::span",  // span records of the tracing facility
  };
  return kPrefixes;
}

std::string format_line(const Record& r, std::int64_t unix_seconds, std::uint64_t thread) {
  std::int64_t of_day = unix_seconds % 86400;
  // The remainder of a negative time is negative in C++: -1 becomes 86399 and prints as 23:59:59.
  // The time of day is in UTC.
  if (of_day < 0) of_day += 86400;
  std::string line = fmt::format("{:02}:{:02}:{:02} [{}] ", of_day / 3600, (of_day / 60) % 60, of_day % 60,
                                 level_word(r.level));
  if (r.level == Level::Debug || r.level == Level::Trace) line += fmt::format("({}) {}: ", thread, r.target);
  if (r.level == Level::Trace) {
    std::string_view file = r.file ? std::string_view(r.file) : std::string_view("<unknown>");
    if (r.line > 0) line += fmt::format("[{}:{}] ", file, r.line);
    else line += fmt::format("[{}:<unknown>] ", file);
  }
  line += r.message;
  line += '\n';
  return line;
}

}  // namespace corvane::log

namespace corvane {

namespace fs = std::filesystem;

namespace {

constexpr const char* kLoggingLog = "corvane_core::logging";
constexpr std::uintmax_t kRotateAbove = 1'000'000;
constexpr std::size_t kTailLines = 50;

std::atomic<bool> g_hook_installed{false};
std::terminate_handler g_previous_terminate = nullptr;

std::int64_t now_unix_seconds() {
  auto secs = std::chrono::duration_cast<std::chrono::seconds>(
                  std::chrono::system_clock::now().time_since_epoch())
                  .count();
  // A clock set before 1970 counts as 0, which keeps a minus sign out of the crash file names.
  return secs < 0 ? 0 : secs;
}

void terminate_handler() {
  std::string message = "<non-string panic payload>";
  if (auto current = std::current_exception()) {
    // Rethrowing is the way to learn the type of the current exception; a type not caught by name
    // keeps the placeholder message.
    try {
      std::rethrow_exception(current);
    } catch (const std::exception& e) {
      message = e.what();
    } catch (const std::string& s) {
      message = s;
    } catch (const char* s) {
      message = s ? s : "";
    } catch (...) {
    }
  } else {
    message = "terminate called without an active exception";
  }
  record_panic(message, "<unknown>");
  if (g_previous_terminate) g_previous_terminate();
  std::abort();
}

}  // namespace

fs::path logs_dir() { return platform::roaming_app_data_dir() / app_identity().short_name / "logs"; }

fs::path log_file_path() { return logs_dir() / (app_identity().short_name + ".log"); }

bool rotate_log_file(const fs::path& log_file) {
  std::error_code ec;
  auto size = fs::file_size(log_file, ec);
  // A missing or unreadable file is left alone, as is one of exactly 1,000,000 bytes.
  if (ec || size <= kRotateAbove) return false;
  fs::path older = log_file;
  // += appends to the name itself ("x.log" to "x.log.1"), where /= would add a path component.
  older += ".1";
  return static_cast<bool>(platform::replace_file(log_file, older));
}

void init_file_logging(const fs::path& log_file, log::Level level) {
  auto& s = log::sinks();
  {
    std::lock_guard lock(s.mutex);
    if (s.installed) return;
    // Set before the open is tried, so a failed open also counts as installed and later calls do
    // nothing until shutdown_logging().
    s.installed = true;
    s.file = platform::open_for_append(log_file);
    s.file_level = s.file ? level : log::Level::Off;
    log::update_max_level_locked();
  }
  // Logged after the lock is released, because write() takes the same mutex.
  const auto& id = app_identity();
  LOG_INFO(kLoggingLog, "{} v{} starting ({} / {})", id.display_name, id.version, platform::build_os_name(),
           platform::build_arch_name());
}

void init_logging() {
  {
    std::lock_guard lock(log::sinks().mutex);
    // Returns before the rotation below, which would otherwise move the log while it is open. The
    // lock ends here because init_file_logging() takes it again.
    if (log::sinks().installed) return;
  }
  const fs::path folder = logs_dir();
  std::error_code ec;
  fs::create_directories(folder, ec);
  const fs::path file = log_file_path();
  rotate_log_file(file);
  std::optional<std::string_view> setting;
  const char* raw = std::getenv(log::level_variable_name(app_identity().short_name).c_str());
  if (raw && text::is_valid_utf8(raw)) setting = raw;
  init_file_logging(file, log::level_from_setting(setting));
}

void shutdown_logging() {
  auto& s = log::sinks();
  std::lock_guard lock(s.mutex);
  if (s.file) std::fclose(s.file);
  s.file = nullptr;
  s.file_level = log::Level::Off;
  // Allows a later init to open a file again. Captures stay registered and keep receiving records.
  s.installed = false;
  log::update_max_level_locked();
}

std::string crash_record_text(std::string_view message, std::string_view location, std::string_view backtrace) {
  const auto& id = app_identity();
  return fmt::format("{} v{} crashed ({} / {})\npanic: {}\nat: {}\n\nbacktrace:\n{}", id.display_name, id.version,
                     platform::build_os_name(), platform::build_arch_name(), message, location, backtrace);
}

std::optional<fs::path> record_panic(std::string_view message, std::string_view location) {
  std::string text = crash_record_text(message, location, platform::capture_backtrace());
  LOG_ERROR(kLoggingLog, "PANIC at {}: {}", location, message);

  const std::int64_t seconds = now_unix_seconds();
  const fs::path folder = logs_dir();
  std::error_code ec;
  fs::create_directories(folder, ec);
  // A second record in the same second gets a suffix that sorts after the
  // first, so neither is lost and the newest still comes last.
  for (int n = 0; n < 1000; ++n) {
    // '.' sorts before '_', so crash-100.log comes before crash-100_001.log, and three digits keep
    // _010 after _009.
    fs::path path = folder / (n == 0 ? fmt::format("crash-{}.log", seconds) : fmt::format("crash-{}_{:03}.log", seconds, n));
    auto file = platform::NewFile::create(path);
    if (!file) {
      std::error_code exists_ec;
      // Only a taken name leads to the next suffix; other failures give up at once. symlink_status
      // does not follow links, so a link to nothing counts as taken too.
      if (fs::exists(fs::symlink_status(path, exists_ec))) continue;
      return std::nullopt;
    }
    if (!file->write_all(text)) return std::nullopt;
    return path;
  }
  return std::nullopt;
}

void install_panic_hook() {
  // Only the first call installs. A second would get terminate_handler back as the previous
  // handler, which would then call itself without end.
  if (g_hook_installed.exchange(true)) return;
  g_previous_terminate = std::set_terminate(terminate_handler);
}

void panic(std::string_view message, std::source_location location) {
  std::string where = fmt::format("{}:{}:{}", location.file_name(), location.line(), location.column());
  if (g_hook_installed.load()) record_panic(message, where);
  std::fputs(fmt::format("panic at {}: {}\n", where, message).c_str(), stderr);
  // abort() does not pass through the terminate handler, so one panic leaves one record.
  std::abort();
}

// A folder that cannot be opened gives an empty list, and an error midway keeps what was found so
// far. Sorting by path puts the oldest first while the seconds have equally many digits.
std::vector<fs::path> find_crash_records(const fs::path& folder) {
  std::vector<fs::path> out;
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return out;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    std::string name = it->path().filename().string();
    if (!text::is_valid_utf8(name)) continue;
    if (name.starts_with("crash-") && name.ends_with(".log")) out.push_back(it->path());
  }
  std::sort(out.begin(), out.end());
  return out;
}

std::string read_log_tail_of(const fs::path& file) {
  auto bytes = platform::read_file_bytes(file);
  if (!bytes || !text::is_valid_utf8(*bytes)) return {};
  std::vector<std::string_view> lines;
  std::string_view rest = *bytes;
  while (!rest.empty()) {
    auto end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    // Only a '\r' that belongs to a line end is dropped: "a\r\nb\r" gives "a" and "b\r".
    if (end != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    // Text ending in '\n' leaves through the loop condition instead, so no empty last line is
    // added.
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  std::size_t first = lines.size() > kTailLines ? lines.size() - kTailLines : 0;
  std::string out;
  for (std::size_t i = first; i < lines.size(); ++i) {
    if (i > first) out += '\n';
    out += lines[i];
  }
  return out;
}

std::string read_log_tail() { return read_log_tail_of(log_file_path()); }

}  // namespace corvane
