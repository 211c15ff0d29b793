#pragma once
// The process-wide log facade. Every record carries a level, a target (the
// module path, e.g. "corvane_core::vault::atomic"), a source location and
// the formatted message. Records go to the file logger (set up once by
// init_logging) and to every live log::Capture (tests).
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <source_location>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

namespace corvane::log {

enum class Level : std::uint8_t { Off = 0, Error = 1, Warn = 2, Info = 3, Debug = 4, Trace = 5 };

struct Record {
  Level level = Level::Info;
  std::string target;
  std::string message;
  const char* file = nullptr;  // may be null
  int line = 0;                // 0: unknown
};

// True when a record of this level would be written anywhere (the file
// logger or a capture). One atomic load; the macros call it before
// formatting.
bool enabled(Level level);
void write(Level level, std::string_view target, std::string message, const char* file = nullptr,
           int line = 0);

// Collects every record written while it lives, in all threads (tests).
class Capture {
 public:
  Capture();
  ~Capture();
  Capture(const Capture&) = delete;
  Capture& operator=(const Capture&) = delete;
  std::vector<Record> records() const;
  // Records of one level whose message contains `part`.
  std::size_t count(Level level, std::string_view part = {}) const;

 private:
  struct Impl;
  Impl* impl_;
};

// --- The file logger ---------------------------------------------------------

// The level a value of the <PROGRAM>_LOG variable selects: "off", "error",
// "warn", "info", "debug", "trace" in any ASCII case; anything else, or no
// value, gives Info.
Level level_from_setting(std::optional<std::string_view> value);

// The variable's name for a program name: upper case, "-" as "_", then
// "_LOG" ("corvane-family" -> "CORVANE_FAMILY_LOG").
std::string level_variable_name(std::string_view program_name);

// Target prefixes that never reach the log file, whatever the level: the
// chatty window-system, toolkit-binding, desktop-bus, desktop-portal and
// tracing-span sources.
std::span<const std::string_view> silenced_target_prefixes();

// One log line, "\n" included: "HH:MM:SS [LEVEL] " (UTC), then for DEBUG
// and TRACE "(<thread>) <target>: ", for TRACE "[<file>:<line>] ", then
// the message.
std::string format_line(const Record& record, std::int64_t unix_seconds, std::uint64_t thread_number);

}  // namespace corvane::log

namespace corvane {

// <roaming data folder>/<short name>/logs. Not created here.
std::filesystem::path logs_dir();
// logs_dir() / "<short name>.log".
std::filesystem::path log_file_path();

// Start-up set-up: creates the logs folder, moves a log file over
// 1,000,000 bytes aside to ".1", reads the level from <PROGRAM>_LOG, opens
// the file for appending and logs the start line. Never fails: on any
// problem file logging stays off. Only the first call in a process (since
// the last shutdown_logging) takes effect.
void init_logging();
// The same, with the log file and the level given (init_logging uses it).
void init_file_logging(const std::filesystem::path& log_file, log::Level level);
// Closes the log file; file logging is off afterwards.
void shutdown_logging();

// Moves `log_file` to "<name>.1" (replacing it) when it is larger than
// 1,000,000 bytes. Errors are ignored. True when it moved.
bool rotate_log_file(const std::filesystem::path& log_file);

// Installs the crash recorder as the std::terminate handler, keeping the
// handler that was in force and calling it after the record is written.
void install_panic_hook();

// Writes the crash record and the ERROR line for a panic: the message, the
// location ("file:line:column") and this thread's backtrace. Gives the
// record's path, or nothing when it could not be written.
std::optional<std::filesystem::path> record_panic(std::string_view message, std::string_view location);

// A programming error: records the panic (when the hook is installed) and
// ends the process.
[[noreturn]] void panic(std::string_view message,
                        std::source_location location = std::source_location::current());

// The text of a crash record (everything but the file name).
std::string crash_record_text(std::string_view message, std::string_view location,
                              std::string_view backtrace);

// The crash records in a folder: entries whose UTF-8 name begins with
// "crash-" and ends with ".log", sorted so that the newest comes last.
std::vector<std::filesystem::path> find_crash_records(const std::filesystem::path& folder);

// The last 50 lines of the log file joined with "\n"; "" when it cannot be
// read.
std::string read_log_tail();
// The same for any file (read_log_tail uses it).
std::string read_log_tail_of(const std::filesystem::path& file);

}  // namespace corvane

#define CORVANE_LOG(level, target, ...)                                                          \
  do {                                                                                           \
    if (::corvane::log::enabled(level))                                                          \
      ::corvane::log::write(level, target, ::fmt::format(__VA_ARGS__), __FILE__, __LINE__);      \
  } while (0)
#define LOG_ERROR(target, ...) CORVANE_LOG(::corvane::log::Level::Error, target, __VA_ARGS__)
#define LOG_WARN(target, ...) CORVANE_LOG(::corvane::log::Level::Warn, target, __VA_ARGS__)
#define LOG_INFO(target, ...) CORVANE_LOG(::corvane::log::Level::Info, target, __VA_ARGS__)
#define LOG_DEBUG(target, ...) CORVANE_LOG(::corvane::log::Level::Debug, target, __VA_ARGS__)
#define LOG_TRACE(target, ...) CORVANE_LOG(::corvane::log::Level::Trace, target, __VA_ARGS__)
