/*
 * Works out who was present in a year and groups them into couples with their children, leaving
 * the rest as singles. Families are visited in id order; a partner is placed only in the current
 * union and a child only while it has no started union of its own. A second pass hands children of
 * families without a placed partner to a unit of the same couple. The presence settings sit in a
 * process-wide store behind a shared mutex; the snapshot takes span and mode as arguments and does
 * not read that store.
 */
#include "model/snapshot.hpp"

#include <algorithm>
#include <array>
#include <limits>
#include <mutex>
#include <shared_mutex>
#include <unordered_set>

#include "dates/stored_form.hpp"
#include "model/ids.hpp"
#include "model/labels.hpp"

namespace corvane {
namespace {

struct PresenceStore {
  std::shared_mutex lock;  // the "presence lock"
  PresenceSettings value;
};

PresenceStore& presence_store() {
  // Created on the first call; the language makes that initialisation thread-safe.
  static PresenceStore store;
  return store;
}

// Indexed by the enum's value, so the order must follow PresenceMode.
constexpr std::array<std::string_view, 4> kModeNames = {"All", "BirthRequired", "DeathRequired",
                                                        "BothRequired"};

// First in stored order, not the earliest by date. The pointer refers into the family's events and
// is valid only as long as they are unchanged.
const Event* first_marriage(const Family& f) {
  for (const auto& e : f.events)
    if (e.kind == EventKind::Marriage) return &e;
  return nullptr;
}

// None when the first marriage is undated, even if a later one in the list has a date.
std::optional<std::int32_t> first_marriage_year(const Family& f) {
  const Event* m = first_marriage(f);
  if (!m || !m->date) return std::nullopt;
  return date_year(*m->date);
}

// A union without a known year counts as started in every year.
bool started_by(const Family& f, std::int32_t year) {
  auto y = first_marriage_year(f);
  return !y || *y <= year;
}

struct Context {
  const FamilyTree& tree;
  std::int32_t year;
  std::int32_t span;
  PresenceMode mode;

  bool present(const std::string& id) const { return present_in_year(tree, year, span, mode, id); }

  // Takes the started union with the greatest pair of year and id. With unions of 1900 and 1920,
  // the year 1910 gives the first and 1925 the second. An undated union ranks as the smallest
  // year, so a later dated one wins over it; equal years go to the greater id.
  std::optional<std::string> current_union(const Person& p) const {
    std::optional<std::pair<std::int32_t, std::string>> best;
    for (const auto& fid : p.families_as_spouse) {
      auto it = tree.families.find(fid);
      if (it == tree.families.end() || !started_by(it->second, year)) continue;
      std::pair<std::int32_t, std::string> key{
          first_marriage_year(it->second).value_or(std::numeric_limits<std::int32_t>::min()), fid};
      if (!best || key >= *best) best = std::move(key);
    }
    if (!best) return std::nullopt;
    return best->second;
  }

  // One started union is enough, including an undated one, so such a child is not listed in its
  // parents' household.
  bool left_home(const Person& child) const {
    for (const auto& fid : child.families_as_spouse) {
      auto it = tree.families.find(fid);
      if (it != tree.families.end() && started_by(it->second, year)) return true;
    }
    return false;
  }

