#include <gtest/gtest.h>

#include "test_support.hpp"
#include "fifo_reader.hpp"

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include <fmt/format.h>

#include "config/app_config.hpp"
#include "config/settings_file.hpp"
#include "config/vault_list.hpp"
#include "dates/custom.hpp"
#include "logging.hpp"
#include "files.hpp"
#include "platform/file_ops.hpp"
#include "support/bounded_child.hpp"
#include "vault/counters.hpp"
#include "vocab.hpp"

namespace files_test {


using corvane::testing::slurp;
using corvane::testing::spit;

namespace fs = std::filesystem;



class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = corvane::testing::fresh_test_dir("corvane-files");
  }
  void TearDown() override {
    std::error_code ec;
    fs::permissions(dir_, fs::perms::owner_all, ec);
    fs::remove_all(dir_, ec);
  }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (auto& e : fs::directory_iterator(dir_)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
  fs::path dir_;
};

TEST_F(FilesTest, AtomicWriteReplacesContentAndLeavesNoTemporaryFile) {
  auto target = dir_ / "note.md";
  spit(target, "old");
  for (bool skip_flush : {false, true}) {
    ASSERT_TRUE(corvane::write_file_atomically(target, "new content", skip_flush));
    EXPECT_EQ(slurp(target), "new content");
    EXPECT_EQ(names(), std::vector<std::string>{"note.md"});
  }
  // Creating a file that did not exist, with bytes that are not text.
  std::string binary("\0\xff\x01", 3);
  ASSERT_TRUE(corvane::write_file_atomically(dir_ / "image.png", binary));
  EXPECT_EQ(slurp(dir_ / "image.png"), binary);
}

TEST_F(FilesTest, AtomicWriteIntoMissingFolderFailsAndCreatesNothing) {
  auto r = corvane::write_file_atomically(dir_ / "missing" / "a.md", "x");
  ASSERT_FALSE(r);
  EXPECT_FALSE(r.error().message.empty());
  EXPECT_TRUE(names().empty());
}

TEST_F(FilesTest, AtomicWriteIntoReadOnlyFolderKeepsTheOldFile) {
  auto target = dir_ / "counters.toml";
  spit(target, "old");
  fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                            fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  bool failed = false;
  if (::geteuid() == 0) {
    // The superuser ignores folder permissions: write as an ordinary user.
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
      ::_exit(corvane::write_file_atomically(target, "new") ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_NE(WEXITSTATUS(status), 2);
    failed = WEXITSTATUS(status) == 1;
  } else {
    failed = !corvane::write_file_atomically(target, "new");
  }
  EXPECT_TRUE(failed);
  EXPECT_EQ(slurp(target), "old");
  EXPECT_EQ(names(), std::vector<std::string>{"counters.toml"});
}

TEST_F(FilesTest, AtomicWriteThatRunsOutOfSpaceKeepsTheOldFile) {
  auto target = dir_ / "big.md";
  spit(target, "old");
  // A file-size limit fails the write the way a full disk does.
  rlimit old_limit{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old_limit), 0);
  auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = old_limit;
  small.rlim_cur = 4096;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  auto r = corvane::write_file_atomically(target, std::string(100000, 'x'));
  ::setrlimit(RLIMIT_FSIZE, &old_limit);
  std::signal(SIGXFSZ, old_handler);
  ASSERT_FALSE(r);
  EXPECT_EQ(slurp(target), "old");
  EXPECT_EQ(names(), std::vector<std::string>{"big.md"});
}

TEST_F(FilesTest, AtomicWriteWhoseRenameFailsRemovesTheTemporaryFile) {
  // The target is a non-empty folder: everything succeeds up to the rename.
  fs::create_directories(dir_ / "taken" / "inside");
  auto r = corvane::write_file_atomically(dir_ / "taken", "x");
  ASSERT_FALSE(r);
  EXPECT_EQ(names(), std::vector<std::string>{"taken"});
}

