#include <gtest/gtest.h>

#include <oneapi/tbb/task_arena.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <random>
#include <set>
#include <tuple>

#include <fmt/format.h>

#include "files.hpp"
#include "load/counter_seed.hpp"
#include "load/vault_load.hpp"
#include "model/citation_lists.hpp"
#include "model/ids.hpp"
#include "notes/walk.hpp"
#include "note_stem.hpp"
#include "notes/note_paths.hpp"
#include "notes/writer.hpp"
#include "vault/counters.hpp"
#include "vault_test_support.hpp"

namespace vault_load_test {

namespace {

using namespace corvane;
using namespace corvane::testing_vault;

FamilyTree load_with_threads(const fs::path& vault, int threads) {
  std::expected<FamilyTree, NoteReadError> result;
  oneapi::tbb::task_arena arena(threads);
  arena.execute([&] { result = read_family_tree(vault); });
  EXPECT_TRUE(result.has_value()) << (result ? "" : result.error().display());
  return result ? std::move(*result) : FamilyTree{};
}

// The golden vault: a duplicated id, broken notes of two kinds, a person
// note among the sources, an unresolved link, a union listed by both
// partners, a source and a research note without id, a note with a BOM.
TEST(VaultLoad, GoldenVaultGivesTheExpectedTreeWhateverTheThreadCount) {
  TempDir dir;
  copy_tree(fixture("golden"), dir.path());
  const std::string one = dump_tree(load_with_threads(dir.path(), 1));
  const std::string eight = dump_tree(load_with_threads(dir.path(), 8));
  EXPECT_EQ(one, eight);

  const fs::path expected = fixture("golden.expected.txt");
  if (std::getenv("CORVANE_UPDATE_GOLDEN")) write_file(expected, one);
  EXPECT_EQ(one, read_file(expected));

  // The counters were raised to every number in use, the unresolved
  // [[@I57@|Jan]] and the place note L30 included.
  Counters counters = load_counters(dir.path());
  EXPECT_EQ(counters.person, 57u);
  EXPECT_EQ(counters.source, 1u);
  EXPECT_EQ(counters.place, 30u);
  EXPECT_EQ(counters.union_, 99u);
}

}  // namespace

namespace {

std::map<std::string, std::pair<std::string, fs::file_time_type>> snapshot(const fs::path& root) {
  std::map<std::string, std::pair<std::string, fs::file_time_type>> files;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file())
      files[fs::relative(e.path(), root).generic_string()] = {read_file(e.path()), fs::last_write_time(e.path())};
  return files;
}

// Load, write every note into an empty folder, load that: the same records.
// A second write changes no byte and no modification time.
// The quick answer to whether a note is named after its id is the stem
// made from the id: over ids the vaults hold and near misses of each kind
// (reserved names, dots, spaces, case, '@' inside, other bytes, lengths
// about a stem's most), then random ids and stems from few bytes.
TEST(VaultLoad, TellingANoteNamedAfterItsIdIsComparingWithTheStemOfTheId) {
  const std::pair<std::string, std::string> cases[] = {
      {"I12345", "@I12345@"}, {"I12345", "I12345"},   {"I1234", "@I12345@"},  {"I123456", "@I12345@"},
      {"i12345", "@I12345@"}, {"I12", "@I12@"},       {"CON", "@CON@"},       {"CON_", "@CON@"},
      {"COM1_", "@COM1@"},    {"COM12", "@COM12@"},   {"LPT1x", "@LPT1x@"},   {"I1.md", "@I1.md@"},
      {"A-B_C", "@A-B_C@"},   {"A B C", "@A B C@"},   {"AB C", "@AB  C@"},    {"I1 2 3", "@I1@2 3@"},
      {"I12345", "@I1@2345@"}, {"Unknown", "@@"},     {"Unknown", ""},        {"", ""},
      {"Kowal", "@Kowal.@"},  {"Kowal.", "@Kowal.@"}, {"Zo̅e1", "@Zo̅e1@"},
      {std::string(120, 'a'), "@" + std::string(120, 'a') + "@"},
      {std::string(121, 'a'), "@" + std::string(121, 'a') + "@"},
      {std::string(120, 'a'), "@" + std::string(121, 'a') + "@"},
  };
  for (const auto& [stem, id] : cases)
    EXPECT_EQ(is_stem_of_id(stem, id), stem == note_stem_from_id(id)) << stem << " / " << id;
  std::mt19937 random(5);
  const std::string bytes = "aZ09_-@. :/\\*";
  for (int round = 0; round < 20000; ++round) {
    std::string id;
    for (std::size_t n = random() % 9; n > 0; --n) id.push_back(bytes[random() % bytes.size()]);
    std::string stem = random() % 2 ? note_stem_from_id(id) : id;
    if (random() % 4 == 0 && !stem.empty()) stem[random() % stem.size()] = bytes[random() % bytes.size()];
    EXPECT_EQ(is_stem_of_id(stem, id), stem == note_stem_from_id(id)) << stem << " / " << id;
  }
}

// The quick answer is never yes where the relative path is not the default
// one, and it is yes for the usual vault's notes.
TEST(VaultLoad, TellingANoteAtItsDefaultPathAgreesWithItsRelativePath) {
  auto agrees = [](const std::string& root, const std::string& path, const std::string& stem) {
    const bool quick = lies_at_plain_default_person_path(root, path, stem);
    const auto rel = vault_relative_slash_text(fs::path(root), path);
    if (quick) {
      EXPECT_EQ(rel, std::optional<std::string>("Persons/" + stem + ".md")) << root << " | " << path;
    }
    return quick;
  };
  const struct {
    std::string root, path, stem;
    bool quick;
  } cases[] = {
      {"/v", "/v/Persons/I1.md", "I1", true},
      {"/v/x", "/v/x/Persons/@I12@.md", "@I12@", true},
      {"/v/", "/v//Persons/I1.md", "I1", false},            // root ends with a separator
      {"/v", "/v/Persons/I1.md", "I2", false},              // another stem
      {"/v", "/v/Persons/sub/I1.md", "I1", false},          // deeper
      {"/v", "/v/Sources/I1.md", "I1", false},              // another folder
      {"/v", "/vx/Persons/I1.md", "I1", false},             // another root
      {"/v", "/v/Persons/\xc5\x81.md", "\xc5\x81", false},  // not ASCII: the plain way
      {"/v", "/v/Persons/a\\b.md", "a\\b", false},
      {"", "/Persons/I1.md", "I1", false},
      {"/v", "/v/Persons/.md", "", false},
  };
  for (const auto& c : cases) EXPECT_EQ(agrees(c.root, c.path, c.stem), c.quick) << c.path;
  std::mt19937 random(11);
  const std::string bytes = "aI1/\\.@ \xc5";
  const char* roots[] = {"/v", "/v/", "v", "/v/./w", "/v//w", ""};
  for (int round = 0; round < 20000; ++round) {
    std::string stem;
    for (std::size_t n = random() % 5; n > 0; --n) stem.push_back(bytes[random() % bytes.size()]);
    const std::string root = roots[random() % std::size(roots)];
    std::string path = root + "/Persons/" + stem + ".md";
    if (random() % 4 == 0 && !path.empty()) path[random() % path.size()] = bytes[random() % bytes.size()];
    agrees(root, path, stem);
  }
}

TEST(VaultLoad, WritingBackAndLoadingAgainGivesTheSameTree) {
  for (const fs::path& source : {fixture("golden"), source_dir() / "examples/vault"}) {
    SCOPED_TRACE(source.string());
    TempDir dir, copy;
    copy_tree(source, dir.path());
    FamilyTree first = load_with_threads(dir.path(), 4);
    ASSERT_TRUE(write_all_notes(first, copy.path()).has_value());
    FamilyTree second = load_with_threads(copy.path(), 4);
    EXPECT_EQ(dump_tree(first, false), dump_tree(second, false));
    EXPECT_EQ(first.persons, second.persons);
    EXPECT_EQ(first.families, second.families);
    EXPECT_EQ(first.sources, second.sources);
    EXPECT_EQ(first.research_notes, second.research_notes);

    auto before = snapshot(copy.path());
    ASSERT_TRUE(write_all_notes(second, copy.path()).has_value());
    EXPECT_EQ(before, snapshot(copy.path()));
  }
}

}  // namespace

