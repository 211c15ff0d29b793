/*
 * Makes the shared parts of the site's pages: escaped texts, encoded links, the page frame around
 * a body, and the block that holds a tree image. A SiteContext is filled once, by fill_site_people
 * (texts packed in blocks, found by place) or by fill_site_page_links (texts in maps by id), and
 * both end in fill_fixed_texts, which prepares the fixed wordings and the frame. The look-ups for
 * names, links and file names then try the packed people first, next the maps, and last make the
 * text on the spot. The append functions likewise copy a prepared piece when the context has one
 * and build it otherwise. Tree images come from the SiteTreeCards callbacks, with links supplied
 * by the same look-up.
 */
#include "reports/site_kit.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/task_group.h>

#include "dates/display.hpp"
#include "i18n/locale.hpp"
#include "i18n/thread_locale.hpp"
#include "query/display.hpp"
#include "text.hpp"
#include "xml_escape.hpp"

namespace corvane {

using namespace std::string_view_literals;

namespace {

// Bytes that both escapes keep as they are: printable ASCII but & < > " '.
constexpr std::array<bool, 256> kPlainBytes = [] {
  // Starts all false, so DEL and every byte from 0x80 up stay false: a name with one accented
  // letter takes the long way through append_xml_escaped.
  std::array<bool, 256> plain{};
  for (int c = 0x20; c < 0x7F; ++c) plain[static_cast<std::size_t>(c)] = true;
  for (const char c : std::string_view("&<>\"'")) plain[static_cast<unsigned char>(c)] = false;
  return plain;
}();

// An empty text counts as plain, so append_escaped adds nothing for it and makes no further call.
bool is_plain_text(std::string_view text) {
  for (const char c : text)
    if (!kPlainBytes[static_cast<unsigned char>(c)]) return false;
  return true;
}

// append_xml_escaped, a text that needs no escape (most names and links)
// appended whole after one look at each byte.
void append_escaped(std::string& out, std::string_view text, bool quotes) {
  if (is_plain_text(text)) {
    out += text;
    return;
  }
  append_xml_escaped(out, text, quotes);
}

}  // namespace

void append_html_escaped(std::string& out, std::string_view text) { append_escaped(out, text, true); }

std::string html_escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  append_html_escaped(out, text);
  return out;
}

namespace {

// encode_site_path's text appended to `out`, the runs between the encoded
// characters appended whole.
// The two hex digits after "%" of each byte encode_site_path changes, "" for
// the others.
constexpr std::array<std::array<char, 2>, 256> kPathCodes = [] {
  // Zero-filled, and a code's first digit is a character, never 0: a 0 there is the mark for "this
  // byte stays as it is" that the loops below test.
  std::array<std::array<char, 2>, 256> codes{};
  codes['%'] = {'2', '5'};
  codes[' '] = {'2', '0'};
  codes['#'] = {'2', '3'};
  codes['?'] = {'3', 'F'};
  return codes;
}();

// What a link's bytes need: kPathCode where encode_site_path writes
// "%XX", kEscaped where the escapes change them (a link with none of
// those is its own escaped form).
constexpr std::uint8_t kPathCode = 1, kEscaped = 2;
// The two bits are told apart by byte: "%", " ", "#" and "?" get kPathCode alone, "&" or a byte of
// a UTF-8 sequence gets kEscaped alone, and a letter gets 0.
constexpr std::array<std::uint8_t, 256> kLinkBytes = [] {
  std::array<std::uint8_t, 256> kinds{};
  for (std::size_t c = 0; c < 256; ++c) {
    if (kPathCodes[c][0] != 0) kinds[c] |= kPathCode;
    if (!kPlainBytes[c]) kinds[c] |= kEscaped;
  }
  return kinds;
}();

// `path` written at `to` with its codes, in the room it takes (its size
// and two more bytes a code); gives the end. `kinds` gains the kLinkBytes
// of every byte read.
char* put_encoded_site_path(char* to, std::string_view path, std::uint8_t& kinds) {
  // "Ann #2" becomes "Ann%20%232": 6 bytes read, two codes, 6 + 2 * 2 = 10 written. Nothing here
  // checks the room, so the caller must have made it.
  for (const char c : path) {
    const auto byte = static_cast<unsigned char>(c);
    const std::uint8_t kind = kLinkBytes[byte];
    // Gathered with "or" over the whole path, so one test after the loop tells the caller whether
    // any byte would need an escape; no second pass is needed.
    kinds |= kind;
    if (!(kind & kPathCode)) {
      *to++ = c;
      continue;
    }
    to[0] = '%';
    to[1] = kPathCodes[byte][0];
    to[2] = kPathCodes[byte][1];
    to += 3;
  }
  return to;
}

// `piece` written at `to`, which moves past it.
[[gnu::always_inline]] inline void put_piece(char*& to, std::string_view piece) {
  text::copy_bytes(to, piece);
  to += piece.size();
}

// The text grown once by what the codes add and written byte by byte: a
// page's stem holds spaces as often as not.
void append_encoded_site_path(std::string& out, std::string_view path) {
  // Counted first so that the text grows once, to the exact size; a path without codes is appended
  // whole.
  std::size_t codes = 0;
  for (const char c : path) codes += kPathCodes[static_cast<unsigned char>(c)][0] != 0;
  if (codes == 0) {
    out += path;
    return;
  }
  // The old size is kept as an offset because resize may move the text: the address to write at is
  // taken only after it.
  const std::size_t at = out.size();
  out.resize(at + path.size() + 2 * codes);
  std::uint8_t kinds = 0;
  // `kinds` is only asked for by the signature; this caller has no use for it.
  put_encoded_site_path(out.data() + at, path, kinds);
}

// The name parts a person's shown name is made of, each held on its own.
void prefetch_name(const PersonName& name) {
  // Only parts that are set are asked for, as an unset one has no value to point at. A prefetch is
  // a hint and changes no result.
  for (const OptionalText* part : {&name.full, &name.given, &name.surname, &name.maiden})
    if (*part) __builtin_prefetch(&**part);
}

}  // namespace

