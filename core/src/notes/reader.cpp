#include "notes/reader.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <fmt/format.h>

#include "yaml/fm_read.hpp"
#include "text.hpp"

namespace corvane {

namespace {

std::string_view skip_bom(std::string_view s) { return text::strip_bom(s); }

// Lines split after each "\n"; the "\r" before it is dropped; a last piece
// without "\n" counts only when it is not empty.
// The next of those lines from `start` (advanced past it); false at the end.
bool next_line(std::string_view s, std::size_t& start, std::string_view& line) {
  if (start >= s.size()) return false;
  auto nl = s.find('\n', start);
  if (nl == std::string_view::npos) {
    line = s.substr(start);
    start = s.size();
    return true;
  }
  line = s.substr(start, nl - start);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  start = nl + 1;
  return true;
}

std::vector<std::string_view> split_lines(std::string_view s) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  std::string_view line;
  while (next_line(s, start, line)) lines.push_back(line);
  return lines;
}

// Position just after the opening "---" line ending, or npos.
std::size_t after_opening_line(std::string_view rest) {
  if (rest.substr(0, 5) == "---\r\n") return 5;
  if (rest.substr(0, 4) == "---\n") return 4;
  return std::string_view::npos;
}

// The block between the opening line and the closing line, and the text
// from that closing line on.
struct FrontMatterSpan {
  std::string_view block;
  std::string_view closing;
};

// A closing line starts at the line break at `at`: "\n---", or "\n..." (the
// end of a YAML document) with nothing but white space after the dots.
bool closing_line_at(std::string_view s, std::size_t at) {
  if (s.size() - at < 4 || s[at] != '\n') return false;
  if (s.compare(at + 1, 3, "---") == 0) return true;
  if (s.compare(at + 1, 3, "...") != 0) return false;
  for (std::size_t i = at + 4; i < s.size() && s[i] != '\n'; ++i)
    if (s[i] != ' ' && s[i] != '\t' && s[i] != '\r') return false;
  return true;
}

// The first closing line at or after `from`, or npos. Thirty-two places at
// a time where the text allows: looking for each line break on its own
// costs a call per line of the block, for every note of a load.
std::size_t find_closing_line(std::string_view s, std::size_t from) {
#if defined(__SSE2__)
  // A line break with a dash or a dot after it: in a block only a
  // sequence's items at the margin start so.
  const __m128i nl = _mm_set1_epi8('\n');
  const __m128i dash = _mm_set1_epi8('-');
  const __m128i dot = _mm_set1_epi8('.');
  auto starts = [&](const char* p) {
    const __m128i at = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
    return _mm_and_si128(_mm_cmpeq_epi8(at, nl), _mm_or_si128(_mm_cmpeq_epi8(next, dash), _mm_cmpeq_epi8(next, dot)));
  };
  for (; from + 32 + 3 <= s.size(); from += 32) {
    const char* p = s.data() + from;
    const __m128i low = starts(p), high = starts(p + 16);
    if (_mm_movemask_epi8(_mm_or_si128(low, high)) == 0) continue;
    auto found = static_cast<std::uint32_t>(_mm_movemask_epi8(low)) |
                 static_cast<std::uint32_t>(_mm_movemask_epi8(high)) << 16;
    for (; found != 0; found &= found - 1) {
      const auto k = static_cast<std::size_t>(std::countr_zero(found));
      if (closing_line_at(s, from + k)) return from + k;
    }
  }
#endif
  for (std::size_t at = s.find('\n', from); at != std::string_view::npos; at = s.find('\n', at + 1))
    if (closing_line_at(s, at)) return at;
  return std::string_view::npos;
}

std::optional<FrontMatterSpan> locate_front_matter(std::string_view note) {
  std::string_view rest = text::trim_start(skip_bom(note));
  std::size_t start = after_opening_line(rest);
  if (start == std::string_view::npos) return std::nullopt;
  std::size_t close = find_closing_line(rest, start);
  if (close == std::string_view::npos) return std::nullopt;
  return FrontMatterSpan{rest.substr(start, close - start), rest.substr(close)};
}

}  // namespace

