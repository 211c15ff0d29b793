/*
 * Holds TOML values in tables that keep insertion order, prints them as TOML text and reads TOML
 * text back through toml++. Printing walks a table twice: first the entries that fit on a "key =
 * value" line, then the subtables and arrays of tables, each under a header carrying its full
 * path. Values inside a line all go through one recursive inline printer, which shares the key
 * quoting and float rules with the headers and descriptions. Reading parses the whole text first,
 * then converts the library's node tree recursively into these values, optionally keeping dates
 * and times as the text they were written in.
 */
#include "toml_writer.hpp"

#include <bit>
#include <cmath>

#include <fmt/format.h>
#include <toml++/toml.h>

namespace corvane {

// --- Values -----------------------------------------------------------------------

TomlValue& TomlTable::set(std::string key, TomlValue value) {
  // Linear search, so an existing key keeps its place in the order and only its value changes; a
  // new key goes to the end. This keeps one entry per key, which find and erase rely on when they
  // stop at the first match.
  for (auto& [k, v] : entries_) {
    if (k == key) {
      v = std::move(value);
      return v;
    }
  }
  entries_.emplace_back(std::move(key), std::move(value));
  return entries_.back().second;
}

const TomlValue* TomlTable::find(std::string_view key) const {
  for (const auto& [k, v] : entries_)
    if (k == key) return &v;
  return nullptr;
}

TomlValue* TomlTable::find(std::string_view key) {
  for (auto& [k, v] : entries_)
    if (k == key) return &v;
  return nullptr;
}

bool TomlTable::erase(std::string_view key) {
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if (it->first == key) {
      entries_.erase(it);
      // Returning at once matters: the erased iterator must not be advanced by the loop.
      return true;
    }
  }
  return false;
}

// Compares entries in sequence, so two tables with the same keys in a different order are not
// equal.
bool TomlTable::operator==(const TomlTable& other) const { return entries_ == other.entries_; }

bool TomlValue::operator==(const TomlValue& other) const {
  if (v_.index() != other.v_.index()) return false;
  // Floats are compared by bit pattern: a NaN equals a NaN with the same bits, while 0.0 and -0.0
  // differ. Plain == would give the opposite in both cases.
  if (is_float()) return std::bit_cast<std::uint64_t>(as_float()) == std::bit_cast<std::uint64_t>(other.as_float());
  return v_ == other.v_;
}

std::string_view toml_kind_name(TomlValue::Kind kind) {
  switch (kind) {
    case TomlValue::Kind::String: return "string";
    case TomlValue::Kind::Integer: return "integer";
    case TomlValue::Kind::Float: return "float";
    case TomlValue::Kind::Boolean: return "boolean";
    case TomlValue::Kind::Date: return "date";
    case TomlValue::Kind::Time: return "time";
    case TomlValue::Kind::DateTime: return "datetime";
    case TomlValue::Kind::Array: return "array";
    case TomlValue::Kind::Table: return "table";
  }
  // Reached only when `kind` holds none of the enumerators.
  return "value";
}

std::string toml_value_description(const TomlValue& v) {
  switch (v.kind()) {
    case TomlValue::Kind::String: return "string " + toml_quote(v.as_string());
    case TomlValue::Kind::Integer: return fmt::format("integer `{}`", v.as_integer());
    case TomlValue::Kind::Float: return fmt::format("float `{}`", toml_float(v.as_float()));
    case TomlValue::Kind::Boolean: return fmt::format("boolean `{}`", v.as_bool());
    // Dates, times, arrays and tables are described by their kind alone, without their contents.
    default: return std::string(toml_kind_name(v.kind()));
  }
}

// --- Printing pieces ------------------------------------------------------------------

namespace {

// Decides whether a key may stand without quotes. An empty key may not, nor may one with a dot:
// a.b written bare would read as key b inside table a, so toml_key gives "a.b" in quotes.
bool is_bare_key(std::string_view key) {
  if (key.empty()) return false;
  for (char c : key) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
              c == '-';
    if (!ok) return false;
  }
  return true;
}

std::string two(unsigned v) { return fmt::format("{:02}", v); }

std::string format_date(const TomlDate& d) { return fmt::format("{:04}-{}-{}", d.year, two(d.month), two(d.day)); }

