#pragma once
// What the program does after its window has closed, whatever the run gave:
// an autosave commit of the most recently used vault, then a zip backup of
// it when one is due. Both work from config.toml alone and only log their
// failures.
#include <cstdint>

namespace corvane::desktop {

void autosave_on_exit();
// `now`: Unix seconds.
void backup_on_exit(std::uint64_t now);
// Both, in that order.
void run_shutdown_steps();

}  // namespace corvane::desktop
