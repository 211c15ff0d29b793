// The site page kit: escapes, link paths, the image test, the page skeleton,
// the tree block, and the tree pages and mini-trees over a stand-in provider.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <deque>
#include <random>
#include <unordered_map>
#include <unordered_set>

#include <fmt/format.h>

#include "dates/person_search_text.hpp"
#include "i18n/locale.hpp"
#include "i18n/thread_locale.hpp"
#include "model/labels.hpp"
#include "query/display.hpp"
#include "model/birth_order.hpp"
#include "reports/site_files.hpp"
#include "reports/site_kit.hpp"
#include "reports/site_person_page.hpp"
#include "reports/site_sort.hpp"
#include "reports/site_style.hpp"
#include "reports/site_test_support.hpp"
#include "text.hpp"
#include "xml_escape.hpp"

namespace corvane::site_kit_test {
namespace {

TEST(SiteKit, Escapes) {
  const std::string text = "It's \"quoted\" & <b>";
  EXPECT_EQ(xml_escape(text), "It's \"quoted\" &amp; &lt;b&gt;");
  EXPECT_EQ(html_escape(text), "It&#39;s &quot;quoted&quot; &amp; &lt;b&gt;");
  EXPECT_EQ(xml_escape("&amp;"), "&amp;amp;");  // escaped once more, never taken as an entity
  EXPECT_EQ(html_escape(""), "");
}

// Characters XML 1.0 forbids, and bytes that are not UTF-8, would make the
// whole document unreadable: each becomes U+FFFD; everything else passes.
TEST(SiteKit, EscapeReplacesWhatXmlForbids) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"a\x01" "b", "a\uFFFDb"},
      {std::string("nul\0x", 5), "nul\uFFFDx"},
      {"tab\tnl\ncr\r", "tab\tnl\ncr\r"},
      {"\x1f\x0b\x0c", "\uFFFD\uFFFD\uFFFD"},
      {"\uFFFE\uFFFF", "\uFFFD\uFFFD"},
      {"\uFFFD \u05E9\u05DC\u05D5\u05DD \U0001F600", "\uFFFD \u05E9\u05DC\u05D5\u05DD \U0001F600"},
      {"bad\xff\xc3", "bad\uFFFD\uFFFD"},
      {"\xed\xa0\x80", "\uFFFD\uFFFD\uFFFD"},  // a surrogate written as UTF-8
      {"</text><svg>", "&lt;/text&gt;&lt;svg&gt;"},
  };
  for (const Case& c : cases) EXPECT_EQ(xml_escape(c.in), c.out) << c.in;
  std::string attr;
  append_xml_escaped(attr, "\x02\"'", true);
  EXPECT_EQ(attr, "\uFFFD&quot;&#39;");
}

// html_escape takes most texts whole: every byte alone, between plain
// letters and beside a multi-byte character is escaped as the escape with
// quotes escapes it.
TEST(SiteKit, HtmlEscapeIsTheEscapeWithQuotes) {
  for (int byte = 0; byte < 256; ++byte) {
    const std::string c(1, static_cast<char>(byte));
    for (const std::string& text : {c, "ab" + c + "cd", c + "\u00EB", std::string("plain text ") + c}) {
      std::string expected;
      append_xml_escaped(expected, text, true);
      EXPECT_EQ(html_escape(text), expected) << byte;
    }
  }
}

// The id table finds what a map of the same ids finds, the first place of
// an id added twice, and nothing for an id not added: over ids spelt as the
// vault numbers its notes and spelt otherwise (leading zeros, past nine
// digits or the table's numbers, another letter, no "@", empty, odd bytes),
// so many of the others that their table grows several times.
TEST(SiteKit, IdTableFindsWhatAMapOfTheIdsFinds) {
  std::mt19937 random(4952);
  auto pick = [&random](std::size_t n) { return static_cast<std::size_t>(random() % n); };
  auto spelling = [&](std::size_t n) -> std::string {
    switch (pick(12)) {
      case 0: return fmt::format("@I0{}@", n);
      case 1: return fmt::format("@I{}@", 4000000000u + n);
      case 2: return fmt::format("@I{}@", 99999999 - n);
      case 3: return fmt::format("@F{}@", n);
      case 4: return fmt::format("I{}", n);
      case 5: return fmt::format("@I{}", n);
      case 6: return pick(2) ? "" : "@I@";
      case 7: return std::string("@I1\0@", 5);
      case 8: return fmt::format("@I{}\xC3@", n);
      default: return fmt::format("@I{}@", n);
    }
  };
  for (int round = 0; round < 30; ++round) {
    SCOPED_TRACE(round);
    const std::size_t count = round % 5 == 4 ? 3000 + pick(2000) : pick(60);
    std::vector<std::string> ids;
    for (std::size_t i = 0; i < count; ++i) ids.push_back(spelling(pick(round % 2 ? 50 : 3 * count + 2)));
    SiteIdTable table('I', count);
    std::unordered_map<std::string_view, std::uint32_t> map;
    for (std::uint32_t i = 0; i < ids.size(); ++i) {
      table.add(ids[i], i);
      map.try_emplace(ids[i], i);
    }
    for (std::size_t k = 0; k < 2 * count + 20; ++k) {
      const std::string asked = k < ids.size() ? ids[k] : spelling(pick(4 * count + 2));
      const auto held = map.find(asked);
      EXPECT_EQ(table.find(asked), held == map.end() ? std::nullopt : std::optional<std::uint32_t>(held->second))
          << asked;
    }
  }
}

