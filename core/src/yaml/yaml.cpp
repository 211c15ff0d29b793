#include "yaml/yaml.hpp"
#include "yaml/yaml_build.hpp"
#include "yaml/emitter_direct.hpp"

#include <yaml.h>

#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <vector>

#include <fmt/format.h>

#include "text.hpp"

namespace corvane::yaml {

namespace {

constexpr std::size_t kParseDepthCap = 4096;  // far beyond any reader's limit

Mark mark_of(const yaml_mark_t& m) { return Mark{m.line, m.column}; }

ScalarStyle style_of(yaml_scalar_style_t s) {
  switch (s) {
    case YAML_PLAIN_SCALAR_STYLE: return ScalarStyle::Plain;
    case YAML_SINGLE_QUOTED_SCALAR_STYLE: return ScalarStyle::SingleQuoted;
    case YAML_DOUBLE_QUOTED_SCALAR_STYLE: return ScalarStyle::DoubleQuoted;
    case YAML_LITERAL_SCALAR_STYLE: return ScalarStyle::Literal;
    case YAML_FOLDED_SCALAR_STYLE: return ScalarStyle::Folded;
    default: return ScalarStyle::Any;
  }
}

std::string parser_error_text(const yaml_parser_t& p) {
  // "<problem> at line L column C, <context> at line L column C"
  std::string out = p.problem ? p.problem : "unknown YAML error";
  auto show = [](const yaml_mark_t& m) { return fmt::format("line {} column {}", m.line + 1, m.column + 1); };
  if (p.problem_mark.line != 0 || p.problem_mark.column != 0) {
    out += " at " + show(p.problem_mark);
  } else if (p.problem_offset != 0) {
    out += fmt::format(" at position {}", p.problem_offset);
  }
  if (p.context) {
    out += ", ";
    out += p.context;
    bool has_mark = p.context_mark.line != 0 || p.context_mark.column != 0;
    bool same = p.context_mark.line == p.problem_mark.line && p.context_mark.column == p.problem_mark.column;
    if (has_mark && !same) out += " at " + show(p.context_mark);
  }
  return out;
}

struct Frame {
  Node* node;
  std::size_t first;  // where this container's children start in the scratch list
};

template <class T>
std::optional<T> parse_radix(std::string_view digits, int base) {
  if (digits.empty()) return std::nullopt;
  T value{};
  auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
  if (ec != std::errc() || ptr != digits.data() + digits.size()) return std::nullopt;
  return value;
}

}  // namespace

std::string Error::display() const {
  std::string out;
  if (!path.empty()) out = path + ": ";
  out += message;
  if (mark && (mark->line != 0 || mark->column != 0))
    out += fmt::format(" at line {} column {}", mark->line + 1, mark->column + 1);
  return out;
}

namespace {

// One libyaml parser per thread, kept between documents: starting a parser
// allocates some 64 KiB of buffers, which cost more than reading a small
// note's front matter. After a read that reached the end of its stream the
// parser is set back to the state yaml_parser_initialize leaves, its buffers
// and stacks kept; after any other read it is deleted and made anew.
class ParserSlot {
 public:
  ParserSlot() = default;
  ParserSlot(const ParserSlot&) = delete;
  ParserSlot& operator=(const ParserSlot&) = delete;
  ~ParserSlot() {
    if (ready_) yaml_parser_delete(&parser_);
  }

  yaml_parser_t* take() {
    if (ready_) {
      ready_ = false;
      return &parser_;
    }
    if (!yaml_parser_initialize(&parser_)) return nullptr;
    return &parser_;
  }

  // Gives the parser back; `finished` when it read its stream to the end.
  void give_back(bool finished) {
    if (!finished) {
      yaml_parser_delete(&parser_);
      return;
    }
    rewind();
    ready_ = true;
  }

 private:
  void rewind() {
    yaml_parser_t& p = parser_;
    while (p.tokens.head != p.tokens.tail) yaml_token_delete(p.tokens.head++);
    while (p.tag_directives.top != p.tag_directives.start) {
      --p.tag_directives.top;
      std::free(p.tag_directives.top->handle);
      std::free(p.tag_directives.top->prefix);
    }
    auto raw = p.raw_buffer;
    auto buffer = p.buffer;
    auto tokens = p.tokens;
    auto indents = p.indents;
    auto simple_keys = p.simple_keys;
    auto states = p.states;
    auto marks = p.marks;
    auto tag_directives = p.tag_directives;
    std::memset(&p, 0, sizeof p);
    p.raw_buffer.start = p.raw_buffer.pointer = p.raw_buffer.last = raw.start;
    p.raw_buffer.end = raw.end;
    p.buffer.start = p.buffer.pointer = p.buffer.last = buffer.start;
    p.buffer.end = buffer.end;
    p.tokens.start = p.tokens.head = p.tokens.tail = tokens.start;
    p.tokens.end = tokens.end;
    p.indents.start = p.indents.top = indents.start;
    p.indents.end = indents.end;
    p.simple_keys.start = p.simple_keys.top = simple_keys.start;
    p.simple_keys.end = simple_keys.end;
    p.states.start = p.states.top = states.start;
    p.states.end = states.end;
    p.marks.start = p.marks.top = marks.start;
    p.marks.end = marks.end;
    p.tag_directives.start = p.tag_directives.top = tag_directives.start;
    p.tag_directives.end = tag_directives.end;
  }

