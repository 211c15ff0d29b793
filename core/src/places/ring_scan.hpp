#pragma once
// A scanner for the plain forms the built-in map tables are written in:
// arrays of number pairs (and for the lakes, rows of a small integer and
// such an array), JSON white space between the tokens. It is the fast road
// for the tables that the first map of a process decodes: it gives up on
// anything else (a nesting, a string, a number JSON would not write, one out
// of range), and the caller then reads the text with the general JSON reader,
// which also says what is wrong. Whatever it does read equals what that
// reader gives for the same text.
#include <optional>
#include <string_view>
#include <vector>

#include "places/worldmap.hpp"

namespace corvane {

class RingScanner {
 public:
  explicit RingScanner(std::string_view text) : at_(text.data()), end_(text.data() + text.size()) {}

  // `c` after white space, taken.
  bool take(char c);
  // A JSON number, read as a 64-bit float; false on anything else, and on a
  // value out of the float's range.
  bool number(double& out);
  // A JSON integer from 0 to 255 written without sign or exponent.
  bool small_count(unsigned& out);
  // One `[[lon, lat], ...]`, each pair stored latitude first.
  bool ring(Ring& out);
  // White space up to the end of the text.
  bool at_end();

 private:
  void skip_space();
  const char* at_;
  const char* end_;
};

// The whole text as ring-array JSON; none where the scanner gives up.
std::optional<std::vector<Ring>> scan_ring_array(std::string_view text);

}  // namespace corvane
