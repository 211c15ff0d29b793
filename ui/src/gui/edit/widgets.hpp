#pragma once
// Small pieces of the person edit form that its sections, the unions editor
// and the research log share: a removable chip, the child-kind button, the
// inner card of a row, a sub-heading, a label above any element, the tile of
// one media file, and the vocabulary entries that end every kind combo.
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "gui/app/message.hpp"
#include "gui/kit/form.hpp"
#include "tk/element.hpp"

namespace corvane {
enum class ChildKind : std::uint8_t;
}

namespace corvane::ui {

// The label (12) and a danger-coloured "×" that sends `message`, in a pill.
tk::Element removable_chip(std::string label, Message message);
// The kind's label from the parents' set, or the child's set when `on_child`.
tk::Element child_kind_button(ChildKind kind, bool on_child, Message message);
// The elements in a column (spacing 6) inside the row card (padding 12).
tk::Element form_subcard(std::vector<tk::Element> elements);
// The key's text, Inter semibold 12.
tk::Element form_subheading(std::string_view key);
// The label (13) above the element, 2 apart.
tk::Element label_above_element(std::string label, tk::Element element);

// One media file of a person or a source: a 48 × 48 thumbnail sending
// PreviewImage for a picture in the vault, a 48 × 48 button labelled by
// everything after the path's first "." in upper case sending OpenMedia for
// another media file, else the path as text (also for a path that cannot be
// joined under the vault, and for a picture whose file is not in the vault).
tk::Element media_tile(const std::filesystem::path& vault_root, std::string_view entry);

// The foot entries of a kind combo: "+ Add “name”…" for a trimmed text that
// is not empty and not one of `known` (byte for byte), then "Manage kinds…".
std::vector<ComboAction> vocab_quick_add_entries(VocabList list, std::string_view typed,
                                                 std::span<const std::string> known);

}  // namespace corvane::ui
