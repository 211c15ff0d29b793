// The migration answer the vault read gives on the way must be the one the
// separate walk gives, note kind by note kind.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "load/vault_load.hpp"
#include "test_support.hpp"
#include "vault/file_times.hpp"
#include "vault/git.hpp"
#include "vault/git_walk.hpp"
#include "vault/validation.hpp"

namespace read_answers_test {

namespace {

using namespace corvane;
using corvane::testing::spit;
namespace fs = std::filesystem;

// One file to write before the read. rel is joined to the vault root, so its folder and stem are
// part of what a case tests; text is the file's raw bytes, which need not be valid UTF-8.
struct Note {
  const char* rel;
  std::string text;
};

// One vault and the answer both ways of asking must give for it. The name goes into the scoped
// trace, which is how a failure in the shared loop tells which row it came from.
struct Case {
  const char* name;
  std::vector<Note> notes;
  bool needs_migration;
};

// 9 MiB, or 9'437'184 bytes, on a single line. Two rows of the table below put it behind short,
// well-formed front matter, and the answer expected still turns on the id there: I3 in I3.md gives
// false, I2 in Ewa.md gives true.
std::string big_body() { return std::string(9u * 1024u * 1024u, 'x'); }

// Holds both ways of asking to the same literal, not merely to each other, so a mistake they share
// still fails.
TEST(VaultReadAnswers, MigrationAnswerMatchesTheSeparateWalk) {
  const std::string person_i1 = "---\ntype: person\nid: '@I1@'\n---\n";
  // A stem that differs from the id is not enough for true. Take I2 held in Ewa.md: with no link
  // from another note the answer is true, but once I1.md links to [[I2|Ewa]] it is false. It turns
  // true again when a link by the name Ewa remains, when an I2.md exists as well, or when another
  // misnamed note that nothing links to sits beside it. A person note refused over its front
  // matter leaves the answer false.
  const std::vector<Case> cases = {
      {"every note named after its id", {{"Persons/I1.md", person_i1}, {"Sources/S1.md", "---\ntype: source\nid: '@S1@'\ntitle: Book\n---\n"}}, false},
      {"gedcom_id alone names the note", {{"Persons/I1.md", "---\ntype: person\ngedcom_id: '@I1@'\n---\n"}}, false},
      {"person named apart", {{"Persons/I1.md", person_i1}, {"Persons/Ewa.md", "---\ntype: person\nid: '@I2@'\n---\n"}}, true},
      {"person without id, which the reader refuses", {{"Persons/anon.md", "---\ntype: person\nsex: male\n---\n"}}, false},
      {"person misnamed but refused by the reader", {{"Persons/bad.md", "---\ntype: person\nsex: [x]\n---\n"}}, false},
      {"person misnamed in another folder", {{"Elsewhere/Ewa.md", "---\ntype: person\nid: '@I2@'\n---\n"}}, true},
      {"source without id under Sources", {{"Sources/s2.md", "---\ntype: source\ntitle: Book\n---\n"}}, true},
      {"source without id elsewhere", {{"Elsewhere/s.md", "---\ntype: source\ntitle: x\n---\n"}}, false},
      {"research note named apart", {{"Research/q.md", "---\ntype: research\nid: '@Q1@'\ntitle: Q\n---\n"}}, true},
      {"place note named apart", {{"Places/Krakow.md", "---\ntype: place\nid: L1\nname: Kraków\n---\n"}}, true},
      {"note of no kind", {{"Notes/x.md", "---\ntype: family\n---\n"}, {"Notes/plain.md", "no front matter\n"}}, false},
      {"note that is not text", {{"Persons/raw.md", "---\ntype: person\nname: \"\xff\xfe\"\n---\n"}}, false},
      {"too large to parse, named apart",
       {{"Persons/I1.md", person_i1}, {"Persons/Ewa.md", "---\ntype: person\nid: '@I2@'\n---\n" + big_body()}}, true},
      {"id after gedcom_id names the note", {{"Persons/I4.md", "---\ntype: person\ngedcom_id: '@I9@'\nid: '@I4@'\n---\n"}}, false},
      {"ids that disagree, which the reader refuses", {{"Persons/Ewa.md", "---\ntype: person\ngedcom_id: '@I9@'\nid: '@I4@'\n---\n"}}, false},
      {"accented stem named after its id", {{"Persons/Żółw.md", "---\ntype: person\nid: 'Żółw'\n---\n"}}, false},
      {"front matter never closed", {{"Persons/Ewa.md", "---\ntype: person\nid: '@I2@'\n"}}, false},
      {"person renamed, linked by its id",
       {{"Persons/I1.md", "---\ntype: person\nid: '@I1@'\nspouse: '[[I2|Ewa]]'\n---\n"},
        {"Persons/Ewa.md", "---\ntype: person\nid: '@I2@'\n---\n"}},
       false},
      {"person renamed, linked only from itself",
       {{"Persons/I1.md", person_i1}, {"Persons/Ewa.md", "---\ntype: person\nid: '@I2@'\n---\nMe: [[I2]]\n"}},
       true},
      {"person renamed, linked by its id and by its name",
       {{"Persons/I1.md", "---\ntype: person\nid: '@I1@'\nspouse: '[[I2|Ewa]]'\n---\nSee [[Ewa]].\n"},
        {"Persons/Ewa.md", "---\ntype: person\nid: '@I2@'\n---\n"}},
       true},
      {"person renamed beside a file of its id's name",
       {{"Persons/I1.md", "---\ntype: person\nid: '@I1@'\nspouse: '[[I2|Ewa]]'\n---\n"},
        {"Persons/Ewa.md", "---\ntype: person\nid: '@I2@'\n---\n"},
        {"Persons/I2.md", "---\ntype: person\nid: '@I2@'\n---\n"}},
       true},
      {"person renamed beside a note of the old format",
       {{"Persons/I1.md", "---\ntype: person\nid: '@I1@'\nspouse: '[[I2|Ewa]]'\n---\n"},
        {"Persons/Ewa.md", "---\ntype: person\nid: '@I2@'\n---\n"},
        {"Persons/Adam Berg.md", "---\ntype: person\nid: '@I3@'\n---\n"}},
       true},
      {"too large to parse, named after its id",
       {{"Persons/I3.md", "---\ntype: person\nid: '@I3@'\n---\n" + big_body()}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row needs a vault of its own: a note left from an earlier row could add a misnamed stem
    // or a link and change the answer.
    fs::path v = corvane::testing::fresh_test_dir("corvane-read-answers");
    for (const Note& n : c.notes) spit(v / n.rel, n.text);
    EXPECT_EQ(vault_needs_migration(v), c.needs_migration);
    VaultReadAnswers answers;
    auto tree = read_family_tree(v, answers);
    // Rows with notes the reader refuses must still yield a tree: one bad note does not fail the
    // read as a whole.
    ASSERT_TRUE(tree.has_value());
    EXPECT_EQ(answers.needs_migration, c.needs_migration);
    fs::remove_all(v);
  }
}

TEST(VaultReadAnswers, ReadWithAnswersGivesTheSameTree) {
  fs::path vault = corvane::testing::source_dir() / "examples" / "vault";
  fs::path copy = corvane::testing::fresh_test_dir("corvane-read-answers-example");
  // Both reads work on a copy, so whatever a read may write stays out of the source tree.
  fs::copy(vault, copy, fs::copy_options::recursive);
  auto plain = read_family_tree(copy);
  VaultReadAnswers answers;
  answers.needs_migration = true;  // overwritten by the read
  auto with = read_family_tree(copy, answers);
  ASSERT_TRUE(plain.has_value());
  ASSERT_TRUE(with.has_value());
  EXPECT_FALSE(answers.needs_migration);
  EXPECT_EQ(plain->persons.size(), with->persons.size());
  EXPECT_EQ(plain->families.size(), with->families.size());
  EXPECT_EQ(plain->sources.size(), with->sources.size());
  EXPECT_EQ(plain->note_paths, with->note_paths);
  // The persons in id order, as placed in the tree read.
  std::vector<const std::pair<const std::string, Person>*> sorted;
  // Addresses of the entries inside this tree, not copies. The check below compares pointers, so
  // the answer has to point into this very tree, and it holds only as long as the tree does.
  for (const auto& entry : with->persons) sorted.push_back(&entry);
  // The order is that of the id as text, not as a number: "@I10@" comes before "@I2@" because '1'
  // sorts before '2'.
  std::sort(sorted.begin(), sorted.end(), [](const auto* a, const auto* b) { return a->first < b->first; });
  // Two empty lists would compare equal and the check below would prove nothing.
  ASSERT_FALSE(sorted.empty());
  EXPECT_EQ(answers.persons_in_id_order, sorted);
  fs::remove_all(copy);
}

// Takes seconds since the Unix epoch and converts them, because file_clock may count from another
// epoch. last_write_time follows a symbolic link, so the time lands on the link's target.
void set_time(const fs::path& file, std::int64_t unix_seconds) {
  const auto sys = std::chrono::sys_seconds{std::chrono::seconds{unix_seconds}};
  std::error_code ec;  // a link to nothing has no time to set
  fs::last_write_time(file, std::chrono::file_clock::from_sys(sys), ec);
}

// Sorting takes the order in which the folders were visited out of the comparison. The path comes
// first in each pair and so decides the order.
std::vector<std::pair<std::string, fs::file_time_type>> sorted_pairs(const std::vector<NoteFileTime>& notes) {
  std::vector<std::pair<std::string, fs::file_time_type>> out;
  for (const auto& n : notes) out.emplace_back(n.path.native(), n.modified);
  std::sort(out.begin(), out.end());
  return out;
}

// paths and modified run in parallel: entry i of one belongs to entry i of the other. The result
// has the same type as that of the overload above, so the two can be compared with ==.
std::vector<std::pair<std::string, fs::file_time_type>> sorted_pairs(const NoteTimeList& notes) {
  std::vector<std::pair<std::string, fs::file_time_type>> out;
  for (std::size_t i = 0; i < notes.size(); ++i) out.emplace_back(notes.paths.text(i), notes.modified[i]);
  std::sort(out.begin(), out.end());
  return out;
}

// The files' times and the notes' list the read gives on the way must be
// the ones of the separate walk, taken before the read: on a vault where
// each kind of file the two could tell apart holds the newest time in turn.
TEST(VaultReadAnswers, FileTimesAndNoteTimesMatchTheSeparateWalk) {
  const fs::path v = corvane::testing::fresh_test_dir("corvane-read-answers-times");
  const fs::path outside = corvane::testing::fresh_test_dir("corvane-read-answers-times-outside");
  spit(v / "Persons" / "I1.md", "---\ntype: person\nid: '@I1@'\n---\n");
  spit(v / "Persons" / "raw.md", "---\ntype: person\nname: \"\xff\"\n---\n");
  spit(v / "Persons" / "photo.jpg", "jpg\n");
  spit(v / "Persons" / ".hidden" / "deep" / "x.txt", "in a folder the read does not enter\n");
  spit(v / "Persons" / "I2.md.123.0badf00d1.tmp", "our write under way\n");
  spit(v / "Sources" / "S1.md", "---\ntype: source\nid: '@S1@'\ntitle: Book\n---\n");
  spit(v / "Places" / "Krakow.md", "---\ntype: place\nid: L1\nname: Kraków\n---\n");
  spit(v / "queries" / "q.md", "a vault file, not a note\n");
  spit(v / "graph" / "g.md", "a vault file, not a note\n");
  spit(v / ".obsidian" / "app.json", "{}\n");
  spit(v / vault_backup_folder_name() / "v-1.zip", "zip\n");
  spit(v / "Notes" / vault_backup_folder_name() / "w.md", "named as the backup folder, deeper\n");
  spit(v / "notes.txt", "at the top\n");
  spit(v / "Big" / "huge.md", "---\ntype: person\nid: '@I9@'\n---\n" + big_body());
  spit(outside / "far.md", "---\ntype: person\nid: '@I7@'\n---\n");
  fs::create_symlink(outside / "far.md", v / "Persons" / "link.md");
  // The target is never created, so this link has a note's name but no file behind it.
  fs::create_symlink(outside / "nothing.md", v / "Persons" / "dangling.md");
  fs::create_directory_symlink(outside, v / "linked-folder");
  // A pipe with a note's name. Opening one for reading normally blocks until a writer comes, so a
  // read that opened it like a note would hang here rather than fail.
  ASSERT_EQ(::mkfifo((v / "Persons" / "pipe.md").c_str(), 0600), 0);
  // The index of an entry decides its times below. A file added to the vault needs an entry here
  // too: without one it keeps the time of its creation, which is later than the times set below.
  // The linked note is listed by its target.
  const std::vector<fs::path> files = {
      v / "Persons" / "I1.md",         v / "Persons" / "raw.md",      v / "Persons" / "photo.jpg",
      v / "Persons" / ".hidden" / "deep" / "x.txt", v / "Persons" / "I2.md.123.0badf00d1.tmp",
      v / "Sources" / "S1.md",         v / "Places" / "Krakow.md",    v / "queries" / "q.md",
      v / "graph" / "g.md",            v / ".obsidian" / "app.json",  v / vault_backup_folder_name() / "v-1.zip",
      v / "Notes" / vault_backup_folder_name() / "w.md", v / "notes.txt", v / "Big" / "huge.md",
      outside / "far.md",              v / "Persons" / "pipe.md",
  };
  // Three kinds of round: no value leaves just the base times, -5 puts the listed files before
  // 1970, which a maximum started from zero would miss, and 2'000'000 + i makes file i the newest.
  std::vector<std::optional<std::int64_t>> newest = {std::nullopt, -5};
  for (std::size_t i = 0; i < files.size(); ++i) newest.push_back(static_cast<std::int64_t>(2'000'000 + i));
  for (const auto& top : newest) {
    SCOPED_TRACE(top ? std::to_string(*top) : std::string("no newest"));
    // Back to the base time, 1'000'000 plus the index, so the newest time of the previous round
    // does not linger.
    for (std::size_t i = 0; i < files.size(); ++i) set_time(files[i], 1'000'000 + static_cast<std::int64_t>(i));
    // A counters.toml written during the test would carry the clock's own time, far later than the
    // times set here, so it goes before the times are compared.
    fs::remove(v / "counters.toml");
    // Undoes the sum above to find the file: 2'000'003 gives index 3, the text file in the hidden
    // folder.
    if (top && *top >= 2'000'000) set_time(files[static_cast<std::size_t>(*top - 2'000'000)], *top);
    if (top && *top < 0)
      for (const fs::path& f : files) set_time(f, *top);
    std::vector<NoteFileTime> walked_notes;
    const VaultFileTimes walked = vault_file_times(v, walked_notes);
    VaultReadAnswers answers;
    answers.take_file_times = true;
    int told = 0;
    // The callback holds told by reference, so told has to outlive the read. One call per read is
    // expected, however many files there are.
    answers.files_looked_at = [&] { ++told; };
    auto tree = read_family_tree(v, answers);
    ASSERT_TRUE(tree.has_value()) << tree.error().display();
    EXPECT_EQ(told, 1);
    ASSERT_TRUE(answers.file_times.has_value());
    EXPECT_EQ(*answers.file_times, walked);
    EXPECT_EQ(sorted_pairs(answers.note_times), sorted_pairs(walked_notes));
  }
  // No time is asked for: none is given.
  VaultReadAnswers plain;
  ASSERT_TRUE(read_family_tree(v, plain).has_value());
  EXPECT_FALSE(plain.file_times.has_value());
  EXPECT_EQ(plain.note_times.size(), 0u);
  // remove_all deletes a symbolic link itself and does not follow it, so the folder outside has to
  // be removed by name.
  for (const fs::path& p : {v, outside}) fs::remove_all(p);
}

}  // namespace

}  // namespace read_answers_test
