#pragma once
// The research log's share of the workspace: the question list's search,
// scope and status filter, the question shown, and the editable copy of the
// question being edited with the copy taken when editing began. The
// dispatcher's research cases change it; saving writes the research note.
#include <filesystem>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "gui/app/messages/dispatcher.hpp"
#include "gui/panels/draft_pair.hpp"
#include "model/records.hpp"
#include "tk/task.hpp"

namespace corvane::ui {

struct App;
class Message;

// One step of the research log, as typed.
struct LogRowDraft {
  std::string date;
  std::string text;
  CustomFields custom_fields;
  bool operator==(const LogRowDraft&) const = default;
};

// One search attempt, as typed: years and the found source stay text until
// the question is saved. An empty `found` means nothing was found.
struct AttemptRowDraft {
  std::string date;
  std::string portal;
  std::string place;
  std::vector<SearchKind> kinds;
  std::string year_from;
  std::string year_to;
  std::string found;
  std::string note;
  CustomFields custom_fields;
  bool operator==(const AttemptRowDraft&) const = default;
};

// The editable copy of one research question.
struct ResearchDraft {
  std::string id;  // empty for a new question
  std::vector<std::string> aliases;
  std::string title;
  std::string question;
  std::string conclusion;
  std::string notes;
  std::vector<LogRowDraft> log;
  std::vector<std::string> people;
  std::string people_search;  // never saved
  std::vector<AttemptRowDraft> attempts;
  CustomFields custom_fields;
  ResearchStatus status = ResearchStatus::Open;

  // The draft of a stored question; a found source shows by its title when
  // the stored target names a source of `sources` exactly.
  static ResearchDraft from_note(const ResearchNote& note, const std::unordered_map<std::string, Source>& sources);
  bool operator==(const ResearchDraft&) const = default;
};

struct ResearchLogState : DraftPair<ResearchDraft> {
  std::string search;
  std::optional<std::string> open_note;
  ListScope scope = ListScope::Recent;
  std::optional<ResearchStatus> status_filter;  // none: every status
};

// A search attempt as typed: a new one is dated today (UTC).
AttemptRowDraft new_attempt_row();

LogEntry log_entry_from_row(const LogRowDraft& row);
SearchAttempt search_attempt_from_row(const AttemptRowDraft& row);

// Takes the draft out of the research log, gives a new question the next
// research id, shows it read-only, puts it into the graph and writes its
// note into `vault_root` in one vault write; the outcome goes to the status
// line. Nothing happens without a vault or a draft.
void save_research_note(App& app, const std::filesystem::path& vault_root);

// The dispatcher's cases of the research log: search, scope and filter,
// opening, editing, saving and deleting questions. None for a message that
// is not one of them.
std::optional<tk::Task> research_log_own_case(App& app, Message& message);

}  // namespace corvane::ui
