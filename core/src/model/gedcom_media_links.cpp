/*
 * Derives a media format from a path's extension and finds the file text inside a kept link entry,
 * giving nothing when either is not in the expected form.
 */
#include "model/gedcom_media_links.hpp"

namespace corvane {

std::optional<std::string> gedcom_media_form(std::string_view path) {
  auto slash = path.find_last_of("/\\");
  // Cut at the last separator first, so that the dot in "a.b/scan" is not taken for an extension.
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  auto dot = name.rfind('.');
  if (dot == std::string_view::npos) return std::nullopt;
  std::string_view ext = name.substr(dot + 1);
  if (ext.empty() || ext.size() > 5) return std::nullopt;
  std::string form;
  for (char c : ext) {
    const bool alnum = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (!alnum) return std::nullopt;
    form += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return form;
}

const YamlValue* kept_link_file(const YamlValue& entry) {
  const YamlValue* file = entry.find("FILE");
  if (file == nullptr) return nullptr;
  if (file->as_string()) return file;
  const YamlValue* own = file->find("value");
  return own && own->as_string() ? own : nullptr;
}

YamlValue* kept_link_file(YamlValue& entry) {
  // The const overload does the search; the cast only restores the access that the caller's
  // non-const entry already gave.
  return const_cast<YamlValue*>(kept_link_file(static_cast<const YamlValue&>(entry)));
}

}  // namespace corvane