std::string format_time(const TomlTime& t) {
  std::string out = fmt::format("{}:{}:{}", two(t.hour), two(t.minute), two(t.second));
  if (t.nanosecond != 0) {
    // Padding to nine digits keeps the leading zeros of the fraction before the trailing ones are
    // dropped: 50000000 ns becomes "050000000", then "05", printed as .05. Unpadded it would come
    // out as .5.
    std::string frac = fmt::format("{:09}", t.nanosecond);
    while (!frac.empty() && frac.back() == '0') frac.pop_back();
    out += '.';
    out += frac;
  }
  return out;
}

std::string format_date_time(const TomlDateTime& dt) {
  std::string out = format_date(dt.date) + "T" + format_time(dt.time);
  // No offset means a local date-time and prints no suffix, which is distinct from an offset of
  // zero, printed as Z.
  if (dt.offset_minutes) {
    int m = *dt.offset_minutes;
    if (m == 0) {
      out += 'Z';
    } else {
      char sign = m < 0 ? '-' : '+';
      // The sign is taken off before dividing, so that hours and minutes both come out positive:
      // -90 gives "-", then 90 / 60 = 1 and 90 % 60 = 30, printed as -01:30.
      if (m < 0) m = -m;
      out += fmt::format("{}{}:{}", sign, two(static_cast<unsigned>(m / 60)), two(static_cast<unsigned>(m % 60)));
    }
  }
  return out;
}

bool is_array_of_tables(const TomlValue& v) {
  if (!v.is_array()) return false;
  const auto& a = v.as_array();
  // An empty array counts as plain and prints as []. Treated as an array of tables it would have
  // no element to print a header for, and the key would vanish from the output.
  if (a.empty()) return false;
  for (const auto& e : a)
    if (!e.is_table()) return false;
  return true;
}

// Printed on the "key = value" line of its table (not as a section).
bool is_plain(const TomlValue& v) { return !v.is_table() && !is_array_of_tables(v); }

}  // namespace

std::string toml_key(std::string_view key) { return is_bare_key(key) ? std::string(key) : toml_quote(key); }

std::string toml_quote(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out += '"';
  // Iterating as unsigned char keeps the bytes of multi-byte UTF-8 characters (0x80 and up) out of
  // the control range below; with a signed char they would be negative and get escaped.
  for (unsigned char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\f': out += "\\f"; break;
      case '\r': out += "\\r"; break;
      default:
        if (c < 0x20 || c == 0x7F)
          out += fmt::format("\\u{:04X}", static_cast<unsigned>(c));
        else
          out += static_cast<char>(c);
    }
  }
  out += '"';
  return out;
}

std::string toml_float(double value) {
  // NaN and infinity must leave before the suffix step at the end, which would turn "inf" into
  // "inf.0".
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  std::string s = fmt::format("{}", value);
  // fmt gives "1" or "1e+20" for whole numbers; TOML needs a fraction or an
  // exponent to read a float back.
  if (s.find_first_of(".eE") == std::string::npos) s += ".0";
  return s;
}

// Gives a value in the form that fits on one line, recursing into arrays and tables. Nested tables
// become { k = v } here, whatever layout the document uses.
std::string toml_inline_value(const TomlValue& value) {
  switch (value.kind()) {
    case TomlValue::Kind::String: return toml_quote(value.as_string());
    case TomlValue::Kind::Integer: return fmt::format("{}", value.as_integer());
    case TomlValue::Kind::Float: return toml_float(value.as_float());
    case TomlValue::Kind::Boolean: return value.as_bool() ? "true" : "false";
    case TomlValue::Kind::Date: return format_date(value.as_date());
    case TomlValue::Kind::Time: return format_time(value.as_time());
    case TomlValue::Kind::DateTime: return format_date_time(value.as_date_time());
    case TomlValue::Kind::Array: {
      std::string out = "[";
      bool first = true;
      for (const auto& e : value.as_array()) {
        if (!first) out += ", ";
        first = false;
        out += toml_inline_value(e);
      }
      out += ']';
      return out;
    }
    case TomlValue::Kind::Table: {
      const auto& t = value.as_table();
      if (t.empty()) return "{}";
      std::string out = "{ ";
      bool first = true;
      for (const auto& [k, v] : t) {
        if (!first) out += ", ";
        first = false;
        out += toml_key(k);
        out += " = ";
        out += toml_inline_value(v);
      }
      out += " }";
      return out;
    }
  }
  return {};
}

