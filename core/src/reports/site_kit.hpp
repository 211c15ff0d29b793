#pragma once
// What every page of the static site shares: the escapes, the path encoding
// of links, page file names, the image test, the page skeleton and the
// linked family-tree block. Pure functions of their inputs; no disk access.
#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstddef>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model/records.hpp"
#include "model/regular_id.hpp"
#include "text.hpp"

namespace corvane {

struct SiteOptions {
  std::string site_title;
  std::optional<std::string> root_person;
  std::uint32_t mini_tree_generations = 2;  // 0: no tree on the person pages
};

// The person ids of a laid-out tree's cards in the layout's order, read
// where the provider keeps them: a site lays out a tree on nearly every
// page and reads little more of its ids than their count. `id_at(source,
// i)` gives the i-th; its views live as long as `source` does.
class SiteTreeCardIds {
 public:
  using IdAt = std::string_view (*)(const void* source, std::size_t i);
  SiteTreeCardIds() = default;
  SiteTreeCardIds(std::size_t count, const void* source, IdAt id_at)
      : count_(count), source_(source), id_at_(id_at) {}
  // Ids held in a list of the caller's, which must outlive the view.
  explicit SiteTreeCardIds(const std::vector<std::string>& ids)
      : SiteTreeCardIds(ids.size(), &ids, [](const void* list, std::size_t i) {
          return std::string_view((*static_cast<const std::vector<std::string>*>(list))[i]);
        }) {}

  std::size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  std::string_view operator[](std::size_t i) const { return id_at_(source_, i); }

  class iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = std::string_view;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = std::string_view;
    iterator() = default;
    iterator(const SiteTreeCardIds* ids, std::size_t i) : ids_(ids), i_(i) {}
    std::string_view operator*() const { return (*ids_)[i_]; }
    iterator& operator++() {
      ++i_;
      return *this;
    }
    iterator operator++(int) {
      iterator was = *this;
      ++i_;
      return was;
    }
    bool operator==(const iterator& other) const { return i_ == other.i_; }

   private:
    const SiteTreeCardIds* ids_ = nullptr;
    std::size_t i_ = 0;
  };
  iterator begin() const { return {this, 0}; }
  iterator end() const { return {this, count_}; }

 private:
  std::size_t count_ = 0;
  const void* source_ = nullptr;
  IdAt id_at_ = nullptr;
};

// The cards of a laid-out tree, as the site reads them.
struct SiteTreeLayout {
  SiteTreeCardIds card_person_ids;     // views into the detail or the tree
  std::shared_ptr<const void> detail;  // the provider's own layout, handed back to render
};

// The family tree view's layout and card renderer, supplied by the program
// that has them. lay_out: the tree around `focus` with `generations` of
// ancestors and of descendants, vertical, cards of 150 x 48, without all
// spouses, unfiltered. render: the SVG document, a card whose person has a
// link wrapped in <a href="link"> (escaped), the focus card's rect of class
// "focus", relations told apart by colour and named.
struct SiteTreeCards {
  std::function<SiteTreeLayout(const FamilyTree& tree, const std::string& focus, std::int32_t generations)> lay_out;
  std::function<std::string(const SiteTreeLayout& layout,
                            const std::unordered_map<std::string, std::string>& links)>
      render;
  // Optional: lay_out bound to the one graph of an export, made once per
  // export, so that a provider can prepare once what all of its trees
  // share. Without it, lay_out serves every tree. bind is called on the
  // export's thread; lay_out, what bind gives and render on several
  // threads at once.
  std::function<std::function<SiteTreeLayout(const std::string& focus, std::int32_t generations)>(
      const FamilyTree& tree)>
      bind;
  // Optional: render with each card's link asked of `link_of` (none: no
  // link; the view may end at the next call) instead of read from a map
  // made for each tree; the same document as render gives.
  std::function<std::string(
      const SiteTreeLayout& layout,
      const std::function<std::optional<std::string_view>(const std::string& person_id)>& link_of)>
      render_linked;
  // Optional: render_linked's document appended to `out` (a page's text)
  // instead of returned; the same bytes.
  std::function<void(
      std::string& out, const SiteTreeLayout& layout,
      const std::function<std::optional<std::string_view>(const std::string& person_id)>& link_of)>
      append_linked;
  // Optional, beside bind: bind with each person's page link given once
  // (none: no page; page_link is asked during the call only, first on the
  // calling thread, then maybe on several threads at once), and
  // append_linked for a tree so bound whose cards link to those pages, the
  // focus unlinked: link_of must give exactly that; the provider may keep
  // each card's link once per export instead of asking. The same bytes as
  // append_linked.
  std::function<std::function<SiteTreeLayout(const std::string& focus, std::int32_t generations)>(
      const FamilyTree& tree, const std::function<std::optional<std::string_view>(const std::string& person_id)>&
                                  page_link)>
      bind_pages;
  std::function<void(
      std::string& out, const SiteTreeLayout& layout,
      const std::function<std::optional<std::string_view>(const std::string& person_id)>& link_of)>
      append_page_linked;
};

