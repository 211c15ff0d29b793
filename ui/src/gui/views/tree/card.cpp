#include "gui/views/tree/card.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <span>

#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/task_arena.h>

#include <fmt/compile.h>
#include <fmt/format.h>

#include "gui/views/tree/layout.hpp"
#include "i18n/relation_kinds.hpp"
#include "text.hpp"

namespace corvane::ui {

namespace {

constexpr std::size_t kLongestLine = 18;
constexpr float kLabelSize = 10.5f;
constexpr float kMargin = 16.0f;

struct Rgb {
  float r, g, b;
};

constexpr std::array<Rgb, 10> kRelationPalette = {{
    {0.45f, 0.36f, 0.72f}, {0.16f, 0.52f, 0.53f}, {0.74f, 0.53f, 0.18f}, {0.63f, 0.31f, 0.49f},
    {0.36f, 0.53f, 0.30f}, {0.36f, 0.44f, 0.58f}, {0.66f, 0.36f, 0.22f}, {0.30f, 0.36f, 0.66f},
    {0.47f, 0.56f, 0.42f}, {0.58f, 0.44f, 0.62f},
}};

constexpr std::array<Rgb, 3> kSexColours = {{{0.27f, 0.50f, 0.78f}, {0.83f, 0.42f, 0.56f}, {0.63f, 0.60f, 0.55f}}};

unsigned channel_byte(float c) {
  const float v = c * 255.0f;
  if (!(v > 0)) return 0;  // NaN too
  if (v >= 255) return 255;
  return static_cast<unsigned>(v);
}

std::string hex(Rgb c) { return fmt::format("#{:02x}{:02x}{:02x}", channel_byte(c.r), channel_byte(c.g), channel_byte(c.b)); }

Rgb towards_white(Rgb c) {
  auto mix = [](float v) { return (1 - v) * 0.84f + v; };
  return {mix(c.r), mix(c.g), mix(c.b)};
}

float finite(float v) { return std::isfinite(v) ? v : 0.0f; }

}  // namespace

namespace {

// The one-decimal form of a finite v written backwards so that it ends
// just before `end` (at least 20 bytes after the buffer's start); its
// start, or null for an exact half or a huge value, where fmt decides.
char* one_decimal_before(char* end, float v) {
  const double d = std::fabs(static_cast<double>(v)) * 10.0;
  const double floor = std::floor(d);
  const double rest = d - floor;
  if (!(d < 1e15) || rest == 0.5) return nullptr;
  std::uint64_t tenths = static_cast<std::uint64_t>(floor) + (rest > 0.5 ? 1 : 0);
  char* p = end;
  *--p = static_cast<char>('0' + tenths % 10);
  *--p = '.';
  tenths /= 10;
  do {
    *--p = static_cast<char>('0' + tenths % 10);
    tenths /= 10;
  } while (tenths != 0);
  if (std::signbit(v)) *--p = '-';
  return p;
}

}  // namespace

void append_one_decimal(std::string& out, float v) {
  v = finite(v);
  char buf[24];
  if (const char* start = one_decimal_before(buf + sizeof buf, v)) {
    out.append(start, static_cast<std::size_t>(buf + sizeof buf - start));
    return;
  }
  fmt::format_to(std::back_inserter(out), FMT_COMPILE("{:.1f}"), v);
}

namespace {

// The texts of the whole numbers below 10,000, each in 8 bytes with its
// length in the last, and the same numbers in four digits with leading
// zeros: the integer part of a coordinate's one-decimal text is one or two
// copies.
struct WholeText {
  char text[7];
  std::uint8_t length;
};
constexpr std::uint32_t kWholeTexts = 10000;
constexpr std::array<WholeText, kWholeTexts> kWholeTextTable = [] {
  std::array<WholeText, kWholeTexts> out{};
  for (std::uint32_t n = 0; n < kWholeTexts; ++n) {
    char digits[6] = {};
    std::uint8_t length = 0;
    std::uint32_t m = n;
    do {
      digits[length++] = static_cast<char>('0' + m % 10);
      m /= 10;
    } while (m != 0);
    for (std::uint8_t i = 0; i < length; ++i) out[n].text[i] = digits[length - 1 - i];
    out[n].length = length;
  }
  return out;
}();
constexpr std::array<std::array<char, 4>, kWholeTexts> kFourDigitTable = [] {
  std::array<std::array<char, 4>, kWholeTexts> out{};
  for (std::uint32_t n = 0; n < kWholeTexts; ++n)
    for (std::uint32_t i = 0, m = n; i < 4; ++i, m /= 10) out[n][3 - i] = static_cast<char>('0' + m % 10);
  return out;
}();

// one_decimal_before's text of a v with no sign bit below 99,999,999.95,
// written at `p` with up to 8 bytes stored past its end; its end, or null
// for any other v or an exact half.
[[gnu::always_inline]] inline char* put_short_one_decimal(char* p, float v) {
  const double d = static_cast<double>(v) * 10.0;
  if (!(d < 999999999.5) || std::signbit(v)) return nullptr;  // NaN fails the first test
  const auto floor = static_cast<std::uint32_t>(d);
  const double rest = d - static_cast<double>(floor);
  if (rest == 0.5) return nullptr;
  const std::uint32_t tenths = floor + (rest > 0.5 ? 1u : 0u);
  // tenths / 10 by a multiplication, exact for every 32-bit tenths: the
  // compiler, told this path is the rare one, would divide.
  std::uint32_t whole = static_cast<std::uint32_t>((std::uint64_t{tenths} * 0xCCCCCCCDull) >> 35);
  const std::uint32_t digit = tenths - whole * 10;
  if (whole >= kWholeTexts) [[unlikely]] {
    // Above 9,999: its first digits, then the last four.
    const WholeText& high = kWholeTextTable[whole / kWholeTexts];
    std::memcpy(p, &high, sizeof high);
    p += high.length;
    whole %= kWholeTexts;
    std::memcpy(p, kFourDigitTable[whole].data(), 4);
    p += 4;
  } else {
    const WholeText& low = kWholeTextTable[whole];
    std::memcpy(p, &low, sizeof low);
    p += low.length;
  }
  p[0] = '.';
  p[1] = static_cast<char>('0' + digit);
  return p + 2;
}

// A v that is a whole or half number from 0 to below 1,000,000 (nearly
// every coordinate of a laid-out tree: corners and middles of cards on a
// grid of whole pixels; a wide tree's run past 10,000), written at `p` as
// its whole part from the tables and ".0" or ".5", with up to 8 bytes
// stored past its end; its end, or null for any other v. Such a v has one
// decimal exactly, so no rounding is asked.
[[gnu::always_inline]] inline char* put_half_one_decimal(char* p, float v) {
  // Negative values (-0 too), NaN and infinities have larger bits than
  // 1,000,000 has; a v below it doubled is exact, and so is its whole part.
  if (std::bit_cast<std::uint32_t>(v) >= std::bit_cast<std::uint32_t>(1000000.0f)) return nullptr;
  const float twice = v * 2.0f;
  const auto halves = static_cast<std::int32_t>(twice);
  if (static_cast<float>(halves) != twice) return nullptr;
  const auto whole = static_cast<std::uint32_t>(halves >> 1);
  if (whole >= kWholeTexts) {
    // Its first digits (no leading zero), then the last four.
    const WholeText& high = kWholeTextTable[whole / kWholeTexts];
    std::memcpy(p, &high, sizeof high);
    p += high.length;
    std::memcpy(p, kFourDigitTable[whole % kWholeTexts].data(), 4);
    p += 4;
  } else {
    const WholeText& low = kWholeTextTable[whole];
    std::memcpy(p, &low, sizeof low);
    p += low.length;
  }
  p[0] = '.';
  p[1] = static_cast<char>('0' + 5 * (halves & 1));
  return p + 2;
}

// Room a number may take in a Put run (fmt's longest float with one decimal).
constexpr std::size_t kNumberRoom = 64;

// What copy_in_steps may read and write past the bytes it copies.
constexpr std::size_t kStepSlack = 16;

// What copy_in_wide_steps may read and write past the bytes it copies.
constexpr std::size_t kWideSlack = 64;

// Copies `n` bytes: the first 64 whatever `n`, the next 64 when there are
// more, then 32 at a time; reads and writes up to 64 bytes past `from + n`
// and `to + n`. For the longer texts of a kept card, most of them 35 to
// 110 bytes: one test of their length, and no loop.
[[gnu::always_inline]] inline char* copy_in_wide_steps(char* to, const char* from, std::size_t n) {
  std::memcpy(to, from, 64);
  if (n > 64) {
    std::memcpy(to + 64, from + 64, 64);
    for (std::size_t k = 128; k < n; k += 32) std::memcpy(to + k, from + k, 32);
  }
  return to + n;
}

// Copies `n` bytes 16 at a time, reading up to 15 bytes past `from + n`
// and writing up to 15 past `to + n`: for short texts, a few moves instead
// of a call. Returns `to + n`.
[[gnu::always_inline]] inline char* copy_in_steps(char* to, const char* from, std::size_t n) {
  for (std::size_t k = 0; k < n; k += 16) std::memcpy(to + k, from + k, 16);
  return to + n;
}

// append_one_decimal's text of a finite v of any other kind (negative,
// long or an exact half) written at `p`: its end. A function of the
// pointer, not of a Put, so that a Put's pointer can stay in a register
// (a Put whose address escapes is reloaded after every byte stored).
[[gnu::noinline]] char* put_long_one_decimal(char* p, float v) {
  char buf[24];
  if (const char* start = one_decimal_before(buf + sizeof buf, v)) {
    const auto n = static_cast<std::size_t>(buf + sizeof buf - start);
    std::memcpy(p, start, n);
    return p + n;
  }
  return fmt::format_to(p, FMT_COMPILE("{:.1f}"), v);
}

// Writes straight into a text's storage, which the caller made large
// enough (see put_bounded): fixed texts and numbers without a size check
// at each step.
class Put {
 public:
  explicit Put(char* at) : p_(at) {}
  // Inlined, so that a fixed text's size is known where it is copied.
  [[gnu::always_inline]] void lit(std::string_view t) {
    std::memcpy(p_, t.data(), t.size());
    p_ += t.size();
  }
  [[gnu::always_inline]] void ch(char c) { *p_++ = c; }
  // append_one_decimal's text; takes at most kNumberRoom. Inlined: the
  // writer's commonest step.
  [[gnu::always_inline]] void num(float v) {
    if (char* end = put_half_one_decimal(p_, v)) [[likely]] {
      p_ = end;
      return;
    }
    v = finite(v);
    if (char* end = put_short_one_decimal(p_, v)) {
      p_ = end;
      return;
    }
    p_ = put_long_one_decimal(p_, v);
  }
  // `n` bytes copied in steps of 16 (copy_in_steps): the caller leaves
  // room for what that reads and writes past them.
  [[gnu::always_inline]] void stepped(const char* t, std::size_t n) { p_ = copy_in_steps(p_, t, n); }
  // `n` bytes copied in steps of 32 (copy_in_wide_steps): the caller
  // leaves room for what that reads and writes past them.
  [[gnu::always_inline]] void wide(const char* t, std::size_t n) { p_ = copy_in_wide_steps(p_, t, n); }
  // At most 16 bytes in one 16-byte copy: 16 bytes readable at `t` and
  // writable here.
  [[gnu::always_inline]] void step(const char* t, std::size_t n) {
    std::memcpy(p_, t, 16);
    p_ += n;
  }
  // The first `n` bytes of `t` (all or none, say), stored whole: no test.
  [[gnu::always_inline]] void first(std::string_view t, std::size_t n) {
    std::memcpy(p_, t.data(), t.size());
    p_ += n;
  }
  // Moves on by `n` bytes written by other means.
  void skip(std::size_t n) { p_ += n; }
  char* at() const { return p_; }

