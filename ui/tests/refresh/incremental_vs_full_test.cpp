// Outside edits applied note by note must leave the window's graph as a
// fresh read of the vault would: a generated git vault of about 200 notes,
// the real watcher, the App driver, and a fixed sequence of random outside
// edits in batches.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "gui/app/messages/vault.hpp"
#include "gui/subscriptions/watcher_sub.hpp"
#include "load/vault_load.hpp"
#include "notes/changed_note.hpp"
#include "support/driver.hpp"
#include "support/simulated_messages.hpp"
#include "vault/git.hpp"
#include "vault/git_commit.hpp"
#include "vault/watcher.hpp"

namespace corvane::ui {
namespace {

namespace fs = std::filesystem;
using corvane::testing::spit;

// --- The vault as the test keeps it -------------------------------------------

struct PersonModel {
  // Key in persons_ and the number in every link to this person. It stays when the file is
  // renamed, so links go on saying I7 while the file is called "Renamed 3.md".
  int n = 0;
  std::string given, surname;
  int born = 1800;
  bool male = true;
  // Person numbers. Deleting a parent does not clear them, so the note can go on naming someone
  // whose file is gone.
  std::optional<std::pair<int, int>> parents;
  std::optional<int> parent_union;  // as the note writer adds it
  // Both partners hold an entry with the same union number, and their children repeat that number
  // in parent_union.
  std::vector<std::pair<int, int>> marriages;  // spouse, union number
  std::optional<int> cites;                    // source number
  // Relative to the vault root, with forward slashes: collect() matches these strings against the
  // paths the watcher reports.
  std::string rel;
  bool kept = false;  // never deleted or renamed: research notes name it
};

struct SourceModel {
  int n = 0;
  std::string title;
  std::string rel;
  bool cited = false;
};

struct ResearchModel {
  int n = 0;
  std::string title;
  int person = 1;
  std::string rel;
};

// Builds the whole file from the model. An edit changes the model and writes this text again, so
// nothing is patched on disk and the two cannot drift apart.
std::string person_text(const PersonModel& p) {
  std::string out = fmt::format("---\ntype: person\ngiven: {}\nsurname: {}\nborn: '{}'\nsex: {}\n", p.given,
                                p.surname, p.born, p.male ? "male" : "female");
  if (p.parents) {
    out += fmt::format("parents:\n- '[[I{}]]'\n- '[[I{}]]'\n", p.parents->first, p.parents->second);
    // Written only below a parents list; the edits in random_edit set and clear both fields
    // together.
    if (p.parent_union) out += fmt::format("parent_unions:\n- U{}\n", *p.parent_union);
  }
  if (!p.marriages.empty()) {
    out += "marriages:\n";
    for (const auto& [spouse, u] : p.marriages) out += fmt::format("- spouse: '[[I{}]]'\n  union_id: U{}\n", spouse, u);
  }
  // The link carries a display text equal to the title the source was generated with: citing
  // source 3 gives [[S3|Register 3]]. The page is simply the person's own number.
  if (p.cites) out += fmt::format("born_sources:\n- source: '[[S{}|Register {}]]'\n  page: '{}'\n", *p.cites, *p.cites, p.n);
  out += fmt::format("gedcom_id: '@I{}@'\n---\n\nNotes of {}.\n", p.n, p.given);
  return out;
}

// Used when a source is created. Renames and moves leave the contents alone, so title and id
// outlast any change of path.
std::string source_text(const SourceModel& s) {
  return fmt::format("---\ntype: source\ntitle: {}\ngedcom_id: '@S{}@'\n---\n", s.title, s.n);
}

std::string research_text(const ResearchModel& r) {
  return fmt::format("---\ntype: research\ntitle: {}\nquestion: Who?\nstatus: open\npeople:\n- '[[I{}]]'\ngedcom_id: '@Q{}@'\n---\n",
                     r.title, r.person, r.n);
}

// The draws use rng() % 10 here and rng() % 6 for the surnames, so a change in either list's
// length must be matched there.
const char* const kGiven[] = {"Anna", "Jan", "Marta", "Piotr", "Zofia", "Karol", "Ewa", "Tomasz", "Łucja", "Józef"};
const char* const kSurnames[] = {"Lis", "Kos", "Nowak", "Baran", "Wrona", "Sowa"};

// Keeps the notes in memory and on disk in step: an edit that returns true has changed both. Draws
// use plain remainders of the generator and ordered maps, so one seed repeats one sequence of
// edits.
class VaultModel {
 public:
  explicit VaultModel(fs::path root) : root_(std::move(root)) {}