// --- The document ------------------------------------------------------------------------

namespace {

// Collects the document in `out`. For each table plain_lines must run before nested: once a
// subtable's header is written, any following "key = value" line belongs to that subtable.
struct DocumentPrinter {
  std::string out;
  TomlArrayLayout arrays = TomlArrayLayout::Inline;

  void header(std::string_view text) {
    // Blank line between sections, but none at the top of the document.
    if (!out.empty()) out += '\n';
    out += text;
    out += '\n';
  }

  void plain_lines(const TomlTable& table) {
    for (const auto& [k, v] : table) {
      if (!is_plain(v)) continue;
      out += toml_key(k);
      out += " = ";
      value(v);
      out += '\n';
    }
  }

  void value(const TomlValue& v) {
    // Only the outermost array of a line is spread out, and only from two elements on; arrays
    // within it stay inline. The comma after the last element is valid TOML.
    if (arrays == TomlArrayLayout::OnePerLine && v.is_array() && v.as_array().size() >= 2) {
      out += "[\n";
      for (const auto& item : v.as_array()) {
        out += "    ";
        out += toml_inline_value(item);
        out += ",\n";
      }
      out += ']';
      return;
    }
    out += toml_inline_value(v);
  }

  // `path` is already quoted where needed and `key` is raw, so each key is quoted exactly once.
  static std::string join(const std::string& path, std::string_view key) {
    return path.empty() ? toml_key(key) : path + "." + toml_key(key);
  }

  void nested(const std::string& path, const TomlTable& table) {
    for (const auto& [k, v] : table) {
      if (v.is_table()) {
        section(join(path, k), v.as_table());
      } else if (is_array_of_tables(v)) {
        // Every element repeats the same path. Its own subtables are printed before the next
        // element starts, because TOML attaches [path.sub] to the latest [[path]].
        for (const auto& element : v.as_array()) element_section(join(path, k), element.as_table());
      }
    }
  }

  void section(const std::string& path, const TomlTable& table) {
    bool has_plain = false;
    for (const auto& [k, v] : table)
      if (is_plain(v)) has_plain = true;
    // A table holding nothing but sections needs no header, as their paths imply it: a containing
    // only b with x = 1 prints just [a.b]. An empty table does get one, or it would be lost.
    if (has_plain || table.empty()) header("[" + path + "]");
    plain_lines(table);
    nested(path, table);
  }

  void element_section(const std::string& path, const TomlTable& table) {
    // The header is unconditional, since each [[path]] line is what creates an element, even an
    // empty one.
    header("[[" + path + "]]");
    plain_lines(table);
    nested(path, table);
  }
};

TomlDate from_date(const toml::date& d) {
  return TomlDate{static_cast<std::int32_t>(d.year), d.month, d.day};
}

TomlTime from_time(const toml::time& t) { return TomlTime{t.hour, t.minute, t.second, t.nanosecond}; }

// Turns the library's nodes into our values; with SourceText, a date or
// time becomes the slice of the document between its node's source
// positions (1-based lines and columns, columns counted in code points).
struct NodeBridge {
  std::string_view text;
  TomlDateTimes date_times = TomlDateTimes::Values;
  std::vector<std::size_t> line_starts;  // byte offset of each line, filled on first use

  TomlTable table(const toml::table& t) {
    TomlTable out;
    // toml++ keeps its tables sorted by key, so the entries arrive in that order, not in the order
    // of the document.
    for (const auto& [k, v] : t) out.set(std::string(k.str()), value(v));
    return out;
  }