std::string encode_site_path(std::string_view path) {
  std::string out;
  // Eight spare bytes hold four codes before the text has to grow again.
  out.reserve(path.size() + 8);
  append_encoded_site_path(out, path);
  return out;
}

void SitePieces::make_room(std::size_t more) {
  // Taken before anything is resized, since the string is longer than what was written. Trimming
  // it to `used` first means that a reserve that moves the text copies only the written bytes.
  const std::size_t used = size();
  out_.resize(used);
  // At least doubled when it grows, so many small pieces cost few moves: with 900 bytes used, 200
  // more wanted and a capacity of 1000, the new one is max(1100, 2000) = 2000.
  if (used + more > out_.capacity()) out_.reserve(std::max(used + more, 2 * out_.capacity()));
  // Stretched without filling: the room past `used` is written before it is read.
  out_.resize_and_overwrite(out_.capacity(), [](char*, std::size_t size) { return size; });
  // Both ends are derived again from data(), because the reserve above may have moved the text;
  // pointers taken before this call no longer hold.
  end_ = out_.data() + used;
  room_end_ = out_.data() + out_.size();
}

SiteIdTable::SiteIdTable(char letter, std::size_t count)
    // Room for gaps left by deleted notes; ids numbered beyond go to the hash table.
    : letter_(letter), by_number_(std::min<std::size_t>(2 * count + 1024, std::size_t{1} << 30), 0) {}

// Places are stored plus one, so 0 can mean a free slot. The first place given for an id stays:
// adding the same id again changes nothing, in the numbered table as in the hash table. With count
// 500 the numbered table has 2 * 500 + 1024 = 2024 slots, so numbers 0 to 2023 are found by index
// alone.
void SiteIdTable::add(std::string_view id, std::uint32_t place) {
  if (const std::uint32_t number = number_of(id); number < by_number_.size()) {
    if (by_number_[number] == 0) by_number_[number] = place + 1;
    return;
  }
  // Looked up before the growth test, so a repeated id neither takes a slot nor makes the table
  // grow.
  if (find_odd(id)) return;
  if (2 * (odd_count_ + 1) > odd_.size()) {
    // Grown to twice what it holds (at least 16 slots), every id put again.
    std::vector<Slot> held;
    // The held slots are copied out first because assign wipes the table, and each has to go to a
    // new index under the new mask.
    held.reserve(odd_count_);
    for (const Slot& slot : odd_)
      if (slot.place != 0) held.push_back(slot);
    // The size is a power of two so that `hash & mask` can stand for the remainder. Eight ids fill
    // 16 slots to the half; the ninth gives 2 * 9 = 18 > 16, and bit_ceil(4 * 9) makes 64 slots.
    odd_.assign(std::max<std::size_t>(16, std::bit_ceil(4 * (odd_count_ + 1))), Slot{});
    const std::size_t mask = odd_.size() - 1;
    for (const Slot& slot : held) {
      std::size_t s = std::hash<std::string_view>{}(slot.id) & mask;
      while (odd_[s].place != 0) s = (s + 1) & mask;
      // The slot moves whole, tag included: the tag comes from the hash alone and does not depend
      // on the table's size.
      odd_[s] = slot;
    }
  }
  const std::size_t mask = odd_.size() - 1;
  const std::size_t h = std::hash<std::string_view>{}(id);
  std::size_t s = h & mask;
  while (odd_[s].place != 0) s = (s + 1) & mask;
  // The index uses the low bits of the hash and the tag the upper ones, so two ids that meet in
  // the same slot still mostly differ in their tags.
  odd_[s] = Slot{id, place + 1, static_cast<std::uint32_t>(h >> 32)};
  ++odd_count_;
}

// Probes from the hash's slot to the first free one. This ends because add keeps at least half the
// slots free, and it finds every id because slots are not emptied one by one, which would cut a
// probe short.
std::optional<std::uint32_t> SiteIdTable::find_odd(std::string_view id) const {
  // Without this, the size minus one of an empty table would wrap around and the loop would read a
  // slot that does not exist.
  if (odd_.empty()) return std::nullopt;
  const std::size_t mask = odd_.size() - 1;
  const std::size_t h = std::hash<std::string_view>{}(id);
  const auto tag = static_cast<std::uint32_t>(h >> 32);
  for (std::size_t s = h & mask;; s = (s + 1) & mask) {
    const Slot& slot = odd_[s];
    if (slot.place == 0) return std::nullopt;
    // The tag is compared first, so the ids' bytes are read only when the hashes agree in their
    // upper half too.
    if (slot.tag == tag && slot.id == id) return slot.place - 1;
  }
}

