// The results table of a query pane: sortable headers, group headings and at
// most the pane's visible rows. Of those, only the rows on screen (and the
// few whose text wraps) become widgets while the window just draws: a fresh
// result of 250 rows would otherwise build and lay out every row each frame.
#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gui/app/messages/query.hpp"
#include "gui/app/messages/dispatcher.hpp"
#include "gui/app/messages/views.hpp"
#include "gui/app/ui_msg.hpp"
#include "gui/kit/form.hpp"
#include "gui/kit/helpers.hpp"
#include "gui/kit/query_styles.hpp"
#include "gui/kit/styles.hpp"
#include "gui/kit/text_helpers.hpp"
#include "gui/query/query_view.hpp"
#include "i18n/locale.hpp"
#include "i18n/text_args.hpp"
#include "query/csv.hpp"
#include "tk/text.hpp"

namespace corvane::ui {

namespace {

// Header and rows use the same shares, which keeps their columns in proportion: with two value
// columns the name gets 3 of 7 parts and each value 2 of 7.
constexpr std::uint16_t kQueryNameShare = 3;
constexpr std::uint16_t kQueryCellShare = 2;

tk::Element query_share_cell(tk::Element content, std::uint16_t share) {
  return tk::element(tk::container(std::move(content)).width(tk::portion(share)));
}

// The id means something different for each kind of entity, so the caller passes the entity of the
// result the row came from. A place with a record of its own opens that record; other places open
// for editing on the map.
Message query_row_message(QueryEntityKind entity, const QueryRow& row) {
  switch (entity) {
    case QueryEntityKind::People: return m::GoToDetail{row.id};
    case QueryEntityKind::Places:
      if (row.place_record) return m::ShowPlaceRecord{*row.place_record};
      return m::MapEditPlace{row.id};
    case QueryEntityKind::Sources: return m::ViewSource{row.id};
    case QueryEntityKind::Research: return m::OpenResearchNote{row.id};
  }
  // Reached only by a value outside the four cases, which is then opened as a person would be.
  return m::GoToDetail{row.id};
}

tk::Element query_value_cell(QueryField field, const std::string& text) {
  // This test comes before the one for Status, so an empty status shows the dash and no dot.
  if (text.empty()) return tk::element(sized_text("\xE2\x80\x94", 12).style(muted_text_style));
  if (field == QueryField::Status) {
    // Any status other than "solved" and "open" is labelled as abandoned. row_is_one_line makes
    // the same choice to measure the label, so the two must change together.
    const char* key = text == "solved" ? "research_log.solved" : text == "open" ? "research_log.open" : "research_log.abandoned";
    // The style function holds its own copy of the text, because it may run after the row's string
    // is gone. The dot's width of 8 and the spacing of 4 below are the 12 that row_is_one_line
    // takes off the cell.
    tk::Element dot = tk::element(tk::container(tk::Space(tk::fixed(8), tk::fixed(8)))
                                      .width(tk::fixed(8))
                                      .height(tk::fixed(8))
                                      .style([text](const tk::Theme& t) { return research_status_dot_style(t, text); }));
    return tk::element(tk::row({std::move(dot), tk::element(sized_text(lookup_text(key), 12))})
                           .spacing(4)
                           .align_y(tk::Alignment::Center));
  }
  return tk::element(sized_text(text, 12));
}

// A result is drawn by the query it was computed for: while the pane waits
// for the next one, its columns, groups and links stay as they were.
tk::Element query_result_row(const QueryResult& result, const QueryRow& row) {
  // The name cell holds the label with its life span, then a dot and a field label for each
  // missing field. Sizes, widths and spacing here are repeated as numbers in row_is_one_line; a
  // change to one side alone gives lines the wrong height.
  std::vector<tk::Element> name;
  name.push_back(tk::element(sized_text(row.label + life_span_suffix(row.birth, row.death), 12)));
  for (const QueryField field : row.missing) {
    name.push_back(tk::element(tk::container(tk::Space(tk::fixed(8), tk::fixed(8)))
                                   .width(tk::fixed(8))
                                   .height(tk::fixed(8))
                                   .style(danger_dot_style)));
    name.push_back(tk::element(sized_text(query_field_label(field), 11).style(muted_text_style)));
  }
  std::vector<tk::Element> cells;
  cells.push_back(query_share_cell(
      tk::element(tk::row(std::move(name)).spacing(4).align_y(tk::Alignment::Center)), kQueryNameShare));
  const auto& columns = result.columns;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    static const std::string kNoCell;
    // A row may have fewer cells than the result has columns; the rest are drawn as empty values.
    // The static string gives the reference something to bind to.
    const std::string& text = i < row.cells.size() ? row.cells[i] : kNoCell;
    cells.push_back(query_share_cell(query_value_cell(columns[i], text), kQueryCellShare));
  }
  return tk::element(tk::button(tk::row(std::move(cells)).spacing(6).width(tk::fill()))
                         .width(tk::fill())
                         .style(card_button_style)
                         .on_press(msg(query_row_message(result.entity, row))));
}

// A row of the table is one line tall unless a text in it wraps: these
// follow the row's own layout (the cells' widths, then each text given what
// the texts before it left) to tell, without building the row.
bool text_fits_line(const tk::Text& t, float max_width, float* width) {
  // The text is measured with its own font, size and wrapping, so callers must pass it exactly as
  // the row builds it. A width below zero, which the callers' subtractions can give, counts as
  // zero.
  const tk::Size s =
      tk::measure_paragraph(t.content_, t.font_, t.size_, t.line_height_, std::max(0.f, max_width), t.wrapping_);
  *width = std::min(s.width, std::max(0.f, max_width));
  // The small margin keeps rounding in the measured height from making a single line look wrapped.
  return s.height <= t.line_height_.to_pixels(t.size_) + 0.01f;
}

// Takes the cell widths of a row already built, name first. Where it can't tell it answers false,
// which only costs building the row; a wrong true would give a wrapped row too little height, and
// the lines below would overlap it.
bool row_is_one_line(const QueryResult& result, const QueryRow& row, const std::vector<float>& cells) {
  // Also catches an empty list of widths, which cell_widths returns when the built row has no
  // children.
  if (cells.size() != result.columns.size() + 1) return false;
  float w = 0;
  // One label plus a dot and a text for each missing field. With two missing fields that is 5
  // parts and 4 gaps of 4, so a cell 200 wide leaves 184 for the dots and texts.
  const std::size_t parts = 1 + 2 * row.missing.size();
  float avail = cells[0] - 4.f * static_cast<float>(parts - 1);
  if (!text_fits_line(sized_text(row.label + life_span_suffix(row.birth, row.death), 12), avail, &w)) return false;
  // Each text gets only what those before it left, as in the real row, so a late field label can
  // wrap although it is short.
  avail -= w;
  for (const QueryField field : row.missing) {
    avail -= 8;
    if (!text_fits_line(sized_text(query_field_label(field), 11), avail, &w)) return false;
    avail -= w;
  }
  for (std::size_t i = 0; i < result.columns.size(); ++i) {
    static const std::string kNoCell;
    const std::string& text = i < row.cells.size() ? row.cells[i] : kNoCell;
    const float cell = cells[i + 1];
    if (text.empty()) {
      if (!text_fits_line(sized_text("\xE2\x80\x94", 12), cell, &w)) return false;
    } else if (result.columns[i] == QueryField::Status) {
      const char* key = text == "solved" ? "research_log.solved" : text == "open" ? "research_log.open" : "research_log.abandoned";
      // The status dot and the gap after it take 12 of the cell.
      if (!text_fits_line(sized_text(lookup_text(key), 12), cell - 12, &w)) return false;
    } else if (!text_fits_line(sized_text(text, 12), cell, &w)) {
      return false;
    }
  }
  return true;
}

// A group's heading: its name and how many rows it holds.
struct GroupHeading {
  std::string key;
  // The size of the whole group, even when the pane's row limit shows only some of its rows.
  std::size_t count = 0;
};

// Used both to build the heading and to measure it, so the two can't drift apart in font or size.
tk::Text group_heading_title(QueryGrouping grouping, const GroupHeading& group) {
  return sized_text(query_group_label(grouping, group.key), 17).font(tk::Font::named("Inter", tk::Weight::Bold));
}
tk::Text group_heading_count(const GroupHeading& group) {
  return sized_text(fmt::format("\xC2\xB7 {}", group.count), 12).style(muted_text_style);
}

tk::Element group_heading(QueryGrouping grouping, const GroupHeading& group) {
  return tk::element(tk::row({tk::element(group_heading_title(grouping, group)), tk::element(group_heading_count(group))})
                         .spacing(6)
                         .align_y(tk::Alignment::Center));
}

bool heading_is_one_line(QueryGrouping grouping, const GroupHeading& group, float width) {
  float w = 0;
  // The gap of 6 between title and count, the spacing group_heading sets.
  float avail = width - 6;
  if (!text_fits_line(group_heading_title(grouping, group), avail, &w)) return false;
  return text_fits_line(group_heading_count(group), avail - w, &w);
}

// The lines the table shows, copied out of the result: the widget lives
// until the next frame, and must not be what keeps a replaced result (the
// whole vault's rows) alive, or it would be freed on the window's thread.
struct ShownLines {
  QueryResult head;  // entity, columns and grouping; no rows
  std::vector<GroupHeading> headings;
  std::vector<QueryRow> rows;
  // The index points into headings when heading is set and into rows otherwise.
  struct Line {
    std::size_t index = 0;
    bool heading = false;
  };
  std::vector<Line> lines;
};

// The table's lines laid out as a column with spacing 2 would lay them
// out, but a line becomes a widget (built, given its state, laid out) only
// when it is drawn, handled under the cursor, holds state from an earlier
// frame, or is walked by an operation (focus order, finding text). The
// others take the height of the first one-line row (or heading) built.
std::atomic<std::uint64_t> rows_built{0};

// The lists of tops and heights are filled by layout and read by drawing, events and hit tests, so
// layout has to run before them. Built lines are kept in State, which lives in the tree and
// outlasts this object.
class ResultRows : public tk::Widget {
 public:
  static constexpr float kSpacing = 2;

