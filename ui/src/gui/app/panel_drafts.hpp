#pragma once
// The sources panel's and the research log's share of the workspace: the
// lists' searches and filters, the record shown, and the editable copy of the
// record being edited with the copy taken when editing began. Their cases
// are gui/panels/.
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "gui/app/draft_pair.hpp"
#include "gui/app/messages/dispatcher.hpp"
#include "model/records.hpp"

namespace corvane::ui {

// One source as the edit form holds it: every text exactly as typed (an
// absent value of the stored source is the empty text); trimming happens
// only when the draft is saved.
struct SourceEditorFields {
  std::string id;  // empty for a new source
  std::string title;
  std::string author;
  std::string publication;
  std::string abbreviation;
  std::string category;
  std::string repository;
  std::string call_number;
  std::string url;
  std::string text;
  std::string notes;
  std::vector<std::string> media;
  std::vector<std::string> aliases;
  CustomFields custom_fields;

  static SourceEditorFields from_source(const Source& source);
  bool operator==(const SourceEditorFields&) const = default;
};

struct SourcesPanelState : DraftPair<SourceEditorFields> {
  std::string search;
  std::string capture_url;
  std::optional<std::string> open_source;
  // Absent: every category; empty: sources without one.
  std::optional<std::string> category_filter;
  CitationFormat citation_style = CitationFormat::EvidenceExplained;
  ListScope scope = ListScope::Recent;
  bool quick_uncited = false;
  bool quick_no_media = false;
  SourceGrouping group_by = SourceGrouping::None;
  ListScope people_scope = ListScope::Recent;
  // The draft (under the id it is saved as) and its copy from when editing
  // began, while the background save writes its note: a save that fails
  // brings them back into the form.
  std::optional<DraftPair<SourceEditorFields>> saving;
};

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

}  // namespace corvane::ui