// Gives nothing when the title can stay as it is. It needs a replacement when it holds a control
// below 0x20, is not valid UTF-8, or holds U+FFFE or U+FFFF, the two code points spelled out in
// bytes below. The plain scan settles ASCII titles without the UTF-8 check.
std::optional<std::string> site_page_stem_replacement(std::string_view title) {
  bool odd = false;
  bool wide = false;
  for (const char c : title) {
    const auto byte = static_cast<unsigned char>(c);
    odd |= byte < 0x20;
    wide |= byte >= 0x80;
  }
  if (!odd && wide)
    odd = text::find_utf8_error(title).has_value() || title.find("\xEF\xBF\xBE") != std::string_view::npos ||
          title.find("\xEF\xBF\xBF") != std::string_view::npos;
  if (!odd) return std::nullopt;
  // The escape's own rule (every control made one it refuses, so tab,
  // line feed and carriage return too), run on each piece between the
  // "&", "<" and ">" it would also change, which stay as they are.
  std::string kept(title);
  // One byte for one byte, so the positions found in `kept` are those of the title.
  for (char& c : kept)
    if (static_cast<unsigned char>(c) < 0x20) c = '\x01';
  std::string out;
  out.reserve(kept.size() + 8);
  // For "A<B" the first round escapes "A" and adds "<" as it stands, the second escapes "B",
  // reaches the end and returns. A title ending in "&" gives an empty last piece, which still
  // reaches the return.
  for (std::size_t from = 0;;) {
    const std::size_t to = std::min(kept.find_first_of("&<>", from), kept.size());
    append_xml_escaped(out, std::string_view(kept).substr(from, to - from));
    if (to == kept.size()) return out;
    out += kept[to];
    from = to + 1;
  }
}

// Gives the name as stored on disk, not encoded for a link; site_page_link does that. Once the
// context has `people`, they alone decide: an id unknown to them, or one without a page, gives
// nothing, and page_stems is not asked.
std::optional<std::string> site_page_file_name(const SiteContext& context, const std::string& person_id) {
  if (context.people) {
    const auto place = context.people->place_of(person_id);
    if (!place || !context.people->has_page(*place)) return std::nullopt;
    std::string file;
    file.reserve(context.people->stem(*place).size() + 5);
    file += context.people->stem(*place);
    file += std::string_view(".html");
    return file;
  }
  auto it = context.page_stems.find(person_id);
  if (it == context.page_stems.end()) return std::nullopt;
  return it->second + ".html";
}

namespace {

// In the order of SiteText.
constexpr std::string_view kSiteFixedTextKeys[] = {
    "site.lang",          "site.generated_by", "site.fullscreen",   "site.tree",        "site.photos",
    "section.events",     "section.attributes", "section.family",   "section.notes",    "relation.parents",
    "relation.spouse",    "relation.unknown",  "relation.children", "field.maiden_name", "field.born",
    "field.died"};
// Only the counts are compared. The order has to be kept by hand, because site_text_key,
// fixed_markup and the headings are all indexed by the enumerator's value.
static_assert(std::size(kSiteFixedTextKeys) == kSiteTextCount);

// The head is cut where a page's own text goes in: language, page title, then site title and
// stylesheet. The cuts after `lang="` and `href="` fall inside an attribute, so what follows them
// must be escaped with its quotes.
constexpr std::string_view kHeadToLang = "<!DOCTYPE html>\n<html lang=\"";
constexpr std::string_view kHeadToTitle =
    "\">\n<head>\n<meta charset=\"utf-8\">\n"
    "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>";
constexpr std::string_view kTitleDash = " \u2014 ";
constexpr std::string_view kTitleToStylesheet = "</title>\n<link rel=\"stylesheet\" href=\"";
constexpr std::string_view kTailToFooter = "\n<footer>";
constexpr std::string_view kFooterToEnd = "</footer>\n</main>\n</body>\n</html>\n";

// Leaves the href attribute open: the caller has to add the stylesheet's link and the closing
// `">`.
void append_title_close(std::string& out, const SiteOptions& options) {
  out += kTitleDash;
  append_xml_escaped(out, options.site_title);
  out += kTitleToStylesheet;
}

// Escapes `generated_by` itself, so callers pass the raw text; markup already escaped would be
// escaped twice.
void append_tail(std::string& out, std::string_view generated_by) {
  out += kTailToFooter;
  append_xml_escaped(out, generated_by);
  out += kFooterToEnd;
}

}  // namespace

std::string_view site_text_key(SiteText text) { return kSiteFixedTextKeys[static_cast<std::size_t>(text)]; }

// Copies the markup prepared by fill_fixed_texts, and falls back to a look-up when there is none
// yet. Quotes are escaped for Lang only, the one text that stands inside an attribute.
void append_site_text(std::string& out, const SiteContext& context, SiteText text) {
  const std::string& made = context.fixed_markup[static_cast<std::size_t>(text)];
  if (!made.empty()) {
    out += made;
    return;
  }
  std::string scratch;
  append_xml_escaped(out, site_text(context, site_text_key(text), scratch), text == SiteText::Lang);
}

namespace {
void fill_fixed_texts(SiteContext& context);
// The default stands on this declaration alone; append_site_tree_block relies on it to open a
// block without a context.
void open_site_tree_block(std::string& out, bool breakout, const SiteContext* context = nullptr);
}  // namespace

