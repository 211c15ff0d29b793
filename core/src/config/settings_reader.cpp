/*
 * Turns TOML text, or an already parsed value, into typed settings records by walking each
 * record's field list at compile time. read_value picks a reader from the C++ type, read_field
 * lets a field's rule override that choice, and records, lists and maps call back into read_value
 * for what they hold. The key path grows on the way down so that an error can name where it arose;
 * errors return upward as Result values until a lenient field swaps them for a default record. No
 * state is kept between calls.
 */
#include "config/settings_reader.hpp"

#include <limits>
#include <map>
#include <vector>

#include <fmt/format.h>

#include "config/settings_fields.hpp"

namespace corvane {

namespace fs = std::filesystem;

namespace {

// --- Errors -------------------------------------------------------------------------

std::string join(std::string_view path, std::string_view key) {
  // At the top level the path is empty, and a bare key avoids a leading dot. Deeper down, path
  // `a[2]` and key `b` give `a[2].b`.
  return path.empty() ? std::string(key) : fmt::format("{}.{}", path, key);
}

std::string index_path(std::string_view path, std::size_t i) { return fmt::format("{}[{}]", path, i); }

std::unexpected<Error> type_error(const TomlValue& v, std::string_view expected, std::string_view path) {
  return fail(fmt::format("invalid type: {}, expected {} for key `{}`", toml_value_description(v), expected, path));
}

// For a value of the right kind but outside the range its field can hold; the wrong kind goes
// through type_error.
std::unexpected<Error> value_error(const TomlValue& v, std::string_view expected, std::string_view path) {
  return fail(fmt::format("invalid value: {}, expected {} for key `{}`", toml_value_description(v), expected, path));
}

// The path here is that of the enclosing record, not of the field, so it is empty for a field
// missing at the top level.
std::unexpected<Error> missing_field(std::string_view field, std::string_view path) {
  return fail(fmt::format("missing field `{}` for key `{}`", field, path));
}

// --- Plain values ---------------------------------------------------------------------------

Result<bool> read_bool(const TomlValue& v, std::string_view path) {
  if (!v.is_bool()) return type_error(v, "a boolean", path);
  return v.as_bool();
}

Result<std::string> read_string(const TomlValue& v, std::string_view path) {
  if (!v.is_string()) return type_error(v, "a string", path);
  return v.as_string();
}

Result<fs::path> read_path(const TomlValue& v, std::string_view path) {
  if (!v.is_string()) return type_error(v, "a path string", path);
  return fs::path(v.as_string());
}

// Named in errors as u8, u16, u32, u64 or i32.
template <class Int>
Result<Int> read_int(const TomlValue& v, std::string_view path) {
  // The name is built from the type itself: a two-byte unsigned Int gives "u16", a four-byte
  // signed one "i32".
  const std::string expected = fmt::format("{}{}", std::is_signed_v<Int> ? 'i' : 'u', 8 * sizeof(Int));
  if (!v.is_integer()) return type_error(v, expected, path);
  std::int64_t i = v.as_integer();
  if constexpr (std::is_unsigned_v<Int>) {
    // The sign is tested first because the cast would turn -1 into the largest 64-bit value, which
    // a u64 field would accept. For u16, 65535 passes and 65536 is refused.
    if (i < 0 || static_cast<std::uint64_t>(i) > std::numeric_limits<Int>::max()) return value_error(v, expected, path);
  } else {
    if (i < std::numeric_limits<Int>::min() || i > std::numeric_limits<Int>::max()) return value_error(v, expected, path);
  }
  return static_cast<Int>(i);
}

Result<float> read_f32(const TomlValue& v, std::string_view path) {
  // A whole number is accepted too, so a user may write 1 instead of 1.0.
  if (v.is_integer()) return static_cast<float>(v.as_integer());
  if (v.is_float()) return static_cast<float>(v.as_float());
  return type_error(v, "f32", path);
}

Result<std::pair<std::string, std::string>> read_pair(const TomlValue& v, std::string_view path) {
  if (!v.is_array()) return type_error(v, "a tuple of two strings", path);
  const auto& a = v.as_array();
  // Only a shorter array is refused; values after the second are not looked at.
  if (a.size() < 2) return fail(fmt::format("invalid length {}, expected a tuple of size 2 for key `{}`", a.size(), path));
  auto first = read_string(a[0], index_path(path, 0));
  if (!first) return std::unexpected(first.error());
  auto second = read_string(a[1], index_path(path, 1));
  if (!second) return std::unexpected(second.error());
  return std::pair{std::move(*first), std::move(*second)};
}

// A choice's word: a string, or a table with exactly one entry whose key is
// the word and whose value is empty (the TOML form of a bare choice).
std::optional<std::string> choice_word_of(const TomlValue& v) {
  if (v.is_string()) return v.as_string();
  if (v.is_table() && v.as_table().size() == 1) {
    const auto& [key, inner] = *v.as_table().begin();
    // `{ word = {} }` and `{ word = [] }` both count as the bare word, while `{ word = 1 }` gives
    // no word at all.
    bool empty_value = (inner.is_table() && inner.as_table().empty()) || (inner.is_array() && inner.as_array().empty());
    if (empty_value) return key;
  }
  return std::nullopt;
}

template <class Choice>
Result<Choice> read_choice(const TomlValue& v, std::string_view path) {
  // The value-initialized Choice only selects the overload that returns the type's name; it is
  // never a fallback result.
  const std::string_view type_name = settings::choice_type_name(Choice{});
  auto word = choice_word_of(v);
  if (!word) return type_error(v, fmt::format("enum {}", type_name), path);
  auto c = choice_from_word<Choice>(*word);
  if (!c) return fail(fmt::format("unknown variant `{}` of enum {} for key `{}`", *word, type_name, path));
  return *c;
}

// Rule::UnknownIsLast: any word other than the first two gives the third.
template <class Choice>
Result<Choice> read_three_way_choice(const TomlValue& v, std::string_view path) {
  std::optional<std::string> word;
  // Looser than choice_word_of: the entry's value is not checked, so `{ word = 5 }` still yields
  // the word.
  if (v.is_string()) word = v.as_string();
  else if (v.is_table() && v.as_table().size() == 1) word = v.as_table().begin()->first;
  if (!word) return type_error(v, fmt::format("enum {}", settings::choice_type_name(Choice{})), path);
  auto c = choice_from_word<Choice>(*word);
  // Relies on the choice's first three values being numbered 0, 1 and 2. A recognised word
  // numbered 2 or higher falls through to the same third value as an unknown one.
  if (c && static_cast<int>(*c) < 2) return *c;
  return static_cast<Choice>(2);
}

// --- Values by the type they are kept in ---------------------------------------------------

template <class T>
Result<T> read_value(const TomlValue& v, std::string_view path);
// Declared ahead, like read_value, because the readers are mutually recursive: a record can hold a
// list whose items are records again.
template <settings::HasFields R>
R read_leniently(const TomlValue& v);

template <class T>
Result<std::vector<T>> read_list(const TomlValue& v, std::string_view path) {
  if (!v.is_array()) return type_error(v, "a sequence", path);
  std::vector<T> out;
  const auto& a = v.as_array();
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto item = read_value<T>(a[i], index_path(path, i));
    // One bad item fails the whole list; a shortened list is never returned, since a later save
    // would then lose the dropped items.
    if (!item) return std::unexpected(item.error());
    out.push_back(std::move(*item));
  }
  return out;
}

// The result is ordered by key, not by position in the file, and one bad entry fails the whole
// map.
template <class T>
Result<std::map<std::string, T>> read_map(const TomlValue& v, std::string_view path) {
  if (!v.is_table()) return type_error(v, "a map", path);
  std::map<std::string, T> out;
  for (const auto& [key, value] : v.as_table()) {
    // Errors spell a record's key as TOML would, a plain value's as it is.
    auto item = read_value<T>(value, join(path, settings::HasFields<T> ? toml_key(key) : key));
    if (!item) return std::unexpected(item.error());
    out.emplace(key, std::move(*item));
  }
  return out;
}

// The value given for a record's field: by key from a table, by position
// from an array; null when not given.
const TomlValue* given_value(const TomlValue& record, std::string_view key, std::size_t position) {
  // The caller must already know that the value is a table or an array, as anything else reaches
  // as_array. The pointer aims into the record and is valid only while that value lives and is
  // unchanged.
  if (record.is_table()) return record.as_table().find(key);
  const auto& a = record.as_array();
  return position < a.size() ? &a[position] : nullptr;
}

// A field's value by its rule, else by its type.
template <class F>
Result<typename F::Type> read_field(const TomlValue& v, std::string_view path) {
  using T = typename F::Type;
  using settings::Rule;
  if constexpr (F::rule == Rule::UnknownIsAbsent) {
    auto word = choice_word_of(v);
    // Neither a value of the wrong kind nor an unknown word is an error under this rule; both
    // leave the optional unset.
    if (!word) return std::nullopt;
    return choice_from_word<typename T::value_type>(*word);
  } else if constexpr (F::rule == Rule::UnknownIsLast) {
    return read_three_way_choice<T>(v, path);
  } else if constexpr (F::rule == Rule::Lenient) {
    // No path is passed on, since a lenient read has no error to report.
    return read_leniently<T>(v);
  } else {
    return read_value<T>(v, path);
  }
}

// Every required field is looked for before any value is read, so a missing
// one is the error even when an earlier value is malformed.
template <settings::HasFields R>
Result<R> read_record(const TomlValue& v, std::string_view path) {
  using settings::Rule;
  if (!v.is_table() && !v.is_array())
    return type_error(v, fmt::format("struct {}", settings::SettingsRecord<R>::name), path);
  auto complete = settings::for_each_field<R>([&](auto field, std::size_t i) -> Status {
    // Only fields marked Required are demanded. For a record given as an array, a required field
    // at position 2 needs at least three values.
    if (decltype(field)::rule == Rule::Required && !given_value(v, field.key, i)) return missing_field(field.key, path);
    return {};
  });
  if (!complete) return std::unexpected(complete.error());
  // Starts from the record's own defaults, which fields not given in the file keep.
  R out;
  auto read = settings::for_each_field<R>([&](auto field, std::size_t i) -> Status {
    const TomlValue* given = given_value(v, field.key, i);
    if (!given) return {};
    auto value = read_field<decltype(field)>(*given, join(path, field.key));
    if (!value) return std::unexpected(value.error());
    out.*field.member = std::move(*value);
    return {};
  });
  if (!read) return std::unexpected(read.error());
  return out;
}

// Rule::Lenient: anything malformed, an array of more values than the
// record has fields included, gives the default record.
template <settings::HasFields R>
R read_leniently(const TomlValue& v) {
  // read_record ignores surplus array values, so the length is checked here: three values for a
  // record of two fields give the default.
  if (v.is_array() && v.as_array().size() > settings::field_count<R>) return R{};
  auto r = read_record<R>(v, "");
  // The fallback covers the whole record: one malformed field also discards its well-formed
  // neighbours.
  return r ? std::move(*r) : R{};
}

template <class T>
Result<T> read_value(const TomlValue& v, std::string_view path) {
  // The order of the tests matters: bool is an integral type too, so it must be matched before
  // read_int is considered.
  if constexpr (std::is_same_v<T, bool>) return read_bool(v, path);
  else if constexpr (std::is_same_v<T, std::string>) return read_string(v, path);
  else if constexpr (std::is_same_v<T, fs::path>) return read_path(v, path);
  else if constexpr (std::is_same_v<T, float>) return read_f32(v, path);
  else if constexpr (std::is_integral_v<T>) return read_int<T>(v, path);
  else if constexpr (std::is_enum_v<T>) return read_choice<T>(v, path);
  else if constexpr (std::is_same_v<T, TomlValue>) return v;  // the `app` table keeps any value
  else if constexpr (settings::is_a<T, std::optional>) {
    // Reached only when a value was given, so a malformed one is an error here and not the same as
    // an unset field.
    auto value = read_value<typename T::value_type>(v, path);
    if (!value) return std::unexpected(value.error());
    return T(std::move(*value));
  }
  else if constexpr (settings::is_a<T, std::pair>) return read_pair(v, path);
  else if constexpr (settings::is_a<T, std::vector>) return read_list<typename T::value_type>(v, path);
  else if constexpr (settings::is_a<T, std::map>) return read_map<typename T::mapped_type>(v, path);
  else return read_record<T>(v, path);
}

}  // namespace

Presence deserialize_presence(const TomlValue& v) { return read_leniently<Presence>(v); }

Result<LifeStoryConfig> read_life_story_config(const TomlValue& v) {
  // Starting from this path makes errors read as they would within the whole document, such as
  // `life_story.key`.
  return read_record<LifeStoryConfig>(v, "life_story");
}

Result<AppConfig> read_app_config(const TomlValue& v) { return read_record<AppConfig>(v, ""); }

Result<AppConfig> deserialize_app_config(std::string_view text) {
  // A syntax error ends the read here, before any field is looked at. The returned record owns its
  // strings and values, so it outlives the parsed document.
  auto doc = parse_toml_document(text);
  if (!doc) return std::unexpected(doc.error());
  return read_app_config(TomlValue(std::move(*doc)));
}

}  // namespace corvane