// The temporary file is the write's own business: whichever step fails, the
// message names the file the caller asked for and never the temporary name.
TEST_F(FilesTest, AFailedAtomicWriteNamesTheTargetNotItsTemporaryFile) {
  struct Case {
    const char* what;
    fs::path target;
    std::function<void()> arrange;
    std::size_t size;
  };
  rlimit old_limit{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old_limit), 0);
  const std::vector<Case> cases = {
      {"the disk fills", dir_ / "full.svg", [&] { spit(dir_ / "full.svg", "old"); }, 100000},
      {"the rename fails", dir_ / "taken.svg", [&] { fs::create_directories(dir_ / "taken.svg" / "inside"); }, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.arrange();
    auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old_limit;
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    auto r = corvane::write_file_atomically(c.target, std::string(c.size, 'x'));
    ::setrlimit(RLIMIT_FSIZE, &old_limit);
    std::signal(SIGXFSZ, old_handler);
    ASSERT_FALSE(r);
    EXPECT_NE(r.error().message.find(c.target.string()), std::string::npos) << r.error().message;
    EXPECT_EQ(r.error().message.find(".tmp"), std::string::npos) << r.error().message;
  }
}

TEST_F(FilesTest, PlantedLinksAndConcurrentWritersCannotCollide) {
  // A link planted under the old fixed temporary name is neither followed
  // nor clobbered.
  auto victim = dir_ / "victim.txt";
  spit(victim, "keep me");
  auto target = dir_ / "note.md";
  fs::create_symlink(victim, dir_ / ("note.md." + std::to_string(::getpid()) + ".tmp"));
  ASSERT_TRUE(corvane::write_file_atomically(target, "new"));
  EXPECT_EQ(slurp(victim), "keep me");
  EXPECT_EQ(slurp(target), "new");

  // Many writers of one target in one process: every write succeeds, the
  // result is one of the written texts whole, and nothing is left behind.
  std::vector<std::thread> threads;
  std::atomic<int> failures{0};
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      std::string body(10000, static_cast<char>('a' + t));
      for (int i = 0; i < 20; ++i)
        if (!corvane::write_file_atomically(target, body, true)) ++failures;
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(failures.load(), 0);
  auto final_text = slurp(target);
  ASSERT_EQ(final_text.size(), 10000u);
  EXPECT_EQ(final_text.find_first_not_of(final_text[0]), std::string::npos);
  EXPECT_EQ(names().size(), 3u);  // note.md, victim.txt, the planted link
}

// Everything under `folder`, one line each: the name, its kind, and what a
// file holds or where a link leads.
std::string folder_listing(const fs::path& folder) {
  std::vector<std::string> lines;
  for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it) {
    const fs::path rel = fs::relative(it->path(), folder);
    const fs::file_status st = it->symlink_status();
    std::string line = rel.string();
    if (fs::is_symlink(st)) line += " -> " + fs::read_symlink(it->path()).string();
    else if (fs::is_regular_file(st)) line += " = " + slurp(it->path());
    else if (fs::is_directory(st)) line += "/";
    else line += " (other)";
    lines.push_back(std::move(line));
  }
  std::sort(lines.begin(), lines.end());
  std::string out;
  for (const auto& l : lines) out += l + "\n";
  return out;
}

// The mode that leaves the folder's flush to a thread gives what Flushed
// gives, whatever stands at the name, and has done so by the time it returns.
TEST_F(FilesTest, AtomicWriteModesAgreeWhateverStandsAtTheName) {
  struct Case {
    const char* what;
    const char* name;  // the target, under the case's folder
    std::function<void(const fs::path& folder)> plant;
    bool written;
  } cases[] = {
      {"a free name", "map.geojson", [](const fs::path&) {}, true},
      {"a file", "map.geojson", [](const fs::path& f) { spit(f / "map.geojson", "old"); }, true},
      {"a link to a file",
       "map.geojson",
       [](const fs::path& f) {
         spit(f / "other.txt", "other");
         fs::create_symlink("other.txt", f / "map.geojson");
       },
       true},
      {"a link to nothing", "map.geojson", [](const fs::path& f) { fs::create_symlink("nowhere", f / "map.geojson"); },
       true},
      {"a FIFO", "map.geojson", [](const fs::path& f) { ASSERT_EQ(::mkfifo((f / "map.geojson").c_str(), 0600), 0); },
       true},
      {"a folder with a file in it", "map.geojson",
       [](const fs::path& f) { spit(f / "map.geojson" / "inside.txt", "inside"); }, false},
      {"no folder", "missing/map.geojson", [](const fs::path&) {}, false},
  };
  using corvane::AtomicWriteMode;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string listing[2];
    bool ok[2] = {};
    const AtomicWriteMode modes[2] = {AtomicWriteMode::Flushed, AtomicWriteMode::FlushedFolderOffThread};
    for (int m = 0; m < 2; ++m) {
      const fs::path folder = dir_ / (std::to_string(m) + "-" + c.what);
      fs::create_directories(folder);
      c.plant(folder);
      for (const char* bytes : {"first", "second, longer"}) {
        ok[m] = static_cast<bool>(corvane::write_file_atomically(folder / c.name, bytes, modes[m]));
        listing[m] += folder_listing(folder);
      }
    }
    EXPECT_EQ(ok[0], c.written);
    EXPECT_EQ(ok[1], ok[0]);
    EXPECT_EQ(listing[1], listing[0]);
  }
  corvane::wait_for_folder_flushes();
}