namespace {

TEST(VaultLoad, FailuresAndEdges) {
  TempDir dir;
  auto missing = read_family_tree(dir.path() / "nowhere");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().kind, NoteReadError::Kind::Io);
  EXPECT_EQ(missing.error().display().rfind("IO error: ", 0), 0u);

  // An empty vault loads empty; nothing rose, so no counters file.
  auto empty = read_family_tree(dir.path());
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->persons.empty());
  EXPECT_EQ(empty->counters_vault, dir.path());
  EXPECT_FALSE(fs::exists(dir.path() / "counters.toml"));

  // Unreadable notes keep their numbers from being issued again.
  write_file(dir.path() / "Persons/I40.md", "---\ntype: person\nname: [\n---\n");
  write_file(dir.path() / "Persons/@S7@.md", "---\n: : :\n---\n");
  write_file(dir.path() / "Persons/Z.md", "---\ntype: person\n---\n");
  write_file(dir.path() / "Persons/a.md", "---\ntype: person\n---\n");
  write_file(dir.path() / "Places/Kraków.md", "---\ntype: place\nname: Kraków\n---\n");
  auto tree = read_family_tree(dir.path());
  ASSERT_TRUE(tree);
  std::vector<std::string> rels;
  for (const auto& p : tree->unreadable_notes) rels.push_back(p.rel);
  EXPECT_EQ(rels, (std::vector<std::string>{"Persons/@S7@.md", "Persons/I40.md", "Persons/Z.md", "Persons/a.md"}));
  Counters counters = load_counters(dir.path());
  EXPECT_EQ(counters.person, 40u);
  EXPECT_EQ(counters.source, 7u);
  EXPECT_EQ(counters.place, 0u);

}

// A stray file anywhere in the vault (a note that is not UTF-8, a link to
// nothing) is listed with the unreadable notes; the rest of the vault loads.
TEST(VaultLoad, StrayFilesAreListedAndTheRestLoads) {
  TempDir plain, dir;
  copy_tree(source_dir() / "examples/vault", plain.path());
  copy_tree(source_dir() / "examples/vault", dir.path());
  write_file(dir.path() / "Notes/todo.md", "---\ntitle: caf\xe9\n---\nold editor\n");
  fs::create_symlink("nowhere.md", dir.path() / "Persons/gone.md");
  std::error_code ec;
  ASSERT_TRUE(fs::is_symlink(dir.path() / "Persons/gone.md", ec));

  FamilyTree expected = load_with_threads(plain.path(), 4);
  for (int threads : {1, 4}) {
    FamilyTree tree = load_with_threads(dir.path(), threads);
    ASSERT_EQ(tree.unreadable_notes.size(), 2u);
    const NoteProblem& todo = tree.unreadable_notes[0];
    EXPECT_EQ(todo.rel, "Notes/todo.md");
    EXPECT_EQ(todo.reason, "the note is not UTF-8 text");
    EXPECT_EQ(todo.line, 2u);
    const NoteProblem& gone = tree.unreadable_notes[1];
    EXPECT_EQ(gone.rel, "Persons/gone.md");
    EXPECT_EQ(gone.reason, "a link to \"nowhere.md\", which cannot be opened: No such file or directory");
    EXPECT_EQ(gone.line, std::nullopt);
    EXPECT_EQ(dump_tree(tree, false), dump_tree(expected, false));
  }
}

