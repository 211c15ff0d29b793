// Starts the headless platform once, on the main thread, before any test runs.
#include <gtest/gtest.h>

#include <cstdlib>

#include "tk/platform.hpp"

namespace {
class PlatformEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    tk::init_platform(true);
  }
};
const auto* const kEnv = ::testing::AddGlobalTestEnvironment(new PlatformEnvironment);
}  // namespace