  // Four generations of couples with their children, sources and questions.
  void generate(std::mt19937& rng) {
    for (int s = 1; s <= 20; ++s) sources_[s] = {s, fmt::format("Register {}", s), fmt::format("Sources/S{}.md", s), s <= 6};
    next_source_ = 21;
    std::vector<int> generation;
    // 24 founders, born 1750 to 1769.
    for (int i = 0; i < 24; ++i) generation.push_back(new_person(rng, 1750 + static_cast<int>(rng() % 20)));
    // Each round pairs off one generation and collects its children as the next. The inner loop
    // checks the limit too, so the count stops at 170 exactly, even in the middle of a family.
    while (persons_.size() < 170) {
      std::vector<int> next;
      // Neighbours in the list become couples; with an odd count the last one stays unmarried.
      for (std::size_t i = 0; i + 1 < generation.size(); i += 2) {
        const int a = generation[i], b = generation[i + 1];
        // Replaces the sex drawn in new_person, so that a couple has one male and one female
        // partner.
        persons_[a].male = true;
        persons_[b].male = false;
        const int u = next_union_++;
        persons_[a].marriages.push_back({b, u});
        persons_[b].marriages.push_back({a, u});
        const int children = 2 + static_cast<int>(rng() % 3);
        for (int c = 0; c < children && persons_.size() < 170; ++c) {
          // A child is born 25 to 34 years after partner a: 1750 gives 1775 to 1784.
          const int child = new_person(rng, persons_[a].born + 25 + static_cast<int>(rng() % 10));
          persons_[child].parents = std::pair{a, b};
          persons_[child].parent_union = u;
          next.push_back(child);
        }
      }
      // Without a couple no further person could be added and the outer loop would not end.
      if (next.size() < 2) break;
      generation = std::move(next);
    }
    // Persons 1 to 10 are the ones research notes name, both here and in new_note; rename_note
    // passes them over.
    for (int k = 1; k <= 10; ++k) persons_[k].kept = true;
    // About one person in three cites a source, drawn from numbers 1 to 6.
    for (auto& [n, p] : persons_)
      if (rng() % 3 == 0) p.cites = 1 + static_cast<int>(rng() % 6);
    for (int q = 1; q <= 10; ++q) research_[q] = {q, fmt::format("Question {}", q), q, fmt::format("Research/Q{}.md", q)};
    next_research_ = 11;
    // Files come last, once marriages, parents and citations are all set, so each note is written
    // once in its final form.
    for (const auto& [n, p] : persons_) spit(root_ / p.rel, person_text(p));
    for (const auto& [n, s] : sources_) spit(root_ / s.rel, source_text(s));
    for (const auto& [n, r] : research_) spit(root_ / r.rel, research_text(r));
  }

  std::size_t notes() const { return persons_.size() + sources_.size() + research_.size(); }

