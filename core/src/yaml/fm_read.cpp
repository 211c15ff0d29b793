/*
 * Turns nodes of a parsed YAML document into typed values, lists and generic values, and writes
 * generic values back through the emitter. A record reader calls open, then for_each_entry, whose
 * callback hands known keys to the typed readers and unknown ones to CustomCollector::add; finish
 * comes after the loop, as duplicates inside custom values surface there. The readers that take a
 * Walker resolve the node first, so the checks that follow see the aliased node and not the alias.
 * The Walker is the shared state: it holds the key path used in errors and the collections
 * entered, so on success an enter is matched by a leave and a push by a pop. The bool readers
 * return false with `error` set, and the caller is expected to stop there.
 */
#include "yaml/fm_read.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <tuple>
#include <unordered_set>
#include <utility>
#include <variant>

#include <fmt/format.h>

namespace corvane::fm {

namespace {

// Tags arrive in expanded form, so "!!int" in a note is compared as this prefix followed by "int".
constexpr std::string_view kStdTag = "tag:yaml.org,2002:";

// Local tags start with '!', as in "!x"; an expanded standard tag starts with "tag:" and so does
// not match.
bool is_local_tag(const Node* n) { return !n->tag.empty() && n->tag[0] == '!'; }

// The gate for reading a scalar as null, boolean or number by its looks: a quoted "12" or "true"
// fails it and stays a text. Expects a resolved, non-null node.
bool is_plain_untagged(const Node* n) {
  return n->kind == Node::Kind::Scalar && n->style == yaml::ScalarStyle::Plain && n->tag.empty();
}

// The part after the standard prefix, or an empty view for no tag, a local tag or a foreign one,
// so a comparison with "int" or "bool" simply fails. The view points into the node's tag.
std::string_view std_tag_name(const Node* n) {
  std::string_view t = n->tag;
  if (t.substr(0, kStdTag.size()) == kStdTag) return t.substr(kStdTag.size());
  return {};
}

// A number as the readers see it: plain untagged scalars, or ones with a
// standard int/float tag.
bool numeric_text(const Node* n) {
  if (n->kind != Node::Kind::Scalar) return false;
  if (is_plain_untagged(n)) return true;
  // Style is not checked once a tag is present: a quoted scalar tagged !!int counts as a number
  // too.
  auto name = std_tag_name(n);
  return name == "int" || name == "float";
}

// Keys met so far in one mapping: a short list while small, a hash set once
// a mapping is large, so a hostile note with many keys stays linear.
class KeySet {
 public:
  // True when `key` was not there before.
  bool insert(std::string_view key) {
    // Keys are kept as views, not copies, so the texts passed in must outlive the set. Up to 16
    // distinct keys are compared one by one, without allocating.
    if (!set_ && count_ < kSmall) {
      for (std::size_t i = 0; i < count_; ++i)
        if (std::string_view(data_[i], size_[i]) == key) return false;
      data_[count_] = key.data();
      size_[count_++] = key.size();
      return true;
    }
    // Reached with the arrays full: after 16 distinct keys, the next call copies them into the
    // hash set and then looks up its own key there. The copy must come first, or a 17th key equal
    // to one of the first 16 would pass as new.
    if (!set_) {
      set_ = std::make_unique<std::unordered_set<std::string_view>>();
      for (std::size_t i = 0; i < count_; ++i) set_->emplace(data_[i], size_[i]);
    }
    return set_->insert(key).second;
  }