// Fills the maps from page_stems, which must be complete by now. `people` is dropped first, since
// the look-ups would prefer it to the maps. The links come before the person texts, which are
// built around them.
void fill_site_page_links(SiteContext& context) {
  context.people.reset();
  context.page_links.clear();
  context.page_links.reserve(context.page_stems.size());
  for (const auto& [id, stem] : context.page_stems) {
    // ".html" needs no encoding.
    std::string link;
    link.reserve(stem.size() + 16);
    append_encoded_site_path(link, stem);
    link += std::string_view(".html");
    context.page_links.emplace(id, std::move(link));
  }
  context.person_texts.clear();
  context.person_texts.reserve(context.tree.persons.size());
  for (const auto& [id, person] : context.tree.persons) {
    SitePersonText text{person_display_name(person), {}};
    auto page = context.page_links.find(id);
    // A person without a page still gets markup, the escaped name without an anchor, so callers
    // can add link_markup for anyone.
    if (page == context.page_links.end()) {
      append_xml_escaped(text.link_markup, text.name);
    } else {
      text.link_markup.reserve(page->second.size() + text.name.size() + 16);
      text.link_markup += std::string_view("<a href=\"");
      append_html_escaped(text.link_markup, page->second);
      text.link_markup += std::string_view("\">");
      append_xml_escaped(text.link_markup, text.name);
      text.link_markup += std::string_view("</a>");
    }
    context.person_texts.emplace(id, std::move(text));
  }
  fill_fixed_texts(context);
}