// Notes of the kind folders that are not read as their folder's kind are
// listed with the reason; they are still not read.
TEST(VaultLoad, NotesOfKindFoldersNotReadAsTheirKindAreListed) {
  TempDir dir;
  struct Case {
    std::string rel;
    std::string text;
    std::string reason;  // empty: not listed
    std::optional<std::uint64_t> line;
  };
  const Case cases[] = {
      {"Persons/Capital.md", "---\ntype: Person\ngedcom_id: '@I5@'\n---\n",
       "not read as a person note: unknown type \"Person\"", std::nullopt},
      {"Persons/Blank.md", "--- \ntype: person\ngedcom_id: '@I6@'\n---\n",
       "not read as a person note: the front matter's first line is \"--- \", not \"---\"", 1},
      // A YAML document may end with "...": that closes the front matter.
      {"Persons/Old/Dots.md", "\n---\ntype: person\ngedcom_id: '@I7@'\n...\nBody\n", "", std::nullopt},
      {"Persons/Open.md", "---\ntype: person\ngedcom_id: '@I8@'\n",
       "not read as a person note: the front matter has no closing \"---\" line", std::nullopt},
      {"Persons/Plain.md", "Just text.\n",
       "not read as a person note: the note has no front matter: it does not begin with a \"---\" line", std::nullopt},
      {"Persons/Empty.md", "", "not read as a person note: the note is empty", std::nullopt},
      {"Persons/Untyped.md", "---\ngedcom_id: '@I9@'\n---\n", "not read as a person note: missing field `type`", 2},
      {"Persons/S4.md", "---\ntype: source\ntitle: Book\n---\n", "not read as a person note: its type is \"source\"",
       std::nullopt},
      {"Sources/Untitled.md", "---\ntype: source\nauthor: X\n---\n", "not read as a source note: missing field `title`",
       2},
      {"Sources/Place.md", "---\ntype: place\n---\n", "not read as a source note: its type is \"place\"", std::nullopt},
      {"Research/Q2.md", "---\ntype: research\npeople: x\n---\n",
       "not read as a research note: people: invalid type: string \"x\", expected a sequence at line 2 column 9", 3},
      {"Places/Nameless.md", "---\ntype: place\nlat: 1.5\n---\n", "not read as a place note: missing field `name`", 2},
      {"Places/L2.md", "---\ntype: place\nname: Lwów\n---\n", "", std::nullopt},
      {"Sources/I3.md", "---\ntype: person\ngedcom_id: '@I3@'\n---\n", "", std::nullopt},
      {"Sources/S1.md", "---\ntype: source\ntitle: Register\n---\n", "", std::nullopt},
      {"Research/Q1.md", "---\ntype: research\n---\n", "", std::nullopt},
      {"Notes/Capital.md", "---\ntype: Person\n---\n", "", std::nullopt},
      {"Top.md", "no front matter\n", "", std::nullopt},
  };
  for (const auto& c : cases) write_file(dir.path() / c.rel, c.text);
  FamilyTree tree = load_with_threads(dir.path(), 4);
  std::map<std::string, const NoteProblem*> listed;
  for (const auto& p : tree.unreadable_notes) listed[p.rel] = &p;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rel);
    auto it = listed.find(c.rel);
    if (c.reason.empty()) {
      EXPECT_EQ(it, listed.end());
      continue;
    }
    ASSERT_NE(it, listed.end());
    EXPECT_EQ(it->second->reason, c.reason);
    EXPECT_EQ(it->second->line, c.line);
  }
  // Whether a note is read stays as it was.
  EXPECT_EQ(sorted_keys(tree.persons), (std::vector<std::string>{"@I3@", "@I7@"}));
  EXPECT_EQ(tree.persons.at("@I7@").notes, std::optional<std::string>("Body"));
  EXPECT_EQ(sorted_keys(tree.sources), (std::vector<std::string>{"@S_S1@"}));
  EXPECT_EQ(sorted_keys(tree.research_notes), (std::vector<std::string>{"@Q_Q1@"}));
}

// A birth date of 104 KB made of a range repeated: the vault loads, and the
// date stays as typed, free text.
TEST(VaultLoad, HostileLongDateTextLoadsAsFreeText) {
  TempDir dir;
  copy_tree(source_dir() / "examples/vault", dir.path());
  for (const std::string piece : {"BET 1800 AND ", "FROM 1800 TO "}) {
    std::string date;
    while (date.size() < (std::size_t{104} << 10)) date += piece;
    const fs::path note = dir.path() / "Persons/I1.md";
    std::string text = read_file(note);
    const std::string born = "born: 1840-04-23\n";
    const std::size_t at = text.find(born);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, born.size(), fmt::format("born: '{}'\n", date));
    write_file(note, text);
    FamilyTree tree = load_with_threads(dir.path(), 4);
    const Person& person = tree.persons.at("@I1@");
    ASSERT_TRUE(person.birth && person.birth->date);
    EXPECT_TRUE(*person.birth->date == date) << person.birth->date->size() << " bytes";
    EXPECT_TRUE(tree.unreadable_notes.empty());
    copy_tree(source_dir() / "examples/vault", dir.path());
  }
}

// A FIFO, or a link to a device, in a note's place is listed with the
// unreadable notes and why; it is never opened (a FIFO would block the
// load, /dev/zero never end), and the rest loads. Its name still counts
// for the counters, so I2 is never given again.
TEST(VaultLoad, FifosAndDevicesInANotesPlaceAreListedUnread) {
  TempDir dir;
  copy_tree(source_dir() / "examples/vault", dir.path());
  fs::remove(dir.path() / "Persons/I2.md");
  ASSERT_EQ(::mkfifo((dir.path() / "Persons/I2.md").c_str(), 0644), 0);
  fs::remove(dir.path() / "Persons/I3.md");
  fs::create_symlink("/dev/zero", dir.path() / "Persons/I3.md");
  ASSERT_EQ(::mkfifo((dir.path() / "Sources/pipe.md").c_str(), 0644), 0);
  ASSERT_EQ(::mkfifo((dir.path() / "Persons/pipe.txt").c_str(), 0644), 0);  // no note by its name: not listed
  write_file(dir.path() / "counters.toml", "person = 0\nsource = 0\nresearch = 0\nplace = 0\n");
  for (int threads : {1, 4}) {
    FamilyTree tree = load_with_threads(dir.path(), threads);
    std::map<std::string, std::string> listed;
    for (const auto& p : tree.unreadable_notes) listed[p.rel] = p.reason;
    EXPECT_EQ(listed, (std::map<std::string, std::string>{
                          {"Persons/I2.md", "the file is a FIFO, not a regular file"},
                          {"Persons/I3.md", "a link to \"/dev/zero\", which is a device, not a regular file"},
                          {"Sources/pipe.md", "the file is a FIFO, not a regular file"},
                      }));
    EXPECT_FALSE(tree.persons.contains("@I2@"));
    EXPECT_TRUE(tree.persons.contains("@I1@"));
    EXPECT_GE(load_counters(dir.path()).person, 3u);
  }
}

