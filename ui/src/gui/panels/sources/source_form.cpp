#include "gui/panels/sources/source_form.hpp"

#include <iterator>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "gui/app/ui_msg.hpp"
#include "gui/edit/fields.hpp"
#include "gui/edit/widgets.hpp"
#include "gui/kit/form.hpp"
#include "gui/kit/helpers.hpp"
#include "gui/kit/icons.hpp"
#include "gui/kit/search.hpp"
#include "gui/panels/sources/source_page.hpp"
#include "i18n/locale.hpp"
#include "text.hpp"
#include "tk/widgets.hpp"

namespace corvane::ui {

namespace {

namespace fs = std::filesystem;

struct SourceFormRow {
  SourceFormField field;
  const char* label_key;
  std::string SourceEditorFields::* text;
};

// The form's rows, top to bottom.
constexpr SourceFormRow kSourceFormRows[] = {
    {SourceFormField::Title, "sources.field.title", &SourceEditorFields::title},
    {SourceFormField::Author, "sources.field.author", &SourceEditorFields::author},
    {SourceFormField::Publication, "sources.field.publication", &SourceEditorFields::publication},
    {SourceFormField::Abbreviation, "sources.field.abbreviation", &SourceEditorFields::abbreviation},
    {SourceFormField::Category, "sources.field.category", &SourceEditorFields::category},
    {SourceFormField::Repository, "sources.field.repository", &SourceEditorFields::repository},
    {SourceFormField::CallNumber, "sources.field.call_number", &SourceEditorFields::call_number},
    {SourceFormField::Url, "sources.field.url", &SourceEditorFields::url},
    {SourceFormField::Text, "sources.field.text", &SourceEditorFields::text},
    {SourceFormField::Notes, "sources.field.notes", &SourceEditorFields::notes},
};

constexpr ComboId kSourceCategoryCombo = combo_id(ComboTag::SourceCategory);

tk::TextInput source_form_input(const SourceFormRow& row, std::string placeholder, const std::string& value) {
  const SourceFormField field = row.field;
  return padded_text_input(std::move(placeholder), value)
      .id(fmt::format("source-{}", row.label_key + std::size("sources.field.") - 1))
      .on_input([field](std::string typed) { return msg(m::SourceField{field, std::move(typed)}); })
      .width(tk::fill());
}

tk::Element source_category_field(const SourceFormRow& row, const std::string& value,
                                  std::span<const std::string> categories, const std::optional<ComboId>& open) {
  std::vector<ComboOption> options;
  std::vector<ComboAction> foot;
  // Suggestions are ranked only while this combo is the open one.
  if (open && *open == kSourceCategoryCombo) {
    for (const RankedMatch& match : rank_search_matches(value, categories))
      options.push_back({m::SourceField{SourceFormField::Category, *match.label}, *match.label, match.exact});
    foot = vocab_quick_add_entries(VocabList::Categories, value, categories);
  }
  // The input keeps the plain look even when changed: only its label is marked.
  return combo_field(kSourceCategoryCombo, open,
                     source_form_input(row, lookup_text("placeholder.category"), value)
                         .style([](const tk::Theme& theme, tk::Status status) {
                           return field_look_style(theme, status, FieldLook::Plain);
                         }),
                     std::move(options), std::move(foot));
}

// What follows the path's last "/": the whole entry when it has none.
std::string source_media_file_name(const std::string& entry) {
  const std::size_t slash = entry.rfind('/');
  return slash == std::string::npos ? entry : entry.substr(slash + 1);
}

// A card's foot button, on a row that takes the card's whole width.
tk::Element source_foot_button(std::string label, Message message) {
  return tk::element(tk::row({tk::element(small_text_button(std::move(label), std::move(message))), tk::horizontal_space()}));
}

tk::Element source_form_photos(const SourceEditorFields& draft, const fs::path& vault_root) {
  std::vector<tk::Element> rows;
  for (std::size_t i = 0; i < draft.media.size(); ++i)
    rows.push_back(tk::element(tk::row({media_tile(vault_root, draft.media[i]),
                                        tk::element(sized_text(source_media_file_name(draft.media[i]), 12).width(tk::fill())),
                                        tk::element(close_x_button(m::SourceRemoveMedia{i}))})
                                   .spacing(4)
                                   .align_y(tk::Alignment::Center)));
  rows.push_back(source_foot_button(lookup_text("media.add"), m::SourceAddMedia{}));
  std::optional<std::uint64_t> count;
  if (!draft.media.empty()) count = draft.media.size();
  return icon_titled_card("camera", lookup_text("media.title"), count, std::move(rows));
}

}  // namespace

std::uint64_t source_form_change_count(const SourceEditorFields& draft,
                                       const std::optional<SourceEditorFields>& pristine) {
  if (!pristine) return 0;
  std::uint64_t n = 0;
  for (const SourceFormRow& row : kSourceFormRows) n += draft.*row.text != (*pristine).*row.text ? 1 : 0;
  if (draft.media != pristine->media) ++n;
  return n;
}

tk::Element source_edit_form(const FamilyTree& tree, const SourceEditorFields& draft, const std::optional<SourceEditorFields>& pristine,
                             const fs::path& vault_root, const CitedByIndex& cited_by,
                             std::span<const std::string> categories, const std::optional<ComboId>& open_combo) {
  std::vector<tk::Element> fields;
  for (const SourceFormRow& row : kSourceFormRows) {
    const std::string& value = draft.*row.text;
    const bool changed = pristine && value != (*pristine).*row.text;
    tk::Element input = row.field == SourceFormField::Category
                            ? source_category_field(row, value, categories, open_combo)
                            : tk::element(source_form_input(row, std::string(), value)
                                              .style([changed](const tk::Theme& theme, tk::Status status) {
                                                return field_look_style(theme, status,
                                                                        changed ? FieldLook::Changed : FieldLook::Plain);
                                              }));
    fields.push_back(labelled_field(lookup_text(row.label_key), changed, std::nullopt, std::move(input)));
  }
  std::vector<tk::Element> body;
  body.push_back(icon_titled_card("sources", lookup_text("section.details"), std::nullopt, std::move(fields)));
  body.push_back(source_form_photos(draft, vault_root));
  if (!text::is_blank(draft.id)) body.push_back(cited_by_card(tree, draft.id, cited_by));

  const bool titled = !text::is_blank(draft.title);
  FormActions actions;
  actions.cancel_label = lookup_text("action.cancel");
  actions.cancel = m::CancelSourceEdit{};
  actions.save_label = lookup_text("action.save");
  if (titled) actions.save = Message(m::SaveSource{});
  actions.change_count = source_form_change_count(draft, pristine);
  if (!titled) actions.note = lookup_text("sources.needs_title");
  return panel_page_frame(lookup_text("sources.edit"), std::move(body), std::move(actions));
}

}  // namespace corvane::ui
