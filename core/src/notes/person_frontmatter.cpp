#include "notes/person_frontmatter.hpp"

#include <algorithm>
#include <array>
#include <bitset>

#include "dates/stored_form.hpp"
#include "notes/frontmatter_out.hpp"
#include "wikilink.hpp"
#include "text.hpp"

namespace corvane {

namespace {

constexpr std::array<std::string_view, 53> kMainKeys = {
    "gedcom_id", "aliases", "given", "surname", "maiden_name", "married_name", "nickname", "name_prefix",
    "name_suffix", "surname_prefix", "sex", "born", "birthplace", "died", "deathplace", "deceased", "born_note",
    "died_note", "born_cause", "born_age", "born_agency", "born_address", "died_cause", "died_age", "died_agency",
    "died_address", "occupation", "religion", "education", "nationality", "parents", "adoptive_parents",
    "step_parents", "foster_parents", "marriages", "remarriages", "parent_unions", "relations", "restriction",
    "research", "no_descendants", "tags", "media", "photo_tags", "events", "facts", "sources", "born_sources",
    "died_sources", "born_no_evidence", "died_no_evidence", "born_highlight", "died_highlight"};

// The fields in the order of kMainKeys: the key loop picks a field by its
// index instead of comparing texts.
enum PersonKey : std::size_t {
  kGedcomId, kAliases, kGiven, kSurname, kMaidenName, kMarriedName, kNickname, kNamePrefix, kNameSuffix,
  kSurnamePrefix, kSex, kBorn, kBirthplace, kDied, kDeathplace, kDeceased, kBornNote, kDiedNote, kBornCause,
  kBornAge, kBornAgency, kBornAddress, kDiedCause, kDiedAge, kDiedAgency, kDiedAddress, kOccupation, kReligion,
  kEducation, kNationality, kParents, kAdoptiveParents, kStepParents, kFosterParents, kMarriages, kRemarriages,
  kParentUnions, kRelations, kRestriction, kResearch, kNoDescendants, kTags, kMedia, kPhotoTags, kEvents, kFacts,
  kSources, kBornSources, kDiedSources, kBornNoEvidence, kDiedNoEvidence, kBornHighlight, kDiedHighlight,
  kPersonKeyCount
};
static_assert(kPersonKeyCount == kMainKeys.size());
static_assert(kMainKeys[kGiven] == "given" && kMainKeys[kSurnamePrefix] == "surname_prefix" &&
              kMainKeys[kSex] == "sex" && kMainKeys[kDeceased] == "deceased" &&
              kMainKeys[kDiedAddress] == "died_address" && kMainKeys[kNationality] == "nationality" &&
              kMainKeys[kFosterParents] == "foster_parents" && kMainKeys[kRestriction] == "restriction" &&
              kMainKeys[kPhotoTags] == "photo_tags" && kMainKeys[kDiedSources] == "died_sources" &&
              kMainKeys[kDiedHighlight] == "died_highlight");

// The index of the field a key fills, or nothing for a custom key: the
// keys of one length compared, main keys and their older spellings alike.
constexpr std::optional<std::size_t> person_key_index(std::string_view key) {
  switch (key.size()) {
    case 2:
      if (key == "id") return kGedcomId;
      break;
    case 3:
      if (key == "sex") return kSex;
      break;
    case 4:
      if (key == "born") return kBorn;
      if (key == "died") return kDied;
      if (key == "tags") return kTags;
      break;
    case 5:
      if (key == "facts") return kFacts;
      if (key == "given") return kGiven;
      if (key == "media") return kMedia;
      break;
    case 6:
      if (key == "events") return kEvents;
      break;
    case 7:
      if (key == "aliases") return kAliases;
      if (key == "parents") return kParents;
      if (key == "sources") return kSources;
      if (key == "surname") return kSurname;
      break;
    case 8:
      if (key == "born_age") return kBornAge;
      if (key == "deceased") return kDeceased;
      if (key == "died_age") return kDiedAge;
      if (key == "nickname") return kNickname;
      if (key == "religion") return kReligion;
      if (key == "research") return kResearch;
      break;
    case 9:
      if (key == "born_note") return kBornNote;
      if (key == "died_note") return kDiedNote;
      if (key == "education") return kEducation;
      if (key == "gedcom_id") return kGedcomId;
      if (key == "marriages") return kMarriages;
      if (key == "relations") return kRelations;
      break;
    case 10:
      if (key == "birth_date") return kBorn;
      if (key == "birthplace") return kBirthplace;
      if (key == "born_cause") return kBornCause;
      if (key == "born_place") return kBirthplace;
      if (key == "death_date") return kDied;
      if (key == "deathplace") return kDeathplace;
      if (key == "died_cause") return kDiedCause;
      if (key == "died_place") return kDeathplace;
      if (key == "occupation") return kOccupation;
      if (key == "photo_tags") return kPhotoTags;
      break;
    case 11:
      if (key == "birth_place") return kBirthplace;
      if (key == "born_agency") return kBornAgency;
      if (key == "death_place") return kDeathplace;
      if (key == "died_agency") return kDiedAgency;
      if (key == "maiden_name") return kMaidenName;
      if (key == "name_prefix") return kNamePrefix;
      if (key == "name_suffix") return kNameSuffix;
      if (key == "nationality") return kNationality;
      if (key == "remarriages") return kRemarriages;
      if (key == "restriction") return kRestriction;
      break;
    case 12:
      if (key == "born_address") return kBornAddress;
      if (key == "born_sources") return kBornSources;
      if (key == "died_address") return kDiedAddress;
      if (key == "died_sources") return kDiedSources;
      if (key == "married_name") return kMarriedName;
      if (key == "step_parents") return kStepParents;
      break;
    case 13:
      if (key == "parent_unions") return kParentUnions;
      break;
    case 14:
      if (key == "born_highlight") return kBornHighlight;
      if (key == "died_highlight") return kDiedHighlight;
      if (key == "foster_parents") return kFosterParents;
      if (key == "no_descendants") return kNoDescendants;
      if (key == "surname_prefix") return kSurnamePrefix;
      break;
    case 16:
      if (key == "adoptive_parents") return kAdoptiveParents;
      if (key == "born_no_evidence") return kBornNoEvidence;
      if (key == "died_no_evidence") return kDiedNoEvidence;
      break;
  }
  return std::nullopt;
}

constexpr bool person_key_index_matches_keys() {
  for (std::size_t i = 0; i < kMainKeys.size(); ++i)
    if (person_key_index(kMainKeys[i]) != i) return false;
  return person_key_index("id") == kGedcomId && person_key_index("birth_date") == kBorn &&
         person_key_index("born_place") == kBirthplace && person_key_index("birth_place") == kBirthplace &&
         person_key_index("death_date") == kDied && person_key_index("died_place") == kDeathplace &&
         person_key_index("death_place") == kDeathplace && !person_key_index("type") && !person_key_index("") &&
         !person_key_index("Gedcom_id") && !person_key_index("gedcom_id ");
}
static_assert(person_key_index_matches_keys());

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

// Link groups: a text, a list of texts, or a list of lists of texts.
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
  }

