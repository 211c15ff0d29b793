#include "duplicates/import_merge.hpp"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <unordered_set>
#include <utility>

#include <fmt/format.h>

#include "duplicates/duplicate_scan.hpp"
#include "duplicates/name_keys.hpp"
#include "duplicates/person_merge.hpp"
#include "logging.hpp"
#include "model/citation_lists.hpp"
#include "model/couple.hpp"
#include "model/ids.hpp"
#include "model/membership.hpp"
#include "notes/note_paths.hpp"
#include "text.hpp"
#include "vault/counters.hpp"
#include "vault/next_ids.hpp"

namespace corvane {
namespace {

constexpr const char* kImportMergeLog = "corvane_core::duplicates::import";

using PersonIdMap = std::unordered_map<std::string, std::string>;

template <class Map>
std::vector<std::string> sorted_keys(const Map& map) {
  std::vector<std::string> keys;
  keys.reserve(map.size());
  for (const auto& [id, record] : map) keys.push_back(id);
  std::sort(keys.begin(), keys.end());
  return keys;
}

// The number of an issued "@I<n>@" / "@S<n>@".
std::optional<std::uint64_t> issued_number(std::string_view id) {
  if (id.size() < 4) return std::nullopt;
  return parse_id_digits(id.substr(2, id.size() - 3));
}

// Vault persons that an imported person can match. A match needs a score of
// 85, so the same first given word and birth years at most one apart: the
// vault persons are kept in buckets of (surname key, first given word, birth
// year), and an imported person looks only into the buckets of its year and
// the two beside it. Persons are indexed in id order, and the winner is the
// one a scan of the whole surname list in that order would pick: the highest
// score, the later position on ties.
class MatchIndex {
 public:
  explicit MatchIndex(const FamilyTree& tree) {
    for (const auto& id : sorted_keys(tree.persons)) {
      const Person& person = tree.persons.at(id);
      auto keys = person_name_keys(person);
      if (!keys) continue;
      auto year = person.birth_year();
      keys_by_id_.emplace(id, Known{*keys, year});
      if (keys->given.empty() || !year) continue;  // can never score 85
      by_id_.emplace(id, static_cast<std::uint32_t>(entries_.size()));
      buckets_[bucket_key(keys->surname, first_word(keys->given), *year)].push_back(
          static_cast<std::uint32_t>(entries_.size()));
      entries_.push_back({NameKeyEntry{id, std::move(keys->given), year}, false});
    }
  }

  // The vault person `id` can match nobody else of this merge.
  void take(const std::string& id) {
    taken_.insert(id);
    if (auto it = by_id_.find(id); it != by_id_.end()) entries_[it->second].matched = true;
  }

  // The vault id the imported person `id` merges into (now taken), or none.
  // Among equal highest scores the vault person of the same id wins (a file
  // the vault exported keeps its ids, and namesakes are common), else the
  // one visited last.
  std::optional<std::string> take_match(const std::string& id, const std::optional<NameKeys>& keys,
                                        std::optional<std::int32_t> year) {
    if (!keys || keys->given.empty() || !year) return std::nullopt;
    std::optional<std::uint32_t> best;
    std::uint8_t best_score = 0;
    for (std::int64_t y = std::int64_t{*year} - 1; y <= std::int64_t{*year} + 1; ++y) {
      if (y < INT32_MIN || y > INT32_MAX) continue;
      auto it = buckets_.find(bucket_key(keys->surname, first_word(keys->given), static_cast<std::int32_t>(y)));
      if (it == buckets_.end()) continue;
      for (std::uint32_t i : it->second) {
        const Entry& e = entries_[i];
        if (e.matched) continue;
        auto scored = score_duplicate_candidate(keys->given, e.key.given_key, year, e.key.birth_year, keys->surname);
        if (!scored || scored->score < kImportMatchScore) continue;
        const bool tie = best && scored->score == best_score;
        const bool own = e.key.id == id, best_own = best && entries_[*best].key.id == id;
        if (!best || scored->score > best_score || (tie && !best_own && (own || i > *best))) {
          best = i;
          best_score = scored->score;
        }
      }
    }
    if (!best) return std::nullopt;
    take(entries_[*best].key.id);
    return entries_[*best].key.id;
  }

