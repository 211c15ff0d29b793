#include "notes/person_straight.hpp"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/ids.hpp"
#include "model/names.hpp"
#include "model/union_words.hpp"
#include "notes/person_keys.hpp"
#include "notes/reader.hpp"
#include "wikilink.hpp"
#include "yaml/fm_read.hpp"
#include "yaml/yaml_flat.hpp"
#include "text.hpp"

// The document is walked once, each value checked as it is read and its
// lists (events, citations, unions) made on the way; the person is filled
// only once the whole document is taken, so a note this reader is unsure
// of leaves the person as it was, for the full reading. Each check below
// names the reading whose result it stands in for; what the checks let
// through is built as that reading and the person's making build it, from
// the document's texts directly.

namespace corvane {

namespace {
namespace straight {

using Node = yaml::FlatNode;
using Kind = yaml::Node::Kind;
using View = std::optional<std::string_view>;

// Only untagged nodes are taken: the block reader makes no tags, anchors
// or aliases, and a document that holds them is the full reading's.
[[gnu::always_inline]] inline bool scalar(const Node* n) { return n->kind == Kind::Scalar && !n->tagged; }
[[gnu::always_inline]] inline bool plain_scalar(const Node* n) { return scalar(n) && n->style == yaml::ScalarStyle::Plain; }
[[gnu::always_inline]] inline bool plain_null(const Node* n) { return plain_scalar(n) && yaml::is_null_word(n->text()); }
[[gnu::always_inline]] inline bool empty_plain(const Node* n) { return plain_scalar(n) && n->text().empty(); }
// A scalar the generic reading takes as a text.
[[gnu::always_inline]] inline bool text_node(const Node* n) {
  return scalar(n) && (n->style != yaml::ScalarStyle::Plain || yaml::plain_is_text(n->text()));
}
[[gnu::always_inline]] inline bool sequence(const Node* n) { return n->kind == Kind::Sequence && !n->tagged; }
[[gnu::always_inline]] inline bool mapping(const Node* n) { return n->kind == Kind::Mapping && !n->tagged; }

// read_optional_text: absent for a plain null word, else the scalar's text.
[[gnu::always_inline]] inline bool optional_text(const Node* n, View& out) {
  if (!scalar(n)) return false;
  if (plain_null(n))
    out.reset();
  else
    out = n->text();
  return true;
}

// read_flag.
bool flag(const Node* n, std::optional<bool>& out) {
  if (plain_null(n)) {
    out.reset();
    return true;
  }
  if (!plain_scalar(n)) return false;
  out = yaml::parse_bool_word(n->text());
  return out.has_value();
}

// An entry's text as its lenient readers take it (read_entry_text): a
// trimmed text that is not empty, or absent. The scalars those readers
// would show in another form (numbers, booleans) are not taken.
[[gnu::always_inline]] inline bool entry_text(const Node* n, View& out) {
  out.reset();
  if (text_node(n)) {
    std::string_view t = text::trim(n->text());
    if (!t.empty()) out = t;
    return true;
  }
  return plain_null(n);
}

// read_text_list's shapes: an empty plain value, or a list of scalars.
bool text_list(const Node* n) {
  if (empty_plain(n)) return true;
  if (!sequence(n)) return false;
  for (const Node* item : n->items())
    if (!scalar(item)) return false;
  return true;
}

// The texts of a list text_list took, grown as that reading grows them.
std::vector<std::string> texts_of(const Node* n) {
  std::vector<std::string> out;
  if (n && n->kind == Kind::Sequence)
    for (const Node* item : n->items()) out.emplace_back(item->text());
  return out;
}

// Whether a list text_list took holds any text: most persons' lists are
// absent or empty, and nothing need be made for them.
[[gnu::always_inline]] inline bool any_texts(const Node* n) {
  return n && n->kind == Kind::Sequence && n->size != 0;
}

// --- Link groups (read_link_groups' shapes without aliases or tags) ---------

enum class Links : std::uint8_t { Absent, One, Flat, Groups, Wrapped };

bool all_texts(const Node* seq) {
  for (const Node* item : seq->items())
    if (!text_node(item)) return false;
  return true;
}

bool text_group(const Node* n) { return sequence(n) && all_texts(n); }

Links link_shape(const Node* v) {
  if (text_node(v)) return Links::One;
  if (!sequence(v)) return Links::Absent;
  if (all_texts(v)) return Links::Flat;
  bool groups = true, wrapped = true;
  for (const Node* item : v->items()) {
    groups = groups && text_group(item);
    wrapped = wrapped && sequence(item) && item->items().size() == 1 && text_group(item->items().front());
  }
  if (groups) return Links::Groups;
  if (wrapped) return Links::Wrapped;
  return Links::Absent;
}

// How many groups the reading makes (empty ones among them).
std::size_t group_count(const Node* v, Links shape) {
  switch (shape) {
    case Links::Absent: return 0;
    case Links::One: return 1;
    case Links::Flat: return v->items().empty() ? 0 : 1;
    case Links::Groups:
    case Links::Wrapped: return v->items().size();
  }
  return 0;
}

template <class Add>
void each_link(const Node* v, Links shape, std::uint32_t kind, const Add& add) {
  auto group = [&](const Node* seq) {
    bool first = true;
    for (const Node* item : seq->items()) {
      add(kind, item->text(), first);
      first = false;
    }
  };
  switch (shape) {
    case Links::Absent: break;
    case Links::One: add(kind, v->text(), true); break;
    case Links::Flat: group(v); break;
    case Links::Groups:
      for (const Node* item : v->items()) group(item);
      break;
    case Links::Wrapped:
      for (const Node* item : v->items()) group(item->items().front());
      break;
  }
}

// Each key of a mapping, known and at most once, handed to `take` with its
// value; false at the first key that is neither, or that `take` refuses.
// `Key` is a small enumeration ending in None.
template <class Key, class KeyOf, class Take>
bool each_key_once(const Node* map, KeyOf key_of, Take&& take) {
  std::uint32_t seen = 0;
  for (const auto& [k, v] : map->entries()) {
    if (!scalar(k)) return false;
    const Key key = key_of(k->text());
    const auto bit = static_cast<std::uint32_t>(key);
    if (key == Key::None || (seen >> bit & 1u)) return false;
    seen |= 1u << bit;
    if (!take(key, v)) return false;
  }
  return true;
}

// --- Citations (read_citation_entries, then take_citation) ------------------

// A key against a word of its own length, in two loads at most: the
// callers have switched on the length already.
template <std::size_t N>
bool is(std::string_view k, const char (&word)[N]) {
  return k.size() == N - 1 && __builtin_memcmp(k.data(), word, N - 1) == 0;
}


enum class CiteKey : std::uint8_t { Source, Id, Page, Certainty, Note, Date, Text, Event, Role, None };

CiteKey cite_key(std::string_view k) {
  switch (k.size()) {
    case 2: if (is(k, "id")) return CiteKey::Id; break;
    case 4:
      if (is(k, "page")) return CiteKey::Page;
      if (is(k, "note")) return CiteKey::Note;
      if (is(k, "date")) return CiteKey::Date;
      if (is(k, "text")) return CiteKey::Text;
      if (is(k, "role")) return CiteKey::Role;
      break;
    case 5: if (is(k, "event")) return CiteKey::Event; break;
    case 6: if (is(k, "source")) return CiteKey::Source; break;
    case 9: if (is(k, "certainty")) return CiteKey::Certainty; break;
  }
  return CiteKey::None;
}

// Each list below is checked and made in one walk: a value the reader is
// unsure of stops it midway (false), and whatever it has made so far is
// dropped with the rest of the note's reading, which the full reading
// then takes from the start.

// The texts of a citation entry, by key.
using CiteTexts = std::array<View, static_cast<std::size_t>(CiteKey::None)>;

View cite_at(const CiteTexts& c, CiteKey key) { return c[static_cast<std::size_t>(key)]; }

// A mapping of citation keys, each at most once (a second one fails the
// generic check of the list), with the values read_entry_text takes.
bool cite_map_texts(const Node* map, CiteTexts& c) {
  if (!each_key_once<CiteKey>(map, cite_key,
                              [&](CiteKey key, const Node* v) { return entry_text(v, c[static_cast<std::size_t>(key)]); }))
    return false;
  View& source = c[static_cast<std::size_t>(CiteKey::Source)];
  if (!source) source = cite_at(c, CiteKey::Id);
  return true;
}

// An item that makes an entry: a mapping, or a text that is not blank.
bool gives_entry(const Node* item) {
  if (item->kind == Kind::Mapping) return true;
  return text_node(item) && !text::trim(item->text()).empty();
}

// Texts are made in their places, never moved there.
void set_text(OptionalText& out, View v) {
  if (v) out.emplace(*v);
}

void set_text(std::optional<std::string>& out, View v) {
  if (v) out.emplace(*v);
}

// take_citation.
bool citation_of(const CiteTexts& e, SourceCitation& c) {
  View source = cite_at(e, CiteKey::Source);
  if (!set_citation_source(source ? text::trim(*source) : std::string_view(), c)) return false;
  if (View certainty = cite_at(e, CiteKey::Certainty)) c.certainty = certainty_from_word(text::trim(*certainty));
  set_text(c.page, cite_at(e, CiteKey::Page));
  set_text(c.note, cite_at(e, CiteKey::Note));
  set_text(c.data_date, cite_at(e, CiteKey::Date));
  set_text(c.text, cite_at(e, CiteKey::Text));
  set_text(c.event, cite_at(e, CiteKey::Event));
  set_text(c.role, cite_at(e, CiteKey::Role));
  return true;
}

// read_citation_entries, then take_citations, into an empty `out` (room
// for every entry read). Lenient: anything but a list gives no citations;
// a mapping there is checked by the generic reading, which this reader
// leaves to it. Items are mappings of citation keys, or texts (plain
// nulls and blank texts are passed over).
bool read_citations(const Node* v, std::vector<SourceCitation>& out) {
  if (scalar(v)) return true;
  if (!sequence(v)) return false;
  std::size_t entries = 0;
  for (const Node* item : v->items()) entries += gives_entry(item);
  if (entries) out.reserve(entries);
  for (const Node* item : v->items()) {
    CiteTexts texts{};
    if (mapping(item)) {
      if (!cite_map_texts(item, texts)) return false;
    } else if (text_node(item)) {
      std::string_view t = text::trim(item->text());
      if (t.empty()) continue;
      texts[static_cast<std::size_t>(CiteKey::Source)] = t;
    } else if (plain_null(item)) {
      continue;
    } else {
      return false;
    }
    if (!citation_of(texts, out.emplace_back(fm::DefaultMade{}))) out.pop_back();
  }
  return true;
}

// --- Events (read_event_entries, then take_event) ---------------------------

// kind, type, date, place, value, the five texts, then the rest.
enum class EventKey : std::uint8_t {
  Kind, Type, Date, Place, Value, Text0, Text1, Text2, Text3, Text4, With, Sources, Highlight, None
};
constexpr std::size_t kTexts = kEventTextKeys.size();
static_assert(kTexts == 5);

// The shared texts in kEventTextKeys' order.
static_assert(kEventTextKeys[0].key == "note" && kEventTextKeys[1].key == "cause" && kEventTextKeys[2].key == "age" &&
              kEventTextKeys[3].key == "agency" && kEventTextKeys[4].key == "address");

EventKey event_key(std::string_view k) {
  switch (k.size()) {
    case 3:
      if (is(k, "age")) return EventKey::Text2;
      break;
    case 4:
      if (is(k, "kind")) return EventKey::Kind;
      if (is(k, "type")) return EventKey::Type;
      if (is(k, "date")) return EventKey::Date;
      if (is(k, "with")) return EventKey::With;
      if (is(k, "note")) return EventKey::Text0;
      break;
    case 5:
      if (is(k, "place")) return EventKey::Place;
      if (is(k, "value")) return EventKey::Value;
      if (is(k, "cause")) return EventKey::Text1;
      break;
    case 6:
      if (is(k, "agency")) return EventKey::Text3;
      break;
    case 7:
      if (is(k, "sources")) return EventKey::Sources;
      if (is(k, "address")) return EventKey::Text4;
      break;
    case 9:
      if (is(k, "highlight")) return EventKey::Highlight;
      break;
  }
  return EventKey::None;
}

// `with`: a list of texts or a text (plain nulls are passed over).
bool with_value(const Node* v) {
  if (sequence(v)) {
    for (const Node* item : v->items())
      if (!text_node(item) && !plain_null(item)) return false;
    return true;
  }
  return text_node(v) || plain_null(v);
}

// The entries the reading makes of an event list (its mappings).
std::size_t event_entries(const Node* list) {
  std::size_t n = 0;
  if (list && list->kind == Kind::Sequence)
    for (const Node* item : list->items()) n += item->kind == Kind::Mapping;
  return n;
}

// event_kind_from_word by a table of the words, found by their length and
// first and last letters: every event of a load is looked up, and a walk
// through the words one by one costs several times this.
class EventKindWords {
 public:
  EventKindWords() {
    for (std::size_t k = 0; k < kEventKindCount; ++k) {
      const auto kind = static_cast<EventKind>(k);
      const std::string_view word = event_kind_word(kind);
      std::size_t s = slot(word);
      while (slots_[s].used) s = (s + 1) % kSlots;
      slots_[s] = {word, kind, true};
    }
  }
  std::optional<EventKind> find(std::string_view word) const {
    if (word.empty()) return std::nullopt;
    for (std::size_t s = slot(word);; s = (s + 1) % kSlots) {
      const Slot& at = slots_[s];
      if (!at.used) return std::nullopt;
      if (at.word == word) return at.kind;
    }
  }

