/*
 * Reads ring arrays in one pass, left to right, moving a single position past each token it
 * accepts. scan_ring_array takes the outer brackets and commas, and ring reads each list of pairs
 * through take and number. A failure anywhere discards the rings read so far.
 */
#include "places/ring_scan.hpp"

#include <charconv>
#include <system_error>

namespace corvane {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

void RingScanner::skip_space() {
  while (at_ < end_ && (*at_ == ' ' || *at_ == '\n' || *at_ == '\r' || *at_ == '\t')) ++at_;
}

bool RingScanner::take(char c) {
  skip_space();
  // On a mismatch only white space is consumed, so the caller can try another token, as ring does
  // with ',' and then ']'.
  if (at_ == end_ || *at_ != c) return false;
  ++at_;
  return true;
}

bool RingScanner::number(double& out) {
  skip_space();
  // JSON's grammar, checked here: from_chars alone would also take "inf",
  // "nan", "01" or "1.".
  const char* p = at_;
  if (p < end_ && *p == '-') ++p;
  if (p == end_) return false;
  // Nothing may follow a leading zero but a fraction or exponent: "01" reads as 0 and the
  // left-over "1" then fails the caller's next take.
  if (*p == '0') {
    ++p;
  } else if (*p >= '1' && *p <= '9') {
    while (p < end_ && is_digit(*p)) ++p;
  } else {
    return false;
  }
  bool integer = true;
  if (p < end_ && *p == '.') {
    integer = false;
    ++p;
    if (p == end_ || !is_digit(*p)) return false;
    while (p < end_ && is_digit(*p)) ++p;
  }
  if (p < end_ && (*p == 'e' || *p == 'E')) {
    integer = false;
    ++p;
    if (p < end_ && (*p == '+' || *p == '-')) ++p;
    if (p == end_ || !is_digit(*p)) return false;
    while (p < end_ && is_digit(*p)) ++p;
  }
  const auto [ptr, ec] = std::from_chars(at_, p, out);
  // An out-of-range value such as 1e999 is refused here.
  if (ec != std::errc() || ptr != p) return false;
  // The JSON reader takes an integer as an integer first: "-0" is 0.
  if (integer && out == 0) out = 0;
  at_ = p;
  return true;
}

bool RingScanner::small_count(unsigned& out) {
  skip_space();
  const char* p = at_;
  if (p == end_ || !is_digit(*p)) return false;
  unsigned value = 0;
  // Stopping once past 255 prevents overflow: "3000" stops at 300 and is refused below.
  if (*p == '0') {
    ++p;
  } else {
    while (p < end_ && is_digit(*p) && value <= 255) value = value * 10 + static_cast<unsigned>(*p++ - '0');
  }
  if (value > 255 || (p < end_ && (is_digit(*p) || *p == '.' || *p == 'e' || *p == 'E'))) return false;
  out = value;
  at_ = p;
  return true;
}

bool RingScanner::ring(Ring& out) {
  if (!take('[')) return false;
  // An empty ring is accepted and adds no points.
  if (take(']')) return true;
  do {
    double lon = 0, lat = 0;
    if (!take('[') || !number(lon) || !take(',') || !number(lat) || !take(']')) return false;
    out.push_back({lat, lon});
  } while (take(','));
  return take(']');
}

bool RingScanner::at_end() {
  skip_space();
  return at_ == end_;
}

std::optional<std::vector<Ring>> scan_ring_array(std::string_view text) {
  RingScanner scan(text);
  std::vector<Ring> rings;
  if (!scan.take('[')) return std::nullopt;
  if (!scan.take(']')) {
    do {
      if (!scan.ring(rings.emplace_back())) return std::nullopt;
    } while (scan.take(','));
    if (!scan.take(']')) return std::nullopt;
  }
  // Text after the closing bracket voids the whole result; "[]" alone gives an empty vector, not
  // nullopt.
  if (!scan.at_end()) return std::nullopt;
  return rings;
}

}  // namespace corvane