  // A person no score can match (a birth year missing on one side, or no
  // given name, as "/Mowatt/" born 1990) is known again only by its id and
  // its whole name, as a file the vault itself exported, or imported
  // before, gives them; when both are dated, the years must be the same.
  // The vault id (now taken), or none.
  std::optional<std::string> take_same_id(const std::string& id, const std::optional<NameKeys>& keys,
                                          std::optional<std::int32_t> year) {
    auto it = keys_by_id_.find(id);
    if (!keys || it == keys_by_id_.end() || taken_.contains(id)) return std::nullopt;
    if ((year && it->second.year && *year != *it->second.year) || it->second.keys != *keys) return std::nullopt;
    take(id);
    return id;
  }

 private:
  struct Entry {
    NameKeyEntry key;
    bool matched = false;
  };
  struct Known {
    NameKeys keys;
    std::optional<std::int32_t> year;  // of birth
  };
  static std::string bucket_key(std::string_view surname, std::string_view first, std::int32_t year) {
    return fmt::format("{}\x1f{}\x1f{}", surname, first, year);
  }
  std::vector<Entry> entries_;
  std::unordered_map<std::string, std::uint32_t> by_id_;
  std::unordered_map<std::string, std::vector<std::uint32_t>> buckets_;
  std::unordered_map<std::string, Known> keys_by_id_;
  std::unordered_set<std::string> taken_;
};

// The stand-in our export writes for a living person (build_privacy_view):
// the given name "Living", a sex, and nothing else of the person. Read
// back, it stands for the vault person of its id, and brings nothing.
bool is_living_placeholder(const Person& p) {
  const PersonName& n = p.name;
  return n.given && text::trim(*n.given) == "Living" && text::absent_or_blank(n.surname) && text::absent_or_blank(n.maiden) && text::absent_or_blank(n.nickname) &&
         text::absent_or_blank(n.prefix) && text::absent_or_blank(n.suffix) && text::absent_or_blank(n.surname_prefix) && !p.birth && !p.death && p.events.empty() &&
         p.attributes.empty() && p.sources.empty() && p.tags().empty() && !p.notes && p.media.empty() &&
         p.photo_tags().empty() && p.relations.empty() && p.custom_fields.empty() && !p.restriction;
}

// The first number of the person ids this merge issues. The vault's
// counter is only read here: a merge that adds nobody leaves it as it was.
std::uint64_t first_person_number(const FamilyTree& tree) {
  IdCounterBump peek = [](const std::filesystem::path& vault, IdKind kind, std::uint64_t floor) {
    return std::max(load_counters(vault).counter(kind), floor) + 1;
  };
  if (auto n = issued_number(next_person_xref(tree, peek)); n && *n != 0) return *n;
  // The vault's counter refused (it cannot grow): ids above the tree's own
  // are still unique within it.
  IdCounterBump above_tree = [](const std::filesystem::path&, IdKind, std::uint64_t floor) { return floor + 1; };
  return issued_number(next_person_xref(tree, above_tree)).value_or(1);
}

// Imported person ids in `ids` become vault ids; any other id named nobody of
// the import and, kept as written, could name an unrelated vault person, so
// it goes.
void map_person_ids(const PersonIdMap& persons, std::vector<std::string>& ids) {
  std::vector<std::string> out;
  out.reserve(ids.size());
  for (const auto& id : ids)
    if (auto it = persons.find(id); it != persons.end()) out.push_back(it->second);
  ids = std::move(out);
}

void map_participants(const PersonIdMap& persons, Person& p) {
  if (p.birth) map_person_ids(persons, p.birth->participants);
  if (p.death) map_person_ids(persons, p.death->participants);
  for (auto& e : p.events) map_person_ids(persons, e.participants);
  for (auto& u : p.unresolved_marriages())
    for (auto& e : u.events) map_person_ids(persons, e.participants);
}

// Relation targets, resolved parents and union spouses of an imported
// person, by the same rule as participants.
void map_person_links(const PersonIdMap& persons, Person& p) {
  std::vector<Relation> relations;
  for (auto& r : p.relations) {
    auto it = persons.find(r.target);
    if (it == persons.end()) continue;
    r.target = it->second;
    relations.push_back(std::move(r));
  }
  p.relations = std::move(relations);
  UnresolvedLinks* found = p.unresolved_links_if_any();
  if (!found) return;
  UnresolvedLinks& links = *found;
  for (auto* list : {&links.parents, &links.adoptive_parents, &links.step_parents, &links.foster_parents}) {
    for (auto& entry : *list) map_person_ids(persons, entry.resolved);
    std::erase_if(*list, [](const UnresolvedCouple& c) { return c.resolved.empty() && c.links.empty(); });
  }
  for (auto& u : links.marriages) {
    if (u.spouse.empty()) continue;
    auto it = persons.find(u.spouse);
    u.spouse = it == persons.end() ? std::string() : it->second;
  }
}

// A vault note names a relation's person by its note's stem, the import by
// the person's id: a relation the vault person holds under the stem is not
// new.
void drop_relations_held_by_stem(const FamilyTree& tree, const Person& kept, Person& incoming) {
  if (kept.relations.empty()) return;
  erase_if(incoming.relations, [&](const Relation& r) {
    const std::string rel = person_note_rel_path(tree, r.target);
    std::string_view stem = rel;
    stem.remove_prefix(stem.rfind('/') + 1);
    if (stem.ends_with(".md")) stem.remove_suffix(3);
    Relation by_stem = r;
    by_stem.target = std::string(stem);
    return relation_list_contains(kept.relations, by_stem);
  });
}

// A person note keeps the parts of a name, not its whole: a loaded person's
// full name is its given name and surname joined, which leaves out what
// stands after the surname ("/Smith/ Jr.", the given name of "/史/ 鼐"). The
// import wrote the note's title and the links' words from the file's whole
// name; when the file names the person with the same parts, that whole
// name stays, so that a merge of the file again retitles nothing.
void keep_written_full_name(PersonName& kept, const PersonName& incoming) {
  if (text::absent_or_blank(incoming.full)) return;
  auto same = [](const OptionalText& a, const OptionalText& b) {
    return (a ? text::trim(*a) : std::string_view()) == (b ? text::trim(*b) : std::string_view());
  };
  for (auto part : {&PersonName::given, &PersonName::surname, &PersonName::maiden, &PersonName::prefix,
                    &PersonName::suffix, &PersonName::surname_prefix})
    if (!same(kept.*part, incoming.*part)) return;
  kept.full = incoming.full;
}

// Union number first (records without one before), then id bytes.
bool union_order_less(const Family& a, const Family& b) {
  if (a.union_id != b.union_id) {
    if (!a.union_id) return true;
    if (!b.union_id) return false;
    return a.union_id->value < b.union_id->value;
  }
  return a.id < b.id;
}

struct MappedMembers {
  std::optional<std::string> partner1, partner2;
  std::vector<std::pair<std::string, ChildKind>> children;
};

MappedMembers map_members(const PersonIdMap& persons, const Family& f) {
  MappedMembers m;
  auto map_one = [&](const std::optional<std::string>& id) -> std::optional<std::string> {
    if (!id) return std::nullopt;
    auto it = persons.find(*id);
    if (it == persons.end()) return std::nullopt;
    return it->second;
  };
  m.partner1 = map_one(f.partner1);
  m.partner2 = map_one(f.partner2);
  for (const auto& child : f.children)
    if (auto it = persons.find(child); it != persons.end()) m.children.emplace_back(it->second, f.child_kind(child));
  return m;
}

std::optional<CoupleKey> couple_key_of_members(const MappedMembers& m) {
  std::vector<std::string> present;
  for (const auto* partner : {&m.partner1, &m.partner2})
    if (*partner) present.push_back(**partner);
  return couple_key_of_list(present);
}

void absorb_into_match(Family& home, Family imported, const MappedMembers& m) {
  for (const auto& [child, kind] : m.children) {
    if (std::find(home.children.begin(), home.children.end(), child) != home.children.end()) {
      if (kind != ChildKind::Birth) home.set_child_kind(child, kind);
    } else {
      home.children.push_back(child);
      home.set_child_kind(child, kind);
    }
  }
  for (auto& e : imported.events) merge_event_into_list(home.events, std::move(e), couple_events_match);
  if (!home.union_kind) home.union_kind = imported.union_kind;
  home.absorb_attachments(imported);
}

// Families of the import, matched to the vault's by couple and union, or
// added. Returns the number added.
std::uint64_t merge_families(FamilyTree& tree, FamilyTree& imported, const PersonIdMap& persons) {
  std::unordered_map<CoupleKey, std::vector<std::string>, CoupleKeyHash> by_couple;
  // Sibling groups without known parents have no couple: they are known by
  // their children.
  std::vector<std::string> partnerless;
  for (const auto& [id, f] : tree.families) {
    if (auto key = f.couple_key()) by_couple[*key].push_back(id);
    else if (!f.partner1 && !f.partner2 && !f.children.empty()) partnerless.push_back(id);
  }
  std::unordered_set<std::string> claimed;
  // next_family_xref over the vault's families, counted on instead of asked
  // again for each record added: every added id is above all others.
  std::uint64_t next_number = next_family_number(tree.families);
  std::uint64_t added = 0;

  std::vector<std::string> order = sorted_keys(imported.families);
  std::stable_sort(order.begin(), order.end(), [&](const std::string& a, const std::string& b) {
    return union_order_less(imported.families.at(a), imported.families.at(b));
  });
  for (const auto& imported_id : order) {
    Family& incoming = imported.families.at(imported_id);
    MappedMembers m = map_members(persons, incoming);
    std::optional<CoupleKey> key = couple_key_of_members(m);
    std::vector<std::string>* same_couple = nullptr;
    if (key)
      if (auto it = by_couple.find(*key); it != by_couple.end()) same_couple = &it->second;

    std::vector<const Family*> candidates;
    if (same_couple) {
      for (const auto& id : *same_couple)
        if (!claimed.contains(id)) candidates.push_back(&tree.families.at(id));
    } else if (!key && !m.partner1 && !m.partner2 && !m.children.empty()) {
      // A vault sibling group that holds every child of the imported one.
      for (const auto& id : partnerless) {
        const Family& f = tree.families.at(id);
        const bool holds_all = std::all_of(m.children.begin(), m.children.end(), [&](const auto& child) {
          return std::find(f.children.begin(), f.children.end(), child.first) != f.children.end();
        });
        if (!claimed.contains(id) && holds_all) candidates.push_back(&f);
      }
    }
    if (!candidates.empty()) {
      std::sort(candidates.begin(), candidates.end(),
                [](const Family* a, const Family* b) { return union_order_less(*a, *b); });
      auto match = std::find_if(candidates.begin(), candidates.end(),
                                [&](const Family* c) { return families_may_be_same_union(*c, incoming); });
      if (match != candidates.end()) {
        std::string home_id = (*match)->id;
        claimed.insert(home_id);
        absorb_into_match(tree.families.at(home_id), std::move(incoming), m);
        continue;
      }
    }

    Family f;
    f.id = family_xref(next_number++);
    // A further union of a couple the vault knows gets its number.
    if (same_couple && !same_couple->empty()) f.union_id = UnionId{next_union_number(tree)};
    f.partner1 = std::move(m.partner1);
    f.partner2 = std::move(m.partner2);
    for (auto& [child, kind] : m.children) {
      f.set_child_kind(child, kind);
      f.children.push_back(std::move(child));
    }
    f.union_kind = incoming.union_kind;
    f.events = std::move(incoming.events);
    f.sources = std::move(incoming.sources);
    f.notes = std::move(incoming.notes);
    f.media = std::move(incoming.media);
    f.custom_fields = std::move(incoming.custom_fields);
    claimed.insert(f.id);
    if (key) by_couple[*key].push_back(f.id);
    tree.families.emplace(f.id, std::move(f));
    ++added;
  }
  return added;
}

}  // namespace

std::vector<std::string> next_source_ids(const FamilyTree& tree, std::size_t count) {
  if (count == 0) return {};
  // next_source_xref finds the highest source number m; with a vault the
  // whole block above max(counter, m) is reserved at once.
  IdCounterBump reserve = [count](const std::filesystem::path& vault, IdKind kind, std::uint64_t floor) {
    auto first = reserve_id_block(vault, kind, floor, count);
    if (first) return *first;
    LOG_ERROR(kImportMergeLog, "{}", first.error().message);
    return floor + 1;  // still unique within the tree
  };
  std::uint64_t first = issued_number(next_source_xref(tree, reserve)).value_or(1);
  std::vector<std::string> ids;
  ids.reserve(count);
  for (std::size_t i = 0; i < count; ++i) ids.push_back(format_note_id(IdKind::Source, first + i));
  return ids;
}

void absorb_source_fields(Source& kept, Source imported) {
  for (auto field : {&Source::author, &Source::publication, &Source::abbreviation, &Source::category,
                     &Source::repository, &Source::call_number, &Source::url, &Source::text, &Source::notes}) {
    std::optional<std::string>& mine = kept.*field;
    if (!mine || text::trim(*mine).empty()) mine = std::move(imported.*field);
  }
  for (auto list : {&Source::aliases, &Source::media})
    for (auto& entry : imported.*list)
      if (std::find((kept.*list).begin(), (kept.*list).end(), entry) == (kept.*list).end())
        (kept.*list).push_back(std::move(entry));
  for (auto& [key, value] : imported.custom_fields) kept.custom_fields.try_emplace(key, std::move(value));
}

void remap_citation_target(const SourceIdMap& sources, SourceCitation& citation) {
  const SourceId* id = target_id(citation.target);
  if (!id) return;
  auto it = sources.find(fmt::format("@{}@", id->value));
  if (it == sources.end()) return;
  citation.target = SourceId{strip_xref_at_signs(it->second)};
  citation.display.reset();
}

ImportMergeReport merge_imported_tree(FamilyTree& tree, FamilyTree imported) {
  ImportMergeReport report;
  MatchIndex index(tree);

  // Persons: a confident match, else the next new id.
  const std::vector<std::string> person_ids = sorted_keys(imported.persons);
  PersonIdMap persons;
  persons.reserve(person_ids.size());
  std::uint64_t n = first_person_number(tree);
  std::unordered_set<std::string> placeholders;  // imported ids that stand for a vault person
  for (const auto& id : person_ids) {
    auto vault_person = tree.persons.find(id);
    const Person& p = imported.persons.at(id);
    if (vault_person != tree.persons.end() && is_living_placeholder(p) &&
        (p.sex == Sex::Unknown || p.sex == vault_person->second.sex)) {
      placeholders.insert(id);
      persons.emplace(id, id);
      index.take(id);
    }
  }
  for (const auto& id : person_ids) {
    if (placeholders.contains(id)) continue;
    const Person& p = imported.persons.at(id);
    const auto keys = person_name_keys(p);
    const auto year = p.birth_year();
    auto match = index.take_match(id, keys, year);
    if (!match) match = index.take_same_id(id, keys, year);
    if (match)
      persons.emplace(id, std::move(*match));
    else
      persons.emplace(id, format_note_id(IdKind::Person, n++));
  }
  if (tree.counters_vault) reserve_id_number(*tree.counters_vault, IdKind::Person, n - 1);

  for (auto& [id, p] : imported.persons) map_participants(persons, p);
  for (auto& [id, f] : imported.families)
    for (auto& e : f.events) map_person_ids(persons, e.participants);

  // Sources: the one vault source with the same title, else a new id.
  const SourceTitleIndex titles = index_sources_by_title(tree.sources);
  const std::vector<std::string> source_ids = sorted_keys(imported.sources);
  SourceIdMap sources;
  std::vector<std::string> unmatched;
  for (const auto& id : source_ids) {
    auto found = resolve_source_by_title(titles, imported.sources.at(id).title);
    if (const auto* one = std::get_if<SourceTitleOne>(&found))
      sources.emplace(id, one->id);
    else
      unmatched.push_back(id);
  }
  std::vector<std::string> fresh = next_source_ids(tree, unmatched.size());
  for (std::size_t i = 0; i < unmatched.size(); ++i) sources.emplace(unmatched[i], std::move(fresh[i]));
  for (const auto& id : source_ids) {
    Source& incoming = imported.sources.at(id);
    const std::string& vault_id = sources.at(id);
    if (auto it = tree.sources.find(vault_id); it != tree.sources.end()) {
      absorb_source_fields(it->second, std::move(incoming));
    } else {
      Source added = std::move(incoming);
      added.id = vault_id;
      tree.sources.emplace(vault_id, std::move(added));
    }
  }

  auto remap_list = [&](std::vector<SourceCitation>& list) {
    for (auto& c : list) remap_citation_target(sources, c);
  };
  for (auto& [id, p] : imported.persons) for_each_citation_list(p, remap_list);
  for (auto& [id, f] : imported.families) {
    remap_list(f.sources);
    for (auto& e : f.events) remap_list(e.sources);
  }

  for (const auto& id : person_ids) {
    if (placeholders.contains(id)) {
      ++report.merged;
      continue;
    }
    Person p = std::move(imported.persons.at(id));
    map_person_links(persons, p);
    const std::string& vault_id = persons.at(id);
    if (auto it = tree.persons.find(vault_id); it != tree.persons.end()) {
      drop_relations_held_by_stem(tree, it->second, p);
      keep_written_full_name(it->second.name, p.name);
      merge_duplicate_persons(it->second, std::move(p));
      ++report.merged;
    } else {
      p.id = vault_id;
      tree.persons.emplace(vault_id, std::move(p));
      ++report.added;
    }
  }

  report.families_added = merge_families(tree, imported, persons);
  tree.rebuild_family_memberships();
  return report;
}

}  // namespace corvane
