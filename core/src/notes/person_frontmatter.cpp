#include "notes/person_frontmatter.hpp"

#include <algorithm>
#include <array>
#include <bitset>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <utility>

#include "dates/stored_form.hpp"
#include "notes/frontmatter_out.hpp"
#include "notes/list_order.hpp"
#include "notes/person_build.hpp"
#include "notes/reader.hpp"
#include "notes/person_keys.hpp"
#include "notes/person_straight.hpp"
#include "platform/file_ops.hpp"
#include "wikilink.hpp"
#include "text.hpp"

namespace corvane {

namespace {

// A link text as the generic reading gives it: an untagged scalar that
// reads as a text, not an alias.
bool link_text_node(const fm::Node* n) {
  return n->kind == fm::Node::Kind::Scalar && n->tag.empty() &&
         (n->style != yaml::ScalarStyle::Plain || yaml::plain_is_text(n->text));
}

bool all_link_texts(const fm::Node* sequence) {
  return std::all_of(sequence->items.begin(), sequence->items.end(), link_text_node);
}

std::vector<std::string> link_texts(const fm::Node* sequence) {
  std::vector<std::string> group;
  group.reserve(sequence->items.size());
  for (const fm::Node* item : sequence->items) group.emplace_back(item->text);
  return group;
}

// An unquoted link as the item of a block list ("- [[A]]"): a list holding
// one list of texts. Each such item is a group of its own.
bool plain_link_item(const fm::Node* item) {
  return item->kind == fm::Node::Kind::Sequence && item->tag.empty() && item->items.size() == 1 &&
         item->items[0]->kind == fm::Node::Kind::Sequence && item->items[0]->tag.empty() &&
         all_link_texts(item->items[0]);
}

// Link groups: a text, a list of texts, a list of lists of texts, or a list
// of unquoted links.
bool read_link_groups(fm::Walker& w, const fm::Node* value, LinkGroups& out, fm::Error& error) {
  // The usual shapes, without aliases or tags, are taken from the nodes
  // as the generic reading below would take them.
  if (value && link_text_node(value)) {
    out.clear();
    out.push_back({std::string(value->text)});
    return true;
  }
  if (value && value->kind == fm::Node::Kind::Sequence && value->tag.empty()) {
    if (all_link_texts(value)) {
      out.clear();
      if (!value->items.empty()) out.push_back(link_texts(value));
      return true;
    }
    bool lists = std::all_of(value->items.begin(), value->items.end(), [](const fm::Node* item) {
      return item->kind == fm::Node::Kind::Sequence && item->tag.empty() && all_link_texts(item);
    });
    if (lists) {
      out.clear();
      out.reserve(value->items.size());
      for (const fm::Node* item : value->items) out.push_back(link_texts(item));
      return true;
    }
    if (std::all_of(value->items.begin(), value->items.end(), plain_link_item)) {
      out.clear();
      out.reserve(value->items.size());
      for (const fm::Node* item : value->items) out.push_back(link_texts(item->items[0]));
      return true;
    }
  }

  YamlValue v;
  if (!fm::read_value(w, value, v, error, nullptr, true)) return false;
  // A number kept as its digits is still a number, not a link text.
  auto is_text = [](const YamlValue& x) { return x.is_string() && !x.tag && !x.integer_text; };
  out.clear();
  if (is_text(v)) {
    out.push_back({*v.as_string()});
    return true;
  }
  if (const auto* seq = v.as_sequence(); seq && !v.tag) {
    if (std::all_of(seq->begin(), seq->end(), is_text)) {
      if (!seq->empty()) {
        std::vector<std::string> group;
        for (const auto& item : *seq) group.push_back(*item.as_string());
        out.push_back(std::move(group));
      }
      return true;
    }
    auto is_texts = [&](const YamlValue& item) {
      const auto* inner = item.as_sequence();
      return inner && !item.tag && std::all_of(inner->begin(), inner->end(), is_text);
    };
    auto group_of = [](const YamlValue& texts) {
      std::vector<std::string> group;
      for (const auto& t : *texts.as_sequence()) group.push_back(*t.as_string());
      return group;
    };
    if (std::all_of(seq->begin(), seq->end(), is_texts)) {
      for (const auto& item : *seq) out.push_back(group_of(item));
      return true;
    }
    bool plain_links = std::all_of(seq->begin(), seq->end(), [&](const YamlValue& item) {
      const auto* inner = item.as_sequence();
      return inner && !item.tag && inner->size() == 1 && is_texts(inner->front());
    });
    if (plain_links) {
      for (const auto& item : *seq) out.push_back(group_of(item.as_sequence()->front()));
      return true;
    }
  }
  fm::Error ignored;
  error = w.error_at(w.resolve(value, ignored), "data did not match any variant of untagged enum Repr");
  return false;
}

bool read_generic(fm::Walker& w, const fm::Node* value, std::optional<YamlValue>& out, fm::Error& error) {
  const fm::Node* n = w.resolve(value, error);
  if (!n) return false;
  if (fm::is_plain_null(n)) {
    out.reset();
    return true;
  }
  // Read in its place; a failed read fails the record.
  return fm::read_value(w, n, out.emplace(fm::DefaultMade{}), error);
}

// --- The fields and their keys -------------------------------------------------

using FieldRead = bool (*)(fm::Walker& w, const fm::Node* value, PersonFrontmatter& p, fm::Error& error);

// A field of the record: its main key and the reading of its value.
struct PersonField {
  std::string_view key;
  FieldRead read;
};

template <auto Member, auto Read>
bool read_member(fm::Walker& w, const fm::Node* v, PersonFrontmatter& p, fm::Error& error) {
  return Read(w, v, p.*Member, error);
}

template <auto Member, auto Read>
constexpr PersonField field(std::string_view key) {
  return {key, &read_member<Member, Read>};
}

template <const auto& Members, std::size_t I>
bool read_life_text(fm::Walker& w, const fm::Node* v, PersonFrontmatter& p, fm::Error& error) {
  return fm::read_optional_text(w, v, p.*Members[I], error);
}

using P = PersonFrontmatter;

constexpr PersonField kOwnFields[] = {
    field<&P::gedcom_id, fm::read_text>("gedcom_id"),
    field<&P::aliases, read_generic>("aliases"),
    field<&P::given, fm::read_optional_text>("given"),
    field<&P::surname, fm::read_optional_text>("surname"),
    field<&P::maiden_name, fm::read_optional_text>("maiden_name"),
    field<&P::married_name, fm::read_optional_text>("married_name"),
    field<&P::nickname, fm::read_optional_text>("nickname"),
    field<&P::name_prefix, fm::read_optional_text>("name_prefix"),
    field<&P::name_suffix, fm::read_optional_text>("name_suffix"),
    field<&P::surname_prefix, fm::read_optional_text>("surname_prefix"),
    field<&P::sex, fm::read_text>("sex"),
    field<&P::born, fm::read_optional_text>("born"),
    field<&P::birthplace, fm::read_optional_text>("birthplace"),
    field<&P::died, fm::read_optional_text>("died"),
    field<&P::deathplace, fm::read_optional_text>("deathplace"),
    field<&P::deceased, fm::read_flag>("deceased"),
    field<&P::occupation, fm::read_optional_text>("occupation"),
    field<&P::religion, fm::read_optional_text>("religion"),
    field<&P::education, fm::read_optional_text>("education"),
    field<&P::nationality, fm::read_optional_text>("nationality"),
    field<&P::parents, read_link_groups>("parents"),
    field<&P::adoptive_parents, read_link_groups>("adoptive_parents"),
    field<&P::step_parents, read_link_groups>("step_parents"),
    field<&P::foster_parents, read_link_groups>("foster_parents"),
    field<&P::marriages, read_marriage_entries>("marriages"),
    field<&P::remarriages, read_marriage_entries>("remarriages"),
    field<&P::parent_unions, fm::read_text_list>("parent_unions"),
    field<&P::parent_union_details, read_marriage_entries>("unknown_parents"),
    field<&P::relations, read_relation_entries>("relations"),
    field<&P::restriction, fm::read_optional_text>("restriction"),
    field<&P::research, fm::read_flag>("research"),
    field<&P::no_descendants, fm::read_flag>("no_descendants"),
    field<&P::tags, fm::read_text_list>("tags"),
    field<&P::media, fm::read_text_list>("media"),
    field<&P::photo_tags, read_photo_tag_entries>("photo_tags"),
    field<&P::events, read_event_entries>("events"),
    field<&P::facts, read_event_entries>("facts"),
    field<&P::sources, read_citation_entries>("sources"),
    field<&P::born_sources, read_citation_entries>("born_sources"),
    field<&P::died_sources, read_citation_entries>("died_sources"),
    field<&P::born_no_evidence, read_generic>("born_no_evidence"),
    field<&P::died_no_evidence, read_generic>("died_no_evidence"),
    field<&P::born_highlight, read_generic>("born_highlight"),
    field<&P::died_highlight, read_generic>("died_highlight"),
};

// Every field: the record's own, then the texts of the birth and the death.
constexpr auto kFields = []<std::size_t... I>(std::index_sequence<I...>) {
  constexpr std::size_t own = std::size(kOwnFields);
  std::array<PersonField, own + 2 * sizeof...(I)> fields{};
  std::copy(std::begin(kOwnFields), std::end(kOwnFields), fields.begin());
  ((fields[own + I] = {kEventTextKeys[I].born_key, &read_life_text<kBornTextMembers, I>}), ...);
  ((fields[own + sizeof...(I) + I] = {kEventTextKeys[I].died_key, &read_life_text<kDiedTextMembers, I>}), ...);
  return fields;
}(std::make_index_sequence<kEventTextKeys.size()>{});

constexpr std::size_t kFieldCount = kFields.size();
constexpr std::size_t kGedcomField = 0;  // the one field a note must have
static_assert(kFields[kGedcomField].key == "gedcom_id");

// Older spellings, read as the field of the main key.
constexpr std::pair<std::string_view, std::string_view> kOlderSpellings[] = {
    {"id", "gedcom_id"},
    {"birth_date", "born"},
    {"born_place", "birthplace"},
    {"birth_place", "birthplace"},
    {"death_date", "died"},
    {"died_place", "deathplace"},
    {"death_place", "deathplace"},
};

// Every key a field reads: main keys and older spellings.
using person_keys::KeyName;

constexpr auto kKeyNames = [] {
  std::array<KeyName, kFieldCount + std::size(kOlderSpellings)> names{};
  for (std::size_t i = 0; i < kFieldCount; ++i) names[i] = {kFields[i].key, static_cast<std::uint8_t>(i)};
  std::size_t n = kFieldCount;
  for (const auto& [older, main] : kOlderSpellings) {
    std::size_t i = 0;
    while (kFields[i].key != main) ++i;
    names[n++] = {older, static_cast<std::uint8_t>(i)};
  }
  return names;
}();

// Key lookup runs once per key of every note of a load (person_keys.hpp).
constexpr person_keys::Slots kKeySlotNames = person_keys::make_slots(kKeyNames);

static_assert(std::all_of(kKeyNames.begin(), kKeyNames.end(), [](const KeyName& name) {
  return name.text.size() >= person_keys::kShortestKey && name.text.size() <= person_keys::kLongestKey;
}));

// The index of the field a key fills, or nothing for a custom key. Made
// in place in the key loop, where a call would cost as much as the lookup.
[[gnu::always_inline]] constexpr std::optional<std::size_t> person_field_index(std::string_view key) {
  return person_keys::find(kKeySlotNames, kKeyNames.data(), key);
}

constexpr bool person_field_index_matches_keys() {
  for (std::size_t i = 0; i < kFieldCount; ++i) {
    if (person_field_index(kFields[i].key) != i) return false;
    for (std::size_t j = 0; j < i; ++j)
      if (kFields[j].key == kFields[i].key) return false;
  }
  auto main_of = [](std::string_view key) -> std::string_view {
    auto i = person_field_index(key);
    return i ? kFields[*i].key : std::string_view();
  };
  return main_of("id") == "gedcom_id" && main_of("birth_date") == "born" && main_of("born_place") == "birthplace" &&
         main_of("birth_place") == "birthplace" && main_of("death_date") == "died" &&
         main_of("died_place") == "deathplace" && main_of("death_place") == "deathplace" &&
         main_of("born_agency") == "born_agency" && main_of("died_note") == "died_note" && main_of("type").empty() &&
         main_of("").empty() && main_of("Gedcom_id").empty() && main_of("gedcom_id ").empty();
}
static_assert(person_field_index_matches_keys());

}  // namespace

std::optional<std::string_view> match_person_front_matter_key(std::string_view key) {
  if (auto index = person_field_index(key)) return kFields[*index].key;
  return std::nullopt;
}

std::optional<std::size_t> person_front_matter_field(std::string_view key) { return person_field_index(key); }

person_keys::Table person_keys::table() { return {kKeySlotNames, kKeyNames.data()}; }

std::size_t person_front_matter_field_count() { return kFieldCount; }

std::string_view person_front_matter_field_key(std::size_t field) { return kFields[field].key; }

void for_each_person_front_matter_key(fm::FunctionRef<void(std::string_view key, std::size_t field)> f) {
  for (const KeyName& name : kKeyNames) f(name.text, name.field);
}

Result<PersonFrontmatter> read_person_front_matter(std::string_view block) {
  auto document = yaml::parse_document(block);
  if (!document) return fail(document.error().display());
  return read_person_front_matter(*document);
}

Result<PersonFrontmatter> read_person_front_matter(const yaml::Document& document) {
  fm::Error error;
  fm::Walker w(document);
  const fm::Node* root = document.root;
  // The record is read in the place it is returned from.
  Result<PersonFrontmatter> result(std::in_place, fm::DefaultMade{});
  PersonFrontmatter& p = *result;
  // The fields met so far, by index.
  std::bitset<kFieldCount> seen;
  fm::CustomCollector custom;
  bool ok = fm::for_each_entry(w, root, "struct PersonFrontmatter", [&](std::string_view key, const fm::Node*,
                                                                       const fm::Node* v, fm::Error& err) {
    auto index = person_field_index(key);
    if (!index) return custom.add(w, key, v, err);
    if (seen.test(*index)) {
      err = fm::duplicate_field(w, root, kFields[*index].key);
      return false;
    }
    seen.set(*index);
    return kFields[*index].read(w, v, p, err);
  }, error);
  if (!ok)
    result = fail(error.display());
  else if (!seen.test(kGedcomField))
    result = fail(fm::missing_field(w, root, "gedcom_id").display());
  else if (!custom.finish(p.custom_fields, error))
    result = fail(error.display());
  return result;
}

// --- Writing ----------------------------------------------------------------------

namespace {

bool simple_attribute(const Attribute& a) {
  switch (a.kind) {
    case AttributeKind::Occupation:
    case AttributeKind::Education:
    case AttributeKind::NationalOrigin:
    case AttributeKind::Religion:
      break;
    default:
      return false;
  }
  if (!a.value || text::is_blank(*a.value)) return false;
  return !a.date && !a.place && !a.attribute_type && !a.texts().any_text() && !a.no_evidence && a.sources.empty() &&
         a.custom_fields.empty();
}

EventFm fact_to_front_matter(const Attribute& a, const SourceLinkNames& sources) {
  EventFm fm;
  auto type = trim_to_option(a.attribute_type);
  if (a.kind == AttributeKind::Other && type) {
    fm.kind = std::move(type);
  } else {
    fm.kind = std::string(attribute_kind_word(a.kind));
    fm.type = std::move(type);
  }
  event_fields_to_front_matter(a, sources, fm);
  return fm;
}

bool has_links(const LinkGroups& groups) {
  return std::any_of(groups.begin(), groups.end(), [](const auto& g) { return !g.empty(); });
}

void write_link_groups(yaml::Emitter& e, std::string_view key, const LinkGroups& groups) {
  if (!has_links(groups)) return;
  e.text(key);
  e.begin_sequence();
  if (groups.size() == 1) {
    for (const auto& link : groups[0]) e.text(link);
  } else {
    for (const auto& g : groups) {
      e.begin_sequence();
      for (const auto& link : g) e.text(link);
      e.end_sequence();
    }
  }
  e.end_sequence();
}

void write_text_list(yaml::Emitter& e, std::string_view key, const std::vector<std::string>& items) {
  if (items.empty()) return;
  e.text(key);
  e.begin_sequence();
  for (const auto& i : items) e.text(i);
  e.end_sequence();
}

void optional_key(yaml::Emitter& e, std::string_view key, OptionalTextRef value) {
  if (!value) return;
  e.text(key);
  e.text(*value);
}

void true_key(yaml::Emitter& e, std::string_view key, bool value) {
  if (!value) return;
  e.text(key);
  e.boolean(true);
}

}  // namespace

NoteTextResult render_person_note(const Person& person, std::string_view title,
                                                             const PersonRelationLists& lists,
                                                             const SourceLinkNames& source_titles) {
  const Event* birth = person.birth ? &*person.birth : nullptr;
  const Event* death = person.death ? &*person.death : nullptr;
  auto event_date = [](const Event* ev) -> std::optional<std::string> {
    if (!ev || !ev->date) return std::nullopt;
    std::string n = note_date_text(*ev->date);
    if (n.empty()) return std::nullopt;
    return n;
  };
  auto event_place = [](const Event* ev) -> std::optional<std::string> {
    if (!ev || !ev->place) return std::nullopt;
    return format_place_link(*ev->place);
  };

  yaml::Emitter e;
  e.begin_mapping();
  write_note_type_field(e, NoteType::Person);
  write_text_list(e, "aliases", collect_note_aliases(title, person.aliases));
  auto born = event_date(birth);
  auto died = event_date(death);
  auto birthplace = event_place(birth);
  auto deathplace = event_place(death);
  if (birth && !born && !birthplace) {
    // Nothing else would bring this birth back when the note is read: keep
    // it with an empty date rather than lose it.
    auto blank = [](const std::optional<std::string>& t) { return !t || text::is_blank(*t); };
    bool details = std::any_of(kEventTextKeys.begin(), kEventTextKeys.end(),
                               [&](const EventTextKey& t) { return !blank(birth->texts().*t.member); }) ||
                   !birth->sources.empty() || birth->highlight;
    if (!details) born = std::string();
  }
  optional_key(e, "born", born);
  optional_key(e, "birthplace", birthplace);
  optional_key(e, "died", died);
  optional_key(e, "deathplace", deathplace);
  // A death whose date and place are both unknown still needs a key, or it
  // would be lost at the next read.
  true_key(e, "deceased", death && !died && !deathplace);
  // The texts of the birth and the death: both notes, then the others of
  // each in table order, the birth's cause last, as notes have them.
  auto life_text = [&](const Event* ev, std::string_view key, std::optional<std::string> EventTexts::*member) {
    if (ev) optional_key(e, key, ev->texts().*member);
  };
  constexpr const EventTextKey& note = kEventTextKeys[0];
  constexpr const EventTextKey& cause = kEventTextKeys[1];
  static_assert(note.key == "note" && cause.key == "cause");
  life_text(birth, note.born_key, note.member);
  life_text(death, note.died_key, note.member);
  for (const auto& t : kEventTextKeys)
    if (&t != &note && &t != &cause) life_text(birth, t.born_key, t.member);
  for (const auto& t : kEventTextKeys)
    if (&t != &note) life_text(death, t.died_key, t.member);
  life_text(birth, cause.born_key, cause.member);
  optional_key(e, "given", person.name.given);
  optional_key(e, "maiden_name", person.name.maiden);
  optional_key(e, "married_name", person.name.surname);
  optional_key(e, "nickname", person.name.nickname);
  optional_key(e, "name_prefix", person.name.prefix);
  optional_key(e, "name_suffix", person.name.suffix);
  optional_key(e, "surname_prefix", person.name.surname_prefix);
  e.text("sex");
  e.text(person.sex == Sex::Male ? "male" : person.sex == Sex::Female ? "female" : "unknown");

  std::optional<std::string> simple[4];  // occupation, religion, education, nationality
  std::vector<EventFm> facts;
  // A note reads the simple keys first, in slot order, then the facts: an
  // attribute takes its simple key only where that keeps the list's order.
  int last_slot = -1;
  for (const auto& a : person.attributes) {
    int slot = a.kind == AttributeKind::Occupation       ? 0
               : a.kind == AttributeKind::Religion       ? 1
               : a.kind == AttributeKind::Education      ? 2
               : a.kind == AttributeKind::NationalOrigin ? 3
                                                         : -1;
    if (slot > last_slot && facts.empty() && simple_attribute(a)) {
      simple[slot] = std::string(text::trim(*a.value));
      last_slot = slot;
    } else {
      facts.push_back(fact_to_front_matter(a, source_titles));
    }
  }
  optional_key(e, "occupation", simple[0]);
  optional_key(e, "religion", simple[1]);
  optional_key(e, "education", simple[2]);
  optional_key(e, "nationality", simple[3]);
  write_link_groups(e, "parents", lists.parents);
  write_link_groups(e, "adoptive_parents", lists.adoptive_parents);
  write_link_groups(e, "step_parents", lists.step_parents);
  write_link_groups(e, "foster_parents", lists.foster_parents);
  // The parents' own kinds, with those the note named that matched no
  // parent when it was read (kept as written).
  CustomFields custom = person.custom_fields;
  if (!lists.parent_kinds.empty()) {
    e.text(kParentKindsKey);
    e.begin_mapping();
    for (const auto& [link, word] : lists.parent_kinds) {
      e.text(link);
      e.text(word);
    }
    if (auto kept = custom.find(std::string(kParentKindsKey)); kept != custom.end()) {
      if (const YamlValue::Mapping* entries = kept->second.as_mapping()) {
        for (const auto& [link, value] : *entries) {
          e.text(link);
          fm::emit_value(e, value);
        }
        custom.erase(kept);
      }
    }
    e.end_mapping();
  }
  if (!lists.marriages.empty()) write_marriage_entries(e, "marriages", lists.marriages);
  if (!lists.remarriages.empty()) write_marriage_entries(e, "remarriages", lists.remarriages);
  write_text_list(e, "parent_unions", lists.parent_unions);
  if (!lists.parent_union_details.empty())
    write_marriage_entries(e, "unknown_parents", lists.parent_union_details);
  if (!person.relations.empty()) {
    std::vector<RelationFm> relations;
    for (const auto& r : person.relations) {
      RelationFm fm;
      fm.kind = trim_to_option(r.kind);
      // The note's own link while the relation keeps it; else the person's
      // link text, or the unresolved target as a plain link.
      if (!r.link.empty()) {
        fm.person = r.link;
      } else if (auto link = lists.person_links.find(r.target); link != lists.person_links.end()) {
        fm.person = link->second;
      } else {
        fm.person = format_wikilink(Wikilink{r.target, {}, {}});
      }
      fm.note = trim_to_option(r.note);
      fm.custom_fields = r.custom_fields;
      relations.push_back(std::move(fm));
    }
    write_relation_entries(e, relations);
  }
  optional_key(e, "restriction", person.restriction);
  true_key(e, "research", person.research);
  true_key(e, "no_descendants", person.no_descendants);
  write_text_list(e, "tags", person.tags());
  write_text_list(e, "media", person.media);
  if (!person.photo_tags().empty()) {
    std::vector<PhotoTagFm> tags;
    for (const auto& t : person.photo_tags()) tags.push_back(PhotoTagFm{t.photo, t.x, t.y, t.w, t.h, t.custom_fields});
    write_photo_tag_entries(e, tags);
  }
  if (!person.events.empty()) {
    std::vector<EventFm> events;
    for (const auto& ev : person.events) events.push_back(event_to_front_matter(ev, source_titles, lists.person_links));
    write_event_entry(e, "events", events);
  }
  if (!facts.empty()) write_event_entry(e, "facts", facts);
  auto cites = [&](std::string_view key, const std::vector<SourceCitation>& list) {
    if (list.empty()) return;
    write_citation_entries(e, key, citations_to_front_matter(list, source_titles));
  };
  cites("sources", person.sources);
  if (birth) cites("born_sources", birth->sources);
  if (death) cites("died_sources", death->sources);
  if (birth && birth->no_evidence) {
    e.text("born_no_evidence");
    fm::emit_value(e, explained_gap_to_yaml(*birth->no_evidence));
  }
  if (death && death->no_evidence) {
    e.text("died_no_evidence");
    fm::emit_value(e, explained_gap_to_yaml(*death->no_evidence));
  }
  true_key(e, "born_highlight", birth && birth->highlight);
  true_key(e, "died_highlight", death && death->highlight);
  e.text("gedcom_id");
  e.text(person.id);
  if (birth && birth->no_evidence) custom.erase("born_no_evidence");
  if (death && death->no_evidence) custom.erase("died_no_evidence");
  // A highlight key is written from the event's flag; a custom value under
  // the same key (one that was not a boolean) is dropped only when the flag
  // is written in its place, so that it is never lost.
  if (birth && birth->highlight) custom.erase("born_highlight");
  if (death && death->highlight) custom.erase("died_highlight");
  fm::emit_custom_fields(e, custom);
  e.end_mapping();

  auto yaml_text = finish_front_matter(e);
  if (!yaml_text) return std::unexpected(yaml_text.error());
  return frame_note(*yaml_text, person.notes.value_or(""));
}

namespace {

// The person a note's text reads as, with the links it writes to its
// relatives (the family graph is made from those), or nothing when it does
// not read.
using PersonReading = std::pair<Person, PersonNoteLinks>;
std::optional<PersonReading> person_of_note_text(std::string_view note) {
  const auto block = split_front_matter(note);
  if (!block) return std::nullopt;
  auto fm = read_person_front_matter(front_matter_yaml_of_block(note, *block));
  if (!fm) return std::nullopt;
  return person_from_front_matter(std::move(*fm), note_body_after_block(note, *block));
}

bool same_reading(const PersonReading& a, const PersonReading& b) {
  const PersonNoteLinks &x = a.second, &y = b.second;
  return a.first == b.first && x.parents == y.parents && x.adoptive_parents == y.adoptive_parents &&
         x.step_parents == y.step_parents && x.foster_parents == y.foster_parents && x.marriages == y.marriages &&
         x.parent_unions == y.parent_unions && x.parent_union_details == y.parent_union_details;
}

}  // namespace

NoteWriteResult write_person_note(const Person& person, std::string_view title, const PersonRelationLists& lists,
                                  const SourceLinkNames& source_titles, const std::filesystem::path& vault_root,
                                  bool skip_flush, std::string_view note_path) {
  auto text = render_person_note(person, title, lists, source_titles);
  if (!text) return std::unexpected(text.error());
  const std::filesystem::path path = vault_root / std::filesystem::path(std::string(note_path));
  // Only a note that changes is read for its own list order: most writes
  // of a large vault find their bytes as they are.
  if (auto current = platform::read_file_bytes(path); current && *current != *text) {
    PersonRelationLists ordered = lists;
    keep_note_list_order(ordered, *current);
    if (ordered != lists) {
      text = render_person_note(person, title, ordered, source_titles);
      if (!text) return std::unexpected(text.error());
    }
  }
  // The reader trims most texts: a text the file pads reads as the written
  // one and keeps its bytes.
  std::optional<std::optional<PersonReading>> written;
  const auto reads_as_written = [&](std::string_view note) {
    if (!written) written = person_of_note_text(*text);
    const std::optional<PersonReading> candidate = person_of_note_text(note);
    return *written && candidate && same_reading(*candidate, **written);
  };
  return write_note_keeping_layout(path, *text, skip_flush, reads_as_written);
}

}  // namespace corvane
