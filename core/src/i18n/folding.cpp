#include "i18n/folding.hpp"

#include <functional>
#include <string>
#include <unordered_map>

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
// last. A fold depends on the text alone (root-locale case mapping, fixed
// tables), so a kept answer is the answer. Emptied when full.
class FoldMemo {
 public:
  static constexpr std::size_t kLongestText = 64;
  static constexpr std::size_t kTexts = 4096;

  const std::string* find(std::string_view text) const {
    const auto it = kept_.find(text);
    return it == kept_.end() ? nullptr : &it->second;
  }
  void keep(std::string_view text, const std::string& folded) {
    if (text.size() > kLongestText) return;
    if (kept_.size() >= kTexts) kept_.clear();
    kept_.emplace(std::string(text), folded);
  }

 private:
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
  };
  std::unordered_map<std::string, std::string, Hash, std::equal_to<>> kept_;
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

void strip_combining_marks(std::string_view input, std::string& out) {
  out.clear();
  bool after_space = true;
  bool ascii = true;
  for (char ch : input) ascii = ascii && static_cast<unsigned char>(ch) < 0x80;
  if (ascii) {
    // push_folded_char for ASCII alone: white space runs become one space,
    // capitals become small letters, every other byte stays.
    out.reserve(input.size());
    for (char ch : input) {
      const auto c = static_cast<unsigned char>(ch);
      if (c == 0x20 || (c >= 0x09 && c <= 0x0D)) {
        if (!after_space) {
          out += ' ';
          after_space = true;
        }
        continue;
      }
      after_space = false;
      out += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : ch;
    }
  } else {
    FoldMemo& memo = folded_memo();
    if (const std::string* kept = memo.find(input)) {
      out = *kept;
      return;
    }
    std::string decomposed = text::nfkd(input);
    for (std::size_t pos = 0; pos < decomposed.size();) {
      char32_t c = text::next_char(decomposed, pos);
      if (is_dropped_mark(c)) continue;
      push_folded_char(after_space, c, out);
    }
    if (!out.empty() && out.back() == ' ') out.pop_back();
    memo.keep(input, out);
    return;
  }
  if (!out.empty() && out.back() == ' ') out.pop_back();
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
