// The block form of front matter that our own writer produces (block
// mappings and sequences, one-line plain and quoted scalars, "[]" and "{}")
// read without libyaml. Almost every note of a vault is in this form, and
// libyaml's general scanner costs several times the reading of the file.
// Anything outside the form, and every error, is left to libyaml: this
// reader only ever answers with the tree libyaml would make (nodes, styles,
// texts, positions, event count) or with "not this form".
//
// It reads into the flat form (yaml_flat.hpp), which a reader that walks
// the note once takes as it is; the tree is made from that form.
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <limits>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "yaml/yaml.hpp"
#include "yaml/yaml_flat.hpp"
#include "text.hpp"

namespace corvane::yaml {

namespace {

constexpr std::size_t kNoLine = static_cast<std::size_t>(-1);
constexpr std::size_t kDepthCap = 64;
constexpr std::size_t kKeyCap = 1000;  // libyaml refuses simple keys past 1024 characters

// The length of the character at `at` (not ASCII) when it is valid UTF-8
// that libyaml reads as printable and not as a line break (NEL, LS, PS) or
// byte-order mark; else 0.
std::size_t printable_multibyte(std::string_view s, std::size_t at) {
  std::size_t next = at;
  const char32_t cp = text::next_char(s, next);
  const std::size_t len = next - at;
  if (cp == 0xFFFD && len == 1) return 0;  // not UTF-8
  if (cp < 0xA0 || cp == 0x2028 || cp == 0x2029 || cp == 0xFEFF || cp == 0xFFFE || cp == 0xFFFF) return 0;
  return len;
}

// A value's rest of its line, read in one pass: where the line ends, and
// whether a plain scalar could not hold it (a ": " or a colon ending the
// value would start a mapping, a " #" a comment). `ok` is false when the
// line holds a character libyaml does not read as printable: anything but
// ASCII 0x20-0x7E and the multibyte characters above.
struct ValueLine {
  std::size_t end = 0;  // the line break's offset, or the text's end
  bool ok = true;
  bool not_plain = false;
  // Of a quoted value's line, scanned from after its opening quote: the
  // first quote (or, in double quotes, backslash); kNoLine for none.
  std::size_t first_mark = kNoLine;
};

// What a line's scan looks for beside the bytes libyaml does not read as
// printable: a plain value's colons and hashes, or a quoted value's
// quotes (and backslashes in double quotes), which end or escape it.
enum class LineMarks { Plain, SingleQuoted, DoubleQuoted };

// Eight bytes at a time: with no high bit set, a byte below 0x20 (the line
// break among them) leaves its high bit clear in (w | high) - 0x20 each; a
// 0x7F byte or one of the line's marks becomes zero in w ^ that byte each, which
// zero_bytes finds exactly (no borrow crosses a byte with the high bits
// set).
constexpr std::uint64_t kHigh = 0x8080808080808080ull;
constexpr std::uint64_t kOnes = 0x0101010101010101ull;

inline std::uint64_t zero_bytes(std::uint64_t w) { return ~((w | kHigh) - kOnes) & ~w & kHigh; }

// The two ASCII bytes each kind of line stops at beside the unprintable ones.
template <LineMarks M>
constexpr char kMarkA = M == LineMarks::Plain ? ':' : M == LineMarks::SingleQuoted ? '\'' : '"';
template <LineMarks M>
constexpr char kMarkB = M == LineMarks::Plain ? '#' : M == LineMarks::SingleQuoted ? '\'' : '\\';

template <LineMarks M>
inline std::uint64_t special_bytes(std::uint64_t w) {
  const std::uint64_t below = ~((w | kHigh) - 0x20 * kOnes) & kHigh;
  return (w & kHigh) | below | zero_bytes(w ^ (0x7F * kOnes)) | zero_bytes(w ^ (kMarkA<M> * kOnes)) |
         zero_bytes(w ^ (kMarkB<M> * kOnes));
}

#if defined(__SSE2__)
// The same bytes sixteen at a time: as signed bytes, those below 0x20 and
// every byte from 0x80 compare less than 0x20.
template <LineMarks M>
inline unsigned special_bytes16(const char* p) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i below = _mm_cmplt_epi8(v, _mm_set1_epi8(0x20));
  const __m128i del = _mm_cmpeq_epi8(v, _mm_set1_epi8(0x7F));
  const __m128i a = _mm_cmpeq_epi8(v, _mm_set1_epi8(kMarkA<M>));
  if constexpr (kMarkA<M> == kMarkB<M>) {
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(below, del), a)));
  } else {
    const __m128i b = _mm_cmpeq_epi8(v, _mm_set1_epi8(kMarkB<M>));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(below, del), _mm_or_si128(a, b))));
  }
}
#endif

