#pragma once
// The sources panel's share of the workspace: the list's search and
// filters, the source shown, and the editable copy of the source being
// edited with the copy taken when editing began. The dispatcher's source
// cases change it; saving turns the editable copy into a Source and hands
// its note to a background job.
#include <optional>
#include <string>
#include <vector>

#include "gui/app/messages/dispatcher.hpp"
#include "gui/panels/draft_pair.hpp"
#include "model/records.hpp"
#include "tk/task.hpp"

namespace corvane::ui {

struct App;
class Message;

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
};

// `text` trimmed of Unicode white space; absent when nothing is left.
std::optional<std::string> trimmed_nonempty(std::string text);

// The Source the editor's fields describe, under `id` (the editor's own id
// is not read): the title trimmed, the other texts trimmed and absent when
// blank, aliases, media and extra fields copied.
Source source_from_editor_fields(SourceEditorFields fields, std::string id);

// The dispatcher's cases of the sources panel: the search text, the panel's
// settings, and creating, editing, saving and deleting sources. None for a
// message that is not one of them.
std::optional<tk::Task> sources_own_case(App& app, Message& message);

}  // namespace corvane::ui
