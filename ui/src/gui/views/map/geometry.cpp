/*
 * Turns the family tree and the place index into what the map draws: for each person kept, dated
 * events in world coordinates, and beside them cells, roles, child hosts, marriages and place
 * labels. The build first hands the facts of unions to the partners, then draws the persons in
 * parallel, passing each fact through one shared set of rules and sorting the result. The later
 * steps read the finished draws and store indices into them and into their events, so neither may
 * be reordered or removed after that. Place uses and the year span are worked out on other threads
 * meanwhile.
 */
#include "gui/views/map/geometry.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>

#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/task_group.h>

#include "dates/display.hpp"
#include "dates/stored_form.hpp"
#include "gui/views/map/order.hpp"
#include "gui/views/map/tree_filters.hpp"
#include "i18n/search_key.hpp"
#include "model/birth_order.hpp"
#include "model/family_walks.hpp"
#include "model/kind_labels.hpp"
#include "model/labels.hpp"
#include "model/place_name_key.hpp"
#include "model/snapshot.hpp"
#include "model/year_span.hpp"
#include "places/pack.hpp"
#include "places/place_choices.hpp"
#include "text.hpp"

namespace corvane::ui {

// The form decides first, so a note and an entry with the same text stay two different keys.
bool map_place_key_less(const MapPlaceKey& a, const MapPlaceKey& b) {
  if (a.form != b.form) return a.form < b.form;
  return a.text < b.text;
}

// Multiplies in double and rounds halves away from zero. NaN gives 0 and values outside the 64-bit
// range give its nearest end, because casting them would be undefined. The upper bound is 2^63,
// one more than the largest integer, hence the >= test.
std::int64_t saturating_round(float v, float scale) {
  const double scaled = static_cast<double>(v) * static_cast<double>(scale);
  if (std::isnan(scaled)) return 0;
  const double r = std::round(scaled);
  if (r >= 9.2233720368547758e18) return std::numeric_limits<std::int64_t>::max();
  if (r <= -9.2233720368547758e18) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(r);
}

// Cells are an eighth of a world unit wide: x 2.05 gives 16.4 and 2.06 gives 16.48, both cell 16,
// while 2.07 gives 16.56 and falls into cell 17.
OccupancyCell occupancy_cell_of(float x, float y) { return {saturating_round(x, 8), saturating_round(y, 8)}; }

// A linear projection with longitude -180 at the left edge and latitude 90 at the top. In a world
// of 1000 by 500, latitude 45 and longitude 90 land at x 750, y 125. The sums run in double and
// are narrowed once at the end.
std::pair<float, float> project_to_world(double lat, double lon, float world_w, float world_h) {
  const float x = static_cast<float>((lon + 180.0) / 360.0 * static_cast<double>(world_w));
  const float y = static_cast<float>((90.0 - lat) / 180.0 * static_cast<double>(world_h));
  return {x, y};
}

namespace {

// The key of a date of the year from its month reading: the day only when
// no qualifier leads the date and its month is the date's month.
DateKey date_key_from(std::int32_t year, const DateMonthReading& months) {
  DateKey key{year, months.month, std::nullopt};
  if (const auto& md = months.unqualified_month_day; md && key.month && md->month == *key.month) key.day = md->day;
  return key;
}

}  // namespace

// A date without a readable year has no key, even if a month could be read from it.
std::optional<DateKey> date_key_of(std::string_view date) {
  const std::optional<std::int32_t> year = date_year(date);
  if (!year) return std::nullopt;
  return date_key_from(*year, map_date_month_reading(date));
}

namespace {

// These kinds normally follow a death: they are not marked as afterlife and still get an age.
bool expected_after_death(EventKind k) {
  return k == EventKind::Burial || k == EventKind::Cremation || k == EventKind::Probate;
}
// The wider set that may borrow the month and day of death when its own date is vague. Exhumation
// and reburial belong here, yet still count as afterlife in a later year.
bool post_death_kind(EventKind k) {
  return expected_after_death(k) || k == EventKind::Exhumation || k == EventKind::Reburial;
}
// Breaks ties between facts of the same date: the death itself has step 0, burial, cremation and
// probate follow it, and exhumation and reburial come last.
int after_death_step(EventKind k) {
  if (expected_after_death(k)) return 1;
  if (k == EventKind::Exhumation || k == EventKind::Reburial) return 2;
  return 0;
}

// Whether the death key lies strictly before the fact's key.
bool death_before(const DateKey& death, const DateKey& fact) {
  // A month or day missing on either side leaves the order unproven and gives false: a death in
  // May 1900 is not before a fact dated just 1900.
  if (death.year != fact.year) return death.year < fact.year;
  if (!death.month || !fact.month) return false;
  if (*death.month != *fact.month) return *death.month < *fact.month;
  if (!death.day || !fact.day) return false;
  return *death.day < *fact.day;
}

// Joins the words of a note with single spaces. Both a null pointer and an absent note give none.
std::optional<std::string> note_words(const std::optional<std::string>* note) {
  if (!note || !*note) return std::nullopt;
  // Most notes are ASCII words with single spaces: taken as they are.
  const std::string& text = **note;
  bool plain = !text.empty() && text.front() != ' ' && text.back() != ' ';
  for (std::size_t i = 0; plain && i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // Reading one character ahead stays inside the text, since a plain text does not end in a
    // space. Tabs, line breaks and non-ASCII bytes end the short path and leave the note to the
    // word splitter.
    plain = c >= 0x20 && c < 0x80 && !(c == ' ' && text[i + 1] == ' ');
  }
  if (plain) return text;
  std::string out;
  for (std::string_view word : text::split_white_space(**note)) {
    if (word.empty()) continue;
    if (!out.empty()) out += ' ';
    out += word;
  }
  // A note of nothing but white space counts as no note.
  if (out.empty()) return std::nullopt;
  return out;
}

}  // namespace

// Gathers what the fact rules need to know of one person. The context keeps pointers to the
// selection, the spouses and the places, so these must outlive it.
FactPersonContext fact_context_of(const Person& person, const MapSelection& selection,
                                  const std::set<std::string>& spouses, const Gazetteer& places) {
  FactPersonContext c;
  c.selection = &selection;
  c.spouses = &spouses;
  c.places = &places;
  c.person_id = person.id;
  // Each date is read once: its key here, and its fact later.
  const std::string* birth_date = person.birth && person.birth->date ? &*person.birth->date : nullptr;
  const std::string* death_date = person.death && person.death->date ? &*person.death->date : nullptr;
  if (birth_date)
    if (const std::optional<std::int32_t> year = date_year(*birth_date)) {
      c.birth_months = map_date_month_reading(*birth_date);
      c.birth_key = date_key_from(*year, *c.birth_months);
    }
  if (death_date)
    if (const std::optional<std::int32_t> year = date_year(*death_date)) {
      c.death_months = map_date_month_reading(*death_date);
      c.death_key = date_key_from(*year, *c.death_months);
      // The death year, key and day are set together or not at all. In death_day a 0 stands for an
      // unknown month or day: a death dated just 1900 gives (1900, 0, 0). Its day comes from
      // month_day, not from the unqualified reading that the key uses.
      c.death_year = *year;
      if (const auto& md = c.death_months->month_day)
        c.death_day = std::tuple{*year, md->month, md->day};
      else
        c.death_day = std::tuple{*year, c.death_key->month.value_or(0), std::uint8_t{0}};
    }
  return c;
}

// Appends one placed fact, or nothing when a rule rejects it. The lineage rule comes first because
// it needs neither a date reading nor a place lookup.
void push_drawn_fact(const FactPersonContext& person, OfferedFact fact, std::vector<PlacedFact>& out) {
  const MapSelection& selection = *person.selection;
  const EventKind kind = fact.kind;
  // 1. Lineage rule.
  if (selection.lineage) {
    const bool root = selection.lineage_root && *selection.lineage_root == person.person_id;
    if (!root) {
      // The spouse test precedes the descendant test, so someone who is both follows the spouse
      // rule, which also lets marriages through.
      if (person.spouses && person.spouses->contains(std::string(person.person_id))) {
        if (!selection.full_spouse_route && kind != EventKind::Birth && kind != EventKind::Death &&
            kind != EventKind::Marriage)
          return;
      } else if (!selection.full_descendant_routes && kind != EventKind::Birth && kind != EventKind::Death) {
        return;
      }
    }
  }
  // 2. Date and place.
  if (!fact.date || !*fact.date || !fact.place || !*fact.place) return;
  const std::string& date = **fact.date;
  const std::optional<std::int32_t> year = date_year(date);
  if (!year) return;
  // A place that cannot be located, or has no coordinates, drops the fact, since there is nowhere
  // to draw it.
  const std::optional<LocatedPlace> located = person.places->locate_ref(**fact.place);
  if (!located || !located->coord) return;
  // 3. Afterlife.
  const bool after_death = person.death_year && *person.death_year < *year;
  // Only years are compared: with a death in 1900, a residence of 1901 is dropped here and one of
  // 1900 stays. Without a lineage the later fact is kept and marked as afterlife instead.
  if (!selection.afterlife && selection.lineage && after_death && !expected_after_death(kind)) return;
  const bool afterlife = after_death && !expected_after_death(kind);
  // The date's month and day, read once (or by the caller already).
  const DateMonthReading months = fact.months ? *fact.months : map_date_month_reading(date);
  const std::optional<std::uint8_t>& month = months.month;
  const std::optional<DateMonthDay>& month_day = months.month_day;
  // 4. Age.
  std::optional<std::int32_t> age;
  // An age needs a known birth. Facts in years after the death get one only if their kind is
  // expected then.
  if (person.birth_key &&
      (!person.death_key || (person.death_year && *person.death_year >= *year) || expected_after_death(kind))) {
    const DateKey key = date_key_from(*year, months);
    // A fact later than the death takes the age at death. Born in June 1850, died in March 1900,
    // buried in July 1900: the effective month is 3, before 6, so b is 1 and the age is 49, not
    // 50.
    const DateKey& effective = person.death_key && death_before(*person.death_key, key) ? *person.death_key : key;
    const DateKey& birth = *person.birth_key;
    int b = 0;
    if (effective.month && birth.month) {
      if (*effective.month < *birth.month) b = 1;
      else if (*effective.month == *birth.month && effective.day && birth.day && *effective.day < *birth.day) b = 1;
    }
    // The 64-bit subtraction cannot overflow on extreme years. A fact before the birth gives a
    // negative value and so no age.
    const std::int64_t value = static_cast<std::int64_t>(effective.year) - birth.year - b;
    if (value >= 0 && value <= std::numeric_limits<std::int32_t>::max()) age = static_cast<std::int32_t>(value);
  }
  // 5. Month and day.
  MonthDay at;
  if (month_day) {
    at = {month_day->month, month_day->day};
  } else if (month) {
    // A fact known only to the month takes the day of a death in that same month. With a death on
    // 12 March, a burial dated just March gets day 12 and sorts after the death by its step; with
    // day 0 it would come before it.
    const std::uint8_t m = *month;
    at = {m, 0};
    if (person.death_day && std::get<0>(*person.death_day) == *year && std::get<1>(*person.death_day) == m &&
        post_death_kind(kind))
      at.day = std::get<2>(*person.death_day);
  } else if (person.death_day && post_death_kind(kind) && std::get<0>(*person.death_day) == *year) {
    const std::uint8_t dm = std::get<1>(*person.death_day);
    // With only the year known, the fact moves to the month after the death: a death on 12 March
    // gives month 4, day 0. A December death has no later month in the year, so month and day of
    // death are used; an unknown month stays 0.
    if (dm >= 1 && dm <= 11) at = {static_cast<std::uint8_t>(dm + 1), 0};
    else at = {dm, std::get<2>(*person.death_day)};
  }
  // 7. The pair.
  PlacedFact placed;
  DrawEvent& e = placed.event;
  e.year = *year;
  e.kind = kind;
  e.event_type = std::move(fact.event_type);
  e.place_raw = (**fact.place).text;
  // The form is part of the key, so later lookups of labels and names must build it with the same
  // distinction.
  if (is_place_note_id(located->id))
    e.place = MapPlaceKey{MapPlaceKey::Form::Note, located->id};
  else
    e.place = MapPlaceKey{MapPlaceKey::Form::Entry, located->id};
  e.shared_with = std::move(fact.shared_with);
  e.at = at;
  e.date = date;
  e.note = note_words(fact.note);
  e.is_key_stop = fact.key_stop;
  e.afterlife = afterlife;
  e.age = age;
  placed.lat = located->coord->lat;
  placed.lon = located->coord->lon;
  out.push_back(std::move(placed));
}

// An unknown month or day is 0 and therefore sorts ahead of the known ones in its year or month.
bool fact_order(const PlacedFact& a, const PlacedFact& b) {
  const DrawEvent& x = a.event;
  const DrawEvent& y = b.event;
  return std::tuple{x.year, x.at.month, x.at.day, after_death_step(x.kind)} <
         std::tuple{y.year, y.at.month, y.at.day, after_death_step(y.kind)};
}

// The sort must be stable: facts that tie on date and step keep the order in which they were
// offered.
void sort_by_fact_order(std::vector<PlacedFact>& facts) { std::stable_sort(facts.begin(), facts.end(), fact_order); }

namespace {

// A union's fact waiting for the person who receives it.
struct UnionFact {
  // Points into the tree, which must stay unchanged until the persons are drawn.
  const Event* event = nullptr;
  std::vector<std::string> shared;
};

// A marriage whose place is looked up only in step 15. The place pointer refers to the event in
// the tree, and month 0 means unknown.
struct PendingMarriage {
  std::string p1;
  std::string p2;
  std::int32_t year = 0;
  std::uint8_t month = 0;
  const std::optional<PlaceRef>* place = nullptr;
};

// Adds in 64 bits and clamps to the 32-bit range, so a year near either end does not wrap round.
std::int32_t saturating_add(std::int32_t a, std::int64_t b) {
  const std::int64_t s = static_cast<std::int64_t>(a) + b;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(s, std::numeric_limits<std::int32_t>::min(),
                                                            std::numeric_limits<std::int32_t>::max()));
}

// The views refer to the given strings and are valid only while that vector lives unchanged.
std::vector<std::string_view> views_of(const std::vector<std::string>& texts) {
  return {texts.begin(), texts.end()};
}

}  // namespace