 private:
  char* p_;
};

// `write(put)` run on at most `bound` bytes appended to `out`: `write`
// takes the Put by value and gives it back moved on, so that its pointer
// stays in a register while bytes are stored (a Put reached by reference
// is read again after each store, which may have changed it).
template <class Write>
void put_bounded(std::string& out, std::size_t bound, Write&& write) {
  const std::size_t old = out.size();
  out.resize_and_overwrite(old + bound, [&](char* base, std::size_t) {
    const Put put = write(Put(base + old));
    return static_cast<std::size_t>(put.at() - base);
  });
}

// `<polyline points="…" fill="none" stroke="S" stroke-width="W"[ stroke-dasharray="3 3"]/>`,
// each point moved by the margin.
void put_polyline(std::string& out, std::span<const TreePoint> points, std::string_view stroke,
                  std::string_view width, bool dashed) {
  put_bounded(out, 128 + points.size() * (2 * kNumberRoom + 2), [&](Put put) {
    put.lit("<polyline points=\"");
    for (std::size_t i = 0; i < points.size(); ++i) {
      if (i) put.ch(' ');
      put.num(points[i].x + kMargin);
      put.ch(',');
      put.num(points[i].y + kMargin);
    }
    put.lit("\" fill=\"none\" stroke=\"");
    put.lit(stroke);
    put.lit("\" stroke-width=\"");
    put.lit(width);
    put.ch('"');
    if (dashed) put.lit(" stroke-dasharray=\"3 3\"");
    put.lit("/>");
    return put;
  });
}

// A number's text as Put::num writes it, kept while others are written.
// Room is left after it for copy_in_steps.
struct NumberText {
  char text[kNumberRoom + kStepSlack];
  std::size_t length = 0;
  NumberText() = default;
  explicit NumberText(float v) { set(v); }
  void set(float v) {
    Put put(text);
    put.num(v);
    length = static_cast<std::size_t>(put.at() - text);
  }
  std::string_view view() const { return {text, length}; }
};

// A tree's links' polylines as put_polyline writes them, each from its
// parent's point over its bus to one child: vertical "px,py px,b cx,b
// cx,cy", horizontal "px,py b,py b,cy cx,cy". The lines of one link share
// their start ("px,py px,b " or "px,py b,py b,"), written with the first
// child and copied from there for the others; a number written twice in
// a line is copied from its first place.
constexpr std::string_view kLineOpen = "<polyline points=\"";
constexpr std::string_view kChildRest = "\" fill=\"none\" stroke=\"#93897a\" stroke-width=\"1.5\"";
constexpr std::string_view kDashedLine = " stroke-dasharray=\"3 3\"";
// The most one child's line takes in a Put run: eight numbers (the start's
// four among them) and the fixed texts.
constexpr std::size_t kChildLineRoom =
    kLineOpen.size() + 8 * kNumberRoom + 8 + kChildRest.size() + kDashedLine.size() + 2;

// `n` bytes from earlier in the text being written, at least `n` + 1
// bytes back, in steps of 16: a step may read bytes not yet written, which
// land past the copy's end. Moves, since a step may overlap its source.
[[gnu::always_inline]] inline void copy_back(Put& put, const char* from, std::size_t n) {
  char* const to = put.at();
  // One step for nearly every number: no loop.
  std::memmove(to, from, 16);
  for (std::size_t k = 16; k < n; k += 16) std::memmove(to + k, from + k, 16);
  put.skip(n);
}

// The start of a link's vertical polylines ("<polyline points=\"px,py px,b ")
// kept by its numbers' bits, with where its ",b " begins.
struct LinkStart {
  std::uint32_t parent_x_bits = 0, parent_y_bits = 0, bus_bits = 0;
  std::uint8_t length = 0;  // 0: not made
  std::uint8_t comma_bus_at = 0;
  char text[64 + kStepSlack];  // a wide step of at most 64 bytes reads no further
};

// A child's x text as Put::num writes it (margin added), kept by the
// bits of the x: 0 length for none, or for a text longer than a step.
struct ChildXText {
  std::uint32_t bits = 0;
  std::uint8_t length = 0;
  char text[16];
};

// The link starts this thread wrote last: a site's trees put their links'
// parents and buses on a few thousand places; and the children's x texts
// it wrote last, on a few thousand more (a child's x, the sum of its
// parents' offsets, is seldom a whole or half number, the slow kind to
// write).
struct LinkStartMemo {
  std::array<LinkStart, 512> starts;
  std::array<ChildXText, 512> child_xs;
};

// A child's x (before the margin) as Put::num writes it plus the margin,
// from `memo` when kept there; kept there when short enough for one step.
// The same bytes as put.num(x + kMargin).
[[gnu::always_inline]] inline void put_child_x(Put& put, LinkStartMemo& memo, float x) {
  const auto bits = std::bit_cast<std::uint32_t>(x);
  ChildXText& kept = memo.child_xs[(bits * 0x9E3779B1u) >> 23];
  if (kept.length != 0 && kept.bits == bits) {
    put.step(kept.text, kept.length);
    return;
  }
  char* const at = put.at();
  put.num(x + kMargin);
  const auto length = static_cast<std::size_t>(put.at() - at);
  if (length > sizeof kept.text) return;
  // 16 bytes whatever the length, as a step copies them: the number's
  // room in the run holds them (what lies past the text is never read as
  // the text).
  std::memcpy(kept.text, at, sizeof kept.text);
  kept.bits = bits;
  kept.length = static_cast<std::uint8_t>(length);
}

// A vertical link's children's lines after their shared start, `start`
// (written just before, or earlier in the run), in which ",b " stands at
// `comma_bus`: each "cx,b cx,cy" and the fixed texts. Each line's end
// after its child's second x (",cy" and the fixed texts) is the same for
// children on one row of one kind (nearly always all of a link's), copied
// from the line that wrote it.
[[gnu::always_inline]] inline void put_link_children(Put& put, LinkStartMemo& memo, const TreeLink& link,
                                                     const char* start, std::size_t start_length,
                                                     const char* comma_bus, std::size_t comma_bus_length) {
  const char* end = nullptr;
  std::size_t end_length = 0;
  std::uint32_t end_y_bits = 0;
  std::uint8_t end_kind = 0;
  // Read once: a byte stored may, for all the compiler knows, change the list.
  const TreeLinkChild* const children = link.children.data();
  const std::size_t count = link.children.size();
  for (std::size_t c = 0; c < count; ++c) {
    const TreeLinkChild& child = children[c];
    // The start and the end kept lie a whole line or more back, at
    // least 64 bytes (a line's fixed texts alone take more): wide steps
    // read and write past them without meeting what they write.
    if (c != 0) put.wide(start, start_length);
    char* const cx = put.at();
    put_child_x(put, memo, child.x);
    const auto cx_length = static_cast<std::size_t>(put.at() - cx);
    copy_back(put, comma_bus, comma_bus_length);
    copy_back(put, cx, cx_length);
    const auto y_bits = std::bit_cast<std::uint32_t>(child.y);
    if (end && end_y_bits == y_bits && end_kind == child.kind) {
      put.wide(end, end_length);
      continue;
    }
    char* const made = put.at();
    put.ch(',');
    put.num(child.y + kMargin);
    put.lit(kChildRest);
    if (child.kind != 0) put.lit(kDashedLine);
    put.lit("/>");
    end = made;
    end_length = static_cast<std::size_t>(put.at() - made);
    end_y_bits = y_bits;
    end_kind = child.kind;
  }
}

[[gnu::always_inline]] inline void put_link_lines(Put& put, LinkStartMemo& memo, const TreeLink& link,
                                                  bool horizontal) {
  char* const start = put.at();
  if (horizontal) {
    put.lit(kLineOpen);
    put.num(link.parent_x + kMargin);
    put.ch(',');
    char* const py = put.at();
    put.num(link.parent_y + kMargin);
    const auto py_length = static_cast<std::size_t>(put.at() - py);
    put.ch(' ');
    char* const bus = put.at();
    put.num(link.bus + kMargin);
    const auto bus_length = static_cast<std::size_t>(put.at() - bus);
    put.ch(',');
    copy_back(put, py, py_length);
    put.ch(' ');
    copy_back(put, bus, bus_length);
    put.ch(',');
    const auto start_length = static_cast<std::size_t>(put.at() - start);
    const TreeLinkChild* const children = link.children.data();
    const std::size_t count = link.children.size();
    for (std::size_t c = 0; c < count; ++c) {
      const TreeLinkChild& child = children[c];
      // The start lies a whole line or more back (see put_link_children).
      if (c != 0) put.wide(start, start_length);
      char* const cy = put.at();
      put.num(child.y + kMargin);
      const auto cy_length = static_cast<std::size_t>(put.at() - cy);
      put.ch(' ');
      put_child_x(put, memo, child.x);
      put.ch(',');
      copy_back(put, cy, cy_length);
      put.lit(kChildRest);
      if (child.kind != 0) put.lit(kDashedLine);
      put.lit("/>");
    }
    return;
  }
  // Vertical: the start from the thread's kept starts when kept there.
  const auto px_bits = std::bit_cast<std::uint32_t>(link.parent_x),
             py_bits = std::bit_cast<std::uint32_t>(link.parent_y), bus_bits = std::bit_cast<std::uint32_t>(link.bus);
  LinkStart& kept =
      memo.starts[((px_bits * 0x9E3779B1u) ^ (py_bits * 0x85EBCA77u) ^ (bus_bits * 0xC2B2AE3Du)) >> 23];
  if (kept.length != 0 && kept.parent_x_bits == px_bits && kept.parent_y_bits == py_bits &&
      kept.bus_bits == bus_bits) {
    put.wide(kept.text, kept.length);
    put_link_children(put, memo, link, start, kept.length, start + kept.comma_bus_at,
                      static_cast<std::size_t>(kept.length - kept.comma_bus_at));
    return;
  }
  put.lit(kLineOpen);
  char* const px = put.at();
  put.num(link.parent_x + kMargin);
  const auto px_length = static_cast<std::size_t>(put.at() - px);
  put.ch(',');
  put.num(link.parent_y + kMargin);
  put.ch(' ');
  copy_back(put, px, px_length);
  // ",b " follows the second x.
  char* const comma_bus = put.at();
  put.ch(',');
  put.num(link.bus + kMargin);
  put.ch(' ');
  const auto comma_bus_length = static_cast<std::size_t>(put.at() - comma_bus);
  const auto start_length = static_cast<std::size_t>(put.at() - start);
  // Too long to keep: huge values.
  if (start_length <= 64) {
    std::memcpy(kept.text, start, start_length);
    kept.length = static_cast<std::uint8_t>(start_length);
    kept.comma_bus_at = static_cast<std::uint8_t>(comma_bus - start);
    kept.parent_x_bits = px_bits;
    kept.parent_y_bits = py_bits;
    kept.bus_bits = bus_bits;
  }
  put_link_children(put, memo, link, start, start_length, comma_bus, comma_bus_length);
}

// The links from `from` on, their children's polylines in one bounded
// write of at most about 64 children (at least one link): where the run
// ends.
std::size_t put_child_line_run(std::string& out, std::span<const TreeLink> links, std::size_t from,
                               bool horizontal) {
  constexpr std::size_t kMostChildren = 64;
  std::size_t count = from, children = 0;
  while (count < links.size() && (count == from || children + links[count].children.size() <= kMostChildren))
    children += links[count++].children.size();
  // The thread's kept texts (LinkStartMemo), found once per run.
  thread_local LinkStartMemo kept;
  LinkStartMemo& memo = kept;
  // Read once, into registers: a byte stored may, for all the compiler
  // knows, change what a reference reaches.
  const TreeLink* const first = links.data();
  const bool across = horizontal;
  put_bounded(out, children * kChildLineRoom + kWideSlack, [&memo, first, from, count, across](Put put) {
    for (std::size_t to = from; to < count; ++to)
      if (!first[to].children.empty()) put_link_lines(put, memo, first[to], across);
    return put;
  });
  return count;
}

// Whether a couple's connector has label lines to write after it.
bool writes_label(const CoupleConnector& c) { return c.has_label && (c.union_number || c.label); }

// A few points' text (their numbers with the commas and spaces between
// them), kept by the bits of the values it was made of: a site's trees
// draw their couples' connectors and their children's lines on the same
// few thousand places, over and over.
struct PointsText {
  std::array<std::uint32_t, 4> bits{};
  std::uint8_t length = 0;  // 0: empty
  char text[43];
};
struct PointsMemo {
  static constexpr unsigned kSlotBits = 10;
  std::array<PointsText, std::size_t{1} << kSlotBits> slots;
  // A text copied in steps of 16 may read past its slot's end.
  char slack[kStepSlack] = {};
  PointsText& slot(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    const std::uint32_t h = (a * 0x9E3779B1u) ^ (b * 0x85EBCA77u) ^ (c * 0xC2B2AE3Du) ^ (d * 0x27D4EB2Fu);
    return slots[(h ^ (h >> 15)) * 0x2C1B3C6Du >> (32 - kSlotBits)];
  }
  static bool holds(const PointsText& kept, std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    return kept.length != 0 && kept.bits[0] == a && kept.bits[1] == b && kept.bits[2] == c && kept.bits[3] == d;
  }
  // Keeps the `n` bytes of `text` (1 to sizeof text) for the values.
  static void keep(PointsText& kept, std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d,
                   const char* text, std::size_t n) {
    kept.bits = {a, b, c, d};
    kept.length = static_cast<std::uint8_t>(n);
    std::memcpy(kept.text, text, n);
  }
};

constexpr std::string_view kConnectorRest = "\" fill=\"none\" stroke=\"#2d251f\" stroke-width=\"2.4\"";
// The most a two-point connector takes in a Put run.
constexpr std::size_t kConnectorRoom =
    kLineOpen.size() + 4 * kNumberRoom + 3 + kConnectorRest.size() + kDashedLine.size() + 2;

// The two-point connectors from `from` on as put_polyline writes them, in
// one bounded write, their points kept per thread (PointsMemo): up to the
// first connector of other points, and through the first one whose label
// is to be written after it. Where the run ends.
std::size_t put_connector_run(std::string& out, std::span<const CoupleConnector> connectors, std::size_t from) {
  constexpr std::size_t kMostInRun = 32;
  thread_local PointsMemo memo;
  const std::size_t count = std::min(connectors.size(), from + kMostInRun);
  std::size_t to = from;
  put_bounded(out, (count - from) * kConnectorRoom + kStepSlack, [&](Put put) {
    while (to < count) {
      const CoupleConnector& connector = connectors[to];
      const std::span<const TreePoint> points = connector.points;
      if (points.size() != 2) break;
      ++to;
      const auto a = std::bit_cast<std::uint32_t>(points[0].x), b = std::bit_cast<std::uint32_t>(points[0].y),
                 c = std::bit_cast<std::uint32_t>(points[1].x), d = std::bit_cast<std::uint32_t>(points[1].y);
      PointsText& kept = memo.slot(a, b, c, d);
      put.lit(kLineOpen);
      if (PointsMemo::holds(kept, a, b, c, d)) {
        // Three steps of 16 whatever its length: what copying it in steps
        // of 16 reads at most, and a connector's room holds them.
        put.first(std::string_view(kept.text, 48), kept.length);
      } else {
        char* const text = put.at();
        put.num(points[0].x + kMargin);
        put.ch(',');
        put.num(points[0].y + kMargin);
        put.ch(' ');
        put.num(points[1].x + kMargin);
        put.ch(',');
        put.num(points[1].y + kMargin);
        // Too long to keep: huge values.
        const auto n = static_cast<std::size_t>(put.at() - text);
        if (n <= sizeof kept.text) PointsMemo::keep(kept, a, b, c, d, text, n);
      }
      put.lit(kConnectorRest);
      if (connector.union_kind) put.lit(kDashedLine);
      put.lit("/>");
      if (writes_label(connector)) break;
    }
    return put;
  });
  return to;
}

void one_decimal(std::string& out, float v) { append_one_decimal(out, v); }

// fmt's "{:.0f}" of a finite v written backwards so that it ends just
// before `end` (at least 12 bytes after the buffer's start); its start, or
// null for a value past 2^24, where fmt decides. The float is exact in a
// double and the default rounding is to even, as fmt's.
char* whole_before(char* end, float v) {
  // A whole number below 10,000 (an image's usual size) from the table;
  // negative values (-0 too) and NaN fail the test of the bits.
  if (std::bit_cast<std::uint32_t>(v) < std::bit_cast<std::uint32_t>(10000.0f)) {
    const auto n = static_cast<std::int32_t>(v);
    if (static_cast<float>(n) == v) {
      const WholeText& text = kWholeTextTable[static_cast<std::uint32_t>(n)];
      for (std::size_t i = text.length; i-- > 0;) *--end = text.text[i];
      return end;
    }
  }
  const double d = std::fabs(static_cast<double>(v));
  if (!(d < 16777216.0)) return nullptr;
  auto n = static_cast<std::uint32_t>(std::nearbyint(d));
  char* p = end;
  do {
    *--p = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n != 0);
  if (std::signbit(v)) *--p = '-';
  return p;
}

void whole(std::string& out, float v) {
  v = finite(v);
  char buf[16];
  if (const char* start = whole_before(buf + sizeof buf, v)) {
    out.append(start, static_cast<std::size_t>(buf + sizeof buf - start));
    return;
  }
  fmt::format_to(std::back_inserter(out), FMT_COMPILE("{:.0f}"), v);
}

bool xml_allowed(char32_t c) {
  if (c < 0x20) return c == 0x09 || c == 0x0A || c == 0x0D;
  if (c >= 0xD800 && c <= 0xDFFF) return false;
  return c != 0xFFFE && c != 0xFFFF && c <= 0x10FFFF;
}

// Whether any of eight bytes is one that escaped() looks at (a control, a
// byte past ASCII, & < > or a double quote). It may say so of a word
// without one (a borrow running on past the byte that caused it), never
// the other way round: the bytes are then looked at one by one.
inline bool word_asks_a_look(std::uint64_t word) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull, kHighs = 0x8080808080808080ull;
  auto has_zero = [](std::uint64_t v) { return (v - kOnes) & ~v & kHighs; };
  const std::uint64_t below_space = (word - kOnes * 0x20) & ~word & kHighs;
  return ((word & kHighs) | below_space | has_zero(word ^ (kOnes * '&')) | has_zero(word ^ (kOnes * '<')) |
          has_zero(word ^ (kOnes * '>')) | has_zero(word ^ (kOnes * '"'))) != 0;
}

// Whether escaped() copies the text as it stands (no byte it looks at).
bool plain_text(std::string_view text) {
  std::size_t at = 0;
  for (std::uint64_t word; at + 8 <= text.size(); at += 8) {
    std::memcpy(&word, text.data() + at, 8);
    if (word_asks_a_look(word)) return false;
  }
  for (; at < text.size(); ++at) {
    const auto b = static_cast<unsigned char>(text[at]);
    if (b < 0x20 || b >= 0x80 || b == '&' || b == '<' || b == '>' || b == '"') return false;
  }
  return true;
}

// Element content, or with `attribute` an attribute value (quotes too).
void escaped(std::string& out, std::string_view text, bool attribute) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    // A run of printable ASCII that needs no escape goes in at once.
    std::size_t plain = pos;
    // Eight bytes at a time while none of them asks for a look.
    for (std::uint64_t word; plain + 8 <= text.size(); plain += 8) {
      std::memcpy(&word, text.data() + plain, 8);
      if (word_asks_a_look(word)) break;
    }
    while (plain < text.size()) {
      const auto b = static_cast<unsigned char>(text[plain]);
      if (b < 0x20 || b >= 0x80 || b == '&' || b == '<' || b == '>' || b == '"') break;
      ++plain;
    }
    if (plain > pos) {
      out.append(text.data() + pos, plain - pos);
      pos = plain;
      if (pos == text.size()) break;
    }
    const auto byte = static_cast<unsigned char>(text[pos]);
    if (byte >= 0x20 && byte < 0x80) {
      ++pos;
      switch (byte) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"':
          if (attribute) out += "&quot;";
          else out += '"';
          break;
        default: out += static_cast<char>(byte);
      }
      continue;
    }
    const std::size_t from = pos;
    const char32_t c = text::next_char(text, pos);  // invalid bytes come back as U+FFFD
    // A well-formed sequence is its character's only encoding: copied
    // as it stands.
    if (c != U'\uFFFD' && xml_allowed(c)) out.append(text.data() + from, pos - from);
    else out += "\uFFFD";
  }
}

