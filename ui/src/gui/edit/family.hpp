#pragma once
// The family section of the person edit form: the parents card (one block
// per parent couple) and the children card with their person pickers and
// create buttons, and the warnings about implausible links under the cards.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "gui/app/combo_id.hpp"
#include "gui/kit/form.hpp"
#include "tk/button.hpp"
#include "tk/element.hpp"

namespace corvane {
struct FamilyTree;
struct PersonDraft;
enum class Sex : std::uint8_t;
}  // namespace corvane

namespace corvane::ui {

struct PersonListRow;
class PeopleSearchMatches;

// A person picker never offers more rows than this.
inline constexpr std::size_t kMaxPersonOptions = 50;

// The heading of a family card, Inter semibold 15; with `trailing`, a row of
// the two, centred.
tk::Element section_subheading(std::string_view key, std::optional<tk::Element> trailing = std::nullopt);

// The person's name and life span; the id in place of an empty name; the id
// alone for a person not in the tree.
std::string person_label_by_id(const FamilyTree& tree, std::string_view id);

// The first rows of `rows` matching the trimmed `query` (all rows when it is
// blank) whose id is in neither exclusion list, at most `max`. Never reads
// more rows than it needs. With `kept` (the workspace's matches for these
// rows) the search reads their kept texts instead; the result is the same.
std::vector<const PersonListRow*> person_picker_rows(std::span<const PersonListRow> rows, std::string_view query,
                                                     std::span<const std::string> excluded,
                                                     std::span<const std::string> excluded_too, std::size_t max,
                                                     PeopleSearchMatches* kept = nullptr);
std::vector<ComboOption> child_picker_options(std::span<const PersonListRow> rows, std::string_view query,
                                              std::span<const std::string> excluded,
                                              std::span<const std::string> excluded_too, std::size_t max,
                                              PeopleSearchMatches* kept = nullptr);
std::vector<ComboOption> parent_picker_options(Index couple, std::span<const PersonListRow> rows,
                                               std::string_view query, std::span<const std::string> excluded,
                                               std::span<const std::string> excluded_too, std::size_t max,
                                               PeopleSearchMatches* kept = nullptr);
// "+ Create new "name":" followed by its buttons; a sex button of such a row.
tk::Element create_new_row(const std::string& name, std::vector<tk::Element> buttons);
tk::Button create_person_button(std::string glyph, Message message);
tk::Button new_child_button(std::string glyph, std::string name, Sex sex);
tk::Button new_parent_button(Index couple, std::string name, std::string glyph, Sex sex);

// The cards; `open` is the window's open combo, `kept` as for person_picker_rows.
tk::Element parents_card(const PersonDraft& draft, const FamilyTree& tree, std::span<const PersonListRow> rows,
                         std::optional<ComboId> open, PeopleSearchMatches* kept = nullptr);
tk::Element children_card(const PersonDraft& draft, const FamilyTree& tree, std::span<const PersonListRow> rows,
                          std::optional<ComboId> open, PeopleSearchMatches* kept = nullptr);

// The registered relation kinds' labels but hidden ones, then the labels of
// the kinds in use, each text once.
std::vector<std::string> relation_kind_options(std::span<const std::string> in_use);
// The other relations: kind, target (chip or picker) and note per row.
tk::Element relations_card(const PersonDraft& draft, const FamilyTree& tree, std::span<const PersonListRow> rows,
                           std::optional<ComboId> open, std::span<const std::string> kind_options,
                           PeopleSearchMatches* kept = nullptr);

// One warning text per implausible link of the draft, in the check's order;
// a warning about a person not in the tree is left out.
std::vector<std::string> link_warning_texts(const PersonDraft& draft, const FamilyTree& tree);
std::vector<tk::Element> link_warning_lines(const PersonDraft& draft, const FamilyTree& tree);

}  // namespace corvane::ui
