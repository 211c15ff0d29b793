// The one place where handlers join the chain: each built handler replaces
// its stub with one line.
#include "gui/app/update.hpp"
#include "gui/handlers/shell.hpp"
#include "gui/handlers/update_check.hpp"
#include "gui/handlers/vault.hpp"
#include "gui/window_size.hpp"

namespace corvane::ui {

namespace {
void plug(HandlerTable& table, Owner owner, MessageHandler handler) { table[*chain_index(owner)].handler = handler; }

// The update check answers with its task, or nothing for a message not its own.
HandlerOutcome update_check_entry(App& app, Message message) {
  if (auto task = handle_update_check_message(app, message)) return HandlerOutcome::consumed(std::move(*task));
  return HandlerOutcome::pass(std::move(message));
}
}  // namespace

HandlerTable register_message_handlers() {
  HandlerTable table = unbuilt_handler_chain();
  plug(table, Owner::UpdateCheck, update_check_entry);
  plug(table, Owner::Vault, handle_vault_message);
  plug(table, Owner::Shell, handle_shell_message);
  plug(table, Owner::Window, handle_window_message);
  return table;
}

}  // namespace corvane::ui