  // One random outside edit whose paths no other edit of this batch touched;
  // false when the drawn edit did not fit.
  bool random_edit(std::mt19937& rng, std::set<std::string>& touched, std::map<std::string, int>& done) {
    // Cases 7 and 8 both fall to the default. Given name and surname edits share the label "name",
    // which thus gets three draws in nine.
    switch (rng() % 9) {
      // The draw may return the name already held. The file is written again all the same, and
      // collect() still expects its path.
      case 0: return edit_person(rng, touched, done, "name", [&](PersonModel& p) { p.given = kGiven[rng() % 10]; });
      case 1: return edit_person(rng, touched, done, "date", [&](PersonModel& p) { p.born += 1 + static_cast<int>(rng() % 5); });
      case 2: return rename_note(rng, touched, done);
      case 3: return move_source(rng, touched, done);
      case 4: return delete_note(rng, touched, done);
      case 5: return new_note(rng, touched, done);
      case 6: return edit_person(rng, touched, done, "parents", [&](PersonModel& p) {
        const std::vector<Couple> all = couples();
        if (all.empty()) return;
        const Couple& couple = all[rng() % all.size()];
        // One draw in four removes the parents. So does a couple that includes the person, since
        // nobody may become their own parent: couple 3 and 4 drawn for person 4 clears both
        // fields.
        if (rng() % 4 == 0 || couple.a == p.n || couple.b == p.n) {
          p.parents.reset();
          p.parent_union.reset();
        } else {
          p.parents = std::pair{couple.a, couple.b};
          p.parent_union = couple.u;
        }
      });
      default: return edit_person(rng, touched, done, "name", [&](PersonModel& p) { p.surname = kSurnames[rng() % 6]; });
    }
  }

 private:
  // Changes the model alone; the caller writes the file when the person is complete. Numbers only
  // grow, so that of a deleted person does not come back.
  int new_person(std::mt19937& rng, int born) {
    const int n = next_person_++;
    PersonModel p;
    p.n = n;
    p.given = kGiven[rng() % 10];
    p.surname = kSurnames[rng() % 6];
    p.born = born;
    p.male = rng() % 2 == 0;
    p.rel = fmt::format("Persons/I{}.md", n);
    persons_[n] = p;
    return n;
  }

  struct Couple {
    int a, b, u;
  };
  // Lists each couple once, though both partners store the marriage. For 1 and 2 with union 5, the
  // entry of person 1 gives {1, 2, 5} and that of person 2 is dropped, as 2 < 1 fails. Couples
  // with a deleted partner are left out.
  std::vector<Couple> couples() const {
    std::vector<Couple> out;
    for (const auto& [n, p] : persons_)
      for (const auto& [spouse, u] : p.marriages)
        if (n < spouse && persons_.contains(spouse)) out.push_back({n, spouse, u});
    return out;
  }

  // The map must not be empty, as the remainder divides by its size. The reference points into the
  // map and holds until that entry is erased.
  template <class Map>
  static auto& pick(std::mt19937& rng, Map& map) {
    auto it = map.begin();
    std::advance(it, static_cast<std::ptrdiff_t>(rng() % map.size()));
    return it->second;
  }

  // All or nothing: every path is checked before one is added, so a refused rename leaves the set
  // as it was. collect() compares sets of paths and could not tell a second change of the same
  // path from the first.
  static bool claim(std::set<std::string>& touched, std::initializer_list<std::string> paths) {
    for (const auto& p : paths)
      if (touched.contains(p)) return false;
    touched.insert(paths);
    return true;
  }

  // The path is claimed before the edit runs, so a refusal leaves the model equal to the file.
  template <class Edit>
  bool edit_person(std::mt19937& rng, std::set<std::string>& touched, std::map<std::string, int>& done,
                   const char* what, Edit&& edit) {
    PersonModel& p = pick(rng, persons_);
    if (!claim(touched, {p.rel})) return false;
    edit(p);
    spit(root_ / p.rel, person_text(p));
    ++done[what];
    return true;
  }

