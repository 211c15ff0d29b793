/*
 * Offers the ways data enters and leaves the vault as up to three cards: import, export and family
 * site. The product profile decides what exists, so a card is left out when the profile has no
 * importer, no exporter or no site export. The builders only read the context; a click, choice or
 * keystroke becomes a message, and the new state shows when the cards are built again. The pending
 * question passed in as `ask` concerns the import rows alone, while the export card also reads the
 * scope, person and search text held by the App.
 */
#include "gui/settings/data.hpp"

#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "exporter/exporters.hpp"
#include "gui/app/app.hpp"
#include "gui/app/profile.hpp"
#include "gui/app/ui_msg.hpp"
#include "gui/kit/form.hpp"
#include "gui/kit/helpers.hpp"
#include "gui/kit/icons.hpp"
#include "gui/kit/search.hpp"
#include "gui/kit/styles.hpp"
#include "gui/kit/text_helpers.hpp"
#include "gui/settings/archive.hpp"
#include "gui/settings/cards.hpp"
#include "i18n/locale.hpp"
#include "i18n/text_args.hpp"
#include "importer/import_file.hpp"
#include "model/labels.hpp"
#include "text.hpp"
#include "tk/widgets.hpp"

namespace corvane::ui {

namespace {

// A label that fills the row, then the control, centred.
tk::Element data_label_row(std::string label, tk::Element control) {
  // The text sits in a column that fills the width, which pushes the control to the far end of the
  // row.
  return tk::element(tk::row({tk::element(tk::column({sized_text(std::move(label), 13)}).width(tk::fill())),
                              std::move(control)})
                         .spacing(12)
                         .width(tk::fill())
                         .align_y(tk::Alignment::Center));
}

// An importer's row: its long hint wraps in the room the button leaves.
tk::Element data_hint_row(std::string label, std::string hint, tk::Element control) {
  tk::Column left = tk::column({sized_text(std::move(label), 13), sized_text(std::move(hint), 12).style(muted_text_style)});
  left.spacing(2).width(tk::fill());
  return tk::element(tk::row({tk::element(std::move(left)), std::move(control)})
                         .spacing(12)
                         .width(tk::fill())
                         .align_y(tk::Alignment::Center));
}

// Each importer gets two rows, replacing first and merging second. Both ask import_confirmation
// with the same id and differ only in the flag, so a pending merge question takes the place of the
// merge row and leaves the replace row with its button.
std::optional<tk::Element> import_card(const std::optional<NestedOverlay>& ask, const ProductProfile& product) {
  const auto importers = product.import_actions();
  if (importers.empty()) return std::nullopt;
  std::vector<tk::Element> rows;
  for (const ImporterEntry& importer : importers) {
    if (auto asked = import_confirmation(ask, true, importer.id))
      rows.push_back(std::move(*asked));
    else
      rows.push_back(data_hint_row(lookup_text(importer.label_key),
                                  import_hint("settings.import_replace_hint", importer.extensions),
                                  settings_action_button(lookup_text("settings.pick_file"),
                                                         Message{m::OpenImport{importer.id}})));
    if (auto asked = import_confirmation(ask, false, importer.id)) {
      rows.push_back(std::move(*asked));
    } else {
      // The first listed extension names the format in the merge label: a list of "ged" and "gedz"
      // gives "GED". An importer without extensions gets an empty name, because front() must not
      // be called on an empty list.
      std::string fmt = importer.extensions.empty() ? std::string() : text::to_upper(importer.extensions.front());
      rows.push_back(data_hint_row(lookup_text_with_args("action.merge_format", {{"fmt", fmt}}),
                                  import_hint("settings.import_merge_hint", importer.extensions),
                                  settings_action_button(lookup_text("settings.pick_file"),
                                                         Message{m::OpenMergeImport{importer.id}})));
    }
  }
  return icon_titled_card("sources", lookup_text("settings.card_import"), std::nullopt, std::move(rows));
}

// Needs a context whose app and config are set, since both are dereferenced without a test. The
// tree may be null; then the chosen person cannot be named and the prompt is shown.
std::optional<tk::Element> export_card(const OverlayContext& context, const ProductProfile& product) {
  const auto exporters = product.export_actions();
  if (exporters.empty()) return std::nullopt;
  const App& app = *context.app;
  std::vector<std::string> scopes;
  // The position in this list doubles as the enum's number, both for the selected entry and in the
  // callback below. The scopes must therefore stand in ExportScope's numeric order, counted from
  // 0, or a choice would send a different scope from the one shown.
  for (ExportScope scope : {ExportScope::All, ExportScope::Descendants, ExportScope::Ancestors})
    scopes.push_back(export_scope_label(scope));
  std::vector<tk::Element> children{data_label_row(
      lookup_text("settings.export_scope"),
      tk::element(tk::pick_list(std::move(scopes), static_cast<std::size_t>(app.export_scope), [](std::size_t i) {
                    return msg(m::SetExportScope{static_cast<ExportScope>(i)});
                  }).text_size(13)))};
  // A branch needs a person to start from, so the search field and its matches appear for
  // descendants and ancestors but not for the whole tree.
  if (app.export_scope != ExportScope::All) {
    std::string label = lookup_text("settings.export_pick_person");
    if (app.export_person && context.tree) {
      // The stored id may name a person who is not in this tree; the label then stays the prompt
      // instead of a name.
      const auto it = context.tree->persons.find(*app.export_person);
      if (it != context.tree->persons.end()) label = format_person_name_global(it->second);
    }
    tk::TextInput search = padded_text_input(lookup_text("settings.founder_search"), app.export_person_search);
    search.size(13).width(tk::fixed(220)).on_input([](std::string t) { return msg(m::ExportPersonSearch{std::move(t)}); });
    children.push_back(settings_row(std::move(label), std::nullopt, tk::element(std::move(search))));
    // Blank input, including spaces alone, lists nobody. Trimming serves this test only: the
    // search itself receives the text as typed.
    if (!text::trim(app.export_person_search).empty()) {
      std::vector<ButtonItem> picks;
      for (const PersonListRow* row :
           first_rows_by_search(context.person_rows, app.export_person_search, kSettingsPersonMatches))
        picks.emplace_back(name_with_life_span(*row), Message{m::SetExportPerson{row->id}});
      children.push_back(pick_button_column(std::move(picks)));
    }
  }
  // An absent setting counts as on, so living people are left unmasked only after the box has been
  // unticked and false is stored.
  if (product.offers_living_privacy())
    children.push_back(settings_checkbox(lookup_text("settings.anonymize_living"),
                                         context.config->anonymize_living_on_export.value_or(true),
                                         [](bool on) { return Message{m::ToggleAnonymizeExport{on}}; }));
  // The profile's order matters here, because settings_button_row makes the first exporter the
  // primary button.
  std::vector<ButtonItem> buttons;
  for (const ExporterEntry& exporter : exporters)
    buttons.emplace_back(lookup_text(exporter.label_key), Message{m::ExportData{exporter.id}});
  children.push_back(settings_button_row(std::move(buttons)));
  return icon_titled_card("research", lookup_text("settings.card_export"), std::nullopt, std::move(children));
}

std::optional<tk::Element> site_card(const AppConfig& config, const ProductProfile& product) {
  if (!product.offers_site_export()) return std::nullopt;
  // The capped value feeds both the label and the slider, so the two agree. Zero is worded as off
  // instead of being shown as a number.
  const std::uint32_t gens = site_tree_gens_shown(config);
  const std::string shown = gens == 0 ? lookup_text("settings.site_tree_gens_off") : fmt::format("{}", gens);
  tk::Element slider = tk::element(tk::slider(0, 3, static_cast<float>(gens), [](float v) {
                                     // Clamping comes first, as converting a negative float to an
                                     // unsigned integer is undefined. Adding 0.5 before the cast,
                                     // which cuts off the fraction, rounds to the nearest step:
                                     // 1.6 becomes 2.1 and then 2, and 3.0 becomes 3.5 and then 3.
                                     return msg(m::SetSiteTreeGens{static_cast<std::uint32_t>(std::clamp(v, 0.0f, 3.0f) + 0.5f)});
                                   })
                                       .step(1)
                                       .width(tk::fixed(220))
                                       .height(16));
  return icon_titled_card(
      "family_tree", lookup_text("settings.card_site"), std::nullopt,
      {data_label_row(lookup_text_with_args("settings.site_tree_gens", {{"gens", shown}}), std::move(slider)),
       settings_action_button(lookup_text("action.export_site"), Message{m::ExportSite{}})});
}

}  // namespace

// A stored 0 is kept, since value_or replaces an absent value only. A stored 9 gives 3, which
// keeps the result within the slider's range.
std::uint32_t site_tree_gens_shown(const AppConfig& config) { return std::min<std::uint32_t>(config.site_tree_gens.value_or(2), 3); }

std::vector<tk::Element> import_export_section_cards(const std::optional<NestedOverlay>& ask,
                                                     const OverlayContext& context) {
  std::vector<tk::Element> cards;
  // The app must be set, but its profile may be null; the section is then empty. Testing it here
  // lets the card builders take the profile by reference.
  const ProductProfile* product = context.app->profile.get();
  if (!product) return cards;
  if (auto card = import_card(ask, *product)) cards.push_back(std::move(*card));
  if (auto card = export_card(context, *product)) cards.push_back(std::move(*card));
  if (auto card = site_card(*context.config, *product)) cards.push_back(std::move(*card));
  return cards;
}

}  // namespace corvane::ui