// stems[i] belongs to persons[i], and an unset stem means no page, so `stems` needs at least as
// many items as `persons`. Each person's texts lie in a row in the block: stem, link, name,
// markup. For stem and name "Ann Lee" at offset 0: link "Ann%20Lee.html" at 7, name at 21, markup
// at 28, the escaped name inside it at 53 to 60, end at 64.
SitePeople SitePeople::make(std::vector<const Person*> persons,
                            const std::vector<std::optional<std::string_view>>& stems,
                            std::optional<SiteIdTable> places_made) {
  SitePeople made;
  made.persons_ = std::move(persons);
  const std::size_t count = made.persons_.size();
  // Left unfilled, as every run writes all fields of its own entries and the runs together cover
  // every person.
  made.entries_ = std::make_unique_for_overwrite<Entry[]>(count);
  // The texts are made in runs of persons on the pool, each run in a block
  // of its own, kept as it is: the ids' look-up table is filled meanwhile.
  // The names speak the caller's language on every thread.
  const std::size_t runs = (count + kRun - 1) / kRun;
  // Sized before the loop starts: the threads hold references to their blocks, which must not
  // move. No two runs share a block or an entry, so they need no lock.
  made.blocks_.resize(runs);
  std::vector<std::string>& blocks = made.blocks_;
  const LocaleTable* language = thread_locale_override();
  auto make_run = [&](std::size_t r) {
    std::optional<ThreadLocaleOverride> same_language;
    // The override belongs to a thread, so a pool thread must be given the caller's; the calling
    // thread takes runs too and already has it. It is lifted when the run ends.
    if (language && thread_locale_override() != language) same_language.emplace(*language);
    const std::size_t begin = r * kRun, end = std::min(count, begin + kRun);
    std::string& text = blocks[r];
    std::size_t size = 0;
    // A first guess to spare growth, not a limit: 48 bytes stand for name and markup, and the
    // `room` calls make up for longer ones.
    for (std::size_t i = begin; i < end; ++i) size += 3 * (stems[i] ? stems[i]->size() : 0) + 48;
    // The block is stretched to its capacity while the run is written and
    // trimmed to what was written at the end: each person's room is checked
    // against a bound, and every byte below `used` is written.
    auto stretch = [&text] { text.resize_and_overwrite(text.capacity(), [](char*, std::size_t room) { return room; }); };
    text.reserve(size);
    stretch();
    std::size_t used = 0;
    // Room for `more` bytes from `keep` on, the bytes before `keep` kept.
    auto room = [&](std::size_t keep, std::size_t more) {
      if (keep + more <= text.size()) return;
      // Cut to `keep` before the reserve, so only bytes still wanted are copied. The block may
      // move here, so addresses into it must be taken again after a call.
      text.resize(keep);
      text.reserve(std::max(keep + more, 2 * text.capacity()));
      stretch();
    };
    // Persons named alike one after another (the privacy view's
    // placeholders, siblings in id order) share their name, made once: a
    // name reads only these four parts.
    const PersonName* named = nullptr;
    // Offsets, not addresses, because the block may move between the person who made the name and
    // the one who shares it.
    std::uint32_t named_at = 0, named_end = 0, escaped_at = 0, escaped_end = 0;
    // The parts compared in the caller's code: most neighbours' parts
    // differ in their sizes, and the rest are short, both told apart
    // without a call.
    auto same_name = [](const PersonName& a, const PersonName& b) {
      using text::same_bytes_or_unset;
      return same_bytes_or_unset(a.full, b.full) && same_bytes_or_unset(a.given, b.given) &&
             same_bytes_or_unset(a.surname, b.surname) && same_bytes_or_unset(a.maiden, b.maiden);
    };
    // A stem's link is written with its codes as the stem is read; only a
    // stem that needs more than the path's codes (a byte the escapes
    // change) has its link made apart.
    std::string display, escaped_name, odd_link, odd_link_markup;
    for (std::size_t i = begin; i < end; ++i) {
      // The persons in id order lie anywhere in memory: each is asked for
      // well ahead, and the name parts the comparison reads, held apart,
      // once it is in.
      if (i + kSitePersonsAhead < end) prefetch_site_person(*made.persons_[i + kSitePersonsAhead]);
      if (i + kSitePersonsAhead / 2 < end) prefetch_name(made.persons_[i + kSitePersonsAhead / 2]->name);
      const Person& person = *made.persons_[i];
      Entry& entry = made.entries_[i];
      const std::optional<std::string_view>& stem = stems[i];
      // `named` starts unset in each run, so a run's first person makes the name afresh and no run
      // reads another's block.
      const bool again = named && same_name(*named, person.name);
      std::string_view name_made, escaped_made;  // a new name's texts
      if (!again) {
        display = person_display_name(person);
        // A view into `display`, whose storage is reused by the next new name: it has to be copied
        // into the block within this round.
        name_made = display;
        if (is_plain_text(display)) {
          escaped_made = display;
        } else {
          escaped_name.clear();
          append_xml_escaped(escaped_name, display, false);
          escaped_made = escaped_name;
        }
      }
      const std::size_t name_size = again ? named_end - named_at : name_made.size();
      const std::size_t escaped_size = again ? escaped_end - escaped_at : escaped_made.size();
      const std::size_t stem_size = stem ? stem->size() : 0;
      constexpr std::string_view kOpen = "<a href=\"", kOpened = "\">", kClose = "</a>";
      // The most a plain stem's texts take: its link twice, a code for every byte.
      const std::size_t most_link = stem ? 3 * stem_size + 5 : 0;
      // Asked for once, before any address is taken, so the pieces below need no check. For a
      // 7-byte stem the link is counted as 3 * 7 + 5 = 26 bytes, twice: on its own and inside the
      // markup.
      room(used, stem_size + 2 * most_link + name_size + kOpen.size() + kOpened.size() + escaped_size + kClose.size());
      char* base = text.data();
      char* to = base + used;
      auto offset = [&base, &to] { return static_cast<std::uint32_t>(to - base); };
      entry.page = stem.has_value();
      entry.stem = offset();
      if (stem) put_piece(to, *stem);
      entry.link = offset();
      std::string_view link_markup_made;  // an odd stem's link escaped
      if (stem) {
        std::uint8_t kinds = 0;
        // Written at once while the bytes are being classified; for the usual stem this is already
        // the final link, lacking only ".html".
        to = put_encoded_site_path(to, *stem, kinds);
        if (kinds & kEscaped) {
          odd_link.clear();
          append_encoded_site_path(odd_link, *stem);
          odd_link += ".html"sv;
          odd_link_markup.clear();
          append_html_escaped(odd_link_markup, odd_link);
          link_markup_made = odd_link_markup;
          // The first bound does not cover escapes, where one "&" becomes "&amp;". Room is asked
          // for again from the link's offset on: the stem and all earlier texts are kept, a shared
          // name among them, and the link just written is given up and written anew.
          room(entry.link, odd_link.size() + name_size + kOpen.size() + odd_link_markup.size() + kOpened.size() +
                               escaped_size + kClose.size());
          base = text.data();
          to = base + entry.link;
          put_piece(to, odd_link);
        } else {
          put_piece(to, ".html"sv);
        }
      }
      const std::uint32_t link_size = offset() - entry.link;
      entry.name = offset();
      if (again) {
        // The shared name lies before this person's texts in the same block, so source and target
        // do not overlap.
        put_piece(to, std::string_view(base + named_at, name_size));
      } else {
        put_piece(to, name_made);
      }
      entry.markup = offset();
      if (stem) {
        put_piece(to, kOpen);
        // An odd link's markup holds at least ".html", so empty means that the link needs no
        // escape and its bytes in the block can be copied as they are.
        put_piece(to, link_markup_made.empty() ? std::string_view(base + entry.link, link_size) : link_markup_made);
        put_piece(to, kOpened);
      }
      entry.escaped = offset();
      if (again) {
        put_piece(to, std::string_view(base + escaped_at, escaped_size));
      } else {
        put_piece(to, escaped_made);
      }
      entry.escaped_end = offset();
      if (stem) put_piece(to, kClose);
      entry.end = offset();
      used = entry.end;
      // Only a person who made a name becomes the one compared with; those sharing it leave the
      // offsets at the first copy.
      if (!again) {
        named = &person.name;
        named_at = entry.name;
        named_end = entry.markup;
        escaped_at = entry.escaped;
        escaped_end = entry.escaped_end;
      }
    }
    // Cuts off the stretched part, whose bytes were not written.
    text.resize(used);
  };
  oneapi::tbb::task_group places;
  if (places_made) {
    // A table handed in must already give each id the index its person has in `persons`, since the
    // entries are found by that index.
    made.places_ = std::move(*places_made);
  } else {
    // Runs beside the texts without a lock: it only reads persons_ and writes places_, which the
    // runs do not touch.
    places.run([&made, count] {
      made.places_ = SiteIdTable('I', count);
      for (std::uint32_t i = 0; i < count; ++i) {
        if (i + kSitePersonsAhead < count) prefetch_site_person(*made.persons_[i + kSitePersonsAhead]);
        made.places_.add(made.persons_[i]->id, i);
      }
    });
  }
  oneapi::tbb::parallel_for(oneapi::tbb::blocked_range<std::size_t>(0, runs, 1),
                            [&](const oneapi::tbb::blocked_range<std::size_t>& range) {
                              for (std::size_t r = range.begin(); r != range.end(); ++r) make_run(r);
                            });
  // `made` must not be returned earlier, as the task writes into it through a reference.
  places.wait();
  return made;
}