  yaml_parser_t parser_{};
  bool ready_ = false;
};

}  // namespace

namespace {

constexpr std::size_t kChunkBytes = 16 * 1024;

// The thread's spare chunk of the standard size, freed when the thread ends.
struct SpareChunk {
  void* chunk = nullptr;
  ~SpareChunk() { std::free(chunk); }
};
thread_local SpareChunk spare_chunk;

}  // namespace

void NodeArena::release() {
  used_ = 0;
  nodes_ = 0;
  while (head_) {
    Chunk* next = head_->next;
    if (head_->capacity + kHeader == kChunkBytes && !spare_chunk.chunk)
      spare_chunk.chunk = head_;
    else
      std::free(head_);
    head_ = next;
  }
}

void* NodeArena::allocate_slow(std::size_t bytes, std::size_t align) {
  std::size_t need = kHeader + bytes + align;
  void* memory = nullptr;
  if (need <= kChunkBytes) {
    need = kChunkBytes;
    memory = std::exchange(spare_chunk.chunk, nullptr);
  }
  if (!memory) memory = std::malloc(need);
  if (!memory) throw std::bad_alloc();
  Chunk* chunk = static_cast<Chunk*>(memory);
  chunk->next = head_;
  chunk->capacity = need - kHeader;
  head_ = chunk;
  used_ = 0;
  return allocate(bytes, align);
}

std::string_view NodeArena::copy_text(const char* data, std::size_t size) {
  if (size == 0) return {};
  char* out = static_cast<char*>(allocate(size, 1));
  std::memcpy(out, data, size);
  return {out, size};
}

void close_container(NodeArena& arena, Node* node, std::vector<NodePtr>& scratch, std::size_t first) {
  std::size_t count = scratch.size() - first;
  const NodePtr* children = scratch.data() + first;
  if (node->kind == Node::Kind::Sequence) {
    node->items = arena.copy_array(children, count);
  } else {
    // The parser never ends a mapping between a key and its value.
    std::size_t pairs = count / 2;
    auto* entries = arena.make_array<std::pair<NodePtr, NodePtr>>(pairs);
    for (std::size_t i = 0; i < pairs; ++i) entries[i] = {children[2 * i], children[2 * i + 1]};
    node->entries = {entries, pairs};
  }
  scratch.resize(first);
}

namespace {

std::optional<Document> read_with_libyaml(std::string_view text, Error& error) {
  thread_local ParserSlot slot;
  yaml_parser_t* parser_ptr = slot.take();
  if (!parser_ptr) {
    error = Error{"cannot start the YAML reader", {}, std::nullopt};
    return std::nullopt;
  }
  yaml_parser_t& parser = *parser_ptr;
  bool finished = false;
  yaml_parser_set_input_string(&parser, reinterpret_cast<const unsigned char*>(text.data()), text.size());
  yaml_parser_set_encoding(&parser, YAML_UTF8_ENCODING);

  Document doc;
  NodeArena& arena = doc.arena;
  thread_local std::vector<Frame> stack;
  // Children of the open containers, innermost last; each container takes
  // its own at its end event, so its list is made once at its size.
  thread_local std::vector<NodePtr> scratch;
  stack.clear();
  scratch.clear();
  std::map<std::string, NodePtr, std::less<>> anchors;
  int documents = 0;
  bool failed = false;

  auto attach = [&](NodePtr node) {
    if (stack.empty())
      doc.root = node;
    else
      scratch.push_back(node);
  };
  auto close = [&](const Frame& frame) { close_container(arena, frame.node, scratch, frame.first); };
  auto new_node = [&]() -> Node* { return &arena.emplace_back(); };
  auto copy_c_text = [&](const yaml_char_t* t) {
    const char* c = reinterpret_cast<const char*>(t);
    return arena.copy_text(c, std::strlen(c));
  };

  while (!failed) {
    yaml_event_t event;
    if (!yaml_parser_parse(&parser, &event)) {
      error = Error{parser_error_text(parser), {}, std::nullopt};
      failed = true;
      break;
    }
    ++doc.event_count;
    bool done = false;
    switch (event.type) {
      case YAML_DOCUMENT_START_EVENT:
        if (++documents > 1) {
          error = Error{"deserializing from YAML containing more than one document is not supported", {},
                        std::nullopt};
          failed = true;
        }
        break;
      case YAML_SCALAR_EVENT: {
        Node* node = new_node();
        node->kind = Node::Kind::Scalar;
        node->mark = mark_of(event.start_mark);
        node->style = style_of(event.data.scalar.style);
        node->text = arena.copy_text(reinterpret_cast<const char*>(event.data.scalar.value), event.data.scalar.length);
        if (event.data.scalar.tag) node->tag = copy_c_text(event.data.scalar.tag);
        if (event.data.scalar.anchor) anchors[reinterpret_cast<const char*>(event.data.scalar.anchor)] = node;
        attach(node);
        break;
      }
      case YAML_SEQUENCE_START_EVENT:
      case YAML_MAPPING_START_EVENT: {
        if (stack.size() >= kParseDepthCap) {
          error = Error{"recursion limit exceeded", {}, mark_of(event.start_mark)};
          failed = true;
          break;
        }
        Node* node = new_node();
        bool seq = event.type == YAML_SEQUENCE_START_EVENT;
        node->kind = seq ? Node::Kind::Sequence : Node::Kind::Mapping;
        node->mark = mark_of(event.start_mark);
        const yaml_char_t* tag = seq ? event.data.sequence_start.tag : event.data.mapping_start.tag;
        const yaml_char_t* anchor = seq ? event.data.sequence_start.anchor : event.data.mapping_start.anchor;
        if (tag) node->tag = copy_c_text(tag);
        if (anchor) anchors[reinterpret_cast<const char*>(anchor)] = node;
        attach(node);
        stack.push_back(Frame{node, scratch.size()});
        break;
      }
      case YAML_SEQUENCE_END_EVENT:
      case YAML_MAPPING_END_EVENT:
        if (!stack.empty()) {
          close(stack.back());
          stack.pop_back();
        }
        break;
      case YAML_ALIAS_EVENT: {
        std::string_view name = reinterpret_cast<const char*>(event.data.alias.anchor);
        auto it = anchors.find(name);
        if (it == anchors.end()) {
          error = Error{"unknown anchor", {}, mark_of(event.start_mark)};
          failed = true;
          break;
        }
        Node* node = new_node();
        node->kind = Node::Kind::Alias;
        node->mark = mark_of(event.start_mark);
        node->target = it->second;
        node->anchor = arena.copy_text(name.data(), name.size());
        attach(node);
        break;
      }
      case YAML_STREAM_END_EVENT:
        done = true;
        finished = true;
        break;
      default:
        break;
    }
    // Only these events own memory; the others are dropped as they are.
    switch (event.type) {
      case YAML_DOCUMENT_START_EVENT:
      case YAML_ALIAS_EVENT:
      case YAML_SCALAR_EVENT:
      case YAML_SEQUENCE_START_EVENT:
      case YAML_MAPPING_START_EVENT:
        yaml_event_delete(&event);
        break;
      default:
        break;
    }
    if (done) break;
  }
  slot.give_back(finished && !failed);
  if (failed) return std::nullopt;
  return doc;
}

}  // namespace

DocumentResult parse_document(std::string_view text) {
  if (auto doc = parse_simple_block_document(text)) return std::move(*doc);
  return parse_document_with_libyaml(text);
}

DocumentResult parse_document_over(std::string_view text) {
  if (auto doc = parse_simple_block_document_over(text)) return std::move(*doc);
  return parse_document_with_libyaml(text);
}

DocumentResult parse_document_with_libyaml(std::string_view text) {
  Error error;
  auto doc = read_with_libyaml(text, error);
  if (!doc) return std::unexpected(std::move(error));
  return std::move(*doc);
}

// --- Scalars --------------------------------------------------------------------

bool is_null_word(std::string_view s) { return s.empty() || s == "~" || s == "null" || s == "Null" || s == "NULL"; }

std::optional<bool> parse_bool_word(std::string_view s) {
  if (s == "true" || s == "True" || s == "TRUE") return true;
  if (s == "false" || s == "False" || s == "FALSE") return false;
  return std::nullopt;
}

namespace {
// "0123": digits with a leading zero read as text, not as a number.
bool leading_zero_digits(std::string_view s) {
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) s.remove_prefix(1);
  return s.size() >= 2 && s[0] == '0' && text::all_ascii_digits(s);
}
}  // namespace

