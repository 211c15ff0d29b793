/*
 * Names the target system and processor from the compiler's predefined macros, and turns the
 * calling thread's stack into text with CaptureStackBackTrace on Windows and backtrace elsewhere.
 */
#include "platform/build_info.hpp"

#include <fmt/format.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <cxxabi.h>
#include <execinfo.h>

#include <cstdlib>
#include <memory>
#endif

namespace corvane::platform {

std::string_view build_os_name() {
#if defined(_WIN32)
  return "windows";
#elif defined(__APPLE__)
  return "macos";
#elif defined(__linux__)
  return "linux";
#else
  return "unknown";
#endif
}

std::string_view build_arch_name() {
#if defined(__x86_64__) || defined(_M_X64)
  return "x86_64";
#elif defined(__aarch64__) || defined(_M_ARM64)
  return "aarch64";
#elif defined(__i386__) || defined(_M_IX86)
  return "x86";
#elif defined(__arm__)
  return "arm";
#elif defined(__riscv) && __riscv_xlen == 64
  return "riscv64";
#else
  return "unknown";
#endif
}

#ifdef _WIN32

std::string capture_backtrace() {
  void* frames[64];
  // Skips one frame, this function, and keeps at most 64.
  USHORT n = CaptureStackBackTrace(1, 64, frames, nullptr);
  std::string out;
  for (USHORT i = 0; i < n; ++i) out += fmt::format("{:4}: {}\n", i, frames[i]);
  return out;
}

#else

namespace {
// "module(mangled+0x12) [0x...]" with the mangled name made readable.
std::string readable_frame(const char* raw) {
  std::string line(raw);
  auto open = line.find('(');
  // For "app(_Z3foov+0x12) [0x1]" open is 3 and plus is 11, so the 7 characters between them are
  // the name and the result is "app(foo()+0x12) [0x1]". A frame without a name, "app(+0x12)", is
  // returned as it came.
  auto plus = line.find('+', open == std::string::npos ? 0 : open);
  if (open == std::string::npos || plus == std::string::npos || plus == open + 1) return line;
  std::string mangled = line.substr(open + 1, plus - open - 1);
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> demangled(
      abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status), std::free);
  // Plain C names such as main do not demangle and keep their raw line.
  if (status != 0 || !demangled) return line;
  return line.substr(0, open + 1) + demangled.get() + line.substr(plus);
}
}  // namespace

std::string capture_backtrace() {
  void* frames[64];
  int n = ::backtrace(frames, 64);
  // The strings live in the same block as the array, so one free releases everything.
  std::unique_ptr<char*, void (*)(void*)> symbols(::backtrace_symbols(frames, n), std::free);
  std::string out;
  // Frame 0 is this function.
  for (int i = 1; i < n; ++i) {
    out += fmt::format("{:4}: {}\n", i - 1, symbols ? readable_frame(symbols.get()[i]) : fmt::format("{}", frames[i]));
  }
  return out;
}

#endif

}  // namespace corvane::platform
