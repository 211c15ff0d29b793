#pragma once
// Note file stems: the one rule that turns any text into a usable file name
// without extension, and the default stem of a record id.
#include <string>
#include <string_view>

namespace corvane {

// File-safe form of a text; may be empty.
std::string sanitize_note_stem(std::string_view text);
// The same into `out`, replacing what it held (its memory is reused).
void sanitize_note_stem_into(std::string& out, std::string_view text);
// Every "@" removed, then sanitised; "Unknown" when nothing is left.
std::string note_stem_from_id(std::string_view id);
// Whether `stem` is note_stem_from_id(id): a note named after its id.
bool is_stem_of_id(std::string_view stem, std::string_view id);

}  // namespace corvane
