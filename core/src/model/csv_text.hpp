#pragma once
// Decoding of imported table files (CSV): UTF-8, or UTF-16 with its
// byte-order mark.
#include <string>
#include <string_view>

#include "result.hpp"

namespace corvane {

// Drops one leading byte-order mark and decodes strictly as UTF-8 (as
// UTF-16 of its byte order after an FF FE or FE FF mark); an error
// is the localised "encoding unreadable" text, naming the first bad byte
// (counted after the mark).
Result<std::string> decode_csv_text(std::string_view bytes);

}  // namespace corvane