void append_point_list(std::string& s, std::span<const TreePoint> points) {
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (i) s += ' ';
    one_decimal(s, points[i].x + kMargin);
    s += ',';
    one_decimal(s, points[i].y + kMargin);
  }
}

// The card colours of each sex: fill, stroke.
const std::array<std::pair<std::string, std::string>, 3>& sex_colours() {
  static const auto colours = [] {
    std::array<std::pair<std::string, std::string>, 3> out;
    for (std::size_t i = 0; i < 3; ++i) out[i] = {hex(towards_white(kSexColours[i])), hex(kSexColours[i])};
    return out;
  }();
  return colours;
}

const std::array<std::string, kRelationPalette.size()>& relation_colours() {
  static const auto colours = [] {
    std::array<std::string, kRelationPalette.size()> out;
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = hex(kRelationPalette[i]);
    return out;
  }();
  return colours;
}

struct Svg {
  std::string& out;
  void open(std::string_view name) {
    out += '<';
    out += name;
  }
  void attr(std::string_view name, std::string_view value) {
    out += ' ';
    out += name;
    out += "=\"";
    out += value;
    out += '"';
  }
  // ` name="v"` put together in one buffer: the writer's commonest step.
  void attr_num(std::string_view name, float v) {
    char buf[64];
    char* const end = buf + sizeof buf;
    char* p = name.size() < 32 ? one_decimal_before(end - 1, finite(v)) : nullptr;
    if (!p) {
      out += ' ';
      out += name;
      out += "=\"";
      one_decimal(out, v);
      out += '"';
      return;
    }
    end[-1] = '"';
    *--p = '"';
    *--p = '=';
    p -= name.size();
    std::memcpy(p, name.data(), name.size());
    *--p = ' ';
    out.append(p, static_cast<std::size_t>(end - p));
  }
  void attr_points(std::string_view name, std::span<const TreePoint> points) {
    out += ' ';
    out += name;
    out += "=\"";
    append_point_list(out, points);
    out += '"';
  }
  void close_empty() { out += "/>"; }
  void text_content(std::string_view content) {
    out += '>';
    escaped(out, content, false);
    out += "</text>";
  }
};

