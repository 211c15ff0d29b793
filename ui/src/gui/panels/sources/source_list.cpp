/*
 * Draws the sources panel's list: the header with its counts, the filters and the cards. The work
 * runs in three steps: an index folds and sorts every source once, a selection applies the search
 * and the filters to that index, and the body turns both into widgets. Positions in the index's
 * title order are the common currency: the recency order, the matches and the groups all refer to
 * sources by them. With a nonzero data revision the last index and the last selection are kept in
 * function statics, and the drawn rows are stored on the selection, so an unchanged list costs
 * little per frame. Index and selection point into the tree or into each other, so the tree has to
 * outlive the drawing.
 */
#include "gui/panels/sources/source_list.hpp"

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

#include "files.hpp"
#include "gui/app/app.hpp"
#include "gui/app/theme.hpp"
#include "gui/app/ui_msg.hpp"
#include "gui/detail_view/media.hpp"
#include "gui/kit/form.hpp"
#include "gui/kit/helpers.hpp"
#include "gui/kit/icons.hpp"
#include "gui/kit/panel.hpp"
#include "gui/kit/panel_page.hpp"
#include "gui/kit/styles.hpp"
#include "gui/panels/sources.hpp"
#include "gui/panels/sources/source_page.hpp"
#include "i18n/folding.hpp"
#include "i18n/locale.hpp"
#include "i18n/locale_generation.hpp"
#include "i18n/search_key.hpp"
#include "i18n/text_args.hpp"
#include "tk/widgets.hpp"
#include "vault/media_store.hpp"

