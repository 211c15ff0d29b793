// Copies and restores end to end: a launched window on a real git vault in a
// scratch home, the dialogs answered by the scripted host, the jobs run.
#include "gui/vault_ops/copies.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <zip.h>

#include <algorithm>
#include <map>
#include <tuple>

#include <fmt/format.h>

#include "config/archives.hpp"
#include "config/settings_file.hpp"
#include "gui/app/messages/vault.hpp"
#include "gui/background/backup_jobs.hpp"
#include "i18n/locale.hpp"
#include "platform/process.hpp"
#include "support/app_status.hpp"
#include "support/driver.hpp"
#include "vault/known_vaults.hpp"
#include "vault/write_registry.hpp"
#include "vault_ops_support.hpp"
#include "zip_fixtures.hpp"

namespace corvane::ui {
namespace {

namespace fs = std::filesystem;
using corvane::testing::make_zip;
using corvane::testing::slurp;
using corvane::testing::spit;
using vault_ops_testing::names_in;
using vault_ops_testing::known_ids;
using vault_ops_testing::dialogs_in;

// Exactly 20154 days of 86400 seconds, so it is the first second of that day and one second less
// would read as 2025-03-06.
constexpr std::uint64_t k20250307 = 1741305600;  // 2025-03-07 00:00 UTC

void git_with_identity(const fs::path& dir, std::vector<std::string> args) {
  // These are options of git itself and must stand before the subcommand, hence the insert at the
  // front. The identity is passed along so that a commit works on a machine with no git user
  // configured.
  args.insert(args.begin(), {"-C", dir.string(), "-c", "user.name=T", "-c", "user.email=t@example.invalid"});
  auto out = platform::run_process("git", args);
  // A process that could not be run has no stderr text, so the message comes from the error in
  // that case and from git's own output otherwise.
  EXPECT_TRUE(out && out->exit_code == 0) << (out ? out->stderr_text : out.error().message);
}

// Every file below `root` with its bytes, leaving out the history.
std::map<std::string, std::string> files_of(const fs::path& root) {
  std::map<std::string, std::string> out;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    if (it->path().filename() == ".git") {
      // Without this the iterator would still descend into the folder on the next step; `continue`
      // alone only skips the .git entry itself.
      it.disable_recursion_pending();
      continue;
    }
    // Keys are relative to `root` and use forward slashes, so the maps of two different folders
    // can be compared name by name.
    if (it->is_regular_file()) out[it->path().lexically_relative(root).generic_string()] = slurp(it->path());
  }
  return out;
}

// The same without the ignore list that opening a vault keeps up to date.
std::map<std::string, std::string> notes_of(const fs::path& root) {
  auto out = files_of(root);
  out.erase(".gitignore");
  return out;
}

// The names whose bytes differ between two file maps (or that one lacks).
std::vector<std::string> differing(const std::map<std::string, std::string>& a,
                                   const std::map<std::string, std::string>& b) {
  std::vector<std::string> out;
  // The first pass finds names that changed or are missing from `b`, the second those only `b`
  // has, so no name appears twice. With a = {x:1, y:2} and b = {x:1, y:3, z:4} the result is y, z.
  for (const auto& [name, bytes] : a)
    if (!b.contains(name) || b.at(name) != bytes) out.push_back(name);
  for (const auto& [name, bytes] : b)
    if (!a.contains(name)) out.push_back(name);
  return out;
}

// Returns the first message of type M, or null when there is none. The pointer leads into the
// vector, so it must not outlive it; callers keep the collected messages in a local for that
// reason.
template <class M>
const M* find_message(const std::vector<Message>& messages) {
  for (const Message& m : messages)
    if (const auto* found = m.get_if<M>()) return found;
  return nullptr;
}


struct Copies : ::testing::Test {
  // Seeds the home with three person notes, one media file and a settings file listing the vault,
  // which is why SetUp finds this vault open after start(). The `vault` member below must name the
  // same folder.
  testing::Driver d{[](testing::ScratchHome& home) {
    const fs::path vault = home.root() / "Family tree";
    for (const char* id : {"I1", "I2", "I3"})
      spit(vault / "Persons" / fmt::format("{}.md", id),
           fmt::format("---\ntype: person\nid: \"@{}@\"\nname: Anna {}\n---\n", id, id));
    spit(vault / "Media" / "scan.jpg", std::string(5000, '\x7f') + "end");
    git_with_identity(vault, {"init", "-q"});
    git_with_identity(vault, {"add", "."});
    git_with_identity(vault, {"commit", "-qm", "start"});
    home.write_settings(fmt::format(
        "update_check = false\n[[vaults]]\nid = \"family-tree\"\nname = \"Family tree\"\npath = \"{}\"\n",
        vault.string()));
  }};
  fs::path vault = d.home().root() / "Family tree";
  fs::path archives = *default_archives_root();

