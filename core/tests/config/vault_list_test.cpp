/*
 * Checks the list of known vaults, the choice of a backup folder, and the rules for when a copy is
 * due or a reminder is shown. The time is passed in as seconds, so each age is set exactly and no
 * test depends on the clock.
 */
#include <gtest/gtest.h>

#include "config/vault_list.hpp"

namespace vault_list_test {

namespace {

namespace fs = std::filesystem;
using namespace corvane;

TEST(VaultList, RememberPutsTheEntryFirstAndRefusesNonUtf8Folders) {
  // Two entries share the id "a". Remembering "a" removes both before the new one goes in front,
  // which leaves two entries in total.
  std::vector<VaultEntry> v = {{"a", "A", "/a", false, 1u}, {"b", "B", "/b", false, {}}, {"a", "A2", "/a2", false, {}}};
  ASSERT_TRUE(remember_vault_entry(v, {"a", "New A", "/new", true, {}}));
  ASSERT_EQ(v.size(), 2u);
  EXPECT_EQ(v[0].name, "New A");
  EXPECT_EQ(v[1].id, "b");

  auto refused = remember_vault_entry(v, {"c", "C", fs::path("/home/\xff"), false, {}});
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.error().message.find("not valid UTF-8"), std::string::npos);
  // A refused entry leaves the list as it was.
  EXPECT_EQ(v.size(), 2u);
}

TEST(VaultList, ChoosingTheBackupFolder) {
  AppConfig c;
  c.vaults = {{"a", "A", "/home/anna/Family", false, {}}, {"b", "B", "/data/Other/", false, {}}};
  EXPECT_EQ(set_backup_folder(c, "/home/anna/Family/copies"), BackupFolderChoice::InsideVault);
  // The vault is listed with a trailing slash, which makes no difference to the result.
  EXPECT_EQ(set_backup_folder(c, "/data/Other/x"), BackupFolderChoice::InsideVault);
  EXPECT_EQ(set_backup_folder(c, "/home/anna/Family"), BackupFolderChoice::InsideVault);
  EXPECT_EQ(set_backup_folder(c, fs::path("/media/\xfe")), BackupFolderChoice::NotUtf8);
  // The refused choices above have not created a backup section.
  EXPECT_FALSE(c.backup);
  // The text begins with the vault's path, but it is a sibling folder; whole path components
  // count, not characters.
  EXPECT_EQ(set_backup_folder(c, "/home/anna/Family copies"), BackupFolderChoice::Set);
  ASSERT_TRUE(c.backup);
  EXPECT_EQ(c.backup->dir, std::optional<fs::path>("/home/anna/Family copies"));

  // Choosing another folder must keep the counts already set.
  c.backup->keep_last = 3;
  EXPECT_EQ(set_backup_folder(c, "/media/usb"), BackupFolderChoice::Set);
  EXPECT_EQ(c.backup->keep_last, std::optional<std::uint32_t>(3));
}

TEST(VaultList, WhenCopiesAreDueAndRemindersShown) {
  const std::uint64_t day = 86400, now = 100 * day;
  VaultEntry never{"a", "A", "/a", false, std::nullopt};
  VaultEntry copied{"a", "A", "/a", false, now - 14 * day};
  BackupCounts defaults = effective_backup_counts(std::nullopt);
  EXPECT_EQ(defaults.every_days, 1u);
  EXPECT_EQ(defaults.keep_last, 10u);
  EXPECT_EQ(defaults.nag_after_days, 14u);

  EXPECT_TRUE(backup_due_at_exit(never, defaults, true, now));
  EXPECT_FALSE(backup_due_at_exit(never, defaults, false, now));
  BackupConfig monthly;
  monthly.every_days = 30;
  // The copy is exactly 14 days old. The 30-day interval alone would not make it due; the default
  // reminder limit of 14 does, and at 13 days it is not yet due.
  EXPECT_TRUE(backup_due_at_exit(copied, effective_backup_counts(monthly), true, now));  // 14 days decide
  copied.last_backup_at = now - 13 * day;
  EXPECT_FALSE(backup_due_at_exit(copied, effective_backup_counts(monthly), true, now));
  monthly.every_days = 0;
  // An interval of 0 does not switch copies off.
  EXPECT_TRUE(backup_due_at_exit(copied, effective_backup_counts(monthly), true, now));
  copied.last_backup_at = now + day;  // the clock went back
  // A copy dated in the future has age 0; a plain unsigned subtraction would wrap to a huge
  // number.
  EXPECT_EQ(backup_age_days(*copied.last_backup_at, now), 0u);

  std::uint64_t age = 0;
  EXPECT_EQ(copy_reminder(never, std::nullopt, true, now), CopyReminder::Never);
  EXPECT_EQ(copy_reminder(never, std::nullopt, false, now), CopyReminder::None);
  copied.last_backup_at = now - 20 * day;
  EXPECT_EQ(copy_reminder(copied, std::nullopt, true, now, &age), CopyReminder::Stale);
  EXPECT_EQ(age, 20u);
  BackupConfig patient;
  // The age of 20 days is past the default limit of 14 but below this one.
  patient.nag_after_days = 30;
  EXPECT_EQ(copy_reminder(copied, patient, true, now), CopyReminder::None);
  EXPECT_EQ(copy_reminder(copied, std::nullopt, false, now), CopyReminder::None);
}

}  // namespace

}  // namespace vault_list_test