// Ids put in order through their numbers against std::sort of their texts,
// and the table then made against one filled id by id in that order: ids
// of one to eight digits (so that many begin with another's digits), of
// every number up to what the table finds by number, sparse or dense;
// and the sets it must leave as they were: an id spelt otherwise, a
// number past the table's, an id twice.
TEST(SiteKit, IdTableInIdOrderAsSortedTextsAndAddedOneByOne) {
  std::mt19937 random(4961);
  auto pick = [&random](std::size_t n) { return static_cast<std::size_t>(random() % n); };
  struct Case {
    std::size_t count;
    std::size_t numbers;  // drawn below this (0: the table's most)
    const char* odd;      // an id spelt otherwise put in, or none
    bool twice;           // an id put in twice
  };
  const Case cases[] = {
      {0, 10, nullptr, false},  {1, 10, nullptr, false},     {9, 10, nullptr, false},  {100, 0, nullptr, false},
      {3000, 0, nullptr, false}, {2000, 2050, nullptr, false}, {40, 1100, nullptr, false}, {40, 3000, nullptr, false},
      {50, 0, "@I012@", false},  {50, 0, "@F12@", false},     {50, 0, "@I99999999@", false}, {50, 0, nullptr, true},
  };
  for (const Case& c : cases) {
    SiteIdTable probe('I', c.count);
    const std::size_t limit = 2 * c.count + 1024;  // what the table finds by number
    const std::size_t below = c.numbers ? c.numbers : limit;
    std::vector<std::string> ids;
    std::unordered_set<std::size_t> taken;
    while (ids.size() < c.count) {
      const std::size_t n = 1 + pick(below - 1);
      if (taken.insert(n).second) ids.push_back(fmt::format("@I{}@", n));
    }
    if (c.odd) ids.push_back(c.odd);
    if (c.twice && !ids.empty()) ids.push_back(ids[pick(ids.size())]);
    SCOPED_TRACE(fmt::format("{} ids below {}", ids.size(), below));
    std::vector<const std::string*> items;
    for (const std::string& id : ids) items.push_back(&id);
    const std::vector<const std::string*> before = items;
    SiteIdTable table('I', ids.size());
    const bool placed = table.add_in_id_order(items, [](const std::string* id) -> std::string_view { return *id; });
    if (c.odd || c.twice || below > limit) {
      EXPECT_FALSE(placed);
      EXPECT_EQ(items, before);
      for (const std::string& id : ids) EXPECT_EQ(table.find(id), std::nullopt) << id;
      continue;
    }
    ASSERT_TRUE(placed);
    std::vector<std::string> sorted = ids;
    std::sort(sorted.begin(), sorted.end());
    ASSERT_EQ(items.size(), sorted.size());
    std::size_t differ = 0;
    for (std::size_t i = 0; i < sorted.size(); ++i) differ += *items[i] != sorted[i] ? 1 : 0;
    EXPECT_EQ(differ, 0u);
    SiteIdTable one_by_one('I', ids.size());
    for (std::uint32_t i = 0; i < sorted.size(); ++i) one_by_one.add(sorted[i], i);
    for (std::size_t n = 0; n < limit + 20; ++n) {
      const std::string asked = fmt::format("@I{}@", n);
      EXPECT_EQ(table.find(asked), one_by_one.find(asked)) << asked;
    }
  }
}

// The rows' sort by head, then text, against std::sort by the same two,
// on heads that are all one, differ in one byte only (low, middle or
// high), share a byte but for a few, repeat a few values, are random or come in order or reversed,
// with texts that differ, repeat or are empty, on runs short and long.
// The word-wise reads the rows' sort takes its numbers and shared starts
// with, against the plain byte-by-byte forms, on texts of every length
// around a word, differing at every place, with bytes past ASCII and zeros.
TEST(SiteKit, EightBytesAndSharedStartsAsReadByteByByte) {
  auto plain_eight = [](std::string_view text, std::size_t from) {
    std::uint64_t value = 0;
    for (std::size_t k = 0; k < 8; ++k) value = value << 8 | (from + k < text.size() ? static_cast<unsigned char>(text[from + k]) : 0u);
    return value;
  };
  auto plain_shared = [](std::string_view a, std::string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    return static_cast<std::size_t>(std::mismatch(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(n), b.begin()).first - a.begin());
  };
  std::mt19937 random(4961);
  const char bytes[] = {'a', 'b', '\0', '\x7F', '\x80', '\xFF', '%', '2'};
  for (int round = 0; round < 4000; ++round) {
    std::string a;
    for (std::size_t n = random() % 40; a.size() < n;) a += bytes[random() % std::size(bytes)];
    // b: a's start, then a byte of its own and more, or a itself cut short.
    std::string b = a.substr(0, random() % (a.size() + 1));
    if (random() % 3 != 0) {
      b += bytes[random() % std::size(bytes)];
      for (std::size_t more = random() % 12; more > 0; --more) b += bytes[random() % std::size(bytes)];
    }
    SCOPED_TRACE(fmt::format("round {}: {} and {} bytes", round, a.size(), b.size()));
    EXPECT_EQ(text::shared_start_size(a, b), plain_shared(a, b));
    EXPECT_EQ(text::shared_start_size(b, a), plain_shared(b, a));
    for (std::size_t from = 0; from <= a.size() + 1; ++from) EXPECT_EQ(eight_bytes_from(a, from), plain_eight(a, from)) << from;
  }
}

