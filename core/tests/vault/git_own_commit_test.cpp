#include "vault/git_own_commit.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include <map>
#include <random>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <zlib.h>

#include "git_test_support.hpp"
#include "test_support.hpp"
#include "vault/git.hpp"
#include "vault/git_blob_stream.hpp"
#include "vault/git_commit.hpp"
#include "vault/git_deflate.hpp"
#include "vault/git_index.hpp"
#include "vault/git_pack.hpp"
#include "vault/new_note_files.hpp"

namespace corvane::git_own_commit_test {
namespace {

using namespace corvane::testing_git;

// What zlib reads back from one stream, or "(unreadable)".
std::string inflated(std::string_view stream, std::size_t size) {
  std::string out(size, '\0');
  uLongf length = static_cast<uLongf>(size);
  const int done = uncompress(reinterpret_cast<Bytef*>(out.data()), &length,
                              reinterpret_cast<const Bytef*>(stream.data()), static_cast<uLong>(stream.size()));
  if (done != Z_OK || length != size) return "(unreadable)";
  return out;
}

// Every stream the small deflater writes, one after another with one
// table, reads back whole: repeats at every length and at the window's
// farthest, bytes of every value, empty and one-byte inputs, random text.
TEST(GitSmallDeflate, EveryStreamReadsBack) {
  std::vector<std::string> inputs = {"", "a", "aaaa", std::string(300, 'x'), "abcabcabcabcabcabc",
                                     "---\ngedcom_id: '@I1@'\nname: Ann\n---\n---\ngedcom_id: '@I2@'\n"};
  std::string every;
  for (int b = 0; b < 256; ++b) every.push_back(static_cast<char>(b));
  inputs.push_back(every + every);
  for (std::size_t length = 3; length <= 260; ++length) inputs.push_back("0123" + std::string(length, 'q') + "0123");
  std::string far = "needle-" + std::string(32768 - 7, '.') + "needle-";  // the farthest distance, then one past
  inputs.push_back(far);
  inputs.push_back("needle-" + std::string(32768 - 6, ',') + "needle-");
  std::mt19937 random(46);
  for (int k = 0; k < 200; ++k) {
    std::string text;
    const std::size_t size = random() % 3000;
    const std::string alphabet = k % 2 ? "ab" : "abcdefghij \n:-'@";
    while (text.size() < size) text.push_back(alphabet[random() % alphabet.size()]);
    inputs.push_back(text);
  }
  SmallDeflater deflater;
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    std::string stream = "prefix";
    deflater.compress(inputs[i], stream);
    EXPECT_EQ(inflated(std::string_view(stream).substr(6), inputs[i].size()), inputs[i]) << "input " << i;
  }
}

// The streams keep the bytes the first version of the small deflater gave
// (its digest below was taken from it): a faster deflater must choose the
// same repeats and write the same bits. Note-like texts of every size up
// to a few kilobytes, repeats of every length near and past the longest,
// at every distance code, one table across all of them.
TEST(GitSmallDeflate, StreamsKeepTheirBytes) {
  std::vector<std::string> inputs = {"", "a", "abcd", "aaaa", "aaaaa", std::string(258 + 4, 'z'),
                                     std::string(259 + 4, 'z'), std::string(1000, 'y')};
  for (std::size_t length = 1; length <= 270; ++length) inputs.push_back("0123" + std::string(length, 'q') + "0123");
  for (std::size_t distance = 4; distance <= 32768 + 8; distance = distance * 3 / 2 + 1)
    inputs.push_back("needle!" + std::string(distance, '.') + "needle!" + std::string(distance % 7, '.') + "needle!");
  std::mt19937 random(4646);
  const std::vector<std::string> words = {"---\n", "type: person\n", "given: ", "Jan", "Anna", " Kowalski", "\n",
                                          "- '[[I", "|", "]]'\n", "born: 18", "-0", "2-1", "sources:\n", "  page: '"};
  for (int k = 0; k < 400; ++k) {
    std::string text;
    const std::size_t size = random() % 4000;
    while (text.size() < size) {
      if (random() % 4 == 0) text.push_back(static_cast<char>(random() % 256));
      else text += words[random() % words.size()];
    }
    inputs.push_back(text);
  }
  SmallDeflater deflater;
  Sha1 digest;
  for (const std::string& input : inputs) {
    std::string stream;
    deflater.compress(input, stream);
    digest.update(stream);
  }
  const std::optional<GitObjectId> id = digest.finish();
  ASSERT_TRUE(id);
  EXPECT_EQ(git_object_hex(*id), "af52d07ea0294d200b4810120e260719e3b82636");
}

// The index's entries come out in the order of their paths' bytes, as a
// plain sort of the paths gives them: paths that agree up to every length
// around the first sixteen bytes, prefixes of one another, bytes above
// 0x7F, the separators that sort around '/', and equal paths.
TEST(GitIndexOrder, EntriesSortAsTheirPathsBytes) {
  std::mt19937 random(46);
  const std::string alphabet = std::string("-./0Iaz~") + "\xc3\xbc\xc5\xbc\x7f\x01";
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE(round);
    const std::size_t shared = random() % 24;  // bytes most paths share at the start
    std::string stem;
    for (std::size_t k = 0; k < shared; ++k) stem += alphabet[random() % alphabet.size()];
    std::vector<std::string> paths;
    const std::size_t count = 1 + random() % 200;
    for (std::size_t i = 0; i < count; ++i) {
      std::string path = random() % 5 == 0 ? std::string() : stem.substr(0, random() % (stem.size() + 1));
      const std::size_t more = random() % 12;
      for (std::size_t k = 0; k < more; ++k) path += alphabet[random() % alphabet.size()];
      if (path.empty()) path = "x";
      paths.push_back(path);
      if (random() % 10 == 0) paths.push_back(path);                      // twice
      if (random() % 10 == 0) paths.push_back(path + alphabet[random() % alphabet.size()]);  // a longer one
    }
    std::shuffle(paths.begin(), paths.end(), random);
    std::vector<GitIndexEntry> entries;
    for (std::size_t i = 0; i < paths.size(); ++i) {
      GitIndexEntry entry;
      entry.path = paths[i];
      entry.stat.size = static_cast<std::uint32_t>(i);  // each entry stays with its own fields
      entries.push_back(entry);
    }
    std::vector<std::pair<std::string, std::uint32_t>> expected;
    for (const GitIndexEntry& e : entries) expected.emplace_back(e.path, e.stat.size);
    std::sort(expected.begin(), expected.end());
    sort_git_index_entries(entries);
    ASSERT_EQ(entries.size(), expected.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
      ASSERT_EQ(entries[i].path, expected[i].first) << i;
      // Equal paths may come in either order; each keeps its own fields.
      EXPECT_EQ(paths[entries[i].stat.size], entries[i].path) << i;
    }
  }
}

