/*
 * Lays two persons side by side so that a pair can be judged, under a heading and the two buttons
 * that settle it. The view changes nothing itself: each button sends a message carrying the pair's
 * ids, and the cards are built from the tree with the same person view that the add-relative
 * screen uses. The pair keeps one order throughout, `keep` before `drop`, in the messages as in
 * the cards.
 */
#include <string>
#include <utility>

#include "gui/app/screens/compare.hpp"
#include "gui/app/ui_msg.hpp"
#include "gui/detail_view/person_view.hpp"
#include "gui/detail_view/relatives.hpp"
#include "gui/kit/helpers.hpp"
#include "gui/kit/styles.hpp"
#include "gui/views/screens/person_screens.hpp"
#include "i18n/locale.hpp"
#include "i18n/text_args.hpp"
#include "tk/widgets.hpp"

namespace corvane::ui {

namespace {

// The name comes from the tree by id and stands over the person view, which is called without
// labels here. Filling both directions lets the two cards share the row evenly.
tk::Element compare_card(const FamilyTree& tree, const std::string& id, const std::filesystem::path& vault_root,
                         const VaultDashboard& dashboard) {
  tk::Element name = tk::element(sized_text(person_label_in_tree(tree, id), 17)
                                     .font(tk::Font::named("Inter", tk::Weight::Semibold)));
  return tk::element(tk::container(tk::column({std::move(name), person_detail_view(tree, id, vault_root, dashboard)})
                                       .spacing(6)
                                       .width(tk::fill())
                                       .height(tk::fill()))
                         .padding(12)
                         .width(tk::fill())
                         .height(tk::fill())
                         .style(card_style));
}

}  // namespace

tk::Element compare_screen_view(const CompareScreen& screen, const FamilyTree& tree,
                                const std::filesystem::path& vault_root, const VaultDashboard& dashboard) {
  // A pair without a score gets the manual title and no score line.
  tk::Column head = tk::column({tk::element(sized_text(lookup_text(screen.score ? "compare.title" : "compare.title_manual"), 20)
                                                .font(tk::Font::named("Inter", tk::Weight::Semibold)))})
                        .spacing(4);
  if (screen.score) {
    std::string line = lookup_text_with_args("compare.score", {{"score", std::to_string(*screen.score)}});
    // The bytes are the UTF-8 middle dot. The reason follows the score on one line and is left
    // out, dot included, when empty; without a score it isn't shown at all.
    if (!screen.reason.empty()) line += " \xC2\xB7 " + screen.reason;
    head.push(sized_text(std::move(line), 13).style(muted_text_style));
  }
  // Both messages name `keep` first and `drop` second. Swapping them here would turn round which
  // person the merge is told to keep.
  tk::Row buttons = tk::row({tk::element(tk::button(sized_text(lookup_text("duplicates.merge"), 13))
                                             .padding(tk::Padding(5, 12))
                                             .style(primary_pill_style)
                                             .on_press(msg(m::MergeDuplicate{screen.keep, screen.drop}))),
                             tk::element(tk::button(sized_text(lookup_text("duplicates.dismiss"), 13))
                                             .padding(tk::Padding(5, 12))
                                             .style(pill_button_style)
                                             .on_press(msg(m::DismissDuplicate{screen.keep, screen.drop})))})
                         .spacing(8);
  tk::Row cards = tk::row({compare_card(tree, screen.keep, vault_root, dashboard),
                           compare_card(tree, screen.drop, vault_root, dashboard)})
                      .spacing(12)
                      .width(tk::fill())
                      .height(tk::fill());
  return tk::element(tk::column({tk::element(std::move(head)), tk::element(std::move(buttons)), tk::element(std::move(cards))})
                         .spacing(10)
                         .padding(16)
                         .width(tk::fill())
                         .height(tk::fill()));
}

}  // namespace corvane::ui