TEST(SiteKit, RowsSortedByHeadThenTextAsAComparisonSortSortsThem) {
  struct Place {
    std::uint64_t head;
    std::uint32_t row;
  };
  std::mt19937_64 random(4953);
  auto pick = [&random](std::uint64_t n) { return random() % n; };
  const std::string texts[] = {"", "a", "ab", "b", std::string("a\0", 2), "Living", "Living 2", "\xFF", "zz"};
  using Heads = std::function<std::uint64_t(std::size_t i, std::size_t n)>;
  const std::pair<const char*, Heads> shapes[] = {
      {"one head", [](std::size_t, std::size_t) { return std::uint64_t{0x2532303132332E68}; }},
      {"low byte", [&](std::size_t, std::size_t) { return 0x4142434445464700 | pick(256); }},
      {"middle byte", [&](std::size_t, std::size_t) { return 0x4142430045464748 | pick(256) << 24; }},
      {"high byte", [&](std::size_t, std::size_t) { return 0x0042434445464748 | pick(256) << 56; }},
      {"few heads", [&](std::size_t, std::size_t) { return pick(5) * 0x0101010101010101; }},
      {"random", [&](std::size_t, std::size_t) { return random(); }},
      {"ascending", [](std::size_t i, std::size_t) { return std::uint64_t{i} * 977; }},
      {"descending", [](std::size_t i, std::size_t n) { return std::uint64_t{n - i} << 40; }},
      {"two bytes apart", [&](std::size_t, std::size_t) { return pick(4) << 8 | pick(4) << 48; }},
      {"a byte mostly alike", [&](std::size_t, std::size_t) { return (pick(10) ? 0x41 : pick(256)) << 16 | pick(3); }},
  };
  for (const auto& [shape, head_of] : shapes) {
    for (const std::size_t n : {0, 1, 2, 63, 64, 65, 300, 5000}) {
      SCOPED_TRACE(fmt::format("{}, {} places", shape, n));
      std::vector<std::string> text_of_row;
      std::vector<Place> places;
      for (std::size_t i = 0; i < n; ++i) {
        text_of_row.push_back(texts[pick(std::size(texts))]);
        places.push_back({head_of(i, n), static_cast<std::uint32_t>(i)});
      }
      auto text_of = [&](const Place& place) { return std::string_view(text_of_row[place.row]); };
      std::vector<Place> expected = places;
      std::sort(expected.begin(), expected.end(), [&](const Place& a, const Place& b) {
        if (a.head != b.head) return a.head < b.head;
        return text_of(a) < text_of(b);
      });
      sort_by_head_then_text(places, text_of);
      ASSERT_EQ(places.size(), expected.size());
      std::vector<std::uint32_t> rows;
      for (std::size_t i = 0; i < n; ++i) {
        EXPECT_EQ(places[i].head, expected[i].head) << i;
        EXPECT_EQ(text_of(places[i]), text_of(expected[i])) << i;
        rows.push_back(places[i].row);
      }
      // Every place once.
      std::sort(rows.begin(), rows.end());
      EXPECT_TRUE(std::adjacent_find(rows.begin(), rows.end()) == rows.end());
    }
  }
}