class GitOwnCommit : public TempVault {
 protected:
  struct Note {
    std::string rel;
    std::string bytes;
  };

  // The notes written as a pass writes them, kept in `blobs_`.
  std::vector<fs::path> write_notes(const fs::path& root, const std::vector<Note>& notes, GitBlobStream* blobs) {
    std::vector<fs::path> written;
    NewNoteFiles files(blobs);
    for (const Note& note : notes) {
      const fs::path path = root / fs::path(note.rel);
      fs::create_directories(path.parent_path());
      EXPECT_TRUE(files.write(path, note.bytes)) << note.rel;
      written.push_back(path);
    }
    return written;
  }

  static std::vector<Note> many_notes(std::size_t count = kOnePackFirstCommitNotes + 5) {
    std::vector<Note> notes;
    for (std::size_t i = 0; i < count; ++i)
      notes.push_back({fmt::format("Persons/I{}.md", i), fmt::format("---\ngedcom_id: '@I{}@'\n---\n", i)});
    notes.push_back({"Persons/same.md", "---\ngedcom_id: '@I1@'\n---\n"});  // a blob twice
    notes.push_back({"Persons/Żaneta Wróbel.md", "ż\n"});
    notes.push_back({"Persons/a-b.md", "dash\n"});  // '-' sorts before '/' and '.'
    notes.push_back({"Persons/a/inner.md", "inner\n"});
    notes.push_back({"Persons/a.md", "dot\n"});
    notes.push_back({"Sources/S1.md", "s\n"});
    notes.push_back({"root.md", "r\n"});
    notes.push_back({"empty.md", ""});
    return notes;
  }