  SnapshotMember member(const Person& p) const {
    SnapshotMember m;
    m.id = p.id;
    m.name = format_person_name_global(p);
    m.birth_year = p.birth_year();
    // The age stays empty without a birth year or before it. The subtraction is done in 64 bits
    // because a negative birth year could push it past the 32-bit range; the result is then
    // capped.
    if (m.birth_year && year >= *m.birth_year) {
      std::int64_t age = std::int64_t{year} - *m.birth_year;
      m.age = static_cast<std::int32_t>(std::min<std::int64_t>(age, std::numeric_limits<std::int32_t>::max()));
    }
    return m;
  }
};

// Birth year ascending, an unknown year as the largest one (so it ties with
// a birth in year 2147483647 and the id decides), then id in byte order.
constexpr std::int32_t kUnknownBirthYear = std::numeric_limits<std::int32_t>::max();

void sort_members(std::vector<SnapshotMember>& list) {
  std::stable_sort(list.begin(), list.end(), [](const SnapshotMember& a, const SnapshotMember& b) {
    const std::int32_t ka = a.birth_year.value_or(kUnknownBirthYear);
    const std::int32_t kb = b.birth_year.value_or(kUnknownBirthYear);
    if (ka != kb) return ka < kb;
    return a.id < b.id;
  });
}

}  // namespace

std::string_view presence_mode_name(PresenceMode mode) { return kModeNames[static_cast<std::size_t>(mode)]; }

std::optional<PresenceMode> presence_mode_from_name(std::string_view name) {
  for (std::size_t i = 0; i < kModeNames.size(); ++i)
    if (kModeNames[i] == name) return static_cast<PresenceMode>(i);
  return std::nullopt;
}

void set_presence_settings(std::int32_t span, PresenceMode mode) {
  auto& s = presence_store();
  std::unique_lock lock(s.lock);
  // A span of 0 is stored as 1 and 500 as 300. Both values change under one exclusive lock, so a
  // reader cannot see a new span with an old mode.
  s.value = PresenceSettings{std::clamp(span, 1, 300), mode};
}

PresenceSettings presence_settings() {
  auto& s = presence_store();
  std::shared_lock lock(s.lock);
  // Returns a copy made while the lock is held.
  return s.value;
}

bool present_in_year(const FamilyTree& tree, std::int32_t year, std::int32_t span, PresenceMode mode,
                     std::string_view person_id) {
  auto it = tree.persons.find(std::string(person_id));
  if (it == tree.persons.end() || it->second.research) return false;
  auto b = it->second.birth_year();
  auto d = it->second.death_year();
  // The mode only demands that years are known; the range checks below decide presence.
  if ((mode == PresenceMode::BirthRequired || mode == PresenceMode::BothRequired) && !b) return false;
  if ((mode == PresenceMode::DeathRequired || mode == PresenceMode::BothRequired) && !d) return false;
  // 64-bit sums: a span added to an extreme year must not overflow.
  const std::int64_t y = year, s = span;
  // With both years known the span plays no part. With a span of 60, a birth in 1900 alone covers
  // 1900 to 1960, and a death in 1950 alone covers 1890 to 1950, ends included. With neither year
  // nobody is present, whatever the mode.
  if (b && d) return *b <= y && y <= *d;
  if (b) return *b <= y && y <= std::int64_t{*b} + s;
  if (d) return std::int64_t{*d} - s <= y && y <= *d;
  return false;
}

bool union_started_by(const FamilyTree& tree, std::int32_t year, std::string_view family_id) {
  auto it = tree.families.find(std::string(family_id));
  if (it == tree.families.end()) return false;
  return started_by(it->second, year);
}

YearSnapshot compute_year_snapshot(const FamilyTree& tree, std::int32_t year, std::int32_t span,
                                   PresenceMode mode) {
  Context ctx{tree, year, span, mode};
  std::vector<std::string> ids;
  ids.reserve(tree.families.size());
  for (const auto& [id, f] : tree.families) ids.push_back(id);
  // Sorted so that the units come out in id order and not in the map's order.
  std::sort(ids.begin(), ids.end());

  YearSnapshot snap;
  snap.year = year;
  std::vector<CoupleKey> unit_keys;
  std::vector<std::pair<CoupleKey, const std::vector<std::string>*>> partnerless;
  std::unordered_set<std::string> placed;

  for (const auto& fid : ids) {
    const Family& f = tree.families.at(fid);
    auto married = first_marriage_year(f);
    if (married && *married > year) continue;

    SnapshotUnit unit;
    for (const auto* partner : {&f.partner1, &f.partner2}) {
      if (!*partner) continue;
      if (partner == &f.partner2 && f.partner1 == f.partner2) continue;  // one person, one member
      auto pit = tree.persons.find(**partner);
      if (pit == tree.persons.end() || !ctx.present(**partner)) continue;
      // Someone with several started unions appears only in the current one, so another family may
      // end up without partners here although both are present.
      if (ctx.current_union(pit->second) != fid) continue;
      unit.partners.push_back(ctx.member(pit->second));
    }
    std::optional<CoupleKey> key = f.couple_key();
    if (unit.partners.empty()) {
      // Kept for the second pass, since the couple's unit may belong to a family with a later id.
      // The pointer stays valid because the tree is not changed.
      if (key) partnerless.emplace_back(*key, &f.children);
      continue;
    }
    for (const auto& cid : f.children) {
      auto cit = tree.persons.find(cid);
      if (cit == tree.persons.end() || !ctx.present(cid) || ctx.left_home(cit->second)) continue;
      unit.children.push_back(ctx.member(cit->second));
    }
    sort_members(unit.partners);
    sort_members(unit.children);
    for (const auto& m : unit.partners) placed.insert(m.id);
    for (const auto& m : unit.children) placed.insert(m.id);
    unit.married = married;
    snap.units.push_back(std::move(unit));
    // unit_keys runs parallel to snap.units, so both must grow together. The key must exist here,
    // which relies on couple_key giving one for a family that has a partner.
    unit_keys.push_back(*key);
  }

  for (const auto& [key, children] : partnerless) {
    // If a couple has families of 1900 and 1920, in 1925 the partners stand in the later one and
    // the children of the earlier join them there. Among units with equal keys the first takes
    // them; without a unit the children can still become singles.
    auto at = std::find(unit_keys.begin(), unit_keys.end(), key);
    if (at == unit_keys.end()) continue;
    SnapshotUnit& unit = snap.units[static_cast<std::size_t>(at - unit_keys.begin())];
    for (const auto& cid : *children) {
      auto cit = tree.persons.find(cid);
      if (cit == tree.persons.end() || cit->second.research) continue;
      // The check against placed keeps a child already shown in a household from being added
      // again.
      if (!ctx.present(cid) || ctx.left_home(cit->second) || placed.contains(cid)) continue;
      placed.insert(cid);
      unit.children.push_back(ctx.member(cit->second));
    }
    sort_members(unit.children);
  }

  for (const auto& [pid, p] : tree.persons)
    if (!placed.contains(pid) && ctx.present(pid)) snap.singles.push_back(ctx.member(p));
  sort_members(snap.singles);
  // placed holds an id once however many units show it, and singles are outside it, so nobody is
  // counted twice.
  snap.alive_count = placed.size() + snap.singles.size();
  return snap;
}

}  // namespace corvane