  void SetUp() override {
    d.start();
    // A fatal failure in SetUp keeps the test body from running, so the tests may dereference
    // workspace() without checking it first.
    ASSERT_TRUE(d.app().vault_open());
    ASSERT_EQ(d.app().workspace()->vault_root, vault);
  }

  std::string status_text() const { return testing::status_text(d.app()); }
  bool status_is_error() const { return d.app().status && d.app().status->is_error(); }
  // Empty both when the settings have no backup section and when the section names no folder.
  std::optional<fs::path> copies_dir() const {
    const AppConfig config = load_app_config();
    return config.backup ? config.backup->dir : std::nullopt;
  }

  // A copy of the open vault written as `name` in the home.
  fs::path copy_named(const std::string& name) {
    // The job puts the time of the copy into the file name, and a restore derives the vault's name
    // from that file name. Renaming the zip therefore gives the restore tests a fixed date to
    // expect instead of today's.
    auto landed = backup_copy_job("family-tree", vault, d.home().root() / "made", 10);
    EXPECT_TRUE(landed) << landed.error();
    const fs::path zip = d.home().root() / name;
    fs::rename(landed->path, zip);
    return zip;
  }
};

TEST_F(Copies, CopyWithoutAFolderAsksForOneThenCopiesTheOpenVault) {
  // Another vault leads the list: the copy is still of the open one.
  add_vault_entry(VaultEntry{"other", "Other", d.home().root() / "other", true, std::nullopt});
  const fs::path backups = d.home().root() / "backups";

  // update() is called directly instead of send() so that the returned task can be inspected for
  // its dialog before anything runs it.
  tk::Task ask = d.app().update(m::BackupNow{});
  const auto dialogs = dialogs_in(ask);
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].kind, tk::task::Dialog::Kind::Folder);
  EXPECT_TRUE(dialogs[0].options.filters.empty());

  // The scripted host takes its answers from this queue, so the folder has to be pushed before the
  // task runs.
  d.tasks().dialog_answers.push_back({backups});
  auto picked = d.run_collect(std::move(ask));
  ASSERT_EQ(picked.size(), 1u);
  const auto* folder = picked[0].get_if<m::BackupFolderPicked>();
  ASSERT_TRUE(folder);
  EXPECT_EQ(folder->dir, backups);
  // The flag carries the wish to copy through the dialog. It is true because BackupNow asked; the
  // plain folder picker leaves it false.
  EXPECT_TRUE(folder->then_copy);

  tk::Task copy = d.app().update(picked[0]);
  // The chosen folder is already in the settings when update() returns, before the copy job has
  // run.
  EXPECT_EQ(copies_dir(), backups);
  EXPECT_EQ(status_text(), "Making a copy\u2026");
  auto written = d.run_collect(std::move(copy));
  const auto* message = find_message<m::BackupWritten>(written);
  ASSERT_TRUE(message && message->v0);
  const auto& result = message->v0->result;
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(result->vault_id, "family-tree");
  // The expected name is built from the time the result reports, so the test does not depend on
  // the clock.
  EXPECT_EQ(result->path, (backups / fmt::format("family-tree-{}.zip", result->at)).string());
  // Three notes are counted; the scan in Media is not a record.
  EXPECT_EQ(result->records, 3u);
  // The zip must be the only name in the folder, so a leftover partial file would fail here.
  EXPECT_EQ(names_in(backups), std::vector<std::string>{fmt::format("family-tree-{}.zip", result->at)});

  // The finished copy is held back until now because it is the handling of this message that shows
  // the final status and stores last_backup_at.
  d.send(written[0]);
  EXPECT_EQ(status_text(), fmt::format("Copy made \u2014 3 records: {}", result->path));
  EXPECT_FALSE(status_is_error());
  const AppConfig config = load_app_config();
  ASSERT_EQ(config.vaults.size(), 2u);
  // "other" leads the list, so the time must land on index 1, found by vault id and not by
  // position.
  EXPECT_EQ(config.vaults[0].last_backup_at, std::nullopt);
  EXPECT_EQ(config.vaults[1].last_backup_at, result->at);

  // With the folder stored, the next copy asks nothing.
  d.tasks().dialogs_shown.clear();
  d.send(m::BackupNow{});
  EXPECT_TRUE(d.tasks().dialogs_shown.empty());
  EXPECT_TRUE(status_text().starts_with("Copy made \u2014 3 records: ")) << status_text();
}