std::optional<std::uint64_t> parse_uint(std::string_view s) {
  if (leading_zero_digits(s)) return std::nullopt;
  if (!s.empty() && s[0] == '+') s.remove_prefix(1);
  if (s.size() > 2 && s[0] == '0') {
    if (s[1] == 'x') return parse_radix<std::uint64_t>(s.substr(2), 16);
    if (s[1] == 'o') return parse_radix<std::uint64_t>(s.substr(2), 8);
    if (s[1] == 'b') return parse_radix<std::uint64_t>(s.substr(2), 2);
  }
  if (!text::all_ascii_digits(s)) return std::nullopt;
  return parse_radix<std::uint64_t>(s, 10);
}

std::optional<std::int64_t> parse_int(std::string_view s) {
  bool negative = !s.empty() && s[0] == '-';
  std::string_view body = (negative || (!s.empty() && s[0] == '+')) ? s.substr(1) : s;
  if (body.empty() || body[0] == '+' || body[0] == '-') return std::nullopt;
  auto magnitude = parse_uint(body);
  if (!magnitude) return std::nullopt;
  if (negative) {
    if (*magnitude > static_cast<std::uint64_t>(INT64_MAX) + 1) return std::nullopt;
    return static_cast<std::int64_t>(0 - *magnitude);
  }
  if (*magnitude > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
  return static_cast<std::int64_t>(*magnitude);
}

bool is_decimal_integer(std::string_view s) {
  if (leading_zero_digits(s)) return false;
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) s.remove_prefix(1);
  return text::all_ascii_digits(s);
}

std::optional<double> parse_float(std::string_view s) {
  if (leading_zero_digits(s)) return std::nullopt;
  std::string_view body = s;
  bool negative = false;
  if (!body.empty() && (body[0] == '+' || body[0] == '-')) {
    negative = body[0] == '-';
    body.remove_prefix(1);
  }
  if (body == ".inf" || body == ".Inf" || body == ".INF") return negative ? -HUGE_VAL : HUGE_VAL;
  if (s == ".nan" || s == ".NaN" || s == ".NAN") return std::nan("");
  // [0-9]+(\.[0-9]*)?([eE][-+]?[0-9]+)? or \.[0-9]+([eE][-+]?[0-9]+)?
  std::size_t i = 0;
  std::size_t int_digits = 0, frac_digits = 0;
  while (i < body.size() && body[i] >= '0' && body[i] <= '9') ++i, ++int_digits;
  if (i < body.size() && body[i] == '.') {
    ++i;
    while (i < body.size() && body[i] >= '0' && body[i] <= '9') ++i, ++frac_digits;
  }
  if (int_digits == 0 && frac_digits == 0) return std::nullopt;
  if (i < body.size() && (body[i] == 'e' || body[i] == 'E')) {
    ++i;
    if (i < body.size() && (body[i] == '+' || body[i] == '-')) ++i;
    std::size_t exp_digits = 0;
    while (i < body.size() && body[i] >= '0' && body[i] <= '9') ++i, ++exp_digits;
    if (exp_digits == 0) return std::nullopt;
  }
  if (i != body.size()) return std::nullopt;
  std::string digits(body);
  if (digits.front() == '.') digits.insert(digits.begin(), '0');
  double value = 0;
  auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (ptr != digits.data() + digits.size()) return std::nullopt;
  if (ec == std::errc::result_out_of_range) {
    // Overflow reads as infinity, underflow as zero.
    bool big = false;
    auto epos = digits.find_first_of("eE");
    if (epos != std::string::npos) big = digits[epos + 1] != '-';
    else big = true;
    value = big ? HUGE_VAL : 0.0;
  } else if (ec != std::errc()) {
    return std::nullopt;
  }
  return negative ? -value : value;
}

