#include "gui/settings/archive.hpp"

#include <utility>

#include <fmt/format.h>

#include "files.hpp"
#include "gui/app/app.hpp"
#include "gui/app/settings_msg.hpp"
#include "gui/app/ui_msg.hpp"
#include "gui/kit/form.hpp"
#include "gui/kit/helpers.hpp"
#include "gui/kit/icons.hpp"
#include "gui/kit/search.hpp"
#include "gui/kit/styles.hpp"
#include "gui/kit/text_helpers.hpp"
#include "gui/settings/cards.hpp"
#include "i18n/locale.hpp"
#include "i18n/text_args.hpp"
#include "model/labels.hpp"
#include "text.hpp"
#include "tk/widgets.hpp"

namespace corvane::ui {

namespace {

tk::Element archive_note(std::string key) { return tk::element(sized_text(lookup_text(key), 12).style(muted_text_style)); }

tk::Element archive_card(const std::optional<NestedOverlay>& ask, const OverlayContext& context) {
  const AppConfig& config = *context.config;
  std::vector<tk::Element> children;
  if (ask && std::holds_alternative<LeaveArchiveOverlay>(*ask)) {
    children.push_back(settings_inline_confirmation(lookup_text("settings.ask_leave_archive"), std::nullopt,
                                                    lookup_text("settings.ask_leave_yes")));
  } else {
    children.push_back(settings_row(config.vaults.empty() ? std::string() : config.vaults.front().name,
                                    display_path(context.vault_path),
                                    settings_action_button(lookup_text("settings.change_vault"),
                                                           settings_message(SettingsMsg::Ask{LeaveArchiveOverlay{}}))));
  }
  children.push_back(archive_note("settings.change_vault_note"));

  const FamilyTree* tree = context.tree;
  std::optional<std::string> founder;
  if (tree)
    founder = vault_founder_person(config.archives, context.vault_path,
                                   [tree](std::string_view id) { return tree->persons.contains(std::string(id)); });
  std::optional<std::string> hint = lookup_text("settings.founder_auto");
  if (founder) {
    std::string name = format_person_name_global(tree->persons.at(*founder));
    hint = text::trim(name).empty() ? std::nullopt : std::optional(std::move(name));
  }
  const std::string& query = context.app->founder_search;
  tk::TextInput search = padded_text_input(lookup_text("settings.founder_search"), query);
  search.size(13).width(tk::fixed(220)).on_input([](std::string t) { return msg(m::FounderSearch{std::move(t)}); });
  children.push_back(settings_row(lookup_text("settings.founder"), std::move(hint), tk::element(std::move(search))));

  std::vector<ButtonItem> picks;
  if (!text::trim(query).empty())
    for (const PersonListRow* row : first_rows_by_search(context.person_rows, query, kSettingsPersonMatches))
      picks.emplace_back(name_with_life_span(*row), Message{m::SetFounder{row->id}});
  if (founder) picks.emplace_back(lookup_text("settings.founder_reset"), Message{m::SetFounder{std::nullopt}});
  if (!picks.empty()) children.push_back(pick_button_column(std::move(picks)));
  return icon_titled_card("home", lookup_text("settings.card_archive"), std::nullopt, std::move(children));
}

tk::Element backups_card(const OverlayContext& context) {
  const AppConfig& config = *context.config;
  std::string folder = config.backup && config.backup->dir ? display_path(*config.backup->dir)
                                                           : lookup_text("settings.copies_none");
  std::optional<std::uint64_t> last;
  if (!config.vaults.empty()) last = config.vaults.front().last_backup_at;
  return icon_titled_card(
      "history", lookup_text("settings.copies"), std::nullopt,
      {archive_note("settings.copies_hint"),
       settings_row(std::move(folder), last_copy_text(last, context.now_unix),
                    settings_action_button(lookup_text("settings.copies_dir"), Message{m::BackupFolderPicker{}})),
       settings_button_row({{lookup_text("settings.copy_now"), Message{m::BackupNow{}}},
                            {lookup_text("settings.copy_restore"), Message{m::RestoreBackupPicker{}}}})});
}

}  // namespace

std::string last_copy_text(std::optional<std::uint64_t> last_backup_at, std::int64_t now_unix) {
  if (!last_backup_at) return lookup_text("settings.copies_last_never");
  std::uint64_t now = now_unix > 0 ? static_cast<std::uint64_t>(now_unix) : 0;
  const std::uint64_t elapsed = now > *last_backup_at ? now - *last_backup_at : 0;
  if (elapsed < 86'400) return lookup_text("settings.copies_last_today");
  const std::uint64_t days = elapsed / 86'400;
  return lookup_plural_text("settings.copies_last", days, {{"count", fmt::format("{}", days)}});
}

std::vector<tk::Element> archive_section_cards(const std::optional<NestedOverlay>& ask, const OverlayContext& context) {
  std::vector<tk::Element> cards;
  cards.push_back(archive_card(ask, context));
  cards.push_back(backups_card(context));
  return cards;
}

}  // namespace corvane::ui