// A family's place is its index in `families`. Lists, states and made entries are replaced
// together so that all three agree on that index. Nothing here is locked, and the states are
// stored relaxed, so no other thread may use the families during the call.
void SitePeople::set_families(const std::vector<std::pair<std::string_view, const Family*>>& families) {
  const std::size_t count = families.size();
  families_.clear();
  families_.reserve(count);
  family_places_ = SiteIdTable('F', count);
  for (std::uint32_t f = 0; f < count; ++f) {
    families_.push_back(families[f].second);
    family_places_.add(families[f].first, f);
  }
  family_states_ = std::make_unique<std::atomic<std::uint8_t>[]>(count);
  for (std::size_t f = 0; f < count; ++f) family_states_[f].store(kFamilyFree, std::memory_order_relaxed);
  made_families_ = std::make_unique<MadeFamily[]>(count);
}

// The counterpart of fill_site_page_links: the maps are emptied and the packed people take their
// place. The local pointer is kept beside the context's so that the families can still be set on
// the same object.
void fill_site_people(SiteContext& context, std::vector<const Person*> persons,
                      const std::vector<std::optional<std::string_view>>& stems, std::optional<SiteIdTable> places) {
  context.page_links.clear();
  context.person_texts.clear();
  auto people = std::make_shared<SitePeople>(SitePeople::make(std::move(persons), stems, std::move(places)));
  context.people = people;
  fill_fixed_texts(context);
  // The keys are viewed and the families pointed at, not copied: the tree has to stay unchanged
  // while the context is in use.
  std::vector<std::pair<std::string_view, const Family*>> families;
  families.reserve(context.tree.families.size());
  for (const auto& [key, family] : context.tree.families) families.emplace_back(key, &family);
  people->set_families(families);
}

namespace {

// The order matters: the texts first, then their markup, then the frame, which is put together
// from both. It may run again on a filled context, so each part is emptied before it is written.
void fill_fixed_texts(SiteContext& context) {
  context.fixed_texts.clear();
  for (std::size_t i = 0; i < kSiteTextCount; ++i) {
    const std::string_view key = kSiteFixedTextKeys[i];
    const std::string& text = context.fixed_texts.emplace(key, lookup_text(key)).first->second;
    context.fixed_markup[i].clear();
    append_xml_escaped(context.fixed_markup[i], text, i == static_cast<std::size_t>(SiteText::Lang));
  }
  SitePageFrame& frame = context.frame;
  frame = {};
  frame.head_open = kHeadToLang;
  frame.head_open += context.fixed_markup[static_cast<std::size_t>(SiteText::Lang)];
  frame.head_open += kHeadToTitle;
  append_title_close(frame.title_close, context.options);
  // Takes the raw text and not its markup, because append_tail does the escaping.
  append_tail(frame.tail, context.fixed_texts.at(site_text_key(SiteText::GeneratedBy)));
  // Person pages lie one folder down, in "persons/", so the index and the stylesheet are reached
  // through "../". The piece ends inside an open h1, ready for the person's name.
  frame.person_crumb = "<p class=\"crumb\"><a href=\"../index.html\">\u2190 ";
  append_xml_escaped(frame.person_crumb, context.options.site_title);
  frame.person_crumb += "</a></p><header><h1>"sv;
  // As append_site_page_head continues after the title, for "../style.css".
  frame.person_head_to_name = frame.title_close;
  append_html_escaped(frame.person_head_to_name, "../style.css");
  frame.person_head_to_name += "\">\n</head>\n<body>\n<main>\n"sv;
  frame.person_head_to_name += frame.person_crumb;
  for (std::size_t i = 0; i < kSiteTextCount; ++i) {
    frame.headings[i] = "<h2>";
    frame.headings[i] += context.fixed_markup[i];
    frame.headings[i] += "</h2>"sv;
  }
  // The frame was reset above, so tree_block_open is still empty and the block is built rather
  // than copied from itself. The Fullscreen markup it uses was made in the first loop.
  open_site_tree_block(frame.tree_block_open, true, &context);
  frame.parents_open = frame.headings[static_cast<std::size_t>(SiteText::Parents)];
  frame.parents_open += kSiteKinListOpen;
  frame.families_open = frame.headings[static_cast<std::size_t>(SiteText::Family)];
  frame.families_open += kSiteKinListOpen;
}

}  // namespace

// The view points into the context or into `scratch`; in the second case it holds only until
// `scratch` is changed.
std::string_view site_text(const SiteContext& context, std::string_view key, std::string& scratch) {
  if (auto it = context.fixed_texts.find(key); it != context.fixed_texts.end()) return it->second;
  scratch = lookup_text(key);
  return scratch;
}

// Unlike a link, a name is found for everyone: a person missing from the prepared texts has it
// made into `scratch`, which the view then points to.
std::string_view site_person_name(const SiteContext& context, const Person& person, std::string& scratch) {
  if (context.people) {
    if (const auto place = context.people->place_of(person.id)) return context.people->name(*place);
  }
  if (!context.person_texts.empty()) {
    auto it = context.person_texts.find(person.id);
    if (it != context.person_texts.end()) return it->second.name;
  }
  scratch = person_display_name(person);
  return scratch;
}