  // Files beside the notes that git add of the vault leaves alone, and a
  // settings file it takes.
  static void put_others(const fs::path& root) {
    put(root / "queries" / "q.md", "q\n");
    put(root / "Persons" / "graph" / "g.md", "g\n");
    put(root / ".hidden" / "h.md", "h\n");
    put(root / "calendar.toml", "c = 1\n");
    put(root / "other.txt", "o\n");
  }

  // The same files committed by git's own add and commit.
  fs::path plain_commit(const std::vector<Note>& notes, const std::function<void(const fs::path&)>& also = {}) {
    const fs::path plain = fresh_dir("plain-vault");
    EXPECT_TRUE(ensure_git_repo(plain));
    for (const Note& note : notes) put(plain / fs::path(note.rel), note.bytes);
    put_others(plain);
    if (also) also(plain);
    std::vector<std::string> add = {"add", "--"};
    for (auto& pathspec : vault_note_pathspecs()) add.push_back(pathspec);
    add.push_back("calendar.toml");
    // The set-up's ignore file, which the first commit holds (one the user
    // gave rules of their own is theirs to commit).
    if (vault_ignore_file_is_ours(plain)) add.push_back(".gitignore");
    if (fs::exists(plain / "counters.toml")) add.push_back("counters.toml");
    if (fs::exists(plain / "Media")) add.push_back("Media");
    raw_git(plain, add);
    raw_git(plain, {"commit", "--no-verify", "-q", "-m", "Import GEDCOM"});
    return plain;
  }

  int loose() { return std::stoi(raw_git(vault_, {"count-objects"})); }

  void expect_same_history(const fs::path& plain) {
    EXPECT_EQ(raw_git(vault_, {"rev-parse", "HEAD^{tree}"}), raw_git(plain, {"rev-parse", "HEAD^{tree}"}));
    const std::vector<std::string> show = {"log", "--format=%an <%ae>%n%cn <%ce>%n%B"};
    EXPECT_EQ(raw_git(vault_, show), raw_git(plain, show));
    EXPECT_EQ(raw_git(vault_, {"ls-files", "-s"}), raw_git(plain, {"ls-files", "-s"}));
    EXPECT_EQ(raw_git(vault_, {"status", "--porcelain"}), raw_git(plain, {"status", "--porcelain"}));
    EXPECT_EQ(raw_git(vault_, {"diff"}), "");
    EXPECT_EQ(raw_git(vault_, {"diff", "--cached"}), "");
    EXPECT_EQ(raw_git(vault_, {"fsck", "--no-progress", "--full", "--strict"}), "");
    EXPECT_EQ(raw_git(vault_, {"reflog", "--format=%gs"}), raw_git(plain, {"reflog", "--format=%gs"}));
  }
};

// A new vault's first commit from the bytes the pass wrote: the history,
// index and ref logs are git's own add and commit's for the same files,
// no object is loose, git sees every file as committed, and the next
// commit goes on from it.
TEST_F(GitOwnCommit, FirstCommitIsGitsOwn) {
  ASSERT_TRUE(ensure_git_repo(vault_));
  const auto notes = many_notes(2600);  // enough for the files to be looked at on two threads
  GitBlobStream blobs;
  const std::vector<fs::path> written = write_notes(vault_, notes, &blobs);
  put_others(vault_);
  const fs::path plain = plain_commit(notes);

  auto made = git_commit_vault(vault_, "Import GEDCOM", &written, &blobs);
  ASSERT_TRUE(made) << made.error().display();
  EXPECT_TRUE(*made);
  EXPECT_EQ(loose(), 0);  // made here, not by git commit
  expect_same_history(plain);

  put(vault_ / "Persons" / "I3.md", "changed\n");
  auto next = git_commit_vault(vault_, "Edit");
  ASSERT_TRUE(next && *next);
  EXPECT_EQ(raw_git(vault_, {"rev-list", "--count", "HEAD"}), "2\n");
  EXPECT_EQ(raw_git(vault_, {"status", "--porcelain", "--untracked-files=no"}), "");
  std::error_code ec;
  fs::remove_all(plain, ec);
}

