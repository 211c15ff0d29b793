/*
 * Lays out the main window: the rails with their buttons, the side panels' cards, the content
 * between them, and the context menu or overlay on top. shell_frame_view takes one input, builds
 * the rails and then a card for each slot that shown_panel_openness reports as shown. The same
 * function feeds the tooltip room in panel_rail, so tooltips and cards agree on what is on screen.
 * Nothing is changed here: presses and drags leave as messages, and the next input brings their
 * effect.
 */
#include "gui/shell/frame/frame.hpp"

#include <array>
#include <string_view>
#include <utility>

#include "gui/app/ui_msg.hpp"
#include "gui/app/settings_msg.hpp"
#include "gui/kit/at_cursor.hpp"
#include "gui/kit/helpers.hpp"
#include "gui/kit/panel.hpp"
#include "gui/kit/styles.hpp"
#include "gui/kit/text_helpers.hpp"
#include "gui/shell/panels/host.hpp"
#include "gui/state/panels.hpp"
#include "gui/views/tree/partners.hpp"
#include "i18n/locale.hpp"
#include "model/records.hpp"
#include "tk/widgets.hpp"

namespace corvane::ui {

namespace {

// Bounds the kind codes that kind_of accepts and sizes kRailEntries, which is indexed by those
// codes.
constexpr std::size_t kPanelKinds = 12;
// The rails' width and the panel grip's, as the frame lays them out.
constexpr float kRailWidth = 52;
// Used both to draw the grip and to work out the tooltip room, so the two stay in step.
constexpr float kGripWidth = 10;
// The space between a rail tooltip and what it keeps clear of.
constexpr float kTipGap = 4;
// A sampled animation at or below this openness hides a closing card.
constexpr float kHiddenOpenness = 0.005f;

// The rail entry of each panel kind, in PanelId order.
struct PanelRailEntry {
  std::string_view icon;
  ShortcutAction action;
};
// Looked up by the kind's number, so an entry out of order gives a panel another's icon and
// shortcut. A missing entry would still compile and leave an empty icon name.
constexpr std::array<PanelRailEntry, kPanelKinds> kRailEntries = {{
    {"people", ShortcutAction::TogglePeople},
    {"inspector", ShortcutAction::ToggleInspector},
    {"filters", ShortcutAction::ToggleFilters},
    {"places", ShortcutAction::TogglePlaces},
    {"map_packs", ShortcutAction::ToggleMapPacks},
    {"map_editor", ShortcutAction::ToggleMapEditor},
    {"graph", ShortcutAction::ToggleGraphPanel},
    {"tree", ShortcutAction::ToggleTreePanel},
    {"health", ShortcutAction::ToggleHealth},
    {"sources", ShortcutAction::ToggleSources},
    {"research_log", ShortcutAction::ToggleResearchLog},
    {"anniversaries", ShortcutAction::ToggleAnniversaries},
}};

const std::vector<PanelSlot>& slots_of(const ShellFrameInput& input) {
  // Static, because the function returns a reference that must outlive the call when the input has
  // no panels.
  static const std::vector<PanelSlot> kNone;
  return input.panels ? *input.panels : kNone;
}

// Slots hold a kind code; only the twelve kinds are panels.
std::optional<PanelId> kind_of(const PanelSlot& slot) {
  if (slot.kind >= kPanelKinds) return std::nullopt;
  return static_cast<PanelId>(slot.kind);
}

bool settings_shown(const ShellFrameInput& input) {
  return input.overlay && std::holds_alternative<SettingsOverlay>(*input.overlay);
}

template <class... Kinds>
bool view_is(const std::optional<ViewKind>& view) {
  // True when the view holds one of the listed kinds; with no view it is false.
  return view && (std::holds_alternative<Kinds>(*view) || ...);
}

// The small dot at a rail button's top right corner.
tk::Element with_dot(tk::Element button, bool primary) {
  tk::Element dot = tk::element(tk::container(tk::Space(tk::fixed(8), tk::fixed(8)))
                                    .width(tk::fixed(8))
                                    .height(tk::fixed(8))
                                    .style([primary](const tk::Theme& theme) { return rail_dot_style(theme, primary); }));
  // A container that fills the stack pushes the dot to the end and the top, 2 away from both
  // edges. The button comes first in the stack, so the dot is drawn over it.
  tk::Element corner = tk::element(tk::container(std::move(dot))
                                       .width(tk::fill())
                                       .height(tk::fill())
                                       .padding(2)
                                       .align_x(tk::Alignment::End)
                                       .align_y(tk::Alignment::Start));
  return tk::element(tk::stack({std::move(button), std::move(corner)}));
}

tk::Element rail_column(std::vector<tk::Element> entries) {
  return tk::element(tk::column(std::move(entries))
                         .width(tk::fixed(kRailWidth))
                         .height(tk::fill())
                         .padding(6)
                         .spacing(6)
                         .align_x(tk::Alignment::Center));
}

// The bodies that scroll themselves sit in the card as they are.
bool scrolls_itself(PanelId kind) {
  switch (kind) {
    case PanelId::People:
    case PanelId::Inspector:
    case PanelId::Places:
    case PanelId::Health:
    case PanelId::Sources:
    case PanelId::ResearchLog: return true;
    // A kind that is not listed gets its scroll bar from panel_body, under the id from
    // panel_scroll_id. Both ask this function, so they can't disagree on who scrolls.
    default: return false;
  }
}

tk::Element panel_body(PanelId kind, const ShellFrameInput& input) {
  // Without a host the card keeps its title and gets an empty body.
  tk::Element body = input.host ? side_panel_host_view(kind, *input.host) : tk::element(tk::column({}));
  if (scrolls_itself(kind)) {
    // Read before the body is moved into the container. A body that fills its width needs a
    // container that fills too; another one keeps its natural width.
    const tk::Length width = body->width().is_fill() ? tk::fill() : tk::shrink();
    return tk::element(tk::container(std::move(body)).width(width).height(tk::fill()));
  }
  // The right padding keeps the scroll bar off the body.
  return tk::element(tk::scrollable(tk::container(std::move(body)).padding(tk::Padding(0, 14, 0, 0)))
                         .id(*panel_scroll_id(kind))
                         .bar_width(10)
                         .scroller_width(10));
}

tk::Element grip(PanelId kind) {
  // The glyph is wider than the grip: centred on the grip, not started at its edge.
  tk::Element dots = tk::element(tk::container(sized_text("⋮", 17).width(tk::fill()).align_x(tk::Alignment::Center))
                                     .width(tk::fixed(kGripWidth))
                                     .height(tk::fill())
                                     .center()
                                     .style(grip_style));
  // The grip just starts the resize. While input.resizing is set, panel_drag_layer takes the moves
  // and the release, so the pointer may leave this narrow strip.
  return tk::element(tk::mouse_area(std::move(dots))
                         .on_press(msg(m::PanelResizeStart{kind}))
                         .interaction(tk::Interaction::ResizeHorizontal));
}

std::string person_name(const ShellFrameInput& input, const std::string& id) {
  // A missing family and an id not found among its persons both end in the text for an unknown
  // person.
  if (input.family)
    if (auto named = named_person_by_id(input.family->persons, id)) return std::move(named->second);
  return lookup_text("relation.unknown");
}

tk::Element menu_item(std::string_view key, Message message) {
  return tk::element(context_menu_item(lookup_text(key), std::move(message)));
}

tk::Element full_space() { return tk::element(tk::Space(tk::fill(), tk::fill())); }

}  // namespace

// Empty for the kinds that scroll themselves, as the frame makes no scrollable for them. For the
// rest the id depends on the kind alone, so it is the same on each build.
std::optional<std::string> panel_scroll_id(PanelId kind) {
  if (scrolls_itself(kind)) return std::nullopt;
  return "panel-scroll-" + std::string(enum_name(kind));
}

// Goes over the slots twice: each button needs the finished tooltip room, so the widths of all
// shown panels must be summed before the first button is made.
PanelRails panel_rail(const ShellFrameInput& input) {
  const std::vector<PanelSlot>& slots = slots_of(input);
  // A tooltip stands past the rails and the panels shown beside them, in
  // the main view: over an open panel it would hide what the user reads.
  RailTipRoom room{kRailWidth + kTipGap, kTipGap};
  bool right_rail = false;
  for (const PanelSlot& slot : slots) {
    const std::optional<PanelId> kind = kind_of(slot);
    if (!kind) continue;
    // Asks the kind's first slot, as the second loop does when it picks a rail. The extra room is
    // thus added exactly when a right rail gets drawn.
    right_rail = right_rail || find_panel(slots, *kind)->right;
    // Counts the width as animated, plus the full grip. A left panel 300 wide at openness 0.5 adds
    // 160, so room.left goes from 56 to 216.
    if (const std::optional<float> openness = shown_panel_openness(slot, input))
      (slot.right ? room.right : room.left) += slot.width * *openness + kGripWidth;
  }
  if (right_rail) room.right += kRailWidth;
  std::vector<tk::Element> left, right;
  for (const PanelSlot& slot : slots) {
    const std::optional<PanelId> kind = kind_of(slot);
    if (!kind) continue;
    // A kind listed twice is drawn as its first slot says.
    const PanelSlot& first = *find_panel(slots, *kind);
    const PanelRailEntry& entry = kRailEntries[static_cast<std::size_t>(*kind)];
    tk::Element button = rail_button(std::string(entry.icon), rail_button_label(panel_title_text(*kind), entry.action),
                                     m::TogglePanel{*kind}, first.open, first.right, room);
    // Edit states win: the inspector then gets the plain dot. Otherwise the primary dot marks a
    // view panel that the current view allows but that is closed.
    if (*kind == PanelId::Inspector && input.has_edit_states) {
      button = with_dot(std::move(button), false);
    } else if (is_view_panel(*kind) && panel_allowed_for_view(*kind, input.view_kind) && !first.open) {
      button = with_dot(std::move(button), true);
    }
    (first.right ? right : left).push_back(std::move(button));
  }
  // Takes the height left over and so pushes the settings button to the bottom of the rail.
  left.push_back(tk::element(tk::Space(tk::shrink(), tk::fill())));
  left.push_back(rail_button("settings",
                             rail_button_label(lookup_text("shell.settings"), ShortcutAction::ToggleSettings),
                             settings_message(SettingsMsg::Toggle{}), settings_shown(input), false, room));
  PanelRails rails{rail_column(std::move(left)), std::nullopt};
  // The right rail exists only when some panel sits there; otherwise the content reaches the
  // window's edge.
  if (!right.empty()) rails.right = rail_column(std::move(right));
  return rails;
}

// Gives the share of its width at which a slot's card is drawn, or nothing when no card is to be
// drawn. The slot's own open flag counts only after the view and a running animation have been
// asked.
std::optional<float> shown_panel_openness(const PanelSlot& slot, const ShellFrameInput& input) {
  const std::optional<PanelId> kind = kind_of(slot);
  if (!kind) return std::nullopt;
  // Comes before the animation, so a panel the new view does not allow goes at once instead of
  // closing step by step.
  if (is_view_panel(*kind) && !panel_allowed_for_view(*kind, input.view_kind)) return std::nullopt;
  if (auto it = input.panel_openness.find(*kind); it != input.panel_openness.end()) {
    // The cut-off is for closing cards: at 0.004 a closed slot is hidden, while an open one, just
    // starting to grow, still returns 0.004.
    if (it->second <= kHiddenOpenness && !slot.open) return std::nullopt;
    return it->second;
  }
  // With no animation for the kind, the card is either fully open or absent.
  if (slot.open) return 1.0f;
  return std::nullopt;
}

// The slot must hold a valid kind, since kind_of is dereferenced unchecked. shell_frame_view
// ensures this by calling it only after shown_panel_openness has returned a value.
tk::Element side_panel_card(const PanelSlot& slot, float openness, const ShellFrameInput& input) {
  const PanelId kind = *kind_of(slot);
  // The move button sends the panel to the side it is not on.
  const PanelSide other = slot.right ? PanelSide::Left : PanelSide::Right;
  tk::Row title = tk::row({sized_text(panel_title_text(kind), 17).font(tk::Font::named("Inter", tk::Weight::Bold)),
                           tk::horizontal_space(), glyph_button("⇄", m::MovePanel{kind, other}),
                           glyph_button("✕", m::TogglePanel{kind})});
  title.spacing(4).align_y(tk::Alignment::Center);
  tk::Element rule =
      tk::element(tk::container(tk::Space(tk::fill(), tk::fixed(1))).width(tk::fill()).style(weak_rule_style));
  tk::Element content =
      tk::element(tk::column({tk::element(std::move(title)), std::move(rule), panel_body(kind, input)})
                      .spacing(8)
                      .padding(12));
  // A card narrowed by its animation cuts its content off at its edge.
  tk::Element card = tk::element(tk::container(std::move(content))
                                     .width(tk::fixed(slot.width * openness))
                                     .height(tk::fill())
                                     .clip(true)
                                     .style([openness](const tk::Theme& theme) {
                                       return panel_card_style(theme, openness);
                                     }));
  // The grip stands on the card's inner edge, towards the content: left of a right-hand card,
  // right of a left-hand one. It keeps its full width while the card is animated.
  tk::Row row;
  row.height(tk::fill());
  if (slot.right) row.push(grip(kind)).push(std::move(card));
  else row.push(std::move(card)).push(grip(kind));
  return tk::element(std::move(row));
}

tk::Element panel_drag_layer() {
  // Opaque: no control beneath receives a press until the drag ends.
  return tk::element(tk::opaque(tk::mouse_area(full_space())
                                    .on_move([](tk::Point at) { return msg(resize_move_message(at)); })
                                    .on_release(msg(m::PanelResizeEnd{}))));
}

// Needs input.context_menu to be set; shell_frame_view checks that before the call.
tk::Element person_context_menu(const ShellFrameInput& input) {
  const std::string& id = input.context_menu->person;
  std::vector<tk::Element> items;
  items.push_back(tk::element(sized_text(person_name(input, id), 13)));
  items.push_back(menu_separator());
  // The inspector entry is offered on the map and the life story only.
  if (view_is<view::Map, view::LifeStory>(input.view_kind)) {
    items.push_back(menu_item("ctx.open_inspector", m::GoToDetail{id}));
    items.push_back(menu_separator());
  }
  // These three messages carry no person id, unlike the other entries, so whoever handles them
  // must know the menu's person from elsewhere.
  items.push_back(menu_item("ctx.add_parent", m::ContextAddParent{}));
  items.push_back(menu_item("ctx.add_child", m::ContextAddChild{}));
  items.push_back(menu_item("ctx.add_spouse", m::ContextAddSpouse{}));
  items.push_back(menu_separator());
  items.push_back(menu_item("action.compare_with", m::CompareWith{id}));
  // On the tree: which partner's union the tree follows, when there is a choice.
  if (view_is<view::Tree>(input.view_kind) && input.family) {
    // One entry for each partner, leading to the last family listed with that partner. Groups
    // without a partner or without families are left out. A person with families F1 and F2 by one
    // partner and F3 by another gets two entries, for F2 and F3.
    std::vector<std::pair<std::string, std::string>> partners;  // label, family id
    for (const PartnerGroup& group : partner_groups_of(*input.family, id))
      if (group.partner && !group.families.empty())
        partners.emplace_back(person_name(input, *group.partner), group.families.back()->id);
    // With one partner or none there is nothing to choose, so the caption is left out as well.
    if (partners.size() >= 2) {
      items.push_back(menu_separator());
      items.push_back(tk::element(sized_text(lookup_text("ctx.show_spouse"), 11)));
      for (auto& [label, family] : partners)
        items.push_back(tk::element(context_menu_item(std::move(label), m::TreeSetSpouse{id, std::move(family)})));
    }
  }
  items.push_back(menu_separator());
  items.push_back(menu_item("action.tree", m::GoToTree{id}));
  items.push_back(menu_item("action.graph", m::GoToPersonGraph{id}));
  items.push_back(menu_item("action.person_map", m::ShowPersonMap{id}));
  items.push_back(menu_item("action.life_story", m::ShowLifeStory{id}));
  items.push_back(menu_item("action.timeline", m::GoToTimeline{id}));
  tk::Element column = tk::element(tk::column(std::move(items)).width(tk::fixed(190)).spacing(2));
  // A press on the card's caption or separators must not reach the backdrop.
  return tk::element(tk::opaque(tk::container(std::move(column)).padding(4).style(menu_card_style)));
}

// Takes the input by value because the content element is moved out of it; the fields read after
// that are others.
tk::Element shell_frame_view(ShellFrameInput input) {
  // Built first, while the input is still whole.
  PanelRails rails = panel_rail(input);
  std::vector<tk::Element> left_cards, right_cards;
  for (const PanelSlot& slot : slots_of(input)) {
    const std::optional<float> openness = shown_panel_openness(slot, input);
    if (!openness) continue;
    (slot.right ? right_cards : left_cards).push_back(side_panel_card(slot, *openness, input));
  }

  tk::Row main;
  main.width(tk::fill()).height(tk::fill());
  // The order of the pushes is the order from left to right. Cards on the same side stand in slot
  // order, and the content takes the width they leave.
  main.push(std::move(rails.left));
  for (tk::Element& card : left_cards) main.push(std::move(card));
  main.push(tk::container(std::move(input.content)).width(tk::fill()).height(tk::fill()));
  for (tk::Element& card : right_cards) main.push(std::move(card));
  if (rails.right) main.push(std::move(*rails.right));

  tk::Element layer = tk::element(std::move(main));
  // The drag layer covers the rails, cards and content, but lies below the menu and overlay
  // layers.
  if (input.resizing) layer = tk::element(tk::stack({std::move(layer), panel_drag_layer()}));
  tk::Element base = tk::element(tk::column({std::move(layer)}).width(tk::fill()));
  // The window stays one stack of the same five layers whether a menu or an
  // overlay stands over it or not: the frame below keeps its place in the
  // tree, and with it every list's scroll position.
  auto nothing = [] { return tk::element(tk::Space(tk::Length::fixed(0), tk::Length::fixed(0))); };
  // Empty placeholders of zero size hold the four upper layers until a menu or an overlay replaces
  // them.
  tk::Element menu_backdrop = nothing(), menu_card = nothing(), overlay_backdrop = nothing(),
              overlay_holder = nothing();

  if (input.context_menu) {
    // The backdrop fills the window under the menu card, so a press beside the card closes the
    // menu.
    menu_backdrop = tk::element(tk::mouse_area(full_space()).on_press(msg(m::CloseContextMenu{})));
    menu_card = at_cursor_wrapper(person_context_menu(input), {input.context_menu->x, input.context_menu->y});
  }

  if (input.overlay) {
    OverlayBody shown = overlay_view(*input.overlay, input.family, input.overlay_inputs);
    overlay_backdrop = tk::element(
        tk::mouse_area(tk::container(full_space()).width(tk::fill()).height(tk::fill()).style(modal_backdrop_style))
            .on_press(msg(m::CloseModal{})));
    // A full-size body starts at the top, with 12 of padding above and below; a smaller one is
    // centred in the height.
    overlay_holder = tk::element(tk::container(std::move(shown.body))
                                         .width(tk::fill())
                                         .height(tk::fill())
                                         .padding(tk::Padding(12, 0))
                                         .center_x()
                                         .align_y(shown.full_size ? tk::Alignment::Start : tk::Alignment::Center));
  }
  // The modal_layer numbers below count these entries from 0: 2 is the menu card and 4 the
  // overlay's holder. Changing the order means changing them too. With both open the overlay,
  // being on top, keeps the focus.
  tk::Stack window = tk::stack({std::move(base), std::move(menu_backdrop), std::move(menu_card),
                                std::move(overlay_backdrop), std::move(overlay_holder)});
  // Tab stays inside the dialog or the menu shown: nothing under its
  // backdrop takes the focus.
  if (input.overlay) window.modal_layer(4);
  else if (input.context_menu) window.modal_layer(2);
  return tk::element(std::move(window));
}

}  // namespace corvane::ui