// One line of layout_couple_label's, its items (the number when not
// empty, the symbol, the label when given) centred as couple_label_line
// centres them, without the lists.
void put_label_line(Svg& svg, float label_x, float label_y, float y_offset, std::string_view number,
                    const std::string* label) {
  auto text_width = [](std::string_view t) { return static_cast<float>(text::char_count(t)) * 0.55f * kLabelSize; };
  enum class Item : std::uint8_t { Number, Symbol, Label };
  std::array<Item, 3> items{};
  std::array<float, 3> widths{};
  std::size_t n = 0;
  if (!number.empty()) {
    items[n] = Item::Number;
    widths[n++] = text_width(number);
  }
  items[n] = Item::Symbol;
  widths[n++] = kLabelSize;
  if (label) {
    items[n] = Item::Label;
    widths[n++] = text_width(*label);
  }
  const float gap = 0.35f * kLabelSize;
  float total = 0;
  for (std::size_t i = 0; i < n; ++i) total += widths[i];
  float start = (total + static_cast<float>(n - 1) * gap) * -0.5f;
  const float ax = label_x + kMargin, ay = label_y + kMargin + y_offset;
  for (std::size_t i = 0; i < n; ++i) {
    const float x = start + widths[i] / 2;
    start = start + gap + widths[i];
    if (items[i] == Item::Symbol) {
      for (float side : {-1.0f, 1.0f}) {
        svg.open("circle");
        svg.attr_num("cx", ax + x + side * 2.058f);
        svg.attr_num("cy", ay + side * 1.029f);
        svg.attr_num("r", 2.94f);
        svg.attr("fill", "none");
        svg.attr("stroke", "#2d251f");
        svg.attr("stroke-width", "1.1");
        svg.close_empty();
      }
      continue;
    }
    svg.open("text");
    svg.attr_num("x", ax + x);
    svg.attr_num("y", ay + 3.5f);
    svg.attr("font-size", "10.5");
    svg.attr("text-anchor", "middle");
    svg.attr("fill", "#444");
    svg.text_content(items[i] == Item::Number ? number : std::string_view(*label));
  }
}

// A card's colours: fill, stroke and text.
struct CardLook {
  std::string_view fill, stroke, ink;
};

CardLook card_look(const TreeCard& card) {
  if (card.is_focus) return {"#e57233", "#994719", "#ffffff"};
  const auto& colours = sex_colours()[std::min<std::size_t>(card.sex, 2)];
  return {colours.first, colours.second, "#1f1f29"};
}

// The j-th number a card's SVG writes, of a card with `lines` name lines
// and, when `has_life`, a life line: its corner, its size, then each
// line's anchor.
float card_number(TreePoint card, const TreeModel& model, float reserve, std::size_t lines, std::size_t j) {
  const float m = kMargin;
  switch (j) {
    case 0: return card.x + m;
    case 1: return card.y + m;
    case 2: return model.card_width;
    case 3: return model.card_height;
    default: break;
  }
  if (j % 2 == 0) return card.x + m + model.card_width * 0.5f;
  const std::size_t line = (j - 4) / 2;
  if (line >= lines) return card.y + m + 36 + reserve;
  const auto n = static_cast<float>(lines);
  return card.y + m + 19 + (reserve - (n - 1) * 16) * 0.5f + 16 * static_cast<float>(line);
}

float card_number(const TreeCard& card, const TreeModel& model, float reserve, std::size_t lines, std::size_t j) {
  return card_number(TreePoint{card.x, card.y}, model, reserve, lines, j);
}

// A card's SVG (without its link) as a sequence of fixed texts, escaped
// texts and numbers, told to `sink` in order: written straight, or kept
// with its numbers left out.
template <class Sink, class LineText>
void card_svg(Sink& s, const TreeCard& card, const CardLook& look, std::size_t lines, LineText line_text) {
  s.lit("<rect");
  if (card.is_focus) s.lit(" class=\"focus\"");
  s.lit(" x=\"");
  s.num();
  s.lit("\" y=\"");
  s.num();
  s.lit("\" width=\"");
  s.num();
  s.lit("\" height=\"");
  s.num();
  s.lit("\" rx=\"7\" fill=\"");
  s.look(look.fill);
  s.lit("\" stroke=\"");
  s.look(look.stroke);
  s.lit("\" stroke-width=\"1.6\"");
  if (card.via_relation) s.lit(" stroke-dasharray=\"4 3\"");
  s.lit("/>");
  for (std::size_t i = 0; i < lines; ++i) {
    s.lit("<text x=\"");
    s.num();
    s.lit("\" y=\"");
    s.num();
    s.lit("\" font-size=\"13\" font-weight=\"bold\" text-anchor=\"middle\" fill=\"");
    s.look(look.ink);
    s.lit("\">");
    s.text(line_text(i));
    s.lit("</text>");
  }
  if (!card.life.empty()) {
    s.lit("<text x=\"");
    s.num();
    s.lit("\" y=\"");
    s.num();
    s.lit("\" font-size=\"10\" text-anchor=\"middle\" fill=\"");
    s.look(look.ink);
    s.lit("\" opacity=\"0.75\">");
    s.text(card.life);
    s.lit("</text>");
  }
}

// The name lines of a card: a name that fits is its one line as it is
// (wrap_card_name's answer) without the list.
struct CardLines {
  std::vector<std::string> wrapped;
  std::string_view one_line;
  CardLines(const TreeCard& card, std::uint8_t name_lines) : CardLines(card, name_lines, text::char_count(card.name) > kLongestLine) {}
  // `long_name`: whether the name is longer than kLongestLine, known already.
  CardLines(const TreeCard& card, std::uint8_t name_lines, bool long_name) {
    if (!long_name) one_line = card.name;
    else wrapped = wrap_card_name(card.name, name_lines);
  }
  std::size_t size() const { return wrapped.empty() ? 1 : wrapped.size(); }
  std::string_view operator[](std::size_t i) const { return wrapped.empty() ? one_line : std::string_view(wrapped[i]); }
};

// Writes a card's SVG as it goes.
struct DirectCardSink {
  std::string& out;
  const TreeCard& card;
  const TreeModel& model;
  float reserve;
  std::size_t lines;
  std::size_t next = 0;
  void lit(std::string_view t) { out += t; }
  void look(std::string_view t) { out += t; }
  void text(std::string_view t) { escaped(out, t, false); }
  void num() { append_one_decimal(out, card_number(card, model, reserve, lines, next++)); }
};

void write_card(std::string& out, const TreeCard& card, const TreeModel& model, float reserve) {
  const CardLines lines(card, model.name_lines);
  DirectCardSink sink{out, card, model, reserve, lines.size()};
  card_svg(sink, card, card_look(card), lines.size(), [&](std::size_t i) { return lines[i]; });
}

// Keeps a card's SVG with its numbers left out, and where its colours
// stand. Fixed texts gather in a buffer that goes into the arena before
// each escaped text and at the end (flush): a card's many short pieces
// are not each appended to the arena.
struct KeptCardSink {
  KeptCardSink(std::string& arena_, std::size_t start_, std::array<std::size_t, TreeCardPieces::kMostHoles>& holes_,
               std::array<std::size_t, TreeCardPieces::kMostLooks>& looks_)
      : arena(arena_), start(start_), holes(holes_), looks(looks_) {}
  std::string& arena;
  std::size_t start;
  std::array<std::size_t, TreeCardPieces::kMostHoles>& holes;
  std::array<std::size_t, TreeCardPieces::kMostLooks>& looks;
  std::size_t hole_count = 0;
  std::size_t look_count = 0;
  bool looks_kept = true;  // every colour seen in its place, of kLookLength bytes
  std::size_t used = 0;
  char buffer[512];
  void flush() {
    arena.append(buffer, used);
    used = 0;
  }
  std::size_t offset() const { return arena.size() + used - start; }
  // Inlined, so that each fixed text's size is known where it is copied.
  [[gnu::always_inline]] void lit(std::string_view t) {
    if (used + t.size() > sizeof buffer) {
      flush();
      if (t.size() > sizeof buffer) {
        arena += t;
        return;
      }
    }
    std::memcpy(buffer + used, t.data(), t.size());
    used += t.size();
  }
  [[gnu::always_inline]] void look(std::string_view t) {
    if (look_count < looks.size() && t.size() == TreeCardPieces::kLookLength) looks[look_count++] = offset();
    else looks_kept = false;
    lit(t);
  }
  void text(std::string_view t) {
    flush();
    escaped(arena, t, false);
  }
  void num() { holes[hole_count++] = offset(); }
};

// What card_svg writes between a card's size and its first line's middle
// for a person's card of the look (its sex, 0 to 2: card_look's colours),
// neither the focus nor reached by a relation: the same for every such
// card, so that a row keeps it with its numbers (RowTexts::corner_looks).
std::string_view look_corner_run(std::uint8_t look) {
  static const std::array<std::string, 3> runs = [] {
    std::array<std::string, 3> out;
    for (std::uint8_t sex = 0; sex < out.size(); ++sex) {
      TreeCard card;
      card.sex = sex;
      card.name = "x";
      std::string arena;
      std::array<std::size_t, TreeCardPieces::kMostHoles> holes{};
      std::array<std::size_t, TreeCardPieces::kMostLooks> looks{};
      KeptCardSink sink{arena, 0, holes, looks};
      card_svg(sink, card, card_look(card), 1, [](std::size_t) { return std::string_view("x"); });
      sink.flush();
      out[sex] = arena.substr(holes[3], holes[4] - holes[3]);
    }
    return out;
  }();
  return runs[look];
}