// A pass's first commit is the program's own at every size, and holds
// counters.toml and the set-up's ignore file, as git's add and commit of
// the vault takes them: the work tree is clean after it.
TEST_F(GitOwnCommit, FirstCommitHoldsTheCountersAndIgnoreFileAsGitsDoes) {
  for (const std::size_t count : {std::size_t{3}, kOnePackFirstCommitNotes - 20, kOnePackFirstCommitNotes + 5}) {
    SCOPED_TRACE(count);
    std::error_code ec;
    fs::remove_all(vault_, ec);
    fs::create_directories(vault_);
    ASSERT_TRUE(ensure_git_repo(vault_));
    const auto notes = many_notes(count);
    GitBlobStream blobs;
    const std::vector<fs::path> written = write_notes(vault_, notes, &blobs);
    put_others(vault_);
    put(vault_ / "counters.toml", "person = 3\n");
    const fs::path plain = plain_commit(notes, [&](const fs::path& root) { put(root / "counters.toml", "person = 3\n"); });

    auto made = git_commit_vault(vault_, "Import GEDCOM", &written, &blobs);
    ASSERT_TRUE(made) << made.error().display();
    EXPECT_TRUE(*made);
    EXPECT_EQ(loose(), 0);  // made here, not by git commit
    expect_same_history(plain);
    EXPECT_EQ(raw_git(vault_, {"ls-files", "counters.toml", ".gitignore"}), ".gitignore\ncounters.toml\n");
    EXPECT_EQ(raw_git(vault_, {"status", "--porcelain"}), "?? .hidden/\n?? other.txt\n?? queries/\n");
    fs::remove_all(plain, ec);
  }
}

// Notes in more folders than the process may hold open at once: the walk
// looks at those it cannot keep a folder open for by their paths from
// the top, and the first commit is still its own and git's.
TEST_F(GitOwnCommit, NotesInMoreFoldersThanOpenFilesAllow) {
  ASSERT_TRUE(ensure_git_repo(vault_));
  auto notes = many_notes();
  for (int f = 0; f < 60; ++f)
    for (int i = 0; i < 3; ++i)
      notes.push_back({fmt::format("Persons/f{}/n{}.md", f, i), fmt::format("note {} in {}\n", i, f)});
  GitBlobStream blobs;
  const std::vector<fs::path> written = write_notes(vault_, notes, &blobs);
  put_others(vault_);
  const fs::path plain = plain_commit(notes);
  std::size_t open_now = 0;
  for ([[maybe_unused]] const auto& fd : fs::directory_iterator("/proc/self/fd")) ++open_now;
  rlimit before {};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &before), 0);
  rlimit fewer = before;
  fewer.rlim_cur = open_now + 24;  // enough for git's pipes, not for a folder each
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &fewer), 0);
  auto made = git_commit_vault(vault_, "Import GEDCOM", &written, &blobs);
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &before), 0);
  ASSERT_TRUE(made) << made.error().display();
  EXPECT_TRUE(*made);
  EXPECT_EQ(loose(), 0);  // made here, not by git commit
  expect_same_history(plain);
  std::error_code ec;
  fs::remove_all(plain, ec);
}

// A pass that names and compresses its blobs as it writes them (a new
// vault's) makes the first commit's pack and index of the plain way, byte
// for byte (the dates fixed), and the same history.
TEST_F(GitOwnCommit, BlobsPackedAheadMakeTheSamePack) {
  const corvane::testing::ScopedEnv author{"GIT_AUTHOR_DATE", "2001-02-03T04:05:06Z"};
  const corvane::testing::ScopedEnv committer{"GIT_COMMITTER_DATE", "2001-02-03T04:05:06Z"};
  auto notes = many_notes();
  notes.push_back({"Persons/large.md", std::string(70000, 'L') + "\n"});  // past the small compressor
  // Notes that fill several of the stream's texts: packed ahead, the texts
  // written are given back before the commit, which needs only the entries.
  for (int i = 0; i < 9; ++i)
    notes.push_back({fmt::format("Persons/long{}.md", i), std::string(std::size_t{1} << 20, 'a' + i) + "\n"});
  // Packed after, ahead in memory, ahead into a file of no name.
  std::map<std::string, std::string> packs[3];
  for (const int way : {0, 1, 2}) {
    SCOPED_TRACE(way);
    const bool ahead = way > 0;
    const fs::path vault = fresh_dir(ahead ? "packed-ahead" : "packed-after");
    ASSERT_TRUE(ensure_git_repo(vault));
    GitBlobStream blobs;
    if (ahead) blobs.pack_ahead(way == 2 ? vault / ".git" : fs::path());
    const std::vector<fs::path> written = write_notes(vault, notes, &blobs);
    put_others(vault);
    auto made = git_commit_vault(vault, "Import GEDCOM", &written, &blobs);
    ASSERT_TRUE(made && *made);
    for (const auto& entry : fs::directory_iterator(vault / ".git" / "objects" / "pack"))
      packs[way][entry.path().filename().string()] = slurp(entry.path());
    vault_ = vault;
    EXPECT_EQ(loose(), 0);
    EXPECT_EQ(raw_git(vault, {"fsck", "--no-progress", "--full", "--strict"}), "");
    EXPECT_EQ(raw_git(vault, {"status", "--porcelain", "--untracked-files=no"}), "");
  }
  EXPECT_EQ(packs[0].size(), 2u);
  EXPECT_TRUE(packs[0] == packs[1]);
  EXPECT_TRUE(packs[0] == packs[2]);
}

