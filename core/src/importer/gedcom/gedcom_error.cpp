/*
 * Makes GedcomError values: each function fixes the kind, builds the finished message and sets
 * `line` where the error belongs to one. The number goes both into the text and into the field, so
 * a caller can act on it without taking the message apart; the other kinds carry std::nullopt.
 */
#include "importer/gedcom/gedcom_error.hpp"

#include <fmt/format.h>

namespace corvane {

GedcomError GedcomError::parse(std::uint64_t line, std::string_view detail) {
  // The braces fill the struct in its declared order of kind, message, line, so reordering its
  // members affects every return here.
  return {GedcomErrorKind::Parse, fmt::format("Parse error at line {}: {}", line, detail), line};
}
GedcomError GedcomError::format(std::string_view detail) {
  return {GedcomErrorKind::Format, fmt::format("Invalid GEDCOM format: {}", detail), std::nullopt};
}
GedcomError GedcomError::encoding(std::string_view detail) {
  return {GedcomErrorKind::Encoding, fmt::format("Encoding error: {}", detail), std::nullopt};
}
GedcomError GedcomError::tag(std::uint64_t line, std::string_view tag) {
  return {GedcomErrorKind::Tag, fmt::format("Invalid tag at line {}: '{}'", line, tag), line};
}
GedcomError GedcomError::level(std::uint64_t line, unsigned expected, unsigned found) {
  return {GedcomErrorKind::Level,
          fmt::format("Unexpected level at line {}: expected {}, found {}", line, expected, found), line};
}
GedcomError GedcomError::missing_value(std::uint64_t line, std::string_view tag) {
  return {GedcomErrorKind::MissingValue, fmt::format("Missing required value for tag '{}' at line {}", tag, line),
          line};
}
GedcomError GedcomError::value_format(std::uint64_t line, std::string_view value, std::string_view expected) {
  return {GedcomErrorKind::ValueFormat,
          fmt::format("Invalid value format at line {}: '{}' (expected {})", line, value, expected), line};
}
// The limit concerns the whole text, so there is no line to point at.
GedcomError GedcomError::size(std::uint64_t bytes, std::uint64_t max_bytes) {
  return {GedcomErrorKind::Size, fmt::format("File size limit exceeded: {} bytes (max: {} bytes)", bytes, max_bytes),
          std::nullopt};
}
GedcomError GedcomError::input_output(std::string_view detail) {
  return {GedcomErrorKind::InputOutput, fmt::format("I/O error: {}", detail), std::nullopt};
}

}  // namespace corvane
