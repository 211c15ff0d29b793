#pragma once
// The JSON form of the gazetteer (places.json, places.backup.json and
// places export files).
#include <cstdint>
#include <string>
#include <string_view>

#include "places/gazetteer.hpp"
#include "result.hpp"

namespace corvane {

// The most a gazetteer file read whole may hold (places.json,
// places.backup.json): 256 MiB. A geocoded entry as the writer makes it
// takes about 600 bytes, so that is over 400,000 places, twice the world's
// towns of 500 people or more (GeoNames' cities500 lists about 200,000),
// where a large vault has tens of thousands. While it is read the file's
// tree takes a few times its size, which a desktop still holds.
inline constexpr std::uint64_t kMaxGazetteerFileBytes = 256u * 1024u * 1024u;

// A gazetteer holding the file's entries (other fields empty), or an error
// that names what was wrong and its line and column. Any error rejects the
// whole text: no byte-order mark, no comments, nothing after the value, at
// most 128 nested arrays and objects, coordinates finite and on the globe.
Result<Gazetteer> parse_gazetteer_json(std::string_view bytes);

// Pretty-printed JSON of the entries, in key order; no final line feed. A
// coordinate no reader would accept is left out, so the text always reads
// back.
std::string write_gazetteer_json(const Gazetteer& gazetteer);

// The shortest text that reads back as `x`: plain notation with ".0" for
// whole numbers when the decimal exponent lies in -5..15, else "1e-7",
// "1.5e+16".
std::string gazetteer_number_text(double x);

}  // namespace corvane