  explicit ResultRows(std::shared_ptr<const ShownLines> shown) : shown_(std::move(shown)), entries_(shown_->lines) {}

  tk::Length width() const override { return tk::Length::fill(); }
  tk::Tag tag() const override { return tk::Tag::of(typeid(State)); }
  std::any state() const override { return State{}; }
  void diff(tk::Tree& tree) override {
    // Each line keeps the state of the line at its place before, as the
    // children of a column do.
    State& st = tree.get<State>();
    // A shorter list drops the slots past its end together with their state; a longer one gets
    // fresh, empty slots.
    st.slots.resize(entries_.size());
    for (Slot& slot : st.slots) {
      // The element was built from the previous list and may show other data. The slot's tree
      // stays, and make matches it to the new element when the line is next needed.
      slot.element = tk::Element();
      slot.laid_out = false;
    }
  }

  tk::Node layout(tk::Tree& tree, const tk::Limits& limits) override {
    State& st = tree.get<State>();
    st.slots.resize(entries_.size());
    // The width may have changed, so every stored layout is out of date, even where the element
    // can be kept.
    for (Slot& slot : st.slots) slot.laid_out = false;
    width_ = limits.max.width;
    tops_.assign(entries_.size(), 0);
    heights_.assign(entries_.size(), 0);
    // Rows and headings differ in font size, so each kind has its own standard height.
    std::optional<float> row_height, heading_height;
    std::vector<float> cells;
    float y = 0;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      const ShownLines::Line& e = entries_[i];
      const QueryResult& head = shown_->head;
      float h = 0;
      if (!e.heading) {
        const QueryRow& row = shown_->rows[e.index];
        // The first row is always built, because the cell widths are known only after a real
        // layout. They hold for all rows, since each row has the same shares and the full width.
        if (cells.empty()) cells = cell_widths(make(st, i).node);
        // If the first row is one line and 24 tall, each later row that fits takes 24 without
        // being built, while a row that wraps is built and measured.
        if (row_height && row_is_one_line(head, row, cells)) {
          h = *row_height;
        } else {
          h = make(st, i).node.size.height;
          // Only a one-line row may set the standard. Otherwise a wrapped first row would hand its
          // height to every short row after it.
          if (!row_height && row_is_one_line(head, row, cells)) row_height = h;
        }
      } else {
        const GroupHeading& group = shown_->headings[e.index];
        if (heading_height && heading_is_one_line(head.group, group, width_)) {
          h = *heading_height;
        } else {
          h = make(st, i).node.size.height;
          if (!heading_height && heading_is_one_line(head.group, group, width_)) heading_height = h;
        }
      }
      tops_[i] = y;
      heights_[i] = h;
      // Heights of 20 and 24 give tops of 0 and 22 and leave y at 48; taking off the last gap
      // makes the table 46 tall.
      y += h + kSpacing;
    }
    const float height = entries_.empty() ? 0 : y - kSpacing;
    return tk::Node(limits.width(tk::Length::fill()).resolve(tk::Length::fill(), tk::Length::shrink(), {width_, height}));
  }