template <LineMarks M>
[[gnu::always_inline]] inline ValueLine scan_value_line(const char* s, std::size_t n, std::size_t from) {
  ValueLine out;
  const std::string_view text(s, n);
  std::size_t i = from;
  for (;;) {
#if defined(__SSE2__)
    if (n - i >= 16) {
      const unsigned special = special_bytes16<M>(s + i);
      if (special == 0) {
        i += 16;
        continue;
      }
      i += static_cast<std::size_t>(__builtin_ctz(special));
    } else
#endif
    if (n - i >= 8) {
      std::uint64_t w;
      std::memcpy(&w, s + i, 8);
      const std::uint64_t special = special_bytes<M>(w);
      if (special == 0) {
        i += 8;
        continue;
      }
      i += static_cast<std::size_t>(__builtin_ctzll(special)) / 8;
    } else if (i == n) {
      out.end = n;
      return out;
    }
    const auto c = static_cast<unsigned char>(s[i]);
    if (c == '\n') {
      out.end = i;
      return out;
    }
    if (c < 0x80) {
      if (c < 0x20 || c == 0x7F) {
        out.ok = false;
        return out;
      }
      if constexpr (M == LineMarks::Plain) {
        if (c == ':' && (i + 1 == n || s[i + 1] == ' ' || s[i + 1] == '\n')) out.not_plain = true;
        if (c == '#' && i > from && s[i - 1] == ' ') out.not_plain = true;
      } else {
        // The byte steps come here for every byte of a text's last few.
        if (out.first_mark == kNoLine && (c == kMarkA<M> || c == kMarkB<M>)) out.first_mark = i;
        // A closing quote usually ends its line: the line's end is known
        // without another scan.
        if (i + 1 == n || s[i + 1] == '\n') {
          out.end = i + 1;
          return out;
        }
      }
      ++i;
      continue;
    }
    // The common two-byte characters (Latin letters with marks) at once.
    if (i + 1 < n) {
      const auto d = static_cast<unsigned char>(s[i + 1]);
      if (c >= 0xC3 && c <= 0xDF && d >= 0x80 && d <= 0xBF) {
        i += 2;
        continue;
      }
    }
    const std::size_t len = printable_multibyte(text, i);
    if (len == 0) {
      out.ok = false;
      return out;
    }
    i += len;
  }
}

// Per byte: 1 when a plain key may start with it, 2 when a key may hold it.
constexpr std::array<std::uint8_t, 256> kKeyBytes = [] {
  std::array<std::uint8_t, 256> out{};
  for (int c = 0; c < 256; ++c) {
    const bool start = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    out[static_cast<std::size_t>(c)] = static_cast<std::uint8_t>((start ? 3 : 0) | (c == '-' ? 2 : 0));
  }
  return out;
}();

#if defined(__SSE2__)
// Among sixteen bytes, those of the common run of a key: lower case ASCII
// letters and '_'. Only a part of what a key may hold (kKeyBytes' second
// bit), so the scan it drives stops at a key's every other byte, perhaps
// early but never past one; the byte loop after it reads on from there.
inline unsigned key_run_bytes16(const char* p) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  // 'a'-'z' moved to -128..-103: one signed compare tells the range.
  const __m128i moved = _mm_add_epi8(v, _mm_set1_epi8(static_cast<char>(-128 - 'a')));
  const __m128i letter = _mm_cmplt_epi8(moved, _mm_set1_epi8(static_cast<char>(-128 + ('z' - 'a') + 1)));
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(letter, _mm_cmpeq_epi8(v, _mm_set1_epi8('_')))));
}
#endif