// The export's table of persons against each person's own texts: its
// shown name, the escaped name and the link's markup, for persons in runs
// each like the one before or for one name part (those the name reads and
// those it does not), unnamed ones, hostile names and stems long enough
// to grow the table's blocks, with and without pages, in both name orders
// and two languages.
TEST(SiteKit, PeopleTableTextsOfPersonsLikeTheOneBeforeAreTheirOwn) {
  std::mt19937 random(4955);
  auto pick = [&random](std::size_t n) { return static_cast<std::size_t>(random() % n); };
  const std::string parts[] = {"Living", "Anna", "Nowak", "Jan & <Syn>", "Quote's \"x\"", "ctl \x01", "Zo\u00EB", ""};
  auto part = [&] { return parts[pick(std::size(parts))]; };
  using Change = std::function<void(PersonName&)>;
  const Change changes[] = {
      [&](PersonName& n) { n.full = part(); },    [&](PersonName& n) { n.given = part(); },
      [&](PersonName& n) { n.surname = part(); }, [&](PersonName& n) { n.maiden = part(); },
      [&](PersonName& n) { n.nickname = part(); }, [&](PersonName& n) { n.full.reset(); },
      [&](PersonName& n) { n.surname.reset(); },  [&](PersonName& n) { n.maiden.reset(); },
  };
  for (int round = 0; round < 16; ++round) {
    SCOPED_TRACE(round);
    set_name_order(static_cast<std::uint8_t>(round % 2));
    std::optional<ThreadLocaleOverride> german;
    if (round % 4 >= 2) german.emplace(build_locale_table("de"));
    const std::size_t count = 1 + pick(round < 8 ? 50 : 4000);
    std::deque<Person> persons;
    std::vector<std::string> stem_texts;
    for (std::size_t i = 0; i < count; ++i) {
      Person p = Person::create(fmt::format("@I{}@", i));
      if (i > 0 && pick(4) != 0) {
        p.name = persons.back().name;
        if (pick(2)) changes[pick(std::size(changes))](p.name);
      } else if (pick(5)) {
        p.name.given = part();
        if (pick(2)) p.name.surname = part();
      }
      persons.push_back(std::move(p));
      std::string stem = fmt::format("Living {}", i);
      if (pick(8) == 0) stem = std::string(1 + pick(300), "&<>\"' %#?"[pick(9)]);
      // Stems the escapes change amid plain ones: letters beyond ASCII,
      // controls, broken UTF-8, next to the path's codes.
      const std::string odd[] = {"Zo\u00EB #1", "ctl \x01?", "bad \xFF 100%", "a&b c", "\xF0\x9F\x8C\xB3 Oak"};
      if (pick(8) == 0) stem = odd[pick(std::size(odd))] + std::to_string(i);
      // Whole runs of long stems of quotes, whose links' markup takes six
      // times their bytes: more room than a run's block was made with.
      if (round % 8 == 7) stem = std::string(100 + pick(200), '"') + std::to_string(i);
      stem_texts.push_back(std::move(stem));
    }
    std::vector<const Person*> list;
    std::vector<std::optional<std::string_view>> stems;
    for (std::size_t i = 0; i < count; ++i) {
      list.push_back(&persons[i]);
      stems.push_back(pick(6) ? std::optional<std::string_view>(stem_texts[i]) : std::nullopt);
    }
    const SitePeople people = SitePeople::make(list, stems);
    ASSERT_EQ(people.size(), count);
    std::size_t differ = 0;
    for (std::size_t i = 0; i < count; ++i) {
      const auto at = static_cast<std::uint32_t>(i);
      const std::string name = person_display_name(persons[i]);
      std::string markup = xml_escape(name);
      if (stems[i]) {
        const std::string link = encode_site_path(std::string(*stems[i]) + ".html");
        markup = fmt::format("<a href=\"{}\">{}</a>", html_escape(link), markup);
        differ += people.stem(at) != *stems[i] || people.link(at) != link ? 1 : 0;
      }
      differ += people.has_page(at) != stems[i].has_value() || people.name(at) != name ||
                        people.name_markup(at) != xml_escape(name) || people.link_markup(at) != markup
                    ? 1
                    : 0;
    }
    EXPECT_EQ(differ, 0u) << "of " << count;
  }
  set_name_order(0);
}

// Stems that begin like the one before, each linked as its own whole
// stem: shared starts ending before, at or after the last code of the stem
// before, codes only in the rest, a stem the escapes change between, a stem
// that is the start of the one before, empty stems.
TEST(SiteKit, PeopleTableLinksOfStemsSharingTheirStartWithTheOneBefore) {
  const std::vector<std::vector<std::string>> cases = {
      {"Living 9", "Living 10", "Living 100", "Living 1", "Living 1 2", "Living 12", "Living"},
      {"A B 1", "A B 2", "A B%1", "A B%1 2", "A B 1", "A#", "A", "", "A? x", "A? y", "A?", "A"},
      {"x%", "x%y", "x%%", "x", "x #1", "x #2 ", "x #2  ", "x #2 %", "x #2 "},
      {"A&b 1", "A&b 2", "A 1", "A 1&", "A 1 2", "A 1 3", "Ã© 1", "Ã© 2", "A 1 3"},
      {"Ewa Kowalska-Nowak z domu 1", "Ewa Kowalska-Nowak z domu 2", "Ewa Kowalska-Nowak z domu 2?",
       "Ewa Kowalska-Nowak z domu 3", "Ewa Kowalska-Nowak"},
  };
  for (const std::vector<std::string>& stem_texts : cases) {
    std::deque<Person> persons;
    std::vector<const Person*> list;
    std::vector<std::optional<std::string_view>> stems;
    for (std::size_t i = 0; i < stem_texts.size(); ++i) {
      Person& p = persons.emplace_back(Person::create(fmt::format("@I{}@", i)));
      p.name.given = "Living";
      list.push_back(&p);
      stems.emplace_back(stem_texts[i]);
    }
    const SitePeople people = SitePeople::make(list, stems);
    for (std::size_t i = 0; i < stem_texts.size(); ++i) {
      const auto at = static_cast<std::uint32_t>(i);
      const std::string link = encode_site_path(stem_texts[i] + ".html");
      EXPECT_EQ(people.link(at), link) << stem_texts[i];
      EXPECT_EQ(people.link_markup(at), fmt::format("<a href=\"{}\">Living</a>", html_escape(link))) << stem_texts[i];
    }
  }
}