// The fixed texts a kept card holds between its corner and size, and
// before each line's y: where a row's numbers stand in every card.
constexpr std::string_view kBeforeY = "\" y=\"";
constexpr std::string_view kBeforeWidth = "\" width=\"";
constexpr std::string_view kBeforeHeight = "\" height=\"";

// The numbers of one row of kept cards (one corner y, one count of name
// lines), written with the fixed texts between them: from the corner's y
// to the card's height (` y="…" width="…" height="…`, with the image's
// card size), and each line's ` y="…` (the name lines', then the life
// line's). A tree's cards stand on a few rows.
struct RowTexts {
  // Texts with room after them for copy_in_wide_steps.
  // Each length before its text: one cache line holds both for a short text.
  struct Run {
    std::size_t length = 0;
    char text[3 * kNumberRoom + 32 + kWideSlack];
  };
  // What the texts were made of: the row's y by its bits and the count
  // of lines (the card size and the room kept for further name lines are
  // the memo's, KeptNumberMemo).
  std::uint32_t y_bits = 0;
  std::uint8_t lines = 0;  // 0: not yet made
  bool short_lines = false;  // each line's run is at most 16 bytes
  Run corner;
  std::array<Run, 3> line_runs;  // by pair of a line's numbers after the size
  // The corner's text followed by each look's corner run (look_corner_run).
  struct LookRun {
    std::size_t length = 0;
    char text[3 * kNumberRoom + 32 + 128 + kWideSlack];
  };
  std::array<LookRun, 3> corner_looks;
};

// The longest number text a column keeps: longer ones (huge values) are
// written afresh at each use.
constexpr std::size_t kShortNumber = 16;

// A column of kept cards (one corner x, for the card width its memo is
// stamped with): the corner's x and the middle, where the lines are
// anchored. Each text is copied in one 16-byte step, which reads no
// further than its buffer.
struct ColumnTexts {
  std::uint32_t x_bits = 0;
  std::uint8_t x_length = 0;  // 0: not made
  std::uint8_t middle_length = 0;
  char x[kShortNumber];
  char middle[kShortNumber];
};

// A column's two texts as the writer reads them, each readable up to the
// next multiple of 16 bytes past its start (what copy_in_steps reads).
struct ColumnView {
  const char* x;
  std::size_t x_length;
  const char* middle;
  std::size_t middle_length;
  // Both texts at most kShortNumber long: always so for a column kept, so
  // that a writer's test of it drops out where the column was found kept.
  bool short_texts;
};

// The rows' and columns' texts this thread made last, by their values'
// bits: a site's trees put their cards on the same few rows and columns
// (each layout starts at the same corner and steps the same widths), so
// nearly every row and column of an image was made for an earlier one.
// Each row is checked against every value it was made of; the columns
// hold texts for one card width, and are emptied when an image of
// another width comes.
struct KeptNumberMemo {
  // The card size and the room kept for further name lines the rows were
  // made for, by their bits; rows of others are emptied when they come.
  std::uint32_t rows_width_bits = 0, rows_height_bits = 0, rows_reserve_bits = 0;
  std::array<RowTexts, 32> rows;
  std::uint32_t columns_width_bits = 0;
  std::array<ColumnTexts, 1024> columns;
};

// The numbers the kept cards of one image share: the rows' and the
// columns' numbers, each written once per thread while they stay in its
// memo.
class KeptCardTexts {
 public:
  KeptCardTexts(const TreeModel& model, float reserve)
      : model_(model),
        memo_(memo()),
        reserve_(reserve),
        width_bits_(std::bit_cast<std::uint32_t>(model.card_width)),
        height_bits_(std::bit_cast<std::uint32_t>(model.card_height)),
        reserve_bits_(std::bit_cast<std::uint32_t>(reserve)) {
    if (memo_.columns_width_bits != width_bits_) {
      for (ColumnTexts& column : memo_.columns) column.x_length = 0;
      memo_.columns_width_bits = width_bits_;
    }
    if (memo_.rows_width_bits != width_bits_ || memo_.rows_height_bits != height_bits_ ||
        memo_.rows_reserve_bits != reserve_bits_) {
      for (RowTexts& row : memo_.rows) row.lines = 0;
      memo_.rows_width_bits = width_bits_;
      memo_.rows_height_bits = height_bits_;
      memo_.rows_reserve_bits = reserve_bits_;
    }
  }

  const TreeModel& model() const { return model_; }
  float reserve() const { return reserve_; }

  // The column of cards at `x` (card_number's values); valid until the
  // next call.
  [[gnu::always_inline]] ColumnView column(float x) {
    const auto bits = std::bit_cast<std::uint32_t>(x);
    ColumnTexts& column = memo_.columns[(bits * 0x9E3779B1u) >> 22];
    if (column.x_length == 0 || column.x_bits != bits) [[unlikely]]
      return make_column(column, x);
    return {column.x, column.x_length, column.middle, column.middle_length, true};
  }

  // The row of cards at `y` with `lines` (1 or 2) name lines
  // (card_number's values); valid until the next call.
  [[gnu::always_inline]] const RowTexts& row(float y, std::uint8_t lines) {
    const auto bits = std::bit_cast<std::uint32_t>(y);
    RowTexts& row = memo_.rows[((bits ^ (std::uint32_t{lines} << 29)) * 0x9E3779B1u) >> 27];
    if (row.lines == lines && row.y_bits == bits) [[likely]] return row;
    return make_row(row, y, lines);
  }

 private:
  static KeptNumberMemo& memo() {
    thread_local KeptNumberMemo kept;
    return kept;
  }

  [[gnu::noinline]] ColumnView make_column(ColumnTexts& column, float x) {
    // Short numbers, the column left as it was unless both are.
    char x_text[kShortNumber], middle_text[kShortNumber];
    char* const x_end = put_short_one_decimal(x_text, x + kMargin);
    char* const middle_end =
        x_end ? put_short_one_decimal(middle_text, x + kMargin + model_.card_width * 0.5f) : nullptr;
    if (middle_end) [[likely]] {
      std::memcpy(column.x, x_text, kShortNumber);
      std::memcpy(column.middle, middle_text, kShortNumber);
      column.x_bits = std::bit_cast<std::uint32_t>(x);
      column.x_length = static_cast<std::uint8_t>(x_end - x_text);
      column.middle_length = static_cast<std::uint8_t>(middle_end - middle_text);
      return {column.x, column.x_length, column.middle, column.middle_length, true};
    }
    wide_x_.set(x + kMargin);
    wide_middle_.set(x + kMargin + model_.card_width * 0.5f);
    // Longer texts (huge values) are written afresh at each use.
    if (wide_x_.length > kShortNumber || wide_middle_.length > kShortNumber)
      return {wide_x_.text, wide_x_.length, wide_middle_.text, wide_middle_.length, false};
    column.x_bits = std::bit_cast<std::uint32_t>(x);
    std::memcpy(column.x, wide_x_.text, wide_x_.length);
    column.x_length = static_cast<std::uint8_t>(wide_x_.length);
    std::memcpy(column.middle, wide_middle_.text, wide_middle_.length);
    column.middle_length = static_cast<std::uint8_t>(wide_middle_.length);
    return {column.x, column.x_length, column.middle, column.middle_length, true};
  }

  [[gnu::noinline]] const RowTexts& make_row(RowTexts& row, float y, std::uint8_t lines) {
    const float m = kMargin;
    row.y_bits = std::bit_cast<std::uint32_t>(y);
    row.lines = lines;
    row.short_lines = true;
    if (!size_made_) {
      width_.set(model_.card_width);
      height_.set(model_.card_height);
      size_made_ = true;
    }
    {
      Put put(row.corner.text);
      put.lit(kBeforeY);
      put.num(y + m);
      put.lit(kBeforeWidth);
      put.lit(width_.view());
      put.lit(kBeforeHeight);
      put.lit(height_.view());
      row.corner.length = static_cast<std::size_t>(put.at() - row.corner.text);
    }
    for (std::uint8_t look = 0; look < row.corner_looks.size(); ++look) {
      RowTexts::LookRun& run = row.corner_looks[look];
      const std::string_view after = look_corner_run(look);
      std::memcpy(run.text, row.corner.text, row.corner.length);
      std::memcpy(run.text + row.corner.length, after.data(), after.size());
      run.length = row.corner.length + after.size();
    }
    const auto n = static_cast<float>(lines);
    const float first_line = y + m + 19 + (reserve_ - (n - 1) * 16) * 0.5f;
    for (std::size_t line = 0; line < row.line_runs.size(); ++line) {
      RowTexts::Run& run = row.line_runs[line];
      Put put(run.text);
      put.lit(kBeforeY);
      put.num(line < lines ? first_line + 16 * static_cast<float>(line) : y + m + 36 + reserve_);
      run.length = static_cast<std::size_t>(put.at() - run.text);
      row.short_lines = row.short_lines && run.length <= 16;
    }
    return row;
  }

  const TreeModel& model_;
  KeptNumberMemo& memo_;
  NumberText width_, height_;  // made at the first row made
  bool size_made_ = false;
  NumberText wide_x_, wide_middle_;  // a column's texts too long to keep
  float reserve_;
  std::uint32_t width_bits_, height_bits_, reserve_bits_;
};

// Whether a kept card's fixed texts between its numbers are the ones
// RowTexts writes with the row's numbers: its corner, then its size, then
// pairs of a line's middle and y.
bool has_row_runs(const char* text, const TreeCardPieces::Kept& kept) {
  if (kept.hole_count < 4 || kept.hole_count % 2 != 0 || kept.hole_count > 10) return false;
  if (kept.holes[0] != TreeCardPieces::kCardStart.size() ||
      std::string_view(text, TreeCardPieces::kCardStart.size()) != TreeCardPieces::kCardStart)
    return false;
  auto between = [&](std::size_t j) {
    return std::string_view(text + kept.holes[j - 1], kept.holes[j] - kept.holes[j - 1]);
  };
  if (between(1) != kBeforeY || between(2) != kBeforeWidth || between(3) != kBeforeHeight) return false;
  for (std::size_t j = 5; j < kept.hole_count; j += 2)
    if (between(j) != kBeforeY) return false;
  return true;
}

// The kept card's text with its numbers put back, after `opening` and,
// with `close_link`, before "</a>" (its link): its corner, the image's
// card size, then each line's anchor, whose x is the card's middle
// (card_number's values). `text` is followed by at least kWideSlack
// readable bytes, `opening` by at least kStepSlack.
constexpr std::string_view kClosingLink = "</a>";

// The most a kept card takes in a Put run after `opening`, with its link
// closed.
inline std::size_t kept_card_bound(const TreeCardPieces::Kept& kept, std::size_t opening) {
  return opening + kept.length + kept.hole_count * kNumberRoom + kClosingLink.size();
}