  TomlValue value(const toml::node& node) {
    switch (node.type()) {
      case toml::node_type::string: return TomlValue(node.as_string()->get());
      case toml::node_type::integer: return TomlValue(static_cast<std::int64_t>(node.as_integer()->get()));
      case toml::node_type::floating_point: return TomlValue(node.as_floating_point()->get());
      case toml::node_type::boolean: return TomlValue(node.as_boolean()->get());
      case toml::node_type::date:
        // With source text available the value becomes a string, not a date; otherwise the parsed
        // date is used. Times and date-times follow the same pattern.
        if (auto s = source_text(node)) return TomlValue(std::move(*s));
        return TomlValue(from_date(node.as_date()->get()));
      case toml::node_type::time:
        if (auto s = source_text(node)) return TomlValue(std::move(*s));
        return TomlValue(from_time(node.as_time()->get()));
      case toml::node_type::date_time: {
        if (auto s = source_text(node)) return TomlValue(std::move(*s));
        const auto& dt = node.as_date_time()->get();
        TomlDateTime out{from_date(dt.date), from_time(dt.time), std::nullopt};
        if (dt.offset) out.offset_minutes = dt.offset->minutes;
        return TomlValue(out);
      }
      case toml::node_type::array: {
        TomlArray out;
        for (const auto& e : *node.as_array()) out.push_back(value(e));
        return TomlValue(std::move(out));
      }
      case toml::node_type::table: return TomlValue(table(*node.as_table()));
      case toml::node_type::none: break;
    }
    return TomlValue();
  }

  std::optional<std::size_t> offset_of(const toml::source_position& at) {
    if (line_starts.empty()) {
      // The library skips a leading byte-order mark before counting.
      std::size_t start = text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
      line_starts.push_back(start);
      for (std::size_t i = start; i < text.size(); ++i)
        if (text[i] == '\n') line_starts.push_back(i + 1);
    }
    if (at.line == 0 || at.line > line_starts.size() || at.column == 0) return std::nullopt;
    std::size_t pos = line_starts[at.line - 1];
    for (std::size_t n = 1; n < at.column; ++n) {
      if (pos >= text.size()) return std::nullopt;
      // Step over one code point: its lead byte and continuation bytes.
      ++pos;
      while (pos < text.size() && (static_cast<unsigned char>(text[pos]) & 0xC0) == 0x80) ++pos;
    }
    return pos;
  }

  std::optional<std::string> source_text(const toml::node& node) {
    if (date_times != TomlDateTimes::SourceText) return std::nullopt;
    auto begin = offset_of(node.source().begin);
    auto end = offset_of(node.source().end);
    // Unusable positions are no error: the caller falls back to the parsed value.
    if (!begin || !end || *end <= *begin) return std::nullopt;
    std::string_view slice = text.substr(*begin, *end - *begin);
    // The end lies on the character after the value; a date followed by a
    // blank (before a comment) must not keep it.
    while (!slice.empty() && (slice.back() == ' ' || slice.back() == '\t')) slice.remove_suffix(1);
    if (slice.empty()) return std::nullopt;
    return std::string(slice);
  }
};

}  // namespace

std::string write_toml_document(const TomlTable& root, TomlArrayLayout arrays) {
  DocumentPrinter p;
  p.arrays = arrays;
  // The root's own lines have no header, so they must come first.
  p.plain_lines(root);
  p.nested(std::string(), root);
  // A member of a local is not moved implicitly; without std::move the whole text would be copied.
  return std::move(p.out);
}

// This and the two setters below widen to the single 64-bit integer kind, so the original width is
// not kept. An existing key is overwritten, whatever its kind was.
Status toml_table_set_integer(TomlTable& table, std::string_view key, std::int32_t value) {
  table.set(std::string(key), TomlValue(static_cast<std::int64_t>(value)));
  return {};
}

Status toml_table_set_u16(TomlTable& table, std::string_view key, std::uint16_t value) {
  table.set(std::string(key), TomlValue(static_cast<std::int64_t>(value)));
  return {};
}

Status toml_table_set_u8(TomlTable& table, std::string_view key, std::uint8_t value) {
  table.set(std::string(key), TomlValue(static_cast<std::int64_t>(value)));
  return {};
}

Result<TomlTable> parse_toml_document(std::string_view text, TomlDateTimes date_times) {
  try {
    toml::table parsed = toml::parse(text);
    // The bridge only views `text`, and is gone before the function returns; the slices it takes
    // are copied into strings.
    NodeBridge bridge{text, date_times, {}};
    return bridge.table(parsed);
  } catch (const toml::parse_error& e) {
    const auto& at = e.source().begin;
    return fail(fmt::format("{} at line {} column {}", e.description(), at.line, at.column));
  }
}

}  // namespace corvane