// The seed leaves a counters.toml that is a FIFO or a link as it is (the
// counters then come from the notes); the load neither blocks nor writes
// through the link.
TEST(VaultLoad, CounterSeedLeavesAFifoOrALinkAlone) {
  TempDir dir;
  copy_tree(source_dir() / "examples/vault", dir.path());
  const fs::path counters = dir.path() / "counters.toml";
  const fs::path elsewhere = dir.path().parent_path() / (dir.path().filename().string() + "-counters.toml");
  write_file(elsewhere, "person = 0\n");
  struct Case {
    std::string name;
    std::function<void()> make;
    fs::file_type type;
  };
  const Case cases[] = {
      {"a FIFO", [&] { ASSERT_EQ(::mkfifo(counters.c_str(), 0644), 0); }, fs::file_type::fifo},
      {"a link", [&] { fs::create_symlink(elsewhere, counters); }, fs::file_type::symlink},
      {"a link to a device", [&] { fs::create_symlink("/dev/null", counters); }, fs::file_type::symlink},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(counters);
    c.make();
    FamilyTree tree = load_with_threads(dir.path(), 4);
    EXPECT_TRUE(tree.persons.contains("@I1@"));
    EXPECT_EQ(fs::symlink_status(counters).type(), c.type);
    EXPECT_EQ(read_file(elsewhere), "person = 0\n");
  }
  fs::remove(elsewhere);
}

// The read for a command that only reads changes nothing: counters.toml
// behind the notes stays, a stale temporary file stays; the ordinary read
// seeds the one and removes the other.
TEST(VaultLoad, TheReadOnlyReadChangesNothing) {
  TempDir dir;
  copy_tree(source_dir() / "examples/vault", dir.path());
  const std::string zeros = "person = 0\nsource = 0\nresearch = 0\nplace = 0\n";
  write_file(dir.path() / "counters.toml", zeros);
  const fs::path stale = dir.path() / "Persons/I1.md.999999.deadbeef1.tmp";
  write_file(stale, "left by a killed writer");
  auto read = read_family_tree_read_only(dir.path());
  ASSERT_TRUE(read.has_value());
  EXPECT_TRUE(read->persons.contains("@I1@"));
  EXPECT_EQ(read_file(dir.path() / "counters.toml"), zeros);
  EXPECT_TRUE(fs::exists(stale));
  load_with_threads(dir.path(), 4);
  EXPECT_GT(load_counters(dir.path()).person, 0u);
  EXPECT_FALSE(fs::exists(stale));
}

// Every entry under a folder, as relative paths (links not followed).
std::set<std::string> entries_under(const fs::path& root) {
  std::set<std::string> out;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it)
    out.insert(it->path().lexically_relative(root).generic_string());
  return out;
}

// Opening a vault removes the temporary files killed writes left wherever
// the vault-wide removal does: in the folders the note walk reads and in
// those it passes over (hidden ones, "queries", "graph"), never in ".git",
// behind a folder link, a link itself or a file still being written.
TEST(VaultLoad, OpeningRemovesWhatTheVaultWideRemovalRemoves) {
  const std::string dead = ".999999.deadbeef1.tmp";
  const std::string running = "." + std::to_string(::getpid()) + ".deadbeef1.tmp";
  struct Case {
    std::string rel;
    bool goes;
  };
  const std::vector<Case> cases = {
      {"Persons/I1.md" + dead, true},
      {"I9.md" + dead, true},
      {"Persons/Old/Deep/I2.md" + dead, true},
      {"Persons/.hidden/I3.md" + dead, true},
      {".obsidian/workspace.json" + dead, true},
      {".obsidian/plugins/x/data.json" + dead, true},
      {"queries/q.md" + dead, true},
      {"Sources/graph/g.md" + dead, true},
      {"Persons/n.md" + dead + "/inside.md" + dead, true},  // a folder of that name is entered, not removed
      {".git/index" + dead, false},
      {"Persons/.git/x" + dead, false},
      {"Persons/I4.md" + running, false},
      {"Persons/I5.md.999999.tmp", false},
      {"Persons/I6.md.tmp", false},
      {"Persons/I7.md.0999999.deadbeef1.tmp", false},
  };
  TempDir outside;
  write_file(outside.path() / ("kept.md" + dead), "behind a link");
  auto make = [&](const fs::path& vault) {
    copy_tree(source_dir() / "examples/vault", vault);
    for (const Case& c : cases) write_file(vault / c.rel, "left by a killed writer");
    fs::create_directory_symlink(outside.path(), vault / "Linked");
    fs::create_symlink(outside.path() / ("kept.md" + dead), vault / ("Persons/link.md" + dead));
  };
  TempDir old_way, loaded;
  make(old_way.path());
  make(loaded.path());
  remove_stale_temp_files(old_way.path());
  load_with_threads(loaded.path(), 2);
  for (const Case& c : cases) EXPECT_EQ(fs::exists(loaded.path() / c.rel), !c.goes) << c.rel;
  EXPECT_TRUE(fs::exists(outside.path() / ("kept.md" + dead)));
  EXPECT_TRUE(fs::is_symlink(loaded.path() / ("Persons/link.md" + dead)));
  auto after_load = entries_under(loaded.path());
  after_load.erase("counters.toml");
  auto after_old = entries_under(old_way.path());
  after_old.erase("counters.toml");
  EXPECT_EQ(after_load, after_old);
}