// A person's name as the pages show it and the markup of a link to its
// page (the escaped name alone without a page).
struct SitePersonText {
  std::string name;
  std::string link_markup;
};

// The texts every person page or its frame may show, whatever the person.
enum class SiteText : std::uint8_t {
  Lang,
  GeneratedBy,
  Fullscreen,
  Tree,
  Photos,
  Events,
  Attributes,
  Family,
  Notes,
  Parents,
  Spouse,
  Unknown,
  Children,
  MaidenName,
  Born,
  Died,
};
inline constexpr std::size_t kSiteTextCount = 16;
// Its locale key ("site.lang", "site.generated_by", ...).
std::string_view site_text_key(SiteText text);

// The markup every page's frame repeats, made once per export.
struct SitePageFrame {
  std::string head_open;    // the document's start with its language, to "<title>"
  std::string title_close;  // from " \u2014 {site title}" to the stylesheet's opening quote
  std::string tail;         // from the footer to the document's end
  std::string person_crumb; // a person page's start, to its "<h1>"
  // A person page's document from its title's end through person_crumb
  // (its title and its heading are the person's escaped name).
  std::string person_head_to_name;
  // "<h2>{text}</h2>" of each SiteText, escaped.
  std::array<std::string, kSiteTextCount> headings;
  // The opening of a person page's tree block, to the image.
  std::string tree_block_open;
  // The parents' and the families' lists' headings with their lists'
  // opening kSiteKinListOpen.
  std::string parents_open, families_open;
};
inline constexpr std::string_view kSiteKinListOpen = "<ul class=\"kin\">";

// Ids found by number where they are spelt as the vault numbers its notes
// ("@I12@", "@F7@": the letter, digits without a leading zero), else by a
// hash of their text: nearly every look-up of a vault's ids then reads one
// slot and neither hashes nor compares any text. The ids are views that
// must outlive the table.
class SiteIdTable {
 public:
  SiteIdTable() = default;
  // Room for `count` ids, those spelt with `letter` found by number.
  SiteIdTable(char letter, std::size_t count);
  // id -> place, unless the id is held already: the first place stays.
  void add(std::string_view id, std::uint32_t place);
  // Into a table that holds nothing yet: puts `items` in the byte order of
  // their ids (`id_of(item)`) and adds each at its place in that order, when
  // every id is spelt with the table's letter as the vault numbers its
  // notes, numbered below what the table finds by number, each once; else
  // false, with `items` and the table as they were. The numbers read in
  // the ids' order (a shorter number's digits after those of the numbers
  // they begin: "@I123@" < "@I12@" < "@I13@") cost less than a sort of the
  // ids, and the table is made on the way.
  template <class T, class IdOf>
  bool add_in_id_order(std::vector<T>& items, const IdOf& id_of);
  std::optional<std::uint32_t> find(std::string_view id) const {
    if (const std::uint32_t number = number_of(id); number < by_number_.size()) {
      if (const std::uint32_t k = by_number_[number]) return k - 1;
      return std::nullopt;
    }
    return find_odd(id);
  }

