/*
 * Edits the family records of couples and merges records that may describe the same union.
 * remap_merged_ids_in_families drives the merge: it takes the families out of the tree,
 * merge_duplicate_couples groups them by couple and splits each group into clusters,
 * Family::absorb folds a cluster into one home record, and the ids held by persons are then
 * rewritten. The child setters share one rule: Birth is stored as no entry in child_kinds, and
 * partner_kinds holds only what differs from the child's general kind.
 */
#include "model/couple.hpp"

#include <algorithm>
#include <limits>
#include <map>
#include <optional>
#include <tuple>
#include <vector>

#include "dates/comparison.hpp"
#include "dates/imprecise_date.hpp"
#include "dates/stored_form.hpp"
#include "model/ids.hpp"
#include "model/membership.hpp"
#include "text.hpp"

namespace corvane {
namespace {

constexpr std::int32_t kMinYear = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMaxYear = std::numeric_limits<std::int32_t>::max();

std::optional<std::int32_t> marriage_date_value(std::string_view raw) {
  std::string_view t = text::trim(raw);
  ImpreciseDate d = parse_imprecise_date(t);
  using K = ImpreciseDate::Kind;
  switch (d.kind) {
    case K::Text:
      return date_year(t);
    case K::Exact: case K::About: case K::Estimated: case K::Calculated: case K::After: case K::From:
      return date_year(d.first);
    case K::Before: case K::To:
      // A date open towards the past sorts before the known years, but only if a year can be read
      // from it at all.
      if (date_year(d.first)) return kMinYear;
      return std::nullopt;
    case K::Between: case K::FromTo: {
      auto a = date_year(d.first);
      auto b = date_year(d.second);
      // Both ends must give a year; a range over 1850 and 1860 counts as 1850.
      if (a && b) return std::min(*a, *b);
      return std::nullopt;
    }
  }
  return std::nullopt;
}

bool no_overlap_of_kind(const Family& a, const Family& b, EventKind kind) {
  auto da = dated_event_texts(a.events, kind);
  auto db = dated_event_texts(b.events, kind);
  // A side with no dated event of this kind proves nothing, so it does not tell the families
  // apart. Otherwise a single overlapping pair is enough to keep them together.
  if (da.empty() || db.empty()) return false;
  for (const auto& x : da)
    for (const auto& y : db)
      if (imprecise_dates_may_overlap(x, y)) return false;
  return true;
}

bool ended_before_start(const Family& a, const Family& b) {
  auto end = latest_union_end_year(a);
  auto start = earliest_marriage_year(b.events);
  // The comparison is strict: an end in 1850 and a marriage in 1850 do not rule each other out.
  return end && start && *end < *start;
}

bool is_bare(const Family& f) { return !f.union_kind && f.events.empty(); }

}  // namespace

void Family::set_child_kind(const std::string& child, ChildKind kind) {
  // This must run before the new kind is stored, because it compares with the old one. A real
  // change drops the child's exceptions for single partners; setting the same kind again keeps
  // them.
  if (kind != child_kind(child)) drop_partner_kinds(child);
  if (kind == ChildKind::Birth) child_kinds.erase(child);
  else child_kinds[child] = kind;
}

void Family::set_child_kind_to(const std::string& child, const std::string& partner, ChildKind kind) {
  // partner_kinds is sorted by child, then partner. The binary search needs that order, and
  // inserting at the place it finds keeps it.
  auto at = std::lower_bound(partner_kinds.begin(), partner_kinds.end(), std::pair(&child, &partner),
                             [](const PartnerKind& k, const auto& key) {
                               return std::tie(k.child, k.partner) < std::tie(*key.first, *key.second);
                             });
  const bool found = at != partner_kinds.end() && at->child == child && at->partner == partner;
  if (kind == child_kind(child)) {
    if (found) partner_kinds.erase(at);
  } else if (found) {
    at->kind = kind;
  } else {
    partner_kinds.insert(at, PartnerKind{child, partner, kind});
  }
}

void Family::drop_partner_kinds(std::string_view child) {
  std::erase_if(partner_kinds, [&](const PartnerKind& k) { return k.child == child; });
}

void Family::absorb_attachments(Family& other) {
  other.union_id.reset();
  // Sources and notes are taken over only where this family has none; the two sides are not
  // combined. Media are joined without repeats, and a custom field already present here keeps its
  // value.
  if (sources.empty()) sources = std::move(other.sources);
  other.sources.clear();
  if (!notes) notes = std::move(other.notes);
  other.notes.reset();
  for (auto& m : other.media)
    if (std::find(media.begin(), media.end(), m) == media.end()) media.push_back(std::move(m));
  other.media.clear();
  for (auto& [key, value] : other.custom_fields) custom_fields.try_emplace(key, std::move(value));
  other.custom_fields.clear();
}

void Family::absorb(Family& other) {
  std::vector<std::string> incoming = std::move(other.children);
  other.children.clear();
  for (auto& child : incoming) {
    ChildKind theirs = ChildKind::Birth;
    if (auto it = other.child_kinds.find(child); it != other.child_kinds.end()) {
      theirs = it->second;
      other.child_kinds.erase(it);
    }
    if (std::find(children.begin(), children.end(), child) != children.end()) {
      // A child in both families gets the greater of the two kinds in enum order. The other
      // family's kinds for single partners are not carried over for such a child.
      set_child_kind(child, std::max(child_kind(child), theirs));
    } else {
      children.push_back(child);
      // The general kind must be set first: set_child_kind_to compares with it, and changing it
      // later would drop the exceptions copied below.
      set_child_kind(child, theirs);
      for (const PartnerKind& k : other.partner_kinds)
        if (k.child == child) set_child_kind_to(child, k.partner, k.kind);
    }
  }
  other.child_kinds.clear();
  other.partner_kinds.clear();
  if (!union_kind) union_kind = other.union_kind;
  other.union_kind.reset();
  std::vector<Event> events_in = std::move(other.events);
  other.events.clear();
  for (auto& e : events_in) merge_event_into_list(events, std::move(e), couple_events_match);
  absorb_attachments(other);
  other.partner1.reset();
  other.partner2.reset();
}

bool families_may_be_same_union(const Family& a, const Family& b) {
  for (EventKind k : {EventKind::Marriage, EventKind::Divorce, EventKind::Annulment})
    if (no_overlap_of_kind(a, b, k)) return false;
  if (ended_before_start(a, b) || ended_before_start(b, a)) return false;
  return true;
}

std::pair<std::int32_t, std::string> marriage_order_key(const FamilyMap& families, const std::string& id) {
  // A family without a readable marriage year sorts last, and the id breaks ties. Marriages of
  // 1901 and 1899 in one family give 1899.
  std::int32_t year = kMaxYear;
  if (auto it = families.find(id); it != families.end()) {
    std::optional<std::int32_t> best;
    for (const auto& e : it->second.events) {
      if (e.kind != EventKind::Marriage || !e.date) continue;
      if (auto v = marriage_date_value(*e.date)) best = best ? std::min(*best, *v) : *v;
    }
    if (best) year = *best;
  }
  return {year, id};
}

bool home_preference(const Family& a, const Family& b) {
  // A family with a union kind or an event goes before a bare one, then one with children before
  // one without. The id decides last, so the choice does not depend on the order of comparison.
  bool bare_a = is_bare(a), bare_b = is_bare(b);
  if (bare_a != bare_b) return !bare_a;
  bool kids_a = !a.children.empty(), kids_b = !b.children.empty();
  if (kids_a != kids_b) return kids_a;
  return a.id < b.id;
}

MergedIdMap merge_duplicate_couples(FamilyMap& families, const UnionNumberSource& next_number) {
  std::map<CoupleKey, std::vector<std::string>> groups;
  std::uint64_t highest = 0;
  for (const auto& [id, f] : families) {
    // This covers the families without a couple key too, so a number made from highest cannot
    // repeat one already in use.
    if (f.union_id) highest = std::max(highest, f.union_id->value);
    if (auto key = f.couple_key()) groups[*key].push_back(id);
  }

  MergedIdMap merged;
  for (auto& [key, ids] : groups) {
    if (ids.size() < 2) continue;
    // The order shapes the result: clusters open in this order, a record joins the first one that
    // accepts it, and the first unnumbered cluster keeps no number.
    std::sort(ids.begin(), ids.end(), [&](const std::string& a, const std::string& b) {
      return marriage_order_key(families, a) < marriage_order_key(families, b);
    });

    std::vector<std::vector<std::string>> clusters;
    for (const auto& id : ids) {
      const Family& rec = families.at(id);
      bool placed = false;
      for (auto& cluster : clusters) {
        bool accepts;
        // A numbered record joins only records with the same number, and an unnumbered one only
        // unnumbered records, so a cluster never mixes the two.
        if (rec.union_id) {
          accepts = std::any_of(cluster.begin(), cluster.end(), [&](const std::string& m) {
            return families.at(m).union_id == rec.union_id;
          });
        } else {
          // Every member has to fit, because one match does not imply the next: an undated record
          // can fit marriages of 1850 and of 1870 that do not fit each other. Sorted last, it
          // joins the 1850 cluster.
          accepts = std::all_of(cluster.begin(), cluster.end(), [&](const std::string& m) {
            const Family& member = families.at(m);
            return !member.union_id && families_may_be_same_union(member, rec);
          });
        }
        if (accepts) {
          cluster.push_back(id);
          placed = true;
          break;
        }
      }
      if (!placed) clusters.push_back({id});
    }

    bool unnumbered_seen = false;
    for (auto& cluster : clusters) {
      std::sort(cluster.begin(), cluster.end());
      std::optional<UnionId> number;
      for (const auto& m : cluster) {
        if (const auto& u = families.at(m).union_id) {
          number = u;
          break;
        }
      }
      if (!number) {
        // One union of a couple may stay without a number; further unnumbered clusters each get a
        // new one. If highest is 7 and the source offers 5, the number is 8, and highest moves up
        // with it for the next.
        if (!unnumbered_seen) {
          unnumbered_seen = true;
        } else {
          std::uint64_t offered = next_number ? next_number() : 0;
          std::uint64_t n = std::max(offered, highest + 1);
          highest = n;
          number = UnionId{n};
        }
      }
      std::string home_id = cluster.front();
      for (const auto& m : cluster)
        if (home_preference(families.at(m), families.at(home_id))) home_id = m;

      // The home record is out of the map while the others are absorbed and erased, and goes back
      // under its own id. Clusters of one pass through here too, since they may have been given a
      // number.
      auto home_node = families.extract(home_id);
      Family& home = home_node.mapped();
      for (const auto& m : cluster) {
        if (m == home_id) continue;
        auto it = families.find(m);
        if (it == families.end()) continue;
        home.absorb(it->second);
        families.erase(it);
        merged[m] = home_id;
      }
      home.union_id = number;
      families.insert(std::move(home_node));
    }
  }
  return merged;
}

std::size_t remap_merged_ids_in_families(FamilyTree& tree, const IdCounterBump& bump) {
  FamilyMap families = std::move(tree.families);
  tree.families.clear();
  // tree.families is empty during this call, so the number source cannot see the families being
  // merged; the lower bound of highest + 1 inside the merge accounts for their numbers.
  MergedIdMap merged = merge_duplicate_couples(families, [&tree, &bump] { return next_union_number(tree, bump); });
  tree.families = std::move(families);
  auto rewrite = [&merged](std::vector<std::string>& list) {
    std::vector<std::string> out;
    for (auto& id : list) {
      // One lookup is enough, since a home id is never itself merged away. Two ids can now share a
      // target, so repeats are dropped and the first position is kept: F1, F2, F3 with F2 merged
      // into F1 becomes F1, F3.
      auto it = merged.find(id);
      std::string target = it == merged.end() ? std::move(id) : it->second;
      if (std::find(out.begin(), out.end(), target) == out.end()) out.push_back(std::move(target));
    }
    list = std::move(out);
  };
  for (auto& [pid, person] : tree.persons) {
    rewrite(person.families_as_child);
    rewrite(person.families_as_spouse);
  }
  return merged.size();
}

}  // namespace corvane