 private:
  static constexpr std::size_t kSlots = 128;
  static_assert(kEventKindCount * 2 <= kSlots);
  struct Slot {
    std::string_view word;
    EventKind kind = EventKind::Other;
    bool used = false;
  };
  static std::size_t slot(std::string_view word) {
    const auto first = static_cast<unsigned char>(word.front());
    const auto last = static_cast<unsigned char>(word.back());
    return (word.size() * 37 + first * 11 + last * 3) % kSlots;
  }
  std::array<Slot, kSlots> slots_{};
};

std::optional<EventKind> event_kind_of(std::string_view word) {
  static const EventKindWords words;
  return words.find(word);
}

// An event mapping (its keys each at most once) read into the default-made
// `ev`, as take_event makes it; `made` is false when it gives no event.
bool read_event(const Node* map, Event& ev, bool& made) {
  std::array<View, static_cast<std::size_t>(EventKey::Text0) + kTexts> texts{};
  const Node* with = nullptr;
  std::optional<bool> highlight;
  const bool read = each_key_once<EventKey>(map, event_key, [&](EventKey key, const Node* v) {
    switch (key) {
      case EventKey::With:
        if (!with_value(v)) return false;
        with = v;
        break;
      case EventKey::Sources:
        if (!read_citations(v, ev.sources)) return false;
        break;
      case EventKey::Highlight:
        if (!plain_scalar(v)) return false;
        highlight = yaml::parse_bool_word(v->text());
        if (!highlight) return false;
        break;
      default:
        if (!entry_text(v, texts[static_cast<std::size_t>(key)])) return false;
        break;
    }
    return true;
  });
  if (!read) return false;
  auto at = [&](EventKey key) { return texts[static_cast<std::size_t>(key)]; };
  View kind = at(EventKey::Kind);
  made = kind.has_value();
  if (!made) return true;
  if (auto k = event_kind_of(*kind)) {
    ev.kind = *k;
    set_text(ev.event_type, at(EventKey::Type));
  } else {
    ev.kind = EventKind::Other;
    ev.event_type.emplace(*kind);
  }
  set_text(ev.date, at(EventKey::Date));
  if (View place = at(EventKey::Place)) PlaceRef::parse_into(*place, ev.place);
  set_text(ev.value, at(EventKey::Value));
  // Most events carry none of the texts: nothing is made for them.
  bool any_text = false;
  for (std::size_t i = 0; i < kTexts; ++i) any_text = any_text || texts[static_cast<std::size_t>(EventKey::Text0) + i];
  if (any_text) {
    EventTexts event_texts;
    for_each_event_text([&](const EventTextKey& t, std::size_t i) {
      set_text(event_texts.*t.member, texts[static_cast<std::size_t>(EventKey::Text0) + i]);
    });
    ev.set_texts(std::move(event_texts));
  }
  auto participant = [&](const Node* n) {
    if (!text_node(n)) return;
    std::string_view target = parse_wikilink(n->text()).target;
    if (!target.empty()) ev.participants.emplace_back(target);
  };
  if (with) {
    if (with->kind == Kind::Sequence) {
      for (const Node* n : with->items()) participant(n);
    } else {
      participant(with);
    }
  }
  ev.highlight = highlight.value_or(false);
  return true;
}

// read_event_entries, then take_event of each, into an empty `out` (room
// for every mapping). Lenient: anything but a list gives no events; items
// that are not mappings are passed over.
bool read_events(const Node* v, std::vector<Event>& out) {
  if (scalar(v)) return true;
  if (!sequence(v)) return false;
  if (std::size_t n = event_entries(v)) out.reserve(n);
  for (const Node* item : v->items()) {
    if (mapping(item)) {
      bool made = false;
      if (!read_event(item, out.emplace_back(fm::DefaultMade{}), made)) return false;
      if (!made) out.pop_back();
    } else if (!scalar(item)) {
      return false;
    }
  }
  return true;
}

// --- Unions (read_marriage_entries, then union_from_entry) ------------------

enum class UnionKey : std::uint8_t { Spouse, Union, UnionId, Note, Events, Sources, Media, None };

UnionKey union_key(std::string_view k) {
  switch (k.size()) {
    case 4: if (is(k, "note")) return UnionKey::Note; break;
    case 5:
      if (is(k, "union")) return UnionKey::Union;
      if (is(k, "media")) return UnionKey::Media;
      break;
    case 6:
      if (is(k, "spouse")) return UnionKey::Spouse;
      if (is(k, "events")) return UnionKey::Events;
      break;
    case 7: if (is(k, "sources")) return UnionKey::Sources; break;
    case 8: if (is(k, "union_id")) return UnionKey::UnionId; break;
  }
  return UnionKey::None;
}

// A union entry (its keys each at most once).
bool read_union(const Node* map, std::vector<WrittenUnion>& out) {
  std::string_view spouse;
  View union_kind, union_id, note;
  const Node* media = nullptr;
  UnresolvedUnion u;
  const bool read = each_key_once<UnionKey>(map, union_key, [&](UnionKey key, const Node* v) {
    bool good = true;
    switch (key) {
      case UnionKey::Spouse:
        good = scalar(v);
        spouse = v->text();
        break;
      case UnionKey::Union: good = optional_text(v, union_kind); break;
      case UnionKey::UnionId: good = optional_text(v, union_id); break;
      case UnionKey::Note: good = optional_text(v, note); break;
      case UnionKey::Events: good = read_events(v, u.events); break;
      case UnionKey::Sources: good = read_citations(v, u.sources); break;
      case UnionKey::Media:
        good = text_list(v);
        media = v;
        break;
      case UnionKey::None: return false;
    }
    return good;
  });
  if (!read) return false;
  if (union_kind) u.union_kind = union_kind_from_phrase(*union_kind);
  if (union_id) {
    if (auto n = parse_union_number(*union_id))
      u.union_id = UnionId{*n};
    else
      u.custom_fields.insert_or_assign("union_id", YamlValue::string(std::string(*union_id), true));
  }
  if (any_texts(media)) u.media = texts_of(media);
  set_text(u.notes, note);
  WrittenUnion& written = out.emplace_back();
  written.spouse.assign(spouse);
  written.details = FamilyUnion::of(u, nullptr);
  return true;
}

// Strict: an empty plain value, or a list of entries; into an empty `out`.
bool read_unions(const Node* v, std::vector<WrittenUnion>& out) {
  if (empty_plain(v)) return true;
  if (!sequence(v)) return false;
  out.reserve(v->items().size());
  for (const Node* item : v->items())
    if (!mapping(item) || !read_union(item, out)) return false;
  return true;
}

// --- The person's own keys ---------------------------------------------------

enum class F : std::uint8_t {
  Unsupported, Id, Aliases, Given, Surname, Maiden, Married, Nickname, Prefix, Suffix, SurnamePrefix, Sex, Born,
  Birthplace, Died, Deathplace, Deceased, Occupation, Religion, Education, Nationality, Parents, Adoptive, Step,
  Foster, Marriages, Remarriages, ParentUnions, Restriction, Research, NoDescendants, Tags, Media, Events, Sources,
  BornSources, DiedSources, BornText0, DiedText0 = BornText0 + kTexts, End = DiedText0 + kTexts
};
static_assert(static_cast<std::size_t>(F::End) <= 64);

F operator+(F f, std::size_t i) { return static_cast<F>(static_cast<std::size_t>(f) + i); }

// What this reader makes of each of the person reader's fields.
const std::vector<F>& field_table() {
  static const std::vector<F> table = [] {
    constexpr std::pair<std::string_view, F> kNamed[] = {
        {"gedcom_id", F::Id}, {"aliases", F::Aliases}, {"given", F::Given}, {"surname", F::Surname},
        {"maiden_name", F::Maiden}, {"married_name", F::Married}, {"nickname", F::Nickname},
        {"name_prefix", F::Prefix}, {"name_suffix", F::Suffix}, {"surname_prefix", F::SurnamePrefix},
        {"sex", F::Sex}, {"born", F::Born}, {"birthplace", F::Birthplace}, {"died", F::Died},
        {"deathplace", F::Deathplace}, {"deceased", F::Deceased}, {"occupation", F::Occupation},
        {"religion", F::Religion}, {"education", F::Education}, {"nationality", F::Nationality},
        {"parents", F::Parents}, {"adoptive_parents", F::Adoptive}, {"step_parents", F::Step},
        {"foster_parents", F::Foster}, {"marriages", F::Marriages}, {"remarriages", F::Remarriages},
        {"parent_unions", F::ParentUnions}, {"restriction", F::Restriction}, {"research", F::Research},
        {"no_descendants", F::NoDescendants}, {"tags", F::Tags}, {"media", F::Media}, {"events", F::Events},
        {"sources", F::Sources}, {"born_sources", F::BornSources}, {"died_sources", F::DiedSources},
    };
    std::vector<F> out(person_front_matter_field_count(), F::Unsupported);
    for (std::size_t i = 0; i < out.size(); ++i) {
      std::string_view key = person_front_matter_field_key(i);
      for (const auto& [name, f] : kNamed)
        if (key == name) out[i] = f;
      for (std::size_t t = 0; t < kTexts; ++t) {
        if (key == kEventTextKeys[t].born_key) out[i] = F::BornText0 + t;
        if (key == kEventTextKeys[t].died_key) out[i] = F::DiedText0 + t;
      }
    }
    return out;
  }();
  return table;
}

struct Fields {
  std::string_view id;
  std::string_view sex;
  View given, surname, maiden, married, nickname, prefix, suffix, surname_prefix;
  View born, birthplace, died, deathplace, restriction;
  std::array<View, kTexts> born_texts, died_texts;
  std::array<View, 4> simple;  // occupation, religion, education, nationality
  std::optional<bool> deceased, research, no_descendants;
  const Node* aliases = nullptr;
  std::array<const Node*, 4> parents{};
  std::array<Links, 4> parent_shapes{};
  const Node* parent_unions = nullptr;
  const Node* tags = nullptr;
  const Node* media = nullptr;
  // Made as they are read.
  std::vector<WrittenUnion> marriages, remarriages;
  std::vector<Event> events;
  std::vector<SourceCitation> sources, born_sources, died_sources;
};

// One key's value into `f`; false when the reader is unsure of it.
bool take_field(F field, const Node* v, Fields& f) {
  auto index = static_cast<std::size_t>(field);
  auto parents = [&](std::size_t kind) {
    Links shape = link_shape(v);
    f.parents[kind] = v;
    f.parent_shapes[kind] = shape;
    return shape != Links::Absent;
  };
  switch (field) {
    case F::Unsupported:
    case F::End: return false;
    case F::Id:
      if (!scalar(v)) return false;
      f.id = v->text();
      return true;
    case F::Sex:
      if (!scalar(v)) return false;
      f.sex = v->text();
      return true;
    case F::Aliases:
      // The generic reading's null, or a list of texts.
      if (plain_null(v)) return true;
      f.aliases = v;
      return sequence(v) && all_texts(v);
    case F::Given: return optional_text(v, f.given);
    case F::Surname: return optional_text(v, f.surname);
    case F::Maiden: return optional_text(v, f.maiden);
    case F::Married: return optional_text(v, f.married);
    case F::Nickname: return optional_text(v, f.nickname);
    case F::Prefix: return optional_text(v, f.prefix);
    case F::Suffix: return optional_text(v, f.suffix);
    case F::SurnamePrefix: return optional_text(v, f.surname_prefix);
    case F::Born: return optional_text(v, f.born);
    case F::Birthplace: return optional_text(v, f.birthplace);
    case F::Died: return optional_text(v, f.died);
    case F::Deathplace: return optional_text(v, f.deathplace);
    case F::Restriction: return optional_text(v, f.restriction);
    case F::Deceased: return flag(v, f.deceased);
    case F::Research: return flag(v, f.research);
    case F::NoDescendants: return flag(v, f.no_descendants);
    case F::Occupation: return optional_text(v, f.simple[0]);
    case F::Religion: return optional_text(v, f.simple[1]);
    case F::Education: return optional_text(v, f.simple[2]);
    case F::Nationality: return optional_text(v, f.simple[3]);
    case F::Parents: return parents(0);
    case F::Adoptive: return parents(1);
    case F::Step: return parents(2);
    case F::Foster: return parents(3);
    case F::Marriages: return read_unions(v, f.marriages);
    case F::Remarriages: return read_unions(v, f.remarriages);
    case F::ParentUnions: f.parent_unions = v; return text_list(v);
    case F::Tags: f.tags = v; return text_list(v);
    case F::Media: f.media = v; return text_list(v);
    case F::Events: return read_events(v, f.events);
    case F::Sources: return read_citations(v, f.sources);
    case F::BornSources: return read_citations(v, f.born_sources);
    case F::DiedSources: return read_citations(v, f.died_sources);
    default: break;
  }
  if (index >= static_cast<std::size_t>(F::DiedText0))
    return optional_text(v, f.died_texts[index - static_cast<std::size_t>(F::DiedText0)]);
  return optional_text(v, f.born_texts[index - static_cast<std::size_t>(F::BornText0)]);
}

bool read_fields(const yaml::FlatDocument& document, Fields& f) {
  const Node* root = document.root();
  if (!root || !mapping(root)) return false;
  const std::vector<F>& table = field_table();
  // person_front_matter_field, made in place.
  const person_keys::Table keys = person_keys::table();
  std::uint64_t seen = 0;
  bool typed = false;
  for (const auto& [k, v] : root->entries()) {
    if (!scalar(k)) return false;
    auto index = keys.field(k->text());
    if (!index) {
      // The one custom key the person leaves out: its `type`, naming a person.
      if (k->text() != "type" || typed || !text_node(v) || note_kind_from_type(v->text()) != NoteKind::Person)
        return false;
      typed = true;
      continue;
    }
    F field = table[*index];
    auto bit = static_cast<std::size_t>(field);
    if (field == F::Unsupported || (seen >> bit & 1u)) return false;
    seen |= std::uint64_t{1} << bit;
    if (!take_field(field, v, f)) return false;
  }
  return typed && (seen >> static_cast<std::size_t>(F::Id) & 1u);
}

// A text trimmed, absent when nothing is left.
View trimmed(View v) {
  if (!v) return std::nullopt;
  std::string_view t = text::trim(*v);
  if (t.empty()) return std::nullopt;
  return t;
}

// join_name_parts, made in the person's own field.
void set_joined_name(OptionalText& out, OptionalTextRef first, OptionalTextRef second) {
  const std::string_view a = first ? text::trim(*first) : std::string_view{};
  const std::string_view b = second ? text::trim(*second) : std::string_view{};
  if (a.empty() && b.empty()) {
    out.reset();
    return;
  }
  std::string& joined = out.emplace();
  if (a.empty() || b.empty()) {
    joined.assign(a.empty() ? b : a);
    return;
  }
  joined.reserve(a.size() + 1 + b.size());
  joined.append(a).append(1, ' ').append(b);
}

// build_life_event, the event holding none yet.
void life_event(EventKind kind, View date, View place_text, const std::array<View, kTexts>& texts,
                std::vector<SourceCitation>& sources, bool deceased, OptionalEvent& ev) {
  auto make = [&] {
    if (!ev) {
      ev.emplace(fm::DefaultMade{});
      ev->kind = kind;
    }
  };
  if (date) {
    make();
    ev->date.emplace(*date);
    if (place_text) {
      PlaceRef::parse_into(*place_text, ev->place);
    } else {
      ev->place.reset();
    }
  } else if (place_text) {
    // Only a place that is not blank makes the event.
    std::optional<PlaceRef> place = PlaceRef::parse(*place_text);
    if (place) {
      make();
      ev->place = std::move(place);
    }
  }
  if (kind == EventKind::Death && !ev && deceased) make();
  EventTexts event_texts;
  bool any = false;
  for_each_event_text([&](const EventTextKey& t, std::size_t i) {
    if (texts[i] && !text::is_blank(*texts[i])) {
      (event_texts.*t.member).emplace(*texts[i]);
      any = true;
    }
  });
  if (any) {
    make();
    ev->set_texts(std::move(event_texts));
  }
  if (!sources.empty()) {
    make();
    ev->sources = std::move(sources);
  }
}

void build_person(Fields& f, Person& p) {
  life_event(EventKind::Birth, f.born, f.birthplace, f.born_texts, f.born_sources, false, p.birth);
  life_event(EventKind::Death, f.died, f.deathplace, f.died_texts, f.died_sources, f.deceased.value_or(false),
             p.death);

  constexpr AttributeKind kSimple[] = {AttributeKind::Occupation, AttributeKind::Religion, AttributeKind::Education,
                                       AttributeKind::NationalOrigin};
  std::size_t attributes = 0;
  for (const View& v : f.simple) attributes += v.has_value();
  if (attributes) p.attributes.reserve(attributes);
  for (std::size_t i = 0; i < f.simple.size(); ++i) {
    if (View v = trimmed(f.simple[i])) {
      Attribute& a = p.attributes.emplace_back(fm::DefaultMade{});
      a.kind = kSimple[i];
      a.value.emplace(*v);
    }
  }
  p.events = std::move(f.events);
  p.sources = std::move(f.sources);

  const std::array<View, 3> family = {trimmed(f.married), trimmed(f.surname), trimmed(f.maiden)};
  const SurnameChoice choice = choose_surname_and_maiden(family[0].has_value(), family[1].has_value(),
                                                         family[2].has_value());
  if (choice.surname != SurnameChoice::kNone) p.name.surname.emplace(*family[choice.surname]);
  if (choice.maiden != SurnameChoice::kNone) p.name.maiden.emplace(*family[choice.maiden]);
  set_text(p.name.given, f.given);
  set_joined_name(p.name.full, p.name.given, p.name.surname ? p.name.surname : p.name.maiden);
  set_text(p.name.nickname, f.nickname);
  set_text(p.name.prefix, f.prefix);
  set_text(p.name.suffix, f.suffix);
  set_text(p.name.surname_prefix, f.surname_prefix);
  p.sex = sex_from_word(text::trim(f.sex));

  p.id.assign(text::trim(f.id));
  if (any_texts(f.tags)) p.set_tags(texts_of(f.tags));
  set_text(p.restriction, f.restriction);
  p.research = f.research.value_or(false);
  p.no_descendants = f.no_descendants.value_or(false);
  if (any_texts(f.media)) p.media = texts_of(f.media);
  if (f.aliases) {
    std::vector<std::string> aliases;
    aliases.reserve(f.aliases->items().size());
    for (const Node* item : f.aliases->items()) {
      std::string_view t = text::trim(item->text());
      if (!t.empty()) aliases.emplace_back(t);
    }
    p.aliases = std::move(aliases);
    take_whole_name_from_title(p);
  }
}

void build_links(Fields& f, RelationEntries& links) {
  std::size_t groups = 0;
  for (std::size_t kind = 0; kind < 4; ++kind)
    if (f.parents[kind]) groups += group_count(f.parents[kind], f.parent_shapes[kind]);
  const std::size_t unions = f.marriages.size() + f.remarriages.size();
  const bool parent_unions = f.parent_unions && f.parent_unions->kind == Kind::Sequence && !f.parent_unions->items().empty();
  if (groups == 0 && unions == 0 && !parent_unions) return;
  auto block = std::make_unique<RelationEntries::Converted>();
  block->parents = PackedParentLinks::of_each([&](const auto& add) {
    for (std::uint32_t kind = 0; kind < 4; ++kind)
      if (f.parents[kind]) each_link(f.parents[kind], f.parent_shapes[kind], kind, add);
  });
  if (any_texts(f.parent_unions)) block->parent_unions = texts_of(f.parent_unions);
  // `marriages` then `remarriages`, whichever the note wrote first.
  if (f.remarriages.empty()) {
    block->marriages = std::move(f.marriages);
  } else {
    block->marriages.reserve(unions);
    for (auto* list : {&f.marriages, &f.remarriages})
      for (WrittenUnion& u : *list) block->marriages.push_back(std::move(u));
  }
  links = RelationEntries(std::move(block));
}

}  // namespace straight
}  // namespace

bool read_person_straight(const yaml::FlatDocument& document, StraightPlace place) {
  straight::Fields fields;
  if (!straight::read_fields(document, fields)) return false;
  auto [person, links] = place();
  straight::build_person(fields, *person);
  straight::build_links(fields, *links);
  return true;
}

bool read_person_straight(const yaml::Document& document, StraightPlace place) {
  // A document of the other reader (flow lists, comments) is taken alike
  // once in the flat form.
  thread_local yaml::FlatDocument flat;
  return yaml::flatten_document(document, flat) && read_person_straight(flat, place);
}

bool read_person_straight(const yaml::Document& document, Person& person, RelationEntries& links) {
  return read_person_straight(document, [&] { return std::pair<Person*, RelationEntries*>(&person, &links); });
}

bool read_person_straight(const yaml::FlatDocument& document, Person& person, RelationEntries& links) {
  return read_person_straight(document, [&] { return std::pair<Person*, RelationEntries*>(&person, &links); });
}

}  // namespace corvane
