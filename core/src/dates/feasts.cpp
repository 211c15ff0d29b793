/*
 * Finds church feasts named in Latin or Polish within a list of words and gives the rule that
 * dates them. A constant table ties each feast to a rule and its aliases; a vocabulary derived
 * from it on first use holds the aliases split into words and a set of their first words for quick
 * rejection. Words are compared byte for byte, so callers must fold them first into the form the
 * aliases have: lower case, without accents, dots or commas.
 */
#include "dates/feasts.hpp"

#include <algorithm>
#include <mutex>
#include <unordered_set>

#include "i18n/folding.hpp"

namespace corvane {
namespace {

// The offset counts days from Easter, which is itself 0: Ash Wednesday is -46 and Pentecost 49.
// Month and day stay 0, as they have no meaning for a movable feast.
FeastRule movable(std::int32_t offset) { return FeastRule{true, offset, 0, 0}; }
FeastRule fixed(std::uint8_t month, std::uint8_t day) { return FeastRule{false, 0, month, day}; }

// Aliases must be written as folded words with spaces between them, or they will never match.
// Inflected forms need entries of their own, since there is no stemming. A match reports the row's
// position, so moving rows changes the indexes callers receive.
std::vector<Feast> build_table() {
  return {
      {"septuagesima", movable(-63), {"septuagesima", "septuagesimae", "starozapustna"}},
      {"sexagesima", movable(-56), {"sexagesima", "sexagesimae", "miesopustna"}},
      {"quinquagesima", movable(-49), {"quinquagesima", "quinquagesimae", "zapustna"}},
      {"ash_wednesday", movable(-46), {"dies cinerum", "cinerum", "cineres", "popielec", "popielcu"}},
      {"palm_sunday",
       movable(-7),
       {"dominica palmarum", "palmarum", "niedziela palmowa", "niedziele palmowa", "palmowa"}},
      {"maundy_thursday", movable(-3), {"coena domini", "coenae domini", "wielki czwartek", "wielkim czwartku"}},
      {"good_friday", movable(-2), {"parasceve", "parasceves", "wielki piatek", "wielkim piatku"}},
      {"easter",
       movable(0),
       {"pascha", "paschae", "pascham", "resurrectio domini", "resurrectionis domini", "wielkanoc", "wielkanocy",
        "wielkanoca", "wielkiej nocy"}},
      {"low_sunday",
       movable(7),
       {"quasimodogeniti", "dominica in albis", "in albis", "niedziela przewodnia", "przewodnia"}},
      {"rogation",
       movable(35),
       {"rogationes", "rogationum", "rogationibus", "dni krzyzowe", "dniach krzyzowych"}},
      {"ascension",
       movable(39),
       {"ascensio domini", "ascensionis domini", "ascensio", "wniebowstapienie", "wniebowstapienia",
        "wniebowstapieniu"}},
      {"pentecost",
       movable(49),
       {"pentecoste", "pentecostes", "pentecosten", "zielone swiatki", "zielonych swiatkach", "zielonych swiatek",
        "zielonymi swiatkami", "zeslanie ducha swietego", "zeslania ducha swietego"}},
      {"trinity",
       movable(56),
       {"trinitatis", "sanctissimae trinitatis", "trojcy swietej", "swietej trojcy", "trojcy przenajswietszej"}},
      {"corpus_christi",
       movable(60),
       {"corpus christi", "corporis christi", "boze cialo", "bozym ciele", "bozego ciala"}},
      {"new_year", fixed(1, 1), {"circumcisio", "circumcisionis", "nowy rok", "nowym roku", "nowego roku"}},
      {"epiphany",
       fixed(1, 6),
       {"epiphania", "epiphaniae", "epiphaniam", "trium regum", "festum trium regum", "trzech kroli",
        "trzech krolach"}},
      {"candlemas", fixed(2, 2), {"purificatio", "purificationis", "matki boskiej gromnicznej", "gromnicznej"}},
      {"annunciation", fixed(3, 25), {"annuntiatio", "annuntiationis", "zwiastowanie", "zwiastowania"}},
      {"john_baptist",
       fixed(6, 24),
       {"nativitas s joannis baptistae", "nativitatis s joannis baptistae", "joannis baptistae", "jana chrzciciela"}},
      {"peter_paul", fixed(6, 29), {"petri et pauli", "apostolorum petri et pauli", "piotra i pawla"}},
      {"assumption",
       fixed(8, 15),
       {"assumptio", "assumptionis", "wniebowziecie nmp", "wniebowziecia nmp", "wniebowziecie", "wniebowziecia",
        "matki boskiej zielnej", "zielnej"}},
      {"nativity_mary",
       fixed(9, 8),
       {"nativitas b m v", "nativitatis mariae", "narodzenie nmp", "narodzenia nmp", "matki boskiej siewnej",
        "siewnej"}},
      {"michael", fixed(9, 29), {"michaelis", "michaelis archangeli", "michala"}},
      {"all_saints", fixed(11, 1), {"omnium sanctorum", "wszystkich swietych"}},
      {"martin", fixed(11, 11), {"martini", "marcina"}},
      {"immaculate",
       fixed(12, 8),
       {"immaculata conceptio", "immaculatae conceptionis", "niepokalane poczecie", "niepokalanego poczecia"}},
      {"christmas",
       fixed(12, 25),
       {"nativitas domini", "nativitatis domini", "natale domini", "boze narodzenie", "bozego narodzenia",
        "bozym narodzeniu", "bozym narodzeniem"}},
      {"stephen", fixed(12, 26), {"stephani", "szczepana"}},
  };
}

struct AliasEntry {
  std::size_t feast_index;
  // Views of the alias text, not copies, so that text has to live as long as the vocabulary.
  std::vector<std::string_view> words;
};

struct FeastVocabulary {
  std::vector<AliasEntry> aliases;
  std::unordered_set<std::string_view> first_words;
  // Lengths in bytes of the shortest and longest first word, 2 ("in") and 16 ("wniebowstapienie")
  // with the present table.
  std::size_t shortest_first = 0;
  std::size_t longest_first = 0;
};

// Runs of spaces and spaces at either end give no empty words: " a  b " becomes "a" and "b". An
// empty text gives an empty list.
std::vector<std::string_view> split_spaces(std::string_view s) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  while (start <= s.size()) {
    const std::size_t sp = s.find(' ', start);
    const std::size_t end = sp == std::string_view::npos ? s.size() : sp;
    if (end > start) out.push_back(s.substr(start, end - start));
    if (sp == std::string_view::npos) break;
    start = sp + 1;
  }
  return out;
}

const FeastVocabulary& vocabulary() {
  // Built once, on the first call, and read-only afterwards; the language makes this
  // initialisation safe between threads. It calls feast_table, so the table is complete before its
  // aliases are split.
  static const FeastVocabulary vocab = [] {
    FeastVocabulary v;
    const auto& table = feast_table();
    for (std::size_t i = 0; i < table.size(); ++i) {
      for (auto alias : table[i].aliases) {
        AliasEntry e{i, split_spaces(alias)};
        // An alias without words has no front to take below, and in find_feast it would match at
        // every position.
        if (e.words.empty()) continue;
        v.first_words.insert(e.words.front());
        v.aliases.push_back(std::move(e));
      }
    }
    // Starts at the largest value so that any word lowers it. With no words at all it stays above
    // longest_first, and is_feast_first_word then rejects everything.
    v.shortest_first = SIZE_MAX;
    for (auto w : v.first_words) {
      v.shortest_first = std::min(v.shortest_first, w.size());
      v.longest_first = std::max(v.longest_first, w.size());
    }
    return v;
  }();
  return vocab;
}

}  // namespace