// The tree and the places must be set. The current year and the admin names may be absent and then
// come from the system and the installed place pack.
MapGeometry build_map_geometry(const MapGeometryInput& input, const MapSelection& selection) {
  const FamilyTree& tree = *input.tree;
  const Gazetteer& places = *input.places;
  MapGeometry g;
  g.selection = selection;
  g.places_rev = input.places_rev;
  g.world_w = input.world_w;
  g.world_h = input.world_h;
  const bool with_lineage = selection.lineage.has_value();
  // An empty map to refer to, so the later steps can use the lineage without testing for it each
  // time.
  static const LineageMap kNoLineage;
  const LineageMap& lineage = selection.lineage ? *selection.lineage : kNoLineage;

  // 1-2. Marriages and the facts of unions, unions in id order.
  std::vector<const Family*> families;
  families.reserve(tree.families.size());
  for (const auto& [id, f] : tree.families) families.push_back(&f);
  // Sorting by id fixes the order of the marriages and of each person's union facts, whatever
  // order the tree's map yields.
  std::sort(families.begin(), families.end(), [](const Family* a, const Family* b) { return a->id < b->id; });
  std::vector<PendingMarriage> marriages;
  std::unordered_map<std::string, std::vector<UnionFact>> union_facts;
  for (const Family* f : families) {
    bool first_marriage = true;
    for (const Event& e : f->events) {
      // Only the first marriage event of a union can become a marriage line. It uses up the turn
      // even when its date or a partner is missing, so a later one does not step in. This runs
      // before the place test because a marriage without a place is still recorded.
      if (e.kind == EventKind::Marriage && first_marriage) {
        first_marriage = false;
        if (e.date && f->partner1 && f->partner2)
          if (auto year = date_year(*e.date)) {
            const DateMonthReading months = map_date_month_reading(*e.date);
            const std::uint8_t month = months.month_day ? months.month_day->month : months.month.value_or(0);
            marriages.push_back({*f->partner1, *f->partner2, *year, month, &e.place});
          }
      }
      if (!e.date || !e.place) continue;
      // Without a lineage, marriages are not turned into facts on a person's route.
      if (e.kind == EventKind::Marriage && !with_lineage) continue;
      std::vector<std::string> partners;
      if (f->partner1) partners.push_back(*f->partner1);
      if (f->partner2) partners.push_back(*f->partner2);
      if (!with_lineage) {
        // Both partners receive the fact here, so it appears on each route, and neither is listed
        // as sharing it with the other.
        for (const std::string& p : partners) union_facts[p].push_back({&e, e.participants});
      } else if (partners.size() == 1) {
        union_facts[partners[0]].push_back({&e, e.participants});
      } else if (partners.size() == 2) {
        // With a lineage only one partner receives the fact, so it is drawn once. The first
        // partner is the default; the second gets it only if in the lineage while the first is
        // not. The other partner then leads the shared list.
        const bool second = in_lineage(selection, partners[1]) && !in_lineage(selection, partners[0]);
        const std::string& receiver = second ? partners[1] : partners[0];
        std::vector<std::string> shared{second ? partners[0] : partners[1]};
        shared.insert(shared.end(), e.participants.begin(), e.participants.end());
        union_facts[receiver].push_back({&e, std::move(shared)});
      }
    }
  }

  // 3. The root's spouses.
  std::set<std::string> spouses;
  // The set stays empty unless there are both a root and a lineage; family ids that the tree does
  // not know are passed over.
  if (selection.lineage_root && selection.lineage)
    if (auto root = tree.persons.find(*selection.lineage_root); root != tree.persons.end())
      for (const std::string& fid : root->second.families_as_spouse)
        if (auto f = tree.families.find(fid); f != tree.families.end())
          for (const auto& p : {f->second.partner1, f->second.partner2})
            if (p && *p != *selection.lineage_root) spouses.insert(*p);

  // The vault's year span and its places' uses read only the vault and the
  // place index: workers work them out while the persons are drawn and
  // steps 8 to 11 run.
  decltype(vault_year_span(tree)) vault_span;
  decltype(collect_place_uses(tree, places)) place_uses;
  // The tasks write the two results through references, so nothing else may touch those until the
  // wait below.
  oneapi::tbb::task_group vault_reads;
  if (!selection.year_span) vault_reads.run([&] { vault_span = vault_year_span(tree); });
  vault_reads.run([&] { place_uses = collect_place_uses(tree, places); });

  // 4-7. Persons, their facts and draws.
  const PresenceSettings presence = presence_settings();
  // The search keys are built once here and only read by the threads.
  std::optional<SearchKey> surname_key;
  std::optional<SearchKey> tag_key;
  if (selection.surname) surname_key.emplace(*selection.surname);
  if (selection.tag) tag_key.emplace(*selection.tag);
  // Persons are independent of each other: each is drawn on its own (on
  // the pool's threads), then the draws are taken in person order.
  const std::vector<const Person*> persons = persons_sorted_excluding_research(tree.persons);
  // One slot for each person: every task writes only its own slots, so no lock is needed and the
  // result does not depend on the scheduling.
  std::vector<std::optional<PersonDraw>> drafts(persons.size());
  // Gives none for a person filtered out. The facts vector is working space lent by the caller,
  // emptied for each person so that its memory is reused.
  auto draw_person = [&](const Person* person, std::vector<PlacedFact>& facts) -> std::optional<PersonDraw> {
    if (selection.only && !selection.only->contains(person->id)) return std::nullopt;
    if (surname_key && !texts_contain_all_terms(surname_key->words, person_surname_keys(*person))) return std::nullopt;
    if (tag_key && !texts_contain_all_terms(tag_key->words, views_of(person->tags()))) return std::nullopt;

    const FactPersonContext context = fact_context_of(*person, selection, spouses, places);
    const std::optional<std::int32_t> birth_year = context.birth_key ? std::optional(context.birth_key->year) : std::nullopt;
    const std::optional<std::int32_t> death_year = context.death_year;

    facts.clear();
    auto offer_record = [&](const OptionalEvent& record, EventKind kind,
                            const std::optional<DateMonthReading>& months) {
      if (!record) return;
      OfferedFact fact{kind, std::nullopt, &record->date, &record->place, {}, &record->texts().note, record->highlight};
      // Points at the reading inside the context, which lives longer than the call, so the date is
      // not parsed again.
      if (months) fact.months = &*months;
      push_drawn_fact(context, std::move(fact), facts);
    };
    // The order of the offers matters for equal dates: birth, death, events, attributes, then
    // union facts.
    offer_record(person->birth, EventKind::Birth, context.birth_months);
    offer_record(person->death, EventKind::Death, context.death_months);
    for (const Event& e : person->events)
      push_drawn_fact(context,
                      {e.kind, e.event_type.to_optional(), &e.date, &e.place, e.participants, &e.texts().note,
                       e.highlight},
                      facts);
    for (const Attribute& a : person->attributes) {
      OfferedFact fact{EventKind::Other, std::nullopt, &a.date, &a.place, {}, &a.texts().note, false};
      // A residence keeps its own kind. Other attributes are named by the first text that is not
      // blank: the value, then the attribute type, then the label of the kind.
      if (a.kind == AttributeKind::Residence) {
        fact.kind = EventKind::Residence;
        fact.event_type = a.attribute_type.to_optional();
      } else if (a.value && !text::trim(*a.value).empty()) {
        fact.event_type = std::string(text::trim(*a.value));
      } else if (a.attribute_type && !text::trim(*a.attribute_type).empty()) {
        fact.event_type = std::string(text::trim(*a.attribute_type));
      } else {
        fact.event_type = attribute_kind_label(a);
      }
      push_drawn_fact(context, std::move(fact), facts);
    }
    // Several threads look up at once, so this must stay a find: operator[] would insert a missing
    // person and change the map under the others.
    if (auto it = union_facts.find(person->id); it != union_facts.end())
      for (const UnionFact& u : it->second)
        push_drawn_fact(context, {u.event->kind, std::nullopt, &u.event->date, &u.event->place, u.shared,
                                  &u.event->texts().note, u.event->highlight},
                        facts);
    sort_by_fact_order(facts);
    // In a lineage a person without facts still gets a draw with no events, and so keeps a role
    // and can be found as a parent.
    if (facts.empty() && !with_lineage) return std::nullopt;

    PersonDraw draw;
    draw.person_id = person->id;
    const std::string formatted = format_person_name_global(*person);
    draw.name = formatted.empty() ? person->id : formatted;
    // This only sets a flag; a person who is not admitted keeps the draw and its place in the
    // order.
    switch (presence.mode) {
      case corvane::PresenceMode::All: draw.admitted = true; break;
      case corvane::PresenceMode::BirthRequired: draw.admitted = birth_year.has_value(); break;
      case corvane::PresenceMode::DeathRequired: draw.admitted = death_year.has_value(); break;
      case corvane::PresenceMode::BothRequired: draw.admitted = birth_year && death_year; break;
    }
    // A missing end of life is estimated from the other by the presence span: with a span of 90, a
    // birth in 1850 alone gives 1940 as the death. With neither year known both stay empty.
    if (birth_year) draw.eff_birth = birth_year;
    else if (death_year) draw.eff_birth = saturating_add(*death_year, -static_cast<std::int64_t>(presence.span));
    if (death_year) draw.eff_death = death_year;
    else if (birth_year) draw.eff_death = saturating_add(*birth_year, presence.span);
    draw.events.reserve(facts.size());
    for (PlacedFact& f : facts) {
      std::tie(f.event.x, f.event.y) = project_to_world(f.lat, f.lon, g.world_w, g.world_h);
      draw.events.push_back(std::move(f.event));
    }
    const std::string birth_text = person->birth && person->birth->date ? *person->birth->date : std::string();
    draw.locate_label = label_with_date(formatted, birth_text);
    draw.surname = person->name.surname_or_maiden();
    for (const std::string& t : person->tags())
      if (!text::trim(t).empty()) draw.tags.push_back(t);
    return draw;
  };
  // Ranges of up to 256 persons are not split further, and each task has its own facts vector.
  oneapi::tbb::parallel_for(oneapi::tbb::blocked_range<std::size_t>(0, persons.size(), 256),
                            [&](const oneapi::tbb::blocked_range<std::size_t>& range) {
                              std::vector<PlacedFact> facts;
                              for (std::size_t i = range.begin(); i != range.end(); ++i)
                                drafts[i] = draw_person(persons[i], facts);
                            });
  for (std::optional<PersonDraw>& draft : drafts)
    if (draft) g.draws.push_back(std::move(*draft));

  // 8. Occupancy, each event's rank in its cell, and the index.
  for (std::size_t d = 0; d < g.draws.size(); ++d)
    for (std::size_t e = 0; e < g.draws[d].events.size(); ++e) {
      const DrawEvent& ev = g.draws[d].events[e];
      // Entries are pairs of draw index and event index. Filing by ascending draw and event is
      // what makes the ranks below valid.
      g.occupancy[occupancy_cell_of(ev.x, ev.y)].emplace_back(d, e);
    }
  for (auto& [cell, entries] : g.occupancy) {
    // Draws are in id order (bytes) and events in index order, so the
    // filing order is the cell order (occupancy_entry_order) already.
    for (std::size_t rank = 0; rank < entries.size(); ++rank)
      g.draws[entries[rank].first].events[entries[rank].second].cell_rank = static_cast<std::uint32_t>(rank);
  }
  // Leads from a person id to the position in the draws; later steps treat an absent id as a
  // person not drawn.
  for (std::size_t d = 0; d < g.draws.size(); ++d) g.draw_idx.emplace(g.draws[d].person_id, d);

  // 9. Branch roots.
  std::unordered_map<std::string, std::uint8_t> branches;
  // The branch roots are the members whose parent in the lineage is the root itself, ordered by
  // birth year.
  if (with_lineage && selection.lineage_root) {
    for (const auto& [member, parent] : lineage)
      if (parent == *selection.lineage_root) g.branch_roots.push_back(member);
    sort_person_ids_by_birth_year(g.branch_roots, tree);
    // Branch numbers fit in one byte and wrap: index 255 keeps 255 and index 256 starts again at
    // 0.
    for (std::size_t i = 0; i < g.branch_roots.size(); ++i)
      branches.emplace(g.branch_roots[i], static_cast<std::uint8_t>(i & 0xff));
  }

  // 10. Roles. Without a lineage every spouse ranks alike: all but the
  // root are plain partners.
  g.roles.reserve(g.draws.size());
  // Roles run parallel to the draws, so each path through the loop must push exactly one.
  for (const PersonDraw& draw : g.draws) {
    if (!with_lineage) {
      const bool root = selection.lineage_root && draw.person_id == *selection.lineage_root;
      g.roles.push_back(root ? MapRole::focus() : MapRole::partner(0, std::nullopt));
      continue;
    }
    if (selection.lineage_root && draw.person_id == *selection.lineage_root) {
      g.roles.push_back(MapRole::focus());
      continue;
    }
    if (auto depth = lineage_depth(lineage, draw.person_id)) {
      g.roles.push_back(MapRole::descendant(*depth, lineage_branch(branches, lineage, draw.person_id).value_or(0)));
      continue;
    }
    // Someone outside the lineage is ranked by the partner with the lowest order key. The
    // comparison is strict, so among equals the first one found stays.
    std::optional<std::pair<std::uint32_t, std::string>> best;
    if (auto p = tree.persons.find(draw.person_id); p != tree.persons.end())
      for (const std::string& fid : p->second.families_as_spouse)
        if (auto f = tree.families.find(fid); f != tree.families.end())
          for (const auto& partner : {f->second.partner1, f->second.partner2}) {
            if (!partner || *partner == draw.person_id) continue;
            const auto key = lineage_order_key(selection, lineage, *partner);
            const auto rank = static_cast<std::uint32_t>(key.first);
            if (!best || rank < best->first) best = std::pair{rank, *partner};
          }
    // A partner of the root, or a person with no partner on record, gets depth 0 and no branch.
    if (!best || (selection.lineage_root && best->second == *selection.lineage_root)) {
      g.roles.push_back(MapRole::partner(0, std::nullopt));
    } else {
      // Other partners take the depth and branch of the person they are attached to.
      g.roles.push_back(MapRole::partner(lineage_depth(lineage, best->second).value_or(0),
                                         lineage_branch(branches, lineage, best->second)));
    }
  }

  // 11. Child hosts.
  if (with_lineage && !lineage.empty()) {
    std::vector<std::string> members;
    members.reserve(lineage.size());
    for (const auto& [member, parent] : lineage) members.push_back(member);
    sort_person_ids_by_birth_year(members, tree);
    for (const std::string& member : members) {
      auto d = g.draw_idx.find(member);
      if (d == g.draw_idx.end()) continue;
      const std::vector<DrawEvent>& events = g.draws[d->second].events;
      // The events are in date order, so this finds the earliest arrival: a baptism stands in when
      // no birth could be drawn. Without an arrival the member has no host entry.
      auto arrival = std::find_if(events.begin(), events.end(), [](const DrawEvent& e) {
        return e.kind == EventKind::Birth || e.kind == EventKind::Baptism || e.kind == EventKind::Adoption;
      });
      if (arrival == events.end()) continue;
      std::vector<std::size_t> parents;
      if (auto p = tree.persons.find(member); p != tree.persons.end())
        for (const std::string& fid : p->second.families_as_child)
          if (auto f = tree.families.find(fid); f != tree.families.end())
            for (const auto& partner : {f->second.partner1, f->second.partner2})
              if (partner)
                if (auto pd = g.draw_idx.find(*partner); pd != g.draw_idx.end()) parents.push_back(pd->second);
      // A parent reached through two families is listed once. The list may be empty, and the entry
      // is added all the same.
      std::sort(parents.begin(), parents.end());
      parents.erase(std::unique(parents.begin(), parents.end()), parents.end());
      g.child_hosts.push_back(
          {member, d->second, static_cast<std::size_t>(arrival - events.begin()), std::move(parents)});
    }
  }

  // Both results are complete only from here on, and steps 12 and 13 read them.
  vault_reads.wait();

  // 12. Year range.
  std::pair<std::int32_t, std::int32_t> span{0, 0};
  if (selection.year_span) span = *selection.year_span;
  else if (vault_span) span = *vault_span;
  // The range ends no later than the current year, and its start never passes its end. With 2000
  // as the current year, a span of 1700 to 2100 becomes 1700 to 2000, and 2050 to 2100 becomes
  // 2000 to 2000. With no span at all it starts from 0 to 0.
  const std::int32_t now = input.current_year ? *input.current_year : current_year();
  g.max_year = std::min(span.second, now);
  g.min_year = std::min(span.first, g.max_year);

  // 13. Places with coordinates.
  for (const PlaceUse& use : place_uses) {
    // Counted before the coordinate test, since that test skips the places without a label. Those
    // marked off the map are not waiting.
    if (!use.has_map_coord && !use.off_map) ++g.waiting_places;
    MapPlaceKey key = use.note_id ? MapPlaceKey{MapPlaceKey::Form::Note, *use.note_id}
                                  : MapPlaceKey{MapPlaceKey::Form::Entry, place_name_key(use.name)};
    const PlaceCoord* coord = places.coord_for_id(key.text);
    if (!coord) continue;
    PlaceLabel label;
    const auto [x, y] = project_to_world(coord->lat, coord->lon, g.world_w, g.world_h);
    label.key = std::move(key);
    label.name = use.name;
    label.shown = place_label_with_region(use);
    label.x = x;
    label.y = y;
    label.count = use.uses;
    g.placed_places.push_back(std::move(label));
  }

  // 14. Historical names of the places drawn events use.
  if (places.has_historical_names())
    for (const PersonDraw& draw : g.draws)
      for (const DrawEvent& e : draw.events) {
        // Each place is looked up once. One without an entry stores an empty list, which also
        // marks it as done.
        if (g.hist_spans.contains(e.place)) continue;
        auto entry = places.entries.find(e.place.text);
        g.hist_spans.emplace(e.place, entry == places.entries.end() ? std::vector<HistoricalName>{}
                                                                    : entry->second.historical_names);
      }

  // 15. Marriages with their places.
  for (PendingMarriage& m : marriages) {
    // Moves the names out, so the pending list is used up here. A marriage whose place is absent
    // or has no coordinates is kept, without a position.
    GeoMarriage out{std::move(m.p1), std::move(m.p2), m.year, m.month, std::nullopt};
    if (*m.place)
      if (auto located = places.locate_ref(**m.place); located && located->coord)
        out.place_xy = project_to_world(located->coord->lat, located->coord->lon, g.world_w, g.world_h);
    g.marriages.push_back(std::move(out));
  }

  // 16. Names and the places that stand in for others.
  const AdminNameTable& admin =
      input.admin_names ? *input.admin_names : effective_admin_names(installed_place_pack());
  // If a key comes up twice, the first label stays.
  for (auto& [key, label] : place_map_labels(places, admin)) g.place_names.emplace(key, std::move(label));
  // Held through a shared pointer to const, so copies of the geometry share one table.
  g.approximate = std::make_shared<const ApproximateTable>(places.within_links());
  return g;
}

}  // namespace corvane::ui