std::optional<std::string_view> text_after_opening_line(std::string_view note) {
  std::string_view rest = text::trim_start(skip_bom(note));
  std::size_t start = after_opening_line(rest);
  if (start == std::string_view::npos) return std::nullopt;
  return rest.substr(start);
}

std::optional<std::string_view> split_front_matter(std::string_view note) {
  auto span = locate_front_matter(note);
  if (!span) return std::nullopt;
  std::string_view block = span->block;
  while (!block.empty() && block.back() == '\r') block.remove_suffix(1);
  return block;
}

std::string_view front_matter_yaml_of_block(std::string_view note, std::string_view block) {
  const auto begin = static_cast<std::size_t>(block.data() - note.data());
  std::size_t end = begin + block.size();
  while (end < note.size() && note[end] == '\r') ++end;
  if (end < note.size() && note[end] == '\n') ++end;
  return note.substr(begin, end - begin);
}

std::optional<std::string_view> front_matter_yaml(std::string_view note) {
  const auto block = split_front_matter(note);
  if (!block) return std::nullopt;
  return front_matter_yaml_of_block(note, *block);
}

namespace {

// The body that follows the closing "\n---" at the start of `closing`.
std::optional<std::string> body_after_closing_line(std::string_view closing) {
  std::string_view after = closing.substr(4);
  auto nl = after.find('\n');
  if (nl == std::string_view::npos) return std::nullopt;
  std::string_view body = text::trim(after.substr(nl + 1));
  if (body.empty()) return std::nullopt;
  // "\r\n" becomes "\n"; the runs between them are copied whole.
  std::string out;
  out.reserve(body.size());
  std::size_t from = 0;
  while (true) {
    std::size_t cr = body.find('\r', from);
    if (cr == std::string_view::npos) break;
    bool crlf = cr + 1 < body.size() && body[cr + 1] == '\n';
    out.append(body.substr(from, cr - from + (crlf ? 0 : 1)));
    from = cr + 1;
  }
  out.append(body.substr(from));
  return out;
}

}  // namespace

std::optional<std::string> note_body_after_front_matter(std::string_view note) {
  auto span = locate_front_matter(note);
  if (!span) return std::nullopt;
  return body_after_closing_line(span->closing);
}

std::optional<std::string> note_body_after_block(std::string_view note, std::string_view block) {
  // The block ends where its closing line starts, but for the "\r"s it lost.
  auto close = static_cast<std::size_t>(block.data() + block.size() - note.data());
  while (close < note.size() && note[close] == '\r') ++close;
  return body_after_closing_line(note.substr(close));
}

namespace {

constexpr std::pair<NoteKind, std::string_view> kKindWords[] = {{NoteKind::Person, "person"},
                                                               {NoteKind::Source, "source"},
                                                               {NoteKind::Research, "research"},
                                                               {NoteKind::Place, "place"},
                                                               {NoteKind::Family, "family"}};

}  // namespace

NoteKind note_kind_from_type(std::string_view type) {
  std::string_view t = text::trim(type);
  for (const auto& [kind, word] : kKindWords)
    if (t == word) return kind;
  return NoteKind::Other;
}

std::string_view note_kind_word(NoteKind kind) {
  for (const auto& [k, word] : kKindWords)
    if (k == kind) return word;
  return {};
}

FrontMatterFault front_matter_fault(std::string_view note) {
  // The same steps as locate_front_matter, telling where they stop.
  std::string_view rest = text::trim_start(skip_bom(note));
  auto line_at = [&](std::string_view piece) -> std::uint64_t {
    std::string_view before = note.substr(0, static_cast<std::size_t>(piece.data() - note.data()));
    return 1 + static_cast<std::uint64_t>(std::count(before.begin(), before.end(), '\n'));
  };
  if (rest.empty()) return {"the note is empty", std::nullopt};
  std::size_t start = 0;
  std::string_view first;
  next_line(rest, start, first);
  if (!first.starts_with("---"))
    return {"the note has no front matter: it does not begin with a \"---\" line", std::nullopt};
  if (first != "---")
    return {fmt::format("the front matter's first line is \"{}\", not \"---\"", first), line_at(first)};
  return {"the front matter has no closing \"---\" line", std::nullopt};
}

Result<TypeHint> read_type_hint_block(std::string_view block) {
  auto document = yaml::parse_document(block);
  if (!document) return fail(document.error().display());
  return read_type_hint_document(*document);
}