bool key_start(char c) { return kKeyBytes[static_cast<unsigned char>(c)] & 1; }
bool key_char(char c) { return kKeyBytes[static_cast<unsigned char>(c)] & 2; }

// The four bytes that start a note's closing line: a line break and three
// dashes.
inline std::uint32_t word_at(const char* p) {
  std::uint32_t w;
  std::memcpy(&w, p, 4);
  return w;
}
static_assert(std::endian::native == std::endian::little);
constexpr std::uint32_t kClosingWord = '\n' | '-' << 8 | '-' << 16 | '-' << 24;

// The reader's state is kept in members across its calls, but each method
// holds the text, its size and its position in locals while it runs: every
// byte it reads is a char, which may alias any member, so a member would be
// read again from memory (and the position written back) at every byte.
//
// `ToClosing`: the text goes on past the block, which ends at its first
// line that starts with "---" (the note's closing line, as the note reader
// finds it). Every line of the block is met at the line break before it,
// where peek() looks for that line: the line break before it then reads as
// the text's end would, so the reading is that of the block alone, and the
// text's own end, never reached in a note with a closing line, is refused.
template <bool ToClosing>
class BlockReader {
 public:
  BlockReader(std::string_view text, std::vector<FlatNode>& nodes, std::string& unquoted)
      : s_(text.data()), n_(text.size()), buffer_(nodes), nodes_(nodes.data()), room_(nodes.size()),
        unquoted_(unquoted) {}

  bool read() {
    if (n_ == 0) return false;
    std::size_t indent = 0;
    while (indent < n_ && s_[indent] == ' ') ++indent;
    if (indent == n_ || s_[indent] == '\n' || s_[indent] == '#') return false;
    pos_ = indent;
    const std::size_t colon = key_end(pos_);
    if (colon == kNoLine || !mapping(indent, 0, colon)) return false;
    Line next;
    if (!peek(next) || next.indent != kNoLine) return false;
    return true;
  }

  std::size_t events() const { return events_; }
  std::size_t nodes() const { return count_; }
  // With ToClosing, once read: where the block ends (its closing line's
  // line break).
  std::size_t closing() const { return close_; }

 private:
  struct Line {
    std::size_t indent = kNoLine;  // kNoLine at the end of the text
    std::size_t first = 0;         // offset of its first character
    std::size_t begin = 0;
  };

  bool at_eol(std::size_t p) const { return p == n_ || s_[p] == '\n'; }
  std::size_t column() const { return pos_ - line_start_; }

  // The line after the current one (pos_ is at its end). False on a line
  // this form leaves to libyaml: blank, or a comment.
  bool peek(Line& line) const {
    const char* const s = s_;
    const std::size_t n = n_;
    const std::size_t at = pos_;
    if (at == n || at + 1 == n) {
      if constexpr (ToClosing) return false;
      line = Line{};
      return true;
    }
    if constexpr (ToClosing) {
      // The block's end (the text's end above).
      if (n - at >= 4 && word_at(s + at) == kClosingWord) {
        close_ = at;
        line = Line{};
        return true;
      }
    }
    const std::size_t begin = at + 1;
    std::size_t p = begin;
    while (p < n && s[p] == ' ') ++p;
    if (p == n || s[p] == '\n' || s[p] == '#') {
      if constexpr (ToClosing) {
        // A block that ends in a line break (`at + 1 == n` above).
        if (p == begin && n - p >= 4 && word_at(s + p) == kClosingWord) {
          close_ = p;
          line = Line{};
          return true;
        }
      }
      return false;
    }
    line = Line{p - begin, p, begin};
    return true;
  }

  void enter(const Line& line) {
    ++line_;
    line_start_ = line.begin;
    pos_ = line.first;
  }

