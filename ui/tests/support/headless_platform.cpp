// The tests that render views need the toolkit's platform, offscreen; one
// environment for the whole test program.
#include <gtest/gtest.h>

#include "tk/platform.hpp"

namespace {

class HeadlessPlatform : public ::testing::Environment {
 public:
  void SetUp() override { tk::init_platform(true); }
};

const auto* const kPlatform = ::testing::AddGlobalTestEnvironment(new HeadlessPlatform);

}  // namespace
