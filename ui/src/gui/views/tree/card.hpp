#pragma once
// The texts of a card and of a partner connector's label, counted in
// characters so that the canvas and the exported image agree, and the SVG
// document of a laid-out tree.
#include <array>
#include <cstdint>
#include <span>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "gui/views/tree/records.hpp"

namespace corvane::ui {

// fmt's "{:.1f}" of the value (NaN and infinities as 0), appended: the
// writer's numbers. Exact: v x 10 is exact in a double, so rounding it is
// the correct rounding; exact halves, rare, go to fmt for its tie rule.
void append_one_decimal(std::string& out, float v);

// More than 18 characters: the first 17 and "…".
std::string shorten_card_line(std::string_view text);
// One line, or up to max_lines filled greedily by words, the last carrying
// the rest; each line shortened. Never empty.
std::vector<std::string> wrap_card_name(std::string_view name, std::uint8_t max_lines);

struct CoupleLabelText {
  std::string text;
  float x = 0;
  bool operator==(const CoupleLabelText&) const = default;
};
struct CoupleLabelSymbol {
  float x = 0;
  bool operator==(const CoupleLabelSymbol&) const = default;
};
// x: the item's centre relative to the connector's label_x.
using CoupleLabelItem = std::variant<CoupleLabelText, CoupleLabelSymbol>;

struct CoupleLabelLine {
  float y_offset = 0;  // from label_y; further lines go upwards
  std::vector<CoupleLabelItem> items;
  bool operator==(const CoupleLabelLine&) const = default;
};

// "n.", the union symbol, the label: centred on the anchor; empty without
// a union number and a label.
std::vector<CoupleLabelItem> couple_label_line(const CoupleConnector& connector);
// Line 0, then one line per further label above it; empty when line 0 is.
std::vector<CoupleLabelLine> layout_couple_label(const CoupleConnector& connector);

class TreeCardTemplates;
class TreeGraphIndex;
struct LeanTreeCards;

// A card's link target, unescaped, or none; the view may end at the next call.
using TreeCardLinkOf = std::function<std::optional<std::string_view>(const std::string& person_id)>;

// Each card of a whole set of templates written once as SVG with its
// numbers (its corner, size and line anchors) left out, for one and for
// two name lines: a site draws each person's card on the pages of all its
// kin, and between them only the numbers and the link differ. Read-only
// once built: any number of threads may share it.
class TreeCardPieces {
 public:
  static constexpr std::size_t kMostHoles = 10;
  // A card's colours: its fill, its stroke and each text line's ink.
  static constexpr std::size_t kMostLooks = 5;
  static constexpr std::size_t kLookLength = 7;  // "#rrggbb"
  struct Kept {
    std::uint32_t start = 0;
    std::uint16_t length = 0;
    std::array<std::uint16_t, kMostHoles> holes{};  // offsets from start where a number goes
    std::array<std::uint16_t, kMostLooks> looks{};  // offsets from start of the colours, in order
    std::uint8_t hole_count = 0;
    std::uint8_t look_count = 0;
    std::uint8_t lines = 0;
    bool looks_kept = false;  // every colour's place is in looks
    bool row_runs = false;    // the texts between its row's numbers are the usual ones (RowTexts)
    bool usable = false;
    // With row runs, the look (0 to 2) whose corner run (the card's text
    // between its size and its first line's middle) the kept text holds;
    // kNoLook: another.
    std::uint8_t look = kNoLook;
  };
  static constexpr std::uint8_t kNoLook = 0xFF;
  // The cards of `templates`, a whole set over `index`; both must outlive
  // the pieces.
  static TreeCardPieces build(const TreeCardTemplates& templates, const TreeGraphIndex& index);
  // The pieces' tables as plain pointers: a writer's loop reads them into
  // registers once, where members would be read again after each byte it
  // stores (a store through a char pointer may change any of them, for
  // all the compiler knows). Valid while the pieces stand unchanged.
  struct Tables {
    const Kept* one_line;
    const std::uint32_t* two_lines;
    const Kept* more;
    const char* text;
    const char* links;
    const std::uint32_t* link_starts;  // null: no links kept
    std::uint32_t keys;
    // TreeCardPieces::kept.
    const Kept* kept(std::uint32_t key, std::uint8_t name_lines) const {
      if (key >= keys) return nullptr;
      const Kept* found = nullptr;
      if (name_lines == 1) {
        found = &one_line[key];
      } else if (name_lines == 2) {
        const std::uint32_t two = two_lines[key];
        if (two == kNotKept) return nullptr;
        found = two == kSameAsOneLine ? &one_line[key] : &more[two];
      }
      return found && found->usable ? found : nullptr;
    }
    const char* text_of(const Kept& kept) const { return text + kept.start; }
    // TreeCardPieces::opened_card.
    std::string_view opened_card(std::uint32_t key) const {
      return {links + link_starts[key], link_starts[key + 1] - link_starts[key]};
    }
  };
  Tables tables() const {
    return {one_line_.data(), two_lines_.data(), more_.data(), text_.data(), links_.data(),
            link_starts_.empty() ? nullptr : link_starts_.data(), keys_};
  }
  // The kept card of the template numbered `key` for a model of
  // `name_lines` name lines; none when not kept.
  const Kept* kept(std::uint32_t key, std::uint8_t name_lines) const { return tables().kept(key, name_lines); }
  const char* text_of(const Kept& kept) const { return text_.data() + kept.start; }
  // The person id of the template numbered `key`.
  const std::string& id_of(std::uint32_t key) const;
  // The number of the person's template; none for a person the graph lacks.
  std::optional<std::uint32_t> key_of(std::string_view id) const;
  // The template numbered `key`, for a card not kept.
  const TreeCard& card_of(std::uint32_t key) const;
  // Each template's link (`link_of` of its id, asked once here: first on
  // the calling thread, then on the pool's threads, several at once) kept
  // opened and escaped, for writers told to take them (kept_links).
  void keep_links(const TreeCardLinkOf& link_of);
  bool has_links() const { return !link_starts_.empty(); }
  // The kept link's opening `<a href="…">` of the template numbered
  // `key`; empty when it has none.
  std::string_view link_opening(std::uint32_t key) const {
    return {links_.data() + link_starts_[key], link_starts_[key + 1] - link_starts_[key] - kCardStart.size()};
  }
  // The kept link's opening followed by the start of every card that is
  // not the focus's, `<rect x="`: a card and its link begin with one copy.
  static constexpr std::string_view kCardStart = "<rect x=\"";
  std::string_view opened_card(std::uint32_t key) const { return tables().opened_card(key); }
  // A person's kept card with row runs (Kept::row_runs) and its kept link
  // as one record, so that the site's writer reads one small record per
  // card: its link opened with the card's start, then after its first
  // line's y the kept text's runs between the numbers the row does not
  // write (before each further line's middle, then the rest), then "</a>"
  // when linked; what lies between its size and its first line's middle
  // is its look's, which the row keeps with its numbers. Made by
  // keep_links for one and for two name lines; `pairs` 0: the card is
  // written by the general path (no kept card, no row runs, or a text too
  // long to count in a byte).
  struct Drawn {
    std::uint32_t opened = 0;  // into the kept links
    std::uint32_t text = 0;    // into the kept texts: the kept card's text from its size's end on
    // The lengths of the kept text before each further pair's middle, then
    // of its last run, a byte each from the lowest (the text up to the
    // first line's middle is its look's, Kept::look); the look in the
    // highest byte. One word, so that the writer reads them in one load.
    std::uint32_t runs_and_look = 0;
    std::uint8_t opened_length = 0;
    std::uint8_t pairs = 0;  // the lines' pairs of numbers after the size
    std::uint8_t lines = 0;  // Kept::lines
    std::uint8_t close = 0;  // the bytes of "</a>" kept: 4 when linked, else 0
  };
  // The records of every key for models of `name_lines` name lines; null
  // when there are none (no links kept, or other counts of lines).
  const Drawn* drawn(std::uint8_t name_lines) const {
    if (name_lines == 1 && !drawn_one_.empty()) return drawn_one_.data();
    if (name_lines == 2 && !drawn_one_.empty()) return drawn_two_.empty() ? drawn_one_.data() : drawn_two_.data();
    return nullptr;
  }
  const char* kept_links_text() const { return links_.data(); }
  const char* kept_text() const { return text_.data(); }
  std::uint32_t key_count() const { return keys_; }
  // The most a kept card's text and its kept link's opening take (0 when
  // none is kept): the writer's room for a card before it knows which.
  std::size_t longest_kept() const { return longest_kept_; }
  std::size_t longest_link_opening() const { return longest_opening_; }

