#pragma once
// The process-wide log facade. Every record carries a level, a target (the
// module path, e.g. "corvane_core::vault::atomic"), a source location and
// the formatted message. The file logger and the panic hook live in
// logging.cpp; tests capture records with log::Capture.
#include <cstdint>
#include <filesystem>
#include <functional>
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

// True when a record of this level would be written anywhere (a file
// logger or a capture). Cheap; the macros call it before formatting.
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

}  // namespace corvane::log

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
