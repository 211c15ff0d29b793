#pragma once
// Helpers of the settings tests.
#include <filesystem>
#include <string_view>

#include "test_support.hpp"

namespace corvane::testing {

// A file of the settings fixtures.
inline std::filesystem::path config_fixture(std::string_view name) {
  return source_dir() / "core/tests/fixtures/config" / name;
}

}  // namespace corvane::testing
