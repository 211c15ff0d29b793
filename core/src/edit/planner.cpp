/*
 * Works out how families must change when a person's parents or children are edited, and gathers
 * the result without writing into the tree. Changed families live in the context's working set,
 * whose entry hides the tree's family of the same id in lookups. A change takes a family out,
 * edits it and stores it back, so later steps of the same plan see earlier ones. Parent planning
 * matches wanted couples to families before detaching the person elsewhere, and child planning
 * removes and re-kinds children before placing those left without a family. Finishing the context
 * hands over the working set and the recorded merges.
 */
#include "edit/planner.hpp"

#include <algorithm>
#include <atomic>
#include <limits>
#include <mutex>

#include <fmt/format.h>

#include "edit/family_lookup.hpp"
#include "edit/family_numbers.hpp"
#include "vault/next_ids.hpp"

namespace corvane {

ReconcileContext::ReconcileContext(const FamilyTree& graph) : tree(graph) {}

// Moves the results out, so the context is spent afterwards. Families that were never stored are
// not in the result.
ReconcileOutcome finish_reconcile_context(ReconcileContext&& context) {
  return ReconcileOutcome{std::move(context.merges), std::move(context.working_families)};
}

namespace {

// Two missing numbers count as equal, while a missing number never equals a present one.
bool same_union_number(const std::optional<UnionId>& a, const std::optional<std::uint64_t>& b) {
  if (a.has_value() != b.has_value()) return false;
  return !a || a->value == *b;
}

std::optional<std::uint64_t> number_of(const std::optional<UnionId>& id) {
  if (!id) return std::nullopt;
  return id->value;
}

bool has_person(const std::vector<std::string>& list, const std::string& id) {
  return std::find(list.begin(), list.end(), id) != list.end();
}

void erase_all(std::vector<std::string>& list, const std::string& id) {
  list.erase(std::remove(list.begin(), list.end(), id), list.end());
}

// Partners, children and a union number do not count here: a family of two partners with five
// children is still bare while it has neither a union kind nor an event.
bool is_bare(const Family& f) { return !f.union_kind && f.events.empty(); }

}  // namespace

// Reserves the id in ids_in_use before returning it, so two calls in a row differ even when the
// first family is not stored yet. With 12 as the tree's highest number and @F15@ in use, the
// result is @F16@.
std::string next_family_id(ReconcileContext& context) {
  // The graph's own numbers come from its index where the caller keeps one.
  std::uint64_t highest = highest_family_number(context.tree);
  for (const auto& id : context.ids_in_use)
    if (auto n = family_id_number(id)) highest = std::max<std::uint64_t>(highest, *n);
  // Past the 32-bit range the numbers go on in 64 bits, still never reusing an id.
  std::uint64_t next = highest + 1;
  // The loop catches an id that is taken although its number did not count towards the highest.
  std::string id = fmt::format("@F{}@", next);
  while (context.ids_in_use.contains(id) || context.tree.families.contains(id)) id = fmt::format("@F{}@", ++next);
  context.ids_in_use.insert(id);
  return id;
}

// The pointer may lead into the working set, so it must not be used after take_family has been
// called for the same id.
const Family* find_family(const ReconcileContext& context, const std::string& id) {
  if (auto it = context.working_families.find(id); it != context.working_families.end()) return &it->second;
  if (auto it = context.tree.families.find(id); it != context.tree.families.end()) return &it->second;
  return nullptr;
}

// A working family is moved out and its entry erased, a tree family is copied, and an unknown id
// gives a blank family with that id. The caller must store the result again: until then lookups
// fall back to the tree's older family or find none.
Family take_family(ReconcileContext& context, const std::string& id) {
  if (auto it = context.working_families.find(id); it != context.working_families.end()) {
    Family f = std::move(it->second);
    context.working_families.erase(it);
    return f;
  }
  if (auto it = context.tree.families.find(id); it != context.tree.families.end()) return it->second;
  Family f;
  f.id = id;
  return f;
}

// Keeps the rule that a lone partner stands in partner1, whichever slot the caller left filled.
void store_family(ReconcileContext& context, Family family) {
  if (!family.partner1 && family.partner2) {
    family.partner1 = std::move(family.partner2);
    // A moved-from optional still holds a value, so without the reset the family would seem to
    // have a second partner.
    family.partner2.reset();
  }
  // The id is copied because the family that owns it is moved into the map in the same call.
  std::string id = family.id;
  context.working_families.insert_or_assign(std::move(id), std::move(family));
}

// The stored family has no partners or children yet; the caller takes it by the returned id to
// fill it in.
std::string new_family(ReconcileContext& context, std::optional<std::uint64_t> union_id) {
  Family f;
  f.id = next_family_id(context);
  if (union_id) f.union_id = UnionId{*union_id};
  std::string id = f.id;
  store_family(context, std::move(f));
  return id;
}

// Gives one pointer per id, the working family standing in for the tree's. Taking or storing
// families while the list is in use can invalidate or change what it points to.
std::vector<const Family*> current_families(const ReconcileContext& context) {
  std::vector<const Family*> out;
  out.reserve(context.working_families.size() + context.tree.families.size());
  for (const auto& [id, f] : context.working_families) out.push_back(&f);
  for (const auto& [id, f] : context.tree.families)
    if (!context.working_families.contains(id)) out.push_back(&f);
  return out;
}

std::optional<CoupleIdentity> couple_identity_of_family(const Family& family) {
  std::optional<CoupleKey> key = family.couple_key();
  if (!key) return std::nullopt;
  return CoupleIdentity{std::move(*key), number_of(family.union_id)};
}

// A given number is used as it is, without checking that such a union exists. Otherwise an
// unnumbered family of the couple wins over numbered ones, and after that the lowest number:
// unions 4 and 2 give 2, but with an unnumbered third the identity has no number. A couple without
// any family also gets no number.
CoupleIdentity resolve_couple_identity(const ReconcileContext& context, const CoupleKey& key, const UnionRef& ref) {
  if (const auto* n = std::get_if<std::uint64_t>(&ref)) return CoupleIdentity{key, *n};
  std::optional<std::uint64_t> lowest;
  bool any = false;
  for (const Family* f : families_naming(context, {key.first})) {
    if (!f->has_couple_key(key)) continue;
    if (!f->union_id) return CoupleIdentity{key, std::nullopt};
    lowest = any ? std::min(*lowest, f->union_id->value) : f->union_id->value;
    any = true;
  }
  return CoupleIdentity{key, lowest};
}

// Union details outrank children, and children outrank the id. The last step compares ids as text,
// so @F10@ comes before @F9@; it only has to give the same winner whatever order the families
// arrive in.
bool family_preferred(const Family& a, const Family& b) {
  bool a_union = a.union_kind || !a.events.empty();
  bool b_union = b.union_kind || !b.events.empty();
  if (a_union != b_union) return a_union;
  bool a_children = !a.children.empty();
  bool b_children = !b.children.empty();
  if (a_children != b_children) return a_children;
  return a.id < b.id;
}

// The union number must match exactly, so an identity without a number finds only unnumbered
// families. When several fit, family_preferred decides.
std::optional<std::string> find_couple_family(const ReconcileContext& context, const CoupleIdentity& identity,
                                              const std::set<std::string>& excluded) {
  const Family* best = nullptr;
  for (const Family* f : families_naming(context, {identity.key.first})) {
    if (excluded.contains(f->id)) continue;
    if (!same_union_number(f->union_id, identity.union_id)) continue;
    if (!f->has_couple_key(identity.key)) continue;
    if (!best || family_preferred(*f, *best)) best = f;
  }
  if (!best) return std::nullopt;
  return best->id;
}

// The partner slots are rewritten only when the family's couple differs from the parents, which
// leaves the slots of a matching family as they were. An empty parent list keeps the partners, and
// entries after the second are ignored. The kind is set even when the child was already listed.
void attach_child_to_couple(Family& family, const std::vector<std::string>& parents, const std::string& child,
                            ChildKind kind) {
  auto wanted = couple_key_of_list(parents);
  auto own = family.couple_key();
  if (!parents.empty() && (!own || !wanted || *own != *wanted)) {
    family.partner1 = parents[0];
    if (parents.size() >= 2) {
      family.partner2 = parents[1];
    } else {
      family.partner2.reset();
    }
  }
  if (!has_person(family.children, child)) family.children.push_back(child);
  family.set_child_kind(child, kind);
}

// A child without an entry counts as a birth child.
ChildKind family_child_kind(const std::map<std::string, ChildKind>& kinds, const std::string& child) {
  auto it = kinds.find(child);
  return it == kinds.end() ? ChildKind::Birth : it->second;
}

// Adds source's children to target and leaves source without children or kinds, but with its
// partners, which the caller must clear if wanted. Source children A, B and target children B, C
// give target B, C, A.
void move_children(Family& source, Family& target) {
  std::vector<std::string> children = std::move(source.children);
  source.children.clear();
  const std::vector<Family::PartnerKind> partner_kinds = std::move(source.partner_kinds);
  source.partner_kinds.clear();
  for (const auto& child : children) {
    ChildKind kind = family_child_kind(source.child_kinds, child);
    source.child_kinds.erase(child);
    const bool new_here = !has_person(target.children, child);
    if (!new_here) {
      // A child in both families gets whichever of its two kinds has the higher enumerator, so the
      // result does not depend on which family is the source.
      kind = std::max(kind, family_child_kind(target.child_kinds, child));
    } else {
      target.children.push_back(child);
    }
    target.set_child_kind(child, kind);
    // A child new here keeps its kinds to the partners the two share.
    if (!new_here) continue;
    for (const Family::PartnerKind& k : partner_kinds)
      if (k.child == child && (target.partner1 == k.partner || target.partner2 == k.partner))
        target.set_child_kind_to(child, k.partner, k.kind);
  }
  source.child_kinds.clear();
}

// Decides which events go when a partner is removed; a kind not listed here stays with the family.
bool is_union_event_kind(EventKind kind) {
  switch (kind) {
    case EventKind::Marriage: case EventKind::Divorce: case EventKind::Engagement:
    case EventKind::MarriageBann: case EventKind::MarriageContract: case EventKind::MarriageLicense:
    case EventKind::MarriageSettlement: case EventKind::Separation: case EventKind::Annulment:
      return true;
    default:
      return false;
  }
}

// Does nothing when the person is not a partner. Otherwise the union's kind, number and events go,
// since they described the pair, while children and other events stay. A person who fills both
// slots leaves both.
void remove_partner(Family& family, const std::string& person) {
  if (family.partner1 != person && family.partner2 != person) return;
  if (family.partner1 == person) family.partner1.reset();
  if (family.partner2 == person) family.partner2.reset();
  if (!family.partner1 && family.partner2) {
    family.partner1 = std::move(family.partner2);
    family.partner2.reset();
  }
  std::erase_if(family.events, [](const Event& e) { return is_union_event_kind(e.kind); });
  family.union_kind.reset();
  family.union_id.reset();
}

// Finds families by `child` but reports the kind of `kind_child`, who may be someone else; if that
// person has no kind in the family, the result says birth. Families with one partner, or with the
// same person in both slots, are left out.
std::vector<CoupleFamilyOfChild> couple_families_with_child(const ReconcileContext& context, const std::string& child,
                                                            const std::string& parent, const std::string& kind_child) {
  std::vector<CoupleFamilyOfChild> out;
  for (const Family* f : families_naming(context, {child})) {
    if (!has_person(f->children, child)) continue;
    if (!f->partner1 || !f->partner2 || *f->partner1 == *f->partner2) continue;
    if (*f->partner1 != parent && *f->partner2 != parent) continue;
    out.push_back({f->id, {*f->partner1, *f->partner2}, family_child_kind(f->child_kinds, kind_child)});
  }
  return out;
}

// Only bare families qualify, so one that carries a union kind or events is never returned. The
// child's kind must equal `kind` exactly.
std::vector<std::string> single_parent_families_of_child(const ReconcileContext& context, const std::string& family_id,
                                                         const std::set<std::string>& partners,
                                                         const std::string& child, ChildKind kind) {
  std::vector<std::string> out;
  for (const Family* f : families_naming(context, {child})) {
    if (f->id == family_id) continue;
    if (f->partner1.has_value() == f->partner2.has_value()) continue;  // exactly one partner
    const std::string& only = f->partner1 ? *f->partner1 : *f->partner2;
    if (!partners.contains(only) || !is_bare(*f)) continue;
    if (!has_person(f->children, child) || family_child_kind(f->child_kinds, child) != kind) continue;
    out.push_back(f->id);
  }
  return out;
}

// ---------------------------------------------------------------------------
// Parent couples.

namespace {

// Whether a pending parent entry of one of the family's children names the
// family's own couple: such a family is kept for that entry.
bool protected_by_pending_entry(const ReconcileContext& context, const Person& person, const Family& family) {
  auto own = family.couple_key();
  if (!own) return false;
  for (const auto& child_id : family.children) {
    const Person* child = nullptr;
    // The person being planned is taken from the argument, not from the tree, so the pending
    // entries the caller passed are the ones that count.
    if (child_id == person.id) {
      child = &person;
    } else if (auto it = context.tree.persons.find(child_id); it != context.tree.persons.end()) {
      child = &it->second;
    }
    if (!child) continue;
    const auto& links = child->unresolved_links();
    for (const auto* list : {&links.parents, &links.adoptive_parents, &links.step_parents, &links.foster_parents})
      for (const auto& entry : *list)
        if (auto key = couple_key_of_list(entry.resolved); key && *key == *own) return true;
  }
  return false;
}

}  // namespace

// Matches each record to a family in three steps: exact matches, then families that can be
// completed to the couple, then an existing or new family the person is not yet in. Families that
// no record claimed lose the person as a child. An empty list therefore detaches the person from
// all parents, and a record without parents claims nothing.
void plan_parent_couples(ReconcileContext& context, const Person& person, const std::vector<ParentCoupleRecord>& couples) {
  const std::string& me = person.id;
  std::vector<std::string> child_families;
  for (const auto& id : person.families_as_child) {
    const Family* f = find_family(context, id);
    if (f && has_person(f->children, me)) child_families.push_back(id);
  }
  {
    // Families that list the person as a child although the person's own list lacks them are
    // considered too. Sorting makes the choice independent of the order in which they were found.
    std::vector<std::string> extra;
    for (const Family* f : families_naming(context, {me}))
      if (has_person(f->children, me) && !has_person(child_families, f->id)) extra.push_back(f->id);
    std::sort(extra.begin(), extra.end());
    extra.erase(std::unique(extra.begin(), extra.end()), extra.end());
    child_families.insert(child_families.end(), extra.begin(), extra.end());
  }

  std::vector<bool> matched(couples.size(), false);
  // Families settled by a record. They are not offered to another record in the two passes, and
  // the final clean-up leaves them alone.
  std::set<std::string> claimed;

  // All exact matches come before any loose one, so a record cannot take a family that fits
  // another exactly. With records P1+P2 and P1 alone, and one family of P1 alone, the second
  // record gets that family; in a single pass the first would have turned it into P1+P2.
  for (int pass = 0; pass < 2; ++pass) {
    bool loose = pass == 1;
    for (std::size_t r = 0; r < couples.size(); ++r) {
      const auto& record = couples[r];
      if (matched[r] || record.parents.empty()) continue;
      // Relies on a non-empty parent list yielding a key; the check above must stay before this.
      CoupleKey key = *couple_key_of_list(record.parents);
      bool ref_set = !std::holds_alternative<UnionUnset>(record.union_ref);
      std::optional<CoupleIdentity> identity;
      if (ref_set) {
        // A record that names its union must not reshape a family that merely resembles it; if the
        // exact pass fails, the last step finds or creates the right one.
        if (loose) continue;
        identity = resolve_couple_identity(context, key, record.union_ref);
      }
      std::optional<std::string> match;
      for (const auto& fid : child_families) {
        if (claimed.contains(fid)) continue;
        const Family* f = find_family(context, fid);
        if (!f) continue;
        bool ok;
        if (!loose) {
          ok = f->has_couple_key(key) && (!identity || same_union_number(f->union_id, identity->union_id));
        } else {
          // A loose match needs every filled partner slot to belong to the wanted couple. For
          // P1+P2, a family of P1 alone or one without partners fits, and one of P1+P3 does not. A
          // family with a partner is also refused when a pending entry still needs its couple.
          bool in_key = true;
          for (const auto* slot : {&f->partner1, &f->partner2})
            if (*slot && **slot != key.first && (!key.second || **slot != *key.second)) in_key = false;
          ok = in_key && (!(f->partner1 || f->partner2) || !protected_by_pending_entry(context, person, *f));
        }
        if (ok) {
          match = fid;
          break;
        }
      }
      if (!match) continue;
      std::optional<std::string> target;
      // If the couple already has another family, the child joins that one instead of the matched
      // family becoming a second for the same couple. The match itself is excluded, or it could be
      // found as its own target.
      if (loose) {
        std::set<std::string> excluded = claimed;
        excluded.insert(*match);
        target = find_couple_family(context, resolve_couple_identity(context, key, UnionNoNumber{}), excluded);
      }
      if (!target) {
        Family f = take_family(context, *match);
        attach_child_to_couple(f, record.parents, me, record.kind);
        store_family(context, std::move(f));
        claimed.insert(*match);
      } else {
        Family source = take_family(context, *match);
        Family dest = take_family(context, *target);
        // A source with union details stays as it is and loses only this child. A bare one is
        // merged: siblings move along and its partners are cleared.
        if (!is_bare(source)) {
          erase_all(source.children, me);
          source.child_kinds.erase(me);
          source.drop_partner_kinds(me);
        } else {
          move_children(source, dest);
          source.partner1.reset();
          source.partner2.reset();
        }
        attach_child_to_couple(dest, record.parents, me, record.kind);
        // The emptied source is stored, not dropped, because its working entry must hide the
        // tree's older family.
        store_family(context, std::move(source));
        store_family(context, std::move(dest));
        claimed.insert(*match);
        claimed.insert(*target);
      }
      matched[r] = true;
    }
  }

  for (std::size_t r = 0; r < couples.size(); ++r) {
    const auto& record = couples[r];
    if (matched[r] || record.parents.empty()) continue;
    CoupleKey key = *couple_key_of_list(record.parents);
    UnionRef ref = std::holds_alternative<UnionUnset>(record.union_ref) ? UnionRef{UnionNoNumber{}} : record.union_ref;
    CoupleIdentity identity = resolve_couple_identity(context, key, ref);
    // Claimed families are allowed here, so a second record for the same couple can land in the
    // family of the first. The child is not listed twice, and the later record's kind stands.
    auto fid = find_couple_family(context, identity, {});
    std::string id = fid ? *fid : new_family(context, identity.union_id);
    Family f = take_family(context, id);
    attach_child_to_couple(f, record.parents, me, record.kind);
    store_family(context, std::move(f));
    claimed.insert(id);
  }

  for (const auto& fid : child_families) {
    if (claimed.contains(fid)) continue;
    Family f = take_family(context, fid);
    erase_all(f.children, me);
    f.child_kinds.erase(me);
    f.drop_partner_kinds(me);
    // A childless couple is kept, since the family may be the only trace of that union. Its
    // partners are cleared only when there are fewer than two, or when another family has the same
    // couple and the same union number.
    if (f.children.empty() && is_bare(f)) {
      bool clear = !f.partner1 || !f.partner2;
      if (!clear) {
        CoupleKey key = *f.couple_key();  // both partners are there
        for (const Family* other : families_naming(context, {key.first})) {
          if (other->id == f.id) continue;
          if (other->union_id == f.union_id && other->has_couple_key(key)) {
            clear = true;
            break;
          }
        }
      }
      if (clear) {
        f.partner1.reset();
        f.partner2.reset();
      }
    }
    store_family(context, std::move(f));
  }
}

// ---------------------------------------------------------------------------
// Children of the person's unions.

void reconcile_person_children(ReconcileContext& context, const Person& person,
                               const std::vector<std::string>& union_families, bool new_spouse,
                               const std::vector<std::string>& children, const ChildKindChanges& wanted_kinds) {
  // `children` is the full list wanted, not an addition: a child in one of the candidate families
  // who is missing from it is removed there. The steps depend on their order, since placements are
  // read before any family changes and decide both who is kept and who still needs a family.
  const std::string& me = person.id;
  std::set<std::string> child_set(children.begin(), children.end());
  // The given union families come first, so when two families of the same couple hold a child, the
  // given one keeps it.
  std::vector<std::string> candidates = union_families;
  for (const auto& id : person.families_as_spouse)
    if (!has_person(candidates, id)) candidates.push_back(id);

  // One family in which a child may stay, with its partners sorted so that A+B equals B+A. A child
  // keeps one placement per set of partners: held by F1 (me, A), F2 (A, me) and F3 (me, B), it
  // stays in F1 and F3 and leaves F2.
  struct Placement {
    std::string family;
    std::vector<std::string> partners;
  };
  std::map<std::string, std::vector<Placement>> placements;
  std::map<std::string, ChildKind> remembered;

  for (const auto& fid : candidates) {
    const Family* f = find_family(context, fid);
    if (!f) continue;
    // With a new spouse, the person's families without another partner give no placement, so their
    // children can move to the couple's family.
    if (new_spouse && !family_other_partner(*f, me)) continue;
    std::vector<std::string> partners;
    if (f->partner1) partners.push_back(*f->partner1);
    if (f->partner2) partners.push_back(*f->partner2);
    std::sort(partners.begin(), partners.end());
    for (const auto& c : f->children) {
      if (!child_set.contains(c)) continue;
      auto& list = placements[c];
      bool held = std::any_of(list.begin(), list.end(), [&](const Placement& p) { return p.partners == partners; });
      if (!held) list.push_back({fid, partners});
    }
  }

  for (const auto& fid : candidates) {
    const Family* f = find_family(context, fid);
    if (!f) continue;
    std::vector<std::string> kept;
    if (!(new_spouse && !family_other_partner(*f, me))) {
      for (const auto& c : f->children) {
        if (!child_set.contains(c) || has_person(kept, c)) continue;
        auto it = placements.find(c);
        if (it == placements.end()) continue;
        if (std::any_of(it->second.begin(), it->second.end(), [&](const Placement& p) { return p.family == fid; }))
          kept.push_back(c);
      }
    }
    // Each child is kept once, so a duplicate entry also makes the sizes differ and gets cleaned
    // up.
    if (kept.size() == f->children.size()) continue;
    std::vector<std::string> removed;
    for (const auto& c : f->children)
      if (!has_person(kept, c)) {
        removed.push_back(c);
        ChildKind k = family_child_kind(f->child_kinds, c);
        // Remembers a kind other than birth, so that a child who loses its only family here does
        // not become a birth child in the next one.
        if (k != ChildKind::Birth) remembered[c] = k;
      }
    // Everything needed from `f` is read before this call, which may erase the entry it points to.
    Family w = take_family(context, fid);
    w.children = kept;
    for (const auto& c : removed) {
      w.child_kinds.erase(c);
      w.drop_partner_kinds(c);
    }
    if (w.children.empty() && !family_other_partner(w, me)) {
      w.partner1.reset();
      w.partner2.reset();
    }
    store_family(context, std::move(w));
  }

  for (const auto& fid : candidates) {
    const Family* f = find_family(context, fid);
    if (!f) continue;
    // Only real differences are collected, so a family whose kinds already fit stays out of the
    // working set.
    std::vector<std::pair<std::string, ChildKind>> changes;
    for (const auto& c : f->children) {
      if (!child_set.contains(c)) continue;
      auto wanted = wanted_kinds.find(c);
      if (wanted == wanted_kinds.end()) continue;
      if (family_child_kind(f->child_kinds, c) != wanted->second) changes.emplace_back(c, wanted->second);
    }
    if (changes.empty()) continue;
    Family w = take_family(context, fid);
    for (const auto& [c, k] : changes) w.set_child_kind(c, k);
    store_family(context, std::move(w));
  }

  // With no children wanted, the removals above were the whole job.
  if (children.empty()) return;
  std::vector<std::string> homeless;
  for (const auto& c : children)
    if (!placements.contains(c) && !has_person(homeless, c)) homeless.push_back(c);
  if (homeless.empty()) return;

  std::string target;
  // Homeless children go to the first given union family, else to the person's family without a
  // partner, else to the first family as spouse. Failing all three, a fresh id is reserved, for
  // which take_family supplies a blank family.
  if (!union_families.empty()) {
    target = union_families.front();
  } else if (auto single = find_couple_family(
                 context, resolve_couple_identity(context, CoupleKey{me, std::nullopt}, UnionNoNumber{}), {})) {
    target = *single;
  } else if (!person.families_as_spouse.empty()) {
    target = person.families_as_spouse.front();
  } else {
    target = next_family_id(context);
  }
  Family w = take_family(context, target);
  // The person takes a free slot if there is one; a family with two other partners keeps both.
  if (w.partner1 != me && w.partner2 != me) {
    if (!w.partner1) {
      w.partner1 = me;
    } else if (!w.partner2) {
      w.partner2 = me;
    }
  }
  for (const auto& c : homeless) {
    if (!has_person(w.children, c)) w.children.push_back(c);
    // A kind asked for now wins over the remembered one; with neither, the family's present entry
    // stands, which for a newcomer means birth.
    if (auto wanted = wanted_kinds.find(c); wanted != wanted_kinds.end()) {
      w.set_child_kind(c, wanted->second);
    } else if (auto r = remembered.find(c); r != remembered.end()) {
      w.set_child_kind(c, r->second);
    }
  }
  store_family(context, std::move(w));
}

// Without a counters vault, a tree whose next number is 7 gives 7 and then 8 on a second call,
// even if the first was never recorded. A different tree whose next number is 3 would then get 9,
// so such numbers can have gaps.
std::uint64_t issue_union_number(const FamilyTree& tree) {
  // A vault's counters.toml never hands out a number twice.
  if (tree.counters_vault) return next_union_number(tree);
  // A tree without a vault folder would hand out the same number on every
  // call; the process-wide floor keeps the numbers of one run apart.
  static std::mutex mutex;
  static std::uint64_t last = 0;
  // Held while the number is read and the floor raised, so two threads cannot get the same one.
  std::lock_guard lock(mutex);
  std::uint64_t n = std::max(next_union_number(tree), last + 1);
  last = n;
  return n;
}

}  // namespace corvane
