/*
 * Reads and raises dotted version texts on top of one strict decimal parser. Raising is forgiving
 * and puts defaults in place of missing or unreadable parts, while parsing gives nothing unless
 * the whole text fits.
 */
#include "vault/version_text.hpp"

#include <charconv>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include <fmt/format.h>

#include "text.hpp"

namespace corvane {

namespace {

// A number above 4294967295 counts as unreadable instead of being cut down to 32 bits.
std::optional<std::uint32_t> read_part(std::string_view piece) {
  auto value = parse_unsigned_decimal(piece);
  if (!value || *value > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  return static_cast<std::uint32_t>(*value);
}

}  // namespace

std::optional<std::uint64_t> parse_unsigned_decimal(std::string_view piece) {
  // from_chars accepts no plus sign, so one is taken off here; a second one fails the digit check.
  if (piece.starts_with('+')) piece.remove_prefix(1);
  if (piece.empty()) return std::nullopt;
  for (char c : piece)
    if (c < '0' || c > '9') return std::nullopt;
  std::uint64_t value = 0;
  auto [end, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
  if (ec != std::errc() || end != piece.data() + piece.size()) return std::nullopt;
  return value;
}

std::string bump_version_text(std::string_view current, bool raise_minor) {
  std::string_view rest = text::trim(current);
  std::vector<std::string_view> pieces;
  while (pieces.size() < 3) {
    auto dot = rest.find('.');
    pieces.push_back(rest.substr(0, dot));
    if (dot == std::string_view::npos) break;
    rest.remove_prefix(dot + 1);
  }
  auto part = [&](std::size_t i) -> std::optional<std::uint32_t> {
    return i < pieces.size() ? read_part(pieces[i]) : std::nullopt;
  };
  std::uint32_t major = part(0).value_or(0);
  if (major == 0) major = 1;
  std::uint32_t minor = part(1).value_or(0);
  std::uint32_t patch = part(2).value_or(0);
  if (raise_minor) return fmt::format("{}.{}.0", major, static_cast<std::uint32_t>(minor + 1u));
  return fmt::format("{}.{}.{}", major, minor, static_cast<std::uint32_t>(patch + 1u));
}

std::optional<ParsedVersion> parse_version_text(std::string_view text) {
  std::string_view trimmed = text::trim(text);
  ParsedVersion version;
  std::string_view core = trimmed;
  // The pre-release part goes first, so that its own dots, as in "1.2.3-rc.1", are not counted
  // below.
  if (auto dash = trimmed.find('-'); dash != std::string_view::npos) {
    core = trimmed.substr(0, dash);
    version.is_release = false;
    version.pre_release = std::string(trimmed.substr(dash + 1));
  }
  std::uint64_t* parts[] = {&version.major, &version.minor, &version.patch};
  for (std::size_t i = 0; i < 3; ++i) {
    auto dot = core.find('.');
    bool last = i == 2;
    if (last != (dot == std::string_view::npos)) return std::nullopt;
    auto number = parse_unsigned_decimal(core.substr(0, dot));
    if (!number) return std::nullopt;
    *parts[i] = *number;
    if (!last) core.remove_prefix(dot + 1);
  }
  return version;
}

}  // namespace corvane
