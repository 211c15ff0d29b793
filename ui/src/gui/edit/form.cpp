#include "gui/edit/form.hpp"

#include <memory>
#include <utility>
#include <vector>

#include "edit/draft.hpp"
#include "gui/app/edit_state.hpp"
#include "gui/app/profile.hpp"
#include "gui/app/ui_msg.hpp"
#include "gui/detail_view/header.hpp"
#include "gui/detail_view/media.hpp"
#include "gui/edit/identity.hpp"
#include "gui/edit/life.hpp"
#include "gui/edit/sections.hpp"
#include "gui/edit/widgets.hpp"
#include "gui/kit/form.hpp"
#include "gui/kit/form_styles.hpp"
#include "gui/kit/helpers.hpp"
#include "gui/kit/styles.hpp"
#include "gui/state/edit_states.hpp"
#include "i18n/locale.hpp"
#include "model/records.hpp"
#include "tk/widgets.hpp"

namespace corvane::ui {

namespace {

namespace fs = std::filesystem;

tk::Element column_of(std::vector<tk::Element> items, float spacing) {
  return tk::element(tk::column(std::move(items)).spacing(spacing).width(tk::fill()));
}

// Sections 2 and 3 hold the family and events editors; until they are drawn
// a section shows its counts, change counts and summary over an empty body.
tk::Element pending_body() { return tk::element(tk::column({})); }

tk::Element notes_section_body(const EditState& state) {
  return tk::element(tk::text_editor(state.notes_editor)
                         .height(tk::fixed(100))
                         .style(notes_editor_style)
                         .on_action([](tk::editor::Action action) {
                           return msg(m::EditNotesAction{std::make_shared<const tk::editor::Action>(std::move(action))});
                         }));
}

tk::Element meta_section_body() {
  std::vector<tk::Element> parts;
  parts.push_back(form_subheading("section.attributes"));
  parts.push_back(thin_divider());
  parts.push_back(form_subheading("field.tags"));
  parts.push_back(thin_divider());
  parts.push_back(form_subheading("section.properties"));
  return column_of(std::move(parts), 8);
}

std::uint64_t family_count(const PersonDraft& d) {
  std::uint64_t parents = 0;
  for (const ParentCoupleDraft& couple : d.parent_couples) parents += couple.partners.size();
  return parents + d.unions.size() + d.children.size() + d.relation_rows.size();
}

// The count beside a title, only when above 0.
std::optional<std::uint64_t> shown_count(std::uint64_t n) {
  if (n == 0) return std::nullopt;
  return n;
}

tk::Element header_row(const std::set<std::uint8_t>& collapsed) {
  bool any_collapsed = false;
  for (std::uint8_t code = 0; code < kEditSectionCount; ++code) any_collapsed = any_collapsed || collapsed.contains(code);
  tk::Button all = tk::button(sized_text(lookup_text(any_collapsed ? "form.expand_all" : "form.collapse_all"), 12))
                       .padding(tk::Padding(3, 8))
                       .style(pill_button_style)
                       .on_press(msg(m::EditSetAllSections{any_collapsed}));
  return tk::element(tk::row({tk::element(sized_text(lookup_text("title.edit_person"), 24)),
                              tk::element(tk::Space(tk::fill(), tk::shrink())), tk::element(std::move(all))})
                         .spacing(8)
                         .align_y(tk::Alignment::Center));
}

// A person the edit creates: its patch removes the person when written back
// (the graph holds only a placeholder, so there is nothing to preview).
bool creates_person(const EditState& state, std::string_view id) {
  if (!state.graph_patch) return false;
  for (const auto& [patched, record] : state.graph_patch->persons)
    if (patched == id && !record) return true;
  return false;
}

}  // namespace

tk::Element photos_section_body(std::span<const std::string> media, const fs::path& vault_root) {
  std::vector<tk::Element> rows;
  const std::optional<fs::path> real_root = media.empty() ? std::nullopt : vault_real_root(vault_root);
  const std::optional<std::string> portrait = media.empty() ? std::nullopt : vault_portrait_entry(vault_root, media);
  for (Index i = 0; i < media.size(); ++i) {
    const std::string& entry = media[i];
    std::vector<tk::Element> row;
    row.push_back(media_tile(vault_root, entry));
    const std::size_t slash = entry.rfind('/');
    row.push_back(tk::element(
        sized_text(slash == std::string::npos ? entry : entry.substr(slash + 1), 12).width(tk::fill())));
    if (portrait && *portrait == entry) {
      row.push_back(tk::element(sized_text(lookup_text("media.primary"), 11).style(muted_text_style)));
    } else if (path_extension_in(entry, IMAGE_EXTENSIONS) && vault_media_file(vault_root, real_root, entry)) {
      row.push_back(tk::element(tk::button(sized_text(lookup_text("media.set_primary"), 12))
                                    .padding(tk::Padding(2, 6))
                                    .style(ghost_button_style)
                                    .on_press(msg(m::SetPrimaryMedia{i}))));
    }
    row.push_back(tk::element(close_x_button(m::RemoveMedia{i})));
    rows.push_back(tk::element(tk::row(std::move(row)).spacing(4).align_y(tk::Alignment::Center).width(tk::fill())));
  }
  rows.push_back(tk::element(small_text_button(lookup_text("media.add"), m::AddMediaToPerson{})));
  return column_of(std::move(rows), 6);
}

tk::Element person_edit_form_view(const EditFormInputs& in) {
  const EditState& state = *in.state;
  const PersonDraft& draft = state.draft;
  const PersonFieldDiff& diff = *in.diff;
  const std::set<std::uint8_t>& collapsed = state.sections;
  static const fs::path kNoRoot;
  const fs::path& root = in.vault_root ? *in.vault_root : kNoRoot;
  auto open = [&collapsed](FormSection s) { return !collapsed.contains(static_cast<std::uint8_t>(s)); };

  std::optional<Message> save;
  if (!in.save_needs_name) save = Message(m::Save{});

  std::vector<tk::Element> items;
  items.push_back(header_row(collapsed));
  if (in.tree && !creates_person(state, in.note_id)) {
    auto stored = in.tree->persons.find(std::string(in.note_id));
    if (stored != in.tree->persons.end())
      items.push_back(person_header_card(draft.apply(stored->second), root, 1.0f));
  }

  // A collapsed section's body is never looked at: it is not built.
  auto body_of = [&](FormSection s, auto build) { return open(s) ? build() : pending_body(); };
  const bool birth_surname_first = in.profile ? in.profile->flag_a() : true;
  const DateYearFn parse_year = in.profile ? in.profile->date_parser_fn() : nullptr;

  items.push_back(edit_form_section(collapsed, diff, FormSection::Identity, std::nullopt, {},
                                    body_of(FormSection::Identity, [&] {
                                      return column_of(identity_section_body(draft, diff, birth_surname_first), 8);
                                    })));
  items.push_back(edit_form_section(collapsed, diff, FormSection::Life, std::nullopt, {},
                                    body_of(FormSection::Life, [&] {
                                      return column_of(
                                          life_section_body(draft, diff, in.open_combo, in.place_names, parse_year), 8);
                                    })));
  items.push_back(edit_form_section(
      collapsed, diff, FormSection::Family, shown_count(family_count(draft)),
      [&]() -> std::optional<std::string> {
        if (!in.tree) return std::nullopt;
        return family_section_summary(draft, *in.tree);
      },
      pending_body()));
  items.push_back(edit_form_section(collapsed, diff, FormSection::Events, shown_count(draft.event_rows.size()),
                                    [&] { return events_section_summary(draft); }, pending_body()));
  items.push_back(edit_form_section(
      collapsed, diff, FormSection::Sources,
      shown_count(draft.birth_citations.size() + draft.death_citations.size() + draft.citations.size()),
      [&] { return sources_section_summary(draft); },
      body_of(FormSection::Sources, [&] { return sources_section_body(draft, in.citation_lists, in.open_combo); })));
  items.push_back(edit_form_section(collapsed, diff, FormSection::Media, shown_count(draft.media.size()), {},
                                    body_of(FormSection::Media, [&] { return photos_section_body(draft.media, root); })));
  items.push_back(edit_form_section(collapsed, diff, FormSection::Notes, std::nullopt,
                                    [&] { return notes_section_summary(draft); },
                                    body_of(FormSection::Notes, [&] { return notes_section_body(state); })));
  const std::uint64_t meta = draft.attribute_rows.size() + draft.tags.size() + draft.custom_rows.size();
  items.push_back(edit_form_section(collapsed, diff, FormSection::Meta, shown_count(meta),
                                    [&] { return meta_section_summary(draft); },
                                    body_of(FormSection::Meta, [] { return meta_section_body(); })));

  tk::Element scroll = tk::element(tk::scrollable(tk::column(std::move(items)).spacing(8).padding(20).width(tk::fill()))
                                       .id("edit-scroll-" + std::string(in.note_id))
                                       .width(tk::fill())
                                       .height(tk::fill())
                                       .bar_width(10)
                                       .scroller_width(10));
  std::optional<std::string> hint;
  if (in.save_needs_name) hint = lookup_text("edit.save_needs_name");
  tk::Element footer = tk::element(tk::container(form_action_bar(lookup_text("action.cancel"), m::CancelEdit{},
                                                                 lookup_text("action.save"), std::move(save),
                                                                 diff.total(), std::move(hint)))
                                       .padding(tk::Padding(0, 20)));
  return tk::element(tk::column({std::move(scroll), std::move(footer)}).spacing(8).height(tk::fill()));
}

}  // namespace corvane::ui
