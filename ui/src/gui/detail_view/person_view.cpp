/*
 * Builds the scrolling page for one person, or a short card with a way back when the id is not in
 * the tree. The page puts the media strip first and the plain-mode inspector items below it, in a
 * single column. Two small button builders share one pill look, the second being the first with a
 * ready-made message.
 */
#include "gui/detail_view/person_view.hpp"

#include <utility>
#include <vector>

#include "gui/app/ui_msg.hpp"
#include "gui/detail_view/items.hpp"
#include "gui/detail_view/link.hpp"
#include "gui/detail_view/media.hpp"
#include "gui/kit/helpers.hpp"
#include "gui/kit/styles.hpp"
#include "i18n/locale.hpp"
#include "tk/widgets.hpp"

namespace corvane::ui {

tk::Element person_detail_view(const FamilyTree& tree, std::string_view person_id,
                               const std::filesystem::path& vault_root, const VaultDashboard& dashboard,
                               const PersonLabels* labels) {
  auto it = tree.persons.find(std::string(person_id));
  if (it == tree.persons.end()) return person_not_found_card();
  const Person& person = it->second;
  std::vector<tk::Element> children;
  // With false the portrait is kept and leads the strip. A person with no files to show adds
  // nothing, so the title comes first.
  if (std::optional<tk::Element> strip = person_media_strip(person.media, vault_root, false))
    children.push_back(std::move(*strip));
  const PersonLinkMaker link = go_to_detail_link;
  // Only the overload that takes a link accepts labels, and it keeps nothing, so every section is
  // rebuilt on each call.
  for (tk::Element& item : person_detail_items(tree, person, person_id, vault_root, link, dashboard, false, labels))
    children.push_back(std::move(item));
  return tk::element(tk::scrollable(tk::column(std::move(children)).spacing(6).padding(12).width(tk::fill()))
                         .width(tk::fill())
                         .height(tk::fill()));
}

tk::Element person_not_found_card() {
  return tk::element(tk::column({tk::element(tk::text(lookup_text("msg.person_not_found"))),
                                 tk::element(tk::button(tk::text(lookup_text("action.back")))
                                                 .padding(tk::Padding(5, 10))
                                                 .style(pill_button_style)
                                                 .on_press(msg(m::InspectorBack{})))})
                         .spacing(8)
                         .padding(20));
}

tk::Button small_action_button(std::string label, Message message) {
  return tk::button(sized_text(std::move(label), 12))
      .padding(tk::Padding(3, 8))
      .style(pill_button_style)
      .on_press(msg(std::move(message)));
}

// The id is copied into the message, so the button may outlive the string behind person_id.
tk::Button add_relative_button(std::string_view person_id, std::string label, RelativeKind kind) {
  return small_action_button(std::move(label), m::AddRelativeTo{std::string(person_id), kind});
}

}  // namespace corvane::ui
