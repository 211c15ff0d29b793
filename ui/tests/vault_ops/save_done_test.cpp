// A finished person save coming back to a launched window: the status line
// it composes, the founder of a new vault, the edit form it closes or keeps,
// and the result of a vault that is no longer open.
#include "gui/vault_ops/save_results.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "config/settings_file.hpp"
#include "gui/app/messages/vault.hpp"
#include "jobs/lis_vault.hpp"
#include "logging.hpp"
#include "support/app_status.hpp"
#include "support/driver.hpp"

namespace corvane::ui {
namespace {

namespace fs = std::filesystem;

// Hands the window made-up save results and checks how it reacts, without running a real save. A
// test opens the form, adjusts the tree or the pending notices, builds a SaveOutcome and sends it
// wrapped as SaveDone. The handler compares the outcome's vault with the open one before it
// touches the status, the form or the selection. The founder is kept in the settings file and not
// in the workspace, so it outlives closing a vault and has to be reset between table rows.
Message save_done(SaveOutcome saved) { return m::SaveDone{Res<Shared<SaveOutcome>>(std::make_shared<const SaveOutcome>(std::move(saved)))}; }

// Loads the settings afresh, so a founder found here was really stored. The entry is looked up by
// the vault's folder.
std::optional<std::string> stored_founder(const fs::path& root) {
  return vault_people_settings(load_app_config().archives, root).founder;
}

// "Lis family" open: @I1@, @I2@, @I3@, none of them the founder yet.
struct SaveDone : ::testing::Test {
  testing::Driver d{testing::write_lis_vault};