Result<TypeHint> read_type_hint_document(const yaml::Document& document) {
  fm::Error error;
  fm::Walker w(document);
  std::optional<std::string> type;
  const fm::Node* root = document.root;
  if (root) {
    const fm::Node* r = w.resolve(root, error);
    if (!r) return fail(error.display());
    if (r->kind != fm::Node::Kind::Mapping) return fail(w.invalid_type(r, "struct TypeHint").display());
  }
  bool ok = fm::for_each_entry(w, root, "struct TypeHint", [&](std::string_view key, const fm::Node*,
                                                               const fm::Node* value, fm::Error& err) {
    if (key != "type") return true;  // every other key is skipped whole
    if (type) {
      err = fm::duplicate_field(w, root, "type");
      return false;
    }
    std::string t;
    if (!fm::read_text(w, value, t, err)) return false;
    type = std::move(t);
    return true;
  }, error);
  if (!ok) return fail(error.display());
  if (!type) return fail(fm::missing_field(w, root, "type").display());
  return TypeHint{std::move(*type)};
}

NoteKind read_type_hint(std::string_view note) {
  auto block = split_front_matter(note);
  if (!block) return NoteKind::Other;
  auto hint = read_type_hint_block(*block);
  if (!hint) return NoteKind::Other;
  return note_kind_from_type(hint->type);
}

std::optional<std::string> front_matter_block_lenient(std::string_view note) {
  while (note.substr(0, 3) == "\xEF\xBB\xBF") note.remove_prefix(3);
  auto lines = split_lines(note);
  if (lines.empty() || text::trim_end(lines[0]) != "---") return std::nullopt;
  std::string block;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    if (text::trim_end(lines[i]) == "---") return block;
    block.append(lines[i]);
    block.push_back('\n');
  }
  return std::nullopt;
}

namespace {

// The lenient reading's opening: the note without its byte-order marks and
// where the line after its opening "---" starts; none when it has no such line.
std::optional<std::size_t> lenient_block_start(std::string_view& note) {
  while (note.substr(0, 3) == "\xEF\xBB\xBF") note.remove_prefix(3);
  std::size_t start = 0;
  std::string_view line;
  if (!next_line(note, start, line) || text::trim_end(line) != "---") return std::nullopt;
  return start;
}

// Whether a line closes the lenient reading's block.
bool closes_lenient_block(std::string_view line) { return line.starts_with("---") && text::trim_end(line) == "---"; }

}  // namespace

std::optional<std::string_view> front_matter_view_lenient(std::string_view note) {
  const std::optional<std::size_t> body = lenient_block_start(note);
  if (!body) return std::nullopt;
  std::size_t start = *body;
  std::string_view line;
  for (std::size_t at = start; next_line(note, start, line); at = start) {
    if (closes_lenient_block(line)) return note.substr(*body, at - *body);
  }
  return std::nullopt;
}