 private:
  static constexpr std::uint32_t kOdd = kOddIdNumber;
  std::uint32_t number_of(std::string_view id) const { return regular_id_number(id, letter_); }
  std::optional<std::uint32_t> find_odd(std::string_view id) const;
  struct Slot {
    std::string_view id;
    std::uint32_t place = 0;  // + 1; 0: free
    std::uint32_t tag = 0;    // the hash's high half
  };
  char letter_ = 'I';
  std::vector<std::uint32_t> by_number_;  // number -> place + 1, 0: none
  std::vector<Slot> odd_;                 // a power of two, probed linearly; empty until an odd id comes
  std::size_t odd_count_ = 0;
};

template <class T, class IdOf>
bool SiteIdTable::add_in_id_order(std::vector<T>& items, const IdOf& id_of) {
  const std::size_t limit = by_number_.size();
  if (odd_count_ != 0 || items.size() >= limit) return false;
  // number -> the item's index in `items` + 1 first, its place + 1 once read.
  std::uint64_t most = 0;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const std::uint32_t number = number_of(id_of(items[i]));
    if (number >= limit || by_number_[number] != 0) {
      std::fill(by_number_.begin(), by_number_.end(), 0);
      return false;
    }
    by_number_[number] = static_cast<std::uint32_t>(i) + 1;
    most = std::max<std::uint64_t>(most, number);
  }
  std::vector<T> ordered;
  ordered.reserve(items.size());
  auto take = [&](std::uint64_t number) {
    if (std::uint32_t& at = by_number_[number]) {
      ordered.push_back(std::move(items[at - 1]));
      at = static_cast<std::uint32_t>(ordered.size());
    }
  };
  // The numbers that begin with `number`'s digits, then `number` itself.
  auto read = [&](auto& self, std::uint64_t number) -> void {
    for (std::uint64_t next = number * 10, last = std::min(next + 9, most); next <= last; ++next) {
      if (next * 10 > most)
        take(next);
      else
        self(self, next);
    }
    take(number);
  };
  for (std::uint64_t first = 1; first <= std::min<std::uint64_t>(9, most); ++first) read(read, first);
  items.swap(ordered);
  return true;
}

// How many persons ahead of a walk over persons in id order their records
// are asked for: in id order they lie anywhere in memory.
inline constexpr std::size_t kSitePersonsAhead = 16;

// A person's id, name and the birth's and death's pointers: its first two
// cache lines.
inline void prefetch_site_person(const Person& person) {
  __builtin_prefetch(&person);
  __builtin_prefetch(reinterpret_cast<const char*>(&person) + 64);
}

// Every person of one export in a table made once per export: each in id
// order, found by its id with one look-up, beside its page's stem and link,
// its shown name and the markup of a link to it (the escaped name alone
// without a page), in a few blocks of text. The pages name a person many
// times (kin lists, index rows), and one table costs less to make, to read
// and to free than a map per text.
class SitePeople {
 public:
  std::size_t size() const { return persons_.size(); }
  const Person& person(std::uint32_t i) const { return *persons_[i]; }
  // Its place in id order, or nothing for an id the tree does not hold.
  std::optional<std::uint32_t> place_of(std::string_view id) const { return places_.find(id); }
  bool has_page(std::uint32_t i) const { return entries_[i].page; }
  // encode_site_path's text is the link; both only where has_page.
  std::string_view stem(std::uint32_t i) const { return piece(i, entries_[i].stem, entries_[i].link); }
  std::string_view link(std::uint32_t i) const { return piece(i, entries_[i].link, entries_[i].name); }
  std::string_view name(std::uint32_t i) const { return piece(i, entries_[i].name, entries_[i].markup); }
  std::string_view link_markup(std::uint32_t i) const { return piece(i, entries_[i].markup, entries_[i].end); }
  // The name escaped for element content (inside link_markup).
  std::string_view name_markup(std::uint32_t i) const { return piece(i, entries_[i].escaped, entries_[i].escaped_end); }

  // The table of `persons` (in id order, each id once) whose pages' stems
  // are `stems` (none: no page), in that order; `places`, where given,
  // holds each person's place already (as SiteIdTable::add_in_id_order
  // leaves it).
  static SitePeople make(std::vector<const Person*> persons, const std::vector<std::optional<std::string_view>>& stems,
                         std::optional<SiteIdTable> places = std::nullopt);

