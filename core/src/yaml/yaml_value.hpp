#pragma once
// A YAML value held without any YAML library: the records keep the front-matter
// keys they do not understand as these values, and the front-matter layer
// converts them to and from its own events.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "yaml/custom_fields.hpp"

namespace corvane {

struct YamlValue {
  using Sequence = std::vector<YamlValue>;
  // Mapping entries keep the order in which they were read.
  using Mapping = std::vector<std::pair<std::string, YamlValue>>;

  enum class Kind : std::uint8_t { Null, Bool, Int, Float, String, Sequence, Mapping };

  std::variant<std::monostate, bool, std::int64_t, double, std::string, Sequence, Mapping> data;
  // A string scalar that was written in quotes (so "yes" or "12" stay strings
  // when written back).
  bool quoted = false;
  // An explicit tag such as "!custom", kept as written.
  std::optional<std::string> tag;
  // A string that holds a plain integer too large for 64 bits, exactly as
  // written: it is written back plain and unchanged, never through a float.
  bool integer_text = false;

  YamlValue() = default;
  static YamlValue null() { return {}; }
  static YamlValue boolean(bool v);
  static YamlValue integer(std::int64_t v);
  static YamlValue floating(double v);
  static YamlValue string(std::string v, bool quoted = false);
  static YamlValue big_integer(std::string text);
  static YamlValue sequence(Sequence items);
  static YamlValue mapping(Mapping entries);

  Kind kind() const { return static_cast<Kind>(data.index()); }
  bool is_null() const { return kind() == Kind::Null; }
  bool is_string() const { return kind() == Kind::String; }
  const bool* as_bool() const { return std::get_if<bool>(&data); }
  const std::int64_t* as_int() const { return std::get_if<std::int64_t>(&data); }
  const double* as_float() const { return std::get_if<double>(&data); }
  const std::string* as_string() const { return std::get_if<std::string>(&data); }
  const Sequence* as_sequence() const { return std::get_if<Sequence>(&data); }
  const Mapping* as_mapping() const { return std::get_if<Mapping>(&data); }
  // The value of a mapping key (first match), or nullptr.
  const YamlValue* find(std::string_view key) const;

  // Whether a string was read in quotes tells how it was written, not what
  // it holds (the writer picks each scalar's style itself): a value read
  // back from a note equals the one that was written there.
  bool operator==(const YamlValue& o) const {
    return data == o.data && tag == o.tag && integer_text == o.integer_text;
  }
};

// Front-matter keys that a record's reader did not understand, by key.
using CustomFields = LazyMap<YamlValue>;

// Puts `value` under `key`: alone when the key is new, otherwise beside
// what is there, the two becoming a list (a list grows by one), as a
// GEDCOM record repeats a tag.
void insert_custom_tag(CustomFields& fields, const std::string& key, YamlValue value);

}  // namespace corvane