bool plain_is_text(std::string_view s) {
  if (s.empty()) return false;
  // Only these first characters can start a null, a boolean or a number;
  // most texts are settled here without trying each reading.
  switch (s[0]) {
    case '~': case 'n': case 'N': case 't': case 'T': case 'f': case 'F':
    case '+': case '-': case '.': case '0':
      break;
    case '1': case '2': case '3': case '4': case '5': case '6': case '7': case '8': case '9':
      // Led by such a digit only a decimal integer or float reads as a
      // number, and in neither can a sign follow anything but an exponent's
      // "e": dates ("1775-07-07") are settled here.
      for (std::size_t i = 1; i < s.size(); ++i)
        if ((s[i] == '-' || s[i] == '+') && s[i - 1] != 'e' && s[i - 1] != 'E') return true;
      break;
    default:
      return true;
  }
  return !(is_null_word(s) || parse_bool_word(s) || parse_int(s) || parse_uint(s) || parse_float(s));
}

bool plain_reads_as_non_text(std::string_view s) {
  // Digits with a leading zero ("0123", "-007") read as text here but as
  // numbers in older YAML readers, so they are quoted too.
  return !plain_is_text(s) || leading_zero_digits(s);
}

// --- Walker ------------------------------------------------------------------------

Walker::Walker(const Document& doc) : allowance_(doc.event_count * 100) {}

const Node* Walker::resolve_alias(const Node* node, Error& error) {
  while (node && node->kind == Node::Kind::Alias) {
    if (++jumps_ > allowance_) {
      error = error_at(node, "repetition limit exceeded");
      return nullptr;
    }
    node = node->target;
  }
  return node;
}

bool Walker::enter(const Node* node, Error& error) {
  if (++depth_ > kMaxDepth) {
    --depth_;
    error = error_at(node, "recursion limit exceeded");
    return false;
  }
  return true;
}

void Walker::push_key(std::string_view key) { push_part(PathPart{key, std::string_view::npos}); }

void Walker::push_index(std::size_t index) { push_part(PathPart{{}, index}); }

void Walker::pop() {
  if (path_size_ == 0) return;
  if (path_size_ > kPathInPlace) path_more_.pop_back();
  --path_size_;
}

std::string Walker::path_text(std::size_t parts) const {
  std::string out;
  for (std::size_t i = 0; i < parts && i < path_size_; ++i) {
    const PathPart& p = path_part(i);
    if (p.index != std::string_view::npos) {
      out += fmt::format("[{}]", p.index);
    } else {
      if (!out.empty()) out += '.';
      out += p.key;
    }
  }
  return out;
}

std::string Walker::path() const { return path_text(path_size_); }

std::string Walker::parent_path() const { return path_size_ == 0 ? std::string() : path_text(path_size_ - 1); }

Error Walker::error_at(const Node* node, std::string message) const {
  Error e;
  e.message = std::move(message);
  e.path = path();
  if (node) e.mark = node->mark;
  return e;
}

std::string Walker::describe(const Node* node) {
  if (!node) return "unit value";
  switch (node->kind) {
    case Node::Kind::Sequence: return "sequence";
    case Node::Kind::Mapping: return "map";
    case Node::Kind::Alias: return describe(node->target);
    case Node::Kind::Scalar: break;
  }
  if (node->style == ScalarStyle::Plain && node->tag.empty()) {
    if (is_null_word(node->text)) return "unit value";
    if (auto b = parse_bool_word(node->text)) return fmt::format("boolean `{}`", *b ? "true" : "false");
    if (auto i = parse_int(node->text)) return fmt::format("integer `{}`", *i);
    if (auto u = parse_uint(node->text)) return fmt::format("integer `{}`", *u);
    if (auto f = parse_float(node->text)) return fmt::format("floating point `{}`", format_float64(*f));
  }
  return fmt::format("string \"{}\"", node->text);
}

Error Walker::invalid_type(const Node* node, std::string_view expected) const {
  return error_at(node, fmt::format("invalid type: {}, expected {}", describe(node), expected));
}

// --- Emitter ------------------------------------------------------------------------

