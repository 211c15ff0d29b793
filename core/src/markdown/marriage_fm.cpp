/*
 * Reads a YAML list of marriages into MarriageFm records and writes MarriageFmOut records back as
 * a YAML sequence. Reading goes from list to item to key: the list and each item are first
 * resolved through the Walker, and a failure at any level ends in a false return with the error
 * argument carrying the reason. A key that has a field of its own goes to the reader for its value
 * shape, and other keys are gathered as custom fields. Writing leaves out the parts that are empty
 * or absent.
 */
#include "markdown/marriage_fm.hpp"

#include <algorithm>

namespace corvane {

bool read_marriage_entry(fm::Walker& w, const fm::Node* item_node, MarriageFm& m, fm::Error& error) {
  const fm::Node* item = w.resolve(item_node, error);
  if (!item) return false;
  // An item with nothing written passes like a mapping, while a scalar with text, even a
  // spelled-out null, is a type error.
  if (item->kind != fm::Node::Kind::Mapping && !(fm::is_plain_null(item) && item->text.empty())) {
    error = w.invalid_type(item, "struct MarriageFm");
    return false;
  }
  fm::SeenFields seen;
  fm::CustomCollector custom;
  bool ok = fm::for_each_entry(w, item, "struct MarriageFm", [&](std::string_view key, const fm::Node*,
                                                               const fm::Node* value, fm::Error& err) {
    // At most one of the two pointers is set, so keys of the same shape share one read call below;
    // spouse, events and media leave both null.
    std::optional<std::string>* optional_text = nullptr;
    std::vector<CitationFm>* citations = nullptr;
    if (key == "union") optional_text = &m.union_kind;
    else if (key == "union_id") optional_text = &m.union_id;
    else if (key == "note") optional_text = &m.note;
    else if (key == "married") optional_text = &m.married;
    else if (key == "married_place") optional_text = &m.married_place;
    else if (key == "divorced") optional_text = &m.divorced;
    else if (key == "divorced_place") optional_text = &m.divorced_place;
    else if (key == "annulled") optional_text = &m.annulled;
    else if (key == "annulled_place") optional_text = &m.annulled_place;
    else if (key == "married_note") optional_text = &m.married_note;
    else if (key == "divorced_note") optional_text = &m.divorced_note;
    else if (key == "annulled_note") optional_text = &m.annulled_note;
    else if (key == "sources") citations = &m.sources;
    else if (key == "married_sources") citations = &m.married_sources;
    else if (key == "divorced_sources") citations = &m.divorced_sources;
    else if (key == "annulled_sources") citations = &m.annulled_sources;
    bool known = optional_text || citations || key == "spouse" || key == "events" || key == "media";
    // Unknown keys leave here before seen.mark, so the duplicate check below covers the known keys
    // only.
    if (!known) return custom.add(w, key, value, err);
    if (!seen.mark(key)) {
      err = fm::duplicate_field(w, item, key);
      return false;
    }
    if (optional_text) return fm::read_optional_text(w, value, *optional_text, err);
    if (citations) return read_citation_entries(w, value, *citations, err);
    if (key == "spouse") return fm::read_text(w, value, m.spouse, err);
    if (key == "events") return read_event_entries(w, value, m.events, err);
    // Of the known keys only media is left here, so a new key added to the test above needs its
    // own branch before this line.
    return fm::read_text_list(w, value, m.media, err);
  }, error);
  // Custom fields are stored only after the entries were read without error; on failure m may hold
  // the fields read so far.
  return ok && custom.finish(m.custom_fields, error);
}

bool read_marriage_entries(fm::Walker& w, const fm::Node* value, std::vector<MarriageFm>& out, fm::Error& error) {
  // Clearing first makes an empty value mean no marriages, whatever out held before. After a
  // failure, the items read earlier stay in out.
  out.clear();
  const fm::Node* n = w.resolve(value, error);
  if (!n) return false;
  if (fm::is_plain_null(n) && n->text.empty()) return true;
  return fm::for_each_item(w, n, [&](std::size_t, const fm::Node* item, fm::Error& err) {
    MarriageFm m;
    if (!read_marriage_entry(w, item, m, err)) return false;
    out.push_back(std::move(m));
    return true;
  }, error);
}

void write_marriage_entries(yaml::Emitter& e, std::string_view key, const std::vector<MarriageFmOut>& entries) {
  // Key and sequence are written even when entries is empty, so a caller that wants no key at all
  // must not call this.
  e.text(key);
  e.begin_sequence();
  for (const auto& m : entries) {
    e.begin_mapping();
    if (!m.spouse.empty()) {
      e.text("spouse");
      e.text(m.spouse);
    }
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
    if (!m.media.empty()) {
      e.text("media");
      e.begin_sequence();
      for (const auto& item : m.media) e.text(item);
      e.end_sequence();
    }
    fm::emit_custom_fields(e, m.custom_fields);
    e.end_mapping();
  }
  e.end_sequence();
}

}  // namespace corvane
