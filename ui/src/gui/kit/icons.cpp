/*
 * Keeps a compile-time table of SVG icons addressed by name, and builds the card headings, cards
 * and rail icons that show them. One linear search turns a name into an index, and that index
 * selects either the SVG text or a handle; a name that is not found selects the dot, so a lookup
 * has no failure to report. The handles sit in a function-local static filled on the first
 * request, the one piece of state made at run time. The card variants for a single child and for a
 * text pass through the general card, which shares its heading row with icon_title_row.
 */
#include "gui/kit/icons.hpp"

#include <array>
#include <utility>

#include "gui/kit/styles.hpp"
#include "tk/column.hpp"
#include "tk/container.hpp"
#include "tk/row.hpp"
#include "tk/space.hpp"

namespace corvane::ui {

namespace {

// Adjacent string literals are joined by the compiler, so the result is one constant literal and
// `shapes` must itself consist of literals. The commas in the point lists are inside quotes and do
// not split the macro argument. The root sets fill to none, which the shapes inherit; a shape that
// should be solid has to set its own fill.
#define CV_ICON(shapes)                                                                                  \
  "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\" fill=\"none\" stroke=\"black\" "     \
  "stroke-width=\"2\" stroke-linecap=\"round\" stroke-linejoin=\"round\">" shapes "</svg>"

// Both views point into string literals, which live as long as the program, so an Icon can be
// copied freely without owning anything. The size of the table below is written out by hand: an
// entry removed without lowering it would leave a blank Icon at the end, and an empty name would
// then match that one instead of the dot.
struct Icon {
  std::string_view name;
  std::string_view svg;
};

// Coordinates in the 24 x 24 box; shapes are outlines unless they say fill.
constexpr std::array<Icon, 30> kIcons{{
    {"map", CV_ICON("<polygon points=\"3,6 9,3 15,6 21,3 21,18 15,21 9,18 3,21\"/>"
                    "<line x1=\"9\" y1=\"3\" x2=\"9\" y2=\"18\"/><line x1=\"15\" y1=\"6\" x2=\"15\" y2=\"21\"/>")},
    {"sun", CV_ICON("<circle cx=\"12\" cy=\"12\" r=\"4\"/>"
                    "<line x1=\"12\" y1=\"3\" x2=\"12\" y2=\"5.5\"/><line x1=\"12\" y1=\"18.5\" x2=\"12\" y2=\"21\"/>"
                    "<line x1=\"3\" y1=\"12\" x2=\"5.5\" y2=\"12\"/><line x1=\"18.5\" y1=\"12\" x2=\"21\" y2=\"12\"/>"
                    "<line x1=\"5.6\" y1=\"5.6\" x2=\"7.4\" y2=\"7.4\"/>"
                    "<line x1=\"16.6\" y1=\"16.6\" x2=\"18.4\" y2=\"18.4\"/>"
                    "<line x1=\"16.6\" y1=\"7.4\" x2=\"18.4\" y2=\"5.6\"/>"
                    "<line x1=\"7.4\" y1=\"16.6\" x2=\"5.6\" y2=\"18.4\"/>")},
    {"tag", CV_ICON("<path d=\"M4 4 H11.5 L20 12.5 L12.5 20 L4 11.5 Z\"/>"
                    "<circle cx=\"7.6\" cy=\"7.6\" r=\"1.3\" fill=\"black\"/>")},
    {"home", CV_ICON("<polyline points=\"3,11 12,4 21,11\"/><path d=\"M5 10 V20 H19 V10\"/>")},
    {"tree", CV_ICON("<polygon points=\"12,3 7,11 17,11\"/><polygon points=\"12,8 6,17 18,17\"/>"
                     "<line x1=\"12\" y1=\"17\" x2=\"12\" y2=\"21\"/>")},
    {"stats", CV_ICON("<rect x=\"4\" y=\"12\" width=\"3.4\" height=\"8\" rx=\"0.6\"/>"
                      "<rect x=\"10.3\" y=\"5\" width=\"3.4\" height=\"15\" rx=\"0.6\"/>"
                      "<rect x=\"16.6\" y=\"9\" width=\"3.4\" height=\"11\" rx=\"0.6\"/>")},
    {"graph", CV_ICON("<circle cx=\"12\" cy=\"12\" r=\"2.6\"/><circle cx=\"5\" cy=\"6\" r=\"2\"/>"
                      "<circle cx=\"19\" cy=\"7\" r=\"2\"/><circle cx=\"7.5\" cy=\"19\" r=\"2\"/>"
                      "<line x1=\"10\" y1=\"10.5\" x2=\"6.5\" y2=\"7.4\"/><line x1=\"14\" y1=\"11\" x2=\"17\" y2=\"8.2\"/>"
                      "<line x1=\"10.6\" y1=\"13.6\" x2=\"8.4\" y2=\"17.2\"/>")},
    {"query", CV_ICON("<rect x=\"3.5\" y=\"5\" width=\"17\" height=\"14\" rx=\"1.5\"/>"
                      "<line x1=\"3.5\" y1=\"10\" x2=\"20.5\" y2=\"10\"/><line x1=\"10\" y1=\"14.5\" x2=\"17\" y2=\"14.5\"/>"
                      "<circle cx=\"12\" cy=\"7.5\" r=\"1\" fill=\"black\"/>")},
    {"cross", CV_ICON("<line x1=\"12\" y1=\"4\" x2=\"12\" y2=\"20\"/><line x1=\"7\" y1=\"9\" x2=\"17\" y2=\"9\"/>")},
    {"people", CV_ICON("<circle cx=\"8\" cy=\"8\" r=\"3\"/><polyline points=\"3,19 4.5,15 11.5,15 13,19\"/>"
                       "<circle cx=\"16.5\" cy=\"9\" r=\"2.4\"/><polyline points=\"14.5,19 15.3,16 19.2,16 20,19\"/>")},
    {"health", CV_ICON("<polyline points=\"2,12 7,12 9,7 12,17 15,10 17,12 22,12\"/>")},
    {"places", CV_ICON("<circle cx=\"12\" cy=\"9\" r=\"5\"/><polyline points=\"8,13 12,21 16,13\"/>"
                       "<circle cx=\"12\" cy=\"9\" r=\"1.6\" fill=\"black\"/>")},
    {"camera", CV_ICON("<rect x=\"3\" y=\"7\" width=\"18\" height=\"13\" rx=\"2\"/>"
                       "<circle cx=\"12\" cy=\"13.5\" r=\"3.5\"/><rect x=\"8\" y=\"4\" width=\"8\" height=\"3\" rx=\"1\"/>")},
    {"braces", CV_ICON("<path d=\"M8 4 C5 4 6 10 4 12 C6 14 5 20 8 20\"/>"
                       "<path d=\"M16 4 C19 4 18 10 20 12 C18 14 19 20 16 20\"/>")},
    {"network", CV_ICON("<circle cx=\"6\" cy=\"6\" r=\"2.4\"/><circle cx=\"18\" cy=\"7\" r=\"2.4\"/>"
                        "<circle cx=\"12\" cy=\"18\" r=\"2.4\"/>"
                        "<line x1=\"8\" y1=\"7\" x2=\"10.5\" y2=\"16\"/><line x1=\"16\" y1=\"8.5\" x2=\"13.5\" y2=\"16.5\"/>"
                        "<line x1=\"8.3\" y1=\"6.4\" x2=\"15.6\" y2=\"6.8\"/>")},
    {"filters", CV_ICON("<polygon points=\"3,5 21,5 14,13 14,20 10,18 10,13\"/>")},
    {"quality", CV_ICON("<polygon points=\"12,4 21,20 3,20\"/><line x1=\"12\" y1=\"10\" x2=\"12\" y2=\"15\"/>"
                        "<circle cx=\"12\" cy=\"17.6\" r=\"1\" fill=\"black\"/>")},
    {"sources", CV_ICON("<rect x=\"4\" y=\"4\" width=\"16\" height=\"16\" rx=\"1.5\"/>"
                        "<line x1=\"12\" y1=\"4\" x2=\"12\" y2=\"20\"/>")},
    {"history", CV_ICON("<circle cx=\"12\" cy=\"12\" r=\"8\"/><polyline points=\"12,7 12,12 16,14\"/>")},
    {"timeline", CV_ICON("<line x1=\"3\" y1=\"12\" x2=\"21\" y2=\"12\"/><circle cx=\"7\" cy=\"12\" r=\"2\"/>"
                         "<circle cx=\"13\" cy=\"12\" r=\"2\"/><circle cx=\"18\" cy=\"12\" r=\"2\"/>")},
    {"research", CV_ICON("<path d=\"M7 3 H17 V21 L12 17 L7 21 Z\"/>")},
    {"snapshot", CV_ICON("<rect x=\"3\" y=\"7\" width=\"18\" height=\"13\" rx=\"2\"/>"
                         "<circle cx=\"12\" cy=\"13.5\" r=\"4\"/><polyline points=\"8,7 9.5,4 14.5,4 16,7\"/>")},
    {"settings", CV_ICON("<line x1=\"4\" y1=\"8\" x2=\"20\" y2=\"8\"/><line x1=\"4\" y1=\"15\" x2=\"20\" y2=\"15\"/>"
                         "<circle cx=\"9\" cy=\"8\" r=\"2.3\"/><circle cx=\"15\" cy=\"15\" r=\"2.3\"/>")},
    {"map_packs", CV_ICON("<polygon points=\"12,3 21,8 12,13 3,8\"/><polyline points=\"3,12.5 12,17.5 21,12.5\"/>"
                          "<polyline points=\"3,16.5 12,21.5 21,16.5\"/>")},
    {"inspector", CV_ICON("<rect x=\"3\" y=\"5\" width=\"18\" height=\"14\" rx=\"2\"/><circle cx=\"8\" cy=\"10\" r=\"2\"/>"
                          "<line x1=\"13\" y1=\"9.5\" x2=\"18\" y2=\"9.5\"/><line x1=\"13\" y1=\"13\" x2=\"18\" y2=\"13\"/>"
                          "<line x1=\"6\" y1=\"16\" x2=\"18\" y2=\"16\"/>")},
    {"duplicates", CV_ICON("<rect x=\"3.5\" y=\"7.5\" width=\"11\" height=\"13\" rx=\"2\"/>"
                           "<rect x=\"9.5\" y=\"3.5\" width=\"11\" height=\"13\" rx=\"2\"/>")},
    {"map_editor", CV_ICON("<path d=\"M3 18 C6 15, 8 17, 11 15\"/><path d=\"M3 8 C5 5, 9 6, 11 4\"/>"
                           "<path d=\"M14 20 L20 14 L17 11 L11 17 Z\"/><line x1=\"17\" y1=\"11\" x2=\"20\" y2=\"14\"/>")},
    {"family_tree", CV_ICON("<rect x=\"9\" y=\"3\" width=\"6\" height=\"4\" rx=\"1\"/>"
                            "<rect x=\"3\" y=\"17\" width=\"6\" height=\"4\" rx=\"1\"/>"
                            "<rect x=\"15\" y=\"17\" width=\"6\" height=\"4\" rx=\"1\"/>"
                            "<line x1=\"12\" y1=\"7\" x2=\"12\" y2=\"12\"/><polyline points=\"6,17 6,12 18,12 18,17\"/>")},
    {"research_log", CV_ICON("<circle cx=\"10\" cy=\"10\" r=\"6\"/><line x1=\"14.5\" y1=\"14.5\" x2=\"20\" y2=\"20\"/>")},
    {"anniversaries", CV_ICON("<rect x=\"3.5\" y=\"5\" width=\"17\" height=\"15.5\" rx=\"2\"/>"
                              "<line x1=\"3.5\" y1=\"9.5\" x2=\"20.5\" y2=\"9.5\"/>"
                              "<line x1=\"8\" y1=\"3\" x2=\"8\" y2=\"6.5\"/><line x1=\"16\" y1=\"3\" x2=\"16\" y2=\"6.5\"/>"
                              "<circle cx=\"12\" cy=\"14.8\" r=\"1.6\" fill=\"black\"/>")},
}};

// Kept outside the table so that it is not listed among the names. The stroke of 2 straddles the
// circle's edge, so the disc reaches a radius of 4: 8 of the box's 24 units, or 7 pixels across in
// the rail's 21.
constexpr std::string_view kDot = CV_ICON("<circle cx=\"12\" cy=\"12\" r=\"3\" fill=\"black\"/>");

#undef CV_ICON

// Runs at compile time and gathers the names into an array of their own. A span needs its elements
// side by side, while in kIcons each name is followed by its SVG text. Sizing by kIcons.size()
// keeps the two arrays the same length when icons are added.
constexpr std::array<std::string_view, kIcons.size()> names_of_table() {
  std::array<std::string_view, kIcons.size()> names{};
  for (std::size_t i = 0; i < kIcons.size(); ++i) names[i] = kIcons[i].name;
  return names;
}
// Has static storage, so the span that icon_names returns stays valid for the whole run.
constexpr auto kNames = names_of_table();

// Index into kIcons, or kIcons.size() for the dot.
std::size_t index_of(std::string_view name) {
  // The first match wins, so a second entry with the same name would never be reached. Position in
  // the table has no other meaning for the lookup.
  for (std::size_t i = 0; i < kIcons.size(); ++i)
    if (kIcons[i].name == name) return i;  // length first, then bytes
  // One past the last icon: 30 for the present table. This is also the dot's slot in the handle
  // array, so both lookups depend on this value.
  return kIcons.size();
}

// Copies the text into a byte vector, without a terminating zero, as a string_view's range does
// not include one. Each call builds a new handle, so it belongs in the one-time setup of
// icon_handle and not in code that runs per frame.
tk::SvgHandle handle_of(std::string_view svg) {
  return tk::SvgHandle::from_memory(std::vector<std::uint8_t>(svg.begin(), svg.end()));
}

}  // namespace

std::span<const std::string_view> icon_names() { return kNames; }

// "map" gives index 0 and its own text, while "Map" gives 30 and so the dot. The bounds check is
// needed because kIcons has no slot for the dot.
std::string_view icon_svg_by_name(std::string_view name) {
  const std::size_t i = index_of(name);
  return i < kIcons.size() ? kIcons[i].svg : kDot;
}

// The first call builds the handles for the whole table, whichever name it asks for; later calls
// cost one search. The language makes the initialisation of a local static run once even when
// threads race for it. The returned reference stays valid until the program exits.
const tk::SvgHandle& icon_handle(std::string_view name) {
  // Made on first use, then shared: the same handle (and id) every frame.
  static const std::array<tk::SvgHandle, kIcons.size() + 1> handles = [] {
    // Starts as 31 default-made handles, one more than there are icons, and the lines below
    // replace them one by one.
    std::array<tk::SvgHandle, kIcons.size() + 1> all;
    // Slot i must hold the icon at index i of kIcons, since index_of is used for both arrays.
    for (std::size_t i = 0; i < kIcons.size(); ++i) all[i] = handle_of(kIcons[i].svg);
    all[kIcons.size()] = handle_of(kDot);
    return all;
  }();
  // Needs no bounds check: index_of returns 0 to 30 and the array has 31 slots.
  return handles[index_of(name)];
}

namespace {

// Returns a Row and not a finished Element, so that icon_titled_card can still append the count to
// it.
tk::Row title_row(std::string_view icon, std::string title) {
  auto glyph = tk::svg(icon_handle(icon))
                   .width(tk::Length::fixed(15))
                   .height(tk::Length::fixed(15))
                   .style(tk::SvgStyleFn(primary_icon_style));
  // A line of this text is 15 × 1.3 = 19.5 high, more than the 15 of the icon, hence the centring
  // of the row.
  auto label = tk::text(std::move(title))
                   .size(15.0f)
                   .line_height(tk::LineHeight::factor(1.3f))
                   .font(tk::Font::named("Inter", tk::Weight::Semibold));
  return tk::row({std::move(glyph), std::move(label)}).spacing(8.0f).align_y(tk::Alignment::Center);
}

}  // namespace

tk::Element icon_title_row(std::string_view icon, std::string title) {
  return tk::element(title_row(icon, std::move(title)));
}

// With no children the card still shows its heading. The children are taken by value and moved
// into the column, so the caller's vector is used up if it was moved in.
tk::Element icon_titled_card(std::string_view icon, std::string title, std::optional<std::uint64_t> count,
                             std::vector<tk::Element> children) {
  tk::Row heading = title_row(icon, std::move(title));
  // Tests whether a count was given, not its value: a count of 0 is shown as "0", while nullopt
  // leaves the heading without spacer or figure.
  if (count) {
    // Takes up the free width between title and count, so it has to be pushed before the count.
    heading.push(tk::horizontal_space());
    heading.push(tk::text(std::to_string(*count))
                     .size(12.0f)
                     .line_height(tk::LineHeight::factor(1.3f))
                     .style(tk::TextColorFn(faint_text_style)));
  }
  std::vector<tk::Element> items;
  // One more than the children, for the heading that goes in first.
  items.reserve(children.size() + 1);
  items.push_back(tk::element(std::move(heading)));
  for (tk::Element& child : children) items.push_back(std::move(child));
  return tk::element(
      tk::container(tk::column(std::move(items)).spacing(6.0f)).padding(tk::Padding(12)).style(tk::ContainerStyleFn(card_style)));
}

// Fills the vector with push_back because the elements of a std::initializer_list are const and
// could not be moved from.
tk::Element icon_titled_card_single(std::string_view icon, std::string title, tk::Element body) {
  std::vector<tk::Element> children;
  children.push_back(std::move(body));
  return icon_titled_card(icon, std::move(title), std::nullopt, std::move(children));
}

tk::Element icon_titled_card_text(std::string_view icon, std::string title, tk::Text body) {
  return icon_titled_card_single(icon, std::move(title), tk::element(std::move(body)));
}

// `selected` is captured by value, since the style function outlives this call. The tint also
// depends on the button status handed to that function, so it is worked out when the style is
// asked for, not here.
tk::Svg rail_icon(std::string_view icon, bool selected) {
  return tk::svg(icon_handle(icon))
      .width(tk::Length::fixed(21))
      .height(tk::Length::fixed(21))
      .opacity(1.0f)
      .style(tk::SvgStyleFn([selected](const tk::Theme& t, tk::Status s) { return rail_icon_style(t, s, selected); }));
}

}  // namespace corvane::ui
