/*
 * Builds the editable tag and custom property rows, each with suggestions drawn from the names the
 * vault already uses, and ranks those suggestions. The public row functions pass their items
 * through one shared loop, which folds the vault's list at most once and lets a keeper reuse rows
 * from earlier frames. Each row puts its index into its messages, so an edit, a removal or a
 * picked suggestion names the item it concerns. The add button is appended after the loop and is
 * built on every call.
 */
#include "gui/edit/meta.hpp"

#include <algorithm>
#include <functional>
#include <utility>

#include "edit/draft.hpp"
#include "gui/app/ui_msg.hpp"
#include "gui/kit/form.hpp"
#include "gui/kit/form_styles.hpp"
#include "gui/kit/helpers.hpp"
#include "gui/kit/search.hpp"
#include "gui/kit/styles.hpp"
#include "i18n/locale.hpp"
#include "text.hpp"
#include "tk/widgets.hpp"

namespace corvane::ui {

namespace {

using MetaPick = std::function<Message(std::string)>;

// The suggestion buttons under a tag or key input; none when nothing matches.
std::optional<tk::Element> meta_suggestion_row(std::string_view typed, const FoldedCandidates& candidates,
                                               const MetaPick& pick) {
  const std::vector<Suggestion> found = rank_suggestions(typed, candidates);
  if (found.empty()) return std::nullopt;
  std::vector<tk::Element> buttons;
  buttons.reserve(found.size());
  for (const Suggestion& s : found) {
    // `pick` takes its string by value, so the message owns its text and does not depend on the
    // suggestion's pointer into the candidates.
    tk::Button button = tk::button(sized_text(*s.text, 12)).padding(tk::Padding(2, 6)).on_press(msg(pick(*s.text)));
    // A candidate reported as exact is drawn as a switched-on pill, showing that the typed text
    // already names it.
    if (s.exact)
      button.style([](const tk::Theme& theme, tk::Status status) { return pill_toggle_style(theme, status, true); });
    else
      button.style(pill_button_style);
    buttons.push_back(tk::element(std::move(button)));
  }
  return tk::element(tk::row(std::move(buttons)).spacing(4));
}

tk::Element meta_row_with_suggestions(tk::Element inputs, std::optional<tk::Element> suggestions) {
  std::vector<tk::Element> parts;
  parts.push_back(std::move(inputs));
  if (suggestions) parts.push_back(std::move(*suggestions));
  return tk::element(tk::column(std::move(parts)).spacing(2).width(tk::fill()));
}

}  // namespace

// Folds the list for this one call. To rank several texts against the same list, fold it once and
// use the other overload, as the row builders do.
std::vector<Suggestion> rank_suggestions(std::string_view typed, std::span<const std::string> candidates) {
  return rank_suggestions(typed, FoldedCandidates(candidates));
}

// Returns at most kMaxSuggestions entries that point at the candidate strings instead of copying
// them, so the strings must outlive the result.
std::vector<Suggestion> rank_suggestions(std::string_view typed, const FoldedCandidates& folded) {
  const std::span<const std::string> candidates = folded.texts;
  std::vector<Suggestion> out;
  if (!text::trim(typed).empty()) {
    // The combo boxes' ranking, cut to the suggestions' length.
    for (const RankedMatch& match : rank_search_matches(typed, folded)) {
      // Tested before adding, so the result stops exactly at the limit and keeps the best-ranked
      // matches.
      if (out.size() == kMaxSuggestions) break;
      out.push_back({match.label, match.exact});
    }
    return out;
  }
  // A blank text matches every candidate alike; only a blank candidate, equal
  // to the trimmed text, goes first.
  for (const std::string& c : candidates)
    if (out.size() < kMaxSuggestions && text::trim(c).empty()) out.push_back({&c, false});
  // The second pass adds the non-blank candidates in list order. For a blank text and the list
  // "b", "", "a", the result is "", "b", "a" if the limit allows three; with room for two, "a" is
  // left out.
  for (const std::string& c : candidates) {
    if (out.size() == kMaxSuggestions) break;
    if (!text::trim(c).empty()) out.push_back({&c, false});
  }
  return out;
}

namespace {

// Typing and picking a suggestion send the same message, so a pick replaces the whole tag. A blank
// tag also gets suggestions, taken from the head of the vault's list.
tk::Element tag_row(Index i, const std::string& tag, const FoldedCandidates& vault_tags) {
  tk::Element input = tk::element(padded_text_input(lookup_text("placeholder.tag"), tag)
                                      .width(tk::fill())
                                      .on_input([i](std::string text) { return msg(m::EditTag{i, std::move(text)}); }));
  tk::Element line = tk::element(tk::row({std::move(input), tk::element(close_x_button(m::RemoveTag{i}))})
                                     .spacing(8)
                                     .align_y(tk::Alignment::Center));
  return meta_row_with_suggestions(
      std::move(line),
      meta_suggestion_row(tag, vault_tags, [i](std::string text) { return Message(m::EditTag{i, std::move(text)}); }));
}

// Only the key has suggestions; the value is free text. The inputs share their width 2 to 3, so
// 500 units would split into 200 and 300.
tk::Element property_row(Index i, const CustomFieldRow& p, const FoldedCandidates& vault_keys) {
  tk::Element key = tk::element(padded_text_input(lookup_text("placeholder.prop_key"), p.key)
                                    .width(tk::portion(2))
                                    .on_input([i](std::string text) { return msg(m::EditCustomKey{i, std::move(text)}); }));
  tk::Element value =
      tk::element(padded_text_input(lookup_text("placeholder.prop_value"), p.value)
                      .width(tk::portion(3))
                      .on_input([i](std::string text) { return msg(m::EditCustomValue{i, std::move(text)}); }));
  tk::Element line =
      tk::element(tk::row({std::move(key), std::move(value), tk::element(close_x_button(m::RemoveCustomProperty{i}))})
                      .spacing(8)
                      .align_y(tk::Alignment::Center));
  return meta_row_with_suggestions(std::move(line), meta_suggestion_row(p.key, vault_keys, [i](std::string k) {
                                     return Message(m::EditCustomKey{i, std::move(k)});
                                   }));
}

// Each row through `keep` when given; the vault's list is folded once, and
// only when some row is built.
template <class Row, class Build>
std::vector<tk::Element> meta_rows(std::span<const Row> items, std::span<const std::string> vault_list,
                                   const RowKeeper* keep, Build build_row) {
  std::optional<FoldedCandidates> folded;
  std::vector<tk::Element> rows;
  // The extra place is for the add button that both callers append.
  rows.reserve(items.size() + 1);
  for (Index i = 0; i < items.size(); ++i) {
    // Captures the loop's locals by reference, so a keeper must call it before returning or not at
    // all, and must not store it. If one of three rows has changed, it runs once and folds the
    // list once; if none has, the folding is skipped.
    const auto build = [&] {
      if (!folded) folded.emplace(vault_list);
      return build_row(i, items[i], *folded);
    };
    // A kept row still carries the index it was built with in its messages, so it fits only at
    // that same position.
    rows.push_back(keep ? (*keep)(i, build) : build());
  }
  return rows;
}

}  // namespace

std::vector<tk::Element> tag_rows(std::span<const std::string> tags, std::span<const std::string> vault_list,
                                  const RowKeeper* keep) {
  std::vector<tk::Element> rows = meta_rows(tags, vault_list, keep, tag_row);
  // Added outside the keeper, so an empty tag list still yields this one button.
  rows.push_back(tk::element(small_text_button(lookup_text("action.add_tag"), m::AddTag{})));
  return rows;
}

std::vector<tk::Element> property_rows(std::span<const CustomFieldRow> properties,
                                       std::span<const std::string> vault_list, const RowKeeper* keep) {
  // Indexes start at 0 here as they do for tags, so a keeper that stores rows by index alone
  // cannot serve both lists.
  std::vector<tk::Element> rows = meta_rows(properties, vault_list, keep, property_row);
  rows.push_back(tk::element(small_text_button(lookup_text("action.add_property"), m::AddCustomProperty{})));
  return rows;
}

}  // namespace corvane::ui
