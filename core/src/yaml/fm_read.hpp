#pragma once
// Typed reading of front-matter YAML: the building blocks every record
// reader (person, place, source, research notes and their list entries)
// uses. Values are read from the positioned node tree of yaml/yaml.hpp;
// errors carry the key path and position.
#include <array>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "yaml/yaml.hpp"
#include "yaml/yaml_value.hpp"

namespace corvane::fm {

using yaml::Error;
using yaml::Node;
using yaml::Walker;

// One parsed front-matter document with its walker.
struct Doc {
  yaml::Document document;
  std::unique_ptr<Walker> walker;
  const Node* root() const { return document.root; }
};

// Parses `block` as one document; on failure `error` holds the reader's error.
std::optional<Doc> open(std::string_view block, Error& error);

// A plain (untagged, unquoted) null word: "", "~", "null", "Null", "NULL".
bool is_plain_null(const Node* node);

// Text of any scalar, exactly as written ("1850", "true", "~" stay texts).
// Lists and mappings fail with "expected a string".
bool read_text(Walker& w, const Node* node, std::string& out, Error& error);
// Absent for a plain null; otherwise as read_text.
bool read_optional_text(Walker& w, const Node* node, std::optional<std::string>& out, Error& error);
// Absent for a plain null; the core-schema boolean words; else "expected a boolean".
bool read_flag(Walker& w, const Node* node, std::optional<bool>& out, Error& error);
// Numbers: plain integers (and floats where a float is read); "expected i32" etc.
bool read_i32(Walker& w, const Node* node, std::int32_t& out, Error& error);
bool read_u32(Walker& w, const Node* node, std::uint32_t& out, Error& error);
bool read_f32(Walker& w, const Node* node, float& out, Error& error);
bool read_f64(Walker& w, const Node* node, double& out, Error& error);
// Absent for a plain null; otherwise the number as read_i32 / read_f64 read it.
bool read_optional_i32(Walker& w, const Node* node, std::optional<std::int32_t>& out, Error& error);
bool read_optional_f64(Walker& w, const Node* node, std::optional<double>& out, Error& error);
// An empty plain value gives an empty list; a list gives the text of each
// item; anything else fails with "expected a sequence".
bool read_text_list(Walker& w, const Node* node, std::vector<std::string>& out, Error& error);

// The whole node as a generic value. A mapping holding one key twice fails
// with the duplicate-entry error; a value carrying a local tag ("!x") fails
// with the local-tag error unless `keep_tags` is set (then the tag travels
// on the value). With `deferred` set, a duplicate entry is stored there
// (first one only) instead of failing at once.
bool read_value(Walker& w, const Node* node, YamlValue& out, Error& error, Error* deferred = nullptr,
                bool keep_tags = false);

// Checks that the node would read as a generic value with tags kept (no
// duplicate key, nesting and aliases within bounds) without building it.
bool check_value(Walker& w, const Node* node, Error& error);

// The text of a scalar as a generic value shows it: texts unchanged,
// booleans "true"/"false", numbers in their shortest decimal form; nothing
// for null, lists, mappings and values with a local tag.
std::optional<std::string> scalar_text(Walker& w, const Node* node, Error& error);
// A key that reads as a text (not a number, boolean or null, not tagged).
bool is_text_key(const Node* key);
// A plain or !!bool-tagged boolean word.
std::optional<bool> node_bool(const Node* node);

// Makes a record in place with its members' own defaults: a plain
// `emplace_back()` value-initialises, which first zero-fills the whole
// (large) record. Used as `list.emplace_back(fm::DefaultMade{})`.
struct DefaultMade {
  template <class T>
  operator T() const {
    T made;
    return made;
  }
};

// A callable passed down for the length of one call, without the copy and
// allocation a std::function makes of it (record key loops run per key).
template <class Sig>
class FunctionRef;
template <class R, class... Args>
class FunctionRef<R(Args...)> {
 public:
  template <class F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, FunctionRef> && std::is_invocable_r_v<R, F&, Args...>)
  FunctionRef(F&& f) noexcept
      : object_(const_cast<void*>(static_cast<const void*>(std::addressof(f)))),
        call_([](void* object, Args... args) -> R {
          return (*static_cast<std::remove_reference_t<F>*>(object))(std::forward<Args>(args)...);
        }) {}
  R operator()(Args... args) const { return call_(object_, std::forward<Args>(args)...); }

 private:
  void* object_;
  R (*call_)(void*, Args...);
};

// Iterates the entries of a record's mapping. `node` may be null (an empty
// document) or an empty plain scalar, both of which have no entries. Any
// other non-mapping fails with the invalid-type error expecting `expected`
// (e.g. "struct PlaceFrontmatter"). The callback gets each key's text and
// value node, with the key pushed on the walker's path; it returns false to
// stop with the error it set.
using EntryFn = FunctionRef<bool(std::string_view key, const Node* key_node, const Node* value, Error& error)>;
bool for_each_entry(Walker& w, const Node* node, std::string_view expected, EntryFn fn, Error& error);

// Iterates the items of a sequence, with "[i]" pushed on the path.
using ItemFn = FunctionRef<bool(std::size_t index, const Node* item, Error& error)>;
bool for_each_item(Walker& w, const Node* node, ItemFn fn, Error& error);

// Resolves aliases (counted against the document's allowance).
const Node* resolve(Walker& w, const Node* node, Error& error);

// The record reader's own errors, at the position of `at` (the record's
// mapping) under the record's path. duplicate_field is called from inside
// the entry callback, missing_field after the loop.
Error missing_field(Walker& w, const Node* at, std::string_view field);
Error duplicate_field(Walker& w, const Node* at, std::string_view field);

// Seen-field bookkeeping for a record's key loop.
class SeenFields {
 public:
  // True the first time; false when the field was seen before.
  bool mark(std::string_view field);
  bool seen(std::string_view field) const;

 private:
  // Field names outlive the record's reading; the first ones are kept in
  // place, as most records have few fields.
  std::array<std::string_view, 24> small_;
  std::size_t count_ = 0;
  std::vector<std::string_view> more_;
};

// Keys no field reads: their values in document order, turned into the
// record's custom fields when the record completes (a later value of the
// same key wins). A duplicate entry inside such a value is reported only
// then, through `finish`.
class CustomCollector {
 public:
  bool add(Walker& w, std::string_view key, const Node* value, Error& error);
  // The custom fields, or false with the deferred duplicate-entry error.
  bool finish(CustomFields& out, Error& error);

 private:
  CustomFields fields_;  // each key's latest value so far
  Error deferred_;
};

// Writes every custom field as its own key, in key order.
void emit_custom_fields(yaml::Emitter& e, const CustomFields& fields);

// Writes a generic value with the emitter (custom fields, no-evidence maps).
void emit_value(yaml::Emitter& e, const YamlValue& value);

}  // namespace corvane::fm
