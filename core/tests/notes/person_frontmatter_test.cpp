/*
 * Checks how the YAML front matter of a person note is read into a record, and how that record
 * becomes a person with events, citations and family links. YAML text goes through
 * read_person_front_matter, which gives either a filled record or an error message;
 * person_from_front_matter then takes the record by move, with the note body as a second argument.
 * The reader tests pin what is refused, what is quietly dropped and what is kept as a custom
 * field, while the build tests pin the defaults and fallbacks applied afterwards. The tests share
 * no state, since each one writes its own YAML, partly through the small generators at the top.
 */
#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "notes/person_build.hpp"
#include "notes/person_frontmatter.hpp"

namespace person_frontmatter_test {

namespace {

using namespace corvane;

// Gives a valid block whose depth is exactly `levels`, counting the top mapping as the first
// level. The loops therefore start at 1: nested(3) writes `k: [[]]`, two lists inside the mapping.
std::string nested(int levels) {
  std::string s = "gedcom_id: x\nk: ";
  for (int i = 1; i < levels; ++i) s += "[";
  for (int i = 1; i < levels; ++i) s += "]";
  return s + "\n";
}

// Builds a short text that grows ninefold with each key when its aliases are expanded: `a` holds 9
// items, `b` stands for 81, and `i`, the ninth key, for 9^9 = 387,420,489. A reader that expands
// aliases without a limit would run out of time or memory on it.
std::string alias_bomb() {
  std::string s = "gedcom_id: x\na: &a [x, x, x, x, x, x, x, x, x]\n";
  char prev = 'a';
  for (char c = 'b'; c <= 'i'; ++c) {
    std::string items;
    // The separator is left out before the first item, so `b` becomes `b: &b [*a, *a, ...]` with
    // nine aliases.
    for (int i = 0; i < 9; ++i) items += fmt::format("{}*{}", i ? ", " : "", prev);
    s += fmt::format("{}: &{} [{}]\n", c, c, items);
    prev = c;
  }
  return s;
}

// A mapping of `count` keys k00, k01... then k03 again, each line indented
// by `indent`.
std::string keys_then_repeat(int count, std::string_view indent) {
  // The closing k03 is a duplicate only when `count` is at least 4, as k03 is the fourth key
  // written. The two-digit names keep each line in the same form for counts up to 100.
  std::string s;
  for (int i = 0; i < count; ++i) s += fmt::format("{}k{:02}: {}\n", indent, i, i);
  return s + fmt::format("{}k03: again\n", indent);
}

// Pins the wording and the position of each refusal. Lines and columns count from 1 within the
// block, and an error inside a list carries a path such as `marriages[0].spouse`.
TEST(PersonFrontmatterRead, MalformedNotesGiveExactErrors) {
  struct Case {
    std::string block;
    std::string error;
  };
  const Case cases[] = {
      {"", "missing field `gedcom_id`"},
      {"# only a comment\n", "missing field `gedcom_id`"},
      {"---\n", "missing field `gedcom_id`"},
      {"{}\n", "missing field `gedcom_id`"},
      {"~\n", "invalid type: unit value, expected struct PersonFrontmatter"},
      {"''\n", "invalid type: string \"\", expected struct PersonFrontmatter"},
      {"- a\n", "invalid type: sequence, expected struct PersonFrontmatter"},
      {"gedcom_id: a\n---\ngedcom_id: b\n",
       "deserializing from YAML containing more than one document is not supported"},
      {"gedcom_id: a\nborn: 1\nbirth_date: 2\n", "duplicate field `born`"},
      {"gedcom_id: a\nborn: ~\nborn: 2\n", "duplicate field `born`"},
      {"id: a\ngedcom_id: b\n", "duplicate field `gedcom_id`"},
      {"sex: x\nsex: y\n", "duplicate field `sex`"},
      {"Gedcom_id: a\n", "missing field `gedcom_id`"},
      {"gedcom_id: a\nborn_agency: x\nborn_agency: y\n", "duplicate field `born_agency`"},
      {"gedcom_id: a\nbirth_place: x\nborn_place: y\n", "duplicate field `birthplace`"},
      {"gedcom_id: a\ndeath_place: x\ndeathplace: y\n", "duplicate field `deathplace`"},
      {"gedcom_id: a\ndied_address: [x]\n", "died_address: invalid type: sequence, expected a string at line 2 column 15"},
      {"gedcom_id: a\nborn_cause: {a: 1}\n", "born_cause: invalid type: map, expected a string at line 2 column 13"},
      {"gedcom_id: a\nparents:\n",
       "parents: data did not match any variant of untagged enum Repr at line 2 column 9"},
      {"gedcom_id: a\nparents: 5\n", "parents: data did not match any variant of untagged enum Repr at line 2 column 10"},
      {"gedcom_id: a\nparents: [a, [b]]\n",
       "parents: data did not match any variant of untagged enum Repr at line 2 column 10"},
      {"gedcom_id: a\ndeceased: yes\n", "deceased: invalid type: string \"yes\", expected a boolean at line 2 column 11"},
      {"gedcom_id: a\ndeceased: 1\n", "deceased: invalid type: integer `1`, expected a boolean at line 2 column 11"},
      {"gedcom_id: a\ntags: word\n", "tags: invalid type: string \"word\", expected a sequence at line 2 column 7"},
      {"gedcom_id: [a]\n", "gedcom_id: invalid type: sequence, expected a string at line 1 column 12"},
      {"gedcom_id: a\nmarriages: '[[X]]'\n",
       "marriages: invalid type: string \"[[X]]\", expected a sequence at line 2 column 12"},
      {"gedcom_id: a\nmarriages:\n- ~\n", "marriages[0]: invalid type: unit value, expected struct MarriageFm at line 3 column 3"},
      {"gedcom_id: a\nmarriages:\n- spouse: [x]\n",
       "marriages[0].spouse: invalid type: sequence, expected a string at line 3 column 11"},
      {"gedcom_id: a\nmarriages:\n- married: 1\n  married: 2\n", "marriages[0]: duplicate field `married` at line 3 column 3"},
      {"gedcom_id: a\nphoto_tags:\n-\n", "photo_tags[0]: missing field `photo`"},
      {"gedcom_id: a\nphoto_tags:\n- photo: p\n  x: 1\n  y: 1\n  h: 1\n", "photo_tags[0]: missing field `w` at line 3 column 3"},
      {"gedcom_id: a\nphoto_tags:\n- photo: p\n  x: 1\n  x: 2\n", "photo_tags[0]: duplicate field `x` at line 3 column 3"},
      {"gedcom_id: a\nphoto_tags:\n- {photo: p, x: '1', y: 1, w: 1, h: 1}\n",
       "photo_tags[0].x: invalid type: string \"1\", expected f32 at line 3 column 17"},
      {"gedcom_id: a\nevents:\n- kind: a\n  kind: b\n", "events: duplicate entry with key \"kind\" at line 4 column 3"},
      {"gedcom_id: a\nextra: !local x\n", "extra: untagged and internally tagged enums do not support enum input at line 2 column 8"},
      {"gedcom_id: a\nextra: [1, !local x]\n",
       "extra: untagged and internally tagged enums do not support enum input at line 2 column 12"},
      {"gedcom_id: a\nextra:\n  k: 1\n  k: 2\n", "duplicate entry with key \"k\" at line 4 column 3"},
      // Past the keys a mapping keeps in place (16), and within them.
      {"gedcom_id: a\nextra:\n" + keys_then_repeat(20, "  "), "duplicate entry with key \"k03\" at line 23 column 3"},
      {"gedcom_id: a\nextra:\n" + keys_then_repeat(15, "  "), "duplicate entry with key \"k03\" at line 18 column 3"},
      {"gedcom_id: a\nevents:\n- kind: a\n" + keys_then_repeat(20, "  "),
       "events: duplicate entry with key \"k03\" at line 24 column 3"},
      {"gedcom_id: a\nparents: *nowhere\n", "unknown anchor at line 2 column 10"},
      {nested(129), "k: recursion limit exceeded"},
      {alias_bomb(), "f: repetition limit exceeded"},
  };
  for (const auto& c : cases) {
    auto fm = read_person_front_matter(c.block);
    // Stops the test here, because the next line reads the error, which exists only when reading
    // failed.
    ASSERT_FALSE(fm.has_value()) << c.block;
    // Only the start of the message is compared, so a case may leave out a trailing position. A
    // message shorter than the expected text still fails, since substr then gives back the whole
    // shorter message.
    EXPECT_EQ(fm.error().message.substr(0, c.error.size()), c.error) << c.block << "\n-> " << fm.error().message;
  }
  // The other side of the depth limit: 128 levels are read, while the table above has 129 refused.
  EXPECT_TRUE(read_person_front_matter(nested(128)).has_value());
}

// The match is exact: a different case, a trailing space or a mere prefix gives nullopt, and so
// does the empty key. Older spellings map to the main name, but not by a general pattern:
// `death_date` is known and `death_note` is not.
TEST(PersonFrontmatterRead, KeysAndTheirOlderSpellings) {
  const std::pair<std::string_view, std::optional<std::string_view>> cases[] = {
      {"gedcom_id", "gedcom_id"},      {"id", "gedcom_id"},
      {"born", "born"},                {"birth_date", "born"},
      {"birthplace", "birthplace"},    {"born_place", "birthplace"},
      {"birth_place", "birthplace"},   {"died", "died"},
      {"death_date", "died"},          {"deathplace", "deathplace"},
      {"died_place", "deathplace"},    {"death_place", "deathplace"},
      {"born_note", "born_note"},      {"died_note", "died_note"},
      {"born_cause", "born_cause"},    {"died_cause", "died_cause"},
      {"born_age", "born_age"},        {"died_age", "died_age"},
      {"born_agency", "born_agency"},  {"died_agency", "died_agency"},
      {"born_address", "born_address"}, {"died_address", "died_address"},
      {"adoptive_parents", "adoptive_parents"}, {"died_no_evidence", "died_no_evidence"},
      {"sex", "sex"},                  {"tags", "tags"},
      {"type", std::nullopt},          {"", std::nullopt},
      {"agency", std::nullopt},        {"note", std::nullopt},
      {"born_", std::nullopt},         {"born_agencyx", std::nullopt},
      {"Born_note", std::nullopt},     {"birth", std::nullopt},
      {"tags ", std::nullopt},         {"death_note", std::nullopt},
      {"x", std::nullopt},
  };
  for (const auto& [key, main] : cases) EXPECT_EQ(match_person_front_matter_key(key), main) << key;
}

// Each birth and death text key lands in the record's field of that name.
TEST(PersonFrontmatterRead, BirthAndDeathTextsLandInTheirOwnFields) {
  auto fm = read_person_front_matter(
      "gedcom_id: '@I1@'\nborn_note: n1\nborn_cause: c1\nborn_age: a1\nborn_agency: g1\nborn_address: d1\n"
      "died_note: n2\ndied_cause: c2\ndied_age: a2\ndied_agency: g2\ndied_address: d2\n");
  ASSERT_TRUE(fm.has_value()) << fm.error().message;
  // The pairs hold references into `fm`, so the record must stay alive and unmoved until the loop
  // ends. Each value is different, so two swapped fields would show up.
  const std::pair<const std::optional<std::string>&, std::string_view> cases[] = {
      {fm->born_note, "n1"},   {fm->born_cause, "c1"}, {fm->born_age, "a1"}, {fm->born_agency, "g1"},
      {fm->born_address, "d1"}, {fm->died_note, "n2"},  {fm->died_cause, "c2"}, {fm->died_age, "a2"},
      {fm->died_agency, "g2"},  {fm->died_address, "d2"},
  };
  for (const auto& [field, want] : cases) EXPECT_EQ(field, std::optional<std::string>(want));
}

// Covers values that are accepted although their shape is unusual. A null leaves `given` unset,
// yet `sex: ~` is read as the text "~".
TEST(PersonFrontmatterRead, LenientListsAndValueShapes) {
  auto fm = read_person_front_matter(
      "id: \"@I7@\"\n"
      "given: ~\n"
      "nickname: '~'\n"
      "sex: ~\n"
      "relations: ~\n"
      "events:\n- {kind: birth, date: 1850}\n- text\n- 3\n- ~\n- kind: death\n"
      "parents: '[[Person A]]'\n"
      "adoptive_parents: [[Person A]]\n"
      "step_parents: []\n"
      "tags: [1850, true]\n"
      "<<: merge\n");
  ASSERT_TRUE(fm) << fm.error().message;
  EXPECT_EQ(fm->gedcom_id, "@I7@");
  EXPECT_FALSE(fm->given);
  EXPECT_EQ(fm->nickname, "~");
  EXPECT_EQ(fm->sex, "~");
  EXPECT_TRUE(fm->relations.empty());
  // Five items go in and two come out: the text, the number and the null are skipped without an
  // error, and the two mappings keep their order.
  ASSERT_EQ(fm->events.size(), 2u);
  EXPECT_EQ(fm->events[0].date, "1850");
  EXPECT_EQ(fm->events[1].kind, "death");
  // Quotes decide the result. The quoted link is a string and keeps its brackets, while the
  // unquoted one is a YAML list inside a list, so the brackets vanish and one group with one name
  // is left.
  EXPECT_EQ(fm->parents, (LinkGroups{{"[[Person A]]"}}));
  EXPECT_EQ(fm->adoptive_parents, (LinkGroups{{"Person A"}}));
  EXPECT_TRUE(fm->step_parents.empty());
  EXPECT_EQ(fm->tags, (std::vector<std::string>{"1850", "true"}));
  // `<<` is treated as an ordinary unknown key here, not as a YAML merge.
  EXPECT_TRUE(fm->custom_fields.contains("<<"));
}

// Shows how the fields of a list entry are cleaned. Text is trimmed, text that is blank after
// trimming counts as absent, and a known key with a value of the wrong type can end up among the
// custom fields.
TEST(PersonFrontmatterRead, EntryFieldsAndCustomKeys) {
  auto fm = read_person_front_matter(
      "gedcom_id: a\n"
      "events:\n"
      "- kind: ' birth '\n"
      "  type: '  '\n"
      "  with: [text, 12, true, ~, [x]]\n"
      "  highlight: 'true'\n"
      "  zeta: 1\n"
      "  alpha: 2\n"
      "  Beta: 3\n"
      "  12: dropped\n"
      "sources:\n- '  S12  '\n- ''\n- ~\n- [x]\n- {source: '', id: S12, page: 1.50}\n"
      "relations:\n- {kind: godparent, person: '[[X]]', type: old, extra: 1}\n");
  ASSERT_TRUE(fm) << fm.error().message;
  const auto& ev = fm->events.at(0);
  EXPECT_EQ(ev.kind, "birth");
  EXPECT_FALSE(ev.type);
  // Numbers and booleans become text, while the null and the inner list are left out.
  EXPECT_EQ(ev.with, (std::vector<std::string>{"text", "12", "true"}));
  // The quoted 'true' is a string and not a boolean, so the field stays unset and the key turns up
  // in the custom keys below.
  EXPECT_FALSE(ev.highlight);
  std::vector<std::string> keys;
  for (const auto& [k, v] : ev.custom_fields) keys.push_back(k);
  // Compared without sorting, so this also pins the iteration order: by character code, with the
  // capital in "Beta" ahead of the lowercase names. The key 12 is missing because it is not a
  // string.
  EXPECT_EQ(keys, (std::vector<std::string>{"Beta", "alpha", "highlight", "zeta"}));
  // The blank text, the null and the list are dropped. In the last item the empty `source` gives
  // way to `id`, so both remaining citations name S12.
  ASSERT_EQ(fm->sources.size(), 2u);
  EXPECT_EQ(fm->sources[0].source, "S12");
  EXPECT_EQ(fm->sources[1].source, "S12");
  // The unquoted 1.50 is read as a number, so its trailing zero is lost when it is turned into
  // text.
  EXPECT_EQ(fm->sources[1].page, "1.5");
  ASSERT_EQ(fm->relations.size(), 1u);
  EXPECT_EQ(fm->relations[0].custom_fields.size(), 1u);
}

// The known keys of an entry are told apart from its custom keys in one
// pass over its first 64 keys; keys past them, and mappings with an alias
// as a key, are looked up one by one. Every way gives the same entry.
TEST(PersonFrontmatterRead, EntryCustomKeysWhereverTheyStand) {
  struct Case {
    int filler;      // custom keys before the last known ones
    bool alias_key;  // a custom key written as an alias
  };
  // The count of 62 puts the known keys on both sides of the 64-key mark. In the citation,
  // `source` and 62 custom keys come first, so `date` is key 64 and `page` is key 66; in the
  // event, `kind` and `sources` come first, so `date` is already key 65. With 70, `date` lies past
  // the mark in both, and with 0 or 3 every key lies before it.
  for (const Case c : {Case{0, false}, Case{3, false}, Case{62, false}, Case{70, false}, Case{3, true},
                       Case{70, true}}) {
    SCOPED_TRACE(fmt::format("{} custom keys first, alias key {}", c.filler, c.alias_key));
    // The same keys close a citation and its event: `page` is a custom key
    // of the event only.
    std::string keys;
    std::vector<std::string> event_custom;
    for (int i = 0; i < c.filler; ++i) {
      keys += fmt::format("c{:02}: {}\n", i, i);
      event_custom.push_back(fmt::format("c{:02}", i));
    }
    // The date has spaces around it so that trimming is checked on each lookup path. `Page`
    // differs from the known key in case only and must stay custom in both entries.
    keys += "date: ' 1850 '\nzz: last\npage: 7\nPage: 8\n";
    event_custom.insert(event_custom.end(), {"Page", "page", "zz"});
    if (c.alias_key) {
      // The space before the colon is needed, as otherwise the colon could be read as part of the
      // alias name. The key resolves to the text "anchored", which is the name expected in the
      // lists.
      keys += "*k : by alias\n";
      event_custom.push_back("anchored");
    }
    // Copied before `page` is removed, as that key is known to a citation but custom to an event.
    // Both lists are then sorted because custom fields are iterated in key order.
    std::vector<std::string> cite_custom = event_custom;
    std::erase(cite_custom, "page");
    std::sort(event_custom.begin(), event_custom.end());
    std::sort(cite_custom.begin(), cite_custom.end());
    // Puts `indent` in front of each line of `keys`. Every line must end in a newline: without
    // one, find gives npos, and npos + 1 wraps to 0, which would start the loop over.
    auto indented = [&](std::string_view indent) {
      std::string out;
      for (std::size_t pos = 0; pos < keys.size();) {
        std::size_t nl = keys.find('\n', pos);
        out += fmt::format("{}{}\n", indent, keys.substr(pos, nl - pos));
        pos = nl + 1;
      }
      return out;
    };
    // The anchor has to come before the alias that uses it. The citation's keys are written first
    // at four spaces; going back to two spaces closes the citation, and the same keys then
    // continue the event.
    std::string block = "gedcom_id: a\nanchor: &k anchored\nevents:\n- kind: birth\n  sources:\n  - source: S1\n" +
                        indented("    ") + indented("  ");
    auto fm = read_person_front_matter(block);
    ASSERT_TRUE(fm) << fm.error().message;
    ASSERT_EQ(fm->events.size(), 1u);
    const auto& ev = fm->events[0];
    EXPECT_EQ(ev.kind, "birth");
    EXPECT_EQ(ev.date, "1850");
    ASSERT_EQ(ev.sources.size(), 1u);
    const auto& cite = ev.sources[0];
    EXPECT_EQ(cite.source, "S1");
    EXPECT_EQ(cite.date, "1850");
    EXPECT_EQ(cite.page, "7");
    auto keys_of = [](const CustomFields& fields) {
      std::vector<std::string> out;
      for (const auto& [k, v] : fields) out.push_back(k);
      return out;
    };
    EXPECT_EQ(keys_of(cite.custom_fields), cite_custom);
    EXPECT_EQ(keys_of(ev.custom_fields), event_custom);
    if (c.alias_key) {
      EXPECT_EQ(ev.custom_fields.at("anchored"), YamlValue::string("by alias"));
    }
  }
}

// Follows the names, the sex and the birth and death keys into the finished person, with emphasis
// on which keys are enough to create an event.
TEST(PersonBuild, NamesSexAndLifeEvents) {
  auto build = [](const std::string& block) {
    auto fm = read_person_front_matter("gedcom_id: '@I1@'\n" + block);
    EXPECT_TRUE(fm) << (fm ? "" : fm.error().message);
    return person_from_front_matter(std::move(*fm), std::nullopt).first;
  };
  // Without a married name, the surname forms the full name and is stored as the maiden name,
  // leaving `surname` unset. A married name replaces it in the full name, so Ash and Elm give "Ada
  // Elm" with maiden name Ash, and an explicit maiden name wins over both.
  auto p = build("given: Ada\nsurname: Ash\n");
  EXPECT_EQ(p.name.full, "Ada Ash");
  EXPECT_FALSE(p.name.surname);
  EXPECT_EQ(p.name.maiden, "Ash");
  p = build("given: Ada\nsurname: Ash\nmarried_name: Elm\n");
  EXPECT_EQ(p.name.full, "Ada Elm");
  EXPECT_EQ(p.name.maiden, "Ash");
  p = build("given: Ada\nsurname: Ash\nmarried_name: Elm\nmaiden_name: Oak\n");
  EXPECT_EQ(p.name.maiden, "Oak");
  // The value is matched with its case: "Male" becomes Unknown instead of raising an error.
  EXPECT_EQ(build("sex: Male\n").sex, Sex::Unknown);
  EXPECT_EQ(build("sex: female\n").sex, Sex::Female);

  // A key that is present but empty still creates a birth, with an empty date. That differs from a
  // birth made by its place alone, whose date is unset.
  p = build("born: ''\n");
  ASSERT_TRUE(p.birth);
  EXPECT_EQ(p.birth->date, "");
  p = build("birthplace: Kraków\n");
  ASSERT_TRUE(p.birth && p.birth->place);
  EXPECT_FALSE(p.birth->date);
  p = build("deceased: true\n");
  ASSERT_TRUE(p.death);
  Event empty_death;
  empty_death.kind = EventKind::Death;
  // Compares the whole event, so `deceased` alone must add nothing beyond the kind.
  EXPECT_EQ(*p.death, empty_death);
  p = build("born_highlight: true\n");
  ASSERT_TRUE(p.birth);
  EXPECT_TRUE(p.birth->highlight);
  // The two highlights behave differently: `born_highlight` alone creates a birth, but
  // `died_highlight` alone creates no death and is kept as a custom field.
  p = build("died_highlight: true\n");
  EXPECT_FALSE(p.death);
  EXPECT_EQ(p.custom_fields.at("died_highlight"), YamlValue::boolean(true));
  // This key creates no birth by itself. Its value moves to the custom fields, and the bare word
  // comes out there as a mapping.
  p = build("born_no_evidence: destroyed\n");
  EXPECT_FALSE(p.birth);
  EXPECT_TRUE(p.custom_fields.at("born_no_evidence").as_mapping());
  // With a birth present the value is attached to it, and the spaces around both texts do no harm.
  p = build("born: 1850\nborn_no_evidence: {reason: ' not_kept ', note: ' x '}\n");
  ASSERT_TRUE(p.birth && p.birth->no_evidence);
  EXPECT_EQ(p.birth->no_evidence->note, "x");
  p = build("born_no_evidence: {reason: destroyed, extra: 1}\n");
  EXPECT_TRUE(p.custom_fields.contains("born_no_evidence"));
  p = build("occupation: '   '\ntype: person\n");
  EXPECT_TRUE(p.attributes.empty());
  // `type` is swallowed at person level, although the key matcher does not list it as a known
  // field.
  EXPECT_FALSE(p.custom_fields.contains("type"));
}

// Checks that the overload taking a parsed document and the one taking text agree, on success and
// on failure alike. The blocks with a repeated id, a missing id and a repeated key inside `extra`
// cover the failures.
TEST(PersonFrontmatterRead, FromADocumentAsFromItsBlock) {
  const std::string blocks[] = {
      "gedcom_id: a\ngiven: ' Ada '\naliases: [x, ' y ', 1, ~]\nparents: ['[[A]]', '[[B]]']\n",
      "gedcom_id: a\nparents: [[a, b], []]\nstep_parents: x\nfoster_parents: [x, [y]]\n",
      "gedcom_id: a\ngedcom_id: b\n",
      "given: x\n",
      "gedcom_id: a\nmarriages:\n- spouse: b\n  events: [{kind: marriage, date: 1900}]\n  sources: [S1]\n",
      "gedcom_id: a\nevents:\n- &e {kind: birth}\n- *e\nextra: {k: 1, k: 2}\n",
  };
  for (const auto& block : blocks) {
    auto document = yaml::parse_document(block);
    ASSERT_TRUE(document) << block;
    auto from_document = read_person_front_matter(*document);
    auto from_block = read_person_front_matter(block);
    // Once both results are known to agree, testing one of them is enough to decide how to read
    // both.
    ASSERT_EQ(from_document.has_value(), from_block.has_value()) << block;
    if (!from_block) {
      EXPECT_EQ(from_document.error().message, from_block.error().message) << block;
      continue;
    }
    // The person and links built both ways, and in place, are the same.
    auto [person, links] = person_from_front_matter(std::move(*from_block), std::string("b"));
    // Each build consumes its own reading, since both overloads are handed a moved record. One
    // returns a pair and the other fills the objects passed in, so this run also compares those
    // two ways.
    Person in_place;
    PersonNoteLinks links_in_place;
    person_from_front_matter(std::move(*from_document), std::string("b"), in_place, links_in_place);
    EXPECT_EQ(in_place, person) << block;
    EXPECT_EQ(links_in_place.parents, links.parents) << block;
    EXPECT_EQ(links_in_place.step_parents, links.step_parents) << block;
    EXPECT_EQ(links_in_place.foster_parents, links.foster_parents) << block;
    EXPECT_EQ(links_in_place.marriages, links.marriages) << block;
  }
}

// A link group is one list of names, and the accepted shapes are a single string, a flat list, a
// list of lists, and the extra nesting that unquoted links produce.
TEST(PersonFrontmatterRead, LinkGroupsOfEveryShape) {
  // `value` may contain a newline and so add further keys, as the `step_parents: *p` case does. A
  // failed read is recorded and gives an empty result, so the remaining cases still run.
  auto groups = [](const std::string& value) {
    auto fm = read_person_front_matter("gedcom_id: a\nparents: " + value + "\n");
    EXPECT_TRUE(fm) << value;
    return fm ? fm->parents : LinkGroups{};
  };
  EXPECT_EQ(groups("'[[A]]'"), (LinkGroups{{"[[A]]"}}));
  // A flat list of strings is one group, whereas each inner list in the next case is a group of
  // its own, empty ones included.
  EXPECT_EQ(groups("[a, 'b']"), (LinkGroups{{"a", "b"}}));
  EXPECT_EQ(groups("[[a], [b, c], []]"), (LinkGroups{{"a"}, {"b", "c"}, {}}));
  // No groups at all, as opposed to the next case, which is one group without names.
  EXPECT_EQ(groups("[]"), LinkGroups{});
  EXPECT_EQ(groups("[[]]"), (LinkGroups{{}}));
  // This hexadecimal number is kept as the text that was written, while plain 1 and the decimal
  // 18446744073709551616 are among the refused values below.
  EXPECT_EQ(groups("0xFFFFFFFFFFFFFFFF"), (LinkGroups{{"0xFFFFFFFFFFFFFFFF"}}));
  EXPECT_EQ(groups("[!!str 1, a]"), (LinkGroups{{"1", "a"}}));
  EXPECT_EQ(groups("&p [a, b]\nstep_parents: *p"), (LinkGroups{{"a", "b"}}));
  // Unquoted links as the items of a block list: one group each.
  EXPECT_EQ(groups("\n- [[A]]\n- [[B]]"), (LinkGroups{{"A"}, {"B"}}));
  EXPECT_EQ(groups("\n  - [[A|Anna]]"), (LinkGroups{{"A|Anna"}}));
  // The extra layer is removed when every item is a list holding exactly one list. Mixing such
  // items with `[B]` or a quoted link, or putting two lists in one item, is refused below.
  EXPECT_EQ(groups("[[[a]], [[b, c]], [[]]]"), (LinkGroups{{"a"}, {"b", "c"}, {}}));
  EXPECT_EQ(groups("\n- &a [[A]]\n- *a"), (LinkGroups{{"A"}, {"A"}}));
  // Strings and lists may not be mixed at one level, numbers are not names, and a local tag such
  // as `!x` is refused on a list or on an item.
  for (std::string bad : {"1", "[1]", "[a, [b]]", "[[a, 1]]", "[{a: 1}]", "~", "!x [a]", "[!x a]",
                          "18446744073709551616", "\n- [[A]]\n- '[[B]]'", "\n- [[A]]\n- [B]", "\n- [[A], [B]]",
                          "\n- [[A, 1]]", "[!x [a]]"}) {
    auto fm = read_person_front_matter("gedcom_id: a\nparents: " + bad + "\n");
    ASSERT_FALSE(fm) << bad;
    EXPECT_TRUE(fm.error().message.starts_with("parents: data did not match any variant of untagged enum Repr"))
        << bad << ": " << fm.error().message;
  }
}

// Takes one note through reading and building to show which entries survive and how links are
// split into target and display text.
TEST(PersonBuild, EventsCitationsAndRelations) {
  auto fm = read_person_front_matter(
      "gedcom_id: a\n"
      "events:\n"
      "- {type: x, date: '1900'}\n"
      "- {kind: Birth}\n"
      "- {kind: birth, type: home birth}\n"
      "- {kind: Christening, type: church}\n"
      "- {kind: marriage_banns}\n"
      "- kind: census\n  date: '  abt 1850 '\n  with: ['[[I1#h|a]]', '', '[[ ]]']\n  no_evidence: true\n"
      "  sources: [{page: 1}, {source: '[[S12|Parish register]]', certainty: ' 2 '}]\n"
      "relations:\n- {kind: ' ', person: '[[X]]'}\n- {kind: witness, person: '[[ ]]'}\n- {kind: witness, person: '[[I2|Jan]]'}\n"
      "marriages:\n- spouse: a\nremarriages:\n- spouse: b\n");
  ASSERT_TRUE(fm) << fm.error().message;
  auto [p, links] = person_from_front_matter(std::move(*fm), std::string("body"));
  // Six entries give five events: the first has a type but no kind and is dropped, so index 0 is
  // the entry with kind `Birth`.
  ASSERT_EQ(p.events.size(), 5u);
  EXPECT_EQ(p.events[0].kind, EventKind::Other);
  // Kinds match with their case, so `Birth` becomes Other and its text is kept as the event type.
  // For `Christening` the kind text is kept in the same way, ahead of the given type `church`.
  EXPECT_EQ(p.events[0].event_type, "Birth");
  EXPECT_EQ(p.events[1].event_type, "home birth");
  EXPECT_EQ(p.events[2].event_type, "Christening");
  EXPECT_EQ(p.events[3].event_type, "marriage_banns");
  const Event& census = p.events[4];
  EXPECT_EQ(census.date, "abt 1850");
  // The heading and the display text are cut from `[[I1#h|a]]`, leaving I1; the empty text and the
  // blank link are dropped.
  EXPECT_EQ(census.participants, (std::vector<std::string>{"I1"}));
  EXPECT_FALSE(census.no_evidence);
  // A plain `true` does not fill the event's own field, but the value is kept as a custom field
  // and not lost.
  EXPECT_EQ(census.custom_fields.at("no_evidence"), YamlValue::boolean(true));
  // The citation that has a page but no source is dropped.
  ASSERT_EQ(census.sources.size(), 1u);
  EXPECT_EQ(census.sources[0].target, CitationTarget(SourceId{"S12"}));
  EXPECT_EQ(census.sources[0].display, "Parish register");
  EXPECT_EQ(census.sources[0].certainty, Certainty::Secondary);
  // A relation needs both a kind and a person that are not blank, so one of the three is left.
  ASSERT_EQ(p.relations.size(), 1u);
  EXPECT_EQ(p.relations[0].target, "I2");
  // Entries under `remarriages` are appended after those under `marriages`, so spouse b comes
  // second.
  ASSERT_EQ(links.marriages.size(), 2u);
  EXPECT_EQ(links.marriages[1].spouse, "b");
  EXPECT_EQ(p.notes, "body");
}

// Shows when a source text counts as an id and when it stays free text. The record is filled by
// hand, so the YAML reader plays no part.
TEST(PersonBuild, CitationTargets) {
  struct Case {
    std::string source;
    // nullopt means that no citation is made at all.
    std::optional<CitationTarget> target;
  };
  // An id is S followed by digits, or S_ followed by at least one more character, as in `S_old`;
  // surrounding @ signs are removed. `S`, `S_` and `S12a` stay text. The explicit std::string
  // selects the text alternative of the target.
  const Case cases[] = {
      {"S12", SourceId{"S12"}},
      {"@S12@", SourceId{"S12"}},
      {"S_old", SourceId{"S_old"}},
      {"S_", std::string("S_")},
      {"S", std::string("S")},
      {"S12a", std::string("S12a")},
      {"[[Parish register 1850|PR]]", std::string("[[Parish register 1850|PR]]")},
      {"[[ |x]]", std::nullopt},
  };
  for (const auto& c : cases) {
    CitationFm fm;
    fm.source = c.source;
    auto citation = citation_from_front_matter(fm);
    if (!c.target) {
      EXPECT_FALSE(citation) << c.source;
      continue;
    }
    ASSERT_TRUE(citation) << c.source;
    EXPECT_EQ(citation->target, *c.target) << c.source;
    // The link `[[Parish register 1850|PR]]` does not name an id, so it is kept whole as the
    // target and its "PR" is not split off as display text.
    EXPECT_FALSE(citation->display) << c.source;
  }
}

}  // namespace

}  // namespace person_frontmatter_test
