#pragma once
// Shared set-up of the date tests: the date words and month names of the
// five languages from small fixture tables, and locale tables for display.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "dates/imprecise_date.hpp"
#include "i18n/date_words.hpp"
#include "i18n/locale.hpp"
#include "test_support.hpp"

namespace corvane::testing_support {

inline std::filesystem::path date_fixture_dir() {
  return corvane::testing::source_dir() / "core" / "tests" / "fixtures" / "dates";
}

inline std::filesystem::path calendar_fixture_dir() { return date_fixture_dir().parent_path() / "calendar"; }

inline std::string read_fixture(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline const std::map<std::string, std::string>& fixture_documents() {
  static const std::map<std::string, std::string> docs = [] {
    std::map<std::string, std::string> m;
    for (const char* code : {"en", "pl", "de", "fr", "es"}) {
      m[code] = read_fixture(date_fixture_dir() / (std::string("locale_") + code + ".toml"));
    }
    return m;
  }();
  return docs;
}

inline LocaleTable fixture_locale_table(std::string_view code) {
  return build_locale_table(code, [](std::string_view c) -> std::optional<std::string_view> {
    const auto& docs = fixture_documents();
    auto it = docs.find(std::string(c));
    if (it == docs.end()) return std::nullopt;
    return std::string_view(it->second);
  });
}

// Installs the five languages' date words once per test process.
inline void install_fixture_date_words() {
  static std::once_flag once;
  std::call_once(once, [] {
    std::vector<LocaleTable> tables;
    for (const char* code : {"en", "pl", "de", "fr", "es"}) tables.push_back(fixture_locale_table(code));
    replace_date_vocabulary(build_date_qualifier_words(tables));
  });
}

}  // namespace corvane::testing_support
