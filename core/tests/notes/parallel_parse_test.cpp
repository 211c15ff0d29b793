#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <oneapi/tbb/info.h>
#include <oneapi/tbb/task_arena.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <random>
#include <set>
#include <thread>

#include "notes/changed_note.hpp"
#include "notes/parallel_parse.hpp"
#include "notes/walk.hpp"
#include "text.hpp"
#include "vault_test_support.hpp"

namespace parallel_parse_test {

namespace {

using namespace corvane;
using namespace corvane::testing_vault;

const char* kPerson = "---\ntype: person\ngiven: Jan\ngedcom_id: '@I1@'\n---\n\nBody\n";

bool is_broken(const PersonNoteOutcome& o) { return broken_note(o) != nullptr; }
bool is_other_kind(const PersonNoteOutcome& o) { return not_a_person_note(o) != nullptr; }
// The report or record of an outcome, which must hold one.
NoteProblem problem_of(const PersonNoteOutcome& o) {
  const NoteProblem* p = broken_note(o);
  EXPECT_NE(p, nullptr);
  return p ? *p : NoteProblem{};
}
NotAPersonNote other_of(const PersonNoteOutcome& o) {
  const NotAPersonNote* n = not_a_person_note(o);
  EXPECT_NE(n, nullptr);
  return n ? *n : NotAPersonNote{};
}

TEST(ParallelParse, OutcomesKeepListOrderWhateverTheWorkers) {
  TempDir dir;
  std::vector<fs::path> paths;
  for (int i = 0; i < 200; ++i) {
    fs::path p = dir.path() / fmt::format("n{:03}.md", i);
    write_file(p, i % 3 == 0 ? fmt::format("---\ntype: person\ngedcom_id: '@I{}@'\n---\n", i)
                  : i % 3 == 1 ? std::string("---\ntype: place\nname: [x\n---\n")
                               : std::string("no front matter"));
    paths.push_back(p);
  }
  for (int threads : {1, 3, 8}) {
    std::expected<std::vector<PersonNoteOutcome>, NoteReadError> result;
    oneapi::tbb::task_arena arena(threads);
    arena.execute([&] { result = parse_person_notes_parallel(paths); });
    ASSERT_TRUE(result);
    ASSERT_EQ(result->size(), paths.size());
    for (int i = 0; i < 200; ++i) {
      const auto& o = (*result)[static_cast<std::size_t>(i)];
      if (i % 3 == 0) {
        ASSERT_TRUE(std::holds_alternative<std::unique_ptr<ParsedPersonNote>>(o));
        EXPECT_EQ(std::get<std::unique_ptr<ParsedPersonNote>>(o)->person.id, fmt::format("@I{}@", i));
      } else {
        EXPECT_EQ(o.index(), i % 3 == 1 ? 0u : 2u);
      }
    }
  }
  EXPECT_TRUE(parse_person_notes_parallel({})->empty());
}

TEST(ParallelParse, FilesBrokenOnTheirOwnAreReportedOthersFailTheWholeParse) {
  TempDir dir;
  std::vector<fs::path> paths;
  for (int i = 0; i < 50; ++i) {
    paths.push_back(dir.path() / fmt::format("n{}.md", i));
    write_file(paths.back(), kPerson);
  }
  // Not UTF-8, and a file gone since the listing: reports of their own.
  write_file(paths[37], "---\ntype: person\ngedcom_id: '\xff'\n---\n");
  paths[12] = dir.path() / "missing.md";
  for (int threads : {1, 8}) {
    std::expected<std::vector<PersonNoteOutcome>, NoteReadError> result;
    oneapi::tbb::task_arena arena(threads);
    arena.execute([&] { result = parse_person_notes_parallel(paths); });
    ASSERT_TRUE(result);
    ASSERT_TRUE(is_broken((*result)[37]));
    EXPECT_EQ(problem_of((*result)[37]).reason, "the note is not UTF-8 text");
    EXPECT_EQ(problem_of((*result)[37]).line, 3u);
    ASSERT_TRUE(is_broken((*result)[12]));
    EXPECT_EQ(problem_of((*result)[12]).reason, "the file cannot be opened: No such file or directory");
    EXPECT_EQ(problem_of((*result)[12]).rel, paths[12].string());
    EXPECT_TRUE(std::holds_alternative<std::unique_ptr<ParsedPersonNote>>((*result)[13]));
  }
  // A folder where a note was listed cannot be read as a file at all.
  fs::create_directories(dir.path() / "folder.md");
  paths[20] = dir.path() / "folder.md";
  auto failed = parse_person_notes_parallel(paths);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().kind, NoteReadError::Kind::Io);
  EXPECT_NE(failed.error().message.find("folder.md"), std::string::npos);
}

// Notes of one name in folders whose names share their starts, listed in
// turn (so that a worker's next note is often in another folder), given
// relative to the working folder and through a folder link; a link to a
// note and one to nothing; a folder gone since the listing: each outcome
// is its own note's, whatever the worker that took it.
TEST(ParallelParse, EachNoteIsReadFromItsOwnFolder) {
  TempDir dir;
  const std::vector<std::string> folders = {"A", "AB", "A B", "B/A", "B", "Persons/./A"};
  std::vector<fs::path> paths;
  std::vector<std::string> ids;
  for (int round = 0; round < 40; ++round) {
    for (std::size_t f = 0; f < folders.size(); ++f) {
      const std::string id = fmt::format("@I{}@", f * 100 + static_cast<std::size_t>(round % 7));
      fs::path p = dir.path() / folders[f] / fmt::format("n{}.md", round % 7);
      write_file(p, fmt::format("---\ntype: person\ngedcom_id: '{}'\n---\n", id));
      paths.push_back(round % 5 == 4 ? p.lexically_relative(fs::current_path()) : p);
      ids.push_back(id);
    }
  }
  fs::create_directory_symlink(dir.path() / "AB", dir.path() / "link");
  fs::create_symlink(dir.path() / "A" / "n1.md", dir.path() / "B" / "to n1.md");
  fs::create_symlink(dir.path() / "none.md", dir.path() / "B" / "broken.md");
  for (auto [path, id] : {std::pair{dir.path() / "link" / "n3.md", "@I103@"}, {dir.path() / "B" / "to n1.md", "@I1@"},
                          {dir.path() / "B" / "broken.md", ""}, {dir.path() / "gone" / "n1.md", ""},
                          {dir.path() / "A" / "n2.md", "@I2@"}}) {
    paths.push_back(path);
    ids.push_back(id);
  }
  for (int threads : {1, 2, 8}) {
    std::expected<std::vector<PersonNoteOutcome>, NoteReadError> result;
    oneapi::tbb::task_arena arena(threads);
    arena.execute([&] { result = parse_person_notes_parallel(paths); });
    ASSERT_TRUE(result);
    ASSERT_EQ(result->size(), paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i) {
      const auto& o = (*result)[i];
      if (ids[i].empty()) {
        ASSERT_TRUE(is_broken(o)) << paths[i];
        EXPECT_TRUE(problem_of(o).reason.ends_with("No such file or directory")) << paths[i];
        EXPECT_EQ(problem_of(o).rel, paths[i].string());
        continue;
      }
      ASSERT_TRUE(std::holds_alternative<std::unique_ptr<ParsedPersonNote>>(o)) << paths[i];
      EXPECT_EQ(std::get<std::unique_ptr<ParsedPersonNote>>(o)->person.id, ids[i]) << paths[i];
      auto single = parse_person_note_file(paths[i]);
      ASSERT_TRUE(single && std::holds_alternative<std::unique_ptr<ParsedPersonNote>>(*single)) << paths[i];
      EXPECT_EQ(std::get<std::unique_ptr<ParsedPersonNote>>(*single)->person.id, ids[i]) << paths[i];
    }
  }
}

TEST(ParallelParse, SingleNotes) {
  TempDir dir;
  auto parse = [&](std::string name, std::string text) {
    fs::path p = dir.path() / name;
    write_file(p, text);
    auto r = parse_person_note_file(p);
    EXPECT_TRUE(r);
    return std::move(*r);
  };
  // A byte-order mark does not hide the note.
  std::string with_bom = "\xEF\xBB\xBF";
  with_bom.append(kPerson);
  auto bom = parse("bom.md", with_bom);
  ASSERT_TRUE(std::holds_alternative<std::unique_ptr<ParsedPersonNote>>(bom));
  auto& note = *std::get<std::unique_ptr<ParsedPersonNote>>(bom);
  EXPECT_EQ(note.person.notes, "Body");
  EXPECT_EQ(note.stem, "bom");
  ASSERT_TRUE(note.modified);
  EXPECT_EQ(*note.modified, fs::last_write_time(dir.path() / "bom.md"));

  auto missing = parse("Jan.Kowalski.md", "---\ntype: person\ngiven: Jan\n---\n");
  ASSERT_TRUE(is_broken(missing));
  EXPECT_NE(problem_of(missing).reason.find("gedcom_id"), std::string::npos);
  EXPECT_EQ(problem_of(missing).rel, (dir.path() / "Jan.Kowalski.md").string());

  auto syntax = parse("s.md", "---\ntype: person\nname: [oops\n---\n");
  ASSERT_TRUE(is_broken(syntax));
  EXPECT_EQ(problem_of(syntax).line, 3u);

  EXPECT_TRUE(is_other_kind(parse("p.md", "---\ntype: place\nname: X\n---\n")));
  EXPECT_TRUE(is_other_kind(parse("t.md", "---\ngiven: X\n---\n")));
  EXPECT_TRUE(is_other_kind(
      parse("d.md", "---\ntype: person\ntype: person\ngedcom_id: '@I1@'\n---\n")));

  // A note above the size limit is reported, not read.
  std::string huge(kPerson);
  huge.append(kMaxNoteBytes, 'x');
  auto big = parse("big.md", huge);
  ASSERT_TRUE(is_broken(big));
  EXPECT_EQ(problem_of(big).line, std::nullopt);

  EXPECT_EQ(note_file_stem("/v/Persons/I7"), "I7");
  EXPECT_EQ(note_file_stem("/v/.I7"), ".I7");
  EXPECT_EQ(note_file_stem("/v/Jan.Kowalski.md"), "Jan.Kowalski");
}

TEST(ParallelParse, TypeLinesOfEveryShape) {
  auto kind = [](std::string block) {
    auto outcome = parse_person_note_text("n.md", "---\n" + block + "gedcom_id: '@I1@'\n---\n");
    return outcome.index();  // 0 problem, 1 person, 2 not a person
  };
  EXPECT_EQ(kind("type: person\n"), 1u);
  EXPECT_EQ(kind("type : person\n"), 1u);
  EXPECT_EQ(kind("type:\tperson  \n"), 1u);
  EXPECT_EQ(kind("type: 'person'\r\n"), 1u);
  EXPECT_EQ(kind("\"type\": person\n"), 1u);
  EXPECT_EQ(kind("'type': person\n"), 1u);
  EXPECT_EQ(kind("type: !!str person\n"), 1u);
  EXPECT_EQ(kind("typex: 1\ntype: person\n"), 1u);
  EXPECT_EQ(kind("a: 1\n  type: x\ntype: person\n"), 0u);
  EXPECT_EQ(kind("type: person\n'type': person\n"), 2u);
  EXPECT_EQ(kind("type: place\n"), 2u);
  EXPECT_EQ(kind("type: Person\n"), 2u);
  EXPECT_EQ(kind("type:\n"), 2u);
  EXPECT_EQ(kind("kind: person\n"), 2u);
  EXPECT_EQ(kind("type: [person\n"), 0u);
}

// A block text as the last key of the front matter: the line break
// before the closing line ends its last line, so its text reads as it
// would anywhere else in the block, through the load and through the
// reading of one note changed outside; in LF and CRLF notes.
TEST(ParallelParse, ABlockTextLastInTheFrontMatterReadsWithItsLastLineBreaks) {
  const std::pair<std::string, std::string> shapes[] = {
      {"|\n  first\n  second\n", "first\nsecond\n"}, {"|+\n  kept\n\n", "kept\n\n"},
      {"|+\n  kept\n\n\n", "kept\n\n\n"},           {"|-\n  cut\n", "cut"},
      {">\n  folded\n  text\n", "folded text\n"},     {"|2\n    four\n  two\n", "  four\ntwo\n"},
  };
  TempDir dir;
  for (const auto& [shape, text] : shapes) {
    for (const bool crlf : {false, true}) {
      std::string note = "---\ntype: person\ngedcom_id: '@I1@'\nzend: " + shape + "---\nBody\n";
      if (crlf) note = corvane::testing::replaced_all(note, "\n", "\r\n");
      SCOPED_TRACE(note);
      PersonNoteOutcome outcome = parse_person_note_text("Persons/I1.md", note);
      auto* parsed = std::get_if<std::unique_ptr<ParsedPersonNote>>(&outcome);
      ASSERT_TRUE(parsed && *parsed);
      const auto loaded = (*parsed)->person.custom_fields.find("zend");
      ASSERT_NE(loaded, (*parsed)->person.custom_fields.end());
      ASSERT_TRUE(loaded->second.as_string());
      EXPECT_EQ(*loaded->second.as_string(), text);
      EXPECT_EQ((*parsed)->person.notes, "Body");

      const fs::path file = dir.path() / "I1.md";
      corvane::testing::spit(file, note);
      auto changed = read_changed_note(file);
      ASSERT_TRUE(changed && *changed);
      const Person* person = std::get_if<Person>(&(*changed)->record);
      ASSERT_TRUE(person);
      const auto read = person->custom_fields.find("zend");
      ASSERT_NE(read, person->custom_fields.end());
      ASSERT_TRUE(read->second.as_string());
      EXPECT_EQ(*read->second.as_string(), text);
    }
  }
}

TEST(ParallelParse, NotesOfAnySizeReadOneAfterAnother) {
  // One thread reads into one buffer: a short note after a long one, and
  // an unreadable one between, give exactly their own bytes.
  TempDir dir;
  std::string body(300000, 'b');
  write_file(dir.path() / "long.md", std::string(kPerson) + body + "\n");
  write_file(dir.path() / "bad.md", "---\ntype: person\ngedcom_id: '\xff'\n---\n");
  write_file(dir.path() / "short.md", "---\ntype: person\ngedcom_id: '@I2@'\n---\nS\n");
  for (int round = 0; round < 2; ++round) {
    auto long_note = parse_person_note_file(dir.path() / "long.md");
    ASSERT_TRUE(long_note);
    EXPECT_EQ(std::get<std::unique_ptr<ParsedPersonNote>>(*long_note)->person.notes, "Body\n" + body);
    auto bad = parse_person_note_file(dir.path() / "bad.md");
    ASSERT_TRUE(bad);
    EXPECT_TRUE(is_broken(*bad));
    auto short_note = parse_person_note_file(dir.path() / "short.md");
    ASSERT_TRUE(short_note);
    const auto& parsed = *std::get<std::unique_ptr<ParsedPersonNote>>(*short_note);
    EXPECT_EQ(parsed.person.id, "@I2@");
    EXPECT_EQ(parsed.person.notes, "S");
  }
}

TEST(ParallelParse, ErrorLinesSaturateAtTheBlock) {
  yaml::Error e{"bad", {}, yaml::Mark{1, 0}};
  EXPECT_EQ(yaml_error_report("a\\b.md", "x: 1\ny: [\n", e).line, 3u);
  EXPECT_EQ(yaml_error_report("a\\b.md", "x: 1\ny: [\n", e).rel, "a/b.md");
  e.mark = yaml::Mark{40, 0};
  EXPECT_EQ(yaml_error_report("a.md", "x: 1\ny: [", e).line, 3u);
  e.mark = yaml::Mark{std::numeric_limits<std::size_t>::max(), 0};
  EXPECT_EQ(yaml_error_report("a.md", "x: 1", e).line, 2u);
  e.mark.reset();
  EXPECT_EQ(yaml_error_report("a.md", "x: 1", e).line, std::nullopt);
}

}  // namespace

