#pragma once
// What this build runs on, and the stack of the calling thread.
#include <string>
#include <string_view>

namespace corvane::platform {

// The operating system this build is for: "linux", "windows", "macos".
std::string_view build_os_name();
// The processor architecture this build is for: "x86_64", "aarch64", ...
std::string_view build_arch_name();

// The calling thread's stack, one numbered frame per line.
std::string capture_backtrace();

}  // namespace corvane::platform
