#pragma once
// Our own TOML values and the writer that prints them in a fixed layout.
//
// Every TOML file the program writes has a layout of its own (key order as
// the record declares it, sections in a set order), which the TOML library
// cannot give: it sorts keys. So files are built as a TomlTable, whose
// entries keep their insertion order, and printed by write_toml_document.
// parse_toml_document is the bridge from the reading library into these
// values, so that no header outside toml_writer.cpp needs the library.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "result.hpp"

namespace corvane {

struct TomlDate {
  std::int32_t year = 0;
  std::uint8_t month = 1;
  std::uint8_t day = 1;
  bool operator==(const TomlDate&) const = default;
};

struct TomlTime {
  std::uint8_t hour = 0;
  std::uint8_t minute = 0;
  std::uint8_t second = 0;
  std::uint32_t nanosecond = 0;
  bool operator==(const TomlTime&) const = default;
};

// A date with a time of day; `offset_minutes` set for an offset date-time,
// absent for a local one.
struct TomlDateTime {
  TomlDate date;
  TomlTime time;
  std::optional<std::int16_t> offset_minutes;
  bool operator==(const TomlDateTime&) const = default;
};

class TomlValue;
using TomlArray = std::vector<TomlValue>;

// A table whose entries keep the order in which they were inserted. The
// members that look into an entry are defined below TomlValue: standard
// C++ lets a vector of a type still incomplete be declared, not used.
class TomlTable {
 public:
  using Entry = std::pair<std::string, TomlValue>;
  using const_iterator = std::vector<Entry>::const_iterator;

  TomlTable() = default;

  // Inserts at the end, or replaces the value of an existing key in place.
  TomlValue& set(std::string key, TomlValue value);
  const TomlValue* find(std::string_view key) const;
  TomlValue* find(std::string_view key);
  bool erase(std::string_view key);
  bool empty() const;
  std::size_t size() const;
  const std::vector<Entry>& entries() const { return entries_; }
  const_iterator begin() const;
  const_iterator end() const;

  bool operator==(const TomlTable& other) const;

 private:
  std::vector<Entry> entries_;
};

class TomlValue {
 public:
  enum class Kind : std::uint8_t { String, Integer, Float, Boolean, Date, Time, DateTime, Array, Table };

  TomlValue() : v_(TomlTable{}) {}
  TomlValue(std::string s) : v_(std::move(s)) {}
  TomlValue(const char* s) : v_(std::string(s)) {}
  TomlValue(std::int64_t i) : v_(i) {}
  TomlValue(int i) : v_(std::int64_t{i}) {}
  TomlValue(double d) : v_(d) {}
  TomlValue(bool b) : v_(b) {}
  TomlValue(TomlDate d) : v_(d) {}
  TomlValue(TomlTime t) : v_(t) {}
  TomlValue(TomlDateTime dt) : v_(dt) {}
  TomlValue(TomlArray a) : v_(std::move(a)) {}
  TomlValue(TomlTable t) : v_(std::move(t)) {}

  Kind kind() const { return static_cast<Kind>(v_.index()); }
  bool is_string() const { return kind() == Kind::String; }
  bool is_integer() const { return kind() == Kind::Integer; }
  bool is_float() const { return kind() == Kind::Float; }
  bool is_bool() const { return kind() == Kind::Boolean; }
  bool is_array() const { return kind() == Kind::Array; }
  bool is_table() const { return kind() == Kind::Table; }

  const std::string& as_string() const { return std::get<std::string>(v_); }
  std::int64_t as_integer() const { return std::get<std::int64_t>(v_); }
  double as_float() const { return std::get<double>(v_); }
  bool as_bool() const { return std::get<bool>(v_); }
  const TomlDate& as_date() const { return std::get<TomlDate>(v_); }
  const TomlTime& as_time() const { return std::get<TomlTime>(v_); }
  const TomlDateTime& as_date_time() const { return std::get<TomlDateTime>(v_); }
  const TomlArray& as_array() const { return std::get<TomlArray>(v_); }
  TomlArray& as_array() { return std::get<TomlArray>(v_); }
  const TomlTable& as_table() const { return std::get<TomlTable>(v_); }
  TomlTable& as_table() { return std::get<TomlTable>(v_); }

  // Floats compare by bits, so that nan equals nan and a value read back
  // compares equal to the one written.
  bool operator==(const TomlValue& other) const;

 private:
  std::variant<std::string, std::int64_t, double, bool, TomlDate, TomlTime, TomlDateTime, TomlArray,
               TomlTable>
      v_;
};

inline bool TomlTable::empty() const { return entries_.empty(); }
inline std::size_t TomlTable::size() const { return entries_.size(); }
inline TomlTable::const_iterator TomlTable::begin() const { return entries_.begin(); }
inline TomlTable::const_iterator TomlTable::end() const { return entries_.end(); }

// "string", "integer", "float", "boolean", "date", "time", "datetime",
// "array" or "table": the kind's name in error texts.
std::string_view toml_kind_name(TomlValue::Kind kind);

// A value as read errors name it: "string \"x\"", "integer `3`", "float
// `1.5`", "boolean `true`", or the kind's name for the others.
std::string toml_value_description(const TomlValue& value);

// A key as TOML needs it: bare when made only of ASCII letters, digits, "_"
// and "-", otherwise a quoted basic string.
std::string toml_key(std::string_view key);
// A basic string with the escapes TOML requires.
std::string toml_quote(std::string_view text);
// The shortest text that reads back to the same double; always a float in
// TOML terms ("1.0", not "1"); "nan", "inf", "-inf".
std::string toml_float(double value);
// A value on one line: arrays as "[a, b]", tables inline as "{ k = v }".
std::string toml_inline_value(const TomlValue& value);

// The whole document in the compact layout:
// - the root's plain values first, one "key = value" line each;
// - then its tables as sections, in entry order, depth first; a section
//   header stands on its own line after one blank line; a table with no
//   plain values but nested tables gets no header; an empty table gets its
//   header alone;
// - a non-empty array whose elements are all tables is an array of tables
//   ("[[key]]" per element); every other array stays on one line, with any
//   table inside it written inline.
// The text ends with a line break unless it is empty.
//
// The pretty layout (TomlArrayLayout::OnePerLine) differs in one point: a
// plain array of two or more items stands one item per line, each indented
// by four blanks and followed by a comma, the closing bracket on a line of
// its own. Items themselves stay inline; shorter arrays stay on one line.
enum class TomlArrayLayout : std::uint8_t { Inline, OnePerLine };
std::string write_toml_document(const TomlTable& root, TomlArrayLayout arrays = TomlArrayLayout::Inline);

// Integer writers for tables under construction: insert (or replace) `key`
// with the value as a TOML integer.
Status toml_table_set_integer(TomlTable& table, std::string_view key, std::int32_t value);
Status toml_table_set_u16(TomlTable& table, std::string_view key, std::uint16_t value);
Status toml_table_set_u8(TomlTable& table, std::string_view key, std::uint8_t value);

// How the reader hands over dates, times and date-times: as TomlDate,
// TomlTime and TomlDateTime values, or as strings holding their exact text
// in the document (for readers that take such a value as text, untouched:
// "1979-05-27 07:32:00.123456789123Z" keeps its space, case and digits).
enum class TomlDateTimes : std::uint8_t { Values, SourceText };

// Parses TOML text into values. Tables come back with their keys in
// ascending byte order. The error is the reader's description with the
// line and column.
Result<TomlTable> parse_toml_document(std::string_view text, TomlDateTimes date_times = TomlDateTimes::Values);

}  // namespace corvane
