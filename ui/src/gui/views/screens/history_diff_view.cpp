// The history-diff screen: the comparison's title and file count, the
// files that differ (each sends HistoryDiffFile), and under them the diff
// of the one selected, its added and removed lines coloured.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "gui/app/screens/history_diff.hpp"
#include "gui/app/ui_msg.hpp"
#include "gui/kit/helpers.hpp"
#include "gui/kit/panel.hpp"
#include "gui/kit/styles.hpp"
#include "gui/views/screens/screen_parts.hpp"
#include "gui/views/screens/screens.hpp"
#include "i18n/locale.hpp"
#include "i18n/text_args.hpp"
#include "tk/widgets.hpp"

namespace corvane::ui {

namespace {

// A diff longer than this shows its first lines and a count of the rest:
// one rewritten note of a large import can run to many thousands of lines.
constexpr std::size_t kHistoryDiffLines = 2000;
// An upper limit, not a fixed height: the list shrinks to its rows, and scrolls once they need
// more than this.
constexpr float kHistoryFileListHeight = 240;

// The letter that opens an entry's row. A status outside the enumerators falls through to "M".
std::string_view history_status_letter(DiffStatus status) {
  switch (status) {
    case DiffStatus::Added: return "A";
    case DiffStatus::Modified: return "M";
    case DiffStatus::Deleted: return "D";
    case DiffStatus::Renamed: return "R";
  }
  return "M";
}

// A path before the change is shown only when the entry has one: "R  a.md → b.md", but "M  a.md"
// without it.
std::string history_entry_text(const DiffEntry& entry) {
  std::string text(history_status_letter(entry.status));
  text += "  ";
  if (entry.old_path) text += *entry.old_path + " \u2192 ";
  text += entry.path;
  return text;
}

tk::Element history_file_list(const HistoryDiffScreen& screen) {
  tk::Column list = tk::column({}).spacing(2).width(tk::fill());
  const std::size_t shown = std::min(screen.entries.size(), kScreenListRows);
  for (std::size_t i = 0; i < shown; ++i) {
    // `selected` is optional; an empty one equals no index, so no row is highlighted until a file
    // is chosen.
    const bool selected = screen.selected == i;
    // The message carries the row's index in `entries`. That works because the list shows an
    // unfiltered run from the start; sorting or filtering the rows here would make the index point
    // to another file. The style callback copies its flag, since the loop's variable is gone after
    // each pass.
    list.push(tk::button(sized_text(history_entry_text(screen.entries[i]), 12))
                  .padding(tk::Padding(4, 8))
                  .width(tk::fill())
                  .style([selected](const tk::Theme& theme, tk::Status status) {
                    return nav_button_style(theme, status, selected);
                  })
                  .on_press(msg(m::HistoryDiffFile{i})));
  }
  // With 250 entries the text gets 50 as its plural count and 200 as `shown`.
  if (screen.entries.size() > shown)
    list.push(muted_screen_text(lookup_plural_text("diff.more_files", screen.entries.size() - shown,
                                                   {{"shown", count_text(shown)}}),
                                12));
  // A long list scrolls in a box of its own, so the diff below stays near.
  return tk::element(tk::container(tk::scrollable(std::move(list)).height(tk::shrink()))
                         .padding(12)
                         .width(tk::fill())
                         .max_height(kHistoryFileListHeight)
                         .style(card_style));
}

// The file header lines must be tested first: "+++" and "---" also start with a single plus or
// minus, and would be coloured as added or removed lines. Context lines get no colour of their
// own.
std::optional<tk::Color> history_line_colour(const tk::Theme& theme, std::string_view line) {
  if (line.starts_with("+++") || line.starts_with("---")) return muted_text_style(theme);
  if (line.starts_with('+')) return theme.palette().success;
  if (line.starts_with('-')) return theme.palette().danger;
  if (line.starts_with("@@")) return theme.palette().primary;
  return std::nullopt;
}

tk::Element history_file_diff(const HistoryDiffScreen& screen) {
  tk::Column lines = tk::column({}).spacing(0).width(tk::fill());
  // One text covers three cases: no file selected, a selected file whose diff isn't there, and a
  // diff that is empty.
  if (!screen.selected || !screen.file_diff || screen.file_diff->empty()) {
    lines.push(muted_screen_text(lookup_text("diff.select"), 13));
  } else {
    const std::string_view diff = *screen.file_diff;
    // `at` is the start of the current line, `count` the lines passed so far. For "ab\ncd\n" the
    // lines start at 0 and 3, then `at` reaches 6, the size, and the loop ends, so the closing
    // newline adds no empty line.
    std::size_t count = 0, at = 0;
    while (at < diff.size()) {
      std::size_t end = diff.find('\n', at);
      // A last line without a newline runs to the end of the text; `at` then lands one past the
      // size, which ends the loop too.
      if (end == std::string_view::npos) end = diff.size();
      // Lines past the limit are counted but get no widget: a diff of 2,500 lines draws 2,000 and
      // reports 500 more.
      if (count < kHistoryDiffLines) {
        std::string line(diff.substr(at, end - at));
        // The colour callback holds its own copy of the line, so it doesn't depend on this loop's
        // string still being there when it is called.
        lines.push(sized_text(line, 12)
                       .font(tk::Font::named("monospace"))
                       .style([line](const tk::Theme& theme) { return history_line_colour(theme, line); }));
      }
      ++count;
      at = end + 1;
    }
    if (count > kHistoryDiffLines)
      lines.push(muted_screen_text(lookup_plural_text("diff.truncated", count - kHistoryDiffLines), 12));
  }
  return tk::element(tk::container(std::move(lines)).padding(12).width(tk::fill()).style(card_style));
}

}  // namespace

tk::Element history_diff_view(const HistoryDiffScreen& screen) {
  std::vector<tk::Element> above;
  // An empty comparison has nothing to select, so one text replaces both the list and the diff.
  if (screen.entries.empty()) {
    above.push_back(muted_screen_text(lookup_text("diff.none"), 13));
  } else {
    above.push_back(history_file_list(screen));
    above.push_back(history_file_diff(screen));
  }
  // The subtitle counts all entries, including those the list cuts off. The page has no cards;
  // both parts go above them, at full width.
  return screen_page(screen.title, lookup_plural_text("diff.count", screen.entries.size()), std::move(above), {});
}

}  // namespace corvane::ui