// Stems that the escapes change, alone in their table or a few in a row:
// their links' markup takes several times the room a block is made with.
TEST(SiteKit, PeopleTableLinksOfStemsTheEscapesChange) {
  const std::string bytes[] = {"\"", "&", "<", "'", "\" %", "a&#?"};
  std::size_t differ = 0, tables = 0;
  for (const std::size_t length : {1, 4, 9, 17, 40, 100, 300})
    for (const std::string& unit : bytes)
      for (const std::size_t count : {1, 2, 3}) {
        std::deque<Person> persons;
        std::vector<std::string> stem_texts;
        std::vector<const Person*> list;
        std::vector<std::optional<std::string_view>> stems;
        for (std::size_t i = 0; i < count; ++i) {
          Person& p = persons.emplace_back(Person::create(fmt::format("@I{}@", i)));
          p.name.given = i % 2 ? "Anna & Jan" : "Living";
          std::string stem;
          while (stem.size() < length * (i + 1)) stem += unit;
          stem_texts.push_back(stem);
        }
        for (std::size_t i = 0; i < count; ++i) {
          list.push_back(&persons[i]);
          stems.emplace_back(stem_texts[i]);
        }
        const SitePeople people = SitePeople::make(list, stems);
        ++tables;
        for (std::size_t i = 0; i < count; ++i) {
          const auto at = static_cast<std::uint32_t>(i);
          const std::string name = person_display_name(persons[i]);
          const std::string link = encode_site_path(stem_texts[i] + ".html");
          differ += people.stem(at) != stem_texts[i] || people.link(at) != link || people.name(at) != name ||
                            people.link_markup(at) !=
                                fmt::format("<a href=\"{}\">{}</a>", html_escape(link), xml_escape(name))
                        ? 1
                        : 0;
        }
      }
  EXPECT_EQ(differ, 0u) << "of " << tables << " tables";
}

// Pieces added, direct writes after flush() and the size asked between
// them give what appending each to a plain text in turn gives, on texts
// that start empty, full or with room to spare, over many random runs.
TEST(SiteKit, PiecesGiveTheTextOfAppendsInTurn) {
  std::mt19937 random(4961);
  auto pick = [&random](std::size_t n) { return static_cast<std::size_t>(random() % n); };
  std::string source(5000, '\0');
  for (char& c : source) c = static_cast<char>('a' + pick(26));
  auto some = [&]() -> std::string_view {
    const std::size_t n = pick(6) == 0 ? pick(3000) : pick(70);
    return std::string_view(source).substr(pick(source.size() - n), n);
  };
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE(round);
    std::string out, plain;
    if (round % 3 == 1) out = plain = std::string(pick(100), 'x');
    if (round % 3 == 2) out.reserve(pick(20000));
    {
      SitePieces pieces(out);
      for (std::size_t step = 0, steps = pick(300); step < steps; ++step) {
        switch (pick(8)) {
          case 0: {
            const std::string_view text = some();
            pieces.flush() += text;
            plain += text;
            break;
          }
          case 1:
            ASSERT_EQ(pieces.size(), plain.size());
            break;
          case 2:
            ASSERT_EQ(pieces.flush(), plain);
            break;
          default: {
            const std::string_view piece = some();
            pieces.add(piece);
            plain += piece;
          }
        }
      }
    }
    EXPECT_EQ(out, plain);
  }
}

TEST(SiteKit, PersonSearchText) {
  struct Case {
    std::vector<std::string_view> used, dates, trimmed;
    std::string_view compared;
    std::string text;
  };
  const Case cases[] = {
      // An empty first piece adds nothing, not even a line feed; later empty pieces of group 1 add one.
      {{"", "Łódź", "", "X"}, {}, {}, "", "lodz\n\nx"},
      // Dates shown as their display text, dropped when empty or equal to the compared text.
      {{"Ann"}, {"1901", "ABT 1950", "  ", ""}, {}, "1901", "ann\nabout 1950"},
      // Name parts trimmed, blank ones dropped.
      {{}, {}, {"  Straße ", " ", "", "Æby"}, "", "strasse\naeby"},
  };
  for (const Case& c : cases) EXPECT_EQ(person_search_text(c.used, c.dates, c.trimmed, c.compared), c.text) << c.text;
}

TEST(SiteKit, SortPersonIdsByBirthYear) {
  FamilyTree t;
  for (auto [id, born] : {std::pair{"@I1@", "1950"}, {"@I2@", "ABT 1900"}, {"@I3@", ""}, {"@I10@", "1950"}}) {
    Person p = Person::create(id);
    if (*born) p.birth = Event{};
    if (*born) p.birth->date = born;
    t.persons.emplace(id, std::move(p));
  }
  std::vector<std::string> ids = {"@I9@", "@I3@", "@I1@", "@I10@", "@I2@"};
  sort_person_ids_by_birth_year(ids, t);
  // By year, equal years by id bytes ("0" before "@"); unknown years (no
  // date, no person) last, by id.
  EXPECT_EQ(ids, (std::vector<std::string>{"@I2@", "@I10@", "@I1@", "@I3@", "@I9@"}));
}