// The question before the name is replaced: asked once, while the name
// still holds what it held; refused, the folder is left as it was and the
// answer is the write's error.
TEST_F(FilesTest, TheWriteAsksOnceBeforeTheNameChangesAndARefusalLeavesNothing) {
  using corvane::AtomicWriteMode;
  struct Case {
    const char* what;
    std::function<void(const fs::path& folder)> plant;
  } cases[] = {
      {"a free name", [](const fs::path&) {}},
      {"a file", [](const fs::path& f) { spit(f / "map.geojson", "old"); }},
      {"a link to a file",
       [](const fs::path& f) {
         spit(f / "other.txt", "other");
         fs::create_symlink("other.txt", f / "map.geojson");
       }},
  };
  const AtomicWriteMode modes[] = {AtomicWriteMode::Flushed, AtomicWriteMode::Unflushed,
                                   AtomicWriteMode::NewInJournaledPass, AtomicWriteMode::FlushedFolderOffThread};
  int n = 0;
  for (const Case& c : cases) {
    for (AtomicWriteMode mode : modes) {
      for (bool refuse : {true, false}) {
        SCOPED_TRACE(fmt::format("{}, mode {}, {}", c.what, static_cast<int>(mode), refuse ? "refused" : "allowed"));
        const fs::path folder = dir_ / std::to_string(n++);
        fs::create_directories(folder);
        c.plant(folder);
        const std::string before = folder_listing(folder);
        int asked = 0;
        std::string seen;
        auto r = corvane::write_file_atomically(folder / "map.geojson", "new", mode, [&]() -> corvane::Status {
          ++asked;
          seen = folder_listing(folder);
          if (refuse) return corvane::fail("changed outside");
          return {};
        });
        EXPECT_EQ(asked, 1);
        // A temporary file may stand beside it; the name itself is untouched.
        const auto target_line = [](const std::string& listing) {
          std::string lines;
          std::istringstream in(listing);
          for (std::string l; std::getline(in, l);)
            if (l.starts_with("map.geojson ") || l == "map.geojson") lines += l + "\n";
          return lines;
        };
        EXPECT_EQ(target_line(seen), target_line(before));
        if (refuse) {
          ASSERT_FALSE(r);
          EXPECT_EQ(r.error().message, "changed outside");
          EXPECT_EQ(folder_listing(folder), before);
        } else {
          ASSERT_TRUE(r) << r.error().message;
          EXPECT_EQ(slurp(folder / "map.geojson"), "new");
        }
      }
    }
  }
  corvane::wait_for_folder_flushes();
}

// A write given a mode: the file that will take the name has exactly
// those bits from its creation on, whatever the umask, so a file closed to
// others (0600) is never readable by them while it is written; at the end
// the name has them. Seen from the question asked just before the rename,
// when the new bytes stand whole under the temporary name.
TEST_F(FilesTest, AWriteWithAModeGivesItsFileThoseBitsFromItsCreationOn) {
  using corvane::AtomicWriteMode;
  struct Case {
    mode_t umask;
    fs::perms mode;
  } cases[] = {
      {022, fs::perms::owner_read | fs::perms::owner_write},
      {022, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read},
      {077, fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read},
      {002, fs::perms::owner_read},
  };
  const AtomicWriteMode ways[] = {AtomicWriteMode::Flushed, AtomicWriteMode::Unflushed,
                                  AtomicWriteMode::NewInJournaledPass, AtomicWriteMode::FlushedFolderOffThread};
  const mode_t old_umask = ::umask(022);
  int n = 0;
  for (const Case& c : cases) {
    for (const AtomicWriteMode way : ways) {
      for (const bool there : {true, false}) {
        SCOPED_TRACE(fmt::format("umask {:o}, mode {:o}, way {}, {}", c.umask, static_cast<unsigned>(c.mode),
                                 static_cast<int>(way), there ? "over a file" : "a free name"));
        const fs::path folder = dir_ / std::to_string(n++);
        fs::create_directories(folder);
        const fs::path target = folder / "note.md";
        if (there) spit(target, "old");
        ::umask(c.umask);
        std::vector<std::string> wider;
        std::size_t seen = 0;
        auto r = corvane::write_file_atomically(target, "new bytes", way, [&]() -> corvane::Status {
          for (const auto& entry : fs::directory_iterator(folder)) {
            if (entry.path() == target) continue;
            ++seen;
            const fs::perms bits = fs::symlink_status(entry.path()).permissions() & fs::perms::mask;
            if (bits != c.mode)
              wider.push_back(fmt::format("{} {:o}", entry.path().filename().string(), static_cast<unsigned>(bits)));
          }
          return {};
        }, c.mode);
        ::umask(022);
        ASSERT_TRUE(r) << r.error().message;
        EXPECT_EQ(wider, std::vector<std::string>{});
        // Over a file the new bytes wait under a temporary name; a free name,
        // and any name in a pass's way, is asked about before anything is
        // written.
        if (there && way != AtomicWriteMode::NewInJournaledPass) {
          EXPECT_EQ(seen, 1u);
        }
        EXPECT_EQ(slurp(target), "new bytes");
        EXPECT_EQ(fs::symlink_status(target).permissions() & fs::perms::mask, c.mode);
        fs::permissions(target, fs::perms::owner_all, fs::perm_options::add);
      }
    }
  }
  ::umask(old_umask);
  corvane::wait_for_folder_flushes();
}