namespace {

// libyaml takes characters beyond the Basic Multilingual Plane for
// unprintable: it would double-quote the scalar and write them as "\U"
// escapes. Each goes to the emitter as a stand-in of the same length, the
// noncharacter U+FDD0 and "x", which every style writes as it is, and is put
// back into the output at the end; a U+FDD0 of the text itself goes as
// U+FDD0 and "y". The stand-ins change nothing the emitter decides on
// (indicators, spaces, breaks, key length).
constexpr std::string_view kStandIn = "\xEF\xB7\x90";

// `value` with its stand-ins; the characters taken out, in order, appended to
// `taken`. Nothing when `value` holds no character to stand in for.
std::optional<std::string> with_stand_ins(std::string_view value, std::string& taken) {
  std::size_t first = 0;
  while (first < value.size() && static_cast<unsigned char>(value[first]) < 0xEF) ++first;
  if (first == value.size()) return std::nullopt;
  std::string out(value.substr(0, first));
  bool changed = false;
  std::size_t i = first;
  while (i < value.size()) {
    if (static_cast<unsigned char>(value[i]) < 0x80) {
      out.push_back(value[i++]);
      continue;
    }
    std::size_t next = i;
    char32_t c = text::next_char(value, next);
    std::string_view bytes = value.substr(i, next - i);
    if (c >= 0x10000 && bytes.size() == 4) {
      taken.append(bytes);
      out.append(kStandIn).push_back('x');
      changed = true;
    } else if (bytes == kStandIn) {
      out.append(kStandIn).push_back('y');
      changed = true;
    } else {
      out.append(bytes);  // anything else, invalid bytes included, as it is
    }
    i = next;
  }
  if (!changed) return std::nullopt;
  return out;
}

// The emitter's output with the characters of with_stand_ins put back.
std::string without_stand_ins(std::string_view written, std::string_view taken) {
  std::string out;
  out.reserve(written.size() + taken.size());
  std::size_t from = 0;
  std::size_t next_taken = 0;
  while (true) {
    std::size_t at = written.find(kStandIn, from);
    if (at == std::string_view::npos || at + kStandIn.size() >= written.size()) break;
    out.append(written.substr(from, at - from));
    char kind = written[at + kStandIn.size()];
    if (kind == 'x' && next_taken + 4 <= taken.size()) {
      out.append(taken.substr(next_taken, 4));
      next_taken += 4;
    } else {
      out.append(kStandIn);
    }
    from = at + kStandIn.size() + 1;
  }
  out.append(written.substr(from));
  return out;
}

}  // namespace

// One event the emitter was handed, kept until the document is finished
// (outside the unnamed namespace: the emitter's Impl holds them).
struct EmitterEvent {
  enum class Kind : std::uint8_t { MappingStart, MappingEnd, SequenceStart, SequenceEnd, Scalar };
  Kind kind;
  yaml_scalar_style_t style = YAML_ANY_SCALAR_STYLE;
  std::uint32_t tag_offset = 0, tag_size = 0;  // in the text arena; no tag when tag_size is 0
  bool tagged = false;
  std::uint32_t offset = 0, size = 0;  // the scalar's text in the arena, or as written in the direct text
  bool quoted = false;                  // written in single quotes in the direct text
};

namespace {

std::atomic<bool> g_direct_writes{true};
std::atomic<std::uint64_t> g_direct_documents{0};

// How libyaml would write a scalar of one line in a block: plain, in single
// quotes, or a form the direct writer leaves to libyaml (nullopt: control
// characters, line breaks, characters libyaml escapes or takes for breaks,
// anything from U+F000 on, which covers the stand-ins, and bytes that are
// not UTF-8). Mirrors libyaml's scalar analysis for what it accepts.
enum class DirectStyle : std::uint8_t { Plain, SingleQuoted };

std::optional<DirectStyle> direct_scalar_style(std::string_view v, yaml_scalar_style_t requested) {
  if (v.empty()) return std::nullopt;
  const auto byte = [&](std::size_t i) { return i < v.size() ? static_cast<unsigned char>(v[i]) : 0u; };
  for (std::size_t i = 0; i < v.size();) {
    if (i + 8 <= v.size()) {
      // Eight printable ASCII bytes at a time: none below 0x20, none above
      // 0x7E (which takes 0x7F and every byte from 0x80).
      std::uint64_t x;
      std::memcpy(&x, v.data() + i, 8);
      constexpr std::uint64_t ones = 0x0101010101010101ull, highs = 0x8080808080808080ull;
      const std::uint64_t below = (x - ones * 0x20) & ~x & highs;
      const std::uint64_t above = ((x + ones * (0x7F - 0x7E)) | x) & highs;
      if ((below | above) == 0) {
        i += 8;
        continue;
      }
    }
    const unsigned char c = byte(i);
    if (c < 0x80) {
      if (c < 0x20 || c == 0x7F) return std::nullopt;
      ++i;
      continue;
    }
    const auto cont = [&](std::size_t k) { return (byte(k) & 0xC0u) == 0x80u; };
    if (c >= 0xC2 && c <= 0xDF) {
      // U+0080..U+009F are not printable (U+0085 is a line break).
      if (!cont(i + 1) || (c == 0xC2 && byte(i + 1) < 0xA0)) return std::nullopt;
      i += 2;
    } else if (c >= 0xE0 && c <= 0xEE) {
      if (!cont(i + 1) || !cont(i + 2)) return std::nullopt;
      if (c == 0xE0 && byte(i + 1) < 0xA0) return std::nullopt;  // overlong
      if (c == 0xED && byte(i + 1) >= 0xA0) return std::nullopt;  // surrogates
      if (c == 0xE2 && byte(i + 1) == 0x80 && (byte(i + 2) == 0xA8 || byte(i + 2) == 0xA9))
        return std::nullopt;  // line and paragraph separators
      i += 3;
    } else {
      return std::nullopt;
    }
  }
  if (requested == YAML_SINGLE_QUOTED_SCALAR_STYLE) return DirectStyle::SingleQuoted;
  if (requested != YAML_ANY_SCALAR_STYLE && requested != YAML_PLAIN_SCALAR_STYLE) return std::nullopt;
  bool indicators = v.size() >= 3 && (v.starts_with("---") || v.starts_with("..."));
  const auto blank_at = [&](std::size_t i) { return i >= v.size() || v[i] == ' '; };
  for (std::size_t i = 0; i < v.size() && !indicators; ++i) {
    const char c = v[i];
    const bool followed_by_blank = blank_at(i + 1);
    if (i == 0) {
      switch (c) {
        case '#': case ',': case '[': case ']': case '{': case '}': case '&': case '*': case '!':
        case '|': case '>': case '\'': case '"': case '%': case '@': case '`':
          indicators = true;
          break;
        case '?': case ':': case '-':
          indicators = followed_by_blank;
          break;
        default:
          break;
      }
    } else if (c == ':') {
      indicators = followed_by_blank;
    } else if (c == '#') {
      indicators = v[i - 1] == ' ';
    }
  }
  if (indicators || v.front() == ' ' || v.back() == ' ') return DirectStyle::SingleQuoted;
  return DirectStyle::Plain;
}

void put_direct_scalar(std::string& out, std::string_view v, DirectStyle style) {
  if (style == DirectStyle::Plain) {
    out += v;
    return;
  }
  out += '\'';
  // Each quote doubled: the runs between them appended whole.
  for (std::size_t quote = v.find('\''); quote != std::string_view::npos; quote = v.find('\'')) {
    out.append(v.data(), quote + 1);
    out += '\'';
    v.remove_prefix(quote + 1);
  }
  out += v;
  out += '\'';
}

}  // namespace

