/*
 * Turns the parsed YAML nodes of citations, events, relations and photo tags into structs, and
 * writes those structs back as YAML. The first three are read leniently: an item that cannot be
 * read is dropped, a field that does not read as text counts as absent, and the whole read fails
 * only when the value as a whole does not pass its check or resolve. Photo tags are read strictly,
 * so one duplicate, missing or unreadable field fails the list. Keys a reader does not know travel
 * in custom_fields, which the writers emit after the known keys.
 */
#include "markdown/entries.hpp"

#include <algorithm>
#include <initializer_list>

#include "text.hpp"

namespace corvane {

namespace {

using fm::Node;

// Gives the value of the first entry whose key matches, or null when the key is absent. The value
// comes back unresolved, so callers still pass it through w.resolve, fm::scalar_text or
// fm::read_value. `map` must already be resolved to a mapping.
const Node* mapping_value(fm::Walker& w, const Node* map, std::string_view key) {
  fm::Error ignored;
  for (const auto& [k, v] : map->entries) {
    const Node* key_node = w.resolve(k, ignored);
    // Only a plain text key matches; a tagged key does not.
    if (key_node && key_node->text == key && key_node->tag.empty() && fm::is_text_key(key_node)) return v;
  }
  return nullptr;
}

// Absent, or a trimmed text that is not empty.
std::optional<std::string> entry_text_field(fm::Walker& w, const Node* map, std::string_view key) {
  const Node* v = mapping_value(w, map, key);
  if (!v) return std::nullopt;
  fm::Error ignored;
  auto t = fm::scalar_text(w, v, ignored);
  if (!t) return std::nullopt;
  // `trimmed` is a view into *t, so a shortened text has to be copied out before t goes away. When
  // nothing was cut off, t itself is returned and no second string is made.
  std::string_view trimmed = text::trim(*t);
  if (trimmed.empty()) return std::nullopt;
  if (trimmed.size() == t->size()) return t;
  return std::string(trimmed);
}

// Gathers the entries whose key is not in `known`. A key that is not text, or a value that cannot
// be read, is left out without failing the item. `known` must name each key the caller reads
// itself; otherwise that key would be written twice, once as a field and once as a custom field.
// When a key is repeated the last value wins here, whereas mapping_value takes the first.
CustomFields collect_custom_fields(fm::Walker& w, const Node* map, std::initializer_list<std::string_view> known) {
  CustomFields out;
  fm::Error ignored;
  for (const auto& [k, v] : map->entries) {
    const Node* key = w.resolve(k, ignored);
    if (!key || !fm::is_text_key(key)) continue;
    if (std::find(known.begin(), known.end(), key->text) != known.end()) continue;
    YamlValue value;
    if (!fm::read_value(w, v, value, ignored, nullptr, true)) continue;
    out.insert_or_assign(std::string(key->text), std::move(value));
  }
  return out;
}

// Shared by the citation, event and relation lists. `read_item` gives an optional, and an empty
// one drops that item only. `error` is filled for the value as a whole, never for a single item.
template <class Entry, class Read>
bool read_lenient(fm::Walker& w, const Node* value, std::vector<Entry>& out, Read read_item, fm::Error& error) {
  out.clear();
  if (!fm::check_value(w, value, error)) return false;
  const Node* n = w.resolve(value, error);
  if (!n) return false;
  // A scalar or a mapping where the list should be counts as an empty list, not as an error.
  if (n->kind != Node::Kind::Sequence) return true;
  for (const auto& item : n->items) {
    if (auto entry = read_item(w, item)) out.push_back(std::move(*entry));
  }
  return true;
}

// An absent value writes neither key nor value, so a field that was blank when read disappears on
// a rewrite.
void text_key(yaml::Emitter& e, std::string_view key, const std::optional<std::string>& value) {
  if (!value) return;
  e.text(key);
  e.text(*value);
}

}  // namespace

// Accepts a mapping with fields or a bare text, which then becomes the source: the item " S1 "
// gives source "S1" and nothing else. An untagged mapping always gives a citation, even one with
// no field set; a blank text gives none.
std::optional<CitationFm> deserialize_citation_fm(fm::Walker& w, const Node* item_node) {
  fm::Error ignored;
  const Node* item = w.resolve(item_node, ignored);
  if (!item) return std::nullopt;
  if (item->kind == Node::Kind::Mapping && item->tag.empty()) {
    CitationFm c;
    c.source = entry_text_field(w, item, "source");
    // "id" is a fallback spelling, used when "source" is absent or blank. It is written back as
    // "source".
    if (!c.source) c.source = entry_text_field(w, item, "id");
    c.page = entry_text_field(w, item, "page");
    c.certainty = entry_text_field(w, item, "certainty");
    c.note = entry_text_field(w, item, "note");
    c.date = entry_text_field(w, item, "date");
    c.text = entry_text_field(w, item, "text");
    c.event = entry_text_field(w, item, "event");
    c.role = entry_text_field(w, item, "role");
    c.custom_fields = collect_custom_fields(w, item, {"source", "id", "page", "certainty", "note", "date", "text",
                                                      "event", "role"});
    return c;
  }
  auto t = fm::scalar_text(w, item, ignored);
  if (!t) return std::nullopt;
  std::string_view trimmed = text::trim(*t);
  if (trimmed.empty()) return std::nullopt;
  CitationFm c;
  c.source = std::string(trimmed);
  return c;
}

// Needs a mapping, but unlike the citation reader it does not look at the mapping's tag. Each
// field is read on its own, so a bad one does not cost the event its others.
std::optional<EventFm> deserialize_event_fm(fm::Walker& w, const Node* item_node) {
  fm::Error ignored;
  const Node* item = w.resolve(item_node, ignored);
  if (!item || item->kind != Node::Kind::Mapping) return std::nullopt;
  EventFm ev;
  if (const Node* sources = mapping_value(w, item, "sources")) {
    const Node* s = w.resolve(sources, ignored);
    if (s && s->kind == Node::Kind::Sequence) {
      for (const auto& c : s->items)
        if (auto citation = deserialize_citation_fm(w, c)) ev.sources.push_back(std::move(*citation));
    }
  }
  // Takes a list of texts or one single text. Both end in the same vector, so `with: Anna` is
  // written back as a list of one. The texts are kept as read, without the trimming that
  // entry_text_field does.
  if (const Node* with = mapping_value(w, item, "with")) {
    const Node* wn = w.resolve(with, ignored);
    if (wn && wn->kind == Node::Kind::Sequence && wn->tag.empty()) {
      for (const auto& p : wn->items)
        if (auto t = fm::scalar_text(w, p, ignored)) ev.with.push_back(std::move(*t));
    } else if (auto t = fm::scalar_text(w, with, ignored)) {
      ev.with.push_back(std::move(*t));
    }
  }
  // This assignment replaces the whole map, so it has to come before the highlight step below,
  // which may add an entry of its own.
  ev.custom_fields = collect_custom_fields(w, item, {"kind", "type", "date", "place", "value", "note", "cause", "age",
                                                     "agency", "address", "with", "sources", "highlight",
                                                     "no_evidence"});
  if (const Node* h = mapping_value(w, item, "highlight")) {
    // Only a boolean sets ev.highlight. The key is in the known list above, so any other value
    // would be lost if it were not put into custom_fields by hand.
    if (auto b = fm::node_bool(w.resolve(h, ignored))) {
      ev.highlight = *b;
    } else {
      // Kept as read so that a rewrite gives it back.
      YamlValue v;
      if (fm::read_value(w, h, v, ignored, nullptr, true)) ev.custom_fields.insert_or_assign("highlight", std::move(v));
    }
  }
  ev.kind = entry_text_field(w, item, "kind");
  ev.type = entry_text_field(w, item, "type");
  ev.date = entry_text_field(w, item, "date");
  ev.place = entry_text_field(w, item, "place");
  ev.value = entry_text_field(w, item, "value");
  ev.note = entry_text_field(w, item, "note");
  ev.cause = entry_text_field(w, item, "cause");
  ev.age = entry_text_field(w, item, "age");
  ev.agency = entry_text_field(w, item, "agency");
  ev.address = entry_text_field(w, item, "address");
  // Held as a general YAML value, since any shape is accepted here; the writer emits it again
  // unchanged in kind.
  if (const Node* gap = mapping_value(w, item, "no_evidence")) {
    YamlValue v;
    if (fm::read_value(w, gap, v, ignored, nullptr, true)) ev.no_evidence = std::move(v);
  }
  return ev;
}

std::optional<RelationFm> deserialize_relation_fm(fm::Walker& w, const Node* item_node) {
  fm::Error ignored;
  const Node* item = w.resolve(item_node, ignored);
  if (!item || item->kind != Node::Kind::Mapping) return std::nullopt;
  RelationFm r;
  // "type" is not in the known list, so it is collected as a custom field first and has to be
  // erased afterwards.
  r.custom_fields = collect_custom_fields(w, item, {"kind", "person", "note"});
  r.custom_fields.erase("type");  // an older spelling of the kind, read and dropped
  r.kind = entry_text_field(w, item, "kind");
  r.person = entry_text_field(w, item, "person");
  r.note = entry_text_field(w, item, "note");
  return r;
}

bool read_event_entries(fm::Walker& w, const Node* value, std::vector<EventFm>& out, fm::Error& error) {
  return read_lenient(w, value, out, deserialize_event_fm, error);
}

bool read_citation_entries(fm::Walker& w, const Node* value, std::vector<CitationFm>& out, fm::Error& error) {
  return read_lenient(w, value, out, deserialize_citation_fm, error);
}

bool read_relation_entries(fm::Walker& w, const Node* value, std::vector<RelationFm>& out, fm::Error& error) {
  return read_lenient(w, value, out, deserialize_relation_fm, error);
}

// Any error inside an item fails the whole read. `out` may then still hold the tags that were read
// before the bad one, so callers should use it only after true.
bool read_photo_tag_entries(fm::Walker& w, const Node* value, std::vector<PhotoTagFm>& out, fm::Error& error) {
  out.clear();
  const Node* n = w.resolve(value, error);
  if (!n) return false;
  // A key with nothing after it means no tags. A null that is spelled out has a text and goes on
  // to for_each_item.
  if (fm::is_plain_null(n) && n->text.empty()) return true;
  return fm::for_each_item(w, n, [&](std::size_t, const Node* item_node, fm::Error& err) {
    const Node* item = w.resolve(item_node, err);
    if (!item) return false;
    PhotoTagFm tag;
    fm::SeenFields seen;
    fm::CustomCollector custom;
    bool ok = fm::for_each_entry(w, item, "struct PhotoTagFm", [&](std::string_view key, const Node*,
                                                                 const Node* v, fm::Error& e) {
      // `number` points at the member for one of the four coordinate keys and is null for "photo"
      // and for unknown keys. Unknown keys go to the collector before seen.mark, so `seen` tracks
      // the five required fields only.
      float* number = key == "x" ? &tag.x : key == "y" ? &tag.y : key == "w" ? &tag.w : key == "h" ? &tag.h : nullptr;
      if (!number && key != "photo") return custom.add(w, key, v, e);
      if (!seen.mark(key)) {
        e = fm::duplicate_field(w, item, key);
        return false;
      }
      if (number) return fm::read_f32(w, v, *number, e);
      return fm::read_text(w, v, tag.photo, e);
    }, err);
    if (!ok) return false;
    // All five fields are required, and the first one missing in this order is reported: an item
    // with only "photo" and "x" fails on "y".
    for (std::string_view field : {"photo", "x", "y", "w", "h"}) {
      if (!seen.seen(field)) {
        err = fm::missing_field(w, item, field);
        return false;
      }
    }
    // The collector can still fail here, so the tag is pushed only after it has handed over its
    // fields.
    if (!custom.finish(tag.custom_fields, err)) return false;
    out.push_back(std::move(tag));
    return true;
  }, error);
}

// An empty vector still writes the key with an empty sequence; a caller that wants no key must
// test for that first, as write_event_entry does.
void write_citation_entries(yaml::Emitter& e, std::string_view key, const std::vector<CitationFm>& entries) {
  e.text(key);
  e.begin_sequence();
  for (const auto& c : entries) {
    e.begin_mapping();
    text_key(e, "source", c.source);
    text_key(e, "page", c.page);
    text_key(e, "certainty", c.certainty);
    text_key(e, "note", c.note);
    text_key(e, "date", c.date);
    text_key(e, "text", c.text);
    text_key(e, "event", c.event);
    text_key(e, "role", c.role);
    fm::emit_custom_fields(e, c.custom_fields);
    e.end_mapping();
  }
  e.end_sequence();
}

// The keys come out in a fixed order, whatever order they were read in. Absent texts and empty
// lists are left out altogether.
void write_event_entry(yaml::Emitter& e, std::string_view key, const std::vector<EventFm>& entries) {
  e.text(key);
  e.begin_sequence();
  for (const auto& ev : entries) {
    e.begin_mapping();
    text_key(e, "kind", ev.kind);
    text_key(e, "type", ev.type);
    text_key(e, "date", ev.date);
    text_key(e, "place", ev.place);
    text_key(e, "value", ev.value);
    text_key(e, "note", ev.note);
    text_key(e, "cause", ev.cause);
    text_key(e, "age", ev.age);
    text_key(e, "agency", ev.agency);
    text_key(e, "address", ev.address);
    if (!ev.with.empty()) {
      e.text("with");
      e.begin_sequence();
      for (const auto& p : ev.with) e.text(p);
      e.end_sequence();
    }
    if (!ev.sources.empty()) write_citation_entries(e, "sources", ev.sources);
    if (ev.no_evidence) {
      e.text("no_evidence");
      fm::emit_value(e, *ev.no_evidence);
    }
    // Tests whether a value is present, not whether it is true: an explicit `highlight: false` is
    // written back.
    if (ev.highlight) {
      e.text("highlight");
      e.boolean(*ev.highlight);
    }
    fm::emit_custom_fields(e, ev.custom_fields);
    e.end_mapping();
  }
  e.end_sequence();
}

void write_relation_entries(yaml::Emitter& e, const std::vector<RelationFm>& entries) {
  e.text("relations");
  e.begin_sequence();
  for (const auto& r : entries) {
    e.begin_mapping();
    text_key(e, "kind", r.kind);
    text_key(e, "person", r.person);
    text_key(e, "note", r.note);
    fm::emit_custom_fields(e, r.custom_fields);
    e.end_mapping();
  }
  e.end_sequence();
}

void write_float32_field(yaml::Emitter& e, std::string_view key, float value) {
  e.text(key);
  e.float32(value);
}

// Writes all five fields even when they are zero or empty, because read_photo_tag_entries rejects
// a tag that lacks one.
void write_photo_tag_entries(yaml::Emitter& e, const std::vector<PhotoTagFm>& entries) {
  e.text("photo_tags");
  e.begin_sequence();
  for (const auto& t : entries) {
    e.begin_mapping();
    e.text("photo");
    e.text(t.photo);
    write_float32_field(e, "x", t.x);
    write_float32_field(e, "y", t.y);
    write_float32_field(e, "w", t.w);
    write_float32_field(e, "h", t.h);
    fm::emit_custom_fields(e, t.custom_fields);
    e.end_mapping();
  }
  e.end_sequence();
}

}  // namespace corvane