  YamlValue v;
  if (!fm::read_value(w, value, v, error, nullptr, true)) return false;
  auto is_text = [](const YamlValue& x) { return x.is_string() && !x.tag; };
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
    bool lists = std::all_of(seq->begin(), seq->end(), [&](const YamlValue& item) {
      const auto* inner = item.as_sequence();
      return inner && !item.tag && std::all_of(inner->begin(), inner->end(), is_text);
    });
    if (lists) {
      for (const auto& item : *seq) {
        std::vector<std::string> group;
        for (const auto& t : *item.as_sequence()) group.push_back(*t.as_string());
        out.push_back(std::move(group));
      }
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

}  // namespace

std::optional<std::string_view> match_person_front_matter_key(std::string_view key) {
  if (auto index = person_key_index(key)) return kMainKeys[*index];
  return std::nullopt;
}

Result<PersonFrontmatter> read_person_front_matter(std::string_view block) {
  fm::Error error;
  auto document = yaml::parse_document(block, error);
  if (!document) return fail(error.display());
  return read_person_front_matter(*document);
}

Result<PersonFrontmatter> read_person_front_matter(const yaml::Document& document) {
  fm::Error error;
  fm::Walker w(document);
  const fm::Node* root = document.root;
  // The record is read in the place it is returned from.
  Result<PersonFrontmatter> result(std::in_place, fm::DefaultMade{});
  PersonFrontmatter& p = *result;
  // The fields met so far, by index (one per main key).
  std::bitset<kPersonKeyCount> seen;
  fm::CustomCollector custom;
  bool ok = fm::for_each_entry(w, root, "struct PersonFrontmatter", [&](std::string_view key, const fm::Node*,
                                                                       const fm::Node* v, fm::Error& err) {
    auto index = person_key_index(key);
    if (!index) return custom.add(w, key, v, err);
    if (seen.test(*index)) {
      err = fm::duplicate_field(w, root, kMainKeys[*index]);
      return false;
    }
    seen.set(*index);
    switch (static_cast<PersonKey>(*index)) {
      // Optional texts.
      case kGiven: return fm::read_optional_text(w, v, p.given, err);
      case kSurname: return fm::read_optional_text(w, v, p.surname, err);
      case kMaidenName: return fm::read_optional_text(w, v, p.maiden_name, err);
      case kMarriedName: return fm::read_optional_text(w, v, p.married_name, err);
      case kNickname: return fm::read_optional_text(w, v, p.nickname, err);
      case kNamePrefix: return fm::read_optional_text(w, v, p.name_prefix, err);
      case kNameSuffix: return fm::read_optional_text(w, v, p.name_suffix, err);
      case kSurnamePrefix: return fm::read_optional_text(w, v, p.surname_prefix, err);
      case kBorn: return fm::read_optional_text(w, v, p.born, err);
      case kBirthplace: return fm::read_optional_text(w, v, p.birthplace, err);
      case kDied: return fm::read_optional_text(w, v, p.died, err);
      case kDeathplace: return fm::read_optional_text(w, v, p.deathplace, err);
      case kBornNote: return fm::read_optional_text(w, v, p.born_texts.note, err);
      case kDiedNote: return fm::read_optional_text(w, v, p.died_texts.note, err);
      case kBornCause: return fm::read_optional_text(w, v, p.born_texts.cause, err);
      case kBornAge: return fm::read_optional_text(w, v, p.born_texts.age, err);
      case kBornAgency: return fm::read_optional_text(w, v, p.born_texts.agency, err);
      case kBornAddress: return fm::read_optional_text(w, v, p.born_texts.address, err);
      case kDiedCause: return fm::read_optional_text(w, v, p.died_texts.cause, err);
      case kDiedAge: return fm::read_optional_text(w, v, p.died_texts.age, err);
      case kDiedAgency: return fm::read_optional_text(w, v, p.died_texts.agency, err);
      case kDiedAddress: return fm::read_optional_text(w, v, p.died_texts.address, err);
      case kOccupation: return fm::read_optional_text(w, v, p.occupation, err);
      case kReligion: return fm::read_optional_text(w, v, p.religion, err);
      case kEducation: return fm::read_optional_text(w, v, p.education, err);
      case kNationality: return fm::read_optional_text(w, v, p.nationality, err);
      case kRestriction: return fm::read_optional_text(w, v, p.restriction, err);

      case kGedcomId: return fm::read_text(w, v, p.gedcom_id, err);
      case kSex: return fm::read_text(w, v, p.sex, err);
      case kDeceased: return fm::read_flag(w, v, p.deceased, err);
      case kResearch: return fm::read_flag(w, v, p.research, err);
      case kNoDescendants: return fm::read_flag(w, v, p.no_descendants, err);
      case kParents: return read_link_groups(w, v, p.parents, err);
      case kAdoptiveParents: return read_link_groups(w, v, p.adoptive_parents, err);
      case kStepParents: return read_link_groups(w, v, p.step_parents, err);
      case kFosterParents: return read_link_groups(w, v, p.foster_parents, err);
      case kMarriages: return read_marriage_entries(w, v, p.marriages, err);
      case kRemarriages: return read_marriage_entries(w, v, p.remarriages, err);
      case kParentUnions: return fm::read_text_list(w, v, p.parent_unions, err);
      case kTags: return fm::read_text_list(w, v, p.tags, err);
      case kMedia: return fm::read_text_list(w, v, p.media, err);
      case kRelations: return read_relation_entries(w, v, p.relations, err);
      case kPhotoTags: return read_photo_tag_entries(w, v, p.photo_tags, err);
      case kEvents: return read_event_entries(w, v, p.events, err);
      case kFacts: return read_event_entries(w, v, p.facts, err);
      case kSources: return read_citation_entries(w, v, p.sources, err);
      case kBornSources: return read_citation_entries(w, v, p.born_sources, err);
      case kDiedSources: return read_citation_entries(w, v, p.died_sources, err);
      case kAliases: return read_generic(w, v, p.aliases, err);
      case kBornNoEvidence: return read_generic(w, v, p.born_no_evidence, err);
      case kDiedNoEvidence: return read_generic(w, v, p.died_no_evidence, err);
      case kBornHighlight: return read_generic(w, v, p.born_highlight, err);
      case kDiedHighlight: return read_generic(w, v, p.died_highlight, err);
      case kPersonKeyCount: break;
    }
    return read_generic(w, v, p.died_highlight, err);
  }, error);
  if (!ok)
    result = fail(error.display());
  else if (!seen.test(kGedcomId))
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
  return !a.date && !a.place && !a.attribute_type && !a.any_text() && !a.no_evidence && a.sources.empty() &&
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

void optional_key(yaml::Emitter& e, std::string_view key, const std::optional<std::string>& value) {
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

std::variant<std::string, NoteWriteError> render_person_note(const Person& person, std::string_view title,
                                                             const PersonRelationLists& lists,
                                                             const SourceLinkNames& source_titles) {
  const Event* birth = person.birth ? &*person.birth : nullptr;
  const Event* death = person.death ? &*person.death : nullptr;
  auto event_date = [](const Event* ev) -> std::optional<std::string> {
    if (!ev || !ev->date) return std::nullopt;
    std::string n = normalize_date_text(*ev->date);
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
                               [&](const EventTextKey& t) { return !blank(birth->*t.member); }) ||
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
    if (ev) optional_key(e, key, ev->*member);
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
  for (const auto& a : person.attributes) {
    int slot = a.kind == AttributeKind::Occupation       ? 0
               : a.kind == AttributeKind::Religion       ? 1
               : a.kind == AttributeKind::Education      ? 2
               : a.kind == AttributeKind::NationalOrigin ? 3
                                                         : -1;
    if (slot >= 0 && !simple[slot] && simple_attribute(a)) {
      simple[slot] = std::string(text::trim(*a.value));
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
  if (!lists.marriages.empty()) write_marriage_entries(e, "marriages", lists.marriages);
  if (!lists.remarriages.empty()) write_marriage_entries(e, "remarriages", lists.remarriages);
  write_text_list(e, "parent_unions", lists.parent_unions);
  if (!person.relations.empty()) {
    std::vector<RelationFm> relations;
    for (const auto& r : person.relations) {
      RelationFm fm;
      fm.kind = trim_to_option(r.kind);
      auto link = lists.person_links.find(r.target);
      fm.person = link != lists.person_links.end() ? link->second : format_wikilink(Wikilink{r.target, {}, {}});
      fm.note = trim_to_option(r.note);
      fm.custom_fields = r.custom_fields;
      relations.push_back(std::move(fm));
    }
    write_relation_entries(e, relations);
  }
  optional_key(e, "restriction", person.restriction);
  true_key(e, "research", person.research);
  true_key(e, "no_descendants", person.no_descendants);
  write_text_list(e, "tags", person.tags);
  write_text_list(e, "media", person.media);
  if (!person.photo_tags.empty()) {
    std::vector<PhotoTagFm> tags;
    for (const auto& t : person.photo_tags) tags.push_back(PhotoTagFm{t.photo, t.x, t.y, t.w, t.h, t.custom_fields});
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
  CustomFields custom = person.custom_fields;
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
  if (auto* err = std::get_if<NoteWriteError>(&yaml_text)) return *err;
  return frame_note(std::get<std::string>(yaml_text), person.notes.value_or(""));
}

NoteWriteResult write_person_note(const Person& person, std::string_view title, const PersonRelationLists& lists,
                                  const SourceLinkNames& source_titles, const std::filesystem::path& vault_root,
                                  bool skip_flush, std::string_view note_path) {
  auto text = render_person_note(person, title, lists, source_titles);
  if (auto* err = std::get_if<NoteWriteError>(&text)) return {*err};
  return write_note_if_changed(vault_root / std::filesystem::path(std::string(note_path)), std::get<std::string>(text),
                               skip_flush);
}

}  // namespace corvane