 private:
  // Each run of kRun persons has its texts in a block of its own, made on
  // a thread of its own; an entry's offsets are in its run's block.
  static constexpr unsigned kRunShift = 10;
  static constexpr std::size_t kRun = std::size_t{1} << kRunShift;
  // Left unset until made: make writes every field of every entry.
  struct Entry {
    std::uint32_t stem, link, name, markup, end, escaped, escaped_end;
    bool page;
  };
  std::string_view piece(std::uint32_t i, std::uint32_t from, std::uint32_t to) const {
    return std::string_view(blocks_[i >> kRunShift].data() + from, to - from);
  }
  std::vector<const Person*> persons_;
  SiteIdTable places_;  // views into the persons' ids
  std::unique_ptr<Entry[]> entries_;
  std::vector<std::string> blocks_;

 public:
  // The tree's families, numbered once per export by fill_site_people
  // (none before), with what their members' pages show of each, made
  // once by the first page that asks: a family shows on the page of each
  // partner and of each child.
  bool has_families() const { return family_states_ != nullptr; }
  // Its number, found by its key in the tree's families.
  std::optional<std::uint32_t> family_of(std::string_view id) const { return family_places_.find(id); }
  const Family& family(std::uint32_t f) const { return *families_[f]; }
  struct FamilyTexts {
    // "<li>{the partners' links}</li>" of a parents' list; empty for a
    // family without partners, which the list leaves out.
    std::string_view parents_item;
    // A partner's item of its families' list up to the line's rest:
    // "<li>{Spouse}: {link of the other}" or "<li>{Unknown}", on the page
    // of partner1 and on that of partner2 (when not partner1 too).
    std::string_view partner1_open, partner2_open;
    // The rest of that item, alike on both partners' pages: the union's
    // ordinal, the events, the children, then "</li>".
    std::string_view line_rest;
    // partner1's and partner2's places in the table, + 1 (0: none, or an
    // id the table does not hold): a page tells its own openings by them.
    std::array<std::uint32_t, 2> partner_places;
  };
  // Where make's pieces end in the text it appends, from its start, and
  // the partners' places as FamilyTexts gives them.
  struct FamilyTextMarks {
    std::array<std::uint32_t, 3> ends;
    std::array<std::uint32_t, 2> partner_places;
  };
  // The texts of family f, made here by `make(out)` the first time they
  // are asked for (it appends parents_item, partner1_open, partner2_open
  // and line_rest to `out` and gives their marks); nothing while another
  // thread makes them.
  template <class Make>
  [[gnu::always_inline]] std::optional<FamilyTexts> family_texts(std::uint32_t f, const Make& make) const {
    std::uint8_t now = family_states_[f].load(std::memory_order_acquire);
    if (now == kFamilyFree) now = make_family_texts(f, make);
    if (now != kFamilyMade) return std::nullopt;
    const MadeFamily& made_family = made_families_[f];
    const std::string& text = made_family.text;
    const std::array<std::uint32_t, 3>& ends = made_family.marks.ends;
    const char* const at = text.data();
    return FamilyTexts{std::string_view(at, ends[0]), std::string_view(at + ends[0], ends[1] - ends[0]),
                       std::string_view(at + ends[1], ends[2] - ends[1]),
                       std::string_view(at + ends[2], text.size() - ends[2]), made_family.marks.partner_places};
  }
  // The families, each under its key in the tree.
  void set_families(const std::vector<std::pair<std::string_view, const Family*>>& families);

 private:
  static constexpr std::uint8_t kFamilyFree = 0, kFamilyMaking = 1, kFamilyMade = 2;
  // Family f's texts made here unless another thread has begun them
  // meanwhile; gives its state then. Once per family: kept out of the
  // pages' way.
  template <class Make>
  [[gnu::noinline]] std::uint8_t make_family_texts(std::uint32_t f, const Make& make) const {
    std::atomic<std::uint8_t>& state = family_states_[f];
    std::uint8_t now = kFamilyFree;
    if (!state.compare_exchange_strong(now, kFamilyMaking, std::memory_order_acquire)) return now;
    // Made in a text the thread keeps, then copied once at its size.
    thread_local std::string made;
    made.clear();
    MadeFamily& made_family = made_families_[f];
    made_family.marks = make(made);
    made_family.text = made;
    state.store(kFamilyMade, std::memory_order_release);
    return kFamilyMade;
  }
  std::vector<const Family*> families_;
  SiteIdTable family_places_;  // views into the tree's family keys
  // Per family: its texts' state, texts and their marks, written once by
  // the page that makes them.
  struct MadeFamily {
    std::string text;
    FamilyTextMarks marks;
  };
  std::unique_ptr<std::atomic<std::uint8_t>[]> family_states_;
  std::unique_ptr<MadeFamily[]> made_families_;
};