// A kept card with row runs (has_row_runs) from its row's and column's
// texts: the fixed texts and the numbers in as few copies as they make.
[[gnu::always_inline]] inline void put_kept_row_card(Put& put, const char* text, const TreeCardPieces::Kept& kept,
                                                     const RowTexts& row, const ColumnView& column) {
  put.stepped(text, kept.holes[0]);
  put.stepped(column.x, column.x_length);
  put.wide(row.corner.text, row.corner.length);
  std::size_t at = kept.holes[3];
  for (std::size_t j = 4; j < kept.hole_count; j += 2) {
    put.wide(text + at, kept.holes[j] - at);
    put.stepped(column.middle, column.middle_length);
    const RowTexts::Run& run = row.line_runs[(j - 4) / 2];
    put.stepped(run.text, run.length);
    at = kept.holes[j + 1];
  }
  put.wide(text + at, kept.length - at);
}

void write_kept_card(std::string& out, const char* text, const TreeCardPieces::Kept& kept, TreePoint card,
                     KeptCardTexts& texts, std::string_view opening, bool close_link) {
  const std::size_t bound = kept_card_bound(kept, opening.size()) + kWideSlack;
  if (kept.row_runs) {
    // The row's numbers with the fixed texts between them in one copy.
    const RowTexts& row = texts.row(card.y, kept.lines);
    const ColumnView column = texts.column(card.x);
    put_bounded(out, bound, [&](Put put) {
      put.stepped(opening.data(), opening.size());
      put_kept_row_card(put, text, kept, row, column);
      if (close_link) put.lit(kClosingLink);
      return put;
    });
    return;
  }
  // Each number on its own (card_number's values).
  put_bounded(out, bound, [&](Put put) {
    put.stepped(opening.data(), opening.size());
    std::size_t at = 0;
    for (std::size_t j = 0; j < kept.hole_count; ++j) {
      put.stepped(text + at, kept.holes[j] - at);
      at = kept.holes[j];
      put.num(card_number(card, texts.model(), texts.reserve(), kept.lines, j));
    }
    put.stepped(text + at, kept.length - at);
    if (close_link) put.lit(kClosingLink);
    return put;
  });
}

// The cards from `from` on that have a drawn record (TreeCardPieces::Drawn),
// all written in one run with room for the longest of them each: where the
// run ends. Each card is its record's texts with the numbers between them
// copied from its column and its row (ColumnTexts, RowTexts): the same
// bytes as write_kept_card writes after the link's opening.
std::size_t put_drawn_card_run(std::string& out, const TreeCardPieces& pieces, const TreeCardPieces::Drawn* drawn,
                               const LeanTreeCards& lean, std::size_t from, KeptCardTexts& texts) {
  // A run takes no more room than about 16 KB unless one card needs it.
  constexpr std::size_t kRunRoom = 16 * 1024;
  const std::size_t room = pieces.longest_link_opening() + pieces.longest_kept() + kClosingLink.size();
  const std::size_t count = std::min(lean.keys.size(), from + std::max<std::size_t>(1, kRunRoom / room));
  std::size_t to = from;
  // Texts copied in wide steps: each has room after it, and so has the run.
  put_bounded(out, (count - from) * room + kWideSlack, [&](Put put) {
    // The row found last, for the next card on it: only finding a row
    // changes what a row's memo holds.
    const RowTexts* last_row = nullptr;
    // Read once, into registers (TreeCardPieces::Tables).
    const char* const links = pieces.kept_links_text();
    const char* const text = pieces.kept_text();
    const std::uint32_t keys_count = pieces.key_count();
    const std::uint32_t* const keys = lean.keys.data();
    const TreePoint* const corners = lean.corners.data();
    for (; to < count; ++to) {
      const std::uint32_t key = keys[to];
      if (key >= keys_count) break;  // kNoTreeCardKey too
      // The record's fields read into registers before any byte is stored
      // (a store through a char pointer could change them, for all the
      // compiler knows); the runs' lengths in one, the next in its low byte.
      const TreeCardPieces::Drawn& d = drawn[key];
      const std::size_t pairs = d.pairs;
      if (pairs == 0) break;
      const std::uint8_t lines = d.lines;
      const char* const opened = links + d.opened;
      const std::size_t opened_length = d.opened_length;
      const std::size_t close = d.close;
      std::uint32_t runs = d.runs_and_look;
      const std::size_t look = runs >> 24;
      const char* t = text + d.text;
      const TreePoint at = corners[to];
      if (!last_row || last_row->y_bits != std::bit_cast<std::uint32_t>(at.y) || last_row->lines != lines)
        last_row = &texts.row(at.y, lines);
      const RowTexts& row = *last_row;
      const ColumnView column = texts.column(at.x);
      // Long numbers (huge values) are written by the card's own path.
      if (!column.short_texts || !row.short_lines) break;
      put.wide(opened, opened_length);
      put.step(column.x, column.x_length);
      // The corner's numbers and the look's run up to the first middle.
      const RowTexts::LookRun& corner = row.corner_looks[look];
      put.wide(corner.text, corner.length);
      put.step(column.middle, column.middle_length);
      put.step(row.line_runs[0].text, row.line_runs[0].length);
      for (std::size_t p = 1; p < pairs; ++p, runs >>= 8) {
        const std::size_t n = runs & 0xFF;
        put.wide(t, n);
        // The kept text's " y=\"" before the line's y is the row run's start.
        t += n + kBeforeY.size();
        put.step(column.middle, column.middle_length);
        const RowTexts::Run& run = row.line_runs[p];
        put.step(run.text, run.length);
      }
      put.wide(t, runs & 0xFF);
      put.first(kClosingLink, close);
    }
    return put;
  });
  return to;
}

// The focus card from its person's kept card, when the model's focus card
// draws what the kept one draws: the kept text with the focus's class
// after "<rect" and the focus's colours in place of the person's. False:
// nothing written, the card is to be written whole.
bool write_kept_focus(std::string& out, const TreeCard& card, const TreeCardPieces& pieces, const TreeModel& model,
                      KeptCardTexts& texts) {
  if (!card.is_focus || card.via_relation) return false;
  const std::optional<std::uint32_t> key = pieces.key_of(card.id);
  if (!key) return false;
  const TreeCardPieces::Kept* kept = pieces.kept(*key, model.name_lines);
  if (!kept || !kept->looks_kept) return false;
  const TreeCard& person = pieces.card_of(*key);
  if (person.name != card.name || person.life != card.life || person.sex != card.sex || person.via_relation)
    return false;
  constexpr std::string_view kRect = "<rect";
  constexpr std::string_view kClass = " class=\"focus\"";
  if (static_cast<std::size_t>(kept->length) + kClass.size() > 0xFFFF) return false;
  const char* text = pieces.text_of(*kept);
  if (std::string_view(text, std::min<std::size_t>(kept->length, kRect.size())) != kRect) return false;
  const CardLook look = card_look(card);
  if (look.fill.size() != TreeCardPieces::kLookLength || look.stroke.size() != TreeCardPieces::kLookLength ||
      look.ink.size() != TreeCardPieces::kLookLength)
    return false;
  // The person's kept text with the class put in and the colours put
  // over, in a text this thread keeps for its images' focus cards.
  thread_local std::string focus;
  const std::size_t length = kept->length + kClass.size();
  // Room for the copy in wide steps (the kept texts have room after them).
  if (focus.size() < length + kWideSlack) focus.resize(length + kWideSlack);
  char* const f = focus.data();
  std::memcpy(f, text, kRect.size());
  std::memcpy(f + kRect.size(), kClass.data(), kClass.size());
  copy_in_wide_steps(f + kRect.size() + kClass.size(), text + kRect.size(), kept->length - kRect.size());
  for (std::size_t i = 0; i < kept->look_count; ++i) {
    const std::string_view colour = i == 0 ? look.fill : i == 1 ? look.stroke : look.ink;
    std::memcpy(f + kept->looks[i] + kClass.size(), colour.data(), TreeCardPieces::kLookLength);
  }
  TreeCardPieces::Kept shifted = *kept;
  shifted.length = static_cast<std::uint16_t>(kept->length + kClass.size());
  for (std::size_t j = 0; j < kept->hole_count; ++j)
    shifted.holes[j] = static_cast<std::uint16_t>(kept->holes[j] + kClass.size());
  write_kept_card(out, focus.data(), shifted, TreePoint{card.x, card.y}, texts, {}, false);
  return true;
}

}  // namespace

std::string shorten_card_line(std::string_view text) {
  if (text::char_count(text) <= kLongestLine) return std::string(text);
  return std::string(text::take_chars(text, kLongestLine - 1)) + "\u2026";
}

std::vector<std::string> wrap_card_name(std::string_view name, std::uint8_t max_lines) {
  if (max_lines < 2 || text::char_count(name) <= kLongestLine) return {shorten_card_line(name)};
  std::vector<std::string> finished;
  std::string current;
  for (std::string_view word : text::split_white_space(name)) {
    std::string candidate = current.empty() ? std::string(word) : current + " " + std::string(word);
    if (text::char_count(candidate) > kLongestLine && !current.empty()) {
      finished.push_back(std::move(current));
      current = std::string(word);
    } else {
      current = std::move(candidate);
    }
  }
  finished.push_back(std::move(current));
  const std::size_t k = std::min<std::size_t>(finished.size(), max_lines);
  std::vector<std::string> lines(finished.begin(), finished.begin() + static_cast<std::ptrdiff_t>(k - 1));
  std::string rest;
  for (std::size_t i = k - 1; i < finished.size(); ++i) {
    if (i > k - 1) rest += ' ';
    rest += finished[i];
  }
  lines.push_back(std::move(rest));
  for (std::string& line : lines) line = shorten_card_line(line);
  return lines;
}

std::vector<CoupleLabelItem> couple_label_line(const CoupleConnector& connector) {
  std::vector<CoupleLabelItem> items;
  if (!connector.union_number && !connector.label) return items;
  std::vector<float> widths;
  auto text_width = [](const std::string& t) { return static_cast<float>(text::char_count(t)) * 0.55f * kLabelSize; };
  if (connector.union_number) {
    std::string number = fmt::format("{}.", *connector.union_number);
    widths.push_back(text_width(number));
    items.emplace_back(CoupleLabelText{std::move(number), 0});
  }
  items.emplace_back(CoupleLabelSymbol{0});
  widths.push_back(kLabelSize);
  if (connector.label) {
    widths.push_back(text_width(*connector.label));
    items.emplace_back(CoupleLabelText{*connector.label, 0});
  }
  const float gap = 0.35f * kLabelSize;
  float total = 0;
  for (float w : widths) total += w;
  float start = (total + static_cast<float>(widths.size() - 1) * gap) * -0.5f;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const float x = start + widths[i] / 2;
    std::visit([x](auto& item) { item.x = x; }, items[i]);
    start = start + gap + widths[i];
  }
  return items;
}

