// The five built-in locale documents must agree with each other: the same
// sections and keys in the same order, the same placeholders per key, the same
// plural triples, and the date and month words that the date parser relies on.
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <toml++/toml.h>

#include "assets.hpp"

namespace locale_tables_test {

namespace {

// The order matters: FixedText::texts is indexed by position here, and english() takes the first
// loaded document, so "en" must stay in front.
constexpr std::array<std::string_view, 5> kLanguages = {"en", "pl", "de", "fr", "es"};

// The name is the full header as written between the brackets. A nested section such as
// "sources.field" has a row of its own, and its keys do not count towards "sources".
struct SectionCount {
  std::string_view name;
  std::size_t keys;
};

// Every section, in document order, with the number of its keys.
constexpr SectionCount kSections[] = {
    {"action", 44},
    {"home", 14},
    {"shell", 7},
    {"ctx", 5},
    {"shortcut", 30},
    {"settings", 99},
    {"style", 5},
    {"theme", 3},
    {"filters", 13},
    {"tab", 16},
    {"add_relative", 2},
    {"timeline", 4},
    {"site", 6},
    {"event", 33},
    {"stats", 12},
    {"quality", 61},
    {"sources", 28},
    {"sources.field", 10},
    {"certainty", 5},
    {"research_log", 33},
    {"research_log.field", 4},
    {"scale", 1},
    {"evidence", 3},
    {"reports", 1},
    {"reports.desc", 7},
    {"analysis", 1},
    {"health", 12},
    {"places", 8},
    {"record_kind", 3},
    {"capture", 8},
    {"info", 6},
    {"app", 9},
    {"list", 5},
    {"history", 28},
    {"graph", 23},
    {"nav", 4},
    {"tree", 29},
    {"screen", 7},
    {"lang", 1},
    {"title", 1},
    {"edit", 27},
    {"field", 27},
    {"section", 15},
    {"relation", 11},
    {"label", 17},
    {"phrase", 2},
    {"placeholder", 18},
    {"hint", 11},
    {"msg", 10},
    {"confirm", 23},
    {"status", 190},
    {"place", 4},
    {"map", 269},
    {"mappacks", 15},
    {"mapedit", 60},
    {"feast", 28},
    {"presence", 4},
    {"diff", 11},
    {"snapshot", 10},
    {"sex", 3},
    {"attr", 15},
    {"duplicates", 19},
    {"compare", 7},
    {"media", 4},
    {"value", 1},
    {"cite", 2},
    {"names", 3},
    {"error", 6},
    {"anniv", 10},
    {"cal", 46},
    {"photo", 7},
    {"union", 5},
    {"childkind", 8},
    {"relkind", 9},
    {"place_data", 4},
    {"query", 37},
    {"query.entity", 4},
    {"query.field", 38},
    {"query.op", 9},
    {"query.op_neg", 4},
    {"query.sort", 8},
    {"query.group", 13},
    {"query.group_key", 6},
    {"query.col", 3},
    {"query.preset", 21},
    {"srccat", 10},
    {"frame", 5},
    {"archive_health", 1},
    {"vocab", 28},
    {"form", 7},
    {"places_dups", 29},
    {"places_merge", 34},
    {"migration", 3},
    {"life", 3},
    {"count", 12},
    {"privacy", 1},
    {"backup", 2},
    {"rewrite", 10},
    {"update", 4},
    {"evidence_gap", 6},
    {"gap_rules", 24},
    {"places_review", 84},
    {"migrate", 27},
    {"first_steps", 16},
    {"date", 11},
    {"pass", 8},
};

// Base keys that exist with the suffixes _one, _few and _many, in document order.
constexpr std::string_view kPluralBases[] = {
    "settings.copies_last", "quality.lifespan_too_long", "quality.duplicate_couple_record",
    "quality.ambiguous_place_reference", "quality.ambiguous_source_reference", "quality.indistinguishable_place_notes",
    "quality.possible_same_place", "quality.parent_too_young", "quality.parent_too_old",
    "quality.spouse_age_gap", "quality.explained", "sources.count",
    "research_log.count", "research_log.steps", "history.restore_snapshot",
    "edit.link_parent_too_young", "edit.link_parent_too_old", "edit.link_spouse_gap",
    "edit.link_child_parent_age", "confirm.remove_union_body", "status.copy_done",
    "status.copy_stale", "status.couples_fused", "status.imported_rows_not_read", "status.import_merge_differs",
    "status.import_merge_duplicates", "status.drift_detected",
    "status.place_data_installed", "status.places_rechecked", "status.geocode_skipped_namesakes",
    "status.imported_research_kept", "status.imported_media", "status.imported_media_missing",
    "status.imported_media_external", "status.imported_media_skipped", "map.fade_years",
    "map.unresolved_suffix", "map.people_here", "map.key_stops_count",
    "map.legacy_children", "map.legacy_grandchildren", "map.legacy_great_grandchildren",
    "map.legacy_later", "map.all_placed", "map.used_by",
    "map.delete_unused_body", "map.unused_deleted", "map.place_data_have",
    "mapedit.points", "diff.more_files", "diff.count",
    "diff.truncated", "snapshot.alive", "duplicates.count",
    "vocab.rename_confirm_merge", "form.changes", "places_dups.header",
    "places_dups.records", "places_dups.uses", "places_dups.backfill_btn",
    "places_merge.refs", "places_merge.drop", "count.people",
    "count.events", "count.places", "count.notes",
    "places_review.waiting", "places_review.said_within", "places_review.groups",
    "places_review.said_merged", "places_review.uses", "places_review.snapshot",
};

// Texts the date parser and the month tables depend on, per language (en, pl, de, fr, es).
struct FixedText {
  std::string_view key;
  // One text per language, in the order of kLanguages.
  std::array<std::string_view, 5> texts;
};

// A bar separates alternatives, and their order is part of the expected text. The "cal.m" rows
// hold the month standing alone and the "cal.dm" rows the month beside a day, which differ in
// Polish: "Styczeń" but "stycznia".
constexpr FixedText kFixedTexts[] = {
    {"date.about", {"about|abt.|circa|ca.|c.|~", "ok.|około|circa|ca.|~", "um|ca.|circa|etwa|~", "vers|env.|environ|ca.|~", "hacia|aprox.|aproximadamente|ca.|~"}},
    {"date.estimated", {"est.|estimated", "szac.|szacunkowo", "geschätzt|gesch.", "estimé|est.", "estimado|est."}},
    {"date.calculated", {"calc.|calculated", "wyl.|wyliczono", "berechnet|ber.", "calculé|calc.", "calculado|calc."}},
    {"date.before", {"before|bef.", "przed", "vor", "avant", "antes de|antes"}},
    {"date.after", {"after|aft.", "po", "nach", "après", "después de|después"}},
    {"date.between", {"between|bet.", "między|pomiędzy", "zwischen", "entre", "entre"}},
    {"date.and", {"and", "a|i", "und", "et", "y|e"}},
    {"date.from", {"from", "od", "von|ab", "de|du|depuis", "desde"}},
    {"date.to", {"to|until", "do", "bis", "à|au|jusqu'à", "hasta"}},
    {"date.day_month_year", {"{day} {month} {year}", "{day} {month} {year}", "{day}. {month} {year}", "{day} {month} {year}", "{day} de {month} de {year}"}},
    {"date.examples", {"about 1900|before 1850|after 1850|between 1769 and 1770|from 1800 to 1810|1800–1810", "ok. 1900|przed 1850|po 1850|między 1769 a 1770|od 1800 do 1810|1800–1810", "um 1900|vor 1850|nach 1850|zwischen 1769 und 1770|von 1800 bis 1810|1800–1810", "vers 1900|avant 1850|après 1850|entre 1769 et 1770|de 1800 à 1810|1800–1810", "hacia 1900|antes de 1850|después de 1850|entre 1769 y 1770|desde 1800 hasta 1810|1800–1810"}},
    {"cal.m1", {"January", "Styczeń", "Januar", "Janvier", "Enero"}},
    {"cal.dm1", {"January", "stycznia", "Januar", "janvier", "enero"}},
    {"cal.m2", {"February", "Luty", "Februar", "Février", "Febrero"}},
    {"cal.dm2", {"February", "lutego", "Februar", "février", "febrero"}},
    {"cal.m3", {"March", "Marzec", "März", "Mars", "Marzo"}},
    {"cal.dm3", {"March", "marca", "März", "mars", "marzo"}},
    {"cal.m4", {"April", "Kwiecień", "April", "Avril", "Abril"}},
    {"cal.dm4", {"April", "kwietnia", "April", "avril", "abril"}},
    {"cal.m5", {"May", "Maj", "Mai", "Mai", "Mayo"}},
    {"cal.dm5", {"May", "maja", "Mai", "mai", "mayo"}},
    {"cal.m6", {"June", "Czerwiec", "Juni", "Juin", "Junio"}},
    {"cal.dm6", {"June", "czerwca", "Juni", "juin", "junio"}},
    {"cal.m7", {"July", "Lipiec", "Juli", "Juillet", "Julio"}},
    {"cal.dm7", {"July", "lipca", "Juli", "juillet", "julio"}},
    {"cal.m8", {"August", "Sierpień", "August", "Août", "Agosto"}},
    {"cal.dm8", {"August", "sierpnia", "August", "août", "agosto"}},
    {"cal.m9", {"September", "Wrzesień", "September", "Septembre", "Septiembre"}},
    {"cal.dm9", {"September", "września", "September", "septembre", "septiembre"}},
    {"cal.m10", {"October", "Październik", "Oktober", "Octobre", "Octubre"}},
    {"cal.dm10", {"October", "października", "Oktober", "octobre", "octubre"}},
    {"cal.m11", {"November", "Listopad", "November", "Novembre", "Noviembre"}},
    {"cal.dm11", {"November", "listopada", "November", "novembre", "noviembre"}},
    {"cal.m12", {"December", "Grudzień", "Dezember", "Décembre", "Diciembre"}},
    {"cal.dm12", {"December", "grudnia", "Dezember", "décembre", "diciembre"}},
    {"cal.day_month", {"{day} {month}", "{day} {month}", "{day}. {month}", "{day} {month}", "{day} de {month}"}},
};

// The line walk creates an entry with the text as written in the file; load_document then replaces
// it with the decoded one.
struct Entry {
  std::string key;   // full dotted key
  std::string text;  // the text as the TOML reader decodes it
};

// One document, read twice: once by the TOML reader (the texts) and once line
// by line (the order, which TOML tables do not keep).
struct LocaleDocument {
  // The sections and entries come from the line walk and the texts from the TOML reader, so each
  // reading can be checked against the other.
  std::string code;
  std::string raw;
  std::vector<std::string> sections;  // in document order
  std::vector<Entry> entries;         // in document order
  std::map<std::string, std::string> texts;
  // Faults are collected here instead of failing while loading, so that one test can report them
  // and the document can still be examined.
  std::vector<std::string> problems;  // anything that is not of the expected form
};

// Walks nested tables and stores their strings under full dotted keys. The root is called with an
// empty prefix, so that its keys get no leading dot; below it, prefix "cal" and name "m1" give
// "cal.m1".
void flatten(const toml::table& table, const std::string& prefix, LocaleDocument& doc) {
  for (const auto& [name, node] : table) {
    std::string full = prefix.empty() ? std::string(name.str()) : prefix + "." + std::string(name.str());
    if (const auto* sub = node.as_table()) {
      flatten(*sub, full, doc);
    } else if (const auto* text = node.as_string()) {
      doc.texts.emplace(full, text->get());
    } else {
      // A locale document may hold tables and strings and nothing else, so a number or an array is
      // noted as a problem.
      doc.problems.push_back("not a string: " + full);
    }
  }
}

// Returns nullopt just when the document is not embedded. A document that fails to parse is still
// returned, with the reason in its problems.
std::optional<LocaleDocument> load_document(std::string_view code) {
  auto bytes = corvane::assets::embedded_asset("locales/" + std::string(code) + ".toml");
  if (!bytes) {
    return std::nullopt;
  }
  LocaleDocument doc;
  doc.code = std::string(code);
  doc.raw = std::string(*bytes);

#if TOML_EXCEPTIONS
  // toml++ reports a syntax error by exception or through its result, depending on how it is
  // built, so both ways are covered. After an error the texts stay empty, and the entries found by
  // the line walk are then reported as unknown too.
  try {
    toml::table root = toml::parse(doc.raw);
    flatten(root, "", doc);
  } catch (const toml::parse_error& error) {
    doc.problems.push_back("TOML error: " + std::string(error.description()));
  }
#else
  toml::parse_result result = toml::parse(doc.raw);
  if (!result) {
    doc.problems.push_back("TOML error: " + std::string(result.error().description()));
  } else {
    flatten(result.table(), "", doc);
  }
#endif

  // Accepts lower-case names of one or two parts with nothing around the brackets. A header with
  // spaces, quotes or a trailing comment is valid TOML but is reported here.
  static const std::regex header(R"(^\[([a-z0-9_]+(\.[a-z0-9_]+)?)\]$)");
  // Wants exactly one space on either side of the equals sign, and allows no escapes but \" and
  // \n. The raw string needs the delimiter "re" because the pattern itself contains a parenthesis
  // followed by a quote, which would end a plain raw string early.
  static const std::regex entry(R"re(^([a-z0-9_]+) = "(([^"\\]|\\"|\\n)*)"$)re");
  std::string section;
  std::size_t line_no = 0;
  std::size_t start = 0;
  // The preamble runs up to the first empty line or the first line that is not a comment. Comments
  // after that are allowed but not counted.
  bool in_preamble = true;
  std::size_t preamble_comments = 0;
  while (start < doc.raw.size()) {
    std::size_t end = doc.raw.find('\n', start);
    if (end == std::string::npos) {
      // Taking the end of the text as the end of this line still lets it be checked. The next
      // start then lies beyond the text, which ends the loop.
      doc.problems.push_back("last line has no line feed");
      end = doc.raw.size();
    }
    // A carriage return would stay on the line and match neither pattern, so files with CRLF line
    // ends are reported.
    std::string line = doc.raw.substr(start, end - start);
    start = end + 1;
    ++line_no;
    std::smatch m;
    if (line.empty()) {
      in_preamble = false;
      continue;
    }
    // The space after the sign is required: "#note" falls through and is reported as neither a
    // header nor an entry.
    if (line.rfind("# ", 0) == 0) {
      if (in_preamble) {
        ++preamble_comments;
      }
      continue;
    }
    in_preamble = false;
    if (std::regex_match(line, m, header)) {
      section = m[1].str();
      doc.sections.push_back(section);
    } else if (std::regex_match(line, m, entry) && !section.empty()) {
      // An entry gets here once a header has been seen; one above the first header is a problem.
      // Under "[cal]", a line for m1 becomes "cal.m1".
      doc.entries.push_back({section + "." + m[1].str(), m[2].str()});
    } else {
      doc.problems.push_back("line " + std::to_string(line_no) + " is not a header or an entry: " + line);
    }
  }
  if (preamble_comments < 2 || preamble_comments > 3) {
    doc.problems.push_back("expected two or three opening comment lines, found " +
                           std::to_string(preamble_comments));
  }
  // The decoded text of each entry comes from the TOML reader, so escapes are
  // checked by it rather than by hand.
  for (auto& e : doc.entries) {
    // This finds keys that the line walk saw and the TOML reader did not. The opposite case shows
    // up later, when the first test compares the two counts.
    auto found = doc.texts.find(e.key);
    if (found == doc.texts.end()) {
      doc.problems.push_back("line-walk key unknown to the TOML reader: " + e.key);
    } else {
      e.text = found->second;
    }
  }
  return doc;
}

// Loads the documents on the first call and keeps them for the whole run, so the tests share one
// copy and must treat it as read-only.
const std::vector<LocaleDocument>& documents() {
  static const std::vector<LocaleDocument> docs = [] {
    std::vector<LocaleDocument> out;
    for (auto code : kLanguages) {
      // A language that is not embedded is left out, so a position in this list need not be its
      // position in kLanguages. Use language_index to find the latter.
      if (auto doc = load_document(code)) {
        out.push_back(std::move(*doc));
      }
    }
    return out;
  }();
  return docs;
}

// Relies on the English document being embedded and loaded first, which the first test asserts.
const LocaleDocument& english() {
  const auto& docs = documents();
  return docs.front();
}

// Returns a set, so a translation may reorder or repeat placeholders: "{day} de {month} de {year}"
// gives day, month and year, just as the English pattern does.
std::set<std::string> placeholders(const std::string& text) {
  static const std::regex placeholder(R"(\{([a-z0-9_]+)\})");
  std::set<std::string> names;
  // A default-constructed iterator marks the end of the matches.
  for (auto it = std::sregex_iterator(text.begin(), text.end(), placeholder); it != std::sregex_iterator();
       ++it) {
    names.insert((*it)[1].str());
  }
  return names;
}

bool ends_with(std::string_view text, std::string_view suffix) {
  // The size is compared first, because for a text shorter than the suffix the subtraction would
  // wrap around and substr would throw.
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

std::size_t language_index(const std::string& code) {
  for (std::size_t i = 0; i < kLanguages.size(); ++i) {
    if (kLanguages[i] == code) {
      return i;
    }
  }
  // The size stands for "not found", so the caller must check the result before using it as an
  // index.
  return kLanguages.size();
}

TEST(LocaleTables, EnglishIsEmbeddedAndEveryDocumentIsWellFormed) {
  const auto& docs = documents();
  // The next check and the loop need at least one document, so an empty list ends the test here.
  ASSERT_FALSE(docs.empty());
  ASSERT_EQ(docs.front().code, "en");
  for (const auto& doc : docs) {
    SCOPED_TRACE(doc.code);
    // The message is evaluated when the check fails, so front() is not called on an empty list.
    EXPECT_TRUE(doc.problems.empty()) << doc.problems.front();
    // Each line holds one entry, so the line walk sees exactly what the reader sees.
    EXPECT_EQ(doc.entries.size(), doc.texts.size());
    for (const auto& e : doc.entries) {
      EXPECT_FALSE(e.text.empty()) << e.key;
    }
  }
}

TEST(LocaleTables, SectionsAndKeyCountsAreTheListedOnes) {
  for (const auto& doc : documents()) {
    SCOPED_TRACE(doc.code);
    // The loop below indexes the sections by the rows of kSections, so the lengths must agree
    // first.
    ASSERT_EQ(doc.sections.size(), std::size(kSections));
    std::map<std::string, std::size_t> per_section;
    for (const auto& e : doc.entries) {
      // Cuts at the last dot, so that a key of "sources.field" is counted there and not under
      // "sources".
      per_section[e.key.substr(0, e.key.rfind('.'))]++;
    }
    std::size_t total = 0;
    for (std::size_t i = 0; i < std::size(kSections); ++i) {
      EXPECT_EQ(doc.sections[i], kSections[i].name);
      // A section without entries has no item in the map; the lookup then gives 0, which shows up
      // as a wrong count.
      EXPECT_EQ(per_section[std::string(kSections[i].name)], kSections[i].keys) << kSections[i].name;
      total += kSections[i].keys;
    }
    // Checks the list above against itself. When a key is added, its section's count and both
    // totals must change together.
    EXPECT_EQ(total, 1960u);
    EXPECT_EQ(doc.entries.size(), 1960u);
  }
}

TEST(LocaleTables, KeysComeInTheSameOrderAsInEnglish) {
  const auto& en = english();
  for (const auto& doc : documents()) {
    SCOPED_TRACE(doc.code);
    EXPECT_EQ(doc.sections, en.sections);
    // Equal lengths are required before entries are compared by position.
    ASSERT_EQ(doc.entries.size(), en.entries.size());
    for (std::size_t i = 0; i < doc.entries.size(); ++i) {
      // Stops at the first difference, because one missing key shifts those after it and would
      // report them as well.
      ASSERT_EQ(doc.entries[i].key, en.entries[i].key) << "at entry " << i;
    }
  }
}

TEST(LocaleTables, EveryKeyUsesTheSamePlaceholdersAsEnglish) {
  const auto& en = english();
  for (const auto& doc : documents()) {
    SCOPED_TRACE(doc.code);
    for (const auto& [key, text] : doc.texts) {
      auto base = en.texts.find(key);
      // Must stop the test, since the English text is read through this iterator next.
      ASSERT_NE(base, en.texts.end()) << key;
      EXPECT_EQ(placeholders(text), placeholders(base->second)) << key << ": " << text;
      // A stray brace is almost always a mistyped placeholder.
      std::string stripped = std::regex_replace(text, std::regex(R"(\{[a-z0-9_]+\})"), "");
      EXPECT_EQ(stripped.find_first_of("{}"), std::string::npos) << key << ": " << text;
    }
  }
}

TEST(LocaleTables, PluralTriplesAreCompleteAndOnlyPolishDistinguishesFew) {
  for (const auto& doc : documents()) {
    SCOPED_TRACE(doc.code);
    std::vector<std::string> bases;
    for (std::size_t i = 0; i < doc.entries.size(); ++i) {
      const std::string& key = doc.entries[i].key;
      if (!ends_with(key, "_one")) {
        continue;
      }
      // Four is the length of "_one".
      std::string base = key.substr(0, key.size() - 4);
      bases.push_back(base);
      // Keeps the two look-ahead reads below inside the list when a "_one" key stands near its
      // end.
      ASSERT_LT(i + 2, doc.entries.size()) << base;
      EXPECT_EQ(doc.entries[i + 1].key, base + "_few");
      EXPECT_EQ(doc.entries[i + 2].key, base + "_many");
      if (doc.code != "pl") {
        // These languages have one plural form here, so both keys must carry the same text. Polish
        // may differ and is not compared.
        EXPECT_EQ(doc.entries[i + 1].text, doc.entries[i + 2].text) << base;
      }
    }
    ASSERT_EQ(bases.size(), std::size(kPluralBases));
    for (std::size_t i = 0; i < bases.size(); ++i) {
      // The order counts as well: the bases must come as listed in kPluralBases.
      EXPECT_EQ(bases[i], kPluralBases[i]);
    }
    // Every _few belongs to a triple; _many may stand alone as an ordinary key.
    std::size_t few = 0;
    for (const auto& e : doc.entries) {
      few += ends_with(e.key, "_few") ? 1 : 0;
    }
    // The loop above found a "_few" after every base, so an equal count means that no other "_few"
    // key exists.
    EXPECT_EQ(few, std::size(kPluralBases));
    // This key ends like a plural form but is an ordinary text, and it must not gain a "_one"
    // partner.
    EXPECT_EQ(doc.texts.count("status.note_write_failed_many"), 1u);
    EXPECT_EQ(doc.texts.count("status.note_write_failed_one"), 0u);
  }
}

TEST(LocaleTables, DateAndMonthTextsAreExactlyTheParserWords) {
  for (const auto& doc : documents()) {
    SCOPED_TRACE(doc.code);
    // Looked up by code, since a missing language would shift the positions in documents().
    std::size_t lang = language_index(doc.code);
    ASSERT_LT(lang, kLanguages.size());
    for (const auto& fixed : kFixedTexts) {
      auto found = doc.texts.find(std::string(fixed.key));
      ASSERT_NE(found, doc.texts.end()) << fixed.key;
      // The whole text must match, including the order of the alternatives. For German, index 2,
      // "date.about" must be "um|ca.|circa|etwa|~".
      EXPECT_EQ(found->second, fixed.texts[lang]) << fixed.key;
    }
  }
}

TEST(LocaleTables, TranslationsAreNotLeftInEnglish) {
  // Short labels may legitimately match English (names of programs, "Import",
  // "Stop"); a long sentence copied over untranslated may not. The portal list
  // is made of proper names only.
  const std::set<std::string> names_only = {"capture.portals"};
  const auto& en = english();
  for (const auto& doc : documents()) {
    // English is the reference here and would equal itself.
    if (doc.code == "en") {
      continue;
    }
    SCOPED_TRACE(doc.code);
    for (const auto& [key, text] : doc.texts) {
      // Throws when English lacks the key, which also fails the test.
      const std::string& base = en.texts.at(key);
      // The limit applies to the English text and counts bytes, not characters. Shorter texts are
      // not compared at all.
      if (base.size() >= 40 && names_only.count(key) == 0) {
        EXPECT_NE(text, base) << key;
      }
    }
  }
}

}  // namespace

}  // namespace locale_tables_test