  void draw(const tk::Tree& tree, tk::Renderer& r, const tk::Theme& theme, tk::Color text_color, tk::Layout l,
            tk::Cursor cursor, const tk::Rect& viewport) const override {
    State& st = state_of(tree);
    const tk::Rect b = l.bounds();
    // The visible range in the table's own coordinates, to compare with the tops.
    const float from = viewport.y - b.y, to = viewport.y + viewport.height - b.y;
    // Finds the first line starting below the upper edge and steps back one, to the line that may
    // cross the edge. With tops 0, 22 and 46 and an edge at 30, drawing starts at the line at 22.
    auto first = std::upper_bound(tops_.begin(), tops_.end(), from) - tops_.begin();
    std::size_t i = first > 0 ? static_cast<std::size_t>(first - 1) : 0;
    for (; i < entries_.size() && tops_[i] <= to; ++i) {
      Slot& slot = make(st, i);
      const tk::Layout line = at(slot, l, i);
      // The line stepped back to may end above the edge, so it is tested once more.
      if (!line.bounds().intersects(viewport)) continue;
      slot.element->draw(slot.tree, r, theme, text_color, line, cursor, viewport);
    }
  }

  void operate(tk::Tree& tree, tk::Layout l, tk::Operation& op) override {
    State& st = tree.get<State>();
    // A line never built holds no focus, so a walk for the focus (run after
    // every event and redraw) passes it by.
    const bool focused_only = op.focused_only();
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      // Any other operation builds every line, so that a search also finds text that was never on
      // screen.
      if (focused_only && !st.slots[i].element && !st.slots[i].has_tree) continue;
      Slot& slot = make(st, i);
      slot.element->operate(slot.tree, at(slot, l, i), op);
    }
  }

  tk::EventStatus on_event(tk::Tree& tree, const tk::Event& event, tk::Layout l, tk::Cursor cursor, tk::Shell& shell,
                           const tk::Rect& viewport) override {
    State& st = tree.get<State>();
    // Building the line under the cursor first gives it a tree, so that the loop below includes it
    // and it can react to its first event.
    if (auto i = under(l, cursor, viewport)) make(st, *i);
    // Lines never built hold no state an event could change.
    for (std::size_t k = entries_.size(); k-- > 0;) {
      // A line with a tree gets events even when it is scrolled out of view, since it may hold
      // state from earlier.
      if (!st.slots[k].has_tree) continue;
      Slot& slot = make(st, k);
      if (slot.element->on_event(slot.tree, event, at(slot, l, k), cursor, shell, viewport) == tk::EventStatus::Captured)
        return tk::EventStatus::Captured;
    }
    return tk::EventStatus::Ignored;
  }

  tk::Interaction mouse_interaction(const tk::Tree& tree, tk::Layout l, tk::Cursor cursor,
                                    const tk::Rect& viewport) const override {
    State& st = state_of(tree);
    auto i = under(l, cursor, viewport);
    if (!i) return tk::Interaction::None;
    Slot& slot = make(st, *i);
    return slot.element->mouse_interaction(slot.tree, at(slot, l, *i), cursor, viewport);
  }

  std::optional<tk::Overlay> overlay(tk::Tree& tree, tk::Layout l, tk::Size window) override {
    State& st = tree.get<State>();
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      Slot& slot = st.slots[i];
      // Only lines already built and laid out are asked, and the first overlay found is the one
      // returned.
      if (!slot.element || !slot.laid_out) continue;
      if (auto o = slot.element->overlay(slot.tree, at(slot, l, i), window)) return o;
    }
    return std::nullopt;
  }

 private:
  // The tree outlives the element: diff clears the element for each new list, while has_tree stays
  // set and tells make to update the old tree, not start another. The node is valid only while
  // laid_out is true.
  struct Slot {
    tk::Element element;  // built for the current frame's list, or empty
    tk::Tree tree;
    bool has_tree = false;
    tk::Node node;
    bool laid_out = false;
  };
  struct State {
    std::vector<Slot> slots;
  };

  // Drawing and the cursor query get a const tree but build lines on demand, and those must be
  // stored in the slots.
  static State& state_of(const tk::Tree& tree) { return const_cast<tk::Tree&>(tree).get<State>(); }

  // Relies on the shape query_result_row builds: a button whose first child is the row of cells.
  // With another nesting the widths would be wrong or missing, and rows would be mismeasured or
  // all built.
  static std::vector<float> cell_widths(const tk::Node& button) {
    std::vector<float> out;
    if (button.children.empty()) return out;
    for (const tk::Node& cell : button.children[0].children) out.push_back(cell.size.width);
    return out;
  }

  tk::Element build(std::size_t i) const {
    // Relaxed order is enough, as the counter guards no other data.
    rows_built.fetch_add(1, std::memory_order_relaxed);
    const ShownLines::Line& e = entries_[i];
    return e.heading ? group_heading(shown_->head.group, shown_->headings[e.index])
                     : query_result_row(shown_->head, shown_->rows[e.index]);
  }

  // Brings a slot up to date in two steps, element then layout, and skips what is already done, so
  // it is cheap to call again. The returned reference points into the slots and holds until they
  // are resized.
  Slot& make(State& st, std::size_t i) const {
    Slot& slot = st.slots[i];
    if (!slot.element) {
      slot.element = build(i);
      if (slot.has_tree) tk::diff_tree(slot.tree, slot.element);
      else slot.tree = tk::make_tree(slot.element);
      slot.has_tree = true;
      slot.laid_out = false;
    }
    if (!slot.laid_out) {
      // Uses the width of the last layout and no height limit, so a wrapping text can grow as tall
      // as it needs.
      slot.node = slot.element->layout(slot.tree, tk::Limits({0, 0}, {width_, tk::kInfinity}));
      slot.laid_out = true;
    }
    return slot;
  }

  tk::Layout at(const Slot& slot, tk::Layout l, std::size_t i) const {
    // Each line is laid out on its own, so its place in the table is added here.
    return tk::Layout(slot.node, tk::Vector{l.position().x, l.position().y + tops_[i]});
  }

  std::optional<std::size_t> under(tk::Layout l, tk::Cursor cursor, const tk::Rect& viewport) const {
    const tk::Rect b = l.bounds();
    // Only the visible part of the table counts, so a line scrolled out of view isn't hit.
    auto p = cursor.position_over(b.intersection(viewport));
    if (!p) return std::nullopt;
    const float y = p->y - b.y;
    auto it = std::upper_bound(tops_.begin(), tops_.end(), y);
    if (it == tops_.begin()) return std::nullopt;
    const auto i = static_cast<std::size_t>(it - tops_.begin() - 1);
    // Filters out the gaps. With tops 0 and 22 and a first height of 20, a cursor at 21 finds the
    // first line but lies below its end.
    if (y > tops_[i] + heights_[i]) return std::nullopt;
    return i;
  }

  std::shared_ptr<const ShownLines> shown_;
  // Refers into the object shown_ owns, so shown_ must stay declared first: members are
  // initialized in that order, and the constructor reads shown_ here.
  const std::vector<ShownLines::Line>& entries_;
  float width_ = 0;
  std::vector<float> tops_, heights_;
};

}  // namespace

