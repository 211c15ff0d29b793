/*
 * Asks Windows or Linux for the current processor number; a failed Linux call and other systems
 * give none.
 */
#include "platform/cpu.hpp"

#ifdef _WIN32
#include <windows.h>
#else
#include <sched.h>
#endif

namespace corvane::platform {

std::optional<unsigned> current_cpu() {
#ifdef _WIN32
  return static_cast<unsigned>(GetCurrentProcessorNumber());
#elif defined(__linux__)
  const int cpu = ::sched_getcpu();
  if (cpu < 0) return std::nullopt;
  return static_cast<unsigned>(cpu);
#else
  return std::nullopt;
#endif
}

}  // namespace corvane::platform