  bool rename_note(std::mt19937& rng, std::set<std::string>& touched, std::map<std::string, int>& done) {
    // Taken before anything can be refused. Serials may have gaps but do not repeat, so a rename
    // cannot land on the file of an earlier one.
    const int serial = next_rename_++;
    if (rng() % 2 == 0) {
      PersonModel& p = pick(rng, persons_);
      if (p.kept) return false;
      const std::string to = fmt::format("Persons/Renamed {}.md", serial);
      // Old and new path both count as touched: collect() waits until the watcher has reported
      // each.
      if (!claim(touched, {p.rel, to})) return false;
      fs::rename(root_ / p.rel, root_ / to);
      p.rel = to;
      ++done["rename person"];
      return true;
    }
    SourceModel& s = pick(rng, sources_);
    const std::string to = fmt::format("Sources/Register copy {}.md", serial);
    if (!claim(touched, {s.rel, to})) return false;
    fs::rename(root_ / s.rel, root_ / to);
    s.rel = to;
    ++done["rename source"];
    return true;
  }

  bool move_source(std::mt19937& rng, std::set<std::string>& touched, std::map<std::string, int>& done) {
    SourceModel& s = pick(rng, sources_);
    const fs::path from(s.rel);
    // A source already in Sources/old is refused. rename_note puts its target back in Sources,
    // after which the source can move again, keeping its new file name.
    if (from.parent_path() != "Sources") return false;
    const std::string to = "Sources/old/" + from.filename().string();
    if (!claim(touched, {s.rel, to})) return false;
    fs::create_directories(root_ / "Sources" / "old");
    fs::rename(root_ / s.rel, root_ / to);
    s.rel = to;
    ++done["move source"];
    return true;
  }

  bool delete_note(std::mt19937& rng, std::set<std::string>& touched, std::map<std::string, int>& done) {
    switch (rng() % 3) {
      case 0: {
        // Research notes name the kept ones: they hold the title again.
        PersonModel& p = pick(rng, persons_);
        if (!claim(touched, {p.rel})) return false;
        fs::remove(root_ / p.rel);
        // Copied first, because p refers into the entry that erase destroys. Links to this number
        // in other notes stay as they are, so both ways of reading must cope with a missing
        // target.
        const int n = p.n;
        persons_.erase(n);
        ++done["delete person"];
        return true;
      }
      case 1: {
        // A cited source gone: the citations take back their display text.
        SourceModel& s = pick(rng, sources_);
        if (!claim(touched, {s.rel})) return false;
        fs::remove(root_ / s.rel);
        const int n = s.n;
        sources_.erase(n);
        ++done["delete source"];
        return true;
      }
      default: {
        // pick() cannot draw from an empty map.
        if (research_.empty()) return false;
        ResearchModel& r = pick(rng, research_);
        if (!claim(touched, {r.rel})) return false;
        fs::remove(root_ / r.rel);
        const int n = r.n;
        research_.erase(n);
        ++done["delete research"];
        return true;
      }
    }
  }

  bool new_note(std::mt19937& rng, std::set<std::string>& touched, std::map<std::string, int>& done) {
    switch (rng() % 3) {
      case 0: {
        // The number is new, so the path cannot be claimed yet. The person starts without
        // relatives or citations; a later "parents" edit can add parents.
        const int n = new_person(rng, 1900);
        if (!claim(touched, {persons_[n].rel})) return false;
        spit(root_ / persons_[n].rel, person_text(persons_[n]));
        ++done["new person"];
        return true;
      }
      case 1: {
        const int n = next_source_++;
        SourceModel s{n, fmt::format("Register {}", n), fmt::format("Sources/S{}.md", n), false};
        if (!claim(touched, {s.rel})) return false;
        sources_[n] = s;
        spit(root_ / s.rel, source_text(s));
        ++done["new source"];
        return true;
      }
      default: {
        const int n = next_research_++;
        // Names one of persons 1 to 10, like the generated questions.
        ResearchModel r{n, fmt::format("Question {}", n), 1 + static_cast<int>(rng() % 10),
                        fmt::format("Research/Q{}.md", n)};
        if (!claim(touched, {r.rel})) return false;
        research_[n] = r;
        spit(root_ / r.rel, research_text(r));
        ++done["new research"];
        return true;
      }
    }
  }