TEST_F(Copies, ACancelledFolderDialogChangesNothing) {
  const std::string shown = status_text();
  // No answer has been queued, which the scripted host treats as a cancelled dialog.
  d.send(m::BackupNow{});
  EXPECT_EQ(d.tasks().dialogs_shown.size(), 1u);
  EXPECT_EQ(copies_dir(), std::nullopt);
  EXPECT_EQ(status_text(), shown);
}

TEST_F(Copies, TheCopiesFolderMustLieOutsideEveryKnownVault) {
  fs::create_directories(vault / "Media" / "deep");
  // A link outside the vault that leads into it: comparing path text alone would accept it, so
  // links have to be resolved.
  fs::create_directory_symlink(vault / "Media", d.home().root() / "media link");
  const std::string inside =
      "That folder is inside the archive itself \u2014 a copy kept there would disappear together with it. Choose "
      "another disk or folder.";
  struct Case {
    fs::path dir;
    bool accepted;
  };
  // The path with ".." names folders that do not exist, so the check must cope with paths it
  // cannot fully look up. The two accepted ones guard against comparing plain string prefixes:
  // "Family tree copies" begins with the vault's name and "Family" is the beginning of it, yet
  // neither lies inside the vault.
  const Case cases[] = {
      {vault, false},
      {vault / "Media" / "deep", false},
      {d.home().root() / "media link", false},
      {d.home().root() / "media link" / "deep", false},
      {d.home().root() / "elsewhere" / ".." / "Family tree" / "x", false},
      {d.home().root() / "Family tree copies", true},
      {d.home().root() / "Family", true},
  };
  for (const Case& c : cases) {
    d.tasks().dialog_answers.push_back({c.dir});
    auto handled = d.send(m::BackupFolderPicker{});
    const auto* picked = find_message<m::BackupFolderPicked>(handled);
    ASSERT_TRUE(picked) << c.dir;
    EXPECT_FALSE(picked->then_copy);
    EXPECT_FALSE(find_message<m::BackupWritten>(handled)) << "choosing a folder alone makes no copy";
    if (c.accepted) {
      EXPECT_EQ(status_text(), fmt::format("Copies will be written to {}.", c.dir.string()));
      EXPECT_FALSE(status_is_error());
      EXPECT_EQ(copies_dir(), c.dir);
    } else {
      EXPECT_EQ(status_text(), inside) << c.dir;
      EXPECT_TRUE(status_is_error());
      // A refused folder must not reach the settings, even though the dialog was answered with it.
      EXPECT_NE(copies_dir(), c.dir);
    }
    // Clears the text so that a status left by one case cannot satisfy the next.
    d.app().status.reset();
  }
}

TEST_F(Copies, NoCopyWhileAWriteIsUnderWay) {
  // Stores a copies folder up front, so BackupNow goes straight to copying and the refusal cannot
  // be mistaken for an unanswered dialog.
  d.home().write_settings(fmt::format(
      "update_check = false\n[backup]\ndir = \"{}\"\n[[vaults]]\nid = \"family-tree\"\nname = \"Family tree\"\npath = "
      "\"{}\"\n",
      (d.home().root() / "backups").string(), vault.string()));
  {
    // The vault counts as being written from here until the session is handed to end_vault_write,
    // so BackupNow has to be sent between the two.
    VaultWriteSession writing = begin_vault_write(vault);
    auto handled = d.send(m::BackupNow{});
    EXPECT_FALSE(find_message<m::BackupWritten>(handled));
    EXPECT_TRUE(status_is_error());
    EXPECT_EQ(status_text(), lookup_text("status.write_busy"));
    end_vault_write(std::move(writing));
  }
  // The refusal comes before any work: not even the copies folder has been created.
  EXPECT_FALSE(fs::exists(d.home().root() / "backups"));
  // The same message now succeeds, so the refusal leaves nothing behind that blocks later copies.
  d.send(m::BackupNow{});
  EXPECT_EQ(names_in(d.home().root() / "backups").size(), 1u);
}