// A page's pieces copied into its text as they come, into room made ahead:
// a page is a few dozen copies of a few bytes each, and one check of the
// room before each costs less than growing the text for each. While pieces
// are added the text holds unwritten room past them: flush() trims it and
// gives the text, to be written to directly (the next add makes room
// again). The bytes are those of appending each piece to the text in turn.
class SitePieces {
 public:
  explicit SitePieces(std::string& out) : out_(out) {}
  SitePieces(const SitePieces&) = delete;
  SitePieces& operator=(const SitePieces&) = delete;
  ~SitePieces() { flush(); }
  [[gnu::always_inline]] void add(std::string_view piece) {
    if (piece.size() > static_cast<std::size_t>(room_end_ - end_)) make_room(piece.size());
    text::copy_bytes(end_, piece);
    end_ += piece.size();
  }
  // The text's size with the pieces added so far.
  std::size_t size() const { return end_ ? static_cast<std::size_t>(end_ - out_.data()) : out_.size(); }
  // The text with every piece in it and nothing past them.
  std::string& flush() {
    if (end_) {
      out_.resize(static_cast<std::size_t>(end_ - out_.data()));
      end_ = room_end_ = nullptr;
    }
    return out_;
  }

 private:
  // Room for at least `more` bytes past the pieces: the text stretched to
  // its capacity, grown first when that is short.
  void make_room(std::size_t more);
  std::string& out_;
  char* end_ = nullptr;       // past the last piece; none while the text is its own
  char* room_end_ = nullptr;  // the room's end
};

// Shared, read-only, by every page builder of one export.
struct SiteContext {
  const FamilyTree& tree;
  std::unordered_map<std::string, std::string> page_stems;  // person id -> page file stem
  SiteOptions options;
  const SiteTreeCards* tree_cards = nullptr;  // none: no tree anywhere
  // person id -> the page's link, encode_site_path("{stem}.html"): made
  // once per export, as every page links a person's page several times
  // (kin lists, mini-trees). Empty: made at each use from page_stems.
  std::unordered_map<std::string, std::string> page_links;
  // person id -> what the pages show of each person of the tree: its name
  // and site_person_link's markup, made once per export like page_links
  // (a person shows on the pages of all its kin). Empty: made at each use.
  std::unordered_map<std::string, SitePersonText> person_texts;
  // lookup_text of the keys every page shows (headings, labels, the page
  // frame), read once per export like person_texts. Empty, or a key not
  // held: looked up at each use.
  std::unordered_map<std::string_view, std::string> fixed_texts;
  // Each SiteText escaped (Lang for an attribute value, the others for
  // element content) and the frame's markup, made like fixed_texts with the
  // options' site title. Empty: made at each use.
  std::array<std::string, kSiteTextCount> fixed_markup;
  SitePageFrame frame;
  // When made (fill_site_people), read instead of page_stems, page_links
  // and person_texts, which are then left empty: the same texts.
  std::shared_ptr<const SitePeople> people;
};

// Fills context.page_links from context.page_stems,
// context.person_texts for every person of the tree and
// context.fixed_texts, fixed_markup and frame in the calling thread's language.
void fill_site_page_links(SiteContext& context);

// Fills context.people from the persons in id order (every person of the
// tree) and their pages' stems (none: no page), and the fixed texts, fixed
// markup and frame as fill_site_page_links does; `places` as SitePeople::make
// takes them.
void fill_site_people(SiteContext& context, std::vector<const Person*> persons,
                      const std::vector<std::optional<std::string_view>>& stems,
                      std::optional<SiteIdTable> places = std::nullopt);

