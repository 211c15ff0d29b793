#include "i18n/folding.hpp"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "text.hpp"

namespace corvane {

namespace {

// Letters that have no decomposition but are commonly typed without their
// stroke: ASCII never needs the table.
void append_transliterated(char32_t c, std::string& out) {
  if (c >= 0x80) {
    for (const FoldEntry& entry : kFoldTable) {
      if (entry.from == c) {
        out += entry.to;
        return;
      }
    }
  }
  text::append_char(out, c);
}

bool is_dropped_mark(char32_t c) {
  for (const CodePointRange& range : kDroppedMarkRanges)
    if (c >= range.first && c <= range.last) return true;
  return false;
}

// Folding a text that is not plain ASCII goes through the decomposition,
// which costs far more than a lookup, and a family's names and places
// repeat all through a vault: each thread keeps the short texts it folded
// last, one to a slot chosen by the text. A fold depends on the text alone
// (root-locale case mapping, fixed tables), so a kept answer is the answer.
class FoldMemo {
 public:
  static constexpr std::size_t kLongestText = 64;
  static constexpr std::size_t kSlots = 4096;  // a power of two

  const std::string* find(std::string_view text) const {
    const Slot& slot = slots_[slot_of(text)];
    return slot.used && slot.text == text ? &slot.folded : nullptr;
  }
  void keep(std::string_view text, std::string_view folded) {
    if (text.size() > kLongestText) return;
    Slot& slot = slots_[slot_of(text)];
    slot.text.assign(text);
    slot.folded.assign(folded);
    slot.used = true;
  }

 private:
  struct Slot {
    std::string text;
    std::string folded;
    bool used = false;
  };
  // Eight bytes at a time, each mixed in by a multiply: the texts are short.
  static std::size_t slot_of(std::string_view s) {
    std::uint64_t h = 0x9E3779B97F4A7C15ull ^ s.size();
    std::size_t i = 0;
    for (; i + 8 <= s.size(); i += 8) {
      std::uint64_t w;
      std::memcpy(&w, s.data() + i, sizeof w);
      h = (h ^ w) * 0xBF58476D1CE4E5B9ull;
      h ^= h >> 31;
    }
    std::uint64_t tail = 0;
    std::memcpy(&tail, s.data() + i, s.size() - i);
    h = (h ^ tail) * 0x94D049BB133111EBull;
    h ^= h >> 29;
    return static_cast<std::size_t>(h) & (kSlots - 1);
  }
  std::vector<Slot> slots_ = std::vector<Slot>(kSlots);
};

FoldMemo& folded_memo() {
  thread_local FoldMemo memo;
  return memo;
}

FoldMemo& marks_only_memo() {
  thread_local FoldMemo memo;
  return memo;
}

}  // namespace

void push_folded_char(bool& after_space, char32_t c, std::string& out) {
  if (text::is_white_space(c)) {
    if (!after_space) {
      out += ' ';
      after_space = true;
    }
    return;
  }
  after_space = false;
  if (c < 0xC0) {
    if (c >= U'A' && c <= U'Z') c = c - U'A' + U'a';
    append_transliterated(c, out);
    return;
  }
  std::string lower = text::char_to_lower(c);
  for (std::size_t pos = 0; pos < lower.size();) append_transliterated(text::next_char(lower, pos), out);
}

namespace {

// push_folded_char for ASCII alone, appended to `out` in one pass: white
// space runs become one space, capitals become small letters, every other
// byte stays, and a space at the end is dropped. False, appending nothing,
// for a text that is not ASCII: that is folded whole by the decomposition.
// The fold is never longer than the text, so it is written straight into
// room made for it.
bool append_ascii_folded(std::string_view input, std::string& out) {
  constexpr std::uint64_t kHigh = 0x8080808080808080ull;
  {
    std::uint64_t high = 0;
    std::size_t i = 0;
    for (; i + 8 <= input.size(); i += 8) {
      std::uint64_t x;
      std::memcpy(&x, input.data() + i, sizeof x);
      high |= x;
    }
    for (; i < input.size(); ++i) high |= static_cast<unsigned char>(input[i]);
    if (high & kHigh) return false;
  }
  const std::size_t base = out.size();
  out.resize_and_overwrite(base + input.size(), [&](char* buffer, std::size_t) {
    char* w = buffer + base;
    bool after_space = true;
    const char* p = input.data();
    const char* const end = p + input.size();
    auto fold_byte = [&](char ch) {
      const auto c = static_cast<unsigned char>(ch);
      if (c == 0x20 || (c >= 0x09 && c <= 0x0D)) {
        if (!after_space) {
          *w++ = ' ';
          after_space = true;
        }
        return;
      }
      after_space = false;
      *w++ = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : ch;
    };
    // Eight bytes at a time while they hold none up to the space (white
    // space, controls): then only capitals change, and they take the small
    // letter's bit.
    constexpr auto kEach = [](std::uint8_t b) { return 0x0101010101010101ull * b; };
    for (; end - p >= 8; p += 8) {
      std::uint64_t x;
      std::memcpy(&x, p, sizeof x);
      if (((x - kEach(0x21)) & ~x & kHigh) != 0) {
        for (int k = 0; k < 8; ++k) fold_byte(p[k]);
        continue;
      }
      const std::uint64_t from_a = (x + kEach(0x80 - 'A')) & kHigh;
      const std::uint64_t past_z = (x + kEach(0x80 - 'Z' - 1)) & kHigh;
      x |= (from_a & ~past_z) >> 2;
      std::memcpy(w, &x, sizeof x);
      w += 8;
      after_space = false;
    }
    for (; p != end; ++p) fold_byte(*p);
    if (w != buffer + base && w[-1] == ' ') --w;
    return static_cast<std::size_t>(w - buffer);
  });
  return true;
}

// The fold of a text that is not plain ASCII, appended to `out`.
void append_decomposed_folded(std::string_view input, std::string& out) {
  FoldMemo& memo = folded_memo();
  if (const std::string* kept = memo.find(input)) {
    out += *kept;
    return;
  }
  const std::size_t base = out.size();
  bool after_space = true;
  std::string decomposed = text::nfkd(input);
  for (std::size_t pos = 0; pos < decomposed.size();) {
    char32_t c = text::next_char(decomposed, pos);
    if (is_dropped_mark(c)) continue;
    push_folded_char(after_space, c, out);
  }
  if (out.size() > base && out.back() == ' ') out.pop_back();
  memo.keep(input, std::string_view(out).substr(base));
}

}  // namespace

void append_folded(std::string_view input, std::string& out) {
  if (!append_ascii_folded(input, out)) append_decomposed_folded(input, out);
}

void strip_combining_marks(std::string_view input, std::string& out) {
  out.clear();
  append_folded(input, out);
}

std::string strip_diacritics(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  strip_combining_marks(text, out);
  return out;
}

std::string strip_diacritics_keep_case(std::string_view text) {
  bool ascii = true;
  for (char ch : text) ascii = ascii && static_cast<unsigned char>(ch) < 0x80;
  if (ascii) return std::string(text);
  FoldMemo& memo = marks_only_memo();
  if (const std::string* kept = memo.find(text)) return *kept;
  const std::string decomposed = text::nfd(text);
  std::string out;
  out.reserve(decomposed.size());
  for (std::size_t pos = 0; pos < decomposed.size();) {
    char32_t c = text::next_char(decomposed, pos);
    if (!is_dropped_mark(c)) text::append_char(out, c);
  }
  memo.keep(text, out);
  return out;
}

}  // namespace corvane
