/*
 * Turns a person's edited parent couples, unions and children into changed family records, working
 * on copies held in a ReconcileContext. reconcile_person_relations runs the steps in a fixed
 * order: merge duplicates, plan parents, resolve, retire and place unions, settle children, then
 * merge again. The steps share the context and change a family by take_family followed by
 * store_family, so a later step sees what an earlier one did. The identities vector runs parallel
 * to the drafted unions, index by index, and links resolving, retiring and placing.
 */
#include "edit/reconcile.hpp"

#include <algorithm>
#include <map>
#include <optional>

#include "edit/family_lookup.hpp"
#include "model/family.hpp"
#include "model/membership.hpp"

namespace corvane {

namespace {

bool has_id(const std::vector<std::string>& list, const std::string& id) {
  return std::find(list.begin(), list.end(), id) != list.end();
}

// Two missing numbers match, so an unnumbered union is an identity of its own: none and none
// agree, none and 4 do not.
bool union_number_matches(const std::optional<UnionId>& a, const std::optional<std::uint64_t>& b) {
  if (a.has_value() != b.has_value()) return false;
  return !a || a->value == *b;
}

bool identity_matches(const CoupleIdentity& a, const CoupleIdentity& b) { return a == b; }

bool is_marriage_or_end(EventKind k) {
  return k == EventKind::Marriage || k == EventKind::Divorce || k == EventKind::Annulment;
}

bool is_blank_event(const Event& e) {
  Event blank;
  blank.kind = EventKind::Other;
  return e == blank;
}

// The first event of `list` that stands for the same fact as `x` for the
// rebuilding of a union's events.
std::vector<Event>::iterator corresponding(std::vector<Event>& list, const Event& x) {
  return std::find_if(list.begin(), list.end(), [&](const Event& e) {
    // Events of kind Other are told apart by event_type; for the rest the kind alone decides,
    // whatever the date or place.
    if (x.kind == EventKind::Other) return e.kind == EventKind::Other && e.event_type == x.event_type;
    return e.kind == x.kind;
  });
}

}  // namespace

namespace {

void add_couple_partners(std::vector<std::string>& ids, const CoupleKey& key) {
  ids.push_back(key.first);
  if (key.second) ids.push_back(*key.second);
}

}  // namespace

// Works in two passes. The first finds the couple identities that concern the person, as partner,
// as child or through a listed parent couple; the second gathers the families of those couples by
// their partners, which also finds a duplicate that does not name the person. Unions with
// different numbers stay apart, since the number is part of the identity.
void merge_duplicate_couple_families(ReconcileContext& context, const Person& person,
                                     const std::vector<ParentCoupleRecord>& couples) {
  std::set<CoupleKey> parent_keys;
  for (const auto& c : couples)
    if (auto key = couple_key_of_list(c.parents)) parent_keys.insert(*key);

  // A family of the person or of a parent couple lists one of them.
  std::vector<std::string> near{person.id};
  for (const CoupleKey& key : parent_keys) add_couple_partners(near, key);
  std::set<CoupleIdentity> relevant;
  for (const Family* f : families_naming(context, near)) {
    bool is_relevant = f->partner1 == person.id || f->partner2 == person.id || has_id(f->children, person.id);
    auto identity = couple_identity_of_family(*f);
    if (!identity) continue;
    if (!is_relevant && !parent_keys.contains(identity->key)) continue;
    relevant.insert(*identity);
  }
  if (relevant.empty()) return;

  std::vector<std::string> partners;
  for (const CoupleIdentity& identity : relevant) add_couple_partners(partners, identity.key);
  std::map<CoupleIdentity, std::vector<std::string>> groups;
  for (const Family* f : families_naming(context, partners))
    if (auto identity = couple_identity_of_family(*f); identity && relevant.contains(*identity))
      groups[*identity].push_back(f->id);

  for (auto& [identity, ids] : groups) {
    if (ids.size() < 2) continue;
    // Ids sort as text, so @F10@ comes before @F2@. The order settles ties: a later family takes
    // over only when family_preferred puts it above the one held so far.
    std::sort(ids.begin(), ids.end());
    const Family* kept = nullptr;
    for (const auto& id : ids) {
      const Family* f = find_family(context, id);
      if (!f || !union_number_matches(f->union_id, identity.union_id) || !f->has_couple_key(identity.key)) continue;
      if (!kept || family_preferred(*f, *kept)) kept = f;
    }
    if (!kept) continue;
    // kept points at a family held by the context, so its id is copied before the take and store
    // calls below.
    std::string kept_id = kept->id;
    Family home = take_family(context, kept_id);
    for (const auto& id : ids) {
      if (id == kept_id) continue;
      Family other = take_family(context, id);
      home.absorb(other);
      store_family(context, std::move(other));
      context.merges.push_back(FamilyMerge{id, kept_id});
    }
    store_family(context, std::move(home));
  }
}

// A draft with a union number keeps it. Without one, a family of the couple that has no number
// wins; failing that, the lowest number not claimed by another draft with the same partner;
// failing that, no number. With families numbered 4, 7 and 9 and 4 claimed by another draft, the
// result is 7.
std::vector<CoupleIdentity> resolve_union_identities(const ReconcileContext& context, const Person& person,
                                                     const std::vector<UnionDraft>& unions) {
  std::vector<CoupleIdentity> out;
  for (const auto& d : unions) {
    CoupleKey key = couple_key_of_ids(person.id, d.partner);
    if (d.union_id) {
      out.push_back({key, d.union_id});
      continue;
    }
    std::set<std::uint64_t> claimed;
    for (const auto& other : unions)
      if (other.partner == d.partner && other.union_id) claimed.insert(*other.union_id);
    std::optional<std::uint64_t> number;
    bool unnumbered = false;
    for (const Family* f : families_naming(context, {key.first})) {
      if (!f->has_couple_key(key)) continue;
      if (!f->union_id) {
        unnumbered = true;
        break;
      }
      if (claimed.contains(f->union_id->value)) continue;
      number = number ? std::min(*number, f->union_id->value) : f->union_id->value;
    }
    out.push_back({key, unnumbered ? std::nullopt : number});
  }
  return out;
}

// Handles the person's stored unions whose identity is no longer among the drafts. Children go to
// another drafted union with the same partner if it already has a family; otherwise the spouse is
// taken out and the children stay with the person. If union 4 is dropped and union 5 with the same
// partner remains, the children of 4 move to the family of 5.
void retire_dropped_unions(ReconcileContext& context, const Person& person, const std::vector<UnionDraft>& unions,
                           const std::vector<CoupleIdentity>& identities) {
  for (const auto& fid : person.families_as_spouse) {
    auto stored = context.tree.families.find(fid);
    if (stored == context.tree.families.end()) continue;
    auto spouse = family_other_partner(stored->second, person.id);
    if (!spouse) continue;
    const Family* current = find_family(context, fid);
    if (!current) continue;
    auto identity = couple_identity_of_family(*current);
    if (!identity) continue;
    if (std::any_of(identities.begin(), identities.end(),
                    [&](const CoupleIdentity& i) { return identity_matches(i, *identity); }))
      continue;
    bool moved = false;
    for (std::size_t i = 0; i < unions.size() && !moved; ++i) {
      if (unions[i].partner != *spouse) continue;
      auto target = find_couple_family(context, identities[i], {fid});
      if (!target) continue;
      Family from = take_family(context, fid);
      Family to = take_family(context, *target);
      move_children(from, to);
      // Clearing both partners takes the emptied family away from the couple, so that it is not
      // found again as one of their unions.
      from.partner1.reset();
      from.partner2.reset();
      store_family(context, std::move(from));
      store_family(context, std::move(to));
      moved = true;
    }
    if (moved) continue;
    Family f = take_family(context, fid);
    remove_partner(f, *spouse);
    if (f.children.empty()) {
      f.partner1.reset();
      f.partner2.reset();
    }
    store_family(context, std::move(f));
  }
}

PlacedUnions place_unions(ReconcileContext& context, const Person& person, const std::vector<UnionDraft>& unions,
                          const std::vector<CoupleIdentity>& identities) {
  PlacedUnions placed;
  // Partners of the person's stored unions, for the new-spouse flag.
  std::set<std::string> stored_partners;
  for (const auto& fid : person.families_as_spouse) {
    auto it = context.tree.families.find(fid);
    if (it == context.tree.families.end()) continue;
    if (it->second.partner1) stored_partners.insert(*it->second.partner1);
    if (it->second.partner2) stored_partners.insert(*it->second.partner2);
  }
  bool all_new = person.families_as_spouse.empty() || context.tree.families.empty();

  for (std::size_t i = 0; i < unions.size(); ++i) {
    const UnionDraft& d = unions[i];
    const CoupleIdentity& identity = identities[i];
    CoupleKey key = couple_key_of_ids(person.id, d.partner);
    // One union with a partner unknown to the stored unions sets the flag for the whole call;
    // reconcile_person_children receives it.
    if (all_new || !stored_partners.contains(d.partner)) placed.new_spouse = true;

    std::optional<std::string> fid = find_couple_family(context, identity, {});
    if (!fid) {
      // No family has the couple's identity, so a stored union that names the partner under the
      // same number is reused before a new family is made.
      for (const auto& sid : person.families_as_spouse) {
        const Family* f = find_family(context, sid);
        if (f && (f->partner1 == d.partner || f->partner2 == d.partner) &&
            union_number_matches(f->union_id, identity.union_id)) {
          fid = sid;
          break;
        }
      }
    }
    std::string id = fid ? *fid : new_family(context, identity.union_id);
    Family f = take_family(context, id);
    if (!f.has_couple_key(key)) {
      f.partner1 = person.id;
      f.partner2 = d.partner;
      f.union_id = identity.union_id ? std::optional<UnionId>(UnionId{*identity.union_id}) : std::nullopt;
    }
    // Moved events are settled before the rows are applied, since the rebuilding below starts from
    // f.events.
    for (const auto& e : d.moved_out_events)
      if (auto it = std::find(f.events.begin(), f.events.end(), e); it != f.events.end()) f.events.erase(it);
    for (const auto& e : d.moved_in_events)
      if (std::find(f.events.begin(), f.events.end(), e) == f.events.end())
        merge_event_into_list(f.events, e, couple_events_match);
    f.union_kind = d.union_kind;

    std::vector<Event> rows;
    for (const auto& row : d.event_rows) {
      Event e = row.to_event();
      if (is_blank_event(e) || is_marriage_or_end(e.kind)) continue;
      merge_event_into_list(rows, std::move(e), same_event_kind);
    }
    // Rebuilds the list in stored order. A row replaces the stored event it corresponds to, in its
    // place; a stored event that was loaded into the draft but has no row is dropped; one that was
    // not loaded is kept. Stored A, B, C with A and B loaded, and rows B2 (for B) and D, give B2,
    // C, D.
    std::vector<Event> old = std::move(f.events);
    f.events.clear();
    std::vector<Event> loaded = d.loaded_events;
    for (auto& x : old) {
      if (is_marriage_or_end(x.kind)) {
        f.events.push_back(std::move(x));
        continue;
      }
      if (auto r = corresponding(rows, x); r != rows.end()) {
        f.events.push_back(std::move(*r));
        rows.erase(r);
        continue;
      }
      if (corresponding(loaded, x) != loaded.end()) continue;
      f.events.push_back(std::move(x));
    }
    for (auto& r : rows) f.events.push_back(std::move(r));

    const auto is_marriage = [](const Event& e) { return e.kind == EventKind::Marriage; };
    // Copied before the draft's values are written, because the removal test below needs to know
    // whether the stored marriage held anything.
    std::optional<Event> stored_marriage;
    if (auto m = std::find_if(f.events.begin(), f.events.end(), is_marriage); m != f.events.end()) stored_marriage = *m;
    set_family_event(f, EventKind::Marriage, d.marriage_date, d.marriage_place, d.marriage_place_link);
    auto marriage = std::find_if(f.events.begin(), f.events.end(), is_marriage);
    if (marriage != f.events.end()) {
      marriage->texts_mut().note = d.marriage_note.empty() ? std::nullopt : std::optional<std::string>(d.marriage_note);
      // The marriage goes only when the user emptied it: one that still
      // holds anything (a type, a value, an explanation of missing
      // evidence...) or that held nothing before stays.
      Event bare;
      bare.kind = EventKind::Marriage;
      // no_evidence is left out of the comparison because the event still carries its earlier
      // value here; the draft's value is tested by itself and written further down.
      Event left = *marriage;
      left.no_evidence.reset();
      if (left == bare && !d.marriage_no_evidence && stored_marriage && *stored_marriage != bare)
        f.events.erase(marriage);
    } else if (!d.marriage_note.empty()) {
      Event e;
      e.kind = EventKind::Marriage;
      e.texts_mut().note = d.marriage_note;
      f.events.push_back(std::move(e));
    }
    EventKind k = d.end_kind;
    EventKind other_end = k == EventKind::Divorce ? EventKind::Annulment : EventKind::Divorce;
    auto has_kind = [&](EventKind kind) {
      return std::find_if(f.events.begin(), f.events.end(), [&](const Event& e) { return e.kind == kind; });
    };
    // A changed end kind turns the existing event into the new kind, so a stored annulment becomes
    // the drafted divorce with its other details. This comes before set_family_event so that date
    // and place go to that event.
    if (has_kind(k) == f.events.end())
      if (auto o = has_kind(other_end); o != f.events.end()) o->kind = k;
    set_family_event(f, k, d.end_date, d.end_place, d.end_place_link);
    if (auto m = has_kind(EventKind::Marriage); m != f.events.end()) m->no_evidence = d.marriage_no_evidence;
    if (auto e = has_kind(k); e != f.events.end()) e->no_evidence = d.end_no_evidence;

    placed.union_families.push_back(f.id);
    store_family(context, std::move(f));
  }
  return placed;
}

// Couples of one key fold into the first one met, which keeps its place. The higher ChildKind
// value wins, and the first union_ref that is set stays: unset, then 3, then 5 gives 3.
// UnionNoNumber counts as a choice and is not overwritten.
std::vector<ParentCoupleRecord> normalize_parent_couples(const std::vector<ParentCoupleRecord>& couples) {
  std::vector<std::pair<CoupleKey, ParentCoupleRecord>> kept;
  for (const auto& record : couples) {
    ParentCoupleRecord r = record;
    r.parents.clear();
    for (const auto& id : record.parents)
      if (!has_id(r.parents, id)) r.parents.push_back(id);
    auto key = couple_key_of_list(r.parents);
    if (!key) continue;
    auto same = std::find_if(kept.begin(), kept.end(), [&](const auto& k) { return k.first == *key; });
    if (same != kept.end()) {
      same->second.kind = std::max(same->second.kind, r.kind);
      if (std::holds_alternative<UnionUnset>(same->second.union_ref)) same->second.union_ref = r.union_ref;
      continue;
    }
    kept.emplace_back(*key, std::move(r));
  }
  std::vector<ParentCoupleRecord> out;
  for (auto& [key, r] : kept) out.push_back(std::move(r));
  return out;
}

ReconcileOutcome reconcile_person_relations(const FamilyTree& tree, const Person& person,
                                            const std::vector<ParentCoupleRecord>& couples,
                                            const std::vector<UnionDraft>& unions,
                                            const std::vector<std::string>& children,
                                            const ChildKindChanges& wanted_kinds, CoupleFamilyScan scan) {
  const CoupleFamilyScanScope chosen(scan);
  ReconcileContext context(tree);
  auto normalized = normalize_parent_couples(couples);
  merge_duplicate_couple_families(context, person, normalized);
  // An empty list still goes to the planner if the person is on record as a child, since removing
  // the last parents is a change too.
  if (!normalized.empty() || !person.families_as_child.empty()) plan_parent_couples(context, person, normalized);

  // Identities are resolved after the merge and the parent planning, so they describe the current
  // families, and before retiring, which spares the stored unions found among them.
  auto identities = resolve_union_identities(context, person, unions);
  retire_dropped_unions(context, person, unions, identities);
  auto placed = place_unions(context, person, unions, identities);

  reconcile_person_children(context, person, placed.union_families, placed.new_spouse, children, wanted_kinds);

  // A child of the person and a spouse that also sits in a bare one-parent
  // family of either of them leaves the bare family.
  for (const auto& child : children) {
    std::vector<std::string> bare;
    for (const auto& record : couple_families_with_child(context, child, person.id, child))
      for (auto& id : single_parent_families_of_child(context, record.family_id, record.partners, child, record.kind))
        bare.push_back(std::move(id));
    for (const auto& id : bare) {
      Family f = take_family(context, id);
      std::erase(f.children, child);
      f.child_kinds.erase(child);
      f.drop_partner_kinds(child);
      // A family left without children, events and union kind loses its partners too; any one of
      // these keeps it with its parent.
      if (f.children.empty() && f.events.empty() && !f.union_kind) {
        f.partner1.reset();
        f.partner2.reset();
      }
      store_family(context, std::move(f));
    }
  }

  // The steps above can leave two families with one identity, for example after partners were
  // rewritten, so the merge runs again.
  merge_duplicate_couple_families(context, person, normalized);
  return finish_reconcile_context(std::move(context));
}

// The result follows the order of the unordered map, so callers cannot rely on it; ids without a
// family are passed over.
std::vector<Family> families_in_set(std::unordered_map<std::string, Family>&& families,
                                    const std::set<std::string>& ids) {
  std::vector<Family> out;
  for (auto& [id, f] : families)
    if (ids.contains(id)) out.push_back(std::move(f));
  families.clear();
  return out;
}

// Adding leaves an existing entry where it is; removing erases all copies of the id.
void set_id_in_list(std::vector<std::string>& list, const std::string& id, bool present) {
  if (present) {
    if (!has_id(list, id)) list.push_back(id);
  } else {
    std::erase(list, id);
  }
}

}  // namespace corvane