namespace corvane::ui {

namespace {

namespace fs = std::filesystem;

// The group key for sources whose category or repository is blank. It is a constant because the
// groups hold views of their keys, not strings of their own.
constexpr std::string_view kSourceNoGroupKey = "\u2014";

tk::Text source_list_muted(std::string content, float size) {
  return sized_text(std::move(content), size).style(muted_text_style);
}

// The colour is given as a function of the theme, not fixed here. Rows kept between frames rely on
// this, as neither the theme nor the accent is part of what they are checked against.
tk::Text source_list_accent(std::string content, float size) {
  return sized_text(std::move(content), size).style([](const tk::Theme& theme) {
    return std::optional<tk::Color>(accent_text_style(theme));
  });
}

// The text trimmed; none when nothing is left or there was none.
std::optional<std::string> source_trimmed(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  return trimmed_nonempty(*text);
}

// A source missing from the index and one listed there with no citations both count as uncited.
bool source_is_uncited(const CitedByIndex& cited_by, const Source& source) {
  auto found = cited_by.find(std::string_view(source.id));
  return found == cited_by.end() || found->second.empty();
}

// Blank parts are left out together with their separator: category "Book", a blank author and
// repository "City Archive" give "Book · City Archive". With all three blank there is no line at
// all, so the card adds none.
std::optional<std::string> source_description_line(const Source& source) {
  std::string line;
  for (const std::optional<std::string>* part : {&source.category, &source.author, &source.repository}) {
    std::optional<std::string> kept = source_trimmed(*part);
    if (!kept) continue;
    if (!line.empty()) line += " \u00b7 ";
    line += *kept;
  }
  if (line.empty()) return std::nullopt;
  return line;
}

// The first image entry of the media list, joined to the vault; none when
// there is none or the join refuses it (later entries are not tried).
std::optional<fs::path> source_thumbnail_path(const Source& source, const fs::path& vault_root) {
  for (const std::string& entry : source.media)
    if (path_extension_in(entry, IMAGE_EXTENSIONS)) return join_vault_relative_path(vault_root, entry);
  return std::nullopt;
}

// A title of nothing but whitespace counts as blank too.
bool source_title_is_blank(const std::string& title) { return !trimmed_nonempty(title).has_value(); }

// A source with its folded title, folded once per draw.
struct FoldedSource {
  const Source* source;
  std::string folded;
};

// Less means that a is listed first. The newer file time wins, and a source with a time goes
// before one without. Equal times, two missing times or an empty time table leave the decision to
// the folded titles. The index sorts by the same rules but works on times it has looked up
// beforehand.
std::weak_ordering folded_source_recency(const FamilyTree& tree, const FoldedSource& a, const FoldedSource& b) {
  if (!tree.source_mtimes.empty()) {
    auto ta = tree.source_mtimes.find(a.source->id);
    auto tb = tree.source_mtimes.find(b.source->id);
    const bool has_a = ta != tree.source_mtimes.end(), has_b = tb != tree.source_mtimes.end();
    if (has_a && has_b && ta->second != tb->second)
      return ta->second > tb->second ? std::weak_ordering::less : std::weak_ordering::greater;
    if (has_a != has_b) return has_a ? std::weak_ordering::less : std::weak_ordering::greater;
  }
  return a.folded <=> b.folded;
}

// What the list reads of every source, folded and looked up once: for a
// given graph and cited-by index it never changes, so the window keeps one
// per data revision instead of folding 20,000 titles on every frame.
struct SourceListFacts {
  // Points at the tree's own record, so the facts are good only as long as that record stays where
  // it is.
  const Source* source;
  std::string folded;    // the title
  std::string haystack;  // what a search looks in: the title, then the author
  std::optional<std::string> category;    // trimmed
  std::optional<std::string> repository;  // trimmed
  bool uncited = false;
};
struct SourceListIndex {
  // Once sorted this must not be reordered, as the recency order and every selection store
  // positions into it.
  std::vector<SourceListFacts> by_title;  // stable in folded-title order
  std::vector<std::size_t> by_recency;    // positions in by_title, newest first
  std::size_t uncited_total = 0, no_media_total = 0;
  // A set, so the category chips come out sorted and without duplicates.
  std::set<std::string> all_categories;
  bool has_uncategorised = false;
};

// One pass gathers the facts and the totals, then the titles are sorted, and only then is the
// recency order built, since it consists of positions in the sorted list. The totals cover the
// whole tree, whatever filters are on.
SourceListIndex build_source_list_index(const FamilyTree& tree, const CitedByIndex& cited_by) {
  SourceListIndex index;
  index.by_title.reserve(tree.sources.size());
  for (const auto& [id, source] : tree.sources) {
    SourceListFacts facts{&source, strip_diacritics(source.title), {}, source_trimmed(source.category),
                          source_trimmed(source.repository), source_is_uncited(cited_by, source)};
    // The line break keeps a search word from matching across the two fields: with the folded
    // title "anna" and the folded author "bell", the word "nab" is not found.
    facts.haystack = facts.folded;
    if (source.author) facts.haystack.append("\n").append(strip_diacritics(*source.author));
    index.uncited_total += facts.uncited ? 1 : 0;
    index.no_media_total += source.media.empty() ? 1 : 0;
    // Categories are compared trimmed, so two spellings that differ only in surrounding spaces
    // share one chip.
    if (facts.category) index.all_categories.insert(*facts.category);
    else index.has_uncategorised = true;
    index.by_title.push_back(std::move(facts));
  }
  // Sources with equal folded titles keep the order the tree lists them in, so they don't change
  // places from one build to the next.
  std::stable_sort(index.by_title.begin(), index.by_title.end(),
                   [](const SourceListFacts& a, const SourceListFacts& b) { return a.folded < b.folded; });
  // Starts as plain title order, which is also the final order when the tree has no file times.
  index.by_recency.resize(index.by_title.size());
  for (std::size_t i = 0; i < index.by_recency.size(); ++i) index.by_recency[i] = i;
  if (!tree.source_mtimes.empty()) {
    // Each time is looked up once per position, so the comparisons of the sort need no search in
    // the table.
    std::vector<std::optional<FileTime>> times(index.by_title.size());
    for (std::size_t i = 0; i < times.size(); ++i)
      if (auto t = tree.source_mtimes.find(index.by_title[i].source->id); t != tree.source_mtimes.end()) times[i] = t->second;
    // Title order breaks the ties, as it already is the positions' order.
    std::stable_sort(index.by_recency.begin(), index.by_recency.end(), [&times](std::size_t a, std::size_t b) {
      // Sources with a time come first. For times 5, none and 9 at positions 0, 1 and 2 the result
      // is 2, 0, 1.
      if (times[a].has_value() != times[b].has_value()) return times[a].has_value();
      // Two sources without a time compare as equal here, and the stable sort leaves them in title
      // order.
      return times[a] && *times[a] > *times[b];
    });
  }
  return index;
}

// The window's index, kept for one graph revision and cited-by revision.
std::shared_ptr<const SourceListIndex> kept_source_list_index(const FamilyTree& tree, const CitedByIndex& cited_by,
                                                              Revision data, Revision derived) {
  struct Kept {
    const FamilyTree* tree = nullptr;
    const CitedByIndex* cited_by = nullptr;
    Revision data = 0, derived = 0;
    std::shared_ptr<const SourceListIndex> index;
  };
  // Holds the last index only, so drawing two trees in turn would rebuild it on every call.
  static Kept kept;
  // The tree and the cited-by index are compared by address, not by content. A change made in
  // place therefore shows up only if one of the revisions changes with it. A rebuild yields a new
  // index object, which in turn makes the kept selection stale.
  if (!kept.index || kept.tree != &tree || kept.cited_by != &cited_by || kept.data != data || kept.derived != derived)
    kept = Kept{&tree, &cited_by, data, derived,
                std::make_shared<const SourceListIndex>(build_source_list_index(tree, cited_by))};
  return kept.index;
}

tk::Element source_chip(std::string label, bool selected, Message message) {
  return tk::element(chip_button(std::move(label), selected ? 1 : 0, std::move(message)));
}

// The toggle keeps no state of its own: the caller passes a message that already carries the
// flipped value.
tk::Element source_toggle(std::string_view key, bool on, Message message) {
  return tk::element(tk::button(sized_text(lookup_text(key), 12))
                         .padding(tk::Padding(3, 8))
                         .style([on](const tk::Theme& theme, tk::Status status) {
                           return selectable_pill_style(theme, status, on ? 1 : 0);
                         })
                         .on_press(msg(std::move(message))));
}

// The pick list shows these in this order and reports a choice as a position in this table. The
// first entry is also the fallback for a position out of range.
constexpr SourceGrouping kSourceGroupings[] = {SourceGrouping::None, SourceGrouping::Category,
                                               SourceGrouping::Repository};

tk::Element source_capture_box(const SourcesPanelState& state) {
  tk::Button capture = tk::button(sized_text(lookup_text("capture.source_only"), 13))
                           .padding(tk::Padding(5, 10))
                           .style(pill_button_style);
  // The press message is attached only when the address field holds more than whitespace, so with
  // a blank field the button has nothing to send.
  if (trimmed_nonempty(state.capture_url)) capture = std::move(capture).on_press(msg(m::CaptureSource{}));
  tk::Column body = tk::column({tk::element(padded_text_input(lookup_text("capture.placeholder"), state.capture_url)
                                                .size(12)
                                                .id("capture-url")
                                                .on_input([](std::string typed) {
                                                  // Typed text goes out as a message, and the field
                                                  // shows what the state holds at the next draw.
                                                  return msg(m::CaptureUrlInput{std::move(typed)});
                                                })),
                                tk::element(source_list_muted(lookup_text("capture.portals"), 11)),
                                tk::element(std::move(capture))})
                        .spacing(4);
  return panel_section_with_child("research", lookup_text("capture.title"), tk::element(std::move(body)),
                                  tk::ContainerStyleFn(card_style));
}

}  // namespace

// Words match as substrings and in any order: "reg" and "par" both occur in "parish register". A
// key without words matches everything. The text has to be folded the same way as the key's words.
bool folded_text_has_all_words(const SearchKey& key, std::string_view folded) {
  return std::ranges::all_of(key.words, [folded](const std::string& w) { return folded.find(w) != std::string_view::npos; });
}

// The accent comes as a pair, light at 0 and dark at 1, and is read on each call, so a changed
// accent is picked up the next time the style is asked for.
tk::Color accent_text_style(const tk::Theme& theme) {
  const Rgb c = current_accent_color()[theme.is_dark() ? 1 : 0];
  return tk::Color::rgb8(c.r, c.g, c.b);
}

// These names are the same in every language and so bypass the text lookup.
std::string citation_style_label(CitationFormat style) {
  return style == CitationFormat::Chicago ? "Chicago" : "Evidence Explained";
}

// With no default case, a compiler that checks enum switches can point out a grouping left out
// here. Such a value would get the label for no grouping.
std::string source_grouping_label(SourceGrouping grouping) {
  switch (grouping) {
    case SourceGrouping::Category: return lookup_text("sources.group_category");
    case SourceGrouping::Repository: return lookup_text("sources.group_repository");
    case SourceGrouping::None: break;
  }
  return lookup_text("sources.group_none");
}

// Folds both titles on every call, which is costly inside a large sort. The index sorts titles it
// has folded beforehand.
bool source_title_less(const Source& a, const Source& b) {
  return strip_diacritics(a.title) < strip_diacritics(b.title);
}

std::weak_ordering compare_source_recency(const FamilyTree& tree, const Source& a, const Source& b) {
  return folded_source_recency(tree, FoldedSource{&a, strip_diacritics(a.title)}, FoldedSource{&b, strip_diacritics(b.title)});
}

// With citations the card states their number, and without any it shows the uncited badge in the
// accent colour instead. The whole card is one button that opens the source.
tk::Element source_card(const Source& source, const CitedByIndex& cited_by, const fs::path& vault_root, bool striped) {
  auto found = cited_by.find(std::string_view(source.id));
  const std::size_t n = found == cited_by.end() ? 0 : found->second.size();
  std::vector<tk::Element> lines;
  lines.push_back(tk::element(
      sized_text(source_title_is_blank(source.title) ? lookup_text("sources.untitled") : source.title, 14)));
  if (std::optional<std::string> description = source_description_line(source))
    lines.push_back(tk::element(source_list_muted(std::move(*description), 11)));
  if (n > 0)
    lines.push_back(tk::element(source_list_muted(lookup_text_with_args("sources.cited_by", {{"n", format_count(n)}}), 11)));
  else
    lines.push_back(tk::element(source_list_accent(lookup_text("sources.uncited_badge"), 11)));
  tk::Element body = tk::element(tk::column(std::move(lines)).spacing(1));
  // The picture goes to the left of the finished text column. Without one the text column alone is
  // the card's body.
  if (std::optional<fs::path> picture = source_thumbnail_path(source, vault_root))
    body = tk::element(tk::row({tk::element(tk::image(thumbnail_handle(*picture))
                                                .width(tk::fixed(40))
                                                .height(tk::fixed(40))),
                                std::move(body)})
                           .spacing(6));
  return tk::element(tk::button(std::move(body))
                         .padding(tk::Padding(5, 10))
                         .width(tk::fill())
                         .style(striped ? zebra_row_style : soft_tinted_style)
                         .on_press(msg(m::ViewSource{source.id})));
}

namespace {

// What the filters pick from the index: the matching positions in title
// order, the category counts the chips show and, grouped, the groups. For
// one index and one set of filters it never changes, so the window keeps
// the last one instead of walking every source on every frame.
struct SourceListSelection {
  std::vector<std::size_t> matches;  // positions in by_title
  // Holds the same facts as the matches, but lets the walk in recency order test a position
  // directly instead of searching for it.
  std::vector<char> matched;         // by position
  // Counted before the category filter applies, so each chip tells how many sources it would show
  // under the current search and quick filters.
  std::map<std::string, std::size_t> category_counts;
  std::size_t uncategorised_count = 0;
  // The keys are views into the index's strings or the no-group constant, so the groups must not
  // be read once the index is gone.
  std::vector<std::pair<std::string_view, std::vector<std::size_t>>> groups;  // in key order
  // The list card's rows as last drawn, in the language and for the vault
  // folder they were built for: the widgets are immutable, so the next
  // frame draws the same ones. Never kept while a card shows a picture,
  // whose file is looked at on every frame.
  struct Rows {
    std::uint64_t locale = 0;
    std::string language;  // a thread's override does not change the generation
    std::filesystem::path vault_root;
    std::vector<tk::Element> rows;
  };
  // Mutable because the body receives the selection as const and fills this in after drawing. The
  // rows go when the selection goes, so a new filter or index drops them without a check of its
  // own.
  mutable std::optional<Rows> rows;
};

// Reads only the index and the filter fields of the state. Each filter field it reads must also be
// compared in the kept selection, or changing that field would leave the old list on screen.
SourceListSelection select_sources(const SourceListIndex& index, const SourcesPanelState& state) {
  const SearchKey key(state.search);
  const bool searching = !key.words.empty();
  SourceListSelection out;
  out.matched.assign(index.by_title.size(), 0);
  for (std::size_t i = 0; i < index.by_title.size(); ++i) {
    const SourceListFacts& facts = index.by_title[i];
    const Source& source = *facts.source;
    if (searching && !folded_text_has_all_words(key, facts.haystack)) continue;
    if (state.quick_uncited && !facts.uncited) continue;
    if (state.quick_no_media && !source.media.empty()) continue;
    // The place of this step matters. With three sources in Book and two in Map, choosing Map
    // leaves two matches while the chips still read 3 and 2. Counted after the next test, Book
    // would drop to 0.
    if (facts.category) ++out.category_counts[*facts.category];
    else ++out.uncategorised_count;
    if (state.category_filter) {
      // An empty filter string stands for the sources without a category. It can't clash with a
      // real one, as a trimmed category is never empty. For any other filter, a source without a
      // category compares as different and is left out.
      if (state.category_filter->empty() ? facts.category.has_value() : facts.category != *state.category_filter) continue;
    }
    out.matches.push_back(i);
    out.matched[i] = 1;
  }
  // The body tests the same condition before it draws groups, so the two have to change together.
  // If only the body's held, it would find no groups and draw no cards.
  if (state.scope == ListScope::All && !searching && state.group_by != SourceGrouping::None) {
    // The map puts the groups in key order. Positions are added in title order, so each group
    // stays sorted by title.
    std::map<std::string_view, std::vector<std::size_t>> groups;
    for (std::size_t at : out.matches) {
      const SourceListFacts& match = index.by_title[at];
      const std::optional<std::string>& field = state.group_by == SourceGrouping::Category ? match.category : match.repository;
      // Sources without the field share one group, whose key is sorted by its bytes like the
      // others.
      groups[field ? std::string_view(*field) : kSourceNoGroupKey].push_back(at);
    }
    out.groups.assign(std::make_move_iterator(groups.begin()), std::make_move_iterator(groups.end()));
  }
  return out;
}

// The window's selection, kept for one index and one set of filters.
std::shared_ptr<const SourceListSelection> kept_source_selection(const std::shared_ptr<const SourceListIndex>& index,
                                                                 const SourcesPanelState& state) {
  struct Kept {
    // A weak reference, so the selection doesn't keep an outdated index alive. Once that index is
    // gone the lock yields null and can't equal the current one.
    std::weak_ptr<const SourceListIndex> index;
    std::string search;
    bool quick_uncited = false, quick_no_media = false;
    std::optional<std::string> category_filter;
    ListScope scope = ListScope::All;
    SourceGrouping group_by = SourceGrouping::None;
    std::shared_ptr<const SourceListSelection> selection;
  };
  static Kept kept;
  // The first test covers the very first call, when nothing is kept yet.
  const bool same = kept.selection && kept.index.lock() == index && kept.search == state.search &&
                    kept.quick_uncited == state.quick_uncited && kept.quick_no_media == state.quick_no_media &&
                    kept.category_filter == state.category_filter && kept.scope == state.scope &&
                    kept.group_by == state.group_by;
  if (!same)
    kept = Kept{index,       state.search, state.quick_uncited, state.quick_no_media, state.category_filter,
                state.scope, state.group_by, std::make_shared<const SourceListSelection>(select_sources(*index, state))};
  // The caller gets its own share, so what it draws from stays alive even if the kept one is
  // replaced meanwhile.
  return kept.selection;
}

// The header and the filters are built anew on every call, and only the rows of the list card may
// come from the selection. The index and the selection must belong together, as positions from one
// are used in the other.
tk::Element sources_list_body(const FamilyTree& tree, const SourcesPanelState& state, const CitedByIndex& cited_by,
                              const fs::path& vault_root, const SourceListIndex& index,
                              const SourceListSelection& selection) {
  const bool searching = !SearchKey(state.search).words.empty();
  const std::size_t uncited_total = index.uncited_total, no_media_total = index.no_media_total;
  const bool has_uncategorised = index.has_uncategorised;
  const std::set<std::string>& all_categories = index.all_categories;
  const std::size_t uncategorised_count = selection.uncategorised_count;
  const std::map<std::string, std::size_t>& category_counts = selection.category_counts;
  // In title order; the recent view takes them in recency order below.
  const std::vector<std::size_t>& matches = selection.matches;
  const std::vector<char>& matched = selection.matched;

  std::vector<tk::Element> items;
  // The header: the new-source button over the count line.
  std::vector<tk::Element> counts;
  counts.push_back(tk::element(source_list_muted(lookup_plural_text("sources.count", tree.sources.size()), 12)));
  // The two health counts describe the whole tree, not the current matches, and disappear when
  // they are zero.
  if (uncited_total > 0) {
    counts.push_back(tk::element(source_list_muted("\u00b7", 12)));
    counts.push_back(tk::element(
        source_list_accent(lookup_text_with_args("sources.health_uncited", {{"n", format_count(uncited_total)}}), 12)));
  }
  if (no_media_total > 0) {
    counts.push_back(tk::element(source_list_muted("\u00b7", 12)));
    counts.push_back(tk::element(
        source_list_accent(lookup_text_with_args("sources.health_nomedia", {{"n", format_count(no_media_total)}}), 12)));
  }
  items.push_back(tk::element(tk::column({tk::element(tk::button(sized_text(lookup_text("sources.new"), 14))
                                                          .padding(tk::Padding(5, 10))
                                                          .style(pill_button_style)
                                                          .on_press(msg(m::NewSource{}))),
                                          tk::element(tk::row(std::move(counts)).spacing(4))})
                                  .spacing(2)));

  // The filters card.
  std::vector<tk::Element> filters;
  filters.push_back(tk::element(padded_text_input(lookup_text("sources.search"), state.search)
                                    .id("sources-search")
                                    .on_input([](std::string typed) { return msg(m::SourcesSearch{std::move(typed)}); })));
  filters.push_back(tk::element(
      tk::row({source_chip(lookup_text("frame.scope_recent"), state.scope == ListScope::Recent, m::BrowseScope{ListScope::Recent}),
               source_chip(lookup_text("frame.scope_all"), state.scope == ListScope::All, m::BrowseScope{ListScope::All})})
          .spacing(4)));
  // The chips also appear when a filter is set but no category is left, so there is still an "all"
  // chip to clear it with.
  if (!all_categories.empty() || has_uncategorised || state.category_filter) {
    std::vector<tk::Element> chips;
    chips.push_back(source_chip(lookup_text("sources.cat_all"), !state.category_filter, m::SourcesCategory{std::nullopt}));
    for (const std::string& c : all_categories) {
      // A category with no source left under the search and the quick filters has no entry in the
      // counts. Its chip stays and reads 0, so chips don't vanish while the user types.
      auto count = category_counts.find(c);
      const bool selected = state.category_filter == c;
      // Pressing the selected chip sends an empty filter, which returns to all categories.
      chips.push_back(source_chip(fmt::format("{} ({})", c, count == category_counts.end() ? 0 : count->second), selected,
                                  m::SourcesCategory{selected ? std::nullopt : std::optional<std::string>(c)}));
    }
    if (has_uncategorised) {
      const bool selected = state.category_filter && state.category_filter->empty();
      // The empty string is the filter value for sources without a category, unlike an absent
      // filter, which lets everything through.
      chips.push_back(source_chip(fmt::format("{} ({})", lookup_text("sources.cat_none"), uncategorised_count), selected,
                                  m::SourcesCategory{selected ? std::nullopt : std::optional<std::string>("")}));
    }
    filters.push_back(tk::element(tk::row(std::move(chips)).spacing(4)));
  }
  std::vector<tk::Element> quick;
  quick.push_back(source_toggle("sources.quick_uncited", state.quick_uncited, m::SourcesQuickUncited{!state.quick_uncited}));
  quick.push_back(source_toggle("sources.quick_nomedia", state.quick_no_media, m::SourcesQuickNoMedia{!state.quick_no_media}));
  // Grouping is offered only in the full scope, the one scope in which the selection builds
  // groups.
  if (state.scope == ListScope::All) {
    quick.push_back(tk::element(source_list_muted(lookup_text("sources.group_by"), 12)));
    std::vector<std::string> labels;
    std::optional<std::size_t> at;
    for (std::size_t i = 0; i < std::size(kSourceGroupings); ++i) {
      labels.push_back(source_grouping_label(kSourceGroupings[i]));
      if (kSourceGroupings[i] == state.group_by) at = i;
    }
    quick.push_back(tk::element(tk::pick_list(std::move(labels), at, [](std::size_t i) {
                                  // A position outside the table falls back to entry 0, no
                                  // grouping.
                                  return msg(m::SourcesGroup{kSourceGroupings[i < std::size(kSourceGroupings) ? i : 0]});
                                }).padding(tk::Padding(5, 10))));
  }
  filters.push_back(tk::element(tk::row(std::move(quick)).spacing(4).align_y(tk::Alignment::Center)));
  items.push_back(icon_titled_card_single("filters", lookup_text("frame.filters"),
                                          tk::element(tk::column(std::move(filters)).spacing(6))));

  if (current_language() == "pl") items.push_back(source_capture_box(state));

  // The list card.
  const bool recent_mode = state.scope == ListScope::Recent && !searching;
  // A search leaves the recent view: its hits are listed in title order under the title of the
  // full list, up to the larger list's cap, even while the recent scope is selected.
  std::vector<tk::Element> rows;
  // Only the language and the vault folder need checking here. The data and the filters are
  // already settled by the selection the rows belong to.
  const bool kept = selection.rows && selection.rows->locale == locale_generation() &&
                    selection.rows->language == current_language() && selection.rows->vault_root == vault_root;
  bool pictures = false;
  auto card = [&](const Source& source, bool striped) {
    // Remembers whether any card drawn so far has a picture, which decides at the end whether the
    // rows may be kept.
    pictures = pictures || source_thumbnail_path(source, vault_root).has_value();
    return source_card(source, cited_by, vault_root, striped);
  };
  auto hint = [&rows, &matches] {
    // The hint gives the number of all matches, and appears only when there are more of them than
    // the cap.
    if (matches.size() > kSourceListCap)
      rows.push_back(tk::element(source_list_muted(
          lookup_text_with_args("list.total_hint", {{"n", format_count(matches.size())}}), 12)));
  };
  if (kept) {
    rows = selection.rows->rows;
  } else if (matches.empty()) {
    // An empty tree gets a text that names the button for adding a source, while filters that
    // match nothing get the plain no-match text.
    std::string text = tree.sources.empty()
                           ? lookup_text_with_args("sources.empty", {{"button", lookup_text("sources.new")}})
                           : lookup_text("list.no_match");
    rows.push_back(panel_section_card("sources", std::move(text), std::nullopt));
  } else if (recent_mode) {
    std::size_t shown = 0;
    for (std::size_t at : index.by_recency) {
      if (shown == kRecentSourceCount) break;
      // Sources that don't match are passed over without being counted, so the view fills up with
      // older matches. With the recency order 2, 0, 1 and only 0 and 1 matching, it shows 0, then
      // 1.
      if (!matched[at]) continue;
      rows.push_back(card(*index.by_title[at].source, shown % 2 == 1));
      ++shown;
    }
  } else if (state.scope == ListScope::All && !searching && state.group_by != SourceGrouping::None) {
    // The cap counts cards: a group's heading is drawn, and drawing ends at
    // the first card past the cap.
    std::size_t drawn = 0;
    bool full = false;
    for (const auto& [group_key, members] : selection.groups) {
      if (full) break;
      // The number is the group's full size, even when the cap cuts its cards short.
      rows.push_back(tk::element(source_list_muted(fmt::format("{} \u00b7 {}", group_key, members.size()), 13)));
      // The stripes start over in each group, while the drawn count runs on across groups. If the
      // cap were 5, groups of 3 and 4 would give three cards, then two, and the walk would end
      // there.
      for (std::size_t i = 0; i < members.size(); ++i, ++drawn) {
        if (drawn == kSourceListCap) {
          full = true;
          break;
        }
        rows.push_back(card(*index.by_title[members[i]].source, i % 2 == 1));
      }
    }
    hint();
  } else {
    const std::size_t shown = std::min(matches.size(), kSourceListCap);
    for (std::size_t i = 0; i < shown; ++i)
      rows.push_back(card(*index.by_title[matches[i]].source, i % 2 == 1));
    hint();
  }
  // The no-match card is kept as well. As soon as one card has a picture nothing is stored, and
  // the rows are built again on the next frame.
  if (!kept && !pictures) selection.rows = SourceListSelection::Rows{locale_generation(), current_language(), vault_root, rows};
  const std::string title = recent_mode ? lookup_text("frame.recent_title") : lookup_text("frame.scope_all");
  items.push_back(panel_list_frame("sources", title, tk::column(std::move(rows)).spacing(2).width(tk::fill()), true));
  items.push_back(tk::element(deep_search_link(QueryEntityKind::Sources)));
  return tk::element(tk::column(std::move(items)).spacing(8).width(tk::fill()).height(tk::fill()));
}

}  // namespace

tk::Element sources_list_view(const FamilyTree& tree, const SourcesPanelState& state, const CitedByIndex& cited_by,
                              const fs::path& vault_root) {
  // The index needs a name of its own here because the selection's groups point into it while the
  // body draws. Nothing is kept: rows stored on the temporary selection vanish with it.
  const SourceListIndex index = build_source_list_index(tree, cited_by);
  return sources_list_body(tree, state, cited_by, vault_root, index, select_sources(index, state));
}

tk::Element sources_list_view(const FamilyTree& tree, const SourcesPanelState& state, const CitedByIndex& cited_by,
                              const fs::path& vault_root, Revision data, Revision derived) {
  // Revision 0 means there is no revision to compare against, so everything is built afresh and
  // the kept index and selection stay untouched.
  if (data == 0) return sources_list_view(tree, state, cited_by, vault_root);
  // This share keeps the index alive while the body reads the selection's views into it.
  const std::shared_ptr<const SourceListIndex> index = kept_source_list_index(tree, cited_by, data, derived);
  return sources_list_body(tree, state, cited_by, vault_root, *index, *kept_source_selection(index, state));
}

tk::Element sources_slot_view(const App& app) {
  const VaultWorkspace* ws = app.workspace();
  // Without an open workspace or a loaded tree the slot is an empty column. Past this check both
  // can be dereferenced.
  if (!ws || !ws->tree) return tk::element(tk::column({}));
  return source_detail_view(*ws->tree, ws->sources, ws->vault_root, ws->dashboard.cited_by,
                            ws->term_index.source_categories, app.open_combo, ws->data_revision,
                            app.derived_lists_revision.value_or(0));
}

}  // namespace corvane::ui