// The notes are written on a thread of their own, in the order given: the
// first failure (here a note whose folder is a file) stops every note
// after it, wherever it falls; the notes before it are whole, and the
// stream holds exactly them, in order, each with the status its file has.
// The same with the file system flushed every so many notes meanwhile.
TEST_F(GitOwnCommit, NewNotesStopAtTheFirstFailure) {
  constexpr std::size_t kNotes = 300;
  for (const std::size_t failing : {std::size_t{0}, std::size_t{1}, std::size_t{150}, kNotes - 1, kNotes}) {
    for (const auto& [kept, flush_every] : {std::pair{true, std::size_t{0}}, std::pair{false, std::size_t{0}},
                                           std::pair{true, std::size_t{40}}, std::pair{false, std::size_t{40}}}) {
      SCOPED_TRACE(fmt::format("failing {}, kept {}, flushed every {}", failing, kept, flush_every));
      const fs::path root = fresh_dir("new-notes");
      put(root / "blocker", "a file, not a folder\n");
      fs::create_directories(root / "Persons");
      std::vector<fs::path> paths;
      for (std::size_t i = 0; i < kNotes; ++i)
        paths.push_back(i == failing ? root / "blocker" / "x.md" : root / "Persons" / fmt::format("I{}.md", i));
      auto bytes_of = [](std::size_t i) { return fmt::format("---\ngedcom_id: '@I{}@'\n---\n{}\n", i, std::string(i, 'x')); };
      GitBlobStream blobs;
      Status finished;
      bool refused_later = false;
      {
        NewNoteFiles files(kept ? &blobs : nullptr, flush_every);
        for (std::size_t i = 0; i < kNotes; ++i) {
          const std::string bytes = bytes_of(i);  // gone once given, as a rendered note is
          if (!files.write(paths[i], bytes)) {
            refused_later = true;
            EXPECT_GT(i, failing);
            break;
          }
        }
        // With the writer through before the pass finishes, too, the
        // flushing thread must see the end and let finish() return.
        if (flush_every > 0) {
          const std::size_t whole = std::min(failing, kNotes);
          for (int wait = 0; wait < 500 && (whole == 0 || !fs::exists(paths[whole - 1])); ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
          std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        finished = files.finish();
      }
      // The failure is given by a later write or at the end, and again at the end.
      if (failing < kNotes) {
        ASSERT_FALSE(finished.has_value());
        EXPECT_NE(finished.error().message.find("blocker"), std::string::npos) << finished.error().message;
      } else {
        EXPECT_TRUE(finished.has_value());
        EXPECT_FALSE(refused_later);
      }
      std::size_t held = 0;
      for (std::size_t i = 0; i < kNotes; ++i) {
        std::error_code ec;
        if (i >= failing) {
          EXPECT_FALSE(fs::exists(paths[i], ec)) << i;
          continue;
        }
        ASSERT_EQ(slurp(paths[i]), bytes_of(i)) << i;
        if (!kept) continue;
        ASSERT_LT(held, blobs.held().size());
        const GitBlobStream::Held& h = blobs.held()[held++];
        EXPECT_EQ(h.file, paths[i].string());
        EXPECT_TRUE(blobs.bytes_of(h) == bytes_of(i)) << i;
        struct stat st {};
        ASSERT_EQ(::lstat(paths[i].c_str(), &st), 0);
        ASSERT_TRUE(h.stat) << i;
        EXPECT_EQ(h.stat->inode, git_file_stat_of(st).inode) << i;
        EXPECT_EQ(h.stat->size, git_file_stat_of(st).size) << i;
        EXPECT_EQ(h.stat->mtime_nanoseconds, git_file_stat_of(st).mtime_nanoseconds) << i;
      }
      EXPECT_EQ(blobs.held().size(), held);
      std::error_code ec;
      fs::remove_all(root, ec);
    }
  }
}

// Files named beforehand (so that the writer looks their names up while
// their folder is still empty) are written exactly as files not named:
// the same files, the same blobs in the same order, each with the status
// of its file whenever the plain way has one. Folders made only later,
// names never given, names given but not named, a name taken after the
// look-up, a note at the top, a folder not empty at the start.
TEST_F(GitOwnCommit, NewNotesNamedBeforehandAreWrittenAsWithout) {
  struct Case {
    std::string name;
    std::vector<std::string> rels;      // given in this order
    std::vector<std::string> expected;  // named beforehand
    std::string taken;                  // put there once the first note is on the disk
    std::vector<std::string> there = {};  // files there before the pass
  };
  std::vector<std::string> persons;
  for (int i = 0; i < 300; ++i) persons.push_back(fmt::format("Persons/I{}.md", i));
  auto with = [](std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  const std::vector<std::string> later = {"Persons/sub/A.md", "Persons/sub/B.md", "Sources/S1.md", "Sources/S2.md"};
  const std::vector<Case> cases = {
      {"one folder", persons, persons, ""},
      {"folders made later", with(persons, later), with(later, persons), ""},
      {"names never given, names not named", persons,
       with({"Persons/ghost.md", "Nowhere/x.md", "Persons/"}, std::vector<std::string>(persons.begin(), persons.begin() + 100)),
       ""},
      {"a name taken after the look-up", persons, persons, "Persons/I200.md"},
      {"a note at the top", with({"top.md"}, persons), with({"top.md"}, persons), ""},
      {"a folder holding notes already", persons, persons, "Persons/I250.md", {"Persons/older.md", "Persons/I9.md"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> seen[2];  // each held blob, then each file
    for (const bool named : {false, true}) {
      const fs::path root = fresh_dir(named ? "named" : "unnamed");
      fs::create_directories(root / "Persons");
      for (const std::string& rel : c.there) put(root / fs::path(rel), "there before\n");
      GitBlobStream blobs;
      {
        NewNoteFiles files(&blobs, 40);
        if (named) files.expect(root, c.expected);
        for (std::size_t i = 0; i < c.rels.size(); ++i) {
          const fs::path path = root / fs::path(c.rels[i]);
          // The first note on the disk: the names have been looked up.
          if (i == 1) {
            for (int wait = 0; wait < 500 && !fs::exists(root / fs::path(c.rels[0])); ++wait)
              std::this_thread::sleep_for(std::chrono::milliseconds(2));
            if (!c.taken.empty()) put(root / fs::path(c.taken), "someone else's\n");
          }
          fs::create_directories(path.parent_path());  // as the notes' writer does, just before
          ASSERT_TRUE(files.write(path, fmt::format("note {}{}\n", i, std::string(i % 50, 'x'))));
        }
        ASSERT_TRUE(files.finish());
      }
      std::vector<std::string>& out = seen[named];
      for (const GitBlobStream::Held& h : blobs.held()) {
        const std::string rel = fs::path(h.file).lexically_relative(root).generic_string();
        out.push_back(fmt::format("{} {} {}", rel, blobs.bytes_of(h), h.stat ? "with its status" : "without"));
        if (!h.stat) continue;
        struct stat st {};
        ASSERT_EQ(::lstat(h.file.c_str(), &st), 0) << rel;
        EXPECT_EQ(h.stat->inode, git_file_stat_of(st).inode) << rel;
        EXPECT_EQ(h.stat->size, git_file_stat_of(st).size) << rel;
        EXPECT_EQ(h.stat->mtime_nanoseconds, git_file_stat_of(st).mtime_nanoseconds) << rel;
      }
      std::vector<std::string> on_disk;
      for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file())
          on_disk.push_back(entry.path().lexically_relative(root).generic_string() + " = " + slurp(entry.path()));
      std::sort(on_disk.begin(), on_disk.end());
      out.insert(out.end(), on_disk.begin(), on_disk.end());
      std::error_code ec;
      fs::remove_all(root, ec);
    }
    ASSERT_EQ(seen[0].size(), seen[1].size());
    EXPECT_GT(seen[0].size(), c.rels.size());
    for (std::size_t k = 0; k < seen[0].size(); ++k)
      if (seen[0][k] != seen[1][k]) {
        ADD_FAILURE() << "not named: " << seen[0][k] << "\nnamed:     " << seen[1][k];
        break;
      }
  }
}

// Where git could give another commit than the files' bytes make, the
// first commit is git's own: the same history as a plain add and commit
// each time, made by git (its trees and commit loose). The same with the
// blobs packed ahead and notes that fill several of the stream's texts,
// which it gives back as they are written: git's commit then reads them.
TEST_F(GitOwnCommit, GitMakesTheCommitWhereItCouldDiffer) {
  struct Case {
    std::string name;
    std::function<void(const fs::path&)> prepare;  // on both vaults, before the commit
    std::function<void(const fs::path&)> after_write = {};  // on the pass's vault only
  };
  const std::vector<Case> cases = {
      {"line ends converted", [](const fs::path& v) { raw_git(v, {"config", "core.autocrlf", "true"}); }},
      {"attributes", [](const fs::path& v) { put(v / ".gitattributes", "*.md text eol=crlf\n"); }},
      {"an ignored note",
       [](const fs::path& v) { put(v / ".gitignore", git_ignore_file_text() + "Persons/I1.md\n"); }},
      {"excluded in the repository",
       [](const fs::path& v) { put(v / ".git" / "info" / "exclude", "Persons/I2.md\n"); }},
      {"a linked note", [](const fs::path& v) { fs::create_symlink("root.md", v / "link.md"); }},
      {"a hidden note", [](const fs::path& v) { put(v / "Persons" / ".x.md", "x\n"); }},
      {"an executable note",
       [](const fs::path& v) {
         put(v / "Persons" / "run.md", "x\n");
         fs::permissions(v / "Persons" / "run.md", fs::perms::owner_exec, fs::perm_options::add);
       }},
      {"a note changed after it was written", [](const fs::path&) {},
       [](const fs::path& v) { put(v / "Persons" / "I4.md", "---\ngedcom_id: '@I4@'\n---\nmore\n"); }},
      {"something staged already", [](const fs::path&) {},
       [](const fs::path& v) { raw_git(v, {"add", "root.md"}); }},
      {"a media file copied in", [](const fs::path& v) { put(v / "Media" / "photo.jpg", "jpeg\n"); }},
  };
  std::error_code ignored;
  fs::remove_all(vault_, ignored);
  for (const bool ahead : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(fmt::format("{}, packed ahead {}", c.name, ahead));
      const fs::path vault = fresh_dir("own-commit-case");
      vault_ = vault;
      ASSERT_TRUE(ensure_git_repo(vault_));
      c.prepare(vault_);
      auto notes = many_notes();
      if (ahead)
        for (int i = 0; i < 9; ++i)
          notes.push_back({fmt::format("Persons/long{}.md", i), std::string(std::size_t{1} << 20, 'a' + i) + "\n"});
      GitBlobStream blobs;
      if (ahead) blobs.pack_ahead();
      const std::vector<fs::path> written = write_notes(vault_, notes, &blobs);
      if (ahead) {
        EXPECT_FALSE(blobs.holds(vault_ / "Persons" / "long0.md"));  // given back
      }
      put_others(vault_);
      if (c.after_write) c.after_write(vault_);
      const fs::path plain = plain_commit(notes, [&](const fs::path& p) {
        c.prepare(p);
        if (c.after_write && c.name.starts_with("a note changed")) c.after_write(p);
      });
      auto made = git_commit_vault(vault_, "Import GEDCOM", &written, &blobs);
      ASSERT_TRUE(made) << made.error().display();
      EXPECT_TRUE(*made);
      EXPECT_GT(loose(), 0);
      EXPECT_EQ(raw_git(vault_, {"rev-parse", "HEAD^{tree}"}), raw_git(plain, {"rev-parse", "HEAD^{tree}"}));
      EXPECT_EQ(raw_git(vault_, {"status", "--porcelain"}), raw_git(plain, {"status", "--porcelain"}));
      // The pack stored before git's add may hold blobs no commit takes.
      EXPECT_EQ(raw_git(vault_, {"fsck", "--no-progress", "--no-dangling"}), "");
      std::error_code ec;
      fs::remove_all(plain, ec);
      fs::remove_all(vault, ec);
    }
  }
}

// The first commit made ready before the pass's end and recorded after
// it: git's own history where nothing changed meanwhile; where the ignore
// file took a rule or something was staged meanwhile, or nothing could be
// made ready, git's add and commit make the same history instead.
TEST_F(GitOwnCommit, FirstCommitMadeReadyBeforehand) {
  struct Case {
    std::string name;
    std::function<void(const fs::path&)> meanwhile;  // between made ready and recorded
    bool own;
    bool ready = true;
  };
  const std::vector<Case> cases = {
      {"nothing changed", [](const fs::path&) {}, true},
      {"the ignore file took a rule", [](const fs::path& v) { put(v / ".gitignore", git_ignore_file_text() + "*.tmp\n"); },
       false},
      {"something staged", [](const fs::path& v) { raw_git(v, {"add", "root.md"}); }, false},
      {"the counters rose", [](const fs::path& v) { put(v / "counters.toml", "person = 9\n"); }, false},
      {"nothing made ready", [](const fs::path&) {}, false, false},
  };
  std::error_code ignored;
  fs::remove_all(vault_, ignored);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path vault = fresh_dir("ready-commit-case");
    vault_ = vault;
    ASSERT_TRUE(ensure_git_repo(vault_));
    const auto notes = many_notes();
    GitBlobStream blobs;
    const std::vector<fs::path> written = write_notes(vault_, notes, &blobs);
    put_others(vault_);
    const fs::path plain = plain_commit(notes, c.meanwhile);
    std::optional<OwnFirstCommit> ready;
    if (c.ready) {
      ready = prepare_own_first_commit(vault_, "Import GEDCOM", blobs);
      ASSERT_TRUE(ready);
    }
    EXPECT_TRUE(fs::is_empty(vault_ / ".git" / "objects" / "pack"));  // nothing written yet
    EXPECT_FALSE(fs::exists(vault_ / ".git" / "index"));
    c.meanwhile(vault_);
    auto made = git_commit_vault(vault_, "Import GEDCOM", &written, &blobs, ready);
    ASSERT_TRUE(made) << made.error().display();
    EXPECT_TRUE(*made);
    if (c.own) {
      EXPECT_EQ(loose(), 0);
      expect_same_history(plain);
    } else {
      EXPECT_GT(loose(), 0);
      EXPECT_EQ(raw_git(vault_, {"rev-parse", "HEAD^{tree}"}), raw_git(plain, {"rev-parse", "HEAD^{tree}"}));
      EXPECT_EQ(raw_git(vault_, {"fsck", "--no-progress", "--no-dangling"}), "");
    }
    std::error_code ec;
    fs::remove_all(plain, ec);
    fs::remove_all(vault, ec);
  }
}

// A repository whose objects are not named by SHA-1 gets git's commit.
TEST_F(GitOwnCommit, AnotherObjectFormatGetsGitsCommit) {
  raw_git(vault_, {"init", "-q", "--object-format=sha256"});
  ASSERT_TRUE(ensure_git_repo(vault_));
  GitBlobStream blobs;
  const std::vector<fs::path> written = write_notes(vault_, many_notes(), &blobs);
  EXPECT_FALSE(git_own_first_commit(vault_, "Import GEDCOM", blobs));
  auto made = git_commit_vault(vault_, "Import GEDCOM", &written, &blobs);
  ASSERT_TRUE(made && *made);
  EXPECT_EQ(raw_git(vault_, {"status", "--porcelain", "--untracked-files=no"}), "");
  EXPECT_EQ(raw_git(vault_, {"fsck", "--no-progress"}), "");
}

}  // namespace
}  // namespace corvane::git_own_commit_test
