/*
 * Tries four small helpers at their edges: an importer looked up by id, a name tested for being
 * empty, the settings overlay closed, and a message wrapped in a task.
 */
#include "gui/vault_ops/handler_helpers.hpp"

#include <gtest/gtest.h>

#include "gui/app/app.hpp"
#include "gui/app/profile.hpp"
#include "gui/app/ui_msg.hpp"
#include "importer/import_file.hpp"
#include "product_profile.hpp"
#include "support/inline_tasks.hpp"

namespace corvane::ui {
namespace {

TEST(VaultHandlerHelpers, ImportersAreFoundByIdOnly) {
  const auto profile = desktop::product_profile();
  const auto rows = profile->import_actions();
  ASSERT_FALSE(rows.empty());
  const ImporterEntry* first = find_importer(rows, rows.front().id);
  ASSERT_TRUE(first);
  // The address is compared, not the value: the lookup answers a pointer into the rows it was
  // given, so the result is good only as long as they are.
  EXPECT_EQ(first, &rows.front());
  EXPECT_FALSE(find_importer(rows, "no-such-format"));
  EXPECT_FALSE(find_importer(rows, ""));
}

TEST(VaultHandlerHelpers, ADisplayNameIsEmptyOnlyWithoutAnyNameText) {
  struct Case {
    const char* name;
    std::optional<std::string> given, surname;
    bool empty;
  };
  const std::vector<Case> cases = {
      {"no name at all", std::nullopt, std::nullopt, true},
      {"given only", "Anna", std::nullopt, false},
      {"surname only", std::nullopt, "Berg", false},
  };
  for (const auto& c : cases) {
    Person p;
    p.name.given = c.given;
    p.name.surname = c.surname;
    EXPECT_EQ(person_display_name_empty(p), c.empty) << c.name;
  }
}

TEST(VaultHandlerHelpers, TheSettingsPageClosesOnlyItself) {
  App app;
  close_settings_dialog(app);  // no vault: nothing to do
  app.phase = Ready{VaultWorkspace{}};
  // An overlay of another kind stands first, so a close that reset whatever is open would fail
  // here.
  app.workspace()->overlay = ErrorDetailsOverlay{"kept"};
  close_settings_dialog(app);
  EXPECT_TRUE(app.workspace()->overlay);
  app.workspace()->overlay = SettingsOverlay{};
  close_settings_dialog(app);
  EXPECT_FALSE(app.workspace()->overlay);
}

TEST(VaultHandlerHelpers, AMessageNowIsDeliveredOnce) {
  auto out = testing::InlineTasks().run(message_now_task(m::MigrateVault{}));
  // Asserted before `out[0]` is read; exactly one entry is what shows a single delivery.
  ASSERT_EQ(out.size(), 1u);
  const Message* m = message_of(out[0]);
  ASSERT_TRUE(m);
  EXPECT_TRUE(m->get_if<m::MigrateVault>());
}

}  // namespace
}  // namespace corvane::ui
