/*
 * Turns a parsed front matter record into a Person and its still unresolved links, moving texts
 * and lists out of the record as it goes. The person builder hands the links over first, then
 * makes birth and death from their flat keys, then attributes, events, citations, relations and
 * the name. The take_ helpers fill an element already placed in its list and return false when the
 * entry lacks what it needs, and the caller then removes the element. Values that cannot be read
 * as a gap or a highlight flag go to custom fields, so the person's custom fields are stored near
 * the end.
 */
#include "notes/person_build.hpp"

#include <algorithm>

#include "notes/frontmatter_out.hpp"
#include "model/names.hpp"
#include "notes/links.hpp"
#include "notes/source_frontmatter.hpp"
#include "wikilink.hpp"
#include "text.hpp"

namespace corvane {

namespace {

// take_trimmed of a text that is there.
std::optional<std::string> take_present_trimmed(std::optional<std::string>& value) {
  std::string_view t = text::trim(*value);
  if (t.empty()) return std::nullopt;
  // Equal sizes mean trimming cut nothing, so the string can be moved whole. Otherwise `t` views
  // part of it and is copied. After a move the optional still holds a string, but its text is
  // gone, so a caller must not read it again.
  if (t.size() == value->size()) return std::move(value);
  return std::string(t);
}

// trim_to_option of a text that is not read again: moved when there is
// nothing to trim. Most texts are absent: those are settled in place.
inline std::optional<std::string> take_trimmed(std::optional<std::string>& value) {
  if (!value) return std::nullopt;
  return take_present_trimmed(value);
}

// The readings of an entry that is not read again (its texts are moved),
// into a default-made `c`; false when the entry gives none.
bool take_citation(CitationFm& entry, SourceCitation& c) {
  // The source is settled before anything is moved, so a rejected entry keeps its texts. An absent
  // source is passed as an empty view, which names no target and gives false.
  if (!set_citation_source(entry.source ? text::trim(*entry.source) : std::string_view(), c)) return false;
  if (entry.certainty) c.certainty = certainty_from_word(text::trim(*entry.certainty));
  c.page = take_trimmed(entry.page);
  c.note = take_trimmed(entry.note);
  c.data_date = take_trimmed(entry.date);
  c.text = take_trimmed(entry.text);
  c.event = take_trimmed(entry.event);
  c.role = take_trimmed(entry.role);
  c.custom_fields = std::move(entry.custom_fields);
  return true;
}

std::vector<SourceCitation> take_citations(std::vector<CitationFm>& entries) {
  std::vector<SourceCitation> out;
  if (entries.empty()) return out;
  out.reserve(entries.size());
  // The citation is built in its final place and popped again when the entry names no source. The
  // rest keep their order.
  for (auto& e : entries)
    if (!take_citation(e, out.emplace_back(fm::DefaultMade{}))) out.pop_back();
  return out;
}

// The fields an event or fact entry shares, taken into `f`.
void take_event_fields(EventFm& entry, EventFields& f) {
  f.custom_fields = std::move(entry.custom_fields);
  // Must come after the custom fields are moved in: a value that is not a gap is put into
  // `f.custom_fields` under "no_evidence", and a later assignment of the whole map would wipe it
  // out.
  f.no_evidence = parse_no_evidence_value(std::move(entry.no_evidence), f.custom_fields);
  f.date = take_trimmed(entry.date);
  if (entry.place) f.place = PlaceRef::parse(*entry.place);
  f.value = take_trimmed(entry.value);
  EventTexts texts;
  for_each_event_text([&](const EventTextKey& t, std::size_t) { texts.*t.member = take_trimmed(entry.*t.member); });
  f.set_texts(std::move(texts));
  f.sources = take_citations(entry.sources);
}

// As take_citation, for an event entry.
bool take_event(EventFm& entry, Event& ev) {
  auto kind_text = take_trimmed(entry.kind);
  if (!kind_text) return false;
  std::optional<std::string> own_kind_text;
  // A known word sets the kind and leaves event_type to the entry's `type`. An unknown word such
  // as "regatta" gives Other with event_type "regatta", and the entry's `type` is not consulted.
  if (auto k = event_kind_from_word(*kind_text)) {
    ev.kind = *k;
  } else {
    ev.kind = EventKind::Other;
    own_kind_text = std::move(kind_text);
  }
  ev.event_type = own_kind_text ? std::move(own_kind_text) : take_trimmed(entry.type);
  take_event_fields(entry, ev);
  for (const auto& w : entry.with) {
    // A participant whose link has an empty target is skipped, without rejecting the event.
    auto target = parse_wikilink(w).target;
    if (!target.empty()) ev.participants.emplace_back(target);
  }
  ev.highlight = entry.highlight.value_or(false);
  return true;
}

// yaml_string_list of a value that is not read again: a list of texts
// gives its texts moved; every other value is read by yaml_string_list.
std::vector<std::string> take_string_list(std::optional<YamlValue>& value) {
  if (value && !value->tag) {
    if (auto* items = std::get_if<YamlValue::Sequence>(&value->data)) {
      // All items are checked before the first is moved, so a list with a tagged or non-text item
      // reaches yaml_string_list intact. An empty list passes the check and gives an empty result.
      bool texts = std::all_of(items->begin(), items->end(),
                               [](const YamlValue& item) { return !item.tag && item.is_string(); });
      if (texts) {
        std::vector<std::string> out;
        out.reserve(items->size());
        for (auto& item : *items) {
          auto& text = std::get<std::string>(item.data);
          std::string_view trimmed = text::trim(text);
          if (trimmed.empty()) continue;
          if (trimmed.size() == text.size())
            out.push_back(std::move(text));
          else
            out.emplace_back(trimmed);
        }
        return out;
      }
    }
  }
  return yaml_string_list(value);
}

}  // namespace

std::optional<SearchOutcome> parse_gap_reason(std::string_view raw) {
  std::string word(text::trim(raw));
  for (char& c : word)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return search_outcome_from_word(word);
}

// All or nothing: a tag, an unknown key, an unknown reason word or a missing reason gives the
// whole value back, so the caller can keep it as written. The mapping {reason: destroyed, note: "
// fire "} gives a gap with the outcome for "destroyed" and the note "fire"; the plain text
// "destroyed" gives the same outcome without a note.
std::variant<NoEvidence, YamlValue> parse_explained_gap(YamlValue value) {
  if (value.tag) return value;
  if (const auto* s = value.as_string()) {
    if (auto reason = parse_gap_reason(*s)) return NoEvidence{std::nullopt, *reason};
    return value;
  }
  if (const auto* m = value.as_mapping()) {
    std::optional<SearchOutcome> reason;
    std::optional<std::string> note;
    for (const auto& [k, v] : *m) {
      const YamlValue& inner = v;  // tags inside are looked through
      if (k == "reason") {
        if (const auto* s = inner.as_string()) reason = parse_gap_reason(*s);
        if (!reason) return value;
      } else if (k == "note") {
        if (const auto* s = inner.as_string()) note = text::unless_blank(std::string(text::trim(*s)));
      } else {
        return value;
      }
    }
    // A mapping that holds just a note, or nothing, is not a gap.
    if (!reason) return value;
    return NoEvidence{std::move(note), *reason};
  }
  return value;
}

std::optional<NoEvidence> parse_no_evidence_value(std::optional<YamlValue> value, CustomFields& custom_fields) {
  if (!value) return std::nullopt;
  auto parsed = parse_explained_gap(std::move(*value));
  if (auto* gap = std::get_if<NoEvidence>(&parsed)) return *gap;
  custom_fields.insert_or_assign("no_evidence", std::move(std::get<YamlValue>(parsed)));
  return std::nullopt;
}

std::optional<SourceCitation> citation_from_front_matter(CitationFm entry) {
  SourceCitation c;
  if (!take_citation(entry, c)) return std::nullopt;
  return c;
}

std::vector<SourceCitation> citations_from_front_matter(std::vector<CitationFm> entries) {
  return take_citations(entries);
}

std::optional<Event> event_from_front_matter(EventFm entry) {
  Event ev;
  if (!take_event(entry, ev)) return std::nullopt;
  return ev;
}

namespace {

// The flat keys of one life event, mostly as references into the front matter, which
// build_life_event moves from. It is filled by position, so the member order must match the braced
// lists in person_from_front_matter.
struct LifeEventKeys {
  std::optional<std::string>& date;
  std::optional<std::string>& place;
  EventTexts texts;
  std::vector<CitationFm>& sources;
  std::optional<YamlValue>& no_evidence;
  std::optional<YamlValue>& highlight;
  const char* gap_key;
  const char* highlight_key;
};

// The event into `ev`, which holds none yet.
void build_life_event(EventKind kind, LifeEventKeys k, bool deceased, CustomFields& person_custom,
                      OptionalEvent& ev) {
  // Makes the event on first need and leaves an existing one alone, so a person with no birth or
  // death details keeps the optional empty.
  auto make = [&] {
    if (!ev) {
      ev.emplace(fm::DefaultMade{});
      ev->kind = kind;
    }
  };
  std::optional<PlaceRef> place = k.place ? PlaceRef::parse(*k.place) : std::nullopt;
  if (k.date) {
    make();
    ev->date = std::move(k.date);
    ev->place = std::move(place);
  } else if (place) {
    make();
    ev->place = std::move(place);
  }
  // `deceased` alone gives a death event without details. This has to precede the gap and
  // highlight steps, which attach to a death event but do not make one.
  if (kind == EventKind::Death && !ev && deceased) make();
  // Blank texts are none; the event holds no texts yet.
  for_each_event_text([&](const EventTextKey& t, std::size_t) {
    auto& text = k.texts.*t.member;
    if (text && text::is_blank(*text)) text.reset();
  });
  if (k.texts.any_text()) {
    make();
    ev->set_texts(std::move(k.texts));
  }
  auto sources = take_citations(k.sources);
  if (!sources.empty()) {
    make();
    ev->sources = std::move(sources);
  }
  // A gap does not make an event. With `died_no_evidence: destroyed` and no other death key, it is
  // written back as YAML into the person's custom fields under "died_no_evidence"; with `deceased:
  // true` as well, it sits on the death event. A value that is not a gap goes to the custom fields
  // even when there is an event.
  if (k.no_evidence) {
    auto parsed = parse_explained_gap(std::move(*k.no_evidence));
    if (auto* gap = std::get_if<NoEvidence>(&parsed)) {
      if (ev) {
        ev->no_evidence = *gap;
      } else {
        person_custom.insert_or_assign(k.gap_key, explained_gap_to_yaml(*gap));
      }
    } else {
      person_custom.insert_or_assign(k.gap_key, std::move(std::get<YamlValue>(parsed)));
    }
  }
  // A true flag makes a birth event when there is none, while for a death without an event it
  // stays a custom field. A plain false stores nothing. A tagged or non-boolean value is kept
  // under its key unchanged.
  if (k.highlight) {
    const bool* b = k.highlight->tag ? nullptr : k.highlight->as_bool();
    if (b && *b) {
      if (kind == EventKind::Birth) {
        make();
        ev->highlight = true;
      } else if (ev) {
        ev->highlight = true;
      } else {
        person_custom.insert_or_assign(k.highlight_key, YamlValue::boolean(true));
      }
    } else if (!b) {
      person_custom.insert_or_assign(k.highlight_key, std::move(*k.highlight));
    }
  }
}

}  // namespace

bool set_citation_source(std::string_view source, SourceCitation& c) {
  WikilinkView link = parse_wikilink(source);
  if (link.target.empty()) return false;
  if (const std::optional<std::string_view> id = citation_source_id(link.target)) {
    c.target.emplace<SourceId>().value.assign(*id);
    if (link.alias && !link.alias->empty()) c.display.emplace(*link.alias);
  } else {
    // Keeps the source as written, not just the link target, so brackets and an alias stay in the
    // text.
    c.target.emplace<std::string>(source);
  }
  return true;
}

void set_surname_and_maiden(PersonName& name, std::optional<std::string> married, std::optional<std::string> older,
                            std::optional<std::string> maiden) {
  // The order here is the index order of choose_surname_and_maiden: 0 married, 1 surname, 2
  // maiden. Married "Berg" with surname "Holm" gives {0, 1}: surname Berg, maiden name Holm.
  // Surname "Holm" alone gives {none, 1}, so it becomes the maiden name and `name.surname` is left
  // unset. The two indices never coincide, so no text is moved twice.
  std::optional<std::string>* given[] = {&married, &older, &maiden};
  const SurnameChoice choice = choose_surname_and_maiden(married.has_value(), older.has_value(), maiden.has_value());
  if (choice.surname != SurnameChoice::kNone) name.surname = std::move(*given[choice.surname]);
  if (choice.maiden != SurnameChoice::kNone) name.maiden = std::move(*given[choice.maiden]);
}

std::pair<Person, PersonNoteLinks> person_from_front_matter(PersonFrontmatter&& fm, std::optional<std::string> body) {
  std::pair<Person, PersonNoteLinks> out;
  person_from_front_matter(std::move(fm), std::move(body), out.first, out.second);
  return out;
}

void person_from_front_matter(PersonFrontmatter&& fm, std::optional<std::string> body, Person& p,
                              PersonNoteLinks& links) {
  // Held in a local because both life events may add keys to it; it moves into the person after
  // they are built.
  CustomFields custom = std::move(fm.custom_fields);
  custom.erase("type");

  links.parents = std::move(fm.parents);
  links.adoptive_parents = std::move(fm.adoptive_parents);
  links.step_parents = std::move(fm.step_parents);
  links.foster_parents = std::move(fm.foster_parents);
  links.parent_unions = std::move(fm.parent_unions);
  links.parent_union_details = std::move(fm.parent_union_details);
  links.marriages = std::move(fm.marriages);
  if (!fm.remarriages.empty()) {
    links.marriages.reserve(links.marriages.size() + fm.remarriages.size());
    for (auto& m : fm.remarriages) links.marriages.push_back(std::move(m));
  }

  build_life_event(EventKind::Birth,
                   {fm.born, fm.birthplace, take_life_texts(fm, kBornTextMembers), fm.born_sources, fm.born_no_evidence, fm.born_highlight,
                    "born_no_evidence", "born_highlight"},
                   false, custom, p.birth);
  build_life_event(EventKind::Death,
                   {fm.died, fm.deathplace, take_life_texts(fm, kDiedTextMembers), fm.died_sources, fm.died_no_evidence, fm.died_highlight,
                    "died_no_evidence", "died_highlight"},
                   fm.deceased.value_or(false), custom, p.death);

  // The table order is the order of these attributes in the person, ahead of those from `facts`.
  const std::pair<std::optional<std::string>*, AttributeKind> simple[] = {
      {&fm.occupation, AttributeKind::Occupation},
      {&fm.religion, AttributeKind::Religion},
      {&fm.education, AttributeKind::Education},
      {&fm.nationality, AttributeKind::NationalOrigin},
  };
  // An upper bound for the reserve: blank values and facts without a kind are counted here but add
  // no attribute.
  std::size_t attributes = fm.facts.size();
  for (auto [value, kind] : simple) attributes += value->has_value();
  if (attributes) p.attributes.reserve(attributes);
  for (auto [value, kind] : simple) {
    if (auto v = take_trimmed(*value)) {
      Attribute& a = p.attributes.emplace_back(fm::DefaultMade{});
      a.kind = kind;
      a.value = std::move(v);
    }
  }
  for (auto& f : fm.facts) {
    auto word = take_trimmed(f.kind);
    if (!word) continue;
    Attribute& a = p.attributes.emplace_back(fm::DefaultMade{});
    // As for events, an unknown word becomes the attribute's own type under Other.
    if (auto k = attribute_kind_from_word(*word)) {
      a.kind = *k;
      a.attribute_type = take_trimmed(f.type);
    } else {
      a.kind = AttributeKind::Other;
      a.attribute_type = std::move(word);
    }
    take_event_fields(f, a);
    // Has to follow take_event_fields, which replaces the attribute's custom fields as a whole. An
    // explicit false is stored too, unlike an absent flag.
    if (f.highlight) a.custom_fields.insert_or_assign("highlight", YamlValue::boolean(*f.highlight));
  }
  if (!fm.events.empty()) p.events.reserve(fm.events.size());
  for (auto& e : fm.events)
    if (!take_event(e, p.events.emplace_back(fm::DefaultMade{}))) p.events.pop_back();
  p.sources = take_citations(fm.sources);
  if (!fm.relations.empty()) p.relations.reserve(fm.relations.size());
  for (auto& r : fm.relations) {
    auto kind = take_trimmed(r.kind);
    if (!kind || !r.person) continue;
    // `target` views the text of `r.person`, so it is copied into the relation before that text is
    // moved into `rel.link`.
    auto target = parse_wikilink(*r.person).target;
    if (target.empty()) continue;
    Relation rel;
    rel.kind = std::move(*kind);
    rel.target = std::string(target);
    rel.note = take_trimmed(r.note);
    rel.custom_fields = std::move(r.custom_fields);
    rel.link = std::move(*r.person);
    p.relations.push_back(std::move(rel));
  }

  // Trimmed first so that a blank key counts as not given when the surname and maiden name are
  // chosen.
  auto married = take_trimmed(fm.married_name);
  auto older = take_trimmed(fm.surname);
  auto maiden = take_trimmed(fm.maiden_name);
  set_surname_and_maiden(p.name, std::move(married), std::move(older), std::move(maiden));
  // Needs the chosen names and runs before `fm.given` is moved. The maiden name stands in when no
  // surname was set: given "Anna" with just the surname key "Holm" is still joined from Anna and
  // Holm.
  p.name.full = join_name_parts(fm.given, p.name.surname ? p.name.surname : p.name.maiden);
  p.name.given = std::move(fm.given);
  p.name.nickname = std::move(fm.nickname);
  p.name.prefix = std::move(fm.name_prefix);
  p.name.suffix = std::move(fm.name_suffix);
  p.name.surname_prefix = std::move(fm.surname_prefix);
  // A block scalar ("sex: >") ends in a line end: the word is the same.
  p.sex = sex_from_word(text::trim(fm.sex));

  if (!fm.photo_tags.empty()) p.photo_tags_mut().reserve(fm.photo_tags.size());
  for (auto& t : fm.photo_tags) {
    PhotoTag tag{std::move(t.photo), t.x, t.y, t.w, t.h, std::move(t.custom_fields)};
    tag.custom_fields.erase("type");
    p.photo_tags_mut().push_back(std::move(tag));
  }
  p.id = std::string(text::trim(fm.gedcom_id));
  p.notes = std::move(body);
  p.set_tags(std::move(fm.tags));
  p.restriction = std::move(fm.restriction);
  p.research = fm.research.value_or(false);
  p.no_descendants = fm.no_descendants.value_or(false);
  p.media = std::move(fm.media);
  p.custom_fields = std::move(custom);
  p.aliases = take_string_list(fm.aliases);
  // Runs last, on a person whose name, custom fields and aliases are already in place.
  take_whole_name_from_title(p);
}

}  // namespace corvane
