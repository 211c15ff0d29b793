// Ranking labels and filtering person rows by a typed query: the ranking
// order, the 50 cap, the exact flag on trimmed bytes, and random rows and
// queries against a plain reference that folds word by word and scans bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "gui/kit/search.hpp"
#include "i18n/folding.hpp"
#include "text.hpp"

namespace corvane::ui {
namespace {

using Labels = std::vector<std::string>;

// Holds a copy of the label's text instead of the pointer a RankedMatch carries, so that wanted
// results can be written as literals. The defaulted comparison is what lets EXPECT_EQ compare
// whole vectors of these.
struct Ranked {
  std::string label;
  bool exact;
  bool operator==(const Ranked&) const = default;
};

std::vector<Ranked> ranked(std::string_view query, const Labels& labels) {
  std::vector<Ranked> out;
  for (const RankedMatch& m : rank_search_matches(query, labels)) {
    // A match must point at an element of the caller's own vector, not at a copy of it. The two
    // bounds pin that for every result that goes through this helper.
    EXPECT_GE(m.label, labels.data());
    EXPECT_LT(m.label, labels.data() + labels.size());
    out.push_back({*m.label, m.exact});
  }
  return out;
}

// Numbers run from 0 to n - 1 and follow the stem directly, so numbered("Place ", 120) gives
// "Place 0" to "Place 119".
Labels numbered(std::string_view stem, int n) {
  Labels out;
  for (int i = 0; i < n; ++i) out.push_back(fmt::format("{}{}", stem, i));
  return out;
}

TEST(RankSearchMatches, OrderExactFlagAndCap) {
  struct Case {
    const char* name;
    std::string query;
    Labels labels;
    std::vector<Ranked> want;
  };
  // Most inputs list the better label last or in the middle, so a result left in input order
  // fails. For "kow jan" both labels hold both words, but in "Jankowski" the "kow" lies inside a
  // word while "Jan Kowalski" starts a word with each, so the second input comes out first. Where
  // two labels fall in the same class, as with "ber", the input order has to survive.
  const std::vector<Case> cases = {
      {"exact first, then prefix, then contained", "ann", {"joanna", "anna", "ann"},
       {{"ann", true}, {"anna", false}, {"joanna", false}}},
      {"a trailing blank still makes the label exact", "Anna", {"Annabel", "Anna "},
       {{"Anna ", true}, {"Annabel", false}}},
      {"exact compares bytes, not folded text", "anna", {"Anna", "anna"}, {{"anna", true}, {"Anna", false}}},
      {"the query is trimmed for the exact test", "  anna\t", {"Anna", "anna"}, {{"anna", true}, {"Anna", false}}},
      {"word starts before contained", "kow jan", {"Jankowski", "Jan Kowalski"},
       {{"Jan Kowalski", false}, {"Jankowski", false}}},
      {"same class keeps the input order", "ber", {"Bernard", "Berta", "Beryl"},
       {{"Bernard", false}, {"Berta", false}, {"Beryl", false}}},
      {"diacritics and case are folded", "LODZ", {"Łódź", "Lodzia", "Zgierz"},
       {{"Łódź", false}, {"Lodzia", false}}},
      {"no match gives nothing", "zzz", {"anna", "ann"}, {}},
      {"no labels", "ann", {}, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ranked(c.query, c.labels), c.want) << c.name;
  }
}

TEST(RankSearchMatches, BlankQueryGivesTheFirstFiftyInOrder) {
  // With 120 labels the cap of 50 has to cut something; a list of 50 or fewer would not show it.
  const Labels labels = numbered("Place ", 120);
  // The last query holds a no-break space, which must count as blank just like the tab and the
  // plain space.
  for (std::string query : {"", "   ", "\t \u00A0"}) {
    const auto got = rank_search_matches(query, labels);
    ASSERT_EQ(got.size(), 50u) << "query '" << query << "'";
    for (std::size_t i = 0; i < got.size(); ++i) {
      // Compares addresses, not texts: result i has to be the caller's label i itself, which also
      // proves that nothing was reordered.
      EXPECT_EQ(got[i].label, &labels[i]);
      EXPECT_FALSE(got[i].exact);
    }
  }
  // A list below the cap comes back whole. The labels are out of alphabetical order on purpose of
  // the check: a blank query must not sort them.
  const Labels few = {"b", "a"};
  EXPECT_EQ(ranked("  ", few), (std::vector<Ranked>{{"b", false}, {"a", false}}));
}

TEST(RankSearchMatches, SixtyMatchesKeepTheBestFifty) {
  // 55 contained matches first, then 5 prefix matches and one exact label.
  Labels labels = numbered("x-rose-", 55);
  // The better labels go in last, so cutting the list at 50 before ranking it would lose them all.
  for (const std::string& l : numbered("rosemary ", 5)) labels.push_back(l);
  labels.push_back("rose");
  // All 61 labels match. One exact and five prefix labels take places 0 to 5, which leaves 50 - 6
  // = 44 places for the contained ones: "x-rose-0" to "x-rose-43" stay and the last 11 drop out.
  const auto got = ranked("rose", labels);
  ASSERT_EQ(got.size(), 50u);
  EXPECT_EQ(got[0], (Ranked{"rose", true}));
  for (int i = 0; i < 5; ++i) EXPECT_EQ(got[1 + i].label, fmt::format("rosemary {}", i));
  for (int i = 0; i < 44; ++i) EXPECT_EQ(got[6 + i].label, fmt::format("x-rose-{}", i));
}

PersonListRow row_with_text(std::string text) {
  PersonListRow row;
  // The id is copied before the text is moved from; in the other order it would be taken from a
  // moved-from string. Rows with equal text therefore share an id, so tests that must tell such
  // rows apart compare row addresses.
  row.id = text;
  row.search_text = std::move(text);
  return row;
}

// Reads through the pointers, so the vector of rows that was searched must still be alive and
// unchanged here.
std::vector<std::string> texts_of(const std::vector<const PersonListRow*>& rows) {
  std::vector<std::string> out;
  for (const PersonListRow* r : rows) out.push_back(r->search_text);
  return out;
}

TEST(FilterRowsBySearch, EveryWordSomewhereInRowOrder) {
  const std::vector<PersonListRow> rows = {
      row_with_text("jan kowalski\n1850\nwarszawa"), row_with_text("anna nowak\n1901"),
      row_with_text("kowal jan"), row_with_text("janina\nkowalska"), row_with_text("Łódź raw")};
  // The wanted result for blank queries: all texts in row order, taken from the rows so that it
  // can't drift from them.
  std::vector<std::string> all;
  for (const PersonListRow& r : rows) all.push_back(r.search_text);
  struct Case {
    const char* name;
    std::string query;
    std::vector<std::string> want;
  };
  // Only the query is folded. "KOWALSKĄ" becomes "kowalska" and finds row 3, but not row 0 with
  // "kowalski". In turn "lodz" does not find "Łódź raw", because a row's text is used as stored:
  // whoever fills search_text has to fold it first.
  const std::vector<Case> cases = {
      {"empty query keeps every row", "", all},
      {"blanks only keep every row", " \t\u3000 ", all},
      {"two words in any order and place", "kow jan", {rows[0].search_text, rows[2].search_text, rows[3].search_text}},
      {"case and diacritics of the query are folded", "  KOWALSKĄ ", {rows[3].search_text}},
      {"one missing word drops the row", "jan 1850 nowak", {}},
      {"words of different lines", "jan 1850", {rows[0].search_text}},
      {"the row text is compared as stored", "lodz", {}},
      {"digits", "190", {rows[1].search_text}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(texts_of(filter_rows_by_search(rows, c.query)), c.want) << c.name;
  }
}

TEST(FirstRowsBySearch, StopsAfterN) {
  std::vector<PersonListRow> rows;
  // Odd positions match, so "ann" is in rows 1, 3, 5, 7 and 9. A limit of 2 must give rows 1 and
  // 3, and a limit of 99 gives just the five there are.
  for (int i = 0; i < 10; ++i) rows.push_back(row_with_text(i % 2 ? fmt::format("ann {}", i) : "bob"));
  EXPECT_TRUE(first_rows_by_search(rows, "ann", 0).empty());
  const auto two = first_rows_by_search(rows, "ann", 2);
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(two[0], &rows[1]);
  EXPECT_EQ(two[1], &rows[3]);
  EXPECT_EQ(first_rows_by_search(rows, "ann", 99).size(), 5u);
  // A blank query asks for no word, so the limit alone decides and the "bob" rows count too.
  EXPECT_EQ(first_rows_by_search(rows, "", 3), (std::vector<const PersonListRow*>{&rows[0], &rows[1], &rows[2]}));
}

// --- Random rows and queries against plain references ----------------------

// Folds each white-space-separated piece of the query on its own and keeps
// the non-empty ones: the words a query asks for.
std::vector<std::string> reference_words(std::string_view query) {
  std::vector<std::string> words;
  for (std::string_view piece : text::split_white_space(query)) {
    // Folding may split a piece further (a compatibility space) or empty it.
    // The folded text is kept: the pieces are views into it.
    const std::string folded = strip_diacritics(piece);
    // Each part is copied into its own string, because folded goes away at the end of this
    // iteration. A piece that folds to nothing yields no parts and so asks for no word.
    for (std::string_view part : text::split_white_space(folded)) words.emplace_back(part);
  }
  return words;
}

// Tries each start in turn, with no search routine of the library that could share a mistake with
// the code under test. The loop bound keeps hay[i + k] inside hay. An empty needle is found at
// once, even in an empty hay.
bool contains_bytes(std::string_view hay, std::string_view needle) {
  if (needle.size() > hay.size()) return false;
  for (std::size_t i = 0; i + needle.size() <= hay.size(); ++i) {
    std::size_t k = 0;
    while (k < needle.size() && hay[i + k] == needle[k]) ++k;
    if (k == needle.size()) return true;
  }
  return false;
}

std::vector<const PersonListRow*> reference_filter(const std::vector<PersonListRow>& rows, std::string_view query) {
  const auto words = reference_words(query);
  std::vector<const PersonListRow*> out;
  for (const PersonListRow& r : rows) {
    // All words must be in the row, in any order and place. With no words all_of is true, which is
    // how a blank query keeps every row.
    if (std::all_of(words.begin(), words.end(), [&](const std::string& w) { return contains_bytes(r.search_text, w); }))
      out.push_back(&r);
  }
  return out;
}

// A small alphabet makes hits frequent. Six of the 22 pieces are white space, so queries often
// hold several words. The text is put together from whole pieces, so a letter of several bytes is
// never cut in half.
const std::vector<std::string> kPieces = {"a", "n", "k", "o", "w", "j", "ą", "ł", "Ó", "é", "ß", "ss", "A", "N",
                                          " ", " ", "  ", "\t", "\u00A0", "\n", "-", "1"};

// Draws 0 to max_pieces pieces, both ends included, so empty texts occur. The limit counts pieces,
// not bytes. Each call advances rng, so adding or moving a call changes all data drawn after it.
std::string random_text(std::mt19937& rng, int max_pieces) {
  std::uniform_int_distribution<int> len(0, max_pieces);
  std::uniform_int_distribution<std::size_t> pick(0, kPieces.size() - 1);
  std::string s;
  for (int n = len(rng); n > 0; --n) s += kPieces[pick(rng)];
  return s;
}

TEST(FilterRowsBySearch, RandomRowsAndQueriesMatchTheReference) {
  // A fixed seed makes a failure come back on the next run with the same standard library.
  std::mt19937 rng(20261218);
  for (int round = 0; round < 200; ++round) {
    std::vector<PersonListRow> rows;
    // Gives 0 to 39 rows, so an empty list is tried as well.
    const int n = static_cast<int>(rng() % 40);
    for (int i = 0; i < n; ++i) {
      std::string raw = random_text(rng, 14);
      // Most rows are stored folded, as the row builder prepares them; some raw.
      rows.push_back(row_with_text(i % 4 ? strip_diacritics(raw) : raw));
    }
    // The panel's kept matches, asked again with each query and once more
    // with the same one, give what a fresh filter gives.
    PeopleSearchMatches kept;
    // positions() gives indexes into rows; they are turned into addresses here so that the result
    // compares directly with the filter's. The rows don't change while kept is in use, since both
    // are made anew for each round.
    const auto kept_rows = [&](const std::string& query) {
      std::vector<const PersonListRow*> out;
      for (std::uint32_t i : kept.positions(rows, query)) out.push_back(&rows[i]);
      return out;
    };
    for (int q = 0; q < 10; ++q) {
      const std::string query = random_text(rng, 4);
      const auto want = reference_filter(rows, query);
      ASSERT_EQ(filter_rows_by_search(rows, query), want) << "query '" << query << "'";
      ASSERT_EQ(kept_rows(query), want) << "query '" << query << "'";
      ASSERT_EQ(kept_rows(query), want) << "query '" << query << "', kept";
      // Gives a limit of 0 to 5, which covers asking for nothing and, with few matches, asking for
      // more than there are.
      const std::size_t limit = rng() % 6;
      const auto first = first_rows_by_search(rows, query, limit);
      // The wanted rows are the first ones of the full result. Without the min, a limit above
      // want.size() would put the end iterator past the vector.
      ASSERT_EQ(first, std::vector<const PersonListRow*>(want.begin(), want.begin() + std::min(limit, want.size())))
          << "query '" << query << "', n " << limit;
    }
  }
}

// The kept matches search the rows' texts laid end to end: a word found
// across the seam of two rows, or in one row while another word is only in
// the next, must not make a match.
TEST(PeopleSearchMatchesFirstRows, KeptTextsGiveWhatTheRowScanGives) {
  // Neighbours are chosen to form false hits when joined: "ab", "" and "cd" hold "bcd", "zz" and
  // "z" hold "zzz", and "jan\nkow" followed by "alski" holds "kowalski". The one true "kowalski"
  // comes later, so a search that gives up after the false hit fails too.
  const std::vector<PersonListRow> rows = {
      row_with_text("ab"),       row_with_text(""),          row_with_text("cd"),
      row_with_text("zz"),       row_with_text("z"),         row_with_text("jan\nkow"),
      row_with_text("alski"),    row_with_text("lodz jan"),  row_with_text(""),
      row_with_text("kowalski"), row_with_text("anna nowak"), row_with_text("kowalska anna")};
  struct Case {
    const char* name;
    std::string query;
    std::size_t n;
    std::vector<std::string> want;
  };
  const std::vector<Case> cases = {
      {"a word over the seam of two rows", "bc", 99, {}},
      {"over an empty row's seam", "bcd", 99, {}},
      {"zzz from zz and z", "zzz", 99, {}},
      {"a hit over a seam, then one inside a later row", "kowalski", 99, {"kowalski"}},
      {"first word in one row, second only in the next", "kow alski", 99, {"kowalski"}},
      {"two words, the longer first found in a row without the other", "anna kowalska", 99, {"kowalska anna"}},
      {"Polish letters of the query folded", "Łódź", 99, {"lodz jan"}},
      {"every match in row order", "an", 99, {"jan\nkow", "lodz jan", "anna nowak", "kowalska anna"}},
      {"the first n", "an", 2, {"jan\nkow", "lodz jan"}},
      {"none asked", "an", 0, {}},
      {"empty query: the first rows", "", 2, {"ab", ""}},
      {"blanks: the first rows", "   ", 1, {"ab"}},
      {"the last row's end", "anna", 99, {"anna nowak", "kowalska anna"}},
  };
  // One object answers all the cases over the same rows, so anything left over from the query
  // before would show in the next answer.
  PeopleSearchMatches kept;
  for (const Case& c : cases) {
    EXPECT_EQ(first_rows_by_search(rows, c.query, c.n), kept.first_rows(rows, c.query, c.n)) << c.name;
    // Asks the same query a second time, so a repeated question is checked too, now against the
    // texts written in the table.
    EXPECT_EQ(texts_of(kept.first_rows(rows, c.query, c.n)), c.want) << c.name;
  }
}

// Among many common bytes a rare one is looked for first: its hits over a
// seam, at a row's first byte and twice within a row.
TEST(PeopleSearchMatchesFirstRows, RareBytesAmongManyRows) {
  // The common text has no x, q, b or j, so those bytes occur only in the rows replaced below.
  // Rows 10 and 11 join to "kaxqb anna", where "xq", "axq", "xqb" and "kaxq" would be false hits.
  std::vector<PersonListRow> rows(300, row_with_text("anna nowak"));
  rows[10] = row_with_text("kax");
  rows[11] = row_with_text("qb anna");
  rows[40] = row_with_text("xaxq");
  rows[41] = row_with_text("xq nowak");
  // "jw" starts at the second j. A search that fails on the first one must go on from the next
  // byte, not skip past both.
  rows[50] = row_with_text("jjw");
  // Puts the rare byte at the very end of the last row, where a search that stops one byte early
  // would miss it.
  rows[299] = row_with_text("nowak anna x");
  struct Case {
    std::string query;
    std::vector<const PersonListRow*> want;
  };
  const std::vector<Case> cases = {
      {"xq", {&rows[40], &rows[41]}},   {"axq", {&rows[40]}},          {"xqb", {}},
      {"kaxq", {}},                     {"x", {&rows[10], &rows[40], &rows[41], &rows[299]}},
      {"xq nowak", {&rows[41]}},        {"anna x", {&rows[299]}},      {"qb", {&rows[11]}},
      {"a x", {&rows[10], &rows[40], &rows[41], &rows[299]}},
      {"jw", {&rows[50]}},
  };
  PeopleSearchMatches kept;
  for (const Case& c : cases) {
    // 294 of the 300 rows share one text, so the cases name rows by address. Row 40 holds x twice
    // and must still be listed once.
    EXPECT_EQ(kept.first_rows(rows, c.query, 99), c.want) << c.query;
    EXPECT_EQ(first_rows_by_search(rows, c.query, 99), c.want) << c.query;
  }
}

TEST(PeopleSearchMatchesFirstRows, RandomRowsAndSeamQueriesMatchTheRowScan) {
  std::mt19937 rng(20261220);
  for (int round = 0; round < 300; ++round) {
    std::vector<PersonListRow> rows;
    const int n = static_cast<int>(rng() % 40);
    for (int i = 0; i < n; ++i) rows.push_back(row_with_text(strip_diacritics(random_text(rng, 8))));
    PeopleSearchMatches kept;
    for (int q = 0; q < 12; ++q) {
      std::string query;
      // Queries 0, 3, 6 and 9 come from a seam, if there are two rows to make one; the others are
      // random.
      if (q % 3 == 0 && rows.size() >= 2) {
        // A piece of two neighbouring rows' texts taken together.
        const std::size_t i = rng() % (rows.size() - 1);
        const std::string joined = rows[i].search_text + rows[i + 1].search_text;
        // Two empty neighbours give an empty joined text, and a remainder by zero is undefined.
        // Position 0 is still valid for substr, which then gives an empty query.
        const std::size_t from = joined.empty() ? 0 : rng() % joined.size();
        query = joined.substr(from, 1 + rng() % 6);
      } else {
        query = random_text(rng, 4);
      }
      // Odd queries get a limit of 0 to 5, even ones no limit in practice, so both the early stop
      // and the full search are compared.
      const std::size_t limit = q % 2 ? rng() % 6 : std::numeric_limits<std::size_t>::max();
      ASSERT_EQ(kept.first_rows(rows, query, limit), first_rows_by_search(rows, query, limit))
          << "query '" << query << "', n " << limit;
    }
  }
}

TEST(RankSearchMatches, RandomLabelsMatchASortedReference) {
  std::mt19937 rng(7);
  for (int round = 0; round < 200; ++round) {
    Labels labels;
    // Up to 89 labels, so a blank query can reach the cap.
    const int n = static_cast<int>(rng() % 90);
    for (int i = 0; i < n; ++i) labels.push_back(random_text(rng, 6));
    for (int q = 0; q < 8; ++q) {
      const std::string query = random_text(rng, 3);
      // A view into query, which must stay alive and unchanged while the wanted list is built.
      const std::string_view trimmed = text::trim(query);
      struct Entry {
        const std::string* label;
        bool exact;
        std::uint8_t rank;
      };
      std::vector<Entry> want;
      if (trimmed.empty()) {
        for (const std::string& l : labels) want.push_back({&l, false, 0});
      } else {
        // Takes the class of each label from match_rank as given. What this test proves is the
        // order, the exact flag, the cap and the choice of labels, not the ranks themselves.
        const SearchKey key(trimmed);
        for (const std::string& l : labels) {
          const std::uint8_t rank = key.match_rank(l);
          if (rank < kRankNoMatch) want.push_back({&l, text::trim(l) == trimmed, rank});
        }
        // An exact label wins over any rank, then the lower rank wins. The sort has to be stable:
        // labels equal in both keep their input order, as the ranking must.
        std::stable_sort(want.begin(), want.end(), [](const Entry& a, const Entry& b) {
          if (a.exact != b.exact) return a.exact;
          return a.rank < b.rank;
        });
      }
      // Cuts after sorting, so it is the worst labels that go.
      if (want.size() > kMaxRankedMatches) want.resize(kMaxRankedMatches);
      const auto got = rank_search_matches(query, labels);
      ASSERT_EQ(got.size(), want.size()) << "query '" << query << "'";
      for (std::size_t i = 0; i < got.size(); ++i) {
        // Random labels can repeat, and equal texts would hide a swap, so the addresses are
        // compared.
        ASSERT_EQ(got[i].label, want[i].label) << "query '" << query << "' at " << i;
        ASSERT_EQ(got[i].exact, want[i].exact) << "query '" << query << "' at " << i;
      }
      // Labels folded beforehand rank alike.
      ASSERT_EQ(rank_search_matches(query, FoldedCandidates(labels)), got) << "query '" << query << "'";
    }
  }
}

}  // namespace
}  // namespace corvane::ui