// Each replaced file is let go once its folder is flushed: nothing stays
// open, no replaced file keeps its blocks.
TEST_F(FilesTest, AFolderFlushLeftToAThreadLetsTheReplacedFileGo) {
  auto open_descriptors = [] {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator("/proc/self/fd")) {
      std::error_code ec;
      out.push_back(fs::read_symlink(e.path(), ec).string());
    }
    return out;
  };
  const std::size_t before = open_descriptors().size();
  const fs::path target = dir_ / "map.geojson";
  for (int i = 0; i < 40; ++i)
    ASSERT_TRUE(corvane::write_file_atomically(target, std::string(256 * 1024, static_cast<char>('a' + i % 26)),
                                               corvane::AtomicWriteMode::FlushedFolderOffThread));
  EXPECT_EQ(slurp(target), std::string(256 * 1024, 'a' + 39 % 26));
  corvane::wait_for_folder_flushes();
  const std::vector<std::string> after = open_descriptors();
  EXPECT_EQ(after.size(), before);
  for (const std::string& link : after) EXPECT_EQ(link.find("(deleted)"), std::string::npos) << link;
  EXPECT_EQ(names(), std::vector<std::string>{"map.geojson"});
}

TEST_F(FilesTest, ReadingMissingFileIsSilentAndBadTextIsSetAside) {
  corvane::log::Capture capture;
  EXPECT_FALSE(corvane::read_text_or_set_aside(dir_ / "vocab.toml"));
  EXPECT_TRUE(capture.records().empty());

  spit(dir_ / "ok.toml", "a = 1\n");
  EXPECT_EQ(corvane::read_text_or_set_aside(dir_ / "ok.toml"), "a = 1\n");

  spit(dir_ / "vocab.toml", "bad \xff text");
  EXPECT_FALSE(corvane::read_text_or_set_aside(dir_ / "vocab.toml"));
  EXPECT_EQ(capture.count(corvane::log::Level::Warn, "cannot read it as text"), 1u);
  EXPECT_EQ(slurp(dir_ / "vocab.toml.bad"), "bad \xff text");
  EXPECT_FALSE(fs::exists(dir_ / "vocab.toml"));

  // What cannot be opened (here a folder in the file's place) is left alone.
  fs::create_directories(dir_ / "evidence_gaps.toml");
  EXPECT_FALSE(corvane::read_text_or_set_aside(dir_ / "evidence_gaps.toml"));
  EXPECT_TRUE(fs::is_directory(dir_ / "evidence_gaps.toml"));
  EXPECT_FALSE(fs::exists(dir_ / "evidence_gaps.toml.bad"));
}

// The reader's error tells a missing file from one that cannot be read.
TEST_F(FilesTest, ReadFileBytesNamesWhyAFileCannotBeRead) {
  spit(dir_ / "a.md", "bytes");
  EXPECT_EQ(corvane::platform::read_file_bytes(dir_ / "a.md"), "bytes");

  auto missing = corvane::platform::read_file_bytes(dir_ / "none.md");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().code, std::errc::no_such_file_or_directory);
  EXPECT_EQ(missing.error().message, "cannot read " + (dir_ / "none.md").string() + ": " +
                                         std::make_error_code(std::errc::no_such_file_or_directory).message());

  fs::create_directories(dir_ / "folder.md");
  auto folder = corvane::platform::read_file_bytes(dir_ / "folder.md");
  ASSERT_FALSE(folder);
  EXPECT_TRUE(folder.error().code);
  EXPECT_NE(folder.error().code, std::errc::no_such_file_or_directory);
}