  bool dash_entry(std::size_t p) const { return s_[p] == '-' && p + 1 < n_ && s_[p + 1] == ' '; }

  // End of a plain key at p ("name:" then a space or the line's end), or kNoLine.
  std::size_t key_end(std::size_t p) const {
    const char* const s = s_;
    const std::size_t n = n_;
    if (p == n || !key_start(s[p])) return kNoLine;
    std::size_t q = p + 1;
#if defined(__SSE2__)
    for (; n - q >= 16; q += 16) {
      const unsigned others = ~key_run_bytes16(s + q) & 0xFFFFu;
      if (others != 0) {
        q += static_cast<std::size_t>(__builtin_ctz(others));
        break;
      }
    }
#endif
    while (q < n && key_char(s[q])) ++q;
    if (q == n || s[q] != ':' || q - p > kKeyCap) return kNoLine;
    if (q + 1 < n && s[q + 1] != ' ' && s[q + 1] != '\n') return kNoLine;
    return q;
  }

  // Positions fit in a node: longer texts are not read here.
  [[gnu::always_inline]] FlatNode* add(Node::Kind kind, std::size_t column) {
    ++events_;
    if (count_ == room_) grow();
    FlatNode& node = nodes_[count_++];
    node = FlatNode{};
    node.kind = kind;
    node.line = static_cast<std::uint32_t>(line_);
    node.column = static_cast<std::uint32_t>(column);
    return &node;
  }

  [[gnu::noinline]] void grow() {
    buffer_.resize(std::max<std::size_t>(64, 2 * buffer_.size()));
    nodes_ = buffer_.data();
    room_ = buffer_.size();
  }

  [[gnu::always_inline]] void add_scalar(std::size_t column, ScalarStyle style, std::string_view text) {
    FlatNode* node = add(Node::Kind::Scalar, column);
    node->style = style;
    node->data = text.data();
    node->size = static_cast<std::uint32_t>(text.size());
  }

  // The container at `at` holds `children` and every node after it.
  void close(std::size_t at, std::size_t children) {
    FlatNode& node = nodes_[at];
    node.size = static_cast<std::uint32_t>(children);
    node.span = static_cast<std::uint32_t>(count_ - at);
  }

  // A block mapping whose first key is at pos_, in column `col`, its colon
  // at `first_colon` (its caller looked for it already).
  bool mapping(std::size_t col, std::size_t depth, std::size_t first_colon) {
    if (depth >= kDepthCap) return false;
    const std::size_t node = count_;
    add(Node::Kind::Mapping, col);
    ++events_;  // its end
    std::size_t children = 0;
    const char* const s = s_;
    const std::size_t n = n_;
    for (;;) {
      children += 2;
      const std::size_t key = pos_;
      const std::size_t colon = children == 2 ? first_colon : key_end(key);
      if (colon == kNoLine) return false;
      add_scalar(key - line_start_, ScalarStyle::Plain, {s + key, colon - key});
      std::size_t p = colon + 1;
      const std::size_t after_colon = p - line_start_;
      while (p < n && s[p] == ' ') ++p;
      pos_ = p;
      if (p == n || s[p] == '\n') {
        Line next;
        if (!peek(next)) return false;
        if (next.indent != kNoLine && next.indent > col) {
          enter(next);
          if (dash_entry(pos_)) {
            if (!sequence(next.indent, depth + 1)) return false;
          } else if (const std::size_t colon_below = key_end(pos_); colon_below != kNoLine) {
            if (!mapping(next.indent, depth + 1, colon_below)) return false;
          } else {
            return false;
          }
        } else if (next.indent == col && dash_entry(next.first)) {
          enter(next);
          if (!sequence(col, depth + 1)) return false;
        } else {
          // "key:" and nothing under it: libyaml's empty plain scalar, placed
          // just after the colon.
          add_scalar(after_colon, ScalarStyle::Plain, {});
        }
      } else if (!scalar(depth)) {
        return false;
      }
      Line next;
      if (!peek(next)) return false;
      if (next.indent == kNoLine || next.indent < col) break;
      if (next.indent > col) return false;
      enter(next);
    }
    close(node, children);
    return true;
  }

