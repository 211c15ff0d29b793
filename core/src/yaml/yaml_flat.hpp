#pragma once
// A document's nodes in one flat list, in document order, each followed by
// the nodes below it: what a reader that walks a note once needs, made
// without a node tree (no per-node record of every field, no child lists).
// The list is kept by its caller and refilled note after note, so reading a
// note allocates nothing once the list has grown.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "yaml/yaml.hpp"

namespace corvane::yaml {

struct FlatNode {
  const char* data = nullptr;  // a scalar's text
  std::uint32_t size = 0;      // a scalar's bytes; a container's children (a mapping's keys and values)
  std::uint32_t span = 1;      // this node and every node below it
  std::uint32_t line = 0;
  std::uint32_t column = 0;
  // A byte each: a node takes 32 bytes.
  Node::Kind kind : 8 = Node::Kind::Scalar;
  ScalarStyle style : 8 = ScalarStyle::Plain;
  bool tagged : 1 = false;

  // Empty for anything but a scalar, as a tree node's text is.
  // Inlined: note readers ask for texts and children at every node.
  [[gnu::always_inline]] std::string_view text() const {
    return kind == Node::Kind::Scalar ? std::string_view(data, size) : std::string_view();
  }
  [[gnu::always_inline]] const FlatNode* next() const { return this + span; }

  class Items {
   public:
    class iterator {
     public:
      iterator(const FlatNode* at, std::uint32_t left) : at_(at), left_(left) {}
      const FlatNode* operator*() const { return at_; }
      iterator& operator++() {
        at_ = at_->next();
        --left_;
        return *this;
      }
      bool operator!=(const iterator& other) const { return left_ != other.left_; }

     private:
      const FlatNode* at_;
      std::uint32_t left_;
    };
    Items() = default;
    Items(const FlatNode* first, std::uint32_t count) : first_(first), count_(count) {}
    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    const FlatNode* front() const { return first_; }
    iterator begin() const { return {first_, count_}; }
    iterator end() const { return {nullptr, 0}; }

   private:
    const FlatNode* first_ = nullptr;
    std::uint32_t count_ = 0;
  };

  class Entries {
   public:
    class iterator {
     public:
      iterator(const FlatNode* key, std::uint32_t left) : key_(key), left_(left) {}
      std::pair<const FlatNode*, const FlatNode*> operator*() const { return {key_, key_->next()}; }
      iterator& operator++() {
        key_ = key_->next()->next();
        --left_;
        return *this;
      }
      bool operator!=(const iterator& other) const { return left_ != other.left_; }

     private:
      const FlatNode* key_;
      std::uint32_t left_;
    };
    Entries() = default;
    Entries(const FlatNode* first, std::uint32_t pairs) : first_(first), pairs_(pairs) {}
    std::size_t size() const { return pairs_; }
    iterator begin() const { return {first_, pairs_}; }
    iterator end() const { return {nullptr, 0}; }

   private:
    const FlatNode* first_ = nullptr;
    std::uint32_t pairs_ = 0;
  };

  // A sequence's items; nothing for any other node.
  [[gnu::always_inline]] Items items() const { return kind == Node::Kind::Sequence ? Items(this + 1, size) : Items(); }
  // A mapping's keys and values, in document order; nothing for any other node.
  [[gnu::always_inline]] Entries entries() const { return kind == Node::Kind::Mapping ? Entries(this + 1, size / 2) : Entries(); }
};

class FlatDocument {
 public:
  // The root (the first node), or null when there is none.
  const FlatNode* root() const { return count_ == 0 ? nullptr : nodes_.data(); }
  std::size_t node_count() const { return count_; }
  std::size_t event_count() const { return events_; }

  // The tree the same text reads as. With `over_text`, the texts that lie
  // in the text read (spelt there as they read) point there; every other
  // text is copied into the document.
  Document to_document(bool over_text) const;

 private:
  template <bool ToClosing>
  friend bool read_flat(std::string_view text, FlatDocument& out, std::size_t& size);
  friend bool flatten_document(const Document& document, FlatDocument& out);

  // The first `count_` are the document's; the rest is room kept for the
  // next document (each node written whole when it is made).
  std::vector<FlatNode> nodes_;
  std::size_t count_ = 0;
  // Texts not spelt in the text as they read (single quotes written twice):
  // room for the whole text is made before the first goes in, so none
  // moves while the document is read.
  std::string unquoted_;
  const char* text_begin_ = nullptr;
  const char* text_end_ = nullptr;
  std::size_t events_ = 0;
};

// The block form parse_simple_block_document reads, into `out` (its room
// kept from the last document): false, with `out` holding nothing to use,
// for any text outside that form. Its texts point into `text`, or into
// `out`; `text` must outlive the nodes.
bool read_block_flat(std::string_view text, FlatDocument& out);

// The same over a note's text from just after its opening line, its block
// found as it is read: the block ends at the first line break followed by
// "---" (the note's closing line), and `block_size` is set to that line
// break's offset. True only when read_block_flat takes that block, and
// then with the same nodes; false also for a text with no closing line.
// The caller finds the block the usual way when this is false.
bool read_block_flat_to_closing_line(std::string_view text, FlatDocument& out, std::size_t& block_size);

// Any document's nodes in the flat form (aliases stay aliases, tags are
// marked). False when the document is too deep or too large for it.
bool flatten_document(const Document& document, FlatDocument& out);

}  // namespace corvane::yaml