  fs::path root_;
  std::map<int, PersonModel> persons_;
  std::map<int, SourceModel> sources_;
  std::map<int, ResearchModel> research_;
  // Next free numbers. generate() moves the source and research counters past the notes it numbers
  // itself.
  int next_person_ = 1, next_source_ = 1, next_research_ = 1, next_union_ = 1, next_rename_ = 1;
};

// --- Comparing the App's graph with a fresh read ------------------------------

template <class Map>
std::string map_difference(const char* what, const Map& have, const Map& want) {
  // The union of both key sets, so that an entry absent on either side is reported. Being sorted,
  // it also gives the lines a steady order.
  std::set<std::string> keys;
  for (const auto& [k, v] : have) keys.insert(k);
  for (const auto& [k, v] : want) keys.insert(k);
  std::string out;
  for (const auto& k : keys) {
    auto a = have.find(k);
    auto b = want.find(k);
    if (a == have.end()) out += fmt::format("{} {}: missing in the App\n", what, k);
    else if (b == want.end()) out += fmt::format("{} {}: only in the App\n", what, k);
    else if (!(a->second == b->second)) out += fmt::format("{} {}: differs\n", what, k);
  }
  return out;
}

// An empty result means that all eight maps agree. Another map in FamilyTree is compared only once
// it is added here.
std::string graph_difference(const FamilyTree& have, const FamilyTree& want) {
  return map_difference("person", have.persons, want.persons) + map_difference("family", have.families, want.families) +
         map_difference("source", have.sources, want.sources) +
         map_difference("research", have.research_notes, want.research_notes) +
         map_difference("note path", have.note_paths, want.note_paths) +
         map_difference("title", have.note_titles, want.note_titles) +
         map_difference("source stem", have.source_stems, want.source_stems) +
         map_difference("research stem", have.research_stems, want.research_stems);
}

using testing::count_reloaded;

// The driver is declared last because its callback fills vault, rng and model: they must exist
// before it and outlive it.
struct IncrementalRefresh : ::testing::Test {
  fs::path vault;
  // A fixed seed, so a failing batch comes back under the same number. The generator runs on from
  // generate() into the edits, and an extra draw anywhere changes everything after it.
  std::mt19937 rng{20261217};
  std::optional<VaultModel> model;
  testing::Driver d{[this](testing::ScratchHome& home) {
    vault = home.root() / "Generated family";
    model.emplace(vault);
    model->generate(rng);
    ASSERT_TRUE(ensure_git_repo(vault));
    ASSERT_TRUE(git_commit_vault(vault, "Generated family"));
    home.write_settings(fmt::format(
        "update_check = false\nautocommit = false\n[[vaults]]\nid = \"gen\"\nname = \"Generated\"\npath = \"{}\"\n",
        vault.string()));
  }};

  // The vault must be open first, since the new watcher takes the place of the one in its
  // workspace. Edits start only after this, so they are reported by the quicker watcher.
  void SetUp() override {
    d.start();
    ASSERT_TRUE(d.app().vault_open());
    // The real watcher, settling sooner than the window's so that the test is quick.
    auto watch = start_vault_watcher(vault, read_changed_note,
                                     {std::chrono::milliseconds(10), std::chrono::milliseconds(100)});
    ASSERT_TRUE(watch);
    ws().watcher = share_watcher(std::move(*watch));
  }
  VaultWorkspace& ws() { return *d.app().workspace(); }

  // Handles two kinds of event; std::get throws if the event is neither.
  static std::string event_path(const TreeEvent& e) {
    if (const auto* u = std::get_if<WatchUpdated>(&e)) return u->relative_path;
    return std::get<WatchRemoved>(e).relative_path;
  }

