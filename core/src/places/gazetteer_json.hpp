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
// places.backup.json): 128 MiB. A geocoded entry as the writer makes it
// takes about 700 bytes (30,000 places: 21 MB), so that is some 190,000
// places, several times the tens of thousands of a large vault. Reading
// takes about seven times the file's size while its tree is built
// (measured: 140 MB for 21 MB), under 1 GB at the cap.
inline constexpr std::uint64_t kMaxGazetteerFileBytes = 128u * 1024u * 1024u;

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