TEST_F(Copies, TheCopyDoneTextCountsInTheLanguagesForm) {
  struct Case {
    std::uint64_t records;
    std::string text;
  };
  // 1 takes the singular and 1234 the plural with a thousands separator. The messages are made by
  // hand and no zip exists at /c/x.zip, so only the handling of the result is under test.
  for (const Case& c : {Case{1, "Copy made \u2014 1 record: /c/x.zip"}, Case{1234, "Copy made \u2014 1,234 records: /c/x.zip"}}) {
    d.send(m::BackupWritten{std::make_shared<const BackupOutcome>(
        BackupOutcome{BackupLanded{"family-tree", "/c/x.zip", 1700000000, c.records}})});
    EXPECT_EQ(status_text(), c.text);
  }
  EXPECT_EQ(load_app_config().vaults[0].last_backup_at, 1700000000u);

  // A copy of a vault no longer listed still says so; nothing is recorded.
  d.send(m::BackupWritten{
      std::make_shared<const BackupOutcome>(BackupOutcome{BackupLanded{"gone", "/c/gone-1.zip", 1800000000, 2}})});
  EXPECT_EQ(status_text(), "Copy made \u2014 2 records: /c/gone-1.zip");
  // The unknown id "gone" must not fall back to the first vault, which would have raised its time
  // to 1800000000.
  EXPECT_EQ(load_app_config().vaults[0].last_backup_at, 1700000000u);

  d.send(m::BackupWritten{std::make_shared<const BackupOutcome>(BackupOutcome{std::unexpected("disk full")})});
  EXPECT_EQ(status_text(), "The copy could not be made: disk full");
  EXPECT_TRUE(status_is_error());
  // A failed copy leaves the time of the last good one in place.
  EXPECT_EQ(load_app_config().vaults[0].last_backup_at, 1700000000u);
}

TEST(CopyNames, TheFileNameGivesTheVaultAndTheDay) {
  // The second entry has an empty name on purpose; it tells "listed without a name" apart from
  // "not listed".
  const std::vector<VaultEntry> known{{"family-tree", "Family tree", "/v/ft", true, std::nullopt},
                                      {"x", "", "/v/x", true, std::nullopt}};
  const auto s = std::to_string(k20250307);
  struct Case {
    std::string file;
    std::string name;
  };
  // The stem is split at its last hyphen: "y--42" gives "y-" and 42. The right part counts as
  // seconds if it is all digits, with one leading plus allowed; otherwise the date is unknown, but
  // the part is still cut off, as in "notes-backup". 18446744073709551615 is the largest 64-bit
  // value, and one more overflows to an unknown date. Only the last extension is removed, so
  // ".tar" stays attached to the number and spoils it, and ".zip" alone is all stem.
  const Case cases[] = {
      {"family-tree-" + s + ".zip", "Family tree (copy from 2025-03-07)"},
      {"old-vault-" + s + ".zip", "old-vault (copy from 2025-03-07)"},
      {"notes.zip", "notes (copy from unknown date)"},
      {"notes-backup.zip", "notes (copy from unknown date)"},
      {"y-+42.zip", "y (copy from 1970-01-01)"},
      {"y-0042.zip", "y (copy from 1970-01-01)"},
      {"y-.zip", "y (copy from unknown date)"},
      {"y-+.zip", "y (copy from unknown date)"},
      {"y--42.zip", "y- (copy from 1970-01-01)"},
      {"y-4 2.zip", "y (copy from unknown date)"},
      {"y-18446744073709551616.zip", "y (copy from unknown date)"},
      {"y-18446744073709551615", "y (copy from 584554051223-11-09)"},
      {".zip", ".zip (copy from unknown date)"},
      {"a-b-" + s + ".tar.zip", "a-b (copy from unknown date)"},
  };
  for (const Case& c : cases) EXPECT_EQ(restored_vault_name(fs::path("/in") / c.file, known), c.name) << c.file;
  // A listed id names the vault even when its name is empty.
  EXPECT_EQ(restored_vault_name("/in/x-0.zip", known), " (copy from 1970-01-01)");

  // Checks both sides of a midnight: 951868799 is the last second of 29 February 2000 and the next
  // second is 1 March. 2000 is a leap year because it divides by 400, unlike other century years.
  for (const auto& [seconds, day] : std::vector<std::pair<std::uint64_t, std::string>>{
           {0, "1970-01-01"}, {951868799, "2000-02-29"}, {951868800, "2000-03-01"}, {253402300799, "9999-12-31"}})
    EXPECT_EQ(utc_day_text(seconds), day) << seconds;
}

