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
// the two beside it.
class MatchIndex {
 public:
  explicit MatchIndex(const FamilyTree& tree) {
    for (const auto& id : sorted_keys(tree.persons)) {
      const Person& person = tree.persons.at(id);
      auto keys = person_name_keys(person);
      auto year = person.birth_year();
      keys_by_id_.emplace(id, Known{keys, year});
      if (!keys) continue;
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

  // The vault persons of the highest score of 85 or more that the imported
  // person `id` could merge into, none taken yet; more than one is a tie.
  std::vector<std::string> best_matches(const std::optional<NameKeys>& keys, std::optional<std::int32_t> year) const {
    std::vector<std::string> best;
    if (!keys || keys->given.empty() || !year) return best;
    std::uint8_t best_score = 0;
    for (std::int64_t y = std::int64_t{*year} - 1; y <= std::int64_t{*year} + 1; ++y) {
      if (y < INT32_MIN || y > INT32_MAX) continue;
      auto it = buckets_.find(bucket_key(keys->surname, first_word(keys->given), static_cast<std::int32_t>(y)));
      if (it == buckets_.end()) continue;
      for (std::uint32_t i : it->second) {
        const Entry& e = entries_[i];
        if (e.matched) continue;
        auto scored = score_duplicate_candidate(keys->given, e.key.given_key, year, e.key.birth_year, keys->surname);
        if (!scored || scored->score < kImportMatchScore || scored->score < best_score) continue;
        if (scored->score > best_score) best.clear();
        best_score = scored->score;
        best.push_back(e.key.id);
      }
    }
    std::sort(best.begin(), best.end());
    return best;
  }

  bool taken(const std::string& id) const { return taken_.contains(id); }

  // The vault person's name keys and birth year; none when it has no name.
  const std::optional<NameKeys>* keys_of(const std::string& id) const {
    auto it = keys_by_id_.find(id);
    return it == keys_by_id_.end() ? nullptr : &it->second.keys;
  }

 private:
  struct Entry {
    NameKeyEntry key;
    bool matched = false;
  };
  struct Known {
    std::optional<NameKeys> keys;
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

// Each person's parents, partners and children, by id.
struct Kin {
  std::vector<std::string> parents, partners, children;
};
using KinTable = std::unordered_map<std::string, Kin>;

KinTable kin_of(const FamilyTree& tree) {
  KinTable kin;
  for (const auto& [id, f] : tree.families) {
    std::vector<std::string> partners;
    for (const auto* p : {&f.partner1, &f.partner2})
      if (*p) partners.push_back(**p);
    for (const auto& a : partners) {
      for (const auto& b : partners)
        if (a != b) kin[a].partners.push_back(b);
      for (const auto& c : f.children) kin[a].children.push_back(c);
    }
    for (const auto& c : f.children)
      for (const auto& a : partners) kin[c].parents.push_back(a);
  }
  return kin;
}

constexpr std::vector<std::string> Kin::*kKinRoles[] = {&Kin::parents, &Kin::partners, &Kin::children};

// Two names that may be one person's: the same surname key and the same
// first given word (or both without a given name).
bool same_name(const NameKeys& a, const NameKeys& b) {
  return a.surname == b.surname && first_word(a.given) == first_word(b.given);
}

bool years_apart(std::optional<std::int32_t> a, std::optional<std::int32_t> b, std::int64_t most) {
  return a && b && std::llabs(std::int64_t{*a} - std::int64_t{*b}) > most;
}

bool sexes_differ(Sex a, Sex b) { return a != Sex::Unknown && b != Sex::Unknown && a != b; }

// The two graphs of one merge, with the kin and the name keys of each.
struct MergeSides {
  const FamilyTree& vault;
  const FamilyTree& file;
  KinTable vault_kin, file_kin;
  std::unordered_map<std::string, std::optional<NameKeys>> vault_keys, file_keys;

  MergeSides(const FamilyTree& v, const FamilyTree& f) : vault(v), file(f), vault_kin(kin_of(v)), file_kin(kin_of(f)) {
    for (const auto& [id, p] : v.persons) vault_keys.emplace(id, person_name_keys(p));
    for (const auto& [id, p] : f.persons) file_keys.emplace(id, person_name_keys(p));
  }

  static const Kin* kin(const KinTable& table, const std::string& id) {
    auto it = table.find(id);
    return it == table.end() ? nullptr : &it->second;
  }
  static const NameKeys* keys(const std::unordered_map<std::string, std::optional<NameKeys>>& table,
                              const std::string& id) {
    auto it = table.find(id);
    return it == table.end() || !it->second ? nullptr : &*it->second;
  }

  // How many of the file person's parents, partners and children have a
  // namesake among the vault person's relatives of the same kind.
  std::size_t kin_agreeing(const std::string& vault_id, const std::string& file_id) const {
    const Kin* vk = kin(vault_kin, vault_id);
    const Kin* fk = kin(file_kin, file_id);
    if (!vk || !fk) return 0;
    std::size_t agreeing = 0;
    for (auto role : kKinRoles)
      for (const auto& f : fk->*role) {
        const NameKeys* fkeys = keys(file_keys, f);
        if (!fkeys) continue;
        const bool found = std::any_of((vk->*role).begin(), (vk->*role).end(), [&](const std::string& v) {
          const NameKeys* vkeys = keys(vault_keys, v);
          return vkeys && *vkeys == *fkeys;
        });
        if (found) ++agreeing;
      }
    return agreeing;
  }

  // Whether the file's person under the id the vault recorded for one of
  // its persons is that person: nothing of its identity contradicts it. A
  // corrected year, a given name grown or a surname changed by marriage is
  // the same person while the rest of the name, the years or the relatives
  // agree.
  bool same_identity(const std::string& id) const {
    const Person& v = vault.persons.at(id);
    const Person& f = file.persons.at(id);
    if (sexes_differ(v.sex, f.sex)) return false;
    const NameKeys* vk = keys(vault_keys, id);
    const NameKeys* fk = keys(file_keys, id);
    const auto vy = v.birth_year(), fy = f.birth_year();
    // A person without a name on one side: only its years can disagree.
    if (!vk || !fk) return !years_apart(vy, fy, 2) || kin_agreeing(id, id) > 0;
    const bool given = vk->given == fk->given || (!vk->given.empty() && first_word(vk->given) == first_word(fk->given));
    const bool surname = vk->surname == fk->surname;
    if (given && surname) return !years_apart(vy, fy, 10) || kin_agreeing(id, id) > 0;
    if (given || surname) return (vy && fy && !years_apart(vy, fy, 2)) || kin_agreeing(id, id) > 0;
    return false;
  }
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
void keep_written_full_name(Person& kept_person, const PersonName& incoming) {
  PersonName& kept = kept_person.name;
  if (text::absent_or_blank(incoming.full)) return;
  // A whole name the load took from the note's title is the vault's own,
  // and stays whatever the file writes.
  if (!text::absent_or_blank(kept.full) &&
      text::trim(*kept.full) != join_name_parts(kept.given, kept.surname_or_maiden()).value_or(std::string()))
    return;
  // Only the whole name the note was written with: the one its parts give,
  // or one its aliases keep. Another whole name is the file's new name.
  const std::string whole(text::trim(*incoming.full));
  const auto& aliases = kept_person.aliases;
  if (whole != join_name_parts(kept.given, kept.surname_or_maiden()).value_or(std::string()) &&
      std::find(aliases.begin(), aliases.end(), whole) == aliases.end())
    return;
  auto same = [](const OptionalText& a, const OptionalText& b) {
    return (a ? text::trim(*a) : std::string_view()) == (b ? text::trim(*b) : std::string_view());
  };
  for (auto part : {&PersonName::given, &PersonName::surname, &PersonName::maiden, &PersonName::prefix,
                    &PersonName::suffix, &PersonName::surname_prefix})
    if (!same(kept.*part, incoming.*part)) return;
  kept.full = incoming.full;
}

// A person's name as a list shows it: the whole name, else the given name
// and the surname joined.
std::string shown_name(const Person& p) {
  if (!text::absent_or_blank(p.name.full)) return std::string(text::trim(*p.name.full));
  return join_name_parts(p.name.given, p.name.surname_or_maiden()).value_or(std::string());
}

// The parts that say who a person is, trimmed: given name and surname (the
// maiden name where the surname is blank).
std::pair<std::string, std::string> name_identity(const PersonName& n) {
  return {n.given ? std::string(text::trim(*n.given)) : std::string(), n.surname_or_maiden().value_or(std::string())};
}

// Whether `whole` is the vault's name as a file's NAME line writes its
// parts: the given name, the surname prefix, the surname (or the maiden
// name) and the suffix, in words. The vault's own export writes its names
// so; that is no other name.
bool whole_name_of_parts(const PersonName& n, std::string_view whole) {
  const std::vector<std::string_view> words = text::split_white_space(whole);
  for (const OptionalText* family : {&n.surname, &n.maiden}) {
    if (!*family) continue;
    for (bool with_prefix : {true, false}) {
      std::vector<std::string_view> want;
      auto add = [&want](const OptionalText& part) {
        if (part)
          for (std::string_view w : text::split_white_space(*part)) want.push_back(w);
      };
      add(n.given);
      if (with_prefix) add(n.surname_prefix);
      add(*family);
      add(n.suffix);
      if (want == words) return true;
    }
  }
  return false;
}

bool has_name(const PersonName& n) {
  auto [given, surname] = name_identity(n);
  return !given.empty() || !surname.empty();
}

// An event as a line shows it: its date and place, and its value.
std::string fact_text(const Event& e) {
  std::string out;
  auto add = [&](std::string_view piece) {
    piece = text::trim(piece);
    if (piece.empty()) return;
    if (!out.empty()) out += ", ";
    out += piece;
  };
  if (e.date) add(*e.date);
  if (e.place) add(e.place->text);
  if (e.value) add(*e.value);
  if (e.event_type) add(*e.event_type);
  return out;
}

// An event's date and place as a line shows them.
std::string when_where(const Event& e) {
  Event bare;
  bare.date = e.date;
  bare.place = e.place;
  return fact_text(bare);
}

// The same date and place, the texts trimmed, the places by their note.
bool same_when_where(const Event& a, const Event& b) {
  Event x, y;
  x.date = a.date;
  x.place = a.place;
  y.date = b.date;
  y.place = b.place;
  return same_fact(x, y);
}

std::string event_word(const Event& e) {
  if (e.kind == EventKind::Other && e.event_type && !text::trim(*e.event_type).empty())
    return std::string(text::trim(*e.event_type));
  return std::string(event_kind_word(e.kind));
}

std::string_view sex_word(Sex sex) { return sex == Sex::Male ? "male" : sex == Sex::Female ? "female" : ""; }

// What the file says of a merged person otherwise than the vault. The
// vault's name stays whole (the file's becomes an alias of it), and so do
// its birth and death (the file's other date comes in beside it as a
// second event of the kind); events the vault holds and the file does not
// are said, and stay.
void weigh_against_vault(Person& kept, Person& incoming, std::vector<MergeDisagreement>& out) {
  auto disagree = [&](std::string fact, std::string vault, std::string file) {
    out.push_back({kept.id, shown_name(kept), std::move(fact), std::move(vault), std::move(file)});
  };
  if (has_name(kept.name) && has_name(incoming.name)) {
    const std::string file_whole = shown_name(incoming);
    const bool whole_differs = file_whole != shown_name(kept) &&
                               std::find(kept.aliases.begin(), kept.aliases.end(), file_whole) == kept.aliases.end() &&
                               !whole_name_of_parts(kept.name, file_whole);
    if (name_identity(kept.name) != name_identity(incoming.name) || whole_differs) {
      std::string file_name = file_whole;
      disagree("name", shown_name(kept), file_name);
      // Only a name of other parts becomes an alias: a whole name of the
      // same parts among the aliases would read as the note's own title.
      if (name_identity(kept.name) != name_identity(incoming.name) && !file_name.empty() &&
          file_name != shown_name(kept) &&
          std::find(kept.aliases.begin(), kept.aliases.end(), file_name) == kept.aliases.end())
        kept.aliases.push_back(std::move(file_name));
    }
  }
  if (has_name(kept.name)) {
    // Taken whole or not at all: none of the file's parts fills a gap in
    // the vault's name. A nickname is no part of it.
    OptionalText nickname = std::move(incoming.name.nickname);
    incoming.name = PersonName{};
    incoming.name.nickname = std::move(nickname);
  }
  if (sexes_differ(kept.sex, incoming.sex)) disagree("sex", std::string(sex_word(kept.sex)), std::string(sex_word(incoming.sex)));
  // Birth and death are told by their date and place; what else the two
  // records hold (a type, an agency, a "Y") is no other birth.
  for (auto fact : {&Person::birth, &Person::death}) {
    OptionalEvent& mine = kept.*fact;
    OptionalEvent& theirs = incoming.*fact;
    const EventKind kind = fact == &Person::birth ? EventKind::Birth : EventKind::Death;
    if (!mine) continue;
    const std::string vault_text = when_where(*mine);
    if (!theirs) {
      if (!vault_text.empty()) disagree(std::string(event_kind_word(kind)), vault_text, "");
      continue;
    }
    const std::string file_text = when_where(*theirs);
    if (file_text.empty() || vault_text == file_text || same_when_where(*mine, *theirs)) continue;
    disagree(std::string(event_kind_word(kind)), vault_text, file_text);
    // The file's own date and place, beside the vault's.
    Event other = *theirs;
    other.kind = kind;
    incoming.events.push_back(std::move(other));
  }
  // The vault's events the file lacks: beside the file's event of the same
  // kind it lacks in turn, or alone.
  std::vector<bool> paired(incoming.events.size(), false);
  for (const Event& e : kept.events) {
    if (e.kind == EventKind::Birth || e.kind == EventKind::Death) continue;
    auto held = [&](const Event& other) { return fact_held(e, other); };
    if (std::any_of(incoming.events.begin(), incoming.events.end(), held)) continue;
    // A person's residence event comes back from a file as a residence fact.
    auto held_as_fact = [&](const Attribute& fact) { return fact_held(e, fact); };
    if (std::any_of(incoming.attributes.begin(), incoming.attributes.end(), held_as_fact)) continue;
    std::string file_text;
    for (std::size_t i = 0; i < incoming.events.size(); ++i) {
      const Event& f = incoming.events[i];
      if (paired[i] || f.kind != e.kind || event_word(f) != event_word(e)) continue;
      if (std::any_of(kept.events.begin(), kept.events.end(), [&](const Event& k) { return fact_held(k, f); }))
        continue;
      paired[i] = true;
      file_text = fact_text(f);
      break;
    }
    disagree(event_word(e), fact_text(e), file_text);
  }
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
  std::vector<Family::PartnerKind> partner_kinds;  // in the vault's ids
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
  for (const Family::PartnerKind& k : f.partner_kinds) {
    auto child = persons.find(k.child);
    auto partner = persons.find(k.partner);
    if (child != persons.end() && partner != persons.end())
      m.partner_kinds.push_back({child->second, partner->second, k.kind});
  }
  return m;
}

// The partners' own kinds of the file's children whose kind the family now
// has as the file gave it, unless the vault gave the child kinds of its own.
void take_partner_kinds(Family& family, const MappedMembers& m) {
  const std::vector<Family::PartnerKind> vaults = family.partner_kinds;
  for (const Family::PartnerKind& k : m.partner_kinds) {
    const auto incoming = std::find_if(m.children.begin(), m.children.end(),
                                       [&](const auto& child) { return child.first == k.child; });
    if (incoming == m.children.end() || family.child_kind(k.child) != incoming->second) continue;
    if (family.partner1 != k.partner && family.partner2 != k.partner) continue;
    if (std::any_of(vaults.begin(), vaults.end(), [&](const auto& have) { return have.child == k.child; })) continue;
    family.set_child_kind_to(k.child, k.partner, k.kind);
  }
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
  take_partner_kinds(home, m);
  for (auto& e : imported.events) {
    // A kind the family's record has no tag for comes back as a kind of the
    // file's own, typed with the kind's label: the vault's event when all
    // else agrees.
    auto holds = [&](const Event& have) { return have.kind != e.kind && fact_held(have, e, FactRecord::Family); };
    if (std::any_of(home.events.begin(), home.events.end(), holds)) continue;
    merge_event_into_list(home.events, std::move(e), couple_events_match);
  }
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
    for (const auto& [child, kind] : m.children) {
      f.set_child_kind(child, kind);
      f.children.push_back(child);
    }
    take_partner_kinds(f, m);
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

std::vector<std::string> merge_report_lines(const ImportMergeReport& report) {
  std::vector<std::string> lines;
  auto value = [](const std::string& v) { return v.empty() ? std::string("none") : v; };
  for (const auto& d : report.disagreements)
    lines.push_back(fmt::format("kept the vault's {} of {} ({}): vault {}, file {}", d.fact, d.name, d.person,
                                value(d.vault), value(d.file)));
  for (const auto& d : report.possible_duplicates) {
    std::string candidates;
    for (const auto& c : d.candidates) candidates += (candidates.empty() ? "" : ", ") + c;
    lines.push_back(fmt::format("possible duplicate: {} ({}) added beside {}", d.name, d.added, candidates));
  }
  return lines;
}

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
  const MergeSides sides(tree, imported);
  // The file's own record ids first: a person under the id the vault
  // recorded for it, whose identity agrees, is that person whatever the
  // file corrected.
  for (const auto& id : person_ids) {
    if (placeholders.contains(id) || !tree.persons.contains(id) || index.taken(id)) continue;
    if (!sides.same_identity(id)) continue;
    index.take(id);
    persons.emplace(id, id);
  }
  // Then the scores; equal best scores are told apart by the relatives.
  std::unordered_map<std::string, std::vector<std::string>> tied;  // imported id -> candidates
  for (const auto& id : person_ids) {
    if (persons.contains(id)) continue;
    const Person& p = imported.persons.at(id);
    std::vector<std::string> best = index.best_matches(person_name_keys(p), p.birth_year());
    if (best.size() > 1) {
      std::vector<std::size_t> agreeing;
      for (const auto& candidate : best) agreeing.push_back(sides.kin_agreeing(candidate, id));
      const std::size_t most = *std::max_element(agreeing.begin(), agreeing.end());
      if (most == 0 || std::count(agreeing.begin(), agreeing.end(), most) != 1) {
        tied.emplace(id, std::move(best));
        continue;
      }
      best = {best[static_cast<std::size_t>(std::find(agreeing.begin(), agreeing.end(), most) - agreeing.begin())]};
    }
    if (best.empty()) continue;
    index.take(best.front());
    persons.emplace(id, std::move(best.front()));
  }
  // A person no score can match (no birth year, no given name) is known by
  // its relatives: the one namesake, of the same kin, of the vault person
  // that a relative of it merged into.
  for (bool found = true; found;) {
    found = false;
    for (const auto& id : person_ids) {
      if (persons.contains(id) || tied.contains(id)) continue;
      const Person& p = imported.persons.at(id);
      const NameKeys* keys = MergeSides::keys(sides.file_keys, id);
      const Kin* kin = MergeSides::kin(sides.file_kin, id);
      if (!keys || !kin) continue;
      std::optional<std::string> only;
      bool several = false;
      // My parents are my matched child's parents; my partners my matched
      // partner's; my children my matched parent's children.
      const std::pair<std::vector<std::string> Kin::*, std::vector<std::string> Kin::*> roles[] = {
          {&Kin::children, &Kin::parents}, {&Kin::partners, &Kin::partners}, {&Kin::parents, &Kin::children}};
      for (const auto& [mine, theirs] : roles)
        for (const auto& relative : kin->*mine) {
          auto mapped = persons.find(relative);
          if (mapped == persons.end() || !tree.persons.contains(mapped->second)) continue;
          const Kin* vault_kin = MergeSides::kin(sides.vault_kin, mapped->second);
          if (!vault_kin) continue;
          for (const auto& candidate : vault_kin->*theirs) {
            const NameKeys* ckeys = MergeSides::keys(sides.vault_keys, candidate);
            if (!ckeys || index.taken(candidate) || !same_name(*ckeys, *keys)) continue;
            const Person& c = tree.persons.at(candidate);
            if (sexes_differ(c.sex, p.sex) || years_apart(c.birth_year(), p.birth_year(), 2)) continue;
            if (only && *only != candidate) several = true;
            only = candidate;
          }
        }
      if (!only || several) continue;
      index.take(*only);
      persons.emplace(id, std::move(*only));
      found = true;
    }
  }
  // A person the vault gains keeps the file's record id where the vault
  // holds nobody under it, so that the next merge of a newer copy of the
  // file knows the person by it; the others get the next free ids. An id
  // of the vault's own form at or below its counter is not taken: it may
  // be a deleted record's, and those are never given again.
  std::unordered_set<std::string> kept_ids;
  std::uint64_t highest_kept = 0;
  const std::uint64_t first_fresh = n;
  for (const auto& id : person_ids) {
    if (persons.contains(id) || tree.persons.contains(id) || id.size() < 3) continue;
    const std::optional<std::uint64_t> number = id.starts_with("@I") ? issued_number(id) : std::nullopt;
    if (number && *number < first_fresh) continue;
    kept_ids.insert(id);
    persons.emplace(id, id);
    if (number) highest_kept = std::max(highest_kept, *number);
  }
  for (const auto& id : person_ids) {
    if (persons.contains(id)) continue;
    std::string fresh = format_note_id(IdKind::Person, n++);
    while (kept_ids.contains(fresh) || tree.persons.contains(fresh)) fresh = format_note_id(IdKind::Person, n++);
    persons.emplace(id, std::move(fresh));
  }
  for (const auto& id : person_ids)
    if (auto it = tied.find(id); it != tied.end())
      report.possible_duplicates.push_back(
          {persons.at(id), shown_name(imported.persons.at(id)), std::move(it->second)});
  if (tree.counters_vault) reserve_id_number(*tree.counters_vault, IdKind::Person, std::max(n - 1, highest_kept));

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
      keep_written_full_name(it->second, p.name);
      weigh_against_vault(it->second, p, report.disagreements);
      merge_duplicate_persons(it->second, std::move(p));
      ++report.merged;
    } else {
      p.id = vault_id;
      tree.persons.emplace(vault_id, std::move(p));
      ++report.added;
    }
  }

  std::stable_sort(report.disagreements.begin(), report.disagreements.end(),
                   [](const MergeDisagreement& a, const MergeDisagreement& b) { return a.person < b.person; });
  report.families_added = merge_families(tree, imported, persons);
  tree.rebuild_family_memberships();
  return report;
}

}  // namespace corvane