TEST(SiteKit, EncodeSitePath) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"Old Mill 100%.html", "Old%20Mill%20100%25.html"},
      {"photos/farm 100%.JPG", "photos/farm%20100%25.JPG"},
      {"a#1.jpg", "a%231.jpg"},
      {"why?.png", "why%3F.png"},
      {"%20", "%2520"},  // the "%" goes first, so nothing is encoded twice
      {"back\\slash/Łódź.html", "back\\slash/Łódź.html"},
      {"", ""},
      {"? #%", "%3F%20%23%25"},
      {" lead and trail ", "%20lead%20and%20trail%20"},
  };
  for (const auto& [path, encoded] : cases) EXPECT_EQ(encode_site_path(path), encoded) << path;
}

TEST(SiteKit, HasImageExtension) {
  const std::pair<std::string_view, bool> cases[] = {
      {"photos/Scan.JPEG", true}, {"a.WebP", true}, {"x.gif", true}, {"dir\\y.png", true}, {"photos/a#1.jpg", true},
      {".png", false}, {"photos/.png", false}, {"archive.png.zip", false}, {"README", false}, {"..", false},
      {"photos/", false}, {"", false}, {"scan.pdf", false}, {"x.jpg\xff", false}, {"x.jpgx", false},
  };
  for (const auto& [path, image] : cases) EXPECT_EQ(has_image_extension(path), image) << path;
}

TEST(SiteKit, PageSkeleton) {
  SiteOptions options;
  options.site_title = "Hill & Dale";
  EXPECT_EQ(site_page_html(options, "Family tree", "style.css", "<p>body</p>", true),
            "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
            "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
            "<title>Family tree — Hill &amp; Dale</title>\n<link rel=\"stylesheet\" href=\"style.css\">\n"
            "</head>\n<body>\n<main class=\"wide\">\n<p>body</p>\n"
            "<footer>Created with Corvane Family — your tree as a website.</footer>\n</main>\n</body>\n</html>\n");
  std::string narrow = site_page_html(options, "<Anna>", "../style.css", "", false);
  EXPECT_NE(narrow.find("\n<main>\n\n<footer>"), std::string::npos);
  EXPECT_NE(narrow.find("<title>&lt;Anna&gt; — Hill &amp; Dale</title>"), std::string::npos);
  EXPECT_NE(narrow.find("href=\"../style.css\""), std::string::npos);
}

TEST(SiteKit, TreeBlock) {
  EXPECT_EQ(site_tree_block("<svg/>", false),
            "<div class=\"treeblock\"><button class=\"fsbtn\" onclick=\"var w=this.nextElementSibling;"
            "document.fullscreenElement?document.exitFullscreen():w.requestFullscreen()\">⛶ Full screen</button>"
            "<div class=\"treewrap\"><svg/></div><script>\n(function(){\n"
            "var w=document.currentScript.previousElementSibling,f=w.querySelector(\"rect.focus\");\n"
            "if(!f)return;\nfunction c(){\n  var cx=+f.getAttribute(\"x\")+ +f.getAttribute(\"width\")/2;\n"
            "  var cy=+f.getAttribute(\"y\")+ +f.getAttribute(\"height\")/2;\n"
            "  w.scrollLeft=cx-w.clientWidth/2; w.scrollTop=cy-w.clientHeight/2;\n}\n"
            "c(); w.addEventListener(\"fullscreenchange\",function(){setTimeout(c,50)});\n})();\n</script></div>");
  EXPECT_TRUE(site_tree_block("", true).starts_with("<div class=\"treeblock breakout\"><button"));
}

TEST(SiteKit, StylesheetAndScript) {
  std::string_view css = site_stylesheet();
  EXPECT_EQ(css.size(), 2542u);
  EXPECT_EQ(std::count(css.begin(), css.end(), '\n'), 42);  // 35 rules, 7 of them on two lines
  EXPECT_TRUE(css.ends_with("@media print { #q, .fsbtn { display: none; } body { background: #fff; } }\n"));
  std::string script = site_search_script();
  EXPECT_TRUE(script.starts_with(
      "const F={\"ł\":\"l\",\"ø\":\"o\",\"đ\":\"d\",\"ð\":\"d\",\"ħ\":\"h\",\"ŧ\":\"t\",\"ı\":\"i\",\"ŋ\":\"n\","
      "\"ĸ\":\"k\",\"ß\":\"ss\",\"æ\":\"ae\",\"œ\":\"oe\",\"þ\":\"th\",\"·\":\"\",\"ς\":\"σ\"};\n"
      "const fold=s=>[...s.normalize(\"NFKD\").replace(/[\\u0300-\\u036f\\u1ab0-\\u1aff\\u1dc0-\\u1dff"
      "\\u20d0-\\u20ff\\ufe20-\\ufe2f]/g,\"\").toLowerCase()]"));
  EXPECT_EQ(std::count(script.begin(), script.end(), '\n'), 8);
  EXPECT_TRUE(script.ends_with("    li.hidden=!matches(q,li.dataset.k);\n});\n</script>"));
}