  // A block sequence whose first "- " is at pos_, in column `col`.
  bool sequence(std::size_t col, std::size_t depth) {
    if (depth >= kDepthCap) return false;
    const std::size_t node = count_;
    add(Node::Kind::Sequence, col);
    ++events_;
    std::size_t children = 0;
    const char* const s = s_;
    const std::size_t n = n_;
    for (;;) {
      ++children;
      std::size_t p = pos_ + 1;  // past the dash
      while (p < n && s[p] == ' ') ++p;
      pos_ = p;
      if (p == n || s[p] == '\n') return false;
      if (s[p] == '-' && p + 1 < n && s[p + 1] == ' ') {
        if (!sequence(p - line_start_, depth + 1)) return false;
      } else if (const std::size_t colon = key_end(p); colon != kNoLine) {
        if (!mapping(p - line_start_, depth + 1, colon)) return false;
      } else if (!scalar(depth)) {
        return false;
      }
      Line next;
      if (!peek(next)) return false;
      if (next.indent == kNoLine || next.indent < col) break;
      if (next.indent > col) return false;
      if (!dash_entry(next.first)) break;  // the enclosing mapping's next key, or not this form
      enter(next);
    }
    close(node, children);
    return true;
  }

  // A value that ends its line: a one-line scalar, "[]" or "{}". Every
  // byte of a value is checked here; the rest of a line (indentation, keys,
  // dashes, colons) is checked as it is read.
  bool scalar(std::size_t depth) {
    const char* const s = s_;
    const std::size_t n = n_;
    const std::size_t at = pos_;
    const std::size_t col = at - line_start_;
    const char c = s[at];
    if (c == '\'' || c == '"') {
      // Scanned from after the opening quote, which is no mark.
      const ValueLine line = c == '\'' ? scan_value_line<LineMarks::SingleQuoted>(s, n, at + 1)
                                       : scan_value_line<LineMarks::DoubleQuoted>(s, n, at + 1);
      if (!line.ok) return false;
      // The usual value: its first mark is its closing quote, the line's
      // last byte. The same as quoted() makes of it, without the search.
      if (line.first_mark + 1 == line.end && s[line.first_mark] == c) {
        add_scalar(col, c == '\'' ? ScalarStyle::SingleQuoted : ScalarStyle::DoubleQuoted,
                   std::string_view(s + at + 1, line.first_mark - at - 1));
        pos_ = line.end;
        return true;
      }
      std::size_t last = line.end;
      while (last > at && s[last - 1] == ' ') --last;
      return quoted(col, c, last, line.end, line.first_mark);
    }
    const ValueLine line = scan_value_line<LineMarks::Plain>(s, n, at);
    if (!line.ok) return false;
    const std::size_t end = line.end;
    std::size_t last = end;
    while (last > at && s[last - 1] == ' ') --last;
    if (c == '[' || c == '{') {
      if (last != at + 2 || s[at + 1] != (c == '[' ? ']' : '}') || depth + 1 >= kDepthCap) return false;
      add(c == '[' ? Node::Kind::Sequence : Node::Kind::Mapping, col);
      ++events_;
      pos_ = end;
      return true;
    }
    switch (c) {
      case ',': case ']': case '}': case '#': case '&': case '*': case '!':
      case '|': case '>': case '%': case '@': case '`':
        return false;
      case '-': case '?': case ':':
        // Followed by a space these are indicators, not text.
        if (at + 1 == last || s[at + 1] == ' ') return false;
        break;
      default:
        break;
    }
    // ": " would start a mapping, " #" a comment, and a colon at the end too.
    if (line.not_plain) return false;
    add_scalar(col, ScalarStyle::Plain, std::string_view(s + at, last - at));
    pos_ = end;
    return true;
  }

