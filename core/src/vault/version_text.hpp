#pragma once
// Version texts: three dotted numbers, as history snapshots and the update
// check use them.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace corvane {

// The next version after `current`: the middle number raised (and the last
// reset) when `raise_minor`, else the last number raised. Never fails:
// unreadable parts read as 0, a major of 0 or none as 1.
std::string bump_version_text(std::string_view current, bool raise_minor);

// An optional "+" and ASCII digits, nothing else, within 64 bits (the
// numbers of version texts and of the place tables).
std::optional<std::uint64_t> parse_unsigned_decimal(std::string_view text);

struct ParsedVersion {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  bool is_release = true;   // no "-" part
  std::string pre_release;  // the text after the first "-", as written
  bool operator==(const ParsedVersion&) const = default;
};

// "major.minor.patch" with an optional "-pre-release" (split at the first
// "-" only), white space around it ignored. Each number is an optional "+"
// and ASCII digits within 64 bits; anything else, or not exactly three
// numbers, gives nothing.
std::optional<ParsedVersion> parse_version_text(std::string_view text);

}  // namespace corvane