// The text escaped as fixed_markup holds it, appended to `out`.
void append_site_text(std::string& out, const SiteContext& context, SiteText text);

// lookup_text(key), from the context's fixed texts when held there (a view
// into the context), else looked up into `scratch`.
std::string_view site_text(const SiteContext& context, std::string_view key, std::string& scratch);

// The display name of a person of the tree, from the context when made
// there; `scratch` holds it otherwise.
std::string_view site_person_name(const SiteContext& context, const Person& person, std::string& scratch);

// The link of a person's page (encode_site_path of its file name), or
// nothing when the person has none; a view into the context, else into
// `scratch`.
std::optional<std::string_view> site_page_link(const SiteContext& context, const std::string& person_id,
                                               std::string& scratch);

// xml_escape, then '"' -> "&quot;" and "'" -> "&#39;": attribute values.
std::string html_escape(std::string_view text);
void append_html_escaped(std::string& out, std::string_view text);

// "%" -> "%25", then " " -> "%20", "#" -> "%23", "?" -> "%3F"; nothing else.
// The last two keep a media file such as "a#1.jpg" from turning into a
// link to "a" with a fragment.
std::string encode_site_path(std::string_view path);

// The stem a page is named by when the note title `title` would not do:
// a link to the page is made from the stem through the page's escapes,
// which turn a control character (tab, line feed and carriage return,
// which links drop, included), U+FFFE, U+FFFF and a byte that is not
// UTF-8 into U+FFFD; so the stem holds U+FFFD there already, and the
// file written is the one every link names. Nothing when the title holds
// none of them (every ordinary title: its stem is the title itself).
std::optional<std::string> site_page_stem_replacement(std::string_view title);

// "{stem}.html", or nothing when the person has no page.
std::optional<std::string> site_page_file_name(const SiteContext& context, const std::string& person_id);

// person_life_span_label, not worked out for a person without a birth or a
// death (most of the privacy view's persons), whose span is empty.
std::string site_life_span(const Person& person);

// Whether the file name's extension is jpg, jpeg, png, gif or webp (ASCII
// case ignored); a name starting with its only dot has none.
bool has_image_extension(std::string_view path);

// The whole HTML document around `body` (inserted as it is).
std::string site_page_html(const SiteOptions& options, std::string_view page_title, std::string_view stylesheet,
                           std::string_view body, bool wide);
// The same document in two pieces appended to `out`, the body to be
// appended between them: a page is then made in one growing text.
// With a context, its fixed texts are read instead of looked up.
void append_site_page_head(std::string& out, const SiteOptions& options, std::string_view page_title,
                           std::string_view stylesheet, bool wide, const SiteContext* context = nullptr);
void append_site_page_tail(std::string& out, const SiteContext* context = nullptr);

inline constexpr std::int32_t kSiteTreeAllGenerations = 2147483647;

// The SVG of the tree around `focus`, its cards linked to "{prefix}{page}"
// (the focus card only when `link_focus`); nothing without a provider or
// when the layout holds fewer than two cards.
std::optional<std::string> site_tree_svg(const SiteContext& context, const std::string& focus,
                                         std::int32_t generations, std::string_view link_prefix, bool link_focus);

// site_tree_svg in two steps, for a page that writes the image into its
// own text: the layout (none as there), then the frame of
// append_site_tree_block with the image written straight into `out`.
std::optional<SiteTreeLayout> lay_out_site_tree(const SiteContext& context, const std::string& focus,
                                                std::int32_t generations);
void append_site_tree_block_of(std::string& out, const SiteContext& context, const SiteTreeLayout& layout,
                               const std::string& focus, std::string_view link_prefix, bool link_focus,
                               bool breakout);
// The same among a page's gathered pieces (those before it written first).
void append_site_tree_block_of(SitePieces& pieces, const SiteContext& context, const SiteTreeLayout& layout,
                               const std::string& focus, std::string_view link_prefix, bool link_focus,
                               bool breakout);

// The scrollable frame around a tree SVG, with its full-screen button and
// the script that centres the focus card.
std::string site_tree_block(std::string_view svg, bool breakout);
void append_site_tree_block(std::string& out, std::string_view svg, bool breakout);

}  // namespace corvane
