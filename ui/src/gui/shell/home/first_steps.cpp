/*
 * Builds the start page for someone without a vault: a card for importing, one for starting from
 * scratch and one for the demo. first_steps_input gathers what the product profile offers into
 * plain data, first_steps_view turns that data into cards for a given size, and first_steps_page
 * adds the backdrop, heading and site links. The page body is a callback that receives the
 * available size, so it owns its data and can be run again at another width. A picked migration
 * source comes in as a parameter; the chips only send a message.
 */
#include "gui/shell/home/first_steps.hpp"

#include <mutex>
#include <set>

#include "app_identity.hpp"
#include "gui/app/ui_msg.hpp"
#include "gui/kit/helpers.hpp"
#include "gui/kit/styles.hpp"
#include "gui/kit/text_helpers.hpp"
#include "gui/shell/home/art.hpp"
#include "i18n/locale.hpp"
#include "tk/widgets.hpp"

namespace corvane::ui {

namespace {

// Three cards of 300 with two gaps of 20 take 940, so a row at this width still has 80 to spare. A
// width of exactly 1020 already gets the row.
constexpr float kWideLayoutFrom = 1020;

// The messages of the first-steps chips carry ids of static storage, while
// the profile hands its migration sources out as fresh strings: each id is
// kept once for the process (a handful of names).
BuiltinId lasting_id(std::string_view id) {
  // The set is shared by all callers, hence the mutex. Its nodes do not move when others are
  // inserted and nothing is erased, so a stored string keeps its address for the run. The
  // transparent comparator lets the string_view be looked up without making a string first.
  static std::mutex lock;
  static std::set<std::string, std::less<>> ids;
  std::lock_guard guard(lock);
  auto found = ids.find(id);
  if (found == ids.end()) found = ids.emplace(id).first;
  return *found;
}

tk::Button primary_action(std::string label, Message message, bool primary) {
  auto button = tk::button(sized_text(std::move(label), 14)).padding(tk::Padding(6, 12)).on_press(msg(std::move(message)));
  // The flag picks only the look; with false, as for the demo, the same button is drawn as a plain
  // pill.
  if (primary) button.style(primary_pill_style);
  else button.style(pill_button_style);
  return button;
}

tk::Element import_card(const FirstStepsInput& input) {
  // Migration sources change the hint and add the chips with their steps; without them the card is
  // just its header and the import buttons.
  const bool with_sources = !input.migration_sources.empty();
  tk::Column column = first_steps_card_header(
      lookup_text("first_steps.import_title"),
      lookup_text(with_sources ? "first_steps.import_programs" : "first_steps.import_hint"));
  for (const auto& [id, label_key] : input.import_actions)
    column.push(primary_action(lookup_text(label_key), m::OpenImport{id}, true));
  if (with_sources) {
    column.push(sized_text(lookup_text("first_steps.where_to_click"), 12).style(muted_text_style));
    std::vector<tk::Element> chips;
    for (const MigrationSource& source : input.migration_sources) {
      // Captured by value, because the style function may run after this loop's variables are
      // gone. An empty picked_source equals no id, so then no chip is marked.
      const std::uint8_t selected = input.picked_source == source.id ? 1 : 0;
      chips.push_back(tk::element(
          tk::button(sized_text(lookup_text(source.title_key), 12))
              .padding(tk::Padding(3, 8))
              .style([selected](const tk::Theme& theme, tk::Status status) {
                return selectable_pill_style(theme, status, selected);
              })
              .on_press(msg(m::FirstStepsPick{lasting_id(source.id)}))));
    }
    column.push(tk::wrapping_row(std::move(chips)).spacing(4).line_spacing(4));
    // Points into the input's own list and is used only within this call. It stays null when
    // nothing is picked or the picked id is not among the sources, and then no steps appear.
    const MigrationSource* picked = nullptr;
    for (const MigrationSource& source : input.migration_sources)
      if (input.picked_source == source.id) picked = &source;
    if (picked) {
      tk::Column steps;
      steps.spacing(6);
      std::size_t n = 0;
      for (const std::string& key : picked->step_keys) {
        // Counting up before printing numbers the first step 1.
        steps.push(tk::row({sized_text(std::to_string(++n), 13)
                                .font(tk::Font::named("Inter", tk::Weight::Semibold))
                                .style(primary_text_style),
                            sized_text(lookup_text(key), 13).width(tk::fill())})
                       .spacing(8));
      }
      if (picked->bundle_note_key)
        steps.push(sized_text(lookup_text(*picked->bundle_note_key), 12).style(muted_text_style));
      // The guide link belongs to the steps, so it appears only once a source has been picked.
      if (input.migration_guide_url)
        steps.push(site_link_button(lookup_text("first_steps.more_on_site"), *input.migration_guide_url));
      column.push(std::move(steps));
    }
  }
  return first_steps_card(std::move(column));
}

}  // namespace

FirstStepsInput first_steps_input(const ProductProfile& profile, std::optional<std::string> picked_source) {
  FirstStepsInput input;
  for (const ImporterEntry& entry : profile.import_actions()) input.import_actions.emplace_back(entry.id, entry.label_key);
  input.migration_sources = profile.migration_sources();
  input.picked_source = std::move(picked_source);
  // The demo is offered only when the profile carries sample bytes; an empty sample leaves the
  // card out.
  input.demo_available = !profile.sample_gedcom().file_bytes.empty();
  // The address stays unset when the product names no guide page or when no full address can be
  // made from its path.
  if (const auto& path = app_identity().migration_guide_page_path) input.migration_guide_url = site_page_url(*path);
  return input;
}

tk::Column first_steps_card_header(std::string title, std::string hint) {
  return tk::column({sized_text(std::move(title), 15).font(tk::Font::named("Inter", tk::Weight::Semibold)),
                     sized_text(std::move(hint), 13).style(muted_text_style)})
      .spacing(6);
}

tk::Element first_steps_card(tk::Column column) {
  // This replaces the spacing of 6 that first_steps_card_header set, as callers push onto the
  // header's own column: title, hint and buttons all end up 12 apart.
  column.spacing(12);
  return tk::element(tk::container(std::move(column)).width(tk::fixed(300)).padding(12).style(card_style));
}

tk::Button site_link_button(std::string label, std::string url) {
  return tk::button(sized_text(std::move(label), 12))
      .padding(tk::Padding(2, 6))
      .style(link_button_style)
      .on_press(msg(m::OpenUrl{std::move(url)}));
}

// The scratch card does not depend on the input, so the page has at least one card. With imports
// and a demo the order is import, scratch, demo.
tk::Element first_steps_view(const FirstStepsInput& input, tk::Size available) {
  std::vector<tk::Element> cards;
  if (!input.import_actions.empty()) cards.push_back(import_card(input));
  {
    tk::Column column = first_steps_card_header(lookup_text("first_steps.scratch_title"),
                                                lookup_text("first_steps.scratch_hint"));
    column.push(primary_action(lookup_text("first_steps.add_yourself"), m::NewPerson{}, true));
    cards.push_back(first_steps_card(std::move(column)));
  }
  if (input.demo_available) {
    tk::Column column =
        first_steps_card_header(lookup_text("first_steps.demo_title"), lookup_text("first_steps.demo_hint"));
    column.push(primary_action(lookup_text("first_steps.open_demo"), m::OpenDemoVault{}, false));
    cards.push_back(first_steps_card(std::move(column)));
  }
  // In a row the cards align at the top, because opening a source's steps makes the import card
  // taller than its neighbours.
  tk::Element laid_out =
      available.width < kWideLayoutFrom
          ? tk::element(tk::column(std::move(cards)).spacing(14).align_x(tk::Alignment::Center))
          : tk::element(tk::row(std::move(cards)).spacing(20).align_y(tk::Alignment::Start));
  return tk::element(tk::container(std::move(laid_out))
                         .width(tk::fill())
                         .align_x(tk::Alignment::Center)
                         .align_y(tk::Alignment::Start)
                         .style(tk::style::transparent));
}

tk::Element first_steps_page(const ProductProfile& profile, bool dark, std::optional<std::string> picked_source) {
  FirstStepsInput input = first_steps_input(profile, std::move(picked_source));
  // Links only where the product has a page: without a site address they
  // would lead nowhere.
  std::vector<std::pair<std::string, std::string>> links;  // label, address
  const AppIdentity& identity = app_identity();
  // A path that yields no address adds nothing, so the row below holds only links that lead
  // somewhere.
  auto link = [&links](std::string_view key, const std::string& path) {
    if (auto url = site_page_url(path)) links.emplace_back(lookup_text(key), std::move(*url));
  };
  if (identity.getting_started_page_path) link("first_steps.guide", *identity.getting_started_page_path);
  if (identity.docs_page_path) link("first_steps.guides", *identity.docs_page_path);
  link("first_steps.contact", "/contact/");

  // The handles live for the run: the page keeps a pointer, not a copy.
  const std::optional<LogoHandles>* logos = &shell_logo_handles(profile);
  // The callback runs after this function has returned, so it owns the input and the links. It
  // must not move them out, since each new size builds the page from them again.
  auto page = [input = std::move(input), links = std::move(links), logos, dark](tk::Size available) {
    tk::Column head;
    head.spacing(14).align_x(tk::Alignment::Center);
    if (*logos) head.push(tk::image(dark ? (*logos)->dark : (*logos)->light).width(tk::fixed(150)));
    head.push(sized_text(lookup_text("first_steps.title"), 30).font(tk::Font::named("Fraunces", tk::Weight::Semibold)));
    head.push(accent_bar());
    tk::Column column;
    column.spacing(20).width(tk::fill()).align_x(tk::Alignment::Center);
    column.push(std::move(head));
    column.push(first_steps_view(input, available));
    if (!links.empty()) {
      std::vector<tk::Element> row;
      for (const auto& [label, url] : links) row.push_back(tk::element(site_link_button(label, url)));
      column.push(tk::row(std::move(row)).spacing(8).align_y(tk::Alignment::Center));
    }
    // Shrinking to the content lets the container centre a short page, while a page taller than
    // the window scrolls.
    return tk::element(tk::container(tk::scrollable(std::move(column)).width(tk::shrink()).height(tk::shrink()))
                           .width(tk::fill())
                           .height(tk::fill())
                           .center());
  };
  // The backdrop comes first in the stack, so it lies beneath the page.
  return tk::element(tk::stack({home_backdrop(dark), tk::responsive(std::move(page))}));
}

}  // namespace corvane::ui
