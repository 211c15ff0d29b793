/*
 * Runs two tables of version texts through the bump and the parser. The bump is forgiving: it
 * replaces what it cannot read and still gives three numbers. The parser is strict: without
 * exactly three numbers, and at most a part after a hyphen, it gives nothing.
 */
#include "vault/version_text.hpp"

#include <gtest/gtest.h>

namespace corvane::version_text_test {
namespace {

TEST(VersionTextBump, PatchAndMinor) {
  struct Case {
    std::string current;
    std::string patch;
    std::string minor;
  };
  // A major that is missing, unreadable or 0 becomes 1; such a minor or patch becomes 0 before the
  // step. So "1.2 .3" reads as 1, 0, 3 and gives 1.0.4. Parts have 32 bits: 4294967295 steps round
  // to 0, while 4294967296 does not fit and counts as unreadable.
  const Case cases[] = {
      {"1.4.2", "1.4.3", "1.5.0"},
      {"  2.0.9\t", "2.0.10", "2.1.0"},
      {"1.0.0.7", "1.0.1", "1.1.0"},
      {"0.3.1", "1.3.2", "1.4.0"},
      {"", "1.0.1", "1.1.0"},
      {"snapshot", "1.0.1", "1.1.0"},
      {"3", "3.0.1", "3.1.0"},
      {"3.x", "3.0.1", "3.1.0"},
      {"3.2.", "3.2.1", "3.3.0"},
      {"+4.1.1", "4.1.2", "4.2.0"},
      {"-4.1.1", "1.1.2", "1.2.0"},
      {"1.2 .3", "1.0.4", "1.1.0"},
      {"007.010.0009", "7.10.10", "7.11.0"},
      {"1.4294967295.4294967295", "1.4294967295.0", "1.0.0"},
      {"4294967296.1.1", "1.1.2", "1.2.0"},
      {"1.++2.3", "1.0.4", "1.1.0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(bump_version_text(c.current, false), c.patch) << c.current;
    EXPECT_EQ(bump_version_text(c.current, true), c.minor) << c.current;
  }
}

TEST(VersionTextParse, TableOfCases) {
  struct Case {
    std::string text;
    std::optional<ParsedVersion> parsed;
  };
  auto release = [](std::uint64_t a, std::uint64_t b, std::uint64_t c) {
    return ParsedVersion{a, b, c, true, ""};
  };
  auto pre = [](std::uint64_t a, std::uint64_t b, std::uint64_t c, std::string p) {
    return ParsedVersion{a, b, c, false, std::move(p)};
  };
  // The first hyphen ends the numbers, so rc-2 stays whole, and a bare hyphen at the end still
  // makes a pre-release. Numbers have 64 bits, and one too large is refused rather than wrapped.
  const Case cases[] = {
      {"0.21.0", release(0, 21, 0)},
      {" \t1.2.3\u3000", release(1, 2, 3)},
      {"1.2.3-beta.1", pre(1, 2, 3, "beta.1")},
      {"1.2.3-rc-2", pre(1, 2, 3, "rc-2")},
      {"1.2.3-", pre(1, 2, 3, "")},
      {"+1.2.3", release(1, 2, 3)},
      {"18446744073709551615.0.1", release(18446744073709551615u, 0, 1)},
      {"1.2", std::nullopt},
      {"1.2.3.4", std::nullopt},
      {"v1.2.3", std::nullopt},
      {"1..3", std::nullopt},
      {"1.x.3", std::nullopt},
      {"1.2.+", std::nullopt},
      {"1.-2.3", std::nullopt},
      {"1. 2.3", std::nullopt},
      {"18446744073709551616.0.0", std::nullopt},
      {"", std::nullopt},
      {"-beta", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_version_text(c.text), c.parsed) << c.text;
}

}  // namespace
}  // namespace corvane::version_text_test