// A block list of unquoted parent links: the child is read, with each link
// a group of its own.
TEST(VaultLoad, BlockListOfUnquotedParentLinks) {
  TempDir dir;
  write_file(dir.path() / "Persons/I1.md", "---\ntype: person\ngedcom_id: '@I1@'\nsex: male\n---\n");
  write_file(dir.path() / "Persons/I2.md", "---\ntype: person\ngedcom_id: '@I2@'\nsex: female\n---\n");
  write_file(dir.path() / "Persons/I3.md",
             "---\ntype: person\ngedcom_id: '@I3@'\nparents:\n- [[I1]]\n- [[I2]]\n---\n");
  write_file(dir.path() / "Persons/I4.md", "---\ntype: person\ngedcom_id: '@I4@'\nparents:\n  - [[I1]]\n---\n");
  FamilyTree tree = load_with_threads(dir.path(), 2);
  EXPECT_TRUE(tree.unreadable_notes.empty());
  auto parents_of = [&](const std::string& id) {
    std::vector<std::string> out;
    for (const auto& fid : tree.persons.at(id).families_as_child) {
      const Family& f = tree.families.at(fid);
      for (const auto& p : {f.partner1, f.partner2})
        if (p) out.push_back(*p);
    }
    std::sort(out.begin(), out.end());
    return out;
  };
  ASSERT_TRUE(tree.persons.contains("@I3@"));
  EXPECT_EQ(parents_of("@I3@"), (std::vector<std::string>{"@I1@", "@I2@"}));
  ASSERT_TRUE(tree.persons.contains("@I4@"));
  EXPECT_EQ(parents_of("@I4@"), (std::vector<std::string>{"@I1@"}));
}

// Read a note, write it back: characters beyond the Basic Multilingual Plane
// stay UTF-8, and integers too large for 64 bits keep their digits.
TEST(VaultLoad, EmojiAndHugeIntegersSurviveAReadAndAWrite) {
  const std::string family = "\xF0\x9F\x91\xAA";
  TempDir dir;
  write_file(dir.path() / "Persons/I1.md", "---\ntype: person\ngedcom_id: '@I1@'\ngiven: Jan " + family +
                                               "\ncustom: 123456789012345678901234567890\n"
                                               "deficit: -98765432109876543210\n"
                                               "mask: 0xFFFFFFFFFFFFFFFFF\n"
                                               "unsigned: 18446744073709551615\n"
                                               "mood_" + family + ": " + family + "\n---\n\nBody " + family + "\n");
  FamilyTree first = load_with_threads(dir.path(), 2);
  ASSERT_TRUE(first.persons.contains("@I1@"));
  ASSERT_TRUE(write_all_notes(first, dir.path()).has_value());
  const std::string written = read_file(dir.path() / "Persons/I1.md");
  const std::vector<std::string> lines = {"given: Jan " + family,
                                          "custom: 123456789012345678901234567890",
                                          "deficit: -98765432109876543210",
                                          "mask: 0xFFFFFFFFFFFFFFFFF",
                                          "unsigned: 18446744073709551615",
                                          "mood_" + family + ": " + family,
                                          "Body " + family};
  for (const std::string& line : lines)
    EXPECT_NE(written.find("\n" + line + "\n"), std::string::npos) << line << "\n" << written;
  EXPECT_EQ(written.find("\\U"), std::string::npos) << written;

  FamilyTree second = load_with_threads(dir.path(), 2);
  EXPECT_EQ(second.persons, first.persons);
}

// A load raises the counters while another process hands out source
// numbers: the seed is one locked update like every bump, so no number is
// handed out twice.
TEST(VaultLoad, CounterSeedLosesNoNumberIssuedByAnotherProcess) {
  // Every counter write is flushed to the disk: the vault sits on a
  // memory-backed folder where there is one, so that the test exercises the
  // locking rather than the disk.
  std::error_code ec;
  const fs::path shm = "/dev/shm";
  const bool in_memory = fs::is_directory(shm, ec) && ::access(shm.c_str(), W_OK) == 0;
  struct Vault {
    fs::path root;
    explicit Vault(fs::path r) : root(std::move(r)) { fs::create_directories(root); }
    ~Vault() {
      std::error_code ignored;
      fs::remove_all(root, ignored);
    }
    const fs::path& path() const { return root; }
  } dir((in_memory ? shm : fs::temp_directory_path()) / fmt::format("corvane-seed-{}", ::getpid()));
  constexpr int kBumps = 400;
  const fs::path numbers = dir.path() / "numbers.txt";
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    std::string out;
    for (int i = 0; i < kBumps; ++i)
      out += fmt::format("{}\n", bump_id_counter(dir.path(), IdKind::Source, 0).value_or(0));
    write_file(numbers, out);
    ::_exit(0);
  }
  // Each load finds its one place note numbered above the stored counter,
  // so each load writes its seed.
  int status = 0;
  fs::path place = dir.path() / "Places/L1.md";
  write_file(place, "# Place\n");
  for (std::uint64_t n = 2; ::waitpid(pid, &status, WNOHANG) == 0; ++n) {
    EXPECT_TRUE(read_family_tree(dir.path()).has_value());
    fs::path next = dir.path() / fmt::format("Places/L{}.md", n);
    fs::rename(place, next);
    place = next;
  }
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  std::set<std::string> issued;
  std::istringstream lines(read_file(numbers));
  int count = 0;
  for (std::string line; std::getline(lines, line); ++count) issued.insert(line);
  EXPECT_EQ(count, kBumps);
  EXPECT_EQ(issued.size(), static_cast<std::size_t>(kBumps));
  EXPECT_EQ(load_counters(dir.path()).source, static_cast<std::uint64_t>(kBumps));
}