// A couple with one child; @I4@ is alone.
FamilyTree small_family() {
  FamilyTree t;
  for (auto [id, given] : {std::pair{"@I1@", "Adam"}, {"@I2@", "Ewa"}, {"@I3@", "Kain"}, {"@I4@", "Lone"}}) {
    Person p = Person::create(id);
    p.name.given = given;
    t.persons.emplace(id, std::move(p));
  }
  Family f;
  f.id = "@F1@";
  f.partner1 = "@I1@";
  f.partner2 = "@I2@";
  f.children = {"@I3@"};
  t.families.emplace(f.id, f);
  t.rebuild_family_memberships();
  return t;
}

std::vector<std::string> paths_of(const std::vector<SiteFile>& files) {
  std::vector<std::string> out;
  for (const auto& f : files) out.push_back(f.path.generic_string());
  return out;
}

// Both ways of handing the links to a provider: the map per tree, and
// each card's link asked as it is drawn (render_linked).
class SiteTreeLinkForms : public ::testing::TestWithParam<bool> {};
INSTANTIATE_TEST_SUITE_P(SiteKit, SiteTreeLinkForms, ::testing::Bool());

TEST_P(SiteTreeLinkForms, TreeSvgLinksCardsByTheFocusRule) {
  FamilyTree t = small_family();
  SiteTreeCards cards = testing::fake_tree_cards();
  if (GetParam()) {
    // The same fake picture, its links gathered card by card.
    cards.render_linked = [render = cards.render](
                              const SiteTreeLayout& layout,
                              const std::function<std::optional<std::string_view>(const std::string&)>& link_of) {
      std::unordered_map<std::string, std::string> asked;
      for (const std::string_view card : layout.card_person_ids)
        if (const std::string id(card); auto link = link_of(id)) asked.emplace(id, std::string(*link));
      return render(layout, asked) + "<!--asked-->";
    };
  }
  const std::string tail = GetParam() ? "<!--asked-->" : "";
  SiteContext context{t, {{"@I1@", "Adam"}, {"@I2@", "Ewa 2"}, {"@I3@", "Kain"}}, {}, &cards, {}, {}, {}, {}, {}, {}};
  // The tree page: every card linked into persons/, the focus included.
  EXPECT_EQ(site_tree_svg(context, "@I1@", kSiteTreeAllGenerations, "persons/", true),
            "<svg><a href=\"persons/Adam.html\"><rect class=\"focus\" data-id=\"@I1@\"/></a>"
            "<a href=\"persons/Ewa%202.html\"><rect data-id=\"@I2@\"/></a>"
            "<a href=\"persons/Kain.html\"><rect data-id=\"@I3@\"/></a></svg>" + tail);
  // A person page: the focus card unlinked, the others beside it; no page, no link.
  context.page_stems.erase("@I3@");
  EXPECT_EQ(site_tree_svg(context, "@I1@", 2, "", false),
            "<svg><rect class=\"focus\" data-id=\"@I1@\"/><a href=\"Ewa%202.html\"><rect data-id=\"@I2@\"/></a>"
            "<rect data-id=\"@I3@\"/></svg>" + tail);
  // The links made once per export give the same.
  fill_site_page_links(context);
  EXPECT_EQ(site_tree_svg(context, "@I2@", 2, "", false),
            "<svg><rect class=\"focus\" data-id=\"@I2@\"/><a href=\"Adam.html\"><rect data-id=\"@I1@\"/></a>"
            "<rect data-id=\"@I3@\"/></svg>" + tail);
  // One card, or no provider: nothing.
  EXPECT_EQ(site_tree_svg(context, "@I4@", 2, "", false), std::nullopt);
  context.tree_cards = nullptr;
  EXPECT_EQ(site_tree_svg(context, "@I1@", 2, "", false), std::nullopt);
}

// The links made once per export are the links made at each use: in the
// tree, the kin lists and a page whose stem needs encoding.
TEST(SiteKit, PageLinksMadeOnceEqualTheLinksMadeAtEachUse) {
  FamilyTree t = small_family();
  SiteTreeCards cards = testing::fake_tree_cards();
  SiteContext each{t, {{"@I1@", "Adam #1"}, {"@I2@", "Ewa 100%"}, {"@I3@", "Kain?"}}, {}, &cards, {}, {}, {}, {}, {}, {}};
  SiteContext once = each;
  fill_site_page_links(once);
  ASSERT_EQ(once.page_links.size(), 3u);
  EXPECT_EQ(once.page_links.at("@I2@"), "Ewa%20100%25.html");
  for (const char* id : {"@I1@", "@I2@", "@I3@", "@I4@"}) {
    SCOPED_TRACE(id);
    const Person& person = t.persons.at(id);
    EXPECT_EQ(site_person_page(once, person), site_person_page(each, person));
    EXPECT_EQ(site_tree_svg(once, id, 2, "persons/", true), site_tree_svg(each, id, 2, "persons/", true));
    EXPECT_EQ(site_person_link(once, id), site_person_link(each, id));
  }
  EXPECT_EQ(site_person_link(once, "@I4@"), "Lone");
  EXPECT_EQ(site_person_link(once, "@I1@"), "<a href=\"Adam%20%231.html\">Adam</a>");
}