std::optional<std::string_view> site_page_link(const SiteContext& context, const std::string& person_id,
                                               std::string& scratch) {
  // With `people` set, an unknown id ends here without a link. Otherwise filled page_links decide,
  // and only when these are empty is the link made from page_stems. The result is encoded as a
  // path, has no folder in front, and is not yet escaped for HTML.
  if (context.people) {
    const auto place = context.people->place_of(person_id);
    if (!place || !context.people->has_page(*place)) return std::nullopt;
    return context.people->link(*place);
  }
  if (!context.page_links.empty()) {
    auto it = context.page_links.find(person_id);
    if (it == context.page_links.end()) return std::nullopt;
    return std::string_view(it->second);
  }
  auto file = site_page_file_name(context, person_id);
  if (!file) return std::nullopt;
  scratch = encode_site_path(*file);
  return std::string_view(scratch);
}

std::string site_life_span(const Person& person) {
  if (!person.birth && !person.death) return {};
  return person_life_span_label(person);
}

// Looks at the last part of the path, split at either slash, and ignores ASCII case:
// "album/photo.JPG" passes, while ".jpg", "scan." and "photos.png/list" do not.
bool has_image_extension(std::string_view path) {
  std::size_t slash = path.find_last_of("/\\");
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  if (name.empty() || name == "..") return false;
  std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return false;
  std::string_view extension = name.substr(dot + 1);
  if (!text::is_valid_utf8(extension)) return false;
  std::string lower(extension);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lower == "jpg" || lower == "jpeg" || lower == "png" || lower == "gif" || lower == "webp";
}

std::string site_page_html(const SiteOptions& options, std::string_view page_title, std::string_view stylesheet,
                           std::string_view body, bool wide) {
  std::string out;
  out.reserve(body.size() + 512);
  append_site_page_head(out, options, page_title, stylesheet, wide);
  out += body;
  append_site_page_tail(out);
  return out;
}

// The frame is used only when `options` is the very object in the context, compared by address. An
// equal copy takes the longer way, which builds the same pieces from its own site title.
void append_site_page_head(std::string& out, const SiteOptions& options, std::string_view page_title,
                           std::string_view stylesheet, bool wide, const SiteContext* context) {
  // The frame made once per export holds the context's own site title.
  const bool framed = context && !context->frame.head_open.empty() && &options == &context->options;
  if (framed) {
    out += context->frame.head_open;
  } else {
    out += kHeadToLang;
    if (context) {
      append_site_text(out, *context, SiteText::Lang);
    } else {
      append_html_escaped(out, lookup_text("site.lang"));
    }
    out += kHeadToTitle;
  }
  append_xml_escaped(out, page_title);
  if (framed) {
    out += context->frame.title_close;
  } else {
    append_title_close(out, options);
  }
  append_html_escaped(out, stylesheet);
  out += "\">\n</head>\n<body>\n<main"sv;
  if (wide) out += " class=\"wide\""sv;
  out += ">\n"sv;
}

void append_site_page_tail(std::string& out, const SiteContext* context) {
  // A filled frame is recognised by its tail, which holds at least the closing tags once made.
  if (context && !context->frame.tail.empty()) {
    out += context->frame.tail;
    return;
  }
  std::string scratch;
  append_tail(out, context ? site_text(*context, "site.generated_by", scratch) : lookup_text("site.generated_by"));
}

namespace {

// The tree's SVG through the provider's linked writer: the links of each
// card made as it asks, no map per tree. `write(link_of)` writes it.
template <class Write>
auto write_linked_tree(const SiteContext& context, const std::string& focus, std::string_view link_prefix,
                       bool link_focus, Write write) {
  // What link_of reads, behind one pointer: a function of that size holds
  // it in place, where one of six references is allocated on every tree.
  struct Linking {
    // These refer to the caller's arguments and live on this stack frame, so `write` must be done
    // with the link function when it returns.
    const SiteContext& context;
    const std::string& focus;
    std::string_view link_prefix;
    bool link_focus;
    std::string scratch, link;
  } linking{context, focus, link_prefix, link_focus, {}, {}};
  return write([at = &linking](const std::string& id) -> std::optional<std::string_view> {
    // On a person's own page the card in focus would link to the page itself, so it gets no link
    // unless asked for.
    if (!at->link_focus && id == at->focus) return std::nullopt;
    auto page = site_page_link(at->context, id, at->scratch);
    if (!page) return std::nullopt;
    // The same string serves each card, so its storage is reused; a returned view holds only until
    // the next card's link is asked for.
    at->link.assign(at->link_prefix);
    at->link += *page;
    return std::string_view(at->link);
  });
}

std::string rendered_site_tree(const SiteContext& context, const SiteTreeLayout& layout, const std::string& focus,
                               std::string_view link_prefix, bool link_focus) {
  const SiteTreeCards* cards = context.tree_cards;
  // The linked writer is preferred; otherwise a map from id to link is built for the cards that
  // have a page, and `render` gets it whole.
  if (cards->render_linked)
    return write_linked_tree(context, focus, link_prefix, link_focus,
                             [&](const auto& link_of) { return cards->render_linked(layout, link_of); });
  std::unordered_map<std::string, std::string> links;
  links.reserve(layout.card_person_ids.size());
  std::string scratch;
  for (const std::string_view card : layout.card_person_ids) {
    if (!link_focus && card == focus) continue;
    std::string id(card);
    auto page = site_page_link(context, id, scratch);
    if (!page) continue;
    std::string link;
    link.reserve(link_prefix.size() + page->size());
    link += link_prefix;
    link += *page;
    links.emplace(std::move(id), std::move(link));
  }
  return cards->render(layout, links);
}

void open_site_tree_block(std::string& out, bool breakout, const SiteContext* context) {
  // The prepared opening was made with the breakout class, so it serves only blocks that want it.
  if (context && breakout && !context->frame.tree_block_open.empty()) {
    out += context->frame.tree_block_open;
    return;
  }
  out += "<div class=\"treeblock"sv;
  if (breakout) out += " breakout"sv;
  // The button finds what to enlarge as its next sibling, so the "treewrap" div has to follow it
  // directly.
  out += "\"><button class=\"fsbtn\" onclick=\"var w=this.nextElementSibling;document.fullscreenElement?"
         "document.exitFullscreen():w.requestFullscreen()\">\u26F6 ";
  if (context) {
    append_site_text(out, *context, SiteText::Fullscreen);
  } else {
    append_xml_escaped(out, lookup_text("site.fullscreen"));
  }
  out += "</button><div class=\"treewrap\">"sv;
}

// The script takes the element before it as the wrap and scrolls the focus card to its middle: a
// card at x 400, 120 wide, in a wrap 800 wide gives 460 - 400 = 60. Without a "rect.focus" it does
// nothing. It runs again 50 ms after a fullscreen change, when the wrap's size is read anew.
constexpr std::string_view kTreeBlockClose =
    "</div><script>\n"
    "(function(){\n"
    "var w=document.currentScript.previousElementSibling,f=w.querySelector(\"rect.focus\");\n"
    "if(!f)return;\n"
    "function c(){\n"
    "  var cx=+f.getAttribute(\"x\")+ +f.getAttribute(\"width\")/2;\n"
    "  var cy=+f.getAttribute(\"y\")+ +f.getAttribute(\"height\")/2;\n"
    "  w.scrollLeft=cx-w.clientWidth/2; w.scrollTop=cy-w.clientHeight/2;\n"
    "}\n"
    "c(); w.addEventListener(\"fullscreenchange\",function(){setTimeout(c,50)});\n"
    "})();\n"
    "</script></div>"sv;

void close_site_tree_block(std::string& out) { out += kTreeBlockClose; }

}  // namespace