  // A quoted scalar that closes on its line, with nothing but spaces after
  // it: its closing quote is the line's last character. A backslash in
  // double quotes is left to libyaml. `end` is the line's end; `first_mark`
  // the line's first quote (or backslash) after the opening one.
  bool quoted(std::size_t col, char quote, std::size_t last, std::size_t end, std::size_t first_mark) {
    const std::size_t at = pos_;
    if (last - at < 2 || s_[last - 1] != quote) return false;
    const std::string_view inner(s_ + at + 1, last - at - 2);
    ScalarStyle style = quote == '\'' ? ScalarStyle::SingleQuoted : ScalarStyle::DoubleQuoted;
    // Only spaces follow the closing quote: a mark before it lies inside.
    const bool marked = first_mark < last - 1;
    if (quote == '"') {
      if (marked) return false;
      add_scalar(col, style, inner);
    } else if (!marked) {
      add_scalar(col, style, inner);
    } else {
      const std::size_t q = first_mark - (pos_ + 1);
      // Inside single quotes a quote is written twice; a single one would
      // close the scalar before the line's end.
      // Room for the whole text, made once: no text put here moves.
      if (unquoted_.capacity() < n_) unquoted_.reserve(n_);
      const std::size_t from = unquoted_.size();
      unquoted_.append(inner.substr(0, q));
      for (std::size_t i = q; i < inner.size(); ++i) {
        unquoted_ += inner[i];
        if (inner[i] == '\'') {
          if (i + 1 == inner.size() || inner[i + 1] != '\'') return false;
          ++i;
        }
      }
      add_scalar(col, style, std::string_view(unquoted_).substr(from));
    }
    pos_ = end;
    return true;
  }

  const char* s_;
  std::size_t n_;
  std::vector<FlatNode>& buffer_;
  FlatNode* nodes_;
  std::size_t room_;
  std::size_t count_ = 0;
  std::string& unquoted_;
  std::size_t pos_ = 0;
  std::size_t line_ = 0;
  std::size_t line_start_ = 0;
  std::size_t events_ = 4;  // stream and document, start and end
  mutable std::size_t close_ = kNoLine;  // found by peek()
};

// The tree of the flat nodes from `at` on (the node and all below it).
class TreeMaker {
 public:
  TreeMaker(Document& doc, const char* begin, const char* end, bool over_text)
      : doc_(doc), begin_(begin), end_(end), over_text_(over_text) {}

  NodePtr make(const FlatNode* at) {
    Node* node = &doc_.arena.emplace_back();
    node->kind = at->kind;
    node->style = at->style;
    node->mark = Mark{at->line, at->column};
    if (at->kind == Node::Kind::Scalar) {
      const std::string_view text = at->text();
      // Only a text of the block itself, never the unquoting buffer.
      node->text = over_text_ && text.data() >= begin_ && text.data() + text.size() <= end_
                       ? text
                       : doc_.arena.copy_text(text.data(), text.size());
    } else if (at->kind == Node::Kind::Sequence) {
      if (at->size > 0) {
        NodePtr* items = doc_.arena.make_array<NodePtr>(at->size);
        std::size_t i = 0;
        for (const FlatNode* item : at->items()) items[i++] = make(item);
        node->items = {items, at->size};
      }
    } else {
      auto* entries = doc_.arena.make_array<std::pair<NodePtr, NodePtr>>(at->size / 2);
      std::size_t i = 0;
      for (const auto& [key, value] : at->entries()) {
        NodePtr k = make(key);
        entries[i++] = {k, make(value)};
      }
      node->entries = {entries, at->size / 2};
    }
    return node;
  }

 private:
  Document& doc_;
  const char* begin_;
  const char* end_;
  bool over_text_;
};

std::optional<Document> read_block_document(std::string_view text, bool over_text) {
  thread_local FlatDocument flat;
  if (!read_block_flat(text, flat)) return std::nullopt;
  return flat.to_document(over_text);
}

}  // namespace