bool set_emitter_direct_writes(bool on) { return g_direct_writes.exchange(on); }
std::uint64_t emitter_direct_documents() { return g_direct_documents.load(); }

struct Emitter::Impl {
  // Most documents (block collections of one-line texts) are written
  // directly as the events come, byte for byte as libyaml writes them with
  // this emitter's settings (block styles, indent 2, no width, Unicode). At
  // the first event of any other shape (a tag, a text of several lines or
  // one direct_scalar_style refuses, an empty collection, a sequence right
  // inside a sequence, a key other than a short scalar, a root other than
  // one mapping) the events so far are taken back from the written text and
  // the whole document goes to libyaml at finish().
  struct Level {
    bool mapping;
    int indent;       // a mapping's keys' column; a sequence's dashes' column
    bool key = true;  // a mapping expecting its next key
    bool first = true;
  };
  // Every event; a scalar's text lies in `out` while writing directly, in
  // `arena` once the document goes to libyaml.
  std::vector<EmitterEvent> events;
  std::string out;
  std::string arena;
  std::vector<Level> stack;
  bool direct = g_direct_writes.load(std::memory_order_relaxed);
  bool root_seen = false;
  bool just_opened = false;  // the last event opened a collection

  Impl() {
    if (!direct) return;
    out.reserve(1024);
    events.reserve(128);
    stack.reserve(8);
  }

  void record(EmitterEvent::Kind kind, std::string_view value = {}, yaml_scalar_style_t style = YAML_ANY_SCALAR_STYLE,
              const char* tag = nullptr) {
    EmitterEvent e{kind, style};
    if (direct) {
      if (!tag && write_directly(e, value)) {
        events.push_back(e);
        return;
      }
      leave_to_libyaml();
    }
    if (tag) {
      e.tagged = true;
      e.tag_offset = static_cast<std::uint32_t>(arena.size());
      e.tag_size = static_cast<std::uint32_t>(std::strlen(tag));
      arena += tag;
    }
    e.offset = static_cast<std::uint32_t>(arena.size());
    e.size = static_cast<std::uint32_t>(value.size());
    arena += value;
    events.push_back(e);
  }

  void line(int indent) {
    if (!out.empty()) out += '\n';
    out.append(static_cast<std::size_t>(indent), ' ');
  }

  void put_scalar(EmitterEvent& e, std::string_view value, DirectStyle style) {
    e.offset = static_cast<std::uint32_t>(out.size());
    put_direct_scalar(out, value, style);
    e.size = static_cast<std::uint32_t>(out.size() - e.offset);
    e.quoted = style == DirectStyle::SingleQuoted;
  }

  // Writes one event (untagged) onto `out`; false where libyaml must write
  // the document.
  bool write_directly(EmitterEvent& e, std::string_view value) {
    using Kind = EmitterEvent::Kind;
    const Kind kind = e.kind;
    // The offsets are 32 bits.
    if (out.size() + 2 * value.size() + 64 >= (std::size_t{1} << 31)) return false;
    const bool end = kind == Kind::MappingEnd || kind == Kind::SequenceEnd;
    if (just_opened && end) return false;  // an empty collection, written in flow style
    just_opened = kind == Kind::MappingStart || kind == Kind::SequenceStart;
    if (stack.empty()) {
      if (root_seen || kind != Kind::MappingStart) return false;  // a second root, or not a mapping
      root_seen = true;
      stack.push_back(Level{true, 0});
      return true;
    }
    Level* parent = &stack.back();
    if (parent->mapping && parent->key) {
      // A key: a scalar of one line, short enough for a simple key.
      if (kind == Kind::MappingEnd) {
        stack.pop_back();
        if (!stack.empty() && stack.back().mapping) stack.back().key = true;
        return true;
      }
      if (kind != Kind::Scalar || value.size() > 128) return false;
      auto style = direct_scalar_style(value, e.style);
      if (!style) return false;
      if (!parent->first) {
        line(parent->indent);
      } else if (stack.size() == 1) {
        // The root's first key starts the document.
      } else if (stack[stack.size() - 2].mapping) {
        line(parent->indent);
      } else {
        out += ' ';  // on the dash's line, "- key"
      }
      parent->first = false;
      put_scalar(e, value, *style);
      out += ':';
      parent->key = false;
      return true;
    }
    // A value: a mapping's or a sequence item.
    if (!parent->mapping) {
      if (kind == Kind::SequenceEnd) {
        stack.pop_back();
        if (!stack.empty() && stack.back().mapping) stack.back().key = true;
        return true;
      }
      if (kind == Kind::SequenceStart) return false;  // a sequence in a sequence
      line(parent->indent);
      out += '-';
      parent->first = false;
    }
    switch (kind) {
      case Kind::Scalar: {
        auto style = direct_scalar_style(value, e.style);
        if (!style) return false;
        out += ' ';
        put_scalar(e, value, *style);
        if (parent->mapping) parent->key = true;
        return true;
      }
      case Kind::MappingStart: {
        const int indent = parent->indent + 2;  // under a key, or after a dash
        stack.push_back(Level{true, indent});
        return true;
      }
      case Kind::SequenceStart: {
        if (!parent->mapping) return false;
        const int indent = parent->indent;  // a sequence under a key is not indented
        stack.push_back(Level{false, indent});
        return true;
      }
      default:
        return false;
    }
  }