  // What the watcher reports until every path of `touched` is among it, as
  // one batch. A late report of the same change joins the next batch, as it
  // would in the window.
  std::vector<TreeEvent> collect(const std::set<std::string>& touched) {
    std::vector<TreeEvent> events;
    // Kept apart from the events, which can name one path several times. std::ranges::includes
    // needs sorted input, and both sets are sorted.
    std::set<std::string> seen;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // The deadline is looked at between waits. With nothing touched, the loop is skipped and the
    // batch is empty.
    while (!std::ranges::includes(seen, touched) && std::chrono::steady_clock::now() < deadline) {
      TreeEventWait found = wait_for_tree_events(*ws().watcher);
      if (auto* batch = std::get_if<std::vector<TreeEvent>>(&found)) {
        for (auto& e : *batch) {
          seen.insert(event_path(e));
          events.push_back(std::move(e));
        }
      }
    }
    // EXPECT rather than ASSERT, as GoogleTest's fatal checks cannot be used in a function that
    // returns a value.
    EXPECT_TRUE(std::ranges::includes(seen, touched)) << "the watcher did not report every change";
    return events;
  }
};

TEST_F(IncrementalRefresh, RandomOutsideEditsLeaveTheGraphAsAFreshReadWouldBe) {
  // generate() aims at 170 persons, 20 sources and 10 research notes, 200 in all.
  ASSERT_GE(model->notes(), 190u);
  ASSERT_TRUE(ws().watcher);
  std::map<std::string, int> done;
  int edits = 0, batches = 0, reloaded_batches = 0, incremental_batches = 0;
  // The limit is checked between batches, so the last one may pass it: 299 edits and a batch of 8
  // make 307.
  while (edits < 300) {
    const int size = 1 + static_cast<int>(rng() % 8);
    std::set<std::string> touched;
    int in_batch = 0;
    // Refused draws are tried again, up to four draws for each edit wanted. A batch of 3 gives up
    // after 12 draws and goes on with what it has.
    for (int tries = 0; in_batch < size && tries < 4 * size; ++tries)
      if (model->random_edit(rng, touched, done)) ++in_batch;
    edits += in_batch;
    ++batches;
    std::vector<TreeEvent> events = collect(touched);
    ASSERT_LE(events.size(), 64u);
    // Noted before the message is sent; a later change without a reload shows that the events were
    // applied note by note.
    const Revision data = ws().data_revision;
    const auto handled =
        d.send(m::TreeEventsReceived{std::make_shared<const TreeEventBatch>(TreeEventBatch{std::move(events)})});
    const std::size_t reloads = count_reloaded(handled);
    EXPECT_LE(reloads, 1u) << "batch " << batches;
    // A batch that neither reloads nor changes the revision counts for neither side, so the two
    // counts can add up to less than the number of batches.
    if (reloads) ++reloaded_batches;
    else if (ws().data_revision != data) ++incremental_batches;
    // A reload still waiting would mean that the comparison below looks at an unfinished graph.
    EXPECT_FALSE(d.app().full_reload_pending) << "batch " << batches;

    // The measure is what the loader reads from disk now, not VaultModel, which only produces the
    // files.
    auto fresh = read_family_tree(vault);
    ASSERT_TRUE(fresh) << fresh.error().message;
    const std::string difference = graph_difference(*ws().tree, *fresh);
    // Stops at the first difference: the graph carries over to the next batch, and later failures
    // would only repeat this one.
    ASSERT_EQ(difference, "") << "after batch " << batches << " (" << (reloads ? "full reload" : "note by note")
                              << ")";
  }
  // Both roads were taken, and every kind of edit was made.
  EXPECT_GT(incremental_batches, 5);
  // Guards against a run that passes without having tried both ways.
  EXPECT_GT(reloaded_batches, 0);
  // These must match the labels the edits count under. A label that was not counted is inserted as
  // 0 by done[what] and fails.
  for (const char* what : {"name", "date", "parents", "rename person", "rename source", "move source",
                           "delete person", "delete source", "delete research", "new person", "new source",
                           "new research"})
    EXPECT_GT(done[what], 0) << what;
  std::string summary;
  for (const auto& [what, n] : done) summary += fmt::format(" {} {};", what, n);
  RecordProperty("edits", summary);
  std::printf("%d edits in %d batches: %d note by note, %d read in full;%s\n", edits, batches, incremental_batches,
              reloaded_batches, summary.c_str());
}

}  // namespace
}  // namespace corvane::ui