TEST_F(Copies, ACopyRestoresAsANewVaultListedFirstAndOpened) {
  const fs::path zip = copy_named(fmt::format("family-tree-{}.zip", k20250307));
  // Two snapshots for two questions: `before` includes the ignore list and shows whether the
  // original vault was touched, while `notes` leaves it out because opening the restored vault may
  // write it.
  const auto before = files_of(vault);
  const auto notes = notes_of(vault);

  tk::Task ask = d.app().update(m::RestoreBackupPicker{});
  const auto dialogs = dialogs_in(ask);
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].kind, tk::task::Dialog::Kind::OpenFiles);
  ASSERT_EQ(dialogs[0].options.filters.size(), 1u);
  EXPECT_EQ(dialogs[0].options.filters[0].name, "ZIP");
  EXPECT_EQ(dialogs[0].options.filters[0].extensions, std::vector<std::string>{"zip"});
  EXPECT_FALSE(dialogs[0].options.multiple);
  d.tasks().dialog_answers.push_back({zip});
  auto picked = d.run_collect(std::move(ask));
  ASSERT_EQ(picked.size(), 1u);
  ASSERT_TRUE(picked[0].get_if<m::RestoreBackupPicked>());

  // Called through update() so that the state between picking the zip and unpacking it can be
  // seen.
  tk::Task restore = d.app().update(picked[0]);
  EXPECT_EQ(status_text(), "Restoring a copy\u2026");
  ASSERT_TRUE(d.app().vault_open()) << "the working vault stays open while the copy unpacks";
  d.run(std::move(restore));

  // The folder is the slug of the display name: "Family tree (copy from 2025-03-07)" loses its
  // brackets and capitals, and its spaces become hyphens.
  const fs::path restored = archives / "family-tree-copy-from-2025-03-07";
  const AppConfig config = load_app_config();
  ASSERT_EQ(config.vaults.size(), 2u);
  // Compares the whole entry: a restored vault is managed and has no backup time of its own,
  // whatever the original's was.
  EXPECT_EQ(config.vaults[0], (VaultEntry{"family-tree-copy-from-2025-03-07", "Family tree (copy from 2025-03-07)",
                                          restored, true, std::nullopt}));
  ASSERT_TRUE(d.app().vault_open());
  EXPECT_EQ(d.app().workspace()->vault_root, restored);
  EXPECT_EQ(d.app().workspace()->tree->persons.size(), 3u);
  EXPECT_EQ(differing(notes_of(restored), notes), std::vector<std::string>{});
  EXPECT_EQ(differing(files_of(vault), before), std::vector<std::string>{});
  // files_of skips the history, so the comparison above would not notice if it had gone; hence
  // this separate check.
  EXPECT_TRUE(fs::exists(vault / ".git"));

  // The same copy again: a second vault beside the first.
  d.send(m::RestoreBackupPicked{zip});
  // The newest restore leads, and the existing folder pushes the second one to the "-2" slug under
  // the same display name.
  EXPECT_EQ(known_ids(), (std::vector<std::string>{"family-tree-copy-from-2025-03-07-2",
                                                   "family-tree-copy-from-2025-03-07", "family-tree"}));
  EXPECT_EQ(d.app().workspace()->vault_root, archives / "family-tree-copy-from-2025-03-07-2");
  EXPECT_EQ(differing(notes_of(archives / "family-tree-copy-from-2025-03-07-2"), notes), std::vector<std::string>{});
  EXPECT_EQ(differing(notes_of(restored), notes), std::vector<std::string>{});
}

TEST_F(Copies, ACancelledRestoreDialogDoesNothing) {
  const std::string shown = status_text();
  d.send(m::RestoreBackupPicker{});
  EXPECT_EQ(d.tasks().dialogs_shown.size(), 1u);
  EXPECT_EQ(status_text(), shown);
  EXPECT_EQ(d.app().workspace()->vault_root, vault);
  EXPECT_EQ(known_ids(), std::vector<std::string>{"family-tree"});
}