// A running total over all tables, headings included, that is never reset; the work of one frame
// is the difference between two readings.
std::uint64_t query_result_lines_built() { return rows_built.load(std::memory_order_relaxed); }

// Columns and rows come from the result, but the sort mark comes from the pane's query, so a click
// on a header shows at once while the old rows are still there.
tk::Element query_results_table(const QueryPane& pane, const QueryResult& result) {
  std::vector<tk::Element> header;
  {
    // The name column always has a pair of keys, so it is used without a test; the columns below
    // may have none.
    const auto keys = column_sort_keys(std::nullopt);
    header.push_back(query_share_cell(
        sort_header_button(lookup_text("query.col.name"), keys->first, keys->second, pane.query.sort), kQueryNameShare));
  }
  for (const QueryField field : result.columns) {
    const auto keys = column_sort_keys(field);
    header.push_back(query_share_cell(
        sort_header_button(query_field_label(field), keys ? std::optional(keys->first) : std::nullopt,
                           keys ? std::optional(keys->second) : std::nullopt, pane.query.sort),
        kQueryCellShare));
  }
  std::vector<tk::Element> table;
  table.push_back(tk::element(
      tk::column({tk::element(tk::row(std::move(header)).spacing(6).width(tk::fill())), thin_divider()})
          .spacing(2)
          .width(tk::fill())));

  auto lines = std::make_shared<ShownLines>();
  // The row and heading builders read just these three fields from the head. If they come to need
  // another, it must be copied here too.
  lines->head.entity = result.entity;
  lines->head.columns = result.columns;
  lines->head.group = result.group;
  std::uint64_t shown = 0;
  const std::uint64_t limit = pane.visible_rows;
  for (const QueryGroup& group : result.groups) {
    // Tested before the heading is added, so that reaching the limit never leaves the next group's
    // heading without rows. With a limit of 10 and groups of 6 and 8, the second heading says 8
    // and has 4 rows under it.
    if (shown >= limit) break;
    if (result.group != QueryGrouping::None) {
      lines->lines.push_back({lines->headings.size(), true});
      lines->headings.push_back({group.key, group.rows.size()});
    }
    for (const QueryRow& row : group.rows) {
      if (shown >= limit) break;
      lines->lines.push_back({lines->rows.size(), false});
      lines->rows.push_back(row);
      // Headings don't count towards the limit.
      ++shown;
    }
  }
  if (!lines->lines.empty()) table.push_back(tk::element(ResultRows(std::move(lines))));
  // The button names the number of rows still hidden: a total of 14 with 10 shown gives 4.
  if (shown < result.total)
    table.push_back(tk::element(
        tk::button(sized_text(lookup_text_with_args("query.show_more", {{"n", fmt::format("{}", result.total - shown)}}), 13))
            .padding(tk::Padding(3, 8))
            .style(pill_button_style)
            .on_press(msg(m::QueryShowMore{}))));
  return tk::element(tk::column(std::move(table)).spacing(2).width(tk::fill()));
}

}  // namespace corvane::ui