const std::vector<Feast>& feast_table() {
  static const std::vector<Feast> table = build_table();
  return table;
}

void fold_calendar_word_into(std::string_view input, std::string& out) {
  strip_combining_marks(input, out);
  // Removing dots and commas lets "nmp." meet the alias word "nmp". A word of such marks alone
  // ends up empty.
  out.erase(std::remove_if(out.begin(), out.end(), [](char c) { return c == ',' || c == '.'; }), out.end());
}

std::string fold_calendar_word(std::string_view input) {
  std::string out;
  fold_calendar_word_into(input, out);
  return out;
}

// A cheap filter for one folded word, with the length test sparing most words the hashing. True
// means only that a feast may start here: "wielki" passes, yet needs "czwartek" or "piatek" after
// it.
bool is_feast_first_word(std::string_view folded) {
  const auto& v = vocabulary();
  if (folded.size() < v.shortest_first || folded.size() > v.longest_first) return false;
  return v.first_words.contains(folded);
}

std::optional<FeastMatch> find_feast(std::span<const std::string_view> words) {
  const auto& v = vocabulary();
  // Most texts name no feast and leave here, before the scan over every alias and position. An
  // empty list leaves here as well.
  if (std::none_of(words.begin(), words.end(), [&](std::string_view w) { return v.first_words.contains(w); })) {
    return std::nullopt;
  }
  std::optional<FeastMatch> best;
  std::size_t best_len = 0;
  for (const auto& alias : v.aliases) {
    const std::size_t n = alias.words.size();
    if (n > words.size()) continue;
    for (std::size_t p = 0; p + n <= words.size(); ++p) {
      bool match = true;
      for (std::size_t k = 0; k < n && match; ++k) match = alias.words[k] == words[p + k];
      if (!match) continue;
      // The alias with more words wins wherever it stands, and on equal length the earlier table
      // row stays. For "festum trium regum", "trium regum" first matches words 1 to 3, end
      // excluded, then the three-word alias replaces it with 0 to 3.
      if (!best || n > best_len) {
        best = FeastMatch{feast_table()[alias.feast_index].rule, alias.feast_index, p, p + n};
        best_len = n;
      }
      break;  // the leftmost occurrence of this alias is the one that counts
    }
  }
  return best;
}

std::optional<FeastMatch> find_feast(const std::vector<std::string>& words) {
  // The views borrow the caller's strings for this call only; the match carries a rule and
  // positions, so it stays valid afterwards.
  std::vector<std::string_view> views(words.begin(), words.end());
  return find_feast(std::span<const std::string_view>(views));
}

}  // namespace corvane