// Settings and data files are read as notes are: a FIFO in the file's place
// is not waited on and a device is not read. Each load runs in a child
// process with bounded memory, so that a fault fails here.
TEST_F(FilesTest, SettingsAndDataFilesAreNeverWaitedOnNorReadFromADevice) {
  struct Loader {
    const char* file;
    std::function<bool(const fs::path& folder)> gives_defaults;
  };
  const Loader loaders[] = {
      {"config.toml", [](const fs::path& f) { return corvane::load_app_config_from(f / "config.toml") == corvane::AppConfig{}; }},
      {"vocab.toml", [](const fs::path& f) { return corvane::load_vocab_toml(f) == corvane::Vocabulary{}; }},
      {"counters.toml", [](const fs::path& f) { return corvane::load_counters(f) == corvane::Counters{}; }},
      {"calendar.toml", [](const fs::path& f) {
         corvane::load_custom_calendar(f);
         return corvane::current_custom_calendar() == nullptr;
       }},
  };
  struct Stand_in {
    const char* what;
    std::function<void(const fs::path& file)> make;
  };
  const Stand_in stand_ins[] = {
      {"a FIFO", [](const fs::path& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }},
      {"a link to /dev/zero", [](const fs::path& file) { fs::create_symlink("/dev/zero", file); }},
  };
  for (const auto& loader : loaders) {
    for (const auto& stand_in : stand_ins) {
      SCOPED_TRACE(std::string(loader.file) + " as " + stand_in.what);
      const fs::path folder = dir_ / "vault";
      fs::remove_all(folder);
      fs::create_directories(folder);
      stand_in.make(folder / loader.file);
      EXPECT_TRUE(corvane::testing::runs_in_bounded_child([&] { return loader.gives_defaults(folder); }, 512u << 20));
      // Not a file of ours to move: it stays where it is.
      EXPECT_TRUE(fs::exists(fs::symlink_status(folder / loader.file)));
      EXPECT_FALSE(fs::exists(fs::symlink_status(folder / (std::string(loader.file) + ".bad"))));
    }
  }
}

TEST_F(FilesTest, ReadFileBytesRefusesWhatIsNotARegularFileOfBoundedSize) {
  const std::uint64_t limit = corvane::platform::kMaxSmallFileBytes;
  auto sized = [&](const char* name, std::uint64_t size) {
    spit(dir_ / name, "");
    fs::resize_file(dir_ / name, size);
    return dir_ / name;
  };
  EXPECT_EQ(corvane::platform::read_file_bytes(sized("at-limit.toml", limit))->size(), limit);
  auto over = corvane::platform::read_file_bytes(sized("over.toml", limit + 1));
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error().message, "cannot read " + (dir_ / "over.toml").string() + ": it holds more than " +
                                      std::to_string(limit) + " bytes, the most read whole");
  // A caller that expects more says so.
  EXPECT_EQ(corvane::platform::read_file_bytes(dir_ / "over.toml", limit + 1)->size(), limit + 1);
  EXPECT_FALSE(corvane::platform::read_file_bytes(dir_ / "over.toml", 10));

  ASSERT_EQ(::mkfifo((dir_ / "fifo.toml").c_str(), 0600), 0);
  auto fifo = corvane::platform::read_file_bytes(dir_ / "fifo.toml");
  ASSERT_FALSE(fifo);
  EXPECT_EQ(fifo.error().message, "cannot read " + (dir_ / "fifo.toml").string() + ": not a regular file");

  // The text reader says why. A file over its cap would never read, and
  // read as empty the next save would replace it: it is set aside whole.
  corvane::log::Capture capture;
  EXPECT_FALSE(corvane::read_text_or_set_aside(dir_ / "over.toml"));
  EXPECT_EQ(capture.count(corvane::log::Level::Warn,
                          "cannot read " + (dir_ / "over.toml").string() + ": it holds more than"),
            1u);
  EXPECT_EQ(capture.count(corvane::log::Level::Warn, "setting the unreadable file aside"), 1u);
  EXPECT_FALSE(fs::exists(dir_ / "over.toml"));
  EXPECT_EQ(fs::file_size(dir_ / "over.toml.bad"), limit + 1);
  // A reader with a higher cap takes it.
  fs::rename(dir_ / "over.toml.bad", dir_ / "over.toml");
  EXPECT_EQ(corvane::read_text_or_set_aside(dir_ / "over.toml", limit + 1)->size(), limit + 1);
  // One that cannot be read for another reason stays put.
  EXPECT_FALSE(corvane::read_text_or_set_aside(dir_ / "fifo.toml"));
  EXPECT_TRUE(fs::exists(dir_ / "fifo.toml"));
  EXPECT_FALSE(fs::exists(dir_ / "fifo.toml.bad"));
}

