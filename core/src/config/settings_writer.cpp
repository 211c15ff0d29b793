/*
 * Turns settings records into TOML text, the reverse of the reader and driven by the same field
 * lists. record_table walks a record's fields, drops those left_out names and passes the others to
 * write_value, which picks the TOML form by C++ type and recurses into lists, maps and nested
 * records. The first value that has no TOML form fails the whole write, so the caller gets either
 * complete text or an error.
 */
#include "config/settings_writer.hpp"

#include <charconv>
#include <cmath>
#include <limits>
#include <map>
#include <vector>

#include <fmt/format.h>

#include "config/settings_fields.hpp"
#include "text.hpp"

namespace corvane {

namespace fs = std::filesystem;

namespace {

constexpr std::uint64_t kLargestTomlInteger = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());

// A float goes out as the shortest text that reads back to the same float
// ("0.7"), not as the exact double it widens to (0.699999988079071): that
// text, read as a double, is the value written.
TomlValue float_value(float value) {
  // Infinity and NaN have no shortest decimal digits, so they are widened as they are.
  if (!std::isfinite(value)) return TomlValue(static_cast<double>(value));
  const std::string text = fmt::format("{}", value);
  // Holds the plain widened value first, because from_chars leaves its target untouched when it
  // cannot parse the text.
  double wide = static_cast<double>(value);
  std::from_chars(text.data(), text.data() + text.size(), wide);
  return TomlValue(wide);
}

Result<TomlValue> path_value(const fs::path& p) {
  // The failure travels up to serialize_app_config, so one such path stops the whole save before
  // the file is touched.
  if (!text::is_valid_utf8(p.native())) return fail("path contains invalid UTF-8 characters");
  return TomlValue(p.native());
}

Result<TomlValue> u64_value(std::uint64_t v) {
  // Refused rather than cast: 9223372036854775808 would turn negative, and the reader rejects a
  // negative number for a u64 field.
  if (v > kLargestTomlInteger) return fail("out-of-range value for u64 type");
  return TomlValue(static_cast<std::int64_t>(v));
}

template <class T>
Result<TomlValue> write_value(const T& value);

template <class List>
Result<TomlValue> list_value(const List& list) {
  TomlArray out;
  for (const auto& item : list) {
    auto v = write_value(item);
    if (!v) return std::unexpected(v.error());
    out.push_back(std::move(*v));
  }
  return TomlValue(std::move(out));
}

template <class T>
Result<TomlValue> map_value(const std::map<std::string, T>& map) {
  TomlTable out;
  for (const auto& [key, item] : map) {
    auto v = write_value(item);
    if (!v) return std::unexpected(v.error());
    out.set(key, std::move(*v));
  }
  return TomlValue(std::move(out));
}

// A field is left out when its rule or its being unset says so.
template <class F>
bool left_out(const typename F::Type& value) {
  using settings::Rule;
  // NeverWritten comes first and wins even over a field that holds a value. Skipping unset
  // optionals here is what allows write_value to dereference them.
  if constexpr (F::rule == Rule::NeverWritten) return true;
  else if constexpr (F::rule == Rule::OmitWhenEmpty) return value.empty();
  else if constexpr (settings::is_a<typename F::Type, std::optional>) return !value.has_value();
  else return false;
}

template <settings::HasFields R>
Result<TomlTable> record_table(const R& record) {
  TomlTable out;
  auto written = settings::for_each_field<R>([&](auto field, std::size_t) -> Status {
    const auto& value = record.*field.member;
    if (left_out<decltype(field)>(value)) return {};
    auto v = write_value(value);
    if (!v) return std::unexpected(v.error());
    out.set(std::string(field.key), std::move(*v));
    return {};
  });
  if (!written) return std::unexpected(written.error());
  return out;
}

// uint64_t is matched before the general integer branch because it alone can exceed the signed
// 64-bit range; u32's 4294967295 fits easily. The optional branch dereferences without a check, so
// the value must be set.
template <class T>
Result<TomlValue> write_value(const T& value) {
  if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, std::string> || std::is_same_v<T, TomlValue>)
    return TomlValue(value);
  else if constexpr (std::is_same_v<T, fs::path>) return path_value(value);
  else if constexpr (std::is_same_v<T, float>) return float_value(value);
  else if constexpr (std::is_same_v<T, std::uint64_t>) return u64_value(value);
  else if constexpr (std::is_integral_v<T>) return TomlValue(static_cast<std::int64_t>(value));
  else if constexpr (std::is_enum_v<T>) return TomlValue(std::string(choice_word(value)));
  else if constexpr (settings::is_a<T, std::optional>) return write_value(*value);
  else if constexpr (settings::is_a<T, std::pair>)
    return TomlValue(TomlArray{TomlValue(value.first), TomlValue(value.second)});
  else if constexpr (settings::is_a<T, std::vector>) return list_value(value);
  else if constexpr (settings::is_a<T, std::map>) return map_value(value);
  else {
    auto table = record_table(value);
    if (!table) return std::unexpected(table.error());
    return TomlValue(std::move(*table));
  }
}

}  // namespace

Status write_life_story_config(const LifeStoryConfig& c, TomlTable& into) {
  auto t = record_table(c);
  if (!t) return std::unexpected(t.error());
  // Set only once the record is complete, so a failure leaves the caller's table as it was.
  into.set("life_story", TomlValue(std::move(*t)));
  return {};
}

// Only builds the text and writes no file, so a failure here costs nothing on disk.
Result<std::string> serialize_app_config(const AppConfig& c) {
  auto doc = record_table(c);
  if (!doc) return std::unexpected(doc.error());
  return write_toml_document(*doc);
}

}  // namespace corvane
