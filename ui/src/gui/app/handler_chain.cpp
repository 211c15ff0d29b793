// The one place where handlers join the chain: each built handler replaces
// its stub with one line.
#include "gui/app/update.hpp"
#include "gui/handlers/calendar.hpp"
#include "gui/handlers/edit_form.hpp"
#include "gui/handlers/gap_rules.hpp"
#include "gui/handlers/map_editor/map_editor.hpp"
#include "gui/handlers/map_options.hpp"
#include "gui/handlers/place_review.hpp"
#include "gui/handlers/query.hpp"
#include "gui/handlers/settings.hpp"
#include "gui/handlers/shell.hpp"
#include "gui/handlers/update_check.hpp"
#include "gui/handlers/vault.hpp"
#include "gui/handlers/views.hpp"
#include "gui/handlers/vocabulary.hpp"
#include "gui/window_size.hpp"

namespace corvane::ui {

namespace {
void plug(HandlerTable& table, Owner owner, MessageHandler handler) { table[*chain_index(owner)].handler = handler; }

}  // namespace

HandlerTable register_message_handlers() {
  HandlerTable table = unbuilt_handler_chain();
  plug(table, Owner::UpdateCheck, handle_update_check_message);
  plug(table, Owner::Vault, handle_vault_message);
  plug(table, Owner::Shell, handle_shell_message);
  plug(table, Owner::Window, handle_window_message);
  plug(table, Owner::Views, handle_views_message);
  plug(table, Owner::MapPreset, handle_map_preset_message);
  plug(table, Owner::Settings, handle_settings_message);
  plug(table, Owner::Query, handle_query_message);
  plug(table, Owner::EditForm, handle_edit_form_message);
  plug(table, Owner::GapRules, handle_gap_rule_message);
  plug(table, Owner::Vocabulary, handle_vocabulary_message);
  plug(table, Owner::PlaceReview, handle_place_review_message);
  plug(table, Owner::CalendarEdit, handle_calendar_edit_message);
  plug(table, Owner::MapEditor, handle_map_edit_message);
  return table;
}

}  // namespace corvane::ui
