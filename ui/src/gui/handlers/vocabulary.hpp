#pragma once
// The vocabulary editor of the settings page: its tabs and add row, adding,
// removing and placing terms (each change saves "vocab.toml" at once), and
// renaming a term across every note of the vault.
#include <string_view>

#include "gui/app/handler.hpp"
#include "tk/task.hpp"

namespace corvane::ui {

// Takes the fifteen vocabulary messages and hands every other one back.
HandlerOutcome handle_vocabulary_message(App& app, Message message);

// Whether `name` is a built-in kind of the list (categories never are).
bool is_builtin_kind(const App& app, VocabList list, std::string_view name);

// Adds a trimmed term to a list and saves the file; a built-in term is
// refused with "vocab.is_builtin", a blank or present one ignored.
void add_vocab_term(App& app, VocabList list, std::string_view name, RelationPlacement placement);

// Registers the relation kinds anew, then writes "vocab.toml" by the
// settings-file rule; a failure shows "vocab.write_failed".
void save_vocab_toml(App& app);

// When "vocab.toml" is not what was last read or written: reads it again,
// installs it (relation kinds registered, tabs refreshed), says so, and
// gives true (the change asked for is then not applied).
bool reread_vocab_if_changed(App& app);

// Gives the term its new name in the graph, the open drafts, the source
// form and the vocabulary, saves "vocab.toml", and starts the job that
// writes and commits the notes (its one message: VocabRenamed, or
// VocabRenameFailed, whose arm reads the unwritten notes back and, when no
// note took the new name, puts the dictionary back as it was).
tk::Task rename_vocab_term_everywhere(App& app, VocabList list, const std::string& old, const std::string& new_);

}  // namespace corvane::ui