namespace {

// YAML's white space inside a line.
bool yaml_blank(char c) { return c == ' ' || c == '\t'; }

// The text after a closing quote holds nothing but white space and a
// comment; the YAML reader takes a "#" straight after the quote for one too.
bool only_comment_after(std::string_view rest) {
  const std::size_t at = rest.find_first_not_of(" \t");
  return at == std::string_view::npos || rest[at] == '#';
}

// A single-quoted scalar that opens and closes on the line, without its
// quotes ('' stands for one quote); nothing when it does not close or more
// than a comment follows.
std::optional<std::string> single_quoted_value(std::string_view value) {
  std::string out;
  for (std::size_t i = 1; i < value.size(); ++i) {
    if (value[i] != '\'') {
      out += value[i];
    } else if (i + 1 < value.size() && value[i + 1] == '\'') {
      out += '\'';
      ++i;
    } else {
      if (!only_comment_after(value.substr(i + 1))) return std::nullopt;
      return out;
    }
  }
  return std::nullopt;
}

// The hexadecimal number of `digits` digits at `at`.
std::optional<char32_t> hex_code(std::string_view s, std::size_t at, std::size_t digits) {
  if (at + digits > s.size()) return std::nullopt;
  char32_t code = 0;
  for (std::size_t i = at; i < at + digits; ++i) {
    const char c = s[i];
    const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (d < 0) return std::nullopt;
    code = code * 16 + static_cast<char32_t>(d);
  }
  return code;
}

// A double-quoted scalar that opens and closes on the line, its escapes
// read; nothing when it does not close, holds an escape YAML has not, or
// more than a comment follows.
std::optional<std::string> double_quoted_value(std::string_view value) {
  std::string out;
  for (std::size_t i = 1; i < value.size(); ++i) {
    const char c = value[i];
    if (c == '"') {
      if (!only_comment_after(value.substr(i + 1))) return std::nullopt;
      return out;
    }
    if (c != '\\') {
      out += c;
      continue;
    }
    if (++i >= value.size()) return std::nullopt;
    std::size_t digits = 0;
    switch (value[i]) {
      case '0': out += '\0'; break;
      case 'a': out += '\a'; break;
      case 'b': out += '\b'; break;
      case 't': case '\t': out += '\t'; break;
      case 'n': out += '\n'; break;
      case 'v': out += '\v'; break;
      case 'f': out += '\f'; break;
      case 'r': out += '\r'; break;
      case 'e': out += '\x1B'; break;
      case ' ': case '"': case '/': case '\\': out += value[i]; break;
      case 'N': text::append_char(out, U'\u0085'); break;
      case '_': text::append_char(out, U'\u00A0'); break;
      case 'L': text::append_char(out, U'\u2028'); break;
      case 'P': text::append_char(out, U'\u2029'); break;
      case 'x': digits = 2; break;
      case 'u': digits = 4; break;
      case 'U': digits = 8; break;
      default: return std::nullopt;
    }
    if (digits == 0) continue;
    const std::optional<char32_t> code = hex_code(value, i + 1, digits);
    if (!code || *code > 0x10FFFF || (*code >= 0xD800 && *code <= 0xDFFF)) return std::nullopt;
    text::append_char(out, *code);
    i += digits;
  }
  return std::nullopt;
}

// A one-line scalar as YAML reads it, from the text after its key's colon:
// quoted text without its quotes, plain text up to a comment (a "#" after
// white space). A quote the line leaves open, or that more than a comment
// follows, is not YAML such a line can read: its text is taken with the
// quotes trimmed off both ends, as lenient as the reader must be.
std::optional<std::string> line_scalar(std::string_view value) {
  value = text::trim(value);
  if (value.empty()) return std::nullopt;
  std::optional<std::string> quoted;
  if (value.front() == '\'') quoted = single_quoted_value(value);
  else if (value.front() == '"') quoted = double_quoted_value(value);
  if (quoted) {
    if (quoted->empty()) return std::nullopt;
    return quoted;
  }
  if (value.front() != '\'' && value.front() != '"') {
    if (value.front() == '#') return std::nullopt;
    for (std::size_t i = 1; i < value.size(); ++i)
      if (value[i] == '#' && yaml_blank(value[i - 1])) {
        value = text::trim(value.substr(0, i));
        break;
      }
    return std::string(value);
  }
  while (!value.empty() && value.front() == '"') value.remove_prefix(1);
  while (!value.empty() && value.back() == '"') value.remove_suffix(1);
  while (!value.empty() && value.front() == '\'') value.remove_prefix(1);
  while (!value.empty() && value.back() == '\'') value.remove_suffix(1);
  value = text::trim(value);
  if (value.empty()) return std::nullopt;
  return std::string(value);
}

// The value of `key` on one line of a block, as line_scalar reads it;
// nothing when the line holds another key or an empty value.
std::optional<std::string> line_value(std::string_view line, std::string_view key) {
  // The key, once trimmed, must start a line that does not start with
  // white space: most lines are passed over by this look alone.
  if (line.empty() || !line.starts_with(key)) return std::nullopt;
  std::size_t p = 0;
  if (text::is_white_space(text::next_char(line, p))) return std::nullopt;
  auto colon = line.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  if (text::trim(line.substr(0, colon)) != key) return std::nullopt;
  return line_scalar(line.substr(colon + 1));
}

// A value that is the header of a block scalar ("|", ">-", "|2"): its
// text is on the lines below.
bool block_scalar_header(std::string_view value) {
  if (value.empty() || (value.front() != '|' && value.front() != '>')) return false;
  return value.find_first_not_of("+-123456789", 1) == std::string_view::npos;
}

// The text of a block scalar whose header `header` ended the line before
// `start` in `text`: its lines indented deeper than the key, without their
// indent, joined by line breaks ('|') or spaces ('>'), trimmed; `start`
// moves past them. Nothing when that text is empty.
std::optional<std::string> block_scalar_text(std::string_view text, std::size_t& start, std::string_view header) {
  std::string out;
  std::size_t at = start;
  std::string_view line;
  std::size_t indent = 0;
  while (true) {
    const std::size_t before = at;
    if (!next_line(text, at, line)) break;
    const std::size_t spaces = line.find_first_not_of(' ');
    if (spaces == std::string_view::npos) {  // a blank line belongs to the text
      if (!out.empty()) out += '\n';
      start = at;
      continue;
    }
    if (spaces == 0 || (indent != 0 && spaces < indent)) {
      at = before;
      break;
    }
    if (indent == 0) indent = spaces;
    if (!out.empty()) out += header.front() == '>' && out.back() != '\n' ? ' ' : '\n';
    out += line.substr(indent);
    start = at;
  }
  const std::string_view trimmed = text::trim(out);
  if (trimmed.empty()) return std::nullopt;
  return std::string(trimmed);
}

// line_value, reading a block scalar's text from the lines after `line`.
std::optional<std::string> line_value_at(std::string_view text, std::size_t& start, std::string_view line,
                                         std::string_view key) {
  auto value = line_value(line, key);
  if (value && block_scalar_header(*value)) return block_scalar_text(text, start, *value);
  return value;
}

}  // namespace