TEST_F(FilesTest, AWriterRefusesWhatItsReaderWouldNotTakeBack) {
  EXPECT_TRUE(corvane::check_read_back_size(dir_ / "x.json", 100, 100));
  auto over = corvane::check_read_back_size(dir_ / "x.json", 101, 100);
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error().message,
            (dir_ / "x.json").string() + ": not written: 101 bytes are more than the 100 bytes it can be read back from");
}

TEST_F(FilesTest, SetAsidePicksTheFirstFreeBadName) {
  auto file = dir_ / "vocab.toml";
  std::vector<std::string> expected = {"vocab.toml.bad", "vocab.toml.bad.1", "vocab.toml.bad.2"};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    spit(file, "v" + std::to_string(i));
    auto moved = corvane::set_unreadable_file_aside(file);
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->filename().string(), expected[i]);
    EXPECT_EQ(slurp(*moved), "v" + std::to_string(i));
  }
  // Earlier set-aside files are never overwritten.
  EXPECT_EQ(slurp(dir_ / "vocab.toml.bad"), "v0");
  // A dangling link still takes its name.
  fs::create_symlink(dir_ / "nowhere", dir_ / "vocab.toml.bad.3");
  spit(file, "v3");
  EXPECT_EQ(corvane::set_unreadable_file_aside(file)->filename().string(), "vocab.toml.bad.4");
}

TEST_F(FilesTest, SetAsideThatCannotRenameLeavesTheFile) {
  corvane::log::Capture capture;
  EXPECT_FALSE(corvane::set_unreadable_file_aside(dir_ / "not-there.toml"));
  EXPECT_EQ(capture.count(corvane::log::Level::Error, "NOT touching the file"), 1u);
  EXPECT_FALSE(corvane::set_unreadable_file_aside(fs::path("/")));
}

TEST(JoinVaultRelativePath, AcceptsPlainNamesAndRefusesEscapes) {
  const fs::path base = "/vault";
  struct Case {
    const char* relative;
    const char* expected;  // null: refused
  };
  const Case cases[] = {
      {"media/photo.jpg", "/vault/media/photo.jpg"},
      {"a/./b.png", "/vault/a/b.png"},
      {"a//b.png", "/vault/a/b.png"},
      {"Media\\scan.jpg", "/vault/Media/scan.jpg"},
      {"photo.jpg", "/vault/photo.jpg"},
      {"x..y.jpg", "/vault/x..y.jpg"},
      {"", nullptr},
      {"../x.jpg", nullptr},
      {"a/../../x.jpg", nullptr},
      {"a/..", nullptr},
      {"a\\..\\..\\x.jpg", nullptr},
      {"./x.jpg", nullptr},
      {".", nullptr},
      {"/x.jpg", nullptr},
      {"\\x.jpg", nullptr},
      {"C:x.jpg", nullptr},
      {"C:\\x.jpg", nullptr},
      {"c:/x.jpg", nullptr},
      {"\\\\server\\share\\x.jpg", nullptr},
      {"//server/share/x.jpg", nullptr},
      {"\\\\?\\C:\\x.jpg", nullptr},
  };
  for (const auto& c : cases) {
    auto got = corvane::join_vault_relative_path(base, c.relative);
    if (c.expected) {
      ASSERT_TRUE(got) << c.relative;
      EXPECT_EQ(got->string(), c.expected) << c.relative;
    } else {
      EXPECT_FALSE(got) << c.relative << " gave " << got->string();
    }
  }
}

