#pragma once
// The windowed program from start to exit.

namespace corvane::desktop {

// Start-up, the window, shut-down. The exit status: 0 after a normal run,
// 1 when the window could not be created or run.
int run_program();

// A test switch, never set by users: the program ends through
// std::terminate on its main thread before the window opens.
inline constexpr const char* kTerminateSwitch = "CORVANE_FAMILY_TEST_TERMINATE";

}  // namespace corvane::desktop
