#pragma once
// The normalisation key of a place text: the one form under which place
// names are compared everywhere (gazetteer, pack tables, matching).
#include <string>
#include <string_view>

namespace corvane {

// Commas and white space (Unicode White_Space) stripped from both ends;
// every inner run of white space made one ASCII space; every other
// character replaced by its own lower-case mapping, taken one character at
// a time without context or locale (so a final capital sigma becomes σ,
// never ς, and İ becomes "i" + U+0307). Nothing else changes: no
// normalisation, no removal of accents or inner punctuation. Only commas
// and white space give "". One pass, one allocation.
std::string place_name_key(std::string_view text);

}  // namespace corvane
