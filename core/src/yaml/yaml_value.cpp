/*
 * Builds YamlValue objects, looks up mapping keys and gathers repeated custom fields. Each factory
 * sets the `data` alternative that kind() reports, plus the flag its form needs; find() gives null
 * for a value that is not a mapping as well as for an absent key.
 */
#include "yaml/yaml_value.hpp"

namespace corvane {

YamlValue YamlValue::boolean(bool v) {
  YamlValue y;
  y.data = v;
  return y;
}
YamlValue YamlValue::integer(std::int64_t v) {
  YamlValue y;
  y.data = v;
  return y;
}
YamlValue YamlValue::floating(double v) {
  YamlValue y;
  y.data = v;
  return y;
}
YamlValue YamlValue::string(std::string v, bool quoted) {
  YamlValue y;
  y.data = std::move(v);
  y.quoted = quoted;
  return y;
}
// Stored as a string, so kind() says String; integer_text alone makes big_integer("12") unequal to
// string("12").
YamlValue YamlValue::big_integer(std::string text) {
  YamlValue y;
  y.data = std::move(text);
  y.integer_text = true;
  return y;
}
YamlValue YamlValue::sequence(Sequence items) {
  YamlValue y;
  y.data = std::move(items);
  return y;
}
YamlValue YamlValue::mapping(Mapping entries) {
  YamlValue y;
  y.data = std::move(entries);
  return y;
}

const YamlValue* YamlValue::find(std::string_view key) const {
  if (const auto* m = as_mapping()) {
    for (const auto& [k, v] : *m)
      if (k == key) return &v;
  }
  return nullptr;
}

void insert_custom_tag(CustomFields& fields, const std::string& key, YamlValue value) {
  // `value` is used again below, so this relies on try_emplace leaving it unmoved when the key
  // exists.
  auto [it, fresh] = fields.try_emplace(key, std::move(value));
  if (fresh) return;
  if (auto* list = std::get_if<YamlValue::Sequence>(&it->second.data)) {
    list->push_back(std::move(value));
    return;
  }
  YamlValue::Sequence both;
  // The old value keeps its tag and quoting as the first item. Adding "a", "b", "c" under one key
  // gives "a", then [a, b], then [a, b, c].
  both.push_back(std::move(it->second));
  both.push_back(std::move(value));
  it->second = YamlValue::sequence(std::move(both));
}

}  // namespace corvane