  void SetUp() override {
    d.start();
    ASSERT_TRUE(d.app().vault_open());
  }
  // Needs an open vault. Fetch it anew after SwitchArchive or OpenArchive instead of keeping the
  // reference, because the workspace it points to is replaced.
  VaultWorkspace& ws() { return *d.app().workspace(); }
  fs::path root() { return ws().vault_root; }
  std::string status() const { return testing::status_text(d.app()); }
  // A successful outcome for the open vault with one written note and no warnings or errors. The
  // vault must equal the open root, or the result is dropped as stale.
  SaveOutcome saved(std::string id) {
    SaveOutcome s;
    s.person_id = id;
    s.vault = root();
    s.written = {{id, "Persons/x.md"}};
    return s;
  }
  void only_real_person(const std::string& id) {
    // Changes the loaded tree, not the notes on disk, so reopening the vault undoes it. The given
    // person's own flag is cleared in the same pass.
    for (auto& [pid, p] : d.app().tree_mut().persons) p.research = pid != id;
  }
  // Opens the form with an empty draft. Both parts are needed: the stored state and the id of the
  // person being edited.
  void edit(const std::string& id) {
    d.app().store_edit_state(id, PersonDraft{}, std::nullopt, false);
    ws().edited_person = id;
  }
};

TEST_F(SaveDone, TheStatusLineOfAFinishedSave) {
  struct Case {
    const char* name;
    std::function<void(SaveDone&)> set_up;
    std::function<void(SaveOutcome&)> change;
    std::string status;
    bool error;
    bool form_stays;
  };
  // The status line words just the first warning and counts the others: three warnings give the
  // text for "Persons/old.md" followed by "(+2)".
  const TextPairs three_warnings = {{"Persons/old.md", "busy"}, {"b.md", "x"}, {"c.md", "y"}};
  const Case cases[] = {
      {"plain", [](SaveDone&) {}, [](SaveOutcome&) {}, "Saved.", false, false},
      {"founded, the one real person",
       [](SaveDone& t) { t.only_real_person("@I1@"); },
       [](SaveOutcome& s) { s.founded = true; },
       "Saved. \u00b7 You are the root of the tree.", false, false},
      {"founded, another real person", [](SaveDone&) {}, [](SaveOutcome& s) { s.founded = true; }, "Saved.", false,
       false},
      {"unnamed",
       [](SaveDone& t) { t.d.app().tree_mut().persons.at("@I1@").name = PersonName{}; },
       [](SaveOutcome&) {}, "Saved (no name yet).", false, false},
      {"notices and warnings (+2)",
       [](SaveDone& t) {
         // Notices wait in the app, not in the outcome. The line joins its parts in a fixed order:
         // saved, places, couples, warnings.
         t.d.app().places_created_notice = "2 places created";
         t.d.app().couples_fused_notice = "1 couple joined";
       },
       [&](SaveOutcome& s) { s.warnings = three_warnings; },
       "Saved. \u00b7 2 places created \u00b7 1 couple joined \u00b7 the old note \u201cPersons/old.md\u201d could not "
       "be removed (+2)",
       false, false},
      {"one warning", [](SaveDone&) {}, [](SaveOutcome& s) { s.warnings = {{"Persons/old.md", "busy"}}; },
       "Saved. \u00b7 the old note \u201cPersons/old.md\u201d could not be removed", false, false},
      {"note write failures keep the form",
       [](SaveDone& t) { t.d.app().places_created_notice = "2 places created"; },
       [](SaveOutcome& s) { s.errors = {{"Anna I1", "IO error: disk full"}}; },
       "Failed to write the note \u201cAnna I1\u201d: IO error: disk full", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh vault state for every row.
    d.send(m::SwitchArchive{});
    d.send(m::OpenArchive{"lis"});
    ASSERT_TRUE(d.app().vault_open());
    d.app().status.reset();
    // Without a name the rows would read "Saved (no name yet)."; the "unnamed" row clears it again
    // in its set_up, which runs later.
    d.app().tree_mut().persons.at("@I1@").name.given = "Anna";
    edit("@I1@");
    // Somebody else is selected beforehand, so a successful save visibly moves the selection to
    // @I1@ and a failed one visibly leaves it.
    ws().selected_person = "@I2@";
    c.set_up(*this);
    SaveOutcome s = saved("@I1@");
    c.change(s);
    // Read before the message is sent, since handling it updates the entry. There may be no entry
    // yet, in which case there is no earlier time to compare with.
    const auto mtime_before = ws().tree->person_mtimes.find("@I1@");
    const bool had_mtime = mtime_before != ws().tree->person_mtimes.end();
    const auto before = had_mtime ? mtime_before->second : FileTime{};

    d.send(save_done(s));

    EXPECT_EQ(status(), c.status);
    EXPECT_EQ(d.app().status && d.app().status->is_error(), c.error);
    EXPECT_FALSE(d.app().places_created_notice);
    EXPECT_FALSE(d.app().couples_fused_notice);
    EXPECT_EQ(ws().edited_person.has_value(), c.form_stays);
    EXPECT_EQ(ws().edit_states.contains("@I1@"), c.form_stays);
    EXPECT_EQ(ws().selected_person, c.form_stays ? "@I2@" : "@I1@");
    ASSERT_TRUE(ws().tree->person_mtimes.contains("@I1@"));
    if (had_mtime) {
      // Not strictly greater, because two times taken close together can be equal on a coarse
      // clock.
      EXPECT_GE(ws().tree->person_mtimes.at("@I1@"), before);
    }
    // Ties the wording to the settings: @I1@ is stored as founder exactly when the line speaks of
    // the root. The reset that follows keeps one row's founder from reaching the next.
    EXPECT_EQ(stored_founder(root()) == std::optional<std::string>("@I1@"), c.status.find("root") != std::string::npos);
    (void)update_app_config([&](AppConfig& config) { config.vault_people_settings_mut(root()).founder.reset(); });
  }
}

TEST_F(SaveDone, AFailedSaveKeepsTheFormAndDropsTheNotices) {
  edit("@I1@");
  d.app().couples_fused_notice = "1 couple joined";
  // The whole save failed, so there is an error text and no outcome, and thus no vault or person
  // to compare.
  d.send(m::SaveDone{Res<Shared<SaveOutcome>>(std::unexpected("IO error: read-only file system"))});
  EXPECT_EQ(status(), "Saving failed: IO error: read-only file system");
  EXPECT_TRUE(d.app().status->is_error());
  EXPECT_FALSE(d.app().couples_fused_notice);
  EXPECT_EQ(ws().edited_person, "@I1@");
  EXPECT_TRUE(ws().edit_states.contains("@I1@"));
}

TEST_F(SaveDone, AnotherVaultsResultIsDroppedWithItsNotices) {
  edit("@I1@");
  d.app().places_created_notice = "2 places created";
  d.app().status.reset();
  SaveOutcome s = saved("@I1@");
  // Differs from the open root, which is enough to make the result stale; the folder need not
  // exist.
  s.vault = "/elsewhere/Other family";
  // Must be in place before the message is sent, or the warning would be missed.
  log::Capture capture;
  d.send(save_done(s));
  EXPECT_FALSE(d.app().status);
  // The pending notice stays as it was, unlike after a failed save, which clears it.
  EXPECT_EQ(d.app().places_created_notice, "2 places created");
  EXPECT_EQ(ws().edited_person, "@I1@");
  EXPECT_EQ(capture.count(log::Level::Warn, "stale SaveDone from another vault dropped: /elsewhere/Other family"), 1u);
}

TEST_F(SaveDone, ASaveOfAnotherPersonLeavesTheFormAlone) {
  edit("@I2@");
  ws().selected_person = "@I2@";
  // The saved person is not the one in the form, so neither the form nor the selection may follow
  // the save.
  d.send(save_done(saved("@I1@")));
  EXPECT_EQ(ws().edited_person, "@I2@");
  EXPECT_TRUE(ws().edit_states.contains("@I2@"));
  EXPECT_EQ(ws().selected_person, "@I2@");
}

TEST_F(SaveDone, TheSolePersonBecomesFounderOnlyWhenNobodyElseCounts) {
  struct Case {
    const char* name;
    std::function<void(SaveDone&)> set_up;
    std::string id;
    bool made;
  };
  const Case cases[] = {
      {"the others marked research", [](SaveDone& t) { t.only_real_person("@I1@"); }, "@I1@", true},
      {"another real person", [](SaveDone&) {}, "@I1@", false},
      {"the other real ones still being created",
       [](SaveDone& t) {
         // With a graph patch and true as the last argument the state stands for a person still
         // being created, who does not count as another real person.
         for (const char* id : {"@I2@", "@I3@"}) t.d.app().store_edit_state(id, PersonDraft{}, GraphPatch{}, true);
       },
       "@I1@", true},
      {"one other with an edit but no new record",
       [](SaveDone& t) {
         t.only_real_person("@I1@");
         t.d.app().tree_mut().persons.at("@I2@").research = false;
         // Without a patch and with false it is an ordinary edit of an existing person, so @I2@
         // still counts and blocks the founder.
         t.d.app().store_edit_state("@I2@", PersonDraft{}, std::nullopt, false);
       },
       "@I1@", false},
      {"a founder set, the same person",
       [](SaveDone& t) {
         t.only_real_person("@I1@");
         (void)update_app_config([&](AppConfig& c) { c.vault_people_settings_mut(t.root()).founder = "@I1@"; });
       },
       "@I1@", false},
      {"a founder set who no longer exists",
       [](SaveDone& t) {
         // @I42@ is not in the vault, so the stored founder is treated as unset and replaced by
         // @I1@.
         t.only_real_person("@I1@");
         (void)update_app_config([&](AppConfig& c) { c.vault_people_settings_mut(t.root()).founder = "@I42@"; });
       },
       "@I1@", true},
      {"not a person of the vault", [](SaveDone&) {}, "@I42@", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Leaving and reopening the vault throws away the research flags and edit states of the
    // previous row.
    d.send(m::SwitchArchive{});
    d.send(m::OpenArchive{"lis"});
    ASSERT_TRUE(d.app().vault_open());
    (void)update_app_config([&](AppConfig& config) { config.vault_people_settings_mut(root()).founder.reset(); });
    c.set_up(*this);
    // Read after set_up, which may store a founder itself. Where none is made, this value has to
    // remain.
    const std::optional<std::string> founder_before = stored_founder(root());
    // The result tells whether a founder was set by this call, so it is false when the same person
    // already holds the place.
    EXPECT_EQ(make_sole_person_founder(d.app(), c.id), c.made);
    EXPECT_EQ(stored_founder(root()), c.made ? std::optional<std::string>(c.id) : founder_before);
  }
}

}  // namespace
}  // namespace corvane::ui