 private:
  static constexpr std::size_t kSmall = 16;
  // In place, and left unset until used: most mappings are small, and
  // every mapping of a list check makes one.
  const char* data_[kSmall];
  std::size_t size_[kSmall];
  // Number of filled slots; slots from here on are unset and must not be read. It stays at 16 once
  // the hash set takes over.
  std::size_t count_ = 0;
  // Null while the arrays suffice; once made it holds all keys and the arrays are no longer
  // consulted.
  std::unique_ptr<std::unordered_set<std::string_view>> set_;
};

}  // namespace

// On success `error` is left as it was; on failure it takes over the parser's own error unchanged.
std::optional<Doc> open(std::string_view block, Error& error) {
  auto document = yaml::parse_document(block);
  if (!document) {
    error = std::move(document.error());
    return std::nullopt;
  }
  Doc doc;
  doc.document = std::move(*document);
  doc.walker = std::make_unique<Walker>(doc.document);
  return doc;
}

// A null pointer gives false, not true. Aliases are not followed, so callers pass a resolved node.
bool is_plain_null(const Node* node) {
  return node && is_plain_untagged(node) && yaml::is_null_word(node->text);
}

const Node* resolve(Walker& w, const Node* node, Error& error) { return w.resolve(node, error); }

namespace {

// The resolved node a text is read from: a scalar, else the error.
bool text_scalar(Walker& w, const Node* n, Error& error) {
  if (n->kind == Node::Kind::Scalar) return true;
  error = w.invalid_type(n, "a string");
  return false;
}

}  // namespace

// Tag and quoting are ignored, so `!x 12` reads as "12". `out` is unchanged when the read fails.
bool read_text(Walker& w, const Node* node, std::string& out, Error& error) {
  const Node* n = w.resolve(node, error);
  if (!n || !text_scalar(w, n, error)) return false;
  out = n->text;
  return true;
}

bool read_optional_text(Walker& w, const Node* node, std::optional<std::string>& out, Error& error) {
  const Node* n = w.resolve(node, error);
  if (!n) return false;
  if (is_plain_null(n)) {
    out.reset();
    return true;
  }
  // An explicit !!null must also hold a null word: `!!null ~` is absent, while `!!null abc` is an
  // error and not the text "abc". A quoted "" without a tag reaches neither null case and reads as
  // a present, empty text.
  if (n->kind == Node::Kind::Scalar && std_tag_name(n) == "null") {
    if (yaml::is_null_word(n->text)) {
      out.reset();
      return true;
    }
    error = w.error_at(n, fmt::format("invalid value: string \"{}\", expected null", n->text));
    return false;
  }
  if (!text_scalar(w, n, error)) return false;
  // Made in its place rather than read into a text and moved there.
  out.emplace(n->text);
  return true;
}

bool read_flag(Walker& w, const Node* node, std::optional<bool>& out, Error& error) {
  const Node* n = w.resolve(node, error);
  if (!n) return false;
  if (is_plain_null(n)) {
    out.reset();
    return true;
  }
  // A quoted "true" is refused unless it is tagged !!bool. A word that is no boolean falls through
  // to the same type error as a list or mapping.
  if (n->kind == Node::Kind::Scalar && (is_plain_untagged(n) || std_tag_name(n) == "bool")) {
    if (auto b = yaml::parse_bool_word(n->text)) {
      out = *b;
      return true;
    }
  }
  error = w.invalid_type(n, "a boolean");
  return false;
}

namespace {

// Both limits of T must fit in a signed 64-bit integer, because the range check is done in that
// type before narrowing.
template <class T>
bool read_integer(Walker& w, const Node* node, T& out, Error& error, std::string_view expected) {
  const Node* n = w.resolve(node, error);
  if (!n) return false;
  if (numeric_text(n)) {
    if (auto v = yaml::parse_int(n->text)) {
      // For i32, 2147483648 parses but exceeds the maximum 2147483647, so it is reported as an
      // invalid value. Without this check the cast would silently wrap it to a negative number.
      if (*v < static_cast<std::int64_t>(std::numeric_limits<T>::min()) ||
          *v > static_cast<std::int64_t>(std::numeric_limits<T>::max())) {
        error = w.error_at(n, fmt::format("invalid value: integer `{}`, expected {}", *v, expected));
        return false;
      }
      out = static_cast<T>(*v);
      return true;
    }
    // Tried just to choose the message: a number too large for signed 64 bits is still called an
    // integer out of range, not a wrong type.
    if (auto u = yaml::parse_uint(n->text)) {
      error = w.error_at(n, fmt::format("invalid value: integer `{}`, expected {}", *u, expected));
      return false;
    }
  }
  error = w.invalid_type(n, expected);
  return false;
}

// Accepts integers as well as floats. Conversion to F can round: read as f32, 16777217 becomes
// 16777216.
template <class F>
bool read_floating(Walker& w, const Node* node, F& out, Error& error, std::string_view expected) {
  const Node* n = w.resolve(node, error);
  if (!n) return false;
  if (numeric_text(n)) {
    if (auto i = yaml::parse_int(n->text)) {
      out = static_cast<F>(*i);
      return true;
    }
    // Covers integers above the signed 64-bit maximum, which parse_int cannot return.
    if (auto u = yaml::parse_uint(n->text)) {
      out = static_cast<F>(*u);
      return true;
    }
    if (auto f = yaml::parse_float(n->text)) {
      out = static_cast<F>(*f);
      return true;
    }
  }
  error = w.invalid_type(n, expected);
  return false;
}

}  // namespace

bool read_i32(Walker& w, const Node* node, std::int32_t& out, Error& error) {
  return read_integer(w, node, out, error, "i32");
}
// The name passed as `expected` appears in the message: -1 gives "integer `-1`, expected u32".
bool read_u32(Walker& w, const Node* node, std::uint32_t& out, Error& error) {
  return read_integer(w, node, out, error, "u32");
}
bool read_f32(Walker& w, const Node* node, float& out, Error& error) { return read_floating(w, node, out, error, "f32"); }
bool read_f64(Walker& w, const Node* node, double& out, Error& error) { return read_floating(w, node, out, error, "f64"); }

namespace {

// Null is settled here because the plain number readers would refuse it. The number is read into a
// local first, so a failed read leaves `out` unchanged.
template <class T, class Read>
bool read_optional_number(Walker& w, const Node* node, std::optional<T>& out, Error& error, Read read) {
  const Node* n = w.resolve(node, error);
  if (!n) return false;
  if (is_plain_null(n)) {
    out.reset();
    return true;
  }
  T v{};
  if (!read(w, n, v, error)) return false;
  out = v;
  return true;
}

}  // namespace

bool read_optional_i32(Walker& w, const Node* node, std::optional<std::int32_t>& out, Error& error) {
  return read_optional_number(w, node, out, error, read_i32);
}

bool read_optional_f64(Walker& w, const Node* node, std::optional<double>& out, Error& error) {
  return read_optional_number(w, node, out, error, read_f64);
}

bool read_text_list(Walker& w, const Node* node, std::vector<std::string>& out, Error& error) {
  const Node* n = w.resolve(node, error);
  if (!n) return false;
  // Cleared before the type check, so after a failure `out` holds no old items, just those read
  // before the failing one.
  out.clear();
  // Covers a key with nothing written after it. The words `~` and `null` are not empty and fail
  // below as non-sequences.
  if (is_plain_untagged(n) && n->text.empty()) return true;
  if (n->kind != Node::Kind::Sequence) {
    error = w.invalid_type(n, "a sequence");
    return false;
  }
  // Items are read as written: [a, 12, true] gives "a", "12", "true". An item that is itself a
  // list or mapping fails, with its index on the error's path.
  return for_each_item(w, n, [&](std::size_t, const Node* item, Error& err) {
    std::string text;
    if (!read_text(w, item, text, err)) return false;
    out.push_back(std::move(text));
    return true;
  }, error);
}

namespace {

// `out` set in place to what YamlValue's makers give (no tag): no value is
// made aside and moved in.
template <class T, class... Args>
T& set_value(YamlValue& out, bool quoted, Args&&... args) {
  // All four fields are written because `out` may hold an earlier value, as when a custom key
  // repeats. The returned reference lets the caller fill a list or mapping in place; it is valid
  // until `data` is given another value.
  T& data = out.data.emplace<T>(std::forward<Args>(args)...);
  out.quoted = quoted;
  out.tag.reset();
  out.integer_text = false;
  return data;
}

}  // namespace

bool read_value(Walker& w, const Node* node, YamlValue& out, Error& error, Error* deferred, bool keep_tags) {
  const Node* n = w.resolve(node, error);
  if (!n) return false;
  if (is_local_tag(n)) {
    if (!keep_tags) {
      error = w.error_at(n, "untagged and internally tagged enums do not support enum input");
      return false;
    }
    // The tagged value carries the node read without its tag.
    Node untagged = *n;
    // With the tag left in place, the recursive call would enter this branch again without end.
    untagged.tag = {};
    if (!read_value(w, &untagged, out, error, deferred, keep_tags)) return false;
    // Set after the inner read, since set_value resets the tag.
    out.tag = n->tag;
    return true;
  }
  switch (n->kind) {
    case Node::Kind::Alias:  // resolved above
    case Node::Kind::Scalar: {
      // Untagged texts, the most common scalars, settled first: quoted ones
      // and plain ones that read as no other value.
      if (n->tag.empty() && (n->style != yaml::ScalarStyle::Plain || yaml::plain_is_text(n->text))) {
        set_value<std::string>(out, n->style != yaml::ScalarStyle::Plain, n->text);
        return true;
      }
      auto tag = std_tag_name(n);
      bool plain = is_plain_untagged(n);
      // The order of these tests decides the type. Integer comes before float, so a plain 12
      // becomes an integer and not a double; a tagged scalar can take just the branches that name
      // its tag.
      if ((plain && yaml::is_null_word(n->text)) || (tag == "null" && yaml::is_null_word(n->text))) {
        set_value<std::monostate>(out, false);
      } else if ((plain || tag == "bool") && yaml::parse_bool_word(n->text)) {
        set_value<bool>(out, false, *yaml::parse_bool_word(n->text));
      } else if ((plain || tag == "int") && yaml::parse_int(n->text)) {
        set_value<std::int64_t>(out, false, *yaml::parse_int(n->text));
      } else if (plain && yaml::is_decimal_integer(n->text)) {
        // Beyond 64-bit signed: kept as written, not rounded to a float.
        set_value<std::string>(out, false, n->text);
        // Must follow set_value, which clears the flag. With it, emit_value writes
        // 12345678901234567890 back as a bare number instead of as a text.
        out.integer_text = true;
      } else if ((plain || tag == "float" || tag == "int") && yaml::parse_float(n->text)) {
        set_value<double>(out, false, *yaml::parse_float(n->text));
      } else if (plain && yaml::parse_uint(n->text)) {
        // Beyond 64-bit signed in another base: keep the digits as written.
        set_value<std::string>(out, false, n->text);
      } else {
        // A text that does not fit its standard tag ends here without an error: `!!int abc`
        // becomes the text "abc". It is marked quoted, as any tagged scalar is on this branch.
        set_value<std::string>(out, !plain, n->text);
      }
      return true;
    }
    case Node::Kind::Sequence: {
      if (!w.enter(n, error)) return false;
      auto& items = set_value<YamlValue::Sequence>(out, false);
      // Room for all items up front, so the values are not moved as the list grows.
      items.reserve(n->items.size());
      for (const auto& item : n->items)
        if (!read_value(w, item, items.emplace_back(DefaultMade{}), error, deferred, keep_tags)) return false;
      w.leave();
      return true;
    }
    case Node::Kind::Mapping: {
      if (!w.enter(n, error)) return false;
      auto& entries = set_value<YamlValue::Mapping>(out, false);
      entries.reserve(n->entries.size());
      // Duplicates are found through this set, not by searching `entries`, which keeps document
      // order.
      KeySet keys;
      for (const auto& [key_node, value_node] : n->entries) {
        const Node* k = w.resolve(key_node, error);
        if (!k) return false;
        if (k->kind != Node::Kind::Scalar) {
          error = w.invalid_type(k, "a string key");
          return false;
        }
        // With `keep_tags` the key is accepted, but its tag is dropped: an entry stores just the
        // key's text.
        if (is_local_tag(k) && !keep_tags) {
          error = w.error_at(k, "untagged and internally tagged enums do not support enum input");
          return false;
        }
        // Compared by text alone, so 1 and "1" in one mapping are duplicates although one is plain
        // and the other quoted.
        bool duplicate = !keys.insert(k->text);
        if (duplicate) {
          Error dup = w.error_at(k, fmt::format("duplicate entry with key \"{}\"", k->text));
          if (!deferred) {
            error = dup;
            return false;
          }
          // An empty message means that no duplicate has been stored yet; later ones do not
          // replace the first.
          if (deferred->message.empty()) {
            // Found only when the record completes: no key path then.
            dup.path.clear();
            *deferred = dup;
          }
          // Only reached with a deferred error, which fails the record: the
          // value no longer matters, only the errors still to come.
          YamlValue ignored;
          // Still read, because a different error inside this value must fail the read at once,
          // ahead of the deferred duplicate.
          if (!read_value(w, value_node, ignored, error, deferred, keep_tags)) return false;
          continue;
        }
        auto& entry = entries.emplace_back(std::piecewise_construct, std::forward_as_tuple(k->text),
                                           std::forward_as_tuple(DefaultMade{}));
        if (!read_value(w, value_node, entry.second, error, deferred, keep_tags)) return false;
      }
      w.leave();
      return true;
    }
  }
  return true;
}

// Follows the same walk as read_value but looks at no tags, so local tags pass at any depth.
bool check_value(Walker& w, const Node* node, Error& error) {
  const Node* n = w.resolve(node, error);
  if (!n) return false;
  if (n->kind == Node::Kind::Sequence) {
    if (!w.enter(n, error)) return false;
    // An aliased scalar has kind Alias here, not Scalar, so it still goes through check_value and
    // its alias is resolved and counted.
    for (const Node* item : n->items)
      // A scalar has nothing to check: passed over without a call.
      if (item->kind != Node::Kind::Scalar && !check_value(w, item, error)) return false;
    w.leave();
  } else if (n->kind == Node::Kind::Mapping) {
    if (!w.enter(n, error)) return false;
    KeySet keys;
    for (std::size_t i = 0; i < n->entries.size(); ++i) {
      const Node* k = w.resolve(n->entries[i].first, error);
      if (!k) return false;
      if (k->kind != Node::Kind::Scalar) {
        error = w.invalid_type(k, "a string key");
        return false;
      }
      // Same rule and wording as read_value without `deferred`: the first repeated key fails at
      // once.
      if (!keys.insert(k->text)) {
        error = w.error_at(k, fmt::format("duplicate entry with key \"{}\"", k->text));
        return false;
      }
      const Node* value = n->entries[i].second;
      if (value->kind != Node::Kind::Scalar && !check_value(w, value, error)) return false;
    }
    w.leave();
  }
  return true;
}

// An empty result is not by itself a failure: a null, list, mapping or locally tagged value gives
// one with `error` untouched, while a failed resolve sets it.
std::optional<std::string> scalar_text(Walker& w, const Node* node, Error& error) {
  const Node* n = w.resolve(node, error);
  if (!n || n->kind != Node::Kind::Scalar || is_local_tag(n)) return std::nullopt;
  // An untagged scalar that reads as a text is its own text; every other
  // scalar is read as a generic value first.
  if (n->tag.empty() && (n->style != yaml::ScalarStyle::Plain || yaml::plain_is_text(n->text)))
    return std::string(n->text);
  YamlValue v;
  if (!read_value(w, n, v, error)) return std::nullopt;
  // Also takes integers beyond 64 bits, which read_value keeps as text, so their digits come back
  // exactly. A plain `True` is held as a boolean and comes back as "true".
  if (const auto* s = v.as_string()) return *s;
  if (const auto* b = v.as_bool()) return std::string(*b ? "true" : "false");
  if (const auto* i = v.as_int()) return fmt::format("{}", *i);
  if (const auto* f = v.as_float()) return yaml::format_float64(*f);
  return std::nullopt;
}

// The order matters: `!!str 12` is a text by its tag, any other tag rules the key out, a quoted
// "12" is a text by its style, and a plain 12 is not. An alias is not followed and gives false.
bool is_text_key(const Node* key) {
  if (!key || key->kind != Node::Kind::Scalar || is_local_tag(key)) return false;
  if (std_tag_name(key) == "str") return true;
  if (!key->tag.empty()) return false;
  if (key->style != yaml::ScalarStyle::Plain) return true;
  return yaml::plain_is_text(key->text);
}

// Takes no walker, so an alias is not followed and gives nothing, as does a null pointer.
std::optional<bool> node_bool(const Node* node) {
  if (!node || node->kind != Node::Kind::Scalar) return std::nullopt;
  if (!(is_plain_untagged(node) || std_tag_name(node) == "bool")) return std::nullopt;
  return yaml::parse_bool_word(node->text);
}

bool for_each_entry(Walker& w, const Node* node, std::string_view expected, EntryFn fn, Error& error) {
  if (!node) return true;
  const Node* n = w.resolve(node, error);
  if (!n) return false;
  // Only the empty scalar counts as a record without entries; `~` or `null` fails with the type
  // error.
  if (is_plain_untagged(n) && n->text.empty()) return true;
  if (n->kind != Node::Kind::Mapping) {
    error = w.invalid_type(n, expected);
    return false;
  }
  if (!w.enter(n, error)) return false;
  // Repeated keys are passed on as they come; rejecting them is left to the callback, for which
  // SeenFields keeps the record.
  for (const auto& [key_node, value_node] : n->entries) {
    const Node* k = w.resolve(key_node, error);
    if (!k) return false;
    if (k->kind != Node::Kind::Scalar) {
      error = w.invalid_type(k, "field identifier");
      return false;
    }
    // Pushed before the callback so that errors made inside it carry the key. The pop comes before
    // the result is checked, so the path is restored on failure as well.
    w.push_key(k->text);
    bool ok = fn(k->text, k, value_node, error);
    w.pop();
    if (!ok) return false;
  }
  w.leave();
  return true;
}

// Stricter than for_each_entry: an empty scalar is refused, which is why read_text_list handles
// that case before calling.
bool for_each_item(Walker& w, const Node* node, ItemFn fn, Error& error) {
  const Node* n = w.resolve(node, error);
  if (!n) return false;
  if (n->kind != Node::Kind::Sequence) {
    error = w.invalid_type(n, "a sequence");
    return false;
  }
  if (!w.enter(n, error)) return false;
  for (std::size_t i = 0; i < n->items.size(); ++i) {
    w.push_index(i);
    bool ok = fn(i, n->items[i], error);
    w.pop();
    if (!ok) return false;
  }
  w.leave();
  return true;
}

Error missing_field(Walker& w, const Node* at, std::string_view field) {
  return w.error_at(at, fmt::format("missing field `{}`", field));
}

Error duplicate_field(Walker& w, const Node* at, std::string_view field) {
  // Raised while the repeated key is on the path: the record's own path holds.
  Error e = w.error_at(at, fmt::format("duplicate field `{}`", field));
  // The path still ends with the repeated key at this point; the parent path names the record that
  // holds it.
  e.path = w.parent_path();
  return e;
}

// Stores the view, not a copy. The first 24 distinct fields go into the array and the 25th starts
// the vector; a repeated field is not stored again.
bool SeenFields::mark(std::string_view field) {
  if (seen(field)) return false;
  if (count_ < small_.size())
    small_[count_++] = field;
  else
    more_.emplace_back(field);
  return true;
}

// The array is searched just up to `count_`: the unused slots are empty views, and searching them
// would report an empty key as seen.
bool SeenFields::seen(std::string_view field) const {
  return std::find(small_.begin(), small_.begin() + count_, field) != small_.begin() + count_ ||
         std::find(more_.begin(), more_.end(), field) != more_.end();
}

bool CustomCollector::add(Walker& w, std::string_view key, const Node* value, Error& error) {
  // Read in the field's place: a later value of the key is read over the
  // earlier one whole. A failed read fails the record.
  auto [field, inserted] = fields_.try_emplace(std::string(key));
  // Passing `deferred_` lets reading go on past a duplicate inside the value. `keep_tags` stays
  // off, so a local tag fails here at once.
  return read_value(w, value, field->second, error, &deferred_);
}

// Call after the last add. When a duplicate was stored, `out` is left unchanged.
bool CustomCollector::finish(CustomFields& out, Error& error) {
  if (!deferred_.message.empty()) {
    error = deferred_;
    return false;
  }
  out = std::move(fields_);
  fields_.clear();
  return true;
}

// Writes bare key and value pairs, so the caller must already have begun the mapping they belong
// to and must end it afterwards.
void emit_custom_fields(yaml::Emitter& e, const CustomFields& fields) {
  for (const auto& [k, v] : fields) {
    e.text(k);
    emit_value(e, v);
  }
}

// A tagged scalar is written as its tag plus the value spelled as text: an integer 5 with tag "!x"
// goes out as "!x" and "5". Untagged values use the emitter call for their own type. `quoted` is
// not consulted, so the original quoting is not carried over.
void emit_value(yaml::Emitter& e, const YamlValue& value) {
  const std::string* tag = value.tag ? &*value.tag : nullptr;
  switch (value.kind()) {
    case YamlValue::Kind::Null:
      // The original spelling of a null is not kept: a tagged `~` is written as the word null.
      if (tag) e.tagged_text(*tag, "null"); else e.null();
      break;
    case YamlValue::Kind::Bool:
      if (tag) e.tagged_text(*tag, *value.as_bool() ? "true" : "false"); else e.boolean(*value.as_bool());
      break;
    case YamlValue::Kind::Int:
      if (tag) e.tagged_text(*tag, fmt::format("{}", *value.as_int())); else e.integer(*value.as_int());
      break;
    case YamlValue::Kind::Float:
      if (tag) e.tagged_text(*tag, yaml::format_float64(*value.as_float())); else e.float64(*value.as_float());
      break;
    case YamlValue::Kind::String:
      if (tag) e.tagged_text(*tag, *value.as_string());
      else if (value.integer_text) e.raw_plain(*value.as_string());
      else e.text(*value.as_string());
      break;
    case YamlValue::Kind::Sequence:
      if (tag) e.begin_tagged_sequence(*tag); else e.begin_sequence();
      // Nested values recurse, each writing its own tag, so a tag inside a list survives even when
      // the list has none.
      for (const auto& item : *value.as_sequence()) emit_value(e, item);
      e.end_sequence();
      break;
    case YamlValue::Kind::Mapping:
      if (tag) e.begin_tagged_mapping(*tag); else e.begin_mapping();
      for (const auto& [k, v] : *value.as_mapping()) {
        e.text(k);
        emit_value(e, v);
      }
      e.end_mapping();
      break;
  }
}

}  // namespace corvane::fm
