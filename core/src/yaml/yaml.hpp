#pragma once
// Our YAML layer over libyaml. The reader keeps what the front-matter
// readers need and generic loaders lose: each scalar's style and tag,
// positions, anchors (aliases stay aliases until a reader follows them, so
// that expansion can be counted) and duplicate keys. No libyaml type
// appears here.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "result.hpp"

namespace corvane::yaml {

// Zero-based position; shown one-based.
struct Mark {
  std::size_t line = 0;
  std::size_t column = 0;
  bool operator==(const Mark&) const = default;
};

enum class ScalarStyle { Any, Plain, SingleQuoted, DoubleQuoted, Literal, Folded };

struct Node;
using NodePtr = const Node*;  // owned by the Document's arena

// Texts and child lists live in the Document's arena with the nodes: a
// node owns nothing, so a note's tree costs a few allocations in all.
struct Node {
  enum class Kind { Scalar, Sequence, Mapping, Alias };
  Kind kind = Kind::Scalar;
  ScalarStyle style = ScalarStyle::Plain;
  Mark mark;
  std::string_view tag;  // as resolved by the parser ("tag:yaml.org,2002:str", "!local"); empty when none
  std::string_view text;                               // scalars
  std::span<const NodePtr> items;                      // sequences
  std::span<const std::pair<NodePtr, NodePtr>> entries;  // mappings, in document order
  NodePtr target = nullptr;                            // aliases: the anchored node
  std::string_view anchor;                             // aliases: the anchor name
};

// An error of the reader: the message, the key path under which it arose
// ("marriages[0].spouse"; empty at the root) and the position, if known.
struct Error {
  std::string message;
  std::string path;
  std::optional<Mark> mark;
  // "{path}: {message} at line L column C" (path and position when known;
  // the position is left out when it is line 1 column 1).
  std::string display() const;
};

// Every node of a document and its texts and child lists, made in chunks:
// nothing moves once made, also when the arena itself is moved. One chunk
// per thread is kept for the next document.
class NodeArena {
 public:
  NodeArena() = default;
  NodeArena(const NodeArena&) = delete;
  NodeArena& operator=(const NodeArena&) = delete;
  // The chunks change hands; the nodes stay where they are.
  NodeArena(NodeArena&& other) noexcept
      : head_(std::exchange(other.head_, nullptr)),
        used_(std::exchange(other.used_, 0)),
        nodes_(std::exchange(other.nodes_, 0)) {}
  NodeArena& operator=(NodeArena&& other) noexcept {
    if (this != &other) {
      release();
      head_ = std::exchange(other.head_, nullptr);
      used_ = std::exchange(other.used_, 0);
      nodes_ = std::exchange(other.nodes_, 0);
    }
    return *this;
  }
  ~NodeArena() { release(); }
  Node& emplace_back() {
    ++nodes_;
    // Copied from a blank node: value-initialising in place makes a string
    // store of its whole size, which costs more than the node's few fields.
    static constexpr Node kBlank{};
    void* at = allocate(sizeof(Node), alignof(Node));
    std::memcpy(at, &kBlank, sizeof(Node));
    return *std::launder(static_cast<Node*>(at));
  }
  std::string_view copy_text(const char* data, std::size_t size);
  // `count` default-made values to fill in.
  template <class T>
  T* make_array(std::size_t count) {
    static_assert(std::is_trivially_destructible_v<T>);
    T* out = static_cast<T*>(allocate(count * sizeof(T), alignof(T)));
    for (std::size_t i = 0; i < count; ++i) ::new (static_cast<void*>(out + i)) T();
    return out;
  }
  template <class T>
  std::span<const T> copy_array(const T* data, std::size_t count) {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);
    if (count == 0) return {};
    T* out = static_cast<T*>(allocate(count * sizeof(T), alignof(T)));
    std::memcpy(static_cast<void*>(out), data, count * sizeof(T));
    return {out, count};
  }
  std::size_t size() const { return nodes_; }

 private:
  struct Chunk {
    Chunk* next;
    std::size_t capacity;  // bytes after the header
  };
  void* allocate(std::size_t bytes, std::size_t align) {
    std::size_t at = (used_ + align - 1) & ~(align - 1);
    if (!head_ || at + bytes > head_->capacity) return allocate_slow(bytes, align);
    used_ = at + bytes;
    return data(head_) + at;
  }
  void* allocate_slow(std::size_t bytes, std::size_t align);
  void release();
  static std::byte* data(Chunk* c) { return reinterpret_cast<std::byte*>(c) + kHeader; }
  static constexpr std::size_t kHeader = (sizeof(Chunk) + alignof(std::max_align_t) - 1) & ~(alignof(std::max_align_t) - 1);

  Chunk* head_ = nullptr;
  std::size_t used_ = 0;
  std::size_t nodes_ = 0;
};

struct Document {
  // Moving the Document moves the arena's chunks, not the nodes in them:
  // node pointers stay valid.
  NodeArena arena;
  NodePtr root = nullptr;  // null when the text holds no node at all
  std::size_t event_count = 0;
};