// The counters a load seeds count the persons and families in the pass
// that resolves their citations: they are what counting the loaded tree
// afresh gives, wherever the highest number of a kind stands.
TEST(VaultLoad, TheSeededCountersAreTheLoadedTreesHighestNumbers) {
  auto person = [](std::string_view id, std::string_view rest) {
    return fmt::format("---\ntype: person\ngiven: X\nsex: male\n{}gedcom_id: '@{}@'\n---\n", rest, id);
  };
  struct Case {
    std::string name;
    std::vector<std::pair<std::string, std::string>> notes;  // file name, text
    std::uint64_t Counters::*kind;
    std::uint64_t expected;
  };
  const std::vector<Case> cases = {
      {"the id", {{"I70", person("I70", "")}}, &Counters::person, 70},
      {"a relation", {{"I1", person("I1", "relations:\n- kind: godparent\n  person: '[[I71]]'\n")}}, &Counters::person,
       71},
      {"a participant",
       {{"I1", person("I1", "events:\n- kind: baptism\n  date: 1880\n  with:\n  - I72\n")}},
       &Counters::person,
       72},
      {"a birth source", {{"I1", person("I1", "born: 1850\nborn_sources:\n- source: '[[S73]]'\n")}},
       &Counters::source, 73},
      {"a fact's source",
       {{"I1", person("I1", "facts:\n- kind: occupation\n  value: smith\n  sources:\n  - source: '[[S74]]'\n")}},
       &Counters::source,
       74},
      {"an event's place", {{"I1", person("I1", "events:\n- kind: baptism\n  place: '[[L75|Town]]'\n")}},
       &Counters::place, 75},
      {"an unresolved parent", {{"I1", person("I1", "parents:\n- - '[[@I76@|Jan]]'\n")}}, &Counters::person, 76},
      {"an unresolved marriage's union",
       {{"I1", person("I1", "marriages:\n- spouse: '[[Nobody]]'\n  union_id: U77\n")}},
       &Counters::union_,
       77},
      {"an unresolved marriage's source",
       {{"I1", person("I1", "marriages:\n- spouse: '[[Nobody]]'\n  sources:\n  - source: '[[S78]]'\n")}},
       &Counters::source,
       78},
      {"a parent union no family takes", {{"I1", person("I1", "parents:\n- - '[[I2]]'\nparent_unions:\n- U79\n")},
                                          {"I2", person("I2", "")}},
       &Counters::union_,
       79},
      {"a family's union",
       {{"I1", person("I1", "marriages:\n- spouse: '[[I2]]'\n  union_id: U80\n")},
        {"I2", person("I2", "marriages:\n- spouse: '[[I1]]'\n  union_id: U80\n")}},
       &Counters::union_,
       80},
      {"a family event's source",
       {{"I1", person("I1", "marriages:\n- spouse: '[[I2]]'\n  events:\n  - kind: marriage\n    date: 1875\n"
                            "    sources:\n    - source: '[[S81]]'\n")},
        {"I2", person("I2", "")}},
       &Counters::source,
       81},
      {"a family event's participant",
       {{"I1", person("I1", "marriages:\n- spouse: '[[I2]]'\n  events:\n  - kind: marriage\n    date: 1875\n"
                            "    with:\n    - I82\n")},
        {"I2", person("I2", "")}},
       &Counters::person,
       82},
      {"a person's source", {{"I1", person("I1", "sources:\n- source: '[[S83|book]]'\n  page: '2'\n")}},
       &Counters::source, 83},
  };
  for (const Case& c : cases) {
    TempDir dir;
    fs::create_directories(dir.path() / "Persons");
    for (const auto& [name, text] : c.notes) write_file(dir.path() / "Persons" / (name + ".md"), text);
    FamilyTree tree = load_with_threads(dir.path(), 4);
    const Counters seeded = load_counters(dir.path());
    EXPECT_EQ(seeded.*c.kind, c.expected) << c.name;
    Counters afresh;
    seed_counters_from_tree(afresh, tree);
    EXPECT_EQ(std::tie(seeded.person, seeded.source, seeded.research, seeded.place, seeded.union_),
              std::tie(afresh.person, afresh.source, afresh.research, afresh.place, afresh.union_))
        << c.name;
  }
}

// Every citation that names a source by its note's name is tied to the
// source, in every list a person or family holds, and every relation and
// participant naming a person by note name to that person, for every person
// and family of the vault whatever the thread count.
TEST(VaultLoad, EveryPersonsLinksByNoteNameAreTiedToTheirRecords) {
  TempDir dir;
  fs::create_directories(dir.path() / "Persons");
  fs::create_directories(dir.path() / "Sources");
  write_file(dir.path() / "Sources" / "Parish book.md", "---\ntype: source\ntitle: Parish book\n---\n");
  constexpr int kPersons = 300;
  const std::string cite = "  - source: '[[Parish book|the book]]'\n";
  for (int i = 1; i <= kPersons; ++i)
    write_file(dir.path() / "Persons" / fmt::format("I{}.md", i),
               fmt::format("---\ntype: person\ngiven: P{0}\nsex: female\nborn: 1850\n"
                           "born_sources:\n- source: '[[Parish book]]'\n"
                           "sources:\n- source: '[[Parish book|book]]'\n  page: '{0}'\n"
                           "events:\n- kind: baptism\n  date: 1851\n  sources:\n{1}"
                           "facts:\n- kind: occupation\n  value: smith\n  sources:\n{1}"
                           "marriages:\n- spouse: '[[Nobody {0}]]'\n  sources:\n{1}"
                           "  events:\n  - kind: engagement\n    with:\n    - '[[I{2}]]'\n{3}"
                           "relations:\n- kind: godparent\n  person: '[[I{2}|someone]]'\n"
                           "gedcom_id: '@I{0}@'\n---\n",
                           i, cite, i % kPersons + 1,
                           // An odd person marries the next, who is the
                           // marriage's witness too: a family's event.
                           i % 2 == 0 ? std::string()
                                      : fmt::format("- spouse: '[[I{0}]]'\n  events:\n  - kind: marriage\n"
                                                    "    date: 1870\n    with:\n    - '[[I{0}|witness]]'\n"
                                                    "    sources:\n  {1}",
                                                    i + 1, cite)));
  for (int threads : {1, 4}) {
    FamilyTree tree = load_with_threads(dir.path(), threads);
    ASSERT_EQ(tree.persons.size(), static_cast<std::size_t>(kPersons));
    for (const auto& [id, person] : tree.persons) {
      int lists = 0;
      for_each_citation_list(person, [&](const std::vector<SourceCitation>& list) {
        if (list.empty()) return;  // the engagement's
        ++lists;
        ASSERT_EQ(list.size(), 1u) << id;
        const SourceId* source = target_id(list[0].target);
        ASSERT_TRUE(source) << id << " list " << lists;
        EXPECT_EQ(source->value, "S_Parish book") << id;
        EXPECT_FALSE(list[0].display) << id;
      });
      EXPECT_EQ(lists, 5) << id;
      // The persons they name by note name too.
      const std::string next = fmt::format("@I{}@", std::stoi(id.substr(2)) % kPersons + 1);
      ASSERT_EQ(person.relations.size(), 1u) << id;
      EXPECT_EQ(person.relations[0].target, next) << id;
      ASSERT_EQ(person.unresolved_marriages().size(), 1u) << id;
      ASSERT_EQ(person.unresolved_marriages()[0].events.size(), 1u) << id;
      EXPECT_EQ(person.unresolved_marriages()[0].events[0].participants, std::vector<std::string>{next}) << id;
    }
    // And every family's.
    ASSERT_EQ(tree.families.size(), static_cast<std::size_t>(kPersons / 2));
    for (const auto& [id, family] : tree.families) {
      ASSERT_EQ(family.events.size(), 1u) << id;
      const Event& marriage = family.events[0];
      ASSERT_EQ(marriage.participants.size(), 1u) << id;
      EXPECT_TRUE(marriage.participants[0] == family.partner1 || marriage.participants[0] == family.partner2) << id;
      EXPECT_EQ(std::stoi(marriage.participants[0].substr(2)) % 2, 0) << id;
      ASSERT_EQ(marriage.sources.size(), 1u) << id;
      const SourceId* source = target_id(marriage.sources[0].target);
      ASSERT_TRUE(source) << id;
      EXPECT_EQ(source->value, "S_Parish book") << id;
      EXPECT_FALSE(marriage.sources[0].display) << id;
    }
  }
}