TEST(SiteKit, TreePageOnlyForTwoCardsUpTo3000Persons) {
  SiteTreeCards cards = testing::fake_tree_cards();
  SiteOptions options;
  options.site_title = "T";
  options.mini_tree_generations = 2;
  FamilyTree t = small_family();

  struct Case {
    std::string name;
    std::optional<std::string> root;
    bool with_provider;
    bool tree_page;
  };
  const Case cases[] = {
      {"automatic root (the founder)", std::nullopt, true, true},
      {"root in the tree", "@I3@", true, true},
      {"root alone: one card", "@I4@", true, false},
      {"root not in the tree falls back", "@I99@", true, true},
      {"no provider", std::nullopt, false, false},
  };
  for (const Case& c : cases) {
    options.root_person = c.root;
    auto files = build_site_files(t, options, c.with_provider ? &cards : nullptr);
    bool has_tree = files.size() > 2 && files[2].path == "tree.html";
    EXPECT_EQ(has_tree, c.tree_page) << c.name;
    EXPECT_EQ(files[1].contents.find("<p><a href=\"tree.html\">Family tree</a></p>") != std::string::npos, c.tree_page)
        << c.name;
    if (has_tree) {
      EXPECT_NE(files[2].contents.find("<main class=\"wide\">\n<p class=\"crumb\"><a href=\"index.html\">← T</a></p>"
                                       "<header><h1>Family tree</h1></header><div class=\"treeblock\">"),
                std::string::npos);
      EXPECT_NE(files[2].contents.find("<title>Family tree — T</title>"), std::string::npos);
    }
  }

  // 3001 persons: no tree page and no link, but every person has a page.
  for (int i = 5; i <= 3001; ++i) {
    std::string id = fmt::format("@I{}@", i);
    Person p = Person::create(id);
    p.name.given = fmt::format("P{}", i);
    t.persons.emplace(id, std::move(p));
  }
  options.root_person.reset();
  auto big = build_site_files(t, options, &cards);
  ASSERT_EQ(big.size(), 2u + 3001u);
  EXPECT_EQ(big[2].path.parent_path(), "persons");
  EXPECT_EQ(big[1].contents.find("tree.html"), std::string::npos);
  t.persons.erase("@I3001@");
  EXPECT_EQ(paths_of(build_site_files(t, options, &cards))[2], "tree.html");
}

TEST(SiteKit, MiniTreeHeadingOnlyWithAnSvg) {
  FamilyTree t = small_family();
  SiteTreeCards cards = testing::fake_tree_cards();
  SiteContext context{t, {{"@I1@", "Adam"}, {"@I2@", "Ewa"}, {"@I3@", "Kain"}, {"@I4@", "Lone"}}, {}, &cards, {}, {}, {}, {}, {}, {}};
  context.options.mini_tree_generations = 2;
  const std::string heading = "<h2>Family tree</h2><div class=\"treeblock breakout\">";
  EXPECT_NE(site_person_page(context, t.persons.at("@I1@")).find(heading), std::string::npos);
  EXPECT_EQ(site_person_page(context, t.persons.at("@I4@")).find("Family tree"), std::string::npos);
  context.options.mini_tree_generations = 0;
  EXPECT_EQ(site_person_page(context, t.persons.at("@I1@")).find("Family tree"), std::string::npos);
  context.options.mini_tree_generations = 2;
  context.tree_cards = nullptr;
  EXPECT_EQ(site_person_page(context, t.persons.at("@I1@")).find("Family tree"), std::string::npos);
}

// A provider's bound lay_out is made once per export, for the graph the
// pages are built from, and serves every tree in place of lay_out.
TEST(SiteKit, BoundLayOutServesEveryTreeOfOneExport) {
  FamilyTree t = small_family();
  SiteOptions options;
  options.site_title = "T";
  options.mini_tree_generations = 2;
  const SiteTreeCards plain = testing::fake_tree_cards();
  SiteTreeCards bound = plain;
  int binds = 0, bound_calls = 0;
  const FamilyTree* bound_to = nullptr;
  bound.lay_out = [](const FamilyTree&, const std::string&, std::int32_t) -> SiteTreeLayout {
    ADD_FAILURE() << "lay_out called beside a bound one";
    return {};
  };
  bound.bind = [&](const FamilyTree& tree) {
    ++binds;
    bound_to = &tree;
    return [&, lay_out = plain.lay_out](const std::string& focus, std::int32_t generations) {
      ++bound_calls;
      return lay_out(*bound_to, focus, generations);
    };
  };
  const auto expected = build_site_files(t, options, &plain);
  const auto files = build_site_files(t, options, &bound);
  EXPECT_EQ(binds, 1);
  EXPECT_EQ(bound_to, &t);
  EXPECT_EQ(bound_calls, 5) << "the tree page and four mini-trees";
  ASSERT_EQ(files.size(), expected.size());
  for (std::size_t i = 0; i < files.size(); ++i) {
    EXPECT_EQ(files[i].path, expected[i].path);
    EXPECT_EQ(files[i].contents, expected[i].contents) << files[i].path;
  }
}

}  // namespace
}  // namespace corvane::site_kit_test