// Reads `text` as exactly one YAML document. Fails on syntax errors, an
// alias to an unknown anchor, a second document, or absurd nesting.
using DocumentResult = std::expected<Document, Error>;
DocumentResult parse_document(std::string_view text);
// The two ways parse_document reads: the block form our writer produces
// (block collections, one-line scalars) without libyaml, which answers
// nullopt for any text outside that form and else exactly the tree libyaml
// makes; and libyaml itself, for any text.
std::optional<Document> parse_simple_block_document(std::string_view text);
DocumentResult parse_document_with_libyaml(std::string_view text);
// As parse_document, but the texts of a document the block reader makes
// point into `text` where they are spelt there as they read (not copied):
// `text` must outlive the document. For a reader that is done with the
// document before it lets go of the text.
DocumentResult parse_document_over(std::string_view text);
// The block reader in that form.
std::optional<Document> parse_simple_block_document_over(std::string_view text);

// --- Scalar resolution (the YAML 1.2 core schema) --------------------------
bool is_null_word(std::string_view s);       // "", "~", "null", "Null", "NULL"
std::optional<bool> parse_bool_word(std::string_view s);
std::optional<std::int64_t> parse_int(std::string_view s);   // decimal, 0x, 0o, 0b, signed
std::optional<std::uint64_t> parse_uint(std::string_view s);
std::optional<double> parse_float(std::string_view s);       // decimals, exponents, .inf, .nan
// True when `s` is a decimal integer in the form parse_int reads, whatever
// its size.
bool is_decimal_integer(std::string_view s);
// True when a plain scalar with this text reads as a text.
bool plain_is_text(std::string_view s);
// True when a plain scalar with this text would read as something other
// than a text (null, boolean, number, or digits with a leading zero).
bool plain_reads_as_non_text(std::string_view s);

// Walks nodes for the typed readers: follows aliases (counting expansions
// against the document's allowance), tracks nesting depth and the key path.
class Walker {
 public:
  static constexpr std::size_t kMaxDepth = 128;

  explicit Walker(const Document& doc);

  // Follows aliases. Fails with "repetition limit exceeded" once expansions
  // pass 100 times the document's event count.
  const Node* resolve(const Node* node, Error& error) {
    if (!node || node->kind != Node::Kind::Alias) return node;
    return resolve_alias(node, error);
  }

  // Depth bookkeeping around entering a mapping or sequence; enter() fails
  // with "recursion limit exceeded" past the limit.
  bool enter(const Node* node, Error& error);
  void leave() { --depth_; }

  // Key path handling.
  void push_key(std::string_view key);
  void push_index(std::size_t index);
  void pop();
  std::string path() const;
  // The path one level up (the record whose key is being read).
  std::string parent_path() const;

  // An error raised at `node` under the current path.
  Error error_at(const Node* node, std::string message) const;

  // "invalid type: {what node is}, expected {expected}".
  Error invalid_type(const Node* node, std::string_view expected) const;

  // How a node shows in type errors: `string "x"`, "integer `1`", "unit
  // value", "sequence", "map"...
  static std::string describe(const Node* node);

 private:
  const Node* resolve_alias(const Node* node, Error& error);

  std::size_t allowance_;
  std::size_t jumps_ = 0;
  std::size_t depth_ = 0;
  // Path components, turned into text only when an error needs it: a key
  // (index = npos) or a list index. Keys point into the document's nodes.
  // The first ones are kept in place: front matter is seldom deeper.
  struct PathPart {
    std::string_view key;
    std::size_t index;
  };
  static constexpr std::size_t kPathInPlace = 16;
  std::array<PathPart, kPathInPlace> path_small_;
  std::vector<PathPart> path_more_;
  std::size_t path_size_ = 0;
  const PathPart& path_part(std::size_t i) const {
    return i < kPathInPlace ? path_small_[i] : path_more_[i - kPathInPlace];
  }
  void push_part(PathPart part) {
    if (path_size_ < kPathInPlace)
      path_small_[path_size_] = part;
    else
      path_more_.push_back(part);
    ++path_size_;
  }
  std::string path_text(std::size_t parts) const;
};

// --- Writing -------------------------------------------------------------------
// Block-style emitter: indentless sequences under keys, no line folding,
// UTF-8 written as is, texts quoted only where a reader would misread them.
class Emitter {
 public:
  Emitter();
  ~Emitter();
  Emitter(const Emitter&) = delete;
  Emitter& operator=(const Emitter&) = delete;

  void begin_mapping();
  void end_mapping();
  void begin_sequence();
  void end_sequence();
  // A text value or key, quoted by our rules.
  void text(std::string_view value);
  void boolean(bool value);
  void integer(std::int64_t value);
  void float64(double value);
  void float32(float value);
  void null();
  // A scalar with an explicit tag (custom values keep their tags).
  void tagged_text(std::string_view tag, std::string_view value);
  void begin_tagged_mapping(std::string_view tag);
  void begin_tagged_sequence(std::string_view tag);
  // A scalar written as given (numbers from custom fields), plain.
  void raw_plain(std::string_view value);

  // Ends the document and gives the text, or the writer's error.
  Result<std::string> finish();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Number text of note files: shortest round-trip digits, fixed notation in a
// middle range, exponent form outside it, ".inf"/"-.inf"/".nan".
std::string format_float64(double value);
std::string format_float32(float value);

}  // namespace corvane::yaml
