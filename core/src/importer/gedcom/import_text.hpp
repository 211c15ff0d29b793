#pragma once
// The two steps that work on a GEDCOM file before the record reader sees
// it: decoding its bytes into text, and reading a line's level number.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "importer/gedcom/gedcom_error.hpp"
#include "result.hpp"

namespace corvane {

// The character sets an imported GEDCOM file may be written in.
// Cp437 is the DOS code page that a CHAR IBMPC declaration names.
enum class ImportEncoding : std::uint8_t { Utf8, Utf16Le, Utf16Be, Iso8859_1, Iso8859_15, Ascii, Ansel, Cp437 };

// The encoding of `bytes`: byte-order mark first, then the file's CHAR
// declaration among its first 50 lines, then the bytes themselves.
ImportEncoding detect_import_encoding(std::string_view bytes);

// `bytes` decoded as `encoding` (a byte-order mark of UTF-8 or UTF-16 is
// dropped); the "encoding" error when they do not decode. ISO-8859-1 reads
// as Windows-1252, and it, ISO-8859-15 and ANSEL cannot fail.
std::expected<std::string, GedcomError> decode_as(std::string_view bytes, ImportEncoding encoding);

// The text of a GEDCOM file's bytes, whatever its encoding; on failure the
// localised "unreadable encoding" text with the encoding error inside. No
// partial text is returned.
Result<std::string> decode_import_text(std::string_view bytes);

// The level at the start of one line (without its line break): leading
// white space skipped, the text up to the first space (not a tab) read as a
// decimal 0..255 with one optional leading "+"; none for anything else.
std::optional<std::uint8_t> gedcom_line_level(std::string_view line);

}  // namespace corvane