// `render` is required even when a linked writer exists, as it is the fallback of
// rendered_site_tree. A layout with fewer than two cards gives nothing, so nobody gets a tree
// showing only themselves.
std::optional<SiteTreeLayout> lay_out_site_tree(const SiteContext& context, const std::string& focus,
                                                std::int32_t generations) {
  const SiteTreeCards* cards = context.tree_cards;
  if (!cards || !cards->lay_out || !cards->render) return std::nullopt;
  SiteTreeLayout layout = cards->lay_out(context.tree, focus, generations);
  if (layout.card_person_ids.size() < 2) return std::nullopt;
  return layout;
}

std::optional<std::string> site_tree_svg(const SiteContext& context, const std::string& focus,
                                         std::int32_t generations, std::string_view link_prefix, bool link_focus) {
  auto layout = lay_out_site_tree(context, focus, generations);
  if (!layout) return std::nullopt;
  return rendered_site_tree(context, *layout, focus, link_prefix, link_focus);
}

void append_site_tree_block_of(std::string& out, const SiteContext& context, const SiteTreeLayout& layout,
                               const std::string& focus, std::string_view link_prefix, bool link_focus,
                               bool breakout) {
  // The string version goes through the same pieces, so both overloads write the same block.
  SitePieces pieces(out);
  append_site_tree_block_of(pieces, context, layout, focus, link_prefix, link_focus, breakout);
}

void append_site_tree_block_of(SitePieces& pieces, const SiteContext& context, const SiteTreeLayout& layout,
                               const std::string& focus, std::string_view link_prefix, bool link_focus,
                               bool breakout) {
  // Not checked for null: `layout` is expected from lay_out_site_tree on the same context, which
  // gives one only when the cards are set.
  const SiteTreeCards* cards = context.tree_cards;
  // The frame's opening made once per export is gathered; the image is
  // written straight into the text.
  if (breakout && !context.frame.tree_block_open.empty()) {
    pieces.add(context.frame.tree_block_open);
  } else {
    open_site_tree_block(pieces.flush(), breakout, &context);
  }
  // Flushed before the image is written straight into the string, so that the gathered opening
  // stands ahead of it.
  std::string& out = pieces.flush();
  // The page writer takes only the case of a person's page, with no folder before the links and
  // none on the focus card; the other cases go to the general linked writer or, without one, to a
  // finished image that is appended.
  if (cards->append_page_linked && link_prefix.empty() && !link_focus)
    write_linked_tree(context, focus, link_prefix, link_focus,
                      [&](const auto& link_of) { cards->append_page_linked(out, layout, link_of); });
  else if (cards->append_linked)
    write_linked_tree(context, focus, link_prefix, link_focus,
                      [&](const auto& link_of) { cards->append_linked(out, layout, link_of); });
  else
    out += rendered_site_tree(context, layout, focus, link_prefix, link_focus);
  pieces.add(kTreeBlockClose);
}

std::string site_tree_block(std::string_view svg, bool breakout) {
  std::string out;
  // The spare 800 bytes are for the opening and the closing script around the image.
  out.reserve(svg.size() + 800);
  append_site_tree_block(out, svg, breakout);
  return out;
}

// Has no context, so the button's text is looked up on each call in place of the prepared one.
void append_site_tree_block(std::string& out, std::string_view svg, bool breakout) {
  open_site_tree_block(out, breakout);
  out += svg;
  close_site_tree_block(out);
}

}  // namespace corvane