  // The events written so far, their texts taken back from `out` into the
  // arena, for libyaml.
  void leave_to_libyaml() {
    direct = false;
    for (EmitterEvent& e : events) {
      std::string_view written = std::string_view(out).substr(e.offset, e.size);
      e.offset = static_cast<std::uint32_t>(arena.size());
      if (e.quoted) {
        written = written.substr(1, written.size() - 2);
        for (std::size_t i = 0; i < written.size(); ++i) {
          arena += written[i];
          if (written[i] == '\'') ++i;  // a doubled quote
        }
        e.quoted = false;
      } else {
        arena += written;
      }
      e.size = static_cast<std::uint32_t>(arena.size() - e.offset);
    }
    out = std::string();
    stack.clear();
  }

  Result<std::string> finish() {
    if (direct) {
      if (stack.empty() && root_seen) {
        g_direct_documents.fetch_add(1, std::memory_order_relaxed);
        out += '\n';
        return std::move(out);
      }
      leave_to_libyaml();
    }
    LibyamlWriter writer;
    for (const EmitterEvent& e : events) {
      std::string tag = e.tagged ? arena.substr(e.tag_offset, e.tag_size) : std::string();
      const char* t = e.tagged ? tag.c_str() : nullptr;
      switch (e.kind) {
        case EmitterEvent::Kind::MappingStart: writer.mapping_start(t); break;
        case EmitterEvent::Kind::MappingEnd: writer.mapping_end(); break;
        case EmitterEvent::Kind::SequenceStart: writer.sequence_start(t); break;
        case EmitterEvent::Kind::SequenceEnd: writer.sequence_end(); break;
        case EmitterEvent::Kind::Scalar:
          writer.scalar(std::string_view(arena).substr(e.offset, e.size), e.style, t);
          break;
      }
    }
    return writer.finish();
  }

  // libyaml's emitter for one document.
  struct LibyamlWriter {
    yaml_emitter_t emitter;
    std::string out;
    bool ok = true;
    std::string error;
    // The characters taken out of the scalars (with_stand_ins), in writing
    // order; `stood_in` once any scalar went with stand-ins.
    std::string taken;
    bool stood_in = false;

    static int write_handler(void* data, unsigned char* buffer, size_t size) {
      static_cast<LibyamlWriter*>(data)->out.append(reinterpret_cast<const char*>(buffer), size);
      return 1;
    }

    LibyamlWriter() {
      yaml_emitter_initialize(&emitter);
      yaml_emitter_set_output(&emitter, &write_handler, this);
      yaml_emitter_set_width(&emitter, -1);
      yaml_emitter_set_unicode(&emitter, 1);
      yaml_emitter_set_indent(&emitter, 2);
      yaml_emitter_set_break(&emitter, YAML_LN_BREAK);
      yaml_event_t e;
      yaml_stream_start_event_initialize(&e, YAML_UTF8_ENCODING);
      emit(e);
      yaml_document_start_event_initialize(&e, nullptr, nullptr, nullptr, 1);
      emit(e);
    }
    ~LibyamlWriter() { yaml_emitter_delete(&emitter); }
    LibyamlWriter(const LibyamlWriter&) = delete;
    LibyamlWriter& operator=(const LibyamlWriter&) = delete;

    void emit(yaml_event_t& event) {
      if (!ok) {
        yaml_event_delete(&event);
        return;
      }
      if (!yaml_emitter_emit(&emitter, &event)) {
        ok = false;
        error = emitter.problem ? emitter.problem : "YAML writer failed";
      }
    }

    void mapping_start(const char* tag) {
      std::string t(tag ? tag : "");
      yaml_event_t e;
      yaml_mapping_start_event_initialize(&e, nullptr, tag ? reinterpret_cast<yaml_char_t*>(t.data()) : nullptr,
                                          tag ? 0 : 1, YAML_BLOCK_MAPPING_STYLE);
      emit(e);
    }
    void mapping_end() {
      yaml_event_t e;
      yaml_mapping_end_event_initialize(&e);
      emit(e);
    }
    void sequence_start(const char* tag) {
      std::string t(tag ? tag : "");
      yaml_event_t e;
      yaml_sequence_start_event_initialize(&e, nullptr, tag ? reinterpret_cast<yaml_char_t*>(t.data()) : nullptr,
                                           tag ? 0 : 1, YAML_BLOCK_SEQUENCE_STYLE);
      emit(e);
    }
    void sequence_end() {
      yaml_event_t e;
      yaml_sequence_end_event_initialize(&e);
      emit(e);
    }

    void scalar(std::string_view value, yaml_scalar_style_t style, const char* tag = nullptr) {
      std::optional<std::string> stand_ins = with_stand_ins(value, taken);
      if (stand_ins) {
        stood_in = true;
        value = *stand_ins;
      }
      yaml_event_t e;
      int implicit = tag ? 0 : 1;
      if (!yaml_scalar_event_initialize(&e, nullptr, reinterpret_cast<yaml_char_t*>(const_cast<char*>(tag)),
                                        reinterpret_cast<yaml_char_t*>(const_cast<char*>(value.data())),
                                        static_cast<int>(value.size()), implicit, implicit, style)) {
        ok = false;
        error = "YAML writer failed";
        return;
      }
      emit(e);
    }

