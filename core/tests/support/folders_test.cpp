#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "app_identity.hpp"
#include "platform/folders.hpp"

namespace {

// Sets an environment variable for one scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) ::setenv(name, value, 1);
    else ::unsetenv(name);
  }
  ~ScopedEnv() {
    if (old_) ::setenv(name_, old_->c_str(), 1);
    else ::unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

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

TEST(AppIdentity, DefaultsUntilInstalledThenFixedForTheProcess) {
  // Other tests in this process may already have installed one.
  const auto& before = corvane::app_identity();
  if (before.short_name == "corvane") {
    EXPECT_EQ(before.display_name, "Corvane");
    EXPECT_EQ(before.version, "0.0.0");
  }
  corvane::install_app_identity({"corvane-family", "Corvane Family", "0.21.0"});
  auto installed = corvane::app_identity();
  EXPECT_FALSE(corvane::install_app_identity({"other", "Other", "9"}));
  EXPECT_EQ(corvane::app_identity().short_name, installed.short_name);
  EXPECT_EQ(corvane::app_identity().version, installed.version);
}

}  // namespace