std::vector<CoupleLabelLine> layout_couple_label(const CoupleConnector& connector) {
  std::vector<CoupleLabelLine> lines;
  std::vector<CoupleLabelItem> first = couple_label_line(connector);
  if (first.empty()) return lines;
  lines.push_back(CoupleLabelLine{0.0f, std::move(first)});
  for (std::size_t i = 0; i < connector.other_labels.size(); ++i) {
    CoupleConnector more;
    more.label = connector.other_labels[i];
    lines.push_back(CoupleLabelLine{static_cast<float>(i + 1) * -kLabelSize * 1.3f, couple_label_line(more)});
  }
  return lines;
}

std::string render_tree_card_svg(const TreeModel& model, const std::unordered_map<std::string, std::string>& links,
                                 bool relation_colors, bool relation_labels) {
  return render_linked_tree_card_svg(
      model,
      [&links](const std::string& id) -> std::optional<std::string_view> {
        auto link = links.find(id);
        if (link == links.end()) return std::nullopt;
        return std::string_view(link->second);
      },
      relation_colors, relation_labels);
}

std::string render_linked_tree_card_svg(const TreeModel& model, const TreeCardLinkOf& link_of, bool relation_colors,
                                        bool relation_labels) {
  std::string out;
  append_linked_tree_card_svg(out, model, link_of, relation_colors, relation_labels);
  return out;
}

