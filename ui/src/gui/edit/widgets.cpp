/*
 * Builds small pieces of an edit form: chips, pill buttons, cards, labels, media tiles and the
 * extra actions under a vocabulary combo. The builders keep no state. The chip and the child-kind
 * button take a ready message from the caller and send it when pressed, while media tiles and
 * vocabulary actions make their own messages from the entry or the typed text.
 */
#include "gui/edit/widgets.hpp"

#include <algorithm>
#include <utility>

#include "files.hpp"
#include "gui/app/ui_msg.hpp"
#include "gui/detail_view/media.hpp"
#include "gui/kit/form_styles.hpp"
#include "gui/kit/helpers.hpp"
#include "gui/kit/styles.hpp"
#include "i18n/locale.hpp"
#include "i18n/text_args.hpp"
#include "model/records.hpp"
#include "text.hpp"
#include "tk/widgets.hpp"
#include "vault/media_store.hpp"

namespace corvane::ui {

namespace {

// Shared by picture tiles and button tiles, so both kinds line up when shown side by side.
constexpr float kMediaTileSize = 48;

// The words are the endings of text keys, not texts to show, so changing one breaks the lookup in
// child_kind_button.
std::string_view child_kind_word(ChildKind kind) {
  switch (kind) {
    case ChildKind::Adopted: return "adopted";
    case ChildKind::Step: return "step";
    case ChildKind::Foster: return "foster";
    case ChildKind::Birth: break;
  }
  return "birth";
}

}  // namespace

tk::Element removable_chip(std::string label, Message message) {
  tk::Button remove = tk::button(sized_text("\xC3\x97", 13).style(danger_text_style))
                          .padding(tk::Padding(2, 6))
                          .style(ghost_button_style)
                          .on_press(msg(std::move(message)));
  return tk::element(
      tk::container(tk::row({sized_text(std::move(label), 12), std::move(remove)}).spacing(2).align_y(tk::Alignment::Center))
          .padding(tk::Padding(3, 8))
          .style(chip_style));
}

tk::Element child_kind_button(ChildKind kind, bool on_child, Message message) {
  // `on_child` chooses between two sets of labels for the same kind: Step gives
  // "childkind.child_step" when true and "childkind.parents_step" when false.
  std::string key = std::string(on_child ? "childkind.child_" : "childkind.parents_") + std::string(child_kind_word(kind));
  return tk::element(tk::button(sized_text(lookup_text(key), 13))
                         .padding(tk::Padding(2, 8))
                         .style(pill_button_style)
                         .on_press(msg(std::move(message))));
}

tk::Element form_subcard(std::vector<tk::Element> elements) {
  return tk::element(tk::container(tk::column(std::move(elements)).spacing(6).width(tk::fill()))
                         .padding(12)
                         .width(tk::fill())
                         .style(form_subcard_style));
}

tk::Element form_subheading(std::string_view key) {
  return tk::element(sized_text(lookup_text(key), 12).font(tk::Font::named("Inter", tk::Weight::Semibold)));
}

tk::Element label_above_element(std::string label, tk::Element element) {
  return tk::element(tk::column({tk::element(sized_text(std::move(label), 13)), std::move(element)}).spacing(2));
}

tk::Element media_tile(const std::filesystem::path& vault_root, std::string_view entry) {
  const std::optional<std::filesystem::path> joined = join_vault_relative_path(vault_root, entry);
  // An entry that cannot be joined to the vault root, or whose extension is not a media one, is
  // shown as plain text with nothing to press. This comes first, so the branches below deal only
  // with known media types.
  if (!joined || !path_extension_in(entry, MEDIA_EXTENSIONS)) return tk::element(sized_text(std::string(entry), 12));
  if (path_extension_in(entry, IMAGE_EXTENSIONS)) {
    // Pictures follow the inspector's rule: only a file really inside the vault is drawn.
    if (!vault_media_file(vault_root, vault_real_root(vault_root), entry))
      return tk::element(sized_text(std::string(entry), 12));
    // Calls the overload that also takes a size, which draws the picture; this is not a recursive
    // call.
    return media_tile(vault_root, entry, kMediaTileSize);
  }
  const std::string_view after_dot = entry.substr(entry.find('.') + 1);
  return tk::element(tk::button(sized_text(text::to_upper(after_dot), 12))
                         .width(tk::fixed(kMediaTileSize))
                         .height(tk::fixed(kMediaTileSize))
                         .padding(tk::Padding(5, 10))
                         .style(pill_button_style)
                         .on_press(msg(m::OpenMedia{std::string(entry)})));
}

std::vector<ComboAction> vocab_quick_add_entries(VocabList list, std::string_view typed,
                                                 std::span<const std::string> known) {
  std::vector<ComboAction> entries;
  const std::string name(text::trim(typed));
  // The trimmed name is compared exactly with the known ones: typing " Baker " when "Baker" is
  // known offers nothing to add, while "baker" counts as new.
  if (!name.empty() && std::find(known.begin(), known.end(), name) == known.end()) {
    // ComboPick carries the message to deliver in a box; the inner message holds the trimmed name,
    // the same one shown in the label.
    entries.push_back({lookup_text_with_args("vocab.quick_add", {{"name", name}}),
                       m::ComboPick{Box<Message>(Message(m::VocabQuickAdd{list, name}))}});
  }
  // Added whatever was typed, and after the quick-add entry, so the result is never empty and the
  // way to the vocabulary stays last.
  entries.push_back({lookup_text("vocab.manage"), m::ComboPick{Box<Message>(Message(m::ShowVocabulary{list}))}});
  return entries;
}

}  // namespace corvane::ui