TEST_F(Copies, AHostileOrDamagedCopyFailsWholeAndLeavesNothing) {
  const fs::path in = d.home().root() / "in";
  fs::create_directories(in);
  // The note's text is stored uncompressed, which is what lets the search below find it in the raw
  // zip bytes.
  make_zip(in / "bad-crc.zip", {{"Persons/I1.md", "a note with its checksum", false}});
  {
    // One byte of the stored data changed: its checksum no longer fits.
    std::string bytes = slurp(in / "bad-crc.zip");
    const auto at = bytes.find("a note with");
    ASSERT_NE(at, std::string::npos);
    // One byte is swapped for another, so all lengths and offsets in the zip still fit and only
    // the checksum can reveal the change.
    bytes[at] = 'A';
    spit(in / "bad-crc.zip", bytes);
  }
  make_zip(in / "huge.zip", {{"Persons/I1.md", "a", false}, {"Media/film.mp4", "tiny", false}});
  // The entry claims 300 MiB (300 × 2^20 = 314572800 bytes) while holding the four bytes "tiny".
  corvane::testing::declare_zip_entry_size(in / "huge.zip", "Media/film.mp4", 300u << 20);
  spit(in / "not.zip", "this is not a zip at all");
  make_zip(in / "up.zip", {{"Persons/I1.md", "a", false}, {"../evil.md", "evil", false}});
  make_zip(in / "abs.zip", {{"/abs.md", "abs", false}});
  make_zip(in / "drive.zip", {{"C:x.md", "drive", false}});
  make_zip(in / "link.zip", {{"Persons/I1.md", "a", false}, {"Persons", "/etc", true}});

  const std::string outside = "the archive holds an entry outside it: ";
  struct Case {
    const char* file;
    std::string err;
  };
  // In up.zip a good note precedes the bad entry, so refusing the bad one is not enough: the whole
  // restore must fail and leave no Persons folder. In link.zip, Persons is implied as a folder by
  // the first entry and then comes again as an entry of its own.
  const Case cases[] = {
      {"up.zip", outside + "../evil.md"},
      {"abs.zip", outside + "/abs.md"},
      {"drive.zip", outside + "C:x.md"},
      {"link.zip", outside + "Persons"},
      {"bad-crc.zip", "IO error: CRC error"},
      {"not.zip", "zip error: Not a zip archive"},
      {"huge.zip", "IO error: Zip archive inconsistent"},
  };
  const auto before = files_of(vault);
  for (const Case& c : cases) {
    d.send(m::RestoreBackupPicked{in / c.file});
    EXPECT_EQ(status_text(), "The copy could not be restored: " + c.err) << c.file;
    EXPECT_TRUE(status_is_error());
    // Checked after every case, so neither a claimed folder nor a file that climbed one level up
    // from it may remain.
    EXPECT_EQ(names_in(archives), std::vector<std::string>{}) << c.file;
    ASSERT_TRUE(d.app().vault_open());
    // The working vault must stay open through each failure, because a restore replaces it only
    // once it has succeeded.
    EXPECT_EQ(d.app().workspace()->vault_root, vault);
    EXPECT_EQ(known_ids(), std::vector<std::string>{"family-tree"});
  }
  EXPECT_FALSE(fs::exists(d.home().root() / "evil.md"));
  EXPECT_FALSE(fs::exists("/abs.md"));
  EXPECT_EQ(differing(files_of(vault), before), std::vector<std::string>{});
}

// A folder something else filled after it was claimed holds no file of the
// restore: it is left as it was.
TEST_F(Copies, ARestoreNeverEmptiesAFolderItDidNotFill) {
  const fs::path zip = copy_named(fmt::format("family-tree-{}.zip", k20250307));
  // The job takes the known vaults as an argument, so this list stays the same for both calls
  // below, including the one made without a home.
  const std::vector<VaultEntry> known = load_app_config().vaults;
  // Claimed by the job, then filled by someone else before it unpacks:
  // the claim is the job's own, so this is played through the core's unpacking.
  spit(archives / "family-tree-copy-from-2025-03-07" / "theirs.md", "theirs");
  // The first slug's folder already holds theirs.md, so the job claims "-2" and must leave the
  // other folder's content alone.
  auto again = restore_backup_job(known, "Family tree (copy from 2025-03-07)", zip);
  ASSERT_TRUE(again) << again.error();
  EXPECT_EQ(again->path, archives / "family-tree-copy-from-2025-03-07-2");
  EXPECT_EQ(slurp(archives / "family-tree-copy-from-2025-03-07" / "theirs.md"), "theirs");

  // Without an archives folder there is nowhere to restore to.
  corvane::testing::ScopedEnv no_home("HOME", nullptr);
  corvane::testing::ScopedEnv no_data("XDG_DATA_HOME", nullptr);
  // With both variables unset a platform may still find a data folder some other way, so the error
  // is checked only where there really is no root.
  if (!default_archives_root()) {
    auto none = restore_backup_job(known, "X", zip);
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error(), "no data directory on this platform");
  }
}

}  // namespace
}  // namespace corvane::ui
