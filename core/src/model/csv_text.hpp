#pragma once
// Decoding of imported table files (CSV): UTF-8 only.
#include <string>
#include <string_view>

#include "result.hpp"

namespace corvane {

// Drops one leading byte-order mark and decodes strictly as UTF-8; an error
// is the localised "encoding unreadable" text, naming the first bad byte
// (counted after the mark).
Result<std::string> decode_csv_text(std::string_view bytes);

}  // namespace corvane