TEST_F(FilesTest, CopyFolderTreeCopiesNestedFilesAndStopsAtErrors) {
  auto src = dir_ / "src";
  fs::create_directories(src / "Persons" / "deep");
  spit(src / "a.md", "A");
  spit(src / "Persons" / "deep" / "b.md", "B");
  fs::create_symlink(src / "a.md", src / "link.md");
  auto dst = dir_ / "dst";
  fs::create_directories(dst);
  spit(dst / "a.md", "stale");
  ASSERT_TRUE(corvane::copy_folder_tree(src, dst));
  EXPECT_EQ(slurp(dst / "a.md"), "A");
  EXPECT_EQ(slurp(dst / "Persons" / "deep" / "b.md"), "B");
  EXPECT_FALSE(fs::is_symlink(dst / "link.md"));
  EXPECT_EQ(slurp(dst / "link.md"), "A");

  // A link to a folder is copied as a file, which cannot be done.
  fs::create_directory_symlink(src / "Persons", src / "zlink");
  EXPECT_FALSE(corvane::copy_folder_tree(src, dir_ / "dst2"));
  fs::remove(src / "zlink");

  // Copying a folder into itself is refused instead of never ending.
  EXPECT_FALSE(corvane::copy_folder_tree(src, src / "copy"));
  EXPECT_FALSE(corvane::copy_folder_tree(dir_ / "missing", dir_ / "dst3"));
}

TEST(RecordVaultBackupTime, SetsTheFirstMatchingEntryOnly) {
  std::vector<corvane::VaultEntry> vaults(3);
  vaults[0].id = "smith";
  vaults[1].id = "jones";
  vaults[2].id = "jones";
  corvane::record_vault_backup_time(vaults, "jones", 1700000000);
  EXPECT_FALSE(vaults[0].last_backup_at);
  EXPECT_EQ(vaults[1].last_backup_at, 1700000000u);
  EXPECT_FALSE(vaults[2].last_backup_at);
  auto before = vaults;
  corvane::record_vault_backup_time(vaults, "Jones", 1);
  EXPECT_EQ(vaults, before);
}


// --- Out-files: one rule for every kind of target, written as bytes and
// made by a writer of its own (the way a zip archive is).

namespace out_file {

using corvane::Status;

enum class Way { Bytes, Filled };

Status write(Way way, const fs::path& out, std::string_view bytes) {
  if (way == Way::Bytes) return corvane::write_out_file(out, bytes);
  return corvane::write_out_file_with(out, [&](const fs::path& fresh) -> Status {
    // A writer that makes its own file, as libzip does: the name is new.
    EXPECT_FALSE(fs::exists(fs::symlink_status(fresh))) << fresh;
    auto file = corvane::platform::NewFile::create(fresh);
    if (!file) return std::unexpected(file.error());
    return file->write_all(bytes);
  });
}

// A character device to write to: as root, a twin of the system's (null 1,3
// or full 1,7) made in `dir`, so that a fault that renames over its target
// harms only the twin; as another user, who cannot replace it, the system's.
fs::path device(const fs::path& dir, const char* name, unsigned minor) {
  const fs::path system = fs::path("/dev") / name;
  if (::geteuid() != 0) return system;
  const fs::path twin = dir / name;
  EXPECT_EQ(::mknod(twin.c_str(), S_IFCHR | 0666, makedev(1, minor)), 0) << twin;
  return twin;
}

std::vector<std::string> temporary_files(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(dir))
    if (entry.path().filename().string().ends_with(".tmp")) names.push_back(entry.path().string());
  return names;
}

TEST_F(FilesTest, OutFilesAreReplacedFollowedOrWrittenIntoByTheirKind) {
  struct Case {
    const char* name;
    std::function<fs::path(const fs::path& dir)> make;  // gives the out-file
    std::function<void(const fs::path& dir)> check;     // after a write of "new bytes"
  };
  const std::vector<Case> cases = {
      {"a new name", [](const fs::path& d) { return d / "new.ged"; },
       [](const fs::path& d) { EXPECT_EQ(slurp(d / "new.ged"), "new bytes"); }},
      {"a regular file",
       [](const fs::path& d) {
         spit(d / "old.ged", "old bytes, longer than the new ones");
         return d / "old.ged";
       },
       [](const fs::path& d) { EXPECT_EQ(slurp(d / "old.ged"), "new bytes"); }},
      {"a link to a file",
       [](const fs::path& d) {
         spit(d / "real/target.ged", "old");
         fs::create_symlink("real/target.ged", d / "link.ged");
         return d / "link.ged";
       },
       [](const fs::path& d) {
         EXPECT_TRUE(fs::is_symlink(d / "link.ged"));
         EXPECT_EQ(slurp(d / "real/target.ged"), "new bytes");
       }},
      {"a link to a link to a new name",
       [](const fs::path& d) {
         fs::create_directories(d / "real");
         fs::create_symlink(d / "real/later.ged", d / "first.ged");
         fs::create_symlink("first.ged", d / "second.ged");
         return d / "second.ged";
       },
       [](const fs::path& d) {
         EXPECT_TRUE(fs::is_symlink(d / "second.ged"));
         EXPECT_TRUE(fs::is_symlink(d / "first.ged"));
         EXPECT_EQ(slurp(d / "real/later.ged"), "new bytes");
       }},
      {"a device (/dev/null)", [](const fs::path& d) { return device(d, "null", 3); },
       [](const fs::path& d) { EXPECT_TRUE(fs::is_character_file(::geteuid() == 0 ? d / "null" : "/dev/null")); }},
  };
  for (Way way : {Way::Bytes, Way::Filled}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (way == Way::Bytes ? " (bytes)" : " (filled)"));
      const fs::path dir = dir_ / "case";
      fs::remove_all(dir);
      fs::create_directories(dir);
      const fs::path out = c.make(dir);
      ASSERT_TRUE(write(way, out, "new bytes")) << write(way, out, "new bytes").error().message;
      c.check(dir);
      EXPECT_EQ(temporary_files(dir), std::vector<std::string>{});
    }
  }
}

