/*
 * Turns the YAML lists of citations, events, relations and photo tags into entry structs and
 * writes them back. The first three are read leniently: an item of the wrong shape is dropped, and
 * only a list value that fails its check or does not resolve is an error. Photo tags are strict: a
 * missing, duplicate or unreadable field fails the reading. In the lenient readers the known keys
 * of a mapping are found in one pass, or key by key when a key is an alias. Other text keys go to
 * custom_fields, which the writers emit after the known fields.
 */
#include "notes/entries.hpp"

#include <algorithm>
#include <array>
#include <cstdint>

#include "text.hpp"

namespace corvane {

namespace {

using fm::Node;

// The value of the first entry whose key matches, null when there is none. A key that does not
// resolve is passed over. The value comes back unresolved: the caller resolves it or hands it to a
// reader that does.
const Node* mapping_value(fm::Walker& w, const Node* map, std::string_view key) {
  fm::Error ignored;
  for (const auto& [k, v] : map->entries) {
    const Node* key_node = w.resolve(k, ignored);
    // Only a plain text key matches; a tagged key does not.
    if (key_node && key_node->text == key && key_node->tag.empty() && fm::is_text_key(key_node)) return v;
  }
  return nullptr;
}

// The value of each of an entry's known keys, found in one pass over the
// mapping: what mapping_value gives for each key. Not `ready` when a key
// is an alias, which mapping_value follows (and counts) on every lookup:
// such a mapping is looked up key by key.
template <std::size_t N>
struct KeyValues {
  bool ready = false;
  // Each slot stands at its key's index in the array of keys; null when the key is absent.
  std::array<const Node*, N> value{};
  // Of the first 64 entries, those whose key text is none of the known
  // keys (the custom field candidates), one bit per entry.
  std::uint64_t unknown = 0;
};

// With the keys {kind, person, note} and a mapping of note, age and kind, in that order, value[2]
// and value[0] are set, value[1] stays null, and `unknown` is binary 010 for entry 1. A known key
// written twice keeps its first value, as in mapping_value.
template <std::size_t N>
KeyValues<N> key_values(const Node* map, const std::array<std::string_view, N>& keys) {
  KeyValues<N> out;
  for (std::size_t e = 0; e < map->entries.size(); ++e) {
    const auto& [k, v] = map->entries[e];
    // A fresh result with `ready` false: whatever the earlier entries filled in is thrown away, so
    // a half-made pass cannot be used.
    if (k->kind == Node::Kind::Alias) return KeyValues<N>{};
    std::size_t i = 0;
    while (i < N && k->text != keys[i]) ++i;
    if (i == N) {
      // The bits cover entries 0 to 63, and a shift by 64 or more would be undefined. Later
      // entries go unmarked; collect_custom_fields compares their texts instead.
      if (e < 64) out.unknown |= std::uint64_t{1} << e;
      continue;
    }
    // An untagged scalar written as a known key is a text key (is_text_key):
    // every known key is a plain word that reads as a text.
    if (k->kind == Node::Kind::Scalar && k->tag.empty() && !out.value[i]) out.value[i] = v;
  }
  out.ready = true;
  return out;
}

// Absent, or a trimmed text that is not empty: the reading of a key's
// value, made in the entry's field.
void read_present_entry_text(fm::Walker& w, const Node* v, std::optional<std::string>& out) {
  // An untagged scalar that reads as a text is its own text (scalar_text).
  if (v->kind == Node::Kind::Scalar && v->tag.empty() &&
      (v->style != yaml::ScalarStyle::Plain || yaml::plain_is_text(v->text))) {
    std::string_view trimmed = text::trim(v->text);
    if (!trimmed.empty()) out.emplace(trimmed);
    return;
  }
  fm::Error ignored;
  // Left for this path are an alias, a tagged scalar, a plain scalar that does not read as a text,
  // and a node that is no scalar. When scalar_text refuses it, the field stays absent and the
  // entry is still read.
  auto t = fm::scalar_text(w, v, ignored);
  if (!t) return;
  std::string_view trimmed = text::trim(*t);
  if (trimmed.empty()) return;
  // Equal sizes mean that trimming took nothing off, so the string can be moved whole. Otherwise
  // `trimmed` points into `t` and its part has to be copied.
  if (trimmed.size() == t->size())
    out = std::move(t);
  else
    out.emplace(trimmed);
}

// Most keys of an entry are absent: those are settled in place.
inline void read_entry_text(fm::Walker& w, const Node* v, std::optional<std::string>& out) {
  // Needed because the reading sets `out` only when it finds a text: an old value would otherwise
  // outlive an absent or blank one.
  out.reset();
  if (v) read_present_entry_text(w, v, out);
}

// `found`, when ready, tells the known keys of the first 64 entries
// without comparing their texts again.
template <std::size_t N>
CustomFields collect_custom_fields(fm::Walker& w, const Node* map, const std::array<std::string_view, N>& known,
                                   const KeyValues<N>* found = nullptr) {
  CustomFields out;
  fm::Error ignored;
  for (std::size_t e = 0; e < map->entries.size(); ++e) {
    const auto& [k, v] = map->entries[e];
    const Node* key = w.resolve(k, ignored);
    if (!key) continue;
    // Bit e speaks of entry e, so `found` must come from this same mapping and the same keys. With
    // `unknown` at binary 010, entry 1 goes on as a candidate, and entries 0 and 2 are skipped as
    // known keys.
    if (found && found->ready && e < 64) {
      if (!(found->unknown >> e & 1)) continue;
    } else if (std::find(known.begin(), known.end(), key->text) != known.end()) {
      continue;
    }
    // A key that is no text, or a value that cannot be read, costs this one field and not the
    // entry.
    if (!fm::is_text_key(key)) continue;
    YamlValue value;
    if (!fm::read_value(w, v, value, ignored, nullptr, true)) continue;
    // A custom key written twice keeps its last value, unlike a known key, which keeps its first.
    out.insert_or_assign(std::string(key->text), std::move(value));
  }
  return out;
}

// Reads `item` into `entry`; false when the item gives no entry.
template <class Entry, class ReadInto>
bool read_lenient(fm::Walker& w, const Node* value, std::vector<Entry>& out, ReadInto read_item, fm::Error& error) {
  out.clear();
  // The item readers drop their own errors, so this check and the resolve after it are the two
  // places here that can set `error`.
  if (!fm::check_value(w, value, error)) return false;
  const Node* n = w.resolve(value, error);
  if (!n) return false;
  // A value of another kind, such as a lone text, leaves the list empty and still counts as read.
  if (n->kind != Node::Kind::Sequence) return true;
  out.reserve(n->items.size());
  for (const auto& item : n->items) {
    // Made in place; an item that gives no entry takes it back.
    if (!read_item(w, item, out.emplace_back(fm::DefaultMade{}))) out.pop_back();
  }
  return true;
}

// An absent value writes nothing, not even its key, so a field that was blank when read is gone
// after a rewrite.
void text_key(yaml::Emitter& e, std::string_view key, const std::optional<std::string>& value) {
  if (!value) return;
  e.text(key);
  e.text(*value);
}

}  // namespace

namespace {

// read_citation_into takes these by position, 0 to 8: changing the order here means changing the
// indices there.
constexpr std::array<std::string_view, 9> kCitationKeys = {"source", "id",   "page",  "certainty", "note",
                                                           "date",   "text", "event", "role"};
// An event entry's keys: its own texts, the shared ones (kEventTextKeys),
// then its lists and the rest.
enum EventKey : std::size_t { kEventKind, kEventType, kEventDate, kEventPlace, kEventValue, kEventTexts };
// The shared texts fill the slots between the two enums. kEventTexts is 5, so with n shared keys
// "with" stands at 5 + n and the count is 9 + n.
enum EventListKey : std::size_t {
  kEventWith = kEventTexts + kEventTextKeys.size(), kEventSources, kEventHighlight, kEventNoEvidence, kEventKeyCount
};
constexpr auto kEventKeys = [] {
  // These five stand by position and must follow the order of EventKey; the others are placed by
  // their enumerators. An enumerator without a name set here would leave an empty text as its key.
  std::array<std::string_view, kEventKeyCount> keys{"kind", "type", "date", "place", "value"};
  for (std::size_t i = 0; i < kEventTextKeys.size(); ++i) keys[kEventTexts + i] = kEventTextKeys[i].key;
  keys[kEventWith] = "with";
  keys[kEventSources] = "sources";
  keys[kEventHighlight] = "highlight";
  keys[kEventNoEvidence] = "no_evidence";
  return keys;
}();
constexpr std::array<std::string_view, 3> kRelationKeys = {"kind", "person", "note"};

// The value of key `k` of `keys`: from the one pass when it could be made.
template <std::size_t N>
const Node* field(fm::Walker& w, const Node* map, const KeyValues<N>& found, const std::array<std::string_view, N>& keys,
                  std::size_t k) {
  return found.ready ? found.value[k] : mapping_value(w, map, keys[k]);
}

// Two shapes give a citation: an untagged mapping, read field by field, and a bare text, which
// becomes the source alone, so the item "@S1@ " yields the source "@S1@". A mapping counts even
// when no known key is in it; a bare text must not be blank.
bool read_citation_into(fm::Walker& w, const Node* item_node, CitationFm& c) {
  fm::Error ignored;
  const Node* item = w.resolve(item_node, ignored);
  if (!item) return false;
  if (item->kind == Node::Kind::Mapping && item->tag.empty()) {
    const auto& keys = kCitationKeys;
    auto found = key_values(item, keys);
    read_entry_text(w, field(w, item, found, keys, 0), c.source);
    // `id` stands in only when `source` is absent or blank. When both have a text, `id` is
    // dropped: being a known key, it does not become a custom field either.
    if (!c.source) read_entry_text(w, field(w, item, found, keys, 1), c.source);
    read_entry_text(w, field(w, item, found, keys, 2), c.page);
    read_entry_text(w, field(w, item, found, keys, 3), c.certainty);
    read_entry_text(w, field(w, item, found, keys, 4), c.note);
    read_entry_text(w, field(w, item, found, keys, 5), c.date);
    read_entry_text(w, field(w, item, found, keys, 6), c.text);
    read_entry_text(w, field(w, item, found, keys, 7), c.event);
    read_entry_text(w, field(w, item, found, keys, 8), c.role);
    c.custom_fields = collect_custom_fields(w, item, keys, &found);
    return true;
  }
  auto t = fm::scalar_text(w, item, ignored);
  if (!t) return false;
  std::string_view trimmed = text::trim(*t);
  if (trimmed.empty()) return false;
  c.source = std::string(trimmed);
  return true;
}

bool read_event_into(fm::Walker& w, const Node* item_node, EventFm& ev) {
  fm::Error ignored;
  const Node* item = w.resolve(item_node, ignored);
  if (!item || item->kind != Node::Kind::Mapping) return false;
  const auto& keys = kEventKeys;
  auto found = key_values(item, keys);
  // The rule of the outer lists holds here too: an item that gives no citation is taken back, and
  // a value that is no sequence leaves `sources` empty without losing the event.
  if (const Node* sources = field(w, item, found, keys, kEventSources)) {
    const Node* s = w.resolve(sources, ignored);
    if (s && s->kind == Node::Kind::Sequence) {
      ev.sources.reserve(s->items.size());
      for (const auto& c : s->items)
        if (!read_citation_into(w, c, ev.sources.emplace_back(fm::DefaultMade{}))) ev.sources.pop_back();
    }
  }
  if (const Node* with = field(w, item, found, keys, kEventWith)) {
    const Node* wn = w.resolve(with, ignored);
    // A list of A and B gives two texts, and a lone A gives one. Unlike the entry's other texts,
    // these are not trimmed here.
    if (wn && wn->kind == Node::Kind::Sequence && wn->tag.empty()) {
      for (const auto& p : wn->items)
        if (auto t = fm::scalar_text(w, p, ignored)) ev.with.push_back(std::move(*t));
    } else if (auto t = fm::scalar_text(w, with, ignored)) {
      ev.with.push_back(std::move(*t));
    }
  }
  // Has to come before `highlight` is read, which may add an entry to these fields: an assignment
  // after it would wipe that entry out.
  ev.custom_fields = collect_custom_fields(w, item, keys, &found);
  // The value ends in one place, the flag or the custom fields, so write_event_entry does not emit
  // the key twice for an event read here.
  if (const Node* h = field(w, item, found, keys, kEventHighlight)) {
    if (auto b = fm::node_bool(w.resolve(h, ignored))) {
      ev.highlight = *b;
    } else {
      // Kept as read so that a rewrite gives it back.
      YamlValue v;
      if (fm::read_value(w, h, v, ignored, nullptr, true)) ev.custom_fields.insert_or_assign("highlight", std::move(v));
    }
  }
  read_entry_text(w, field(w, item, found, keys, kEventKind), ev.kind);
  read_entry_text(w, field(w, item, found, keys, kEventType), ev.type);
  read_entry_text(w, field(w, item, found, keys, kEventDate), ev.date);
  read_entry_text(w, field(w, item, found, keys, kEventPlace), ev.place);
  read_entry_text(w, field(w, item, found, keys, kEventValue), ev.value);
  // `i` counts the shared texts, so kEventTexts + i is the slot that kEventKeys filled from
  // kEventTextKeys[i]. Both must run in the same order, or a text would land in another member.
  for_each_event_text([&](const EventTextKey& t, std::size_t i) {
    read_entry_text(w, field(w, item, found, keys, kEventTexts + i), ev.*t.member);
  });
  // Kept as a whole value of whatever shape, not as a text, so that the writer can give it back
  // through emit_value.
  if (const Node* gap = field(w, item, found, keys, kEventNoEvidence)) {
    YamlValue v;
    if (fm::read_value(w, gap, v, ignored, nullptr, true)) ev.no_evidence = std::move(v);
  }
  return true;
}

bool read_relation_into(fm::Walker& w, const Node* item_node, RelationFm& r) {
  fm::Error ignored;
  const Node* item = w.resolve(item_node, ignored);
  if (!item || item->kind != Node::Kind::Mapping) return false;
  const auto& keys = kRelationKeys;
  // `type` is none of kRelationKeys, so it is gathered here as a custom field and taken out by the
  // next line; without that a rewrite would write it again.
  r.custom_fields = collect_custom_fields(w, item, keys);
  r.custom_fields.erase("type");  // an older spelling of the kind, read and dropped
  auto found = key_values(item, keys);
  read_entry_text(w, field(w, item, found, keys, 0), r.kind);
  read_entry_text(w, field(w, item, found, keys, 1), r.person);
  read_entry_text(w, field(w, item, found, keys, 2), r.note);
  return true;
}

}  // namespace

// One entry by itself: nullopt where the list reader would drop the item.
std::optional<CitationFm> deserialize_citation_fm(fm::Walker& w, const Node* item_node) {
  CitationFm c;
  if (!read_citation_into(w, item_node, c)) return std::nullopt;
  return c;
}

std::optional<EventFm> deserialize_event_fm(fm::Walker& w, const Node* item_node) {
  EventFm ev;
  if (!read_event_into(w, item_node, ev)) return std::nullopt;
  return ev;
}

std::optional<RelationFm> deserialize_relation_fm(fm::Walker& w, const Node* item_node) {
  RelationFm r;
  if (!read_relation_into(w, item_node, r)) return std::nullopt;
  return r;
}

bool read_event_entries(fm::Walker& w, const Node* value, std::vector<EventFm>& out, fm::Error& error) {
  return read_lenient(w, value, out, read_event_into, error);
}

bool read_citation_entries(fm::Walker& w, const Node* value, std::vector<CitationFm>& out, fm::Error& error) {
  return read_lenient(w, value, out, read_citation_into, error);
}

bool read_relation_entries(fm::Walker& w, const Node* value, std::vector<RelationFm>& out, fm::Error& error) {
  return read_lenient(w, value, out, read_relation_into, error);
}

// An item that fails here fails the reading and is not skipped. Tags read before it stay in `out`,
// so `out` is a full list only when the result is true.
bool read_photo_tag_entries(fm::Walker& w, const Node* value, std::vector<PhotoTagFm>& out, fm::Error& error) {
  out.clear();
  const Node* n = w.resolve(value, error);
  if (!n) return false;
  // A key with nothing after it is an empty list. A null that is spelled out has a text and goes
  // on to for_each_item.
  if (fm::is_plain_null(n) && n->text.empty()) return true;
  return fm::for_each_item(w, n, [&](std::size_t, const Node* item_node, fm::Error& err) {
    const Node* item = w.resolve(item_node, err);
    if (!item) return false;
    PhotoTagFm tag;
    fm::SeenFields seen;
    fm::CustomCollector custom;
    bool ok = fm::for_each_entry(w, item, "struct PhotoTagFm", [&](std::string_view key, const Node*,
                                                                 const Node* v, fm::Error& e) {
      // Key "y" points `number` at tag.y; "photo" and unknown keys leave it null, and the next
      // line sends the unknown ones to the custom fields.
      float* number = key == "x" ? &tag.x : key == "y" ? &tag.y : key == "w" ? &tag.w : key == "h" ? &tag.h : nullptr;
      if (!number && key != "photo") return custom.add(w, key, v, e);
      // Marked before the value is read, so a second "x" is an error and does not overwrite the
      // first.
      if (!seen.mark(key)) {
        e = fm::duplicate_field(w, item, key);
        return false;
      }
      if (number) return fm::read_f32(w, v, *number, e);
      return fm::read_text(w, v, tag.photo, e);
    }, err);
    if (!ok) return false;
    // The five fields are required, and the error names the first one missing in this order: an
    // item with only "photo" and "x" is reported for "y".
    for (std::string_view field : {"photo", "x", "y", "w", "h"}) {
      if (!seen.seen(field)) {
        err = fm::missing_field(w, item, field);
        return false;
      }
    }
    if (!custom.finish(tag.custom_fields, err)) return false;
    out.push_back(std::move(tag));
    return true;
  }, error);
}

// The key is written even for an empty list; leaving it out is up to the caller, as
// write_event_entry does. No `id` is written: a source that was read from it comes back under
// `source`.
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
    for (const auto& t : kEventTextKeys) text_key(e, t.key, ev.*t.member);
    // An empty list is left out, key included. A person given as a lone text when read comes back
    // as a sequence of one.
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

// The five fields are written without a condition, since reading refuses a tag that lacks one of
// them.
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
