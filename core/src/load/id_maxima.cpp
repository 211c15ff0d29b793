/*
 * Folds id numbers into running maxima. A small wrapper around an IdNumberMaxima parses each id or
 * reference and lifts the matching slot when the number is higher, so text that yields no number
 * changes nothing. The per-record functions feed it persons and families, another feeds it the
 * source and research notes, and the whole-tree function folds the records on the pool and joins
 * the results. As only the highest value survives, pieces may be joined in any order and counting
 * a record twice changes nothing.
 */
#include "load/id_maxima.hpp"

#include "load/id_numbers.hpp"
#include "wikilink.hpp"
#include "model/ids.hpp"
#include "model/parallel_values.hpp"

namespace corvane {

namespace {

// Raises the numbers of `m` to those it is shown.
struct Maxima {
  // A reference, so the caller's object is raised in place and must outlive this wrapper.
  IdNumberMaxima& m;

  // With the slot at 5, "@I7@" lifts it to 7, while "@I3@" or a text without a number leaves it at
  // 5.
  static void raise(std::uint64_t& slot, std::optional<std::uint64_t> n) {
    if (n && *n > slot) slot = *n;
  }
  void person_id(std::string_view t) { raise(m.person, parse_id_number('I', t)); }
  void person_link(std::string_view t) { raise(m.person, parse_id_number('I', parse_wikilink(t).target)); }
  // Only a target that is already an id counts; one still held as free text is passed over, so
  // citations need resolving before they are counted.
  void citations(const std::vector<SourceCitation>& list) {
    for (const auto& c : list)
      if (const SourceId* id = target_id(c.target)) raise(m.source, parse_id_number('S', id->value));
  }
  void place_of(const std::optional<PlaceRef>& p) {
    if (p && p->id) raise(m.place, parse_id_number('L', p->id->value));
  }
  void event(const Event& e, bool participants) {
    if (participants)
      for (const auto& q : e.participants) person_id(q);
    citations(e.sources);
    place_of(e.place);
  }
};

}  // namespace

std::vector<std::pair<std::string_view, const std::string*>> unresolved_parent_link_texts(
    const UnresolvedLinks& links) {
  std::vector<std::pair<std::string_view, const std::string*>> out;
  for (std::string_view key : {"parents", "adoptive_parents", "step_parents", "foster_parents"})
    for (const auto& couple : unresolved_parents_of_kind(links, key))
      for (const auto& link : couple.links) out.emplace_back(key, &link);
  return out;
}

void raise_id_maxima(IdNumberMaxima& into, const std::string& id, const Person& p) {
  Maxima m{into};
  m.person_id(id);
  for (const auto& r : p.relations) m.person_id(r.target);
  // Participants count only on the person's own events list.
  for (const auto& e : p.events) m.event(e, true);
  if (p.birth) m.event(*p.birth, false);
  if (p.death) m.event(*p.death, false);
  for (const auto& a : p.attributes) {
    m.citations(a.sources);
    m.place_of(a.place);
  }
  m.citations(p.sources);
  const UnresolvedLinks& links = p.unresolved_links();
  // The parent links straight from their lists: no list of them per person.
  for (std::string_view key : {"parents", "adoptive_parents", "step_parents", "foster_parents"})
    for (const auto& couple : unresolved_parents_of_kind(links, key))
      for (const auto& link : couple.links) m.person_link(link);
  // A marriage still waiting here carries its own spouse link, citations and perhaps a union
  // number, so they are counted from the person.
  for (const auto& u : links.marriages) {
    m.person_link(u.spouse);
    m.citations(u.sources);
    for (const auto& e : u.events) m.event(e, false);
    if (u.union_id) Maxima::raise(into.union_, u.union_id->value);
  }
  for (const auto& t : links.parent_unions) Maxima::raise(into.union_, parse_union_number(t));
}

// The family's key is not taken, as the maxima have no slot for it; the union number comes from
// union_id alone and is skipped when unset.
void raise_id_maxima(IdNumberMaxima& into, const Family& f) {
  Maxima m{into};
  if (f.union_id) Maxima::raise(into.union_, f.union_id->value);
  m.citations(f.sources);
  for (const auto& e : f.events) m.event(e, true);
}

void join_id_maxima(IdNumberMaxima& into, const IdNumberMaxima& other) {
  Maxima::raise(into.person, other.person);
  Maxima::raise(into.source, other.source);
  Maxima::raise(into.research, other.research);
  Maxima::raise(into.place, other.place);
  Maxima::raise(into.union_, other.union_);
}

IdNumberMaxima id_number_maxima_of_notes(const FamilyTree& tree) {
  IdNumberMaxima out;
  Maxima m{out};
  for (const auto& [id, s] : tree.sources) Maxima::raise(out.source, parse_id_number('S', id));
  for (const auto& [id, r] : tree.research_notes) {
    Maxima::raise(out.research, parse_id_number('Q', id));
    // These ids may belong to persons without a record, so the persons' own keys would not cover
    // them.
    for (const auto& q : r.people) m.person_id(q);
    for (const auto& s : r.searches)
      if (const auto* found = std::get_if<SearchAttemptFound>(&s.outcome))
        if (const SourceId* sid = target_id(found->target)) Maxima::raise(out.source, parse_id_number('S', sid->value));
  }
  return out;
}

IdNumberMaxima id_number_maxima(const FamilyTree& tree) {
  // The persons, most of the work, on the pool: a maximum does not depend on
  // the order of visits.
  auto join = [](IdNumberMaxima& a, const IdNumberMaxima& b) { join_id_maxima(a, b); };
  // The fold starts from zeros, which any higher number replaces, so a kind that is used nowhere
  // ends as zero.
  IdNumberMaxima m = parallel_fold_entries(
      tree.persons, IdNumberMaxima{},
      [](IdNumberMaxima& m, const std::string& id, const Person& p) { raise_id_maxima(m, id, p); }, join);
  // The families too.
  join_id_maxima(m, parallel_fold_entries(
                        tree.families, IdNumberMaxima{},
                        [](IdNumberMaxima& m, const std::string&, const Family& f) { raise_id_maxima(m, f); }, join));
  join_id_maxima(m, id_number_maxima_of_notes(tree));
  return m;
}

}  // namespace corvane