namespace {

TEST(ReadNoteFile, GivesEveryByteWhateverTheSize) {
  // Sizes around the read buffer's spare byte and the growth step.
  TempDir dir;
  for (std::size_t size : {0u, 1u, 2u, 600u, 4095u, 4096u, 4097u, 8193u, 100000u}) {
    std::string content;
    for (std::size_t i = 0; i < size; ++i) content.push_back(static_cast<char>('a' + i % 26));
    fs::path p = dir.path() / fmt::format("f{}.md", size);
    write_file(p, content);
    auto file = read_note_file(p);
    ASSERT_TRUE(file) << size;
    EXPECT_FALSE(file->too_large) << size;
    EXPECT_EQ(file->size, size);
    EXPECT_EQ(file->text, content) << size;
  }
}

// A vault folder of odd layouts from `seed`: notes in nested, hidden and
// skipped folders, names sharing their starts, names that are no notes,
// empty notes, notes that are not UTF-8 or have no front matter, place
// notes, ids held twice, links to notes and to nothing, a pipe, a folder
// named as a note, a note no one may read, temporary files of killed
// writes; and `flat` more person notes in one folder.
void write_odd_vault(const fs::path& root, unsigned seed, int flat) {
  std::mt19937 rng(seed);
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  const std::vector<std::string> folders = {"",        "Persons",  "Persons/Smith", "Persons/Smith Jr", "Places",
                                            "Deep/a/b", ".hidden", "queries",       "graph",            "A B",
                                            "Zł",      "Persons/Smith/x.md"};
  const std::vector<std::string> extensions = {".md", ".md", ".md", ".md", ".MD", ".txt", ""};
  for (int k = 0, n = 40 + pick(120); k < n; ++k) {
    const std::string& folder = folders[static_cast<std::size_t>(pick(static_cast<int>(folders.size())))];
    std::string name;
    switch (pick(5)) {
      case 0: name = fmt::format("I{}", pick(60)); break;
      case 1: name = fmt::format("I{}.backup", pick(60)); break;
      case 2: name = fmt::format("a b {}", pick(30)); break;
      case 3: name = fmt::format("Ł{}", pick(30)); break;
      default: name = fmt::format(".{}", pick(10)); break;
    }
    name += extensions[static_cast<std::size_t>(pick(static_cast<int>(extensions.size())))];
    std::string text;
    switch (pick(9)) {
      case 0: break;  // empty
      case 1: text = "no front matter\n"; break;
      case 2: text = "---\ntype: person\nname: [oops\n---\n"; break;
      case 3: text = "---\ntype: place\nname: X\n---\n"; break;
      case 4: text = "---\ntype: person\ngedcom_id: '\xff'\n---\n"; break;
      case 5: text = fmt::format("\xEF\xBB\xBF---\r\ntype: person\r\ngedcom_id: '@I{}@'\r\n---\r\n\r\nBody\r\n", pick(20)); break;
      default:
        text = fmt::format("---\ntype: person\ngiven: G{}\ngedcom_id: '@I{}@'\nfather: '[[I{}]]'\n---\n\n{}\n", k,
                           pick(40), pick(40), std::string(static_cast<std::size_t>(pick(3000)), 'b'));
    }
    write_file(root / folder / name, text);
  }
  for (int k = 0; k < flat; ++k)
    write_file(root / "Many" / fmt::format("I{}.md", k), fmt::format("---\ntype: person\ngedcom_id: '@I{}@'\n---\n", k));
  fs::create_directories(root / "Persons");
  write_file(root / "Persons" / "target.md", "---\ntype: person\ngedcom_id: '@T@'\n---\n");
  fs::create_symlink(root / "Persons" / "target.md", root / "A link.md");
  fs::create_symlink(root / "nowhere.md", root / "Persons" / "broken.md");
  fs::create_directory_symlink(root / "Persons", root / "Folder link");
  fs::create_directories(root / "dir.md");
  ASSERT_EQ(::mkfifo((root / "Persons" / "pipe.md").c_str(), 0644), 0);
  write_file(root / "Persons" / "closed.md", "---\ntype: person\ngedcom_id: '@C@'\n---\n");
  fs::permissions(root / "Persons" / "closed.md", fs::perms::none);
  write_file(root / "Persons" / "I1.md.4194000.deadbeef1.tmp", "left");
  write_file(root / ".hidden" / "I2.md.4194000.deadbeef2.tmp", "left");
}

void expect_same_outcome(const PersonNoteOutcome& a, const PersonNoteOutcome& b, std::string_view where) {
  ASSERT_EQ(a.index(), b.index()) << where;
  if (const auto* p = broken_note(a)) {
    EXPECT_EQ(*p, problem_of(b)) << where;
  } else if (const auto* n = not_a_person_note(a)) {
    EXPECT_EQ(*n, other_of(b)) << where;
  } else {
    const ParsedPersonNote& x = *std::get<std::unique_ptr<ParsedPersonNote>>(a);
    const ParsedPersonNote& y = *std::get<std::unique_ptr<ParsedPersonNote>>(b);
    EXPECT_EQ(x.stem, y.stem) << where;
    EXPECT_EQ(x.person, y.person) << where;
    EXPECT_EQ(x.modified, y.modified) << where;
    ASSERT_EQ(x.links.converted() == nullptr, y.links.converted() == nullptr) << where;
    if (x.links.converted()) {
      EXPECT_EQ(x.links.converted()->parent_unions, y.links.converted()->parent_unions) << where;
    }
  }
}

// Every note a visitor was given, with its text.
struct SeenTexts {
  std::mutex mutex;
  std::multiset<std::pair<std::string, std::string>> texts;
  std::set<std::string> paths;
  void add(std::string_view path, std::string_view text) {
    std::lock_guard lock(mutex);
    texts.emplace(path, text);
    paths.emplace(path);
  }
};

// A note that is not UTF-8 anywhere (before its block, in it, on its
// closing line, in its body) is reported at the line of its first such
// byte and never shown to a visitor, whether its block is in the block
// form or not, read on its own, in a parse or in a walk and parse; every
// other note is shown and read.
TEST(ParallelParse, NotesNotUtf8AnywhereAreReportedAtTheirFirstSuchByte) {
  const std::string head = "---\ntype: person\ngiven: Jan\ngedcom_id: '@I1@'\n";
  const std::vector<std::string> notes = {
      head + "---\n\nBody \xff\n",
      head + "---\n\nBody \xc5\n",
      head + "---\n\nBody \xc5\x84\n\xe2\x80\n",
      head + "---\n\nBody ends cut \xc5",
      head + "---\xff\nBody\n",
      head + "surname: Zieli\xc5\x84ski\n---\n\nJ\xc3\xb3zef \xed\xa0\x80\n",
      head + "surname: 'Zieli\xc5ski'\n---\n\nBody\n",
      head + "surname: \xff\n---\n",
      "\xef\xbb\xbf" + head + "---\n\xc0\xaf\n",
      "\xff" + head + "---\n",
      "no front matter \xff\n",
      head + "surname: [x\n---\n\n\xff\n",
      // UTF-8 throughout: read.
      head + "surname: Zieli\xc5\x84ski\n---\n\nJ\xc3\xb3zef \xe2\x80\x93 \xf0\x9f\x8c\xb3\n",
      head + "---\n\n\xc5\x84",
      "\xef\xbb\xbf" + head + "---\n",
  };
  TempDir dir;
  const fs::path root = dir.path() / "vault";
  std::vector<fs::path> paths;
  for (std::size_t i = 0; i < notes.size(); ++i) {
    paths.push_back(root / "Persons" / fmt::format("I{}.md", i + 1));
    write_file(paths.back(), notes[i]);
  }
  // The plain rule: the first byte that is not UTF-8, and its line.
  auto expect_outcome = [&](std::size_t i, const PersonNoteOutcome& outcome, bool shown, std::string_view where) {
    const auto error = text::find_utf8_error(notes[i]);
    if (!error) {
      EXPECT_TRUE(shown) << where << i;
      EXPECT_TRUE(!is_broken(outcome) || problem_of(outcome).reason != "the note is not UTF-8 text") << where << i;
      return;
    }
    EXPECT_FALSE(shown) << where << i;
    ASSERT_TRUE(is_broken(outcome)) << where << i;
    EXPECT_EQ(problem_of(outcome).reason, "the note is not UTF-8 text") << where << i;
    const std::string_view before = std::string_view(notes[i]).substr(0, error->valid_up_to);
    EXPECT_EQ(problem_of(outcome).line, 1 + std::count(before.begin(), before.end(), '\n')) << where << i;
  };
  for (std::size_t i = 0; i < notes.size(); ++i) {
    auto single = parse_person_note_file(paths[i]);
    ASSERT_TRUE(single) << i;
    expect_outcome(i, *single, !text::find_utf8_error(notes[i]), "alone ");
  }
  SeenTexts seen;
  auto parsed = parse_person_notes_parallel(paths, [&](std::size_t i, std::string_view text) {
    seen.add(paths[i].native(), text);
  });
  ASSERT_TRUE(parsed);
  for (std::size_t i = 0; i < notes.size(); ++i)
    expect_outcome(i, (*parsed)[i], seen.paths.contains(paths[i].native()), "parse ");
  for (int threads : {1, 2}) {
    std::vector<fs::path> special;
    SeenTexts seen_now;
    std::expected<WalkedNotes, WalkParseFailure> walked;
    oneapi::tbb::task_arena arena(threads);
    arena.execute([&] {
      walked = walk_and_parse_person_notes(root, special, nullptr, [&](std::string_view path, std::string_view text) {
        seen_now.add(path, text);
      });
    });
    ASSERT_TRUE(walked);
    ASSERT_EQ(walked->paths.size(), notes.size());
    for (std::size_t k = 0; k < notes.size(); ++k) {
      const std::string path(walked->paths.text(k));
      const std::size_t i = static_cast<std::size_t>(std::find(paths.begin(), paths.end(), fs::path(path)) - paths.begin());
      ASSERT_LT(i, notes.size()) << path;
      expect_outcome(i, walked->outcomes[k], seen_now.paths.contains(path), "walk ");
      EXPECT_EQ(walked->shown[k] != 0, seen_now.paths.contains(path)) << path;
    }
  }
}

// The walk and the parse in one call give what the walk and then the parse
// over its list give, whatever the layout, the thread count, and how far
// the reading ahead gets while the walk goes on.
TEST(ParallelParse, WalkingAndParsingInOneGivesTheWalkThenTheParse) {
  // One vault's comparisons on each thread count; whether any of them read
  // notes ahead while the walk went on.
  auto compare_on = [](const fs::path& root, unsigned seed, std::initializer_list<int> thread_counts,
                       std::chrono::microseconds beside_time) {
    bool read_ahead = false;
    std::vector<fs::path> special;
    WalkLeftovers leftovers;
    auto listed = list_note_paths_checked(root, special, &leftovers);
    EXPECT_TRUE(listed);
    if (!listed) return false;
    SeenTexts seen;
    auto parsed = parse_person_notes_parallel(*listed, [&](std::size_t i, std::string_view text) {
      seen.add(listed->text(i), text);
    });
    for (int threads : thread_counts) {
      const std::string where = fmt::format("seed {} on {} threads", seed, threads);
      std::vector<fs::path> special_now;
      WalkLeftovers leftovers_now;
      SeenTexts seen_now;
      std::expected<WalkedNotes, WalkParseFailure> walked;
      oneapi::tbb::task_arena arena(threads);
      arena.execute([&] {
        walked = walk_and_parse_person_notes(
            root, special_now, &leftovers_now, [&](std::string_view path, std::string_view text) {
              seen_now.add(path, text);
            },
            [&] { std::this_thread::sleep_for(beside_time); });
      });
      EXPECT_EQ(special_now, special) << where;
      EXPECT_EQ(leftovers_now.temp_files, leftovers.temp_files) << where;
      EXPECT_EQ(leftovers_now.skipped_folders, leftovers.skipped_folders) << where;
      EXPECT_EQ(static_cast<bool>(walked), static_cast<bool>(parsed)) << where;
      if (static_cast<bool>(walked) != static_cast<bool>(parsed)) continue;
      if (!parsed) {
        // Run by a user who may not read every note.
        EXPECT_FALSE(walked.error().in_walk) << where;
        EXPECT_EQ(walked.error().error.message, parsed.error().message) << where;
        continue;
      }
      EXPECT_EQ(walked->paths.size(), listed->size()) << where;
      EXPECT_EQ(walked->outcomes.size(), parsed->size()) << where;
      EXPECT_EQ(walked->shown.size(), listed->size()) << where;
      if (walked->paths.size() != listed->size() || walked->outcomes.size() != parsed->size() ||
          walked->shown.size() != listed->size())
        continue;
      for (std::size_t i = 0; i < listed->size(); ++i) {
        EXPECT_EQ(walked->paths.text(i), listed->text(i)) << where;
        expect_same_outcome(walked->outcomes[i], (*parsed)[i], fmt::format("{}: {}", where, listed->text(i)));
        EXPECT_EQ(walked->shown[i] != 0, seen.paths.contains(std::string(listed->text(i)))) << where;
      }
      EXPECT_EQ(seen_now.texts, seen.texts) << where;
      if (threads > 1 && walked->read_ahead > 0) read_ahead = true;
    }
    return read_ahead;
  };
  bool read_ahead = false;
  for (unsigned seed = 0; seed < 24; ++seed) {
    TempDir dir;
    const fs::path root = dir.path() / "vault";
    // Some vaults large enough for the walk to last while notes are read.
    write_odd_vault(root, seed, seed % 6 == 0 ? 3000 : 0);
    if (seed == 1) write_file(root / "Persons" / "huge.md", std::string(kPerson) + std::string(kMaxNoteBytes, 'x'));
    // Work beside the walk that ends at once or only after it.
    read_ahead |= compare_on(root, seed, {1, 2, 3}, std::chrono::microseconds(seed % 2 == 0 ? 0 : 3000));
    if (HasFatalFailure()) return;
  }
  // With a single core there is no thread to read ahead on.
  if (read_ahead || oneapi::tbb::info::default_concurrency() < 2) return;
  // How far the reading ahead gets is the scheduler's to say: on a busy
  // machine the reader may not run before the walk ends. A larger vault
  // is walked until it did, so that notes read while the walk went on are
  // among those compared.
  TempDir dir;
  const fs::path root = dir.path() / "vault";
  write_odd_vault(root, 0, 20000);
  for (int attempt = 0; !read_ahead && attempt < 20; ++attempt)
    read_ahead = compare_on(root, 0, {2}, std::chrono::microseconds(0));
  EXPECT_TRUE(read_ahead);
}

// A walk that cannot list a folder fails the whole, as the listing does.
TEST(ParallelParse, AWalkThatFailsFailsAsTheListingDoes) {
  TempDir dir;
  std::vector<fs::path> special;
  auto walked = walk_and_parse_person_notes(dir.path() / "missing", special, nullptr, {});
  auto listed = list_note_paths_checked(dir.path() / "missing", special);
  ASSERT_FALSE(walked);
  ASSERT_FALSE(listed);
  EXPECT_TRUE(walked.error().in_walk);
  EXPECT_EQ(walked.error().error.kind, NoteReadError::Kind::Io);
  EXPECT_EQ(walked.error().error.message, listed.error().message);
}

}  // namespace

}  // namespace parallel_parse_test
