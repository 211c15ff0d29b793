/*
 * Reads the marriage entries of a note's front matter into records and writes such entries out as
 * YAML. Reading goes from the list to each entry to each key: a known key fills its own field of
 * the record, and any other is collected as a custom field. Errors travel up through the fm::Error
 * reference together with a false return. The writer takes a different record type and emits fewer
 * known keys than the reader accepts, in a fixed order.
 */
#include "notes/marriage_fm.hpp"

#include <algorithm>
#include <bitset>
#include <optional>

namespace corvane {

namespace {

// An enumerator's number is its bit in the set of seen keys, and Media has to stay last because
// the count is taken from it. A new key needs an enumerator, a line under its length in
// marriage_key and a case in read_marriage_entry.
enum class MarriageKey {
  Union, UnionId, Note, Married, MarriedPlace, Divorced, DivorcedPlace, Annulled, AnnulledPlace, MarriedNote,
  DivorcedNote, AnnulledNote, Sources, MarriedSources, DivorcedSources, AnnulledSources, Spouse, Events, Media
};
// Media is number 18, counting from 0, so the count is 19.
constexpr std::size_t kMarriageKeyCount = static_cast<std::size_t>(MarriageKey::Media) + 1;

// The field of an entry key (the keys of one length compared), or nothing
// for a custom key.
constexpr std::optional<MarriageKey> marriage_key(std::string_view key) {
  // A key has to stand under its exact length or it never matches: "married_note" has 12
  // characters, "divorced_note" has 13.
  switch (key.size()) {
    case 4:
      if (key == "note") return MarriageKey::Note;
      break;
    case 5:
      if (key == "union") return MarriageKey::Union;
      if (key == "media") return MarriageKey::Media;
      break;
    case 6:
      if (key == "spouse") return MarriageKey::Spouse;
      if (key == "events") return MarriageKey::Events;
      break;
    case 7:
      if (key == "married") return MarriageKey::Married;
      if (key == "sources") return MarriageKey::Sources;
      break;
    case 8:
      if (key == "union_id") return MarriageKey::UnionId;
      if (key == "divorced") return MarriageKey::Divorced;
      if (key == "annulled") return MarriageKey::Annulled;
      break;
    case 12:
      if (key == "married_note") return MarriageKey::MarriedNote;
      break;
    case 13:
      if (key == "married_place") return MarriageKey::MarriedPlace;
      if (key == "divorced_note") return MarriageKey::DivorcedNote;
      if (key == "annulled_note") return MarriageKey::AnnulledNote;
      break;
    case 14:
      if (key == "divorced_place") return MarriageKey::DivorcedPlace;
      if (key == "annulled_place") return MarriageKey::AnnulledPlace;
      break;
    case 15:
      if (key == "married_sources") return MarriageKey::MarriedSources;
      break;
    case 16:
      if (key == "divorced_sources") return MarriageKey::DivorcedSources;
      if (key == "annulled_sources") return MarriageKey::AnnulledSources;
      break;
  }
  return std::nullopt;
}

// Checks the lookup at compile time, so a key put under the wrong length stops the build. The last
// two must find nothing: "type" is as long as "note" but is no known key, and "Spouse" shows that
// case counts.
static_assert(marriage_key("union") == MarriageKey::Union && marriage_key("union_id") == MarriageKey::UnionId &&
              marriage_key("note") == MarriageKey::Note && marriage_key("married") == MarriageKey::Married &&
              marriage_key("married_place") == MarriageKey::MarriedPlace &&
              marriage_key("divorced") == MarriageKey::Divorced &&
              marriage_key("divorced_place") == MarriageKey::DivorcedPlace &&
              marriage_key("annulled") == MarriageKey::Annulled &&
              marriage_key("annulled_place") == MarriageKey::AnnulledPlace &&
              marriage_key("married_note") == MarriageKey::MarriedNote &&
              marriage_key("divorced_note") == MarriageKey::DivorcedNote &&
              marriage_key("annulled_note") == MarriageKey::AnnulledNote &&
              marriage_key("sources") == MarriageKey::Sources &&
              marriage_key("married_sources") == MarriageKey::MarriedSources &&
              marriage_key("divorced_sources") == MarriageKey::DivorcedSources &&
              marriage_key("annulled_sources") == MarriageKey::AnnulledSources &&
              marriage_key("spouse") == MarriageKey::Spouse && marriage_key("events") == MarriageKey::Events &&
              marriage_key("media") == MarriageKey::Media && !marriage_key("type") && !marriage_key("Spouse"));

}  // namespace

// Fills m key by key, so after a false return it may be partly filled. No key is required: nothing
// checks at the end that a spouse or any other key was met.
bool read_marriage_entry(fm::Walker& w, const fm::Node* item_node, MarriageFm& m, fm::Error& error) {
  const fm::Node* item = w.resolve(item_node, error);
  if (!item) return false;
  // A plain null with no text, as a bare dash gives, passes as an entry; a null that is spelt out
  // is refused like any other item that is not a mapping.
  if (item->kind != fm::Node::Kind::Mapping && !(fm::is_plain_null(item) && item->text.empty())) {
    error = w.invalid_type(item, "struct MarriageFm");
    return false;
  }
  // The fields met so far, one bit per key.
  std::bitset<kMarriageKeyCount> seen;
  fm::CustomCollector custom;
  bool ok = fm::for_each_entry(w, item, "struct MarriageFm", [&](std::string_view key, const fm::Node*,
                                                               const fm::Node* value, fm::Error& err) {
    auto field = marriage_key(key);
    if (!field) return custom.add(w, key, value, err);
    auto bit = static_cast<std::size_t>(*field);
    // Tested before the value is read, so a repeated key fails even when both values are equal: a
    // second "married" finds bit 3 already set.
    if (seen.test(bit)) {
      err = fm::duplicate_field(w, item, key);
      return false;
    }
    seen.set(bit);
    switch (*field) {
      case MarriageKey::Union: return fm::read_optional_text(w, value, m.union_kind, err);
      case MarriageKey::UnionId: return fm::read_optional_text(w, value, m.union_id, err);
      case MarriageKey::Note: return fm::read_optional_text(w, value, m.note, err);
      case MarriageKey::Married: return fm::read_optional_text(w, value, m.married, err);
      case MarriageKey::MarriedPlace: return fm::read_optional_text(w, value, m.married_place, err);
      case MarriageKey::Divorced: return fm::read_optional_text(w, value, m.divorced, err);
      case MarriageKey::DivorcedPlace: return fm::read_optional_text(w, value, m.divorced_place, err);
      case MarriageKey::Annulled: return fm::read_optional_text(w, value, m.annulled, err);
      case MarriageKey::AnnulledPlace: return fm::read_optional_text(w, value, m.annulled_place, err);
      case MarriageKey::MarriedNote: return fm::read_optional_text(w, value, m.married_note, err);
      case MarriageKey::DivorcedNote: return fm::read_optional_text(w, value, m.divorced_note, err);
      case MarriageKey::AnnulledNote: return fm::read_optional_text(w, value, m.annulled_note, err);
      case MarriageKey::Sources: return read_citation_entries(w, value, m.sources, err);
      case MarriageKey::MarriedSources: return read_citation_entries(w, value, m.married_sources, err);
      case MarriageKey::DivorcedSources: return read_citation_entries(w, value, m.divorced_sources, err);
      case MarriageKey::AnnulledSources: return read_citation_entries(w, value, m.annulled_sources, err);
      case MarriageKey::Spouse: return fm::read_text(w, value, m.spouse, err);
      case MarriageKey::Events: return read_event_entries(w, value, m.events, err);
      case MarriageKey::Media: return fm::read_text_list(w, value, m.media, err);
    }
    return fm::read_text_list(w, value, m.media, err);
  }, error);
  // The collected custom fields are handed to m only when the known keys read without error.
  return ok && custom.finish(m.custom_fields, error);
}

// Replaces whatever out held. After a failure the entries read before the bad one are still there,
// so only the return value tells whether the list is whole.
bool read_marriage_entries(fm::Walker& w, const fm::Node* value, std::vector<MarriageFm>& out, fm::Error& error) {
  out.clear();
  const fm::Node* n = w.resolve(value, error);
  if (!n) return false;
  // A key with nothing after it counts as an empty list, not as an error.
  if (fm::is_plain_null(n) && n->text.empty()) return true;
  // Only a sequence has its items counted ahead; a value of another kind is left to for_each_item.
  if (n->kind == fm::Node::Kind::Sequence) out.reserve(n->items.size());
  return fm::for_each_item(w, n, [&](std::size_t, const fm::Node* item, fm::Error& err) {
    // Read in place; an entry that does not read is taken back.
    if (read_marriage_entry(w, item, out.emplace_back(fm::DefaultMade{}), err)) return true;
    // The entry was appended before it was read, so it has to go again, or out would end in a
    // half-filled record.
    out.pop_back();
    return false;
  }, error);
}

// Writes the key even when there are no entries, which gives an empty sequence, so a caller that
// wants no key then has to skip the call. Inside an entry each key has to be followed at once by
// its value, because the emitter gets both through the same text call.
void write_marriage_entries(yaml::Emitter& e, std::string_view key, const std::vector<MarriageFmOut>& entries) {
  e.text(key);
  e.begin_sequence();
  for (const auto& m : entries) {
    e.begin_mapping();
    if (!m.spouse.empty()) {
      e.text("spouse");
      e.text(m.spouse);
    }
    // Tested for presence, not for content: an optional that holds an empty text is still written,
    // whereas an empty spouse is left out.
    if (m.union_kind) {
      e.text("union");
      e.text(*m.union_kind);
    }
    if (m.union_id) {
      e.text("union_id");
      e.text(*m.union_id);
    }
    if (!m.events.empty()) write_event_entry(e, "events", m.events);
    if (!m.sources.empty()) write_citation_entries(e, "sources", m.sources);
    if (m.note) {
      e.text("note");
      e.text(*m.note);
    }
    // As with events and sources, an empty list gets no key at all.
    if (!m.media.empty()) {
      e.text("media");
      e.begin_sequence();
      for (const auto& item : m.media) e.text(item);
      e.end_sequence();
    }
    // Custom keys share the entry's mapping with the known ones, so they have to be emitted before
    // it is closed.
    fm::emit_custom_fields(e, m.custom_fields);
    e.end_mapping();
  }
  e.end_sequence();
}

}  // namespace corvane