 private:
  static constexpr std::uint32_t kSameAsOneLine = 0xFFFFFFFFu;
  static constexpr std::uint32_t kNotKept = 0xFFFFFFFEu;
  const TreeGraphIndex* index_ = nullptr;
  const TreeCardTemplates* templates_ = nullptr;
  std::string text_;
  std::uint32_t keys_ = 0;               // one_line_'s size
  std::vector<Kept> one_line_;           // by key
  std::vector<std::uint32_t> two_lines_;  // by key: into more_, or one of the two marks
  std::vector<Kept> more_;
  std::string links_;
  std::vector<std::uint32_t> link_starts_;  // by key, size + 1; empty: no links kept
  std::size_t longest_kept_ = 0;     // of kept cards' length + hole_count * the room of a number
  std::size_t longest_opening_ = 0;  // of the kept links' openings
  std::vector<Drawn> drawn_one_;  // by key, with the links
  std::vector<Drawn> drawn_two_;  // by key; empty when the same as drawn_one_
};

// The whole SVG document (no declaration, no white space between elements).
// A card whose id `links` holds is wrapped in <a href>. Texts and targets
// are escaped; characters XML forbids become U+FFFD; a number that is not
// finite is written as 0. Never fails; an empty model gives a 32 x 32 image.
std::string render_tree_card_svg(const TreeModel& model, const std::unordered_map<std::string, std::string>& links,
                                 bool relation_colors, bool relation_labels);

// render_tree_card_svg with each card's link asked of `link_of` (once per
// card) instead of read from a map: the same document for the same links.
std::string render_linked_tree_card_svg(const TreeModel& model, const TreeCardLinkOf& link_of, bool relation_colors,
                                        bool relation_labels);
// The same document appended to `out`: a page that holds the image is
// spared a copy of it.
// With `pieces` and `lean` (a lean layout's cards over the pieces'
// templates), the cards of graph persons are written from their kept
// cards, each link asked by the template's id; the same bytes as the
// whole model gives.
// With `kept_links` (pieces holding links), a card drawn from its template
// takes the link kept with the pieces instead of asking link_of.
void append_linked_tree_card_svg(std::string& out, const TreeModel& model, const TreeCardLinkOf& link_of,
                                 bool relation_colors, bool relation_labels, const TreeCardPieces* pieces = nullptr,
                                 const LeanTreeCards* lean = nullptr, bool kept_links = false);

}  // namespace corvane::ui