    Result<std::string> finish() {
      yaml_event_t e;
      yaml_document_end_event_initialize(&e, 1);
      emit(e);
      yaml_stream_end_event_initialize(&e);
      emit(e);
      if (ok && !yaml_emitter_flush(&emitter)) {
        ok = false;
        error = "YAML writer failed";
      }
      if (!ok) return fail(error);
      // After a block text kept with its trailing line breaks ("|+") the
      // writer closes the document with a "..." line; the note's own closing
      // line ends it, and a second one would start the note's body.
      if (out.ends_with("\n...\n")) out.resize(out.size() - 4);
      if (stood_in) return without_stand_ins(out, taken);
      return std::move(out);
    }
  };
};

Emitter::Emitter() : impl_(std::make_unique<Impl>()) {}

Emitter::~Emitter() = default;

void Emitter::begin_mapping() { impl_->record(EmitterEvent::Kind::MappingStart); }

void Emitter::begin_tagged_mapping(std::string_view tag) {
  std::string t(tag);
  impl_->record(EmitterEvent::Kind::MappingStart, {}, YAML_ANY_SCALAR_STYLE, t.c_str());
}

void Emitter::end_mapping() { impl_->record(EmitterEvent::Kind::MappingEnd); }

void Emitter::begin_sequence() { impl_->record(EmitterEvent::Kind::SequenceStart); }

void Emitter::begin_tagged_sequence(std::string_view tag) {
  std::string t(tag);
  impl_->record(EmitterEvent::Kind::SequenceStart, {}, YAML_ANY_SCALAR_STYLE, t.c_str());
}

void Emitter::end_sequence() { impl_->record(EmitterEvent::Kind::SequenceEnd); }

void Emitter::text(std::string_view value) {
  yaml_scalar_style_t style = YAML_ANY_SCALAR_STYLE;
  if (value.find('\n') != std::string_view::npos) {
    // The emitter falls back to double quotes where a literal block cannot
    // hold the text (trailing spaces, control characters).
    style = YAML_LITERAL_SCALAR_STYLE;
  } else if (plain_reads_as_non_text(value)) {
    style = YAML_SINGLE_QUOTED_SCALAR_STYLE;
  }
  impl_->record(EmitterEvent::Kind::Scalar, value, style);
}

void Emitter::tagged_text(std::string_view tag, std::string_view value) {
  std::string t(tag);
  yaml_scalar_style_t style = value.find('\n') != std::string_view::npos ? YAML_LITERAL_SCALAR_STYLE
                                                                          : YAML_ANY_SCALAR_STYLE;
  impl_->record(EmitterEvent::Kind::Scalar, value, style, t.c_str());
}

void Emitter::boolean(bool value) {
  impl_->record(EmitterEvent::Kind::Scalar, value ? "true" : "false", YAML_PLAIN_SCALAR_STYLE);
}
void Emitter::integer(std::int64_t value) {
  impl_->record(EmitterEvent::Kind::Scalar, fmt::format("{}", value), YAML_PLAIN_SCALAR_STYLE);
}
void Emitter::float64(double value) {
  impl_->record(EmitterEvent::Kind::Scalar, format_float64(value), YAML_PLAIN_SCALAR_STYLE);
}
void Emitter::float32(float value) {
  impl_->record(EmitterEvent::Kind::Scalar, format_float32(value), YAML_PLAIN_SCALAR_STYLE);
}
void Emitter::null() { impl_->record(EmitterEvent::Kind::Scalar, "null", YAML_PLAIN_SCALAR_STYLE); }
void Emitter::raw_plain(std::string_view value) {
  impl_->record(EmitterEvent::Kind::Scalar, value, YAML_PLAIN_SCALAR_STYLE);
}

Result<std::string> Emitter::finish() { return impl_->finish(); }

// --- Number text ------------------------------------------------------------------------

namespace {

template <class F>
std::string format_float(F value, int limit, int low_point) {
  if (std::isnan(value)) return ".nan";
  if (std::isinf(value)) return value > 0 ? ".inf" : "-.inf";
  if (value == 0) return std::signbit(value) ? "-0.0" : "0.0";
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  std::string_view sci(buf, static_cast<std::size_t>(res.ptr - buf));
  bool negative = false;
  if (sci.front() == '-') {
    negative = true;
    sci.remove_prefix(1);
  }
  auto epos = sci.find('e');
  std::string_view mantissa = sci.substr(0, epos);
  int exp10 = 0;
  std::string_view exp_text = sci.substr(epos + 1);
  if (!exp_text.empty() && exp_text.front() == '+') exp_text.remove_prefix(1);
  std::from_chars(exp_text.data(), exp_text.data() + exp_text.size(), exp10);
  std::string digits;
  for (char c : mantissa)
    if (c != '.') digits.push_back(c);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  int n = static_cast<int>(digits.size());
  int k = exp10 - (n - 1);
  int p = n + k;
  std::string out = negative ? "-" : "";
  if (k >= 0 && p <= limit) {
    out += digits;
    out.append(static_cast<std::size_t>(k), '0');
    out += ".0";
  } else if (p >= 1 && p <= limit) {
    out += digits.substr(0, static_cast<std::size_t>(p));
    out += ".";
    out += digits.substr(static_cast<std::size_t>(p));
  } else if (p >= low_point && p <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-p), '0');
    out += digits;
  } else {
    out += digits.substr(0, 1);
    if (n > 1) {
      out += ".";
      out += digits.substr(1);
    }
    out += fmt::format("e{}", p - 1);
  }
  return out;
}

}  // namespace

std::string format_float64(double value) { return format_float(value, 16, -4); }
std::string format_float32(float value) { return format_float(value, 13, -5); }

}  // namespace corvane::yaml