TEST(VaultLoad, SourcesAndResearchNotesByFolder) {
  TempDir dir;
  write_file(dir.path() / "Sources/Parish book.md", "---\ntype: source\ntitle: Parish book\n---\n");
  write_file(dir.path() / "Sources/A/Same.md", "---\ntype: source\ntitle: One\n---\n");
  write_file(dir.path() / "Sources/B/Same.md", "---\ntype: source\ntitle: Two\n---\n");
  write_file(dir.path() / "Sources/S3.md", "---\ntype: source\ntitle: Named\ngedcom_id: S3\n---\n");
  write_file(dir.path() / "Sources/Old S3.md", "---\ntype: source\ntitle: Other\ngedcom_id: '@S3@'\n---\n");
  write_file(dir.path() / "Elsewhere/S9.md", "---\ntype: source\ntitle: Outside\ngedcom_id: S9\n---\n");
  write_file(dir.path() / "Research/Who was Jan.md", "---\ntype: research\n---\n");
  auto tree = read_family_tree(dir.path());
  ASSERT_TRUE(tree);
  EXPECT_EQ(tree->sources.at("@S_Parish book@").title, "Parish book");
  EXPECT_EQ(tree->sources.at("@S_Same@").title, "Two");
  EXPECT_EQ(tree->sources.at("@S3@").title, "Named");
  EXPECT_FALSE(tree->sources.contains("@S9@"));
  EXPECT_EQ(tree->duplicate_notes.at("@S_Same@"), (std::vector<std::string>{"Sources/A/Same.md", "Sources/B/Same.md"}));
  EXPECT_EQ(tree->duplicate_notes.at("@S3@"), (std::vector<std::string>{"Sources/Old S3.md", "Sources/S3.md"}));
  EXPECT_EQ(tree->research_notes.at("@Q_Who was Jan@").title, "Who was Jan");
  EXPECT_EQ(tree->research_stems.at("@Q_Who was Jan@"), "Who was Jan");
}

// An id held by more than one note is listed with every note's path,
// whatever kinds the notes are; an id one note holds is not listed. A
// research note names its persons by their notes' stems.
TEST(VaultLoad, EveryIdHeldByTwoNotesIsListedWithItsPaths) {
  auto person = [](const char* id, const char* extra = "") {
    return fmt::format("---\ntype: person\ngiven: Jan\ngedcom_id: '{}'\n{}---\n", id, extra);
  };
  TempDir dir;
  const fs::path v = dir.path();
  write_file(v / "Persons/I1.md", person("@I1@"));
  write_file(v / "Persons/Copy of I1.md", person("@I1@"));
  write_file(v / "Old/I1.md", person("@I1@"));
  write_file(v / "Persons/I2.md", person("@I2@"));
  write_file(v / "Persons/I3.md", person("@I3@"));
  write_file(v / "Persons/I4.md", person("@I4@"));
  write_file(v / "Persons/I5.md", person("@I5@"));
  write_file(v / "Persons/I5 again.md", person("@I5@"));
  write_file(v / "Sources/Odd.md", "---\ntype: source\ntitle: Odd\ngedcom_id: '@I2@'\n---\n");
  write_file(v / "Sources/Twice.md", "---\ntype: source\ntitle: Twice\ngedcom_id: '@I5@'\n---\n");
  write_file(v / "Research/Q7.md",
             "---\ntype: research\ntitle: Who\ngedcom_id: '@I3@'\npeople:\n- I4\n- Copy of I1\n- Nobody\n---\n");
  auto tree = read_family_tree_read_only(v);
  ASSERT_TRUE(tree);
  const std::map<std::string, std::vector<std::string>> expected = {
      {"@I1@", {"Old/I1.md", "Persons/Copy of I1.md", "Persons/I1.md"}},
      {"@I2@", {"Persons/I2.md", "Sources/Odd.md"}},
      {"@I3@", {"Persons/I3.md", "Research/Q7.md"}},
      {"@I5@", {"Persons/I5 again.md", "Persons/I5.md", "Sources/Twice.md"}},
  };
  EXPECT_EQ(std::map(tree->duplicate_notes.begin(), tree->duplicate_notes.end()), expected);
  EXPECT_EQ(tree->research_notes.at("@I3@").people, (std::vector<std::string>{"@I4@", "@I1@", "Nobody"}));
}