std::optional<std::string> front_matter_line_value(std::string_view block, std::string_view key) {
  std::size_t start = 0;
  std::string_view line;
  while (next_line(block, start, line)) {
    if (auto value = line_value_at(block, start, line, key)) return value;
  }
  return std::nullopt;
}

LenientLineValue front_matter_line_value_lenient(std::string_view note, std::string_view key,
                                                std::string_view fallback_key) {
  // front_matter_view_lenient's walk, reading each line of the block as it
  // passes: the block's lines are the note's own.
  LenientLineValue out;
  const std::optional<std::size_t> body = lenient_block_start(note);
  if (!body) return out;
  std::optional<std::string> value, fallback;
  // Most lines are passed over by their first byte: only the closing line
  // and lines starting with either key matter, so the walk goes from line
  // start to line start and looks at the others no further.
  const bool filtered = !key.empty() && !fallback_key.empty();
  const char key_first = filtered ? key.front() : '\0';
  const char fallback_first = filtered ? fallback_key.front() : '\0';
  const char* const text = note.data();
  for (std::size_t at = *body; at < note.size();) {
    const void* found = std::memchr(text + at, '\n', note.size() - at);
    const std::size_t stop = found ? static_cast<std::size_t>(static_cast<const char*>(found) - text) : note.size();
    const std::size_t from = at;
    at = found ? stop + 1 : note.size();
    if (from == stop) continue;
    const char first = text[from];
    const bool closing = first == '-';
    if (!closing && (value || (filtered && first != key_first && first != fallback_first))) continue;
    std::string_view line = note.substr(from, stop - from);
    if (line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) continue;
    if (closing) {
      if (closes_lenient_block(line)) {
        out.block = true;
        out.value = value ? std::move(value) : std::move(fallback);
        return out;
      }
      continue;
    }
    std::size_t next = at;
    value = line_value_at(note, next, line, key);
    if (!value && !fallback) fallback = line_value_at(note, next, line, fallback_key);
  }
  return out;
}

std::optional<std::string> front_matter_line_value(std::string_view block, std::string_view key,
                                                   std::string_view fallback_key) {
  std::optional<std::string> fallback;
  std::size_t start = 0;
  std::string_view line;
  while (next_line(block, start, line)) {
    std::size_t next = start;
    if (auto value = line_value_at(block, next, line, key)) return value;
    if (!fallback) fallback = line_value_at(block, next, line, fallback_key);
  }
  return fallback;
}

}  // namespace corvane
