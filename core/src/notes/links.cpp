/*
 * Builds the wiki-link texts for persons, citation sources and places, and trims the optional
 * texts and alias lists that go with them. A known title or name gives an aliased link; without
 * one the functions fall back step by step to a plain link, and both shapes end in
 * format_wikilink. Nothing here holds state: titles and names come in as maps and are only looked
 * up.
 */
#include "notes/links.hpp"

#include <algorithm>

#include "notes/note_paths.hpp"
#include "wikilink.hpp"
#include "text.hpp"

namespace corvane {

namespace {

std::string plain_link(std::string target) { return format_wikilink(Wikilink{std::move(target), {}, {}}); }

}  // namespace

std::string format_aliased_wikilink(std::string_view target, std::string_view alias) {
  return format_wikilink(Wikilink{std::string(target), std::nullopt, std::string(alias)});
}

std::string person_link_text(const std::string& person_id, const NoteTitles& titles) {
  if (auto it = titles.find(person_id); it != titles.end())
    return format_aliased_wikilink(note_stem_from_id(person_id), it->second);
  // The size test keeps "@@", which has nothing between its signs, from counting as an id; it is
  // linked as it stands.
  if (person_id.size() > 2 && person_id.front() == '@' && person_id.back() == '@')
    return plain_link(note_stem_from_id(person_id));
  return plain_link(person_id);
}

std::string citation_target_link(const CitationTarget& target, OptionalTextRef label,
                                 const SourceLinkNames& names) {
  if (const auto* free = target_free(target)) return *free;
  const std::string& id = target_id(target)->value;
  // The target holds the id without its signs while names is keyed with them, so S1 is looked up
  // as "@S1@". A name found there wins over the label.
  std::string key = "@" + id + "@";
  if (auto it = names.find(key); it != names.end()) return format_aliased_wikilink(note_stem_from_id(key), it->second);
  if (label) return format_aliased_wikilink(id, *label);
  return plain_link(id);
}

std::string citation_source_link(const SourceCitation& citation, const SourceLinkNames& names) {
  return citation_target_link(citation.target, citation.display, names);
}

std::optional<std::string> format_place_link(const PlaceRef& place) {
  std::string_view trimmed = text::trim(place.text);
  // A blank text yields no link even where the place has an id.
  if (trimmed.empty()) return std::nullopt;
  if (place.id) return format_aliased_wikilink(place.id->value, trimmed);
  return plain_link(sanitize_note_stem(trimmed));
}

std::optional<std::string> trim_to_option(OptionalTextRef value) {
  if (!value) return std::nullopt;
  std::string_view t = text::trim(*value);
  if (t.empty()) return std::nullopt;
  return std::string(t);
}

std::vector<std::string> collect_note_aliases(std::string_view lead, const std::vector<std::string>& texts) {
  std::vector<std::string> out;
  std::string_view first = text::trim(lead);
  if (!first.empty()) out.emplace_back(first);
  for (const auto& t : texts) {
    std::string_view trimmed = text::trim(t);
    // Compared after trimming, byte for byte: the lead " Ann " with the texts "Ann", "" and "Bea"
    // gives Ann, Bea.
    if (trimmed.empty() || std::find(out.begin(), out.end(), trimmed) != out.end()) continue;
    out.emplace_back(trimmed);
  }
  return out;
}

}  // namespace corvane