void append_linked_tree_card_svg(std::string& out, const TreeModel& model, const TreeCardLinkOf& link_of,
                                 bool relation_colors, bool relation_labels, const TreeCardPieces* pieces,
                                 const LeanTreeCards* lean, bool kept_links) {
  kept_links = kept_links && pieces && pieces->has_links();
  Svg svg{out};
  // Room for the whole image at once: a run of kept cards asks for room
  // for its longest kept card each.
  const std::size_t card_room =
      kept_links ? std::max<std::size_t>(420, pieces->longest_link_opening() + pieces->longest_kept() + 4) : 420;
  std::size_t children = 0;
  for (const TreeLink& link : model.links) children += link.children.size();
  svg.out.reserve(svg.out.size() + 512 + (lean ? lean->keys.size() : model.cards.size()) * card_room +
                  children * kChildLineRoom + model.connectors.size() * kConnectorRoom);
  // The cards' kept texts and links lie anywhere in the export's tables:
  // asked for now, they arrive while the lines and connectors are written.
  if (kept_links && lean)
    if (const TreeCardPieces::Drawn* drawn = pieces->drawn(model.name_lines)) {
      const char* const links = pieces->kept_links_text();
      const char* const text = pieces->kept_text();
      const std::uint32_t keys_count = pieces->key_count();
      for (const std::uint32_t key : lean->keys) {
        if (key >= keys_count) continue;
        const TreeCardPieces::Drawn& d = drawn[key];
        __builtin_prefetch(links + d.opened, 0, 3);
        const char* t = text + d.text;
        for (std::size_t line = 0; line < 4; ++line) __builtin_prefetch(t + 64 * line, 0, 3);
      }
    }
  const float m = kMargin;
  {
    // The size's texts, in buffers unless fmt writes them (huge values).
    char w_text[16], h_text[16];
    std::string w_long, h_long;
    auto size_text = [](float v, char (&buf)[16], std::string& longer) -> std::string_view {
      v = finite(v);
      // A whole number below 2^24 (an image's size), its digits from the
      // tables; what whole_before writes for it.
      if (std::bit_cast<std::uint32_t>(v) < std::bit_cast<std::uint32_t>(16777216.0f)) {
        const auto n = static_cast<std::uint32_t>(v);
        if (static_cast<float>(n) == v) {
          char* p = buf;
          if (n >= kWholeTexts) {
            std::memcpy(p, &kWholeTextTable[n / kWholeTexts], sizeof(WholeText));
            p += kWholeTextTable[n / kWholeTexts].length;
            std::memcpy(p, kFourDigitTable[n % kWholeTexts].data(), 4);
            p += 4;
          } else {
            std::memcpy(p, &kWholeTextTable[n], sizeof(WholeText));
            p += kWholeTextTable[n].length;
          }
          return {buf, static_cast<std::size_t>(p - buf)};
        }
      }
      if (const char* start = whole_before(buf + sizeof buf, v))
        return {start, static_cast<std::size_t>(buf + sizeof buf - start)};
      whole(longer, v);
      return longer;
    };
    const std::string_view w = size_text(model.width + 32, w_text, w_long);
    const std::string_view h = size_text(model.height + 32, h_text, h_long);
    put_bounded(svg.out, 256 + 2 * (w.size() + h.size()), [&](Put put) {
      put.lit("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"");
      put.lit(w);
      put.lit("\" height=\"");
      put.lit(h);
      put.lit("\" viewBox=\"0 0 ");
      put.lit(w);
      put.ch(' ');
      put.lit(h);
      put.lit("\" font-family=\"Inter, sans-serif\"><rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>");
      return put;
    });
  }

  for (std::size_t next = 0; next < model.links.size();)
    next = put_child_line_run(svg.out, model.links, next, model.horizontal);

  for (std::size_t next = 0; next < model.connectors.size();) {
    // Two-point connectors in runs; any other alone.
    std::size_t end = put_connector_run(svg.out, model.connectors, next);
    if (end == next) {
      const CoupleConnector& alone = model.connectors[next];
      put_polyline(svg.out, alone.points, "#2d251f", "2.4", alone.union_kind.has_value());
      end = next + 1;
    }
    next = end;
    // Only a run's last connector may have a label to write.
    const CoupleConnector& c = model.connectors[end - 1];
    if (!writes_label(c)) continue;
    // layout_couple_label's lines, written as they are worked out.
    char number[16];
    std::size_t number_length = 0;
    if (c.union_number) {
      number_length = static_cast<std::size_t>(std::to_chars(number, number + sizeof number - 1, *c.union_number).ptr - number);
      number[number_length++] = '.';
    }
    put_label_line(svg, c.label_x, c.label_y, 0.0f, std::string_view(number, number_length), c.label ? &*c.label : nullptr);
    for (std::size_t i = 0; i < c.other_labels.size(); ++i)
      put_label_line(svg, c.label_x, c.label_y, static_cast<float>(i + 1) * -kLabelSize * 1.3f, {}, &c.other_labels[i]);
  }

  for (const RelationLine& line : model.relation_lines) {
    const std::string_view colour = relation_colors
                                        ? std::string_view(relation_colours()[relation_kind_index(line.kind) %
                                                                              kRelationPalette.size()])
                                        : std::string_view("#93897a");
    const float x1 = line.from.x, y1 = line.from.y, x2 = line.to.x, y2 = line.to.y;
    const float dx = x2 - x1, dy = y2 - y1;
    const float len = std::max(std::sqrt(dx * dx + dy * dy), 0.001f);
    const float bend = static_cast<float>(line.index + 1) * 18.0f;
    const float mx = (x1 + x2) * 0.5f, my = (y1 + y2) * 0.5f;
    const float qx = mx - dy / len * bend, qy = my + dx / len * bend;
    std::string d = "M ";
    for (float v : {x1 + m, y1 + m}) {
      one_decimal(d, v);
      d += ' ';
    }
    d += "Q ";
    one_decimal(d, qx + m);
    d += ' ';
    one_decimal(d, qy + m);
    d += ' ';
    one_decimal(d, x2 + m);
    d += ' ';
    one_decimal(d, y2 + m);
    svg.open("path");
    svg.attr("d", d);
    svg.attr("fill", "none");
    svg.attr("stroke", colour);
    svg.attr("stroke-width", "1.3");
    svg.attr("stroke-dasharray", "6 4");
    svg.close_empty();
    if (relation_labels) {
      const float lx = 0.25f * x1 + 0.5f * qx + 0.25f * x2, ly = 0.25f * y1 + 0.5f * qy + 0.25f * y2;
      svg.open("text");
      svg.attr_num("x", lx + m);
      svg.attr_num("y", ly + m);
      svg.attr("font-size", "9.5");
      svg.attr("text-anchor", "middle");
      svg.attr("fill", relation_colors ? colour : std::string_view("#444"));
      svg.text_content(relation_kind_label(line.kind));
    }
  }

  const float reserve = static_cast<float>(model.name_lines > 0 ? model.name_lines - 1 : 0) * 16.0f;
  KeptCardTexts texts(model, reserve);
  // A lean tree's cards by key and corner, its whole cards in the model
  // between them.
  const bool by_key = pieces && lean && !lean->keys.empty();
  const std::size_t count = by_key ? lean->keys.size() : model.cards.size();
  std::size_t next_whole = 0;
  for (std::size_t i = 0; i < count; ++i) {
    if (by_key && kept_links) {
      // Cards drawn from their kept cards and kept links go in runs: one
      // bounded write for each run.
      // Until a card no run draws.
      if (const TreeCardPieces::Drawn* drawn = pieces->drawn(model.name_lines))
        for (std::size_t end;
             i < count && (end = put_drawn_card_run(svg.out, *pieces, drawn, *lean, i, texts)) > i;)
          i = end;
      if (i == count) break;
    }
    if (!by_key || lean->keys[i] == kNoTreeCardKey) {
      const TreeCard& card = model.cards[by_key ? next_whole++ : i];
      const std::optional<std::string_view> link = link_of(card.id);
      if (link) {
        svg.out += "<a href=\"";
        escaped(svg.out, *link, true);
        svg.out += "\">";
      }
      if (!pieces || !write_kept_focus(svg.out, card, *pieces, model, texts)) write_card(svg.out, card, model, reserve);
      if (link) svg.out += "</a>";
      continue;
    }
    const std::uint32_t key = lean->keys[i];
    const TreePoint at = lean->corners[i];
    const TreeCardPieces::Kept* kept = pieces->kept(key, model.name_lines);
    std::optional<std::string_view> link;
    if (kept_links) {
      const std::string_view opening = pieces->link_opening(key);
      if (!opening.empty()) link = opening;
      // The link and the card in one write.
      if (kept) {
        write_kept_card(svg.out, pieces->text_of(*kept), *kept, at, texts, opening, link.has_value());
        continue;
      }
      svg.out += opening;
    } else if ((link = link_of(pieces->id_of(key)))) {
      svg.out += "<a href=\"";
      escaped(svg.out, *link, true);
      svg.out += "\">";
    }
    if (kept) {
      write_kept_card(svg.out, pieces->text_of(*kept), *kept, at, texts, {}, false);
    } else {
      TreeCard whole = pieces->card_of(key);
      whole.x = at.x;
      whole.y = at.y;
      write_card(svg.out, whole, model, reserve);
    }
    if (link) svg.out += "</a>";
  }
  svg.out += "</svg>";
}

TreeCardPieces TreeCardPieces::build(const TreeCardTemplates& templates, const TreeGraphIndex& index) {
  const std::size_t count = index.size();
  TreeCardPieces out;
  out.index_ = &index;
  out.templates_ = &templates;
  out.one_line_.resize(count);
  out.keys_ = static_cast<std::uint32_t>(count);
  out.two_lines_.assign(count, kSameAsOneLine);
  out.text_.reserve(count * 360);
  // Each card kept for `name_lines`; false when its text is too long to
  // count in 16 bits, so that it is written whole at each use.
  auto keep = [&](const TreeCard& card, bool long_name, std::uint8_t name_lines, Kept& kept) {
    const CardLines lines(card, name_lines, long_name);
    const std::size_t start = out.text_.size();
    std::array<std::size_t, kMostHoles> holes{};
    std::array<std::size_t, kMostLooks> looks{};
    KeptCardSink sink{out.text_, start, holes, looks};
    if (lines.size() > 2) return false;
    card_svg(sink, card, card_look(card), lines.size(), [&](std::size_t i) { return lines[i]; });
    sink.flush();
    const std::size_t length = out.text_.size() - start;
    if (length > 0xFFFF || start > 0xFFFFFFFFu) {
      out.text_.resize(start);
      return false;
    }
    kept.start = static_cast<std::uint32_t>(start);
    kept.length = static_cast<std::uint16_t>(length);
    kept.hole_count = static_cast<std::uint8_t>(sink.hole_count);
    kept.lines = static_cast<std::uint8_t>(lines.size());
    for (std::size_t j = 0; j < sink.hole_count; ++j) kept.holes[j] = static_cast<std::uint16_t>(holes[j]);
    kept.looks_kept = sink.looks_kept;
    kept.row_runs = has_row_runs(out.text_.data() + start, kept);
    if (kept.row_runs) {
      const auto look = static_cast<std::uint8_t>(std::min<std::uint8_t>(card.sex, 2));
      const std::string_view run(out.text_.data() + start + kept.holes[3], kept.holes[4] - kept.holes[3]);
      if (run == look_corner_run(look)) kept.look = look;
    }
    kept.look_count = static_cast<std::uint8_t>(sink.look_count);
    for (std::size_t j = 0; j < sink.look_count; ++j) kept.looks[j] = static_cast<std::uint16_t>(looks[j]);
    kept.usable = true;
    out.longest_kept_ = std::max(out.longest_kept_, length + sink.hole_count * kNumberRoom);
    return true;
  };
  // The last few persons kept, with what their cards read: a person whose
  // card reads as one of theirs (a privacy view's "Living" of one sex,
  // namesakes without dates) shares their kept texts, so that the writers
  // read a few kilobytes of cards instead of megabytes, and is not kept
  // again.
  struct Recent {
    const TreeCard* card = nullptr;
    bool long_name = false;
    std::uint32_t key = 0;
  };
  std::array<Recent, 4> recent{};
  std::size_t next_recent = 0;
  // The set's cards and flags read where it keeps them.
  const std::span<const TreeCard> cards = templates.whole_cards();
  const std::span<const std::uint8_t> long_names = templates.long_name_flags();
  for (std::uint32_t k = 0; k < count; ++k) {
    const TreeCard& card = k < cards.size() ? cards[k] : templates.at(k);
    if (card.is_focus || card.via_relation) continue;
    // Whether the name is longer than a line, read once per person with the set.
    const bool long_name = k < long_names.size() ? long_names[k] != 0 : templates.long_name(k);
    // What card_svg reads of a kept card: its sex, name and life (compared
    // as views: their sizes here, their bytes only when alike).
    const Recent* same = nullptr;
    for (const Recent& r : recent)
      if (r.card && r.long_name == long_name && r.card->sex == card.sex &&
          std::string_view(r.card->name) == std::string_view(card.name) &&
          std::string_view(r.card->life) == std::string_view(card.life)) {
        same = &r;
        break;
      }
    if (same) {
      out.one_line_[k] = out.one_line_[same->key];
      out.two_lines_[k] = out.two_lines_[same->key];
      continue;
    }
    recent[next_recent] = {&card, long_name, k};
    next_recent = (next_recent + 1) % recent.size();
    keep(card, long_name, 1, out.one_line_[k]);
    // A name that fits writes the same text whatever the name lines.
    if (!long_name) continue;
    Kept two;
    if (keep(card, long_name, 2, two)) {
      out.two_lines_[k] = static_cast<std::uint32_t>(out.more_.size());
      out.more_.push_back(two);
    } else {
      out.two_lines_[k] = kNotKept;
    }
  }
  // Room for the writer's copies in wide steps past the last card.
  out.text_.append(kWideSlack, '\0');
  return out;
}

void TreeCardPieces::keep_links(const TreeCardLinkOf& link_of) {
  static constexpr std::string_view kOpenLink = "<a href=\"", kEndOpening = "\">";
  const auto count = static_cast<std::uint32_t>(one_line_.size());
  // Each key's link opened and escaped with the card's start after it.
  // An export asks this last before its first page, with little else left
  // to do: the keys are opened in blocks on the pool, each block's text
  // apart, then joined in key order. The first block is opened on the
  // calling thread before the others, so that the first link asked (which
  // may wait for the pages' names) is asked there.
  constexpr std::uint32_t kBlock = 1024;
  const std::uint32_t blocks = (count + kBlock - 1) / kBlock;
  std::vector<std::string> texts(blocks);
  link_starts_.assign(count + 1, 0);
  auto open_block = [&](std::uint32_t b) {
    const std::uint32_t first = b * kBlock, last = std::min(count, first + kBlock);
    std::string& text = texts[b];
    // Room for links of up to about 40 bytes each at once.
    text.reserve((last - first) * (kOpenLink.size() + 40 + kEndOpening.size() + kCardStart.size()));
    for (std::uint32_t k = first; k < last; ++k) {
      // The next ids asked for while this link is opened.
      if (k + 8 < last) __builtin_prefetch(&index_->id_at(k + 8));
      link_starts_[k] = static_cast<std::uint32_t>(text.size());  // in the block's text, until joined
      const std::optional<std::string_view> link = link_of(index_->id_at(k));
      if (!link) {
        text.append(kCardStart);
        continue;
      }
      // A link that needs no escape (nearly all: page names are encoded)
      // is written with the texts around it in one step, the fixed texts
      // by their known sizes.
      if (plain_text(*link)) {
        constexpr std::size_t kAround = kOpenLink.size() + kEndOpening.size() + kCardStart.size();
        put_bounded(text, kAround + link->size(), [&link](Put put) {
          put.lit(kOpenLink);
          std::memcpy(put.at(), link->data(), link->size());
          put.skip(link->size());
          put.lit(kEndOpening);
          put.lit(kCardStart);
          return put;
        });
        continue;
      }
      text.append(kOpenLink);
      escaped(text, *link, true);
      text.append(kEndOpening);
      text.append(kCardStart);
    }
  };
  if (blocks > 0) open_block(0);
  if (blocks > 1)
    oneapi::tbb::this_task_arena::isolate([&] {
      oneapi::tbb::parallel_for(oneapi::tbb::blocked_range<std::uint32_t>(1, blocks, 1), [&](const auto& range) {
        for (std::uint32_t b = range.begin(); b != range.end(); ++b) open_block(b);
      });
    });
  std::size_t total = 0;
  for (const std::string& text : texts) total += text.size();
  links_.clear();
  links_.reserve(total + kWideSlack);
  for (std::uint32_t b = 0; b < blocks; ++b) {
    const auto at = static_cast<std::uint32_t>(links_.size());
    for (std::uint32_t k = b * kBlock, last = std::min(count, k + kBlock); k < last; ++k) link_starts_[k] += at;
    links_.append(texts[b]);
  }
  link_starts_[count] = static_cast<std::uint32_t>(links_.size());
  longest_opening_ = 0;
  for (std::uint32_t k = 0; k + 1 < link_starts_.size(); ++k)
    longest_opening_ = std::max<std::size_t>(longest_opening_, link_opening(k).size());
  // Room for the writer's copies in wide steps past the last link.
  links_.append(kWideSlack, '\0');
  // Each key's record, for one name line and, where any card's two-line
  // text differs from its one-line text, for two. What a record takes of
  // its kept card is the same for every key drawn from that kept text
  // (persons whose cards read alike share one): worked out once for each
  // of the last few kept texts met, only the link's part per key.
  auto of_kept = [](const Kept& kept) {
    Drawn d;
    if (!kept.row_runs) return d;
    const std::size_t pairs = (kept.hole_count - 4) / 2;
    if (pairs == 0 || kept.look == kNoLook) return d;
    for (std::size_t p = 1; p < pairs; ++p) {
      // Before pair p's middle: from the end of the number before it.
      const std::size_t run = kept.holes[4 + 2 * p] - kept.holes[3 + 2 * p];
      if (run > 0xFF) return d;
      d.runs_and_look |= static_cast<std::uint32_t>(run) << (8 * (p - 1));
    }
    const std::size_t last = kept.length - kept.holes[kept.hole_count - 1];
    if (last > 0xFF) return d;
    d.runs_and_look |= static_cast<std::uint32_t>(last) << (8 * (pairs - 1));
    d.runs_and_look |= static_cast<std::uint32_t>(kept.look) << 24;
    // From the first line's y on.
    d.text = kept.start + kept.holes[5];
    d.lines = kept.lines;
    d.pairs = static_cast<std::uint8_t>(pairs);
    return d;
  };
  // A kept text is told by where it starts: each is written once, and the
  // keys that share one hold copies of its Kept.
  struct Met {
    std::uint32_t start = 0xFFFFFFFFu;
    Drawn drawn;
  };
  std::array<Met, 4> met{};
  std::size_t next_met = 0;
  auto record = [&](std::uint32_t key, const Kept* kept) {
    Drawn d;
    const std::string_view opened = opened_card(key);
    if (!kept || opened.size() > 0xFF) return d;
    const Met* known = nullptr;
    for (const Met& m : met)
      if (m.start == kept->start) {
        known = &m;
        break;
      }
    if (!known) {
      met[next_met] = {kept->start, of_kept(*kept)};
      known = &met[next_met];
      next_met = (next_met + 1) % met.size();
    }
    if (known->drawn.pairs == 0) return d;
    d = known->drawn;
    d.opened = link_starts_[key];
    d.opened_length = static_cast<std::uint8_t>(opened.size());
    d.close = opened.size() > kCardStart.size() ? 4 : 0;
    return d;
  };
  drawn_one_.assign(keys_, Drawn{});
  drawn_two_.clear();
  bool two_differ = false;
  for (std::uint32_t k = 0; k < keys_; ++k) {
    drawn_one_[k] = record(k, kept(k, 1));
    two_differ = two_differ || two_lines_[k] != kSameAsOneLine;
  }
  if (two_differ) {
    drawn_two_.assign(keys_, Drawn{});
    for (std::uint32_t k = 0; k < keys_; ++k)
      drawn_two_[k] = two_lines_[k] == kSameAsOneLine ? drawn_one_[k] : record(k, kept(k, 2));
  }
}

const std::string& TreeCardPieces::id_of(std::uint32_t key) const { return index_->id_at(key); }

std::optional<std::uint32_t> TreeCardPieces::key_of(std::string_view id) const { return index_->index_of(id); }

const TreeCard& TreeCardPieces::card_of(std::uint32_t key) const { return templates_->at(key); }

}  // namespace corvane::ui
