#pragma once
// How values become GEDCOM lines: the single-line form, long and
// multi-line texts folded into CONT/CONC lines, a person's custom fields,
// union numbers. Every line written here ends with one LF.
#include <cstdint>
#include <string>
#include <string_view>

#include "text.hpp"
#include "yaml/yaml_value.hpp"

namespace corvane {

// Every CR and every LF replaced by one space (CR LF gives two); nothing
// trimmed. No stored value may start a line of its own.
std::string gedcom_single_line(std::string_view value);

// Appends "<level> <tag>" and, when `value` is not empty, " <value>"
// in single-line form, then LF.
void write_gedcom_line(std::string& out, int level, std::string_view tag, std::string_view value = {});
// The same with the space after the tag even for an empty value.
void write_gedcom_value_line(std::string& out, int level, std::string_view tag, std::string_view value);

// `text` at `level` under the four-letter `tag`, line breaks as CONT lines
// at level + 1 and chunks of long lines as CONC lines, so that no line is
// longer than 255 bytes without its LF. Chunks end at UTF-8 character
// boundaries and, where the line allows it, neither end in a space nor
// are followed by one (readers trim the values of CONC lines).
void write_folded_text(std::string& out, int level, std::string_view tag, std::string_view text);

// Whether a custom-field key can be written as a tag: not empty, without
// white space, control characters or "@", so that it cannot break the line
// or be read as a cross-reference.
bool is_gedcom_custom_tag(std::string_view key);

// Whether a custom field holds a GEDCOM structure the import kept there:
// a user tag ("_UID") or a tag in capitals ("REFN", "NAME"), never a key
// of the vault's own ("no_evidence", "highlight").
bool is_gedcom_structure_key(std::string_view key);

// The custom fields of a record or fact that hold GEDCOM structures
// (is_gedcom_structure_key), at `level`, in key order.
void write_gedcom_structures(std::string& out, const CustomFields& fields, int level);

// The deepest level a reader accepts; custom values below it are dropped.
inline constexpr int kMaxGedcomLevel = 99;

// One custom field at `level` with `key` as its tag: scalars as values,
// lists flat under the same key, mappings with their "value" entry on the
// key's line and their other entries one level deeper, in key order. Keys
// that are not tags (is_gedcom_custom_tag) are left out with everything
// under them.
void write_gedcom_custom_field(std::string& out, std::string_view key, const YamlValue& value, int level);

using text::ascii_equal_ignoring_case;

// "U7" for union number 7.
std::string format_union_id(std::uint64_t number);

}  // namespace corvane