TEST_F(FilesTest, AFifoIsWrittenIntoAndStaysAFifo) {
  // More than a pipe holds at once: the writer streams while the reader reads.
  std::string big(300'000, 'g');
  for (std::size_t i = 0; i < big.size(); i += 997) big[i] = static_cast<char>('a' + i % 26);
  for (Way way : {Way::Bytes, Way::Filled}) {
    SCOPED_TRACE(way == Way::Bytes ? "bytes" : "filled");
    const fs::path fifo = dir_ / (way == Way::Bytes ? "bytes.ged" : "filled.gedz");
    corvane::testing::FifoReader reader(fifo);
    ASSERT_TRUE(reader.ready());
    auto written = write(way, fifo, big);
    EXPECT_TRUE(written) << (written ? "" : written.error().message);
    EXPECT_EQ(reader.finish(), big);
    struct stat st {};
    ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
  }
  EXPECT_EQ(temporary_files(dir_), std::vector<std::string>{});
}

TEST_F(FilesTest, OutFileErrorsNameTheGivenPath) {
  spit(dir_ / "folder.ged/inside.txt", "kept");
  spit(dir_ / "plain", "a file");
  const fs::path full = device(dir_, "full", 7);
  struct Case {
    fs::path out;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"", "no out-file: the name is empty"},
      {dir_ / "folder.ged", "cannot write " + (dir_ / "folder.ged").string() + ": it is a folder"},
      {dir_ / "missing/out.ged", "cannot create " + (dir_ / "missing/out.ged").string() + ": No such file or directory"},
      {dir_ / "plain/out.ged", "cannot create " + (dir_ / "plain/out.ged").string() + ": Not a directory"},
      {full, "cannot write " + full.string() + ": No space left on device"},
  };
  for (Way way : {Way::Bytes, Way::Filled}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.out.string() + (way == Way::Bytes ? " (bytes)" : " (filled)"));
      auto written = write(way, c.out, "new bytes");
      ASSERT_FALSE(written);
      EXPECT_EQ(written.error().message, c.message);
    }
  }
  EXPECT_EQ(slurp(dir_ / "folder.ged/inside.txt"), "kept");
  EXPECT_TRUE(fs::is_character_file(full));  // never replaced
  EXPECT_EQ(temporary_files(dir_), std::vector<std::string>{});
  // Nor in the temporary folder, where a target written into is made first.
  const std::string own = "corvane-out." + std::to_string(::getpid()) + ".";
  for (const auto& entry : fs::directory_iterator(fs::temp_directory_path()))
    EXPECT_FALSE(entry.path().filename().string().starts_with(own)) << entry.path();
}

TEST_F(FilesTest, AFailedFillLeavesTheOldFileAndNamesTheOutFile) {
  spit(dir_ / "old.gedz", "old");
  auto written = corvane::write_out_file_with(dir_ / "old.gedz", [](const fs::path& fresh) -> Status {
    spit(fresh, "half");
    return corvane::fail(fresh.string() + ": the writer gave up");
  });
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().message, (dir_ / "old.gedz").string() + ": the writer gave up");
  EXPECT_EQ(slurp(dir_ / "old.gedz"), "old");
  EXPECT_EQ(temporary_files(dir_), std::vector<std::string>{});
}

}  // namespace out_file

}  // namespace files_test
