#pragma once
// The person edit form: the view the inspector shows while a person's note
// is edited. A pure function of the edit state and a few App lists; every
// change is made by the edit-form handler when a control's message arrives.
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "gui/app/combo_id.hpp"
#include "gui/app/revision.hpp"
#include "gui/edit/citations.hpp"
#include "tk/element.hpp"

namespace corvane {
struct FamilyTree;
class Vocabulary;
}  // namespace corvane

namespace corvane::ui {

struct EditState;
struct PersonFieldDiff;
struct PersonListRow;
class PeopleSearchMatches;
class ProductProfile;

// What the form reads, for one frame. The caller computes `diff` and
// `save_needs_name` just before the call.
struct EditFormInputs {
  const EditState* state = nullptr;
  std::string_view note_id;
  const FamilyTree* tree = nullptr;
  // The place pickers' names (the term index's place labels, else its place texts).
  std::span<const std::string> place_names;
  CitationLists citation_lists;
  std::span<const PersonListRow> people_rows;
  // The workspace's kept matches of `people_rows`, which the person pickers
  // search through; without them they search the rows themselves.
  PeopleSearchMatches* people_matches = nullptr;
  const std::filesystem::path* vault_root = nullptr;
  const ProductProfile* profile = nullptr;
  bool save_needs_name = false;
  const Vocabulary* vocabulary = nullptr;
  // The tags and custom property keys used in the vault (the term index's).
  std::span<const std::string> vault_tags;
  std::span<const std::string> vault_property_keys;
  // The event and attribute kind names the vault's notes use.
  std::span<const std::string> event_types_in_use;
  std::span<const std::string> attribute_types_in_use;
  std::span<const std::string> relation_kinds_in_use;
  std::optional<ComboId> open_combo;
  const PersonFieldDiff* diff = nullptr;
  // The graph's and the derived lists' revisions `tree`, `people_rows` and
  // the term index's lists belong to; with 0 nothing of the form is kept.
  Revision data_revision = 0, derived_revision = 0;
};

// The header (title, collapse/expand-all, preview card), the eight sections
// in a scroll area with the id "edit-scroll-" + note id, and the footer.
tk::Element person_edit_form_view(const EditFormInputs& in);

// The photos of the draft: thumbnail, file name, "portrait" or "Make
// portrait", remove; then "+ Add photo…".
tk::Element photos_section_body(std::span<const std::string> media, const std::filesystem::path& vault_root);

}  // namespace corvane::ui
