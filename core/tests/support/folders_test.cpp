#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <fmt/format.h>

#include "app_identity.hpp"
#include "platform/folders.hpp"
#include "test_support.hpp"

namespace folders_test {

namespace {

using corvane::testing::ScopedEnv;

TEST(Folders, XdgVariablesWinAndHomeIsTheFallback) {
  ScopedEnv home("HOME", "/home/tester");
  {
    ScopedEnv config("XDG_CONFIG_HOME", "/tmp/cfg");
    ScopedEnv data("XDG_DATA_HOME", "/tmp/data");
    EXPECT_EQ(corvane::roaming_app_data_dir(), "/tmp/cfg");
    EXPECT_EQ(corvane::local_app_data_dir(), "/tmp/data");
  }
  {
    ScopedEnv config("XDG_CONFIG_HOME", nullptr);
    ScopedEnv data("XDG_DATA_HOME", "relative/ignored");
    EXPECT_EQ(corvane::roaming_app_data_dir(), "/home/tester/.config");
    EXPECT_EQ(corvane::local_app_data_dir(), "/home/tester/.local/share");
  }
}

// An installed identity stays for the rest of the process and would change
// the folder and file names every later test sees: the install runs in a
// child process, which reports what it saw on its standard error.
TEST(AppIdentity, DefaultsUntilInstalledThenFixedForTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        auto shown = [](const corvane::AppIdentity& a) {
          return fmt::format("{}/{}/{}", a.short_name, a.display_name, a.version);
        };
        std::string seen = shown(corvane::app_identity());
        bool first = corvane::install_app_identity({"corvane-family", "Corvane Family", "0.21.0", {}, {}, {}, {}});
        bool second = corvane::install_app_identity({"other", "Other", "9", {}, {}, {}, {}});
        seen += fmt::format(" first:{} second:{} now:{}", first, second, shown(corvane::app_identity()));
        std::fputs(seen.c_str(), stderr);
        std::fflush(stderr);
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0),
      "corvane/Corvane/0.0.0 first:true second:false now:corvane-family/Corvane Family/0.21.0");
}

}  // namespace

}  // namespace folders_test
