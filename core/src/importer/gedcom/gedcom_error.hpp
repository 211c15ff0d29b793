#pragma once
// The one error value of reading a GEDCOM text: its kind, the detail and,
// for the kinds that point at a line, the 1-based line number. The caller
// uses the line to drop the offending line and read again.
#include <cstdint>
#include <optional>
#include <string>

namespace corvane {

enum class GedcomErrorKind : std::uint8_t {
  Parse,         // "Parse error at line {}: {}"
  Format,        // "Invalid GEDCOM format: {}"
  Encoding,      // "Encoding error: {}"
  Tag,           // "Invalid tag at line {}: '{}'"
  Level,         // "Unexpected level at line {}: expected {}, found {}"
  MissingValue,  // "Missing required value for tag '{}' at line {}"
  ValueFormat,   // "Invalid value format at line {}: '{}' (expected {})"
  Size,          // "File size limit exceeded: {} bytes (max: {} bytes)"
  InputOutput,   // "I/O error: {}"
};

struct GedcomError {
  GedcomErrorKind kind = GedcomErrorKind::Format;
  std::string message;                // the whole readable text
  std::optional<std::uint64_t> line;  // Parse, Tag, Level, MissingValue, ValueFormat

  bool operator==(const GedcomError&) const = default;

  static GedcomError parse(std::uint64_t line, std::string_view detail);
  static GedcomError format(std::string_view detail);
  static GedcomError encoding(std::string_view detail);
  static GedcomError tag(std::uint64_t line, std::string_view tag);
  static GedcomError level(std::uint64_t line, unsigned expected, unsigned found);
  static GedcomError missing_value(std::uint64_t line, std::string_view tag);
  static GedcomError value_format(std::uint64_t line, std::string_view value, std::string_view expected);
  static GedcomError size(std::uint64_t bytes, std::uint64_t max_bytes);
  static GedcomError input_output(std::string_view detail);
};

}  // namespace corvane