// Many notes sharing ids in runs of one to five, in two folders, some named
// after their id and some not: each id goes to the last of its notes in
// path order, a note named after the id before any other, and the tree is
// the same on one thread and on eight (the notes' order decides, never the
// sort's split).
TEST(VaultLoad, ManyNotesSharingIdsGiveEachIdItsLastNoteWhateverTheThreadCount) {
  TempDir dir;
  const fs::path v = dir.path();
  std::mt19937 rng(5);
  struct Note {
    std::string rel;
    std::string given;
    bool named_after_id;
  };
  std::map<std::string, std::vector<Note>> notes_of;  // by id
  int given = 0;
  for (int k = 1; k <= 400; ++k) {
    const std::string id = fmt::format("@I{}@", k);
    std::set<std::string> rels;
    for (std::size_t n = 1 + rng() % 5; rels.size() < n;) {
      const char* folder = rng() % 3 == 0 ? "Old" : "Persons";
      rels.insert(rng() % 3 == 0 ? fmt::format("{}/I{}.md", folder, k)
                                 : fmt::format("{}/I{} copy {}.md", folder, k, rng() % 7));
    }
    for (const std::string& rel : rels) {
      const std::string name = fmt::format("G{}", ++given);
      write_file(v / rel, fmt::format("---\ntype: person\ngiven: {}\ngedcom_id: '{}'\n---\n", name, id));
      notes_of[id].push_back({rel, name, rel.ends_with(fmt::format("/I{}.md", k))});
    }
  }
  const FamilyTree one = load_with_threads(v, 1);
  const FamilyTree eight = load_with_threads(v, 8);
  EXPECT_EQ(dump_tree(one), dump_tree(eight));
  ASSERT_EQ(one.persons.size(), notes_of.size());
  for (auto& [id, notes] : notes_of) {
    std::sort(notes.begin(), notes.end(),
              [](const Note& a, const Note& b) { return path_order_less(a.rel, b.rel); });
    std::stable_partition(notes.begin(), notes.end(), [](const Note& n) { return !n.named_after_id; });
    EXPECT_EQ(one.persons.at(id).name.given.to_optional(), notes.back().given) << id;
    // The note title table keeps the stem of the note that won the id.
    EXPECT_EQ(one.note_titles.at(id), fs::path(notes.back().rel).stem().string()) << id;
    if (notes.size() < 2) {
      EXPECT_FALSE(one.duplicate_notes.contains(id)) << id;
      continue;
    }
    std::vector<std::string> rels;
    for (const Note& n : notes) rels.push_back(n.rel);
    std::sort(rels.begin(), rels.end());
    EXPECT_EQ(one.duplicate_notes.at(id), rels) << id;
  }
}

// The paths recorded for person notes are those that recording each note
// in turn gives, in the order a load takes them (notes named apart from
// their id first, then path order): notes at their default path, in other
// folders, in subfolders, named apart from their id, and ids held by
// several notes, whose later notes take out what an earlier one recorded.
TEST(VaultLoad, PersonNotePathsAreThoseRecordedNoteByNote) {
  for (unsigned seed = 1; seed <= 12; ++seed) {
    TempDir dir;
    const fs::path v = dir.path();
    std::mt19937 rng(seed);
    std::map<std::string, std::string> id_of;  // rel -> id
    for (int n = 0; n < 80; ++n) {
      const int k = 1 + static_cast<int>(rng() % 30);
      const char* shapes[] = {"Persons/I{}.md", "Persons/Sub/I{}.md", "Old/I{}.md",     "Persons/I{} copy.md",
                              "Persons/I{}x.md", "Ix/I{}.md",          "Persons/I{}.md", "Persons/Deep/er/I{}.md"};
      id_of.emplace(fmt::format(fmt::runtime(shapes[rng() % std::size(shapes)]), k), fmt::format("@I{}@", k));
    }
    for (const auto& [rel, id] : id_of)
      write_file(v / rel, fmt::format("---\ntype: person\ngiven: Jan\ngedcom_id: '{}'\n---\n", id));
    auto tree = read_family_tree_read_only(v);
    ASSERT_TRUE(tree);

    std::vector<std::string> rels;
    for (const auto& [rel, id] : id_of) rels.push_back(rel);
    std::sort(rels.begin(), rels.end(), [](const std::string& a, const std::string& b) { return path_order_less(a, b); });
    auto stem_of = [](const std::string& rel) { return fs::path(rel).stem().string(); };
    std::stable_partition(rels.begin(), rels.end(),
                          [&](const std::string& rel) { return stem_of(rel) != note_stem_from_id(id_of.at(rel)); });
    std::unordered_map<std::string, std::string> expected;
    for (const std::string& rel : rels) record_person_note_path(expected, id_of.at(rel), stem_of(rel), rel);
    EXPECT_EQ(std::map(tree->note_paths.begin(), tree->note_paths.end()), std::map(expected.begin(), expected.end()))
        << "seed " << seed;
  }
}

TEST(NoteWriter, FoldersPathsAndStamps) {
  TempDir dir;
  FamilyTree empty;
  ASSERT_TRUE(write_all_notes(empty, dir.path()));
  EXPECT_TRUE(fs::is_directory(dir.path() / "Persons"));

  TempDir blocked;
  write_file(blocked.path() / "Persons", "a file");
  FamilyTree one;
  one.persons["@I1@"] = Person::create("@I1@");
  auto failed = write_all_notes(one, blocked.path());
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().kind, NoteWriteError::Kind::Io);

  one.note_paths["@I1@"] = "Archive/I1.md";
  ASSERT_TRUE(write_all_notes(one, dir.path()));
  EXPECT_TRUE(fs::exists(dir.path() / "Archive/I1.md"));
  EXPECT_FALSE(fs::exists(dir.path() / "Persons/I1.md"));

  touch_person_mtime(one, "@I1@");
  auto first = one.person_mtimes.at("@I1@");
  touch_person_mtime(one, "@I1@");
  EXPECT_EQ(one.person_mtimes.size(), 1u);
  EXPECT_GE(one.person_mtimes.at("@I1@"), first);
}

}  // namespace

}  // namespace vault_load_test