// read_block_flat, over the block alone or (ToClosing) up to its closing
// line; `size` is then the block's size.
template <bool ToClosing>
bool read_flat(std::string_view text, FlatDocument& out, std::size_t& size) {
  // The room a very large note took is not kept for the small ones after it.
  constexpr std::size_t kKeptNodes = 16 * 1024, kKeptUnquoted = 256 * 1024;
  if (out.nodes_.size() > kKeptNodes) std::vector<FlatNode>().swap(out.nodes_);
  if (out.unquoted_.capacity() > kKeptUnquoted) std::string().swap(out.unquoted_);
  out.count_ = 0;
  out.unquoted_.clear();
  out.events_ = 0;
  out.text_begin_ = text.data();
  out.text_end_ = text.data() + text.size();
  // Positions and sizes are kept in 32 bits.
  if (text.size() >= std::numeric_limits<std::uint32_t>::max()) return false;
  // Room for a usual note's nodes at once.
  if (out.nodes_.size() < text.size() / 8 + 32) out.nodes_.resize(text.size() / 8 + 32);
  BlockReader<ToClosing> reader(text, out.nodes_, out.unquoted_);
  if (!reader.read()) return false;
  size = ToClosing ? reader.closing() : text.size();
  out.text_end_ = text.data() + size;
  out.count_ = reader.nodes();
  out.events_ = reader.events();
  return true;
}

bool read_block_flat(std::string_view text, FlatDocument& out) {
  std::size_t size = 0;
  return read_flat<false>(text, out, size);
}

bool read_block_flat_to_closing_line(std::string_view text, FlatDocument& out, std::size_t& block_size) {
  return read_flat<true>(text, out, block_size);
}

Document FlatDocument::to_document(bool over_text) const {
  Document doc;
  if (count_ == 0) return doc;
  TreeMaker maker(doc, text_begin_, text_end_, over_text);
  doc.root = maker.make(nodes_.data());
  doc.event_count = events_;
  return doc;
}

namespace {

constexpr std::size_t kFlatDepthCap = 64;

bool flatten(const Node* node, std::vector<FlatNode>& out, std::size_t depth) {
  if (!node || depth >= kFlatDepthCap) return false;
  const std::size_t at = out.size();
  {
    FlatNode& flat = out.emplace_back();
    flat.kind = node->kind;
    flat.style = node->style;
    flat.tagged = !node->tag.empty();
    if (node->mark.line > std::numeric_limits<std::uint32_t>::max() ||
        node->mark.column > std::numeric_limits<std::uint32_t>::max())
      return false;
    flat.line = static_cast<std::uint32_t>(node->mark.line);
    flat.column = static_cast<std::uint32_t>(node->mark.column);
  }
  std::size_t size = 0;
  switch (node->kind) {
    case Node::Kind::Scalar:
      size = node->text.size();
      out[at].data = node->text.data();
      break;
    case Node::Kind::Sequence:
      size = node->items.size();
      for (const NodePtr item : node->items)
        if (!flatten(item, out, depth + 1)) return false;
      break;
    case Node::Kind::Mapping:
      size = 2 * node->entries.size();
      for (const auto& [key, value] : node->entries)
        if (!flatten(key, out, depth + 1) || !flatten(value, out, depth + 1)) return false;
      break;
    case Node::Kind::Alias:
      break;
  }
  if (size >= std::numeric_limits<std::uint32_t>::max() || out.size() - at >= std::numeric_limits<std::uint32_t>::max())
    return false;
  out[at].size = static_cast<std::uint32_t>(size);
  out[at].span = static_cast<std::uint32_t>(out.size() - at);
  return true;
}

}  // namespace

bool flatten_document(const Document& document, FlatDocument& out) {
  out.nodes_.clear();
  out.count_ = 0;
  out.unquoted_.clear();
  out.text_begin_ = out.text_end_ = nullptr;
  out.events_ = document.event_count;
  if (!document.root) return true;
  if (!flatten(document.root, out.nodes_, 0)) return false;
  out.count_ = out.nodes_.size();
  return true;
}

std::optional<Document> parse_simple_block_document(std::string_view text) { return read_block_document(text, false); }

std::optional<Document> parse_simple_block_document_over(std::string_view text) {
  return read_block_document(text, true);
}

}  // namespace corvane::yaml
