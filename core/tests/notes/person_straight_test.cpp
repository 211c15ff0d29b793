#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <fmt/format.h>

#include "notes/parallel_parse.hpp"
#include "notes/person_build.hpp"
#include "notes/person_frontmatter.hpp"
#include "notes/person_links.hpp"
#include "notes/person_straight.hpp"
#include "notes/reader.hpp"
#include "yaml/yaml.hpp"
#include "yaml/yaml_flat.hpp"

namespace person_straight_test {

namespace {

using namespace corvane;

std::array<LinkGroups, 4> unpacked(const PackedParentLinks& packed) {
  std::array<LinkGroups, 4> out;
  packed.unpack({&out[0], &out[1], &out[2], &out[3]});
  return out;
}

void expect_same_links(const RelationEntries& straight, const RelationEntries& full) {
  const RelationEntries::Converted* a = straight.converted();
  const RelationEntries::Converted* b = full.converted();
  EXPECT_EQ(a == nullptr, b == nullptr);
  if (!a || !b) return;
  EXPECT_EQ(unpacked(a->parents), unpacked(b->parents));
  EXPECT_EQ(a->parents.size(), b->parents.size());
  EXPECT_EQ(a->parent_unions, b->parent_unions);
  EXPECT_EQ(a->parent_union_details, b->parent_union_details);
  EXPECT_EQ(a->marriages.size(), b->marriages.size());
  for (std::size_t i = 0; i < std::min(a->marriages.size(), b->marriages.size()); ++i) {
    const WrittenUnion& x = a->marriages[i];
    const WrittenUnion& y = b->marriages[i];
    EXPECT_EQ(x.spouse, y.spouse);
    EXPECT_EQ(x.details.spouse, y.details.spouse);
    EXPECT_EQ(x.details.union_id, y.details.union_id);
    EXPECT_EQ(x.details.union_kind, y.details.union_kind);
    EXPECT_EQ(x.details.events, y.details.events);
    EXPECT_EQ(x.details.extras, y.details.extras);
  }
}

// Both readings of one front matter. The straight one, where it takes the
// note, must give what the full reading and the person's making give;
// where it does not, it must leave the person and links as they were.
// It reads the block reader's flat nodes where that reader reads the
// block, and libyaml's tree otherwise; over libyaml's tree it must read
// every block alike. The whole note, parsed as a load parses it, must
// give the same person.
struct Outcome {
  bool straight = false;  // the straight reader took it
  bool flat = false;      // from the block reader's flat nodes
};

Outcome compare_readings(const std::string& block) {
  Outcome out;
  SCOPED_TRACE(block);
  auto document = yaml::parse_document_with_libyaml(block);
  yaml::FlatDocument flat;
  out.flat = yaml::read_block_flat(block, flat);
  if (out.flat) {
    EXPECT_TRUE(document.has_value()) << "the block reader read what libyaml refuses";
  }
  if (!document) return out;
  Person straight_person;
  RelationEntries straight_links;
  out.straight = out.flat ? read_person_straight(flat, straight_person, straight_links)
                          : read_person_straight(*document, straight_person, straight_links);
  if (out.flat) {
    Person tree_person;
    RelationEntries tree_links;
    EXPECT_EQ(read_person_straight(*document, tree_person, tree_links), out.straight);
    EXPECT_EQ(tree_person, straight_person);
    expect_same_links(straight_links, tree_links);
  }
  if (!out.straight) {
    EXPECT_EQ(straight_person, Person());
    EXPECT_EQ(straight_links.converted(), nullptr);
    return out;
  }
  auto record = read_person_front_matter(*document);
  if (!record) {
    ADD_FAILURE() << "taken straight, but the full reading fails: " << record.error().message;
    return out;
  }
  const YamlValue* type = record->custom_fields.find("type") == record->custom_fields.end()
                              ? nullptr
                              : &record->custom_fields.find("type")->second;
  EXPECT_TRUE(type && type->as_string() && note_kind_from_type(*type->as_string()) == NoteKind::Person);
  EXPECT_EQ(record->custom_fields.size(), 1u);
  Person full_person;
  RelationEntries full_links;
  // The note's body, as a load trims it.
  person_from_front_matter(std::move(*record), "Body", full_person, full_links);
  straight_person.notes = "Body";
  EXPECT_EQ(straight_person, full_person);
  // Relations compare without their link texts: those too.
  EXPECT_EQ(straight_person.relations.size(), full_person.relations.size());
  expect_same_links(straight_links, full_links);

  PersonNoteOutcome note = parse_person_note_text("Persons/I1.md", "---\n" + block + "---\nBody\n");
  const auto* parsed = std::get_if<std::unique_ptr<ParsedPersonNote>>(&note);
  EXPECT_TRUE(parsed && *parsed) << "the whole note is not read as a person";
  if (parsed && *parsed) {
    EXPECT_EQ((*parsed)->person, full_person);
    EXPECT_EQ((*parsed)->stem, "I1");
    expect_same_links((*parsed)->links, full_links);
  }
  return out;
}

constexpr std::string_view kHead = "type: person\n";

// No flow list or mapping but "[]" and "{}", no tag, anchor or alias,
// outside single quotes.
bool block_form(std::string_view text) {
  std::string bare;
  bool quoted = false;
  for (char c : text) {
    if (c == '\'') quoted = !quoted;
    else if (!quoted) bare += c;
  }
  for (std::string_view empty : {"[]", "{}"})
    for (std::size_t at; (at = bare.find(empty)) != std::string::npos;) bare.erase(at, 2);
  return bare.find_first_of("[{!&*") == std::string::npos;
}

TEST(PersonStraight, TakesTheCommonFormsAsTheFullReadingDoes) {
  struct Case {
    std::string body;  // after "type: person"
    bool straight;
  };
  const Case cases[] = {
      // A note as the writer makes it.
      {"aliases:\n- Jadwiga Zielińska (2280, Brzesko 2)\nborn: '2280'\nbirthplace: '[[L19|Brzesko 2]]'\n"
       "given: Jadwiga\nmarried_name: Zielińska\nsex: female\nparents:\n- '[[I920|Piotr]]'\n- '[[I929|Jadwiga]]'\n"
       "marriages:\n- spouse: '[[I1314|Jan Zieliński]]'\n  union_id: U378\n  events:\n  - kind: marriage\n"
       "    date: 2300-03-14\n    place: '[[L35|Myślenice 4]]'\n    sources:\n    - source: '[[S37|Parish 1836]]'\n"
       "      page: '197'\n      certainty: primary\nparent_unions:\n- U259\nborn_sources:\n"
       "- source: '[[S80|Parish register]]'\n  page: '375'\ngedcom_id: '@I1355@'\n",
       true},
      {"gedcom_id: I1\n", true},
      {"id: I1\nbirth_date: 1850\ndeath_place: Kraków\n", true},
      {"gedcom_id: '@I1@'\ngiven: '  Jan  '\nsurname: ' Kowal '\nmaiden_name: Nowak\nnickname: ' Janek'\n"
       "name_prefix: Dr\nname_suffix: Jr\nsurname_prefix: von\nsex: Male\n",
       true},
      {"gedcom_id: I1\nsurname: Kowal\n", true},
      {"gedcom_id: I1\nmaiden_name: '  '\nmarried_name: ''\nsurname: ~\ngiven: null\n", true},
      {"gedcom_id: I1\ndied: ''\n", true},
      {"gedcom_id: I1\ndeceased: true\n", true},
      {"gedcom_id: I1\ndeceased: false\nresearch: true\nno_descendants: ~\n", true},
      {"gedcom_id: I1\ndeceased: 'true'\n", false},
      {"gedcom_id: I1\nborn_note: '  '\nborn_cause: fever\ndied_age: '40'\ndied_address: ' Main St '\n"
       "died_agency: x\nborn_address: ~\n",
       true},
      {"gedcom_id: I1\noccupation: ' carpenter '\nreligion: ''\neducation: '  '\nnationality: Polish\n", true},
      {"gedcom_id: I1\nparents: '[[I2]]'\n", true},
      {"gedcom_id: I1\nparents: []\nadoptive_parents:\n- - '[[I2]]'\n  - '[[I3]]'\n- []\n", true},
      {"gedcom_id: I1\nstep_parents:\n- - - '[[I2]]'\n- - - '[[I3]]'\nfoster_parents:\n- a\n", true},
      {"gedcom_id: I1\nparents:\n- 1850\n", false},
      {"gedcom_id: I1\nparents:\n", false},
      {"gedcom_id: I1\nparent_unions:\ntags:\n- ' a '\n- 12\n- ~\nmedia:\n- x.jpg\n", true},
      {"gedcom_id: I1\ntags: ~\n", false},
      {"gedcom_id: I1\ntags:\n- - a\n", false},
      {"gedcom_id: I1\naliases:\n- ' Jan '\n- ''\n- Janek\n", true},
      {"gedcom_id: I1\naliases: []\n", true},
      {"gedcom_id: I1\naliases: ~\n", true},
      {"gedcom_id: I1\naliases:\n- 12\n", false},
      {"gedcom_id: I1\naliases: Jan\n", false},
      {"gedcom_id: I1\nrestriction: ' private '\n", true},
      // Citations: texts, ids, free texts, blank ones, odd items.
      {"gedcom_id: I1\nsources:\n- '[[S1|Register]]'\n- ' '\n- ~\n- source: '[[S2]]'\n  note: ' n '\n"
       "  date: '1900'\n  text: t\n  event: e\n  role: r\n- id: S3\n- source: Free text\n- source: ''\n  id: '@S4@'\n"
       "- {}\n- page: '1'\n- source: '[[Not a source id|x]]'\n  certainty: ' Primary '\n",
       true},
      {"gedcom_id: I1\nborn_sources: text\ndied_sources: []\ndied: '1900'\n", true},
      {"gedcom_id: I1\nsources:\n- source: a\n  page: 12\n", false},
      {"gedcom_id: I1\nsources:\n- source: a\n  source: b\n", false},
      {"gedcom_id: I1\nsources:\n- source: a\n  custom: b\n", false},
      {"gedcom_id: I1\nsources:\n- - a\n", false},
      {"gedcom_id: I1\nsources:\n  a: b\n", false},
      // Events.
      {"gedcom_id: I1\nevents:\n- kind: ' baptism '\n  date: ' 1850 '\n  place: '[[L1|Here]]'\n  note: n\n"
       "  cause: ''\n  age: '3'\n  agency: a\n  address: b\n  value: v\n  type: t\n  highlight: true\n"
       "  with:\n  - '[[I2|Jan]]'\n  - ~\n  - '[[]]'\n  sources:\n  - '[[S1]]'\n- kind: Wedding feast\n"
       "  with: '[[I3]]'\n- kind: ''\n- plain\n- kind: census\n  highlight: false\n  sources: none\n",
       true},
      // Each of the shared texts alone on an event, and none.
      {"gedcom_id: I1\nevents:\n- kind: birth\n  note: n\n- kind: death\n  cause: c\n- kind: burial\n  age: '3'\n"
       "- kind: census\n  agency: a\n- kind: residence\n  address: ' b '\n- kind: will\n  address: ''\n- kind: other\n",
       true},
      {"gedcom_id: I1\nevents: ''\n", true},
      {"gedcom_id: I1\nevents:\n- kind: birth\n  highlight: maybe\n", false},
      {"gedcom_id: I1\nevents:\n- kind: birth\n  no_evidence: not_kept\n", false},
      {"gedcom_id: I1\nevents:\n- kind: birth\n  date: 1850\n", false},
      {"gedcom_id: I1\nevents:\n- kind: birth\n  kind: death\n", false},
      {"gedcom_id: I1\nevents:\n- []\n", false},
      // Unions.
      {"gedcom_id: I1\nmarriages:\n- spouse: '[[I2|Anna]]'\n  union: ' civil union '\n  union_id: U7\n  note: ' n '\n"
       "  media:\n  - a.jpg\n  sources:\n  - '[[S1]]'\n  events:\n  - kind: marriage\n  - kind: divorce\n"
       "    date: '1900'\n- spouse: ~\n  union_id: not a number\n- {}\nremarriages:\n- spouse: '[[I4]]'\n",
       true},
      {"gedcom_id: I1\nmarriages:\nremarriages: []\n", true},
      {"gedcom_id: I1\nmarriages:\n- spouse: a\n  married: '1900'\n", false},
      {"gedcom_id: I1\nmarriages:\n- spouse: a\n  spouse: b\n", false},
      {"gedcom_id: I1\nmarriages:\n- a\n", false},
      {"gedcom_id: I1\nmarriages: ~\n", false},
      // Lists made in part before a value the reader is unsure of: the
      // note is left whole, wherever that value falls.
      {"gedcom_id: I1\nevents:\n- kind: birth\n  date: '1850'\n  sources:\n  - '[[S1]]'\n- kind: death\n"
       "  place: '[[L1|Here]]'\n  bad: x\n",
       false},
      {"gedcom_id: I1\nevents:\n- kind: birth\n  sources:\n  - '[[S1]]'\n  - source: '[[S2]]'\n    page: 3\n", false},
      {"gedcom_id: I1\nsources:\n- '[[S1]]'\n- source: '[[S2]]'\n  page: '3'\n- source: a\n  source: b\n", false},
      {"gedcom_id: I1\nmarriages:\n- spouse: '[[I2]]'\n  events:\n  - kind: marriage\n- spouse: '[[I3]]'\n"
       "  events:\n  - kind: divorce\n    kind: marriage\n",
       false},
      {"gedcom_id: I1\nmarriages:\n- spouse: '[[I2]]'\n  sources:\n  - '[[S1]]'\n  - - nested\n", false},
      {"gedcom_id: I1\nborn_sources:\n- '[[S1]]'\nevents:\n- kind: birth\nmarriages:\n- spouse: '[[I2]]'\n"
       "deceased: 'true'\n",
       false},
      {"events:\n- kind: birth\nsources:\n- '[[S1]]'\ncustom_key: 1\ngedcom_id: I1\n", false},
      {"died_sources:\n- '[[S1]]'\nremarriages:\n- spouse: '[[I2]]'\n", false},
      // Remarriages written first still follow the marriages.
      {"gedcom_id: I1\nremarriages:\n- spouse: '[[I4|Ewa]]'\n  union_id: U9\nmarriages:\n- spouse: '[[I2]]'\n"
       "  union_id: U7\n- spouse: '[[I3]]'\n",
       true},
      {"gedcom_id: I1\nremarriages:\n- spouse: '[[I4]]'\nmarriages:\n", true},
      // Citations whose source is missing or blank take their id.
      {"gedcom_id: I1\nsources:\n- id: S3\n  source: ' '\n- id: '@S4@'\n  page: '2'\n- source: '[[S5]]'\n  id: S6\n",
       true},
      // Left to the full reading.
      {"gedcom_id: I1\nfacts:\n- kind: occupation\n", false},
      {"gedcom_id: I1\nrelations:\n- kind: friend\n  person: '[[I2]]'\n", false},
      {"gedcom_id: I1\nunknown_parents:\n- union_id: U1\n", false},
      {"gedcom_id: I1\nborn_highlight: true\n", false},
      {"gedcom_id: I1\ndied_no_evidence: destroyed\n", false},
      {"gedcom_id: I1\ncustom_key: 1\n", false},
      {"gedcom_id: I1\ngedcom_id: I2\n", false},
      {"gedcom_id: I1\nid: I2\n", false},
      {"given: Jan\n", false},
      {"gedcom_id: [I1]\n", false},
      {"gedcom_id: I1\ngiven: [Jan]\n", false},
      {"gedcom_id: I1\ngiven: !!str Jan\n", false},
      {"gedcom_id: &a I1\ngiven: *a\n", false},
      {"gedcom_id: I1\nsex: {a: b}\n", false},
  };
  for (const auto& c : cases) {
    const std::string block = std::string(kHead) + c.body;
    const Outcome outcome = compare_readings(block);
    EXPECT_EQ(outcome.straight, c.straight) << block;
    // Every row without flow lists, tags or anchors is in the block form.
    EXPECT_EQ(outcome.flat, block_form(block)) << block;
  }
  // The type decides: another kind, a second type or none is left alone.
  EXPECT_FALSE(compare_readings("type: place\ngedcom_id: I1\n").straight);
  EXPECT_FALSE(compare_readings("gedcom_id: I1\n").straight);
  EXPECT_FALSE(compare_readings("type: person\ntype: person\ngedcom_id: I1\n").straight);
  EXPECT_FALSE(compare_readings("type: 12\ngedcom_id: I1\n").straight);
  EXPECT_TRUE(compare_readings("gedcom_id: I1\ntype: ' person '\n").straight);
  // Flow collections go through libyaml; the reader takes its tree alike.
  const Outcome flow = compare_readings("type: person\ngedcom_id: I1\nparents: ['[[I2]]', '[[I3]]']\naliases: [a, ' b']\n");
  EXPECT_TRUE(flow.straight);
  EXPECT_FALSE(flow.flat);
}

// Every key the person reader takes, and keys one byte off them: the
// straight reader must take each as that reader does, and never take a
// key that reader keeps as a custom one.
TEST(PersonStraight, EachKeyIsTheFieldThePersonReaderMakesOfIt) {
  std::vector<std::string> keys;
  for_each_person_front_matter_key([&](std::string_view key, std::size_t) { keys.emplace_back(key); });
  ASSERT_GT(keys.size(), 40u);
  std::size_t taken = 0;
  for (const std::string& key : keys) {
    if (key == "gedcom_id") continue;
    taken += compare_readings(std::string(kHead) + "gedcom_id: I1\n" + key + ": '1850'\n").straight;
    std::vector<std::string> near = {key + "s", key.substr(1), key.substr(0, key.size() - 1), std::string(40, 'b') + key};
    for (std::size_t i = 0; i < key.size(); ++i) {
      for (char c : {'a', 'e', 's', '_', 'B'}) {
        std::string other = key;
        other[i] = c;
        near.push_back(other);
      }
    }
    for (const std::string& other : near) {
      if (other.empty() || std::find(keys.begin(), keys.end(), other) != keys.end() || other == "type") continue;
      EXPECT_FALSE(compare_readings(std::string(kHead) + "gedcom_id: I1\n" + other + ": '1850'\n").straight) << other;
    }
  }
  // Every key but the lists' takes a text.
  EXPECT_GE(taken, 30u);
}

// Every event word, and words of the same length and first and last
// letters or one letter off, as an event's kind: each read as the full
// reading reads it (a kind, or an "other" event of that type).
TEST(PersonStraight, EveryEventKindWordIsTheKindTheFullReadingMakes) {
  std::vector<std::string> words;
  for (std::size_t k = 0; k < kEventKindCount; ++k) {
    const std::string word(event_kind_word(static_cast<EventKind>(k)));
    words.push_back(word);
    words.push_back(word + "s");
    words.push_back(word.substr(1));
    words.push_back(word.substr(0, word.size() - 1));
    words.push_back("x" + word.substr(1));
    std::string upper = word;
    upper[0] = static_cast<char>(upper[0] - 'a' + 'A');
    words.push_back(upper);
    if (word.size() > 2) {
      std::string inside = word;
      inside[word.size() / 2] = inside[word.size() / 2] == 'q' ? 'z' : 'q';
      words.push_back(inside);
    }
  }
  for (const char* other : {"a", "e", "wil", "willl", "marriage_ban", "marriage_banns", "bar_mitzva", "'  birth '"})
    words.emplace_back(other);
  std::size_t kinds = 0;
  for (const std::string& word : words) {
    const std::string block = std::string(kHead) + "gedcom_id: I1\nevents:\n- kind: " + word + "\n  date: '1850'\n";
    EXPECT_TRUE(compare_readings(block).straight) << word;
    kinds += event_kind_from_word(word).has_value();
  }
  EXPECT_EQ(kinds, kEventKindCount);
}

// Random front matters of the keys and values that matter: the straight
// reader must agree with the full reading on every one it takes, and take
// a good share of them.
class Maker {
 public:
  explicit Maker(unsigned seed) : rng_(seed) {}

  std::string front_matter() {
    std::string out(kHead);
    const int keys = pick(0, 10);
    if (pick(0, 20) != 0) out += "gedcom_id: " + scalar() + "\n";
    for (int i = 0; i < keys; ++i) {
      static constexpr std::string_view kKeys[] = {
          "given", "surname", "maiden_name", "married_name", "nickname", "sex", "born", "birthplace", "died",
          "deathplace", "deceased", "occupation", "religion", "born_note", "died_cause", "restriction",
          "research", "aliases", "parents", "adoptive_parents", "parent_unions", "tags", "media", "marriages",
          "remarriages", "events", "sources", "born_sources", "died_sources", "birth_date", "facts", "custom"};
      std::string_view key = kKeys[pick(0, std::size(kKeys) - 1)];
      out += value_of(std::string(key), key, 0);
    }
    return out;
  }

 private:
  std::size_t pick(std::size_t lo, std::size_t hi) { return std::uniform_int_distribution<std::size_t>(lo, hi)(rng_); }

  std::string scalar() {
    static constexpr std::string_view kScalars[] = {
        "Jan", "'  Jan  '", "''", "~", "null", "'null'", "1850", "'1850'", "true", "'true'", "'yes'", "no", "2300-03-14",
        "'[[I2|Anna Kowal]]'", "'[[I3]]'", "'[[S1|Register]]'", "S2", "'@S3@'", "'it''s'", "\"double\"",
        "'[[L1|Kraków]]'", "Zieliński", "marriage", "baptism", "'Wedding feast'", "U12", "U", "primary", "' '",
        "'[[]]'", "0x1F", "1.5", "'  [[I4|Ewa]] '",
        // Event words and words near them, quotes inside quotes, escapes.
        "residence", "Birth", "'marriage_bann'", "marriage_ban", "will", "wil", "other", "'a''b''c'", "'ends''' ",
        "'x' ", "\"a\\\"b\"", "\"tab\\there\"", "\"with: colon\"", "'hash # in'", "'Nowy S\xc4\x85""cz'",
        "'[[L12|Nowy S\xc4\x85""cz 2]]'"};
    return std::string(kScalars[pick(0, std::size(kScalars) - 1)]);
  }

  // "key: value" lines at `indent`, the value chosen for the key.
  std::string value_of(const std::string& pad_key, std::string_view key, int indent) {
    std::string pad(static_cast<std::size_t>(indent), ' ');
    std::string line = pad + std::string(key) + ":";
    auto entries = [&](auto item) {
      std::string s = line + "\n";
      const std::size_t n = pick(0, 3);
      for (std::size_t i = 0; i < n; ++i) s += item(indent);
      if (n == 0) return line + " []\n";
      return s;
    };
    (void)pad_key;
    const std::size_t shape = pick(0, 9);
    if (key == "marriages" || key == "remarriages") {
      if (shape == 0) return line + " ''\n";
      return entries([&](int at) { return mapping_item(at, {"spouse", "union", "union_id", "note", "events",
                                                             "sources", "media", "married", "x"}); });
    }
    if (key == "events" || key == "facts") {
      if (shape == 0) return line + " " + scalar() + "\n";
      return entries([&](int at) {
        if (pick(0, 8) == 0) return std::string(static_cast<std::size_t>(at), ' ') + "- " + scalar() + "\n";
        return mapping_item(at, {"kind", "kind", "type", "date", "place", "value", "note", "cause", "age", "agency",
                                 "address", "with", "sources", "highlight", "no_evidence"});
      });
    }
    if (key == "sources" || key == "born_sources" || key == "died_sources") {
      if (shape == 0) return line + " " + scalar() + "\n";
      return entries([&](int at) {
        if (pick(0, 3) == 0) return std::string(static_cast<std::size_t>(at), ' ') + "- " + scalar() + "\n";
        return mapping_item(at, {"source", "source", "id", "page", "certainty", "note", "date", "role", "other"});
      });
    }
    if (key == "with" || key == "media" || key == "aliases" || key == "tags" || key == "parent_unions" ||
        key == "parents" || key == "adoptive_parents") {
      if (shape <= 1) return line + " " + scalar() + "\n";
      if (shape == 2 && key.ends_with("parents")) {
        // Groups of links, or links each in a list of their own.
        return entries([&](int at) {
          std::string p(static_cast<std::size_t>(at), ' ');
          if (pick(0, 1) == 0) return p + "- - " + scalar() + "\n" + p + "  - " + scalar() + "\n";
          return p + "- - - " + scalar() + "\n";
        });
      }
      return entries([&](int at) { return std::string(static_cast<std::size_t>(at), ' ') + "- " + scalar() + "\n"; });
    }
    if (shape == 0) return line + " []\n";
    return line + " " + scalar() + "\n";
  }

  // "- key: value" with more keys under it, each chosen from `keys`.
  std::string mapping_item(int indent, std::vector<std::string_view> keys) {
    const std::size_t n = pick(0, 4);
    if (n == 0) return std::string(static_cast<std::size_t>(indent), ' ') + "- {}\n";
    std::string out;
    for (std::size_t i = 0; i < n; ++i) {
      std::string lines = value_of({}, keys[pick(0, keys.size() - 1)], indent + 2);
      if (i == 0) lines.replace(static_cast<std::size_t>(indent), 2, "- ");
      out += lines;
    }
    return out;
  }

  std::mt19937 rng_;
};

TEST(PersonStraight, RandomFrontMattersReadAsTheFullReadingReadsThem) {
  Maker maker(20261220);
  std::size_t straight = 0, left = 0, flat = 0;
  for (int i = 0; i < 4000; ++i) {
    const std::string block = maker.front_matter();
    const Outcome outcome = compare_readings(block);
    (outcome.straight ? straight : left) += 1;
    flat += outcome.straight && outcome.flat;
    if (::testing::Test::HasFailure()) break;
  }
  // Both roads are walked often, the straight one mostly from flat nodes.
  RecordProperty("straight", static_cast<int>(straight));
  RecordProperty("left", static_cast<int>(left));
  RecordProperty("flat", static_cast<int>(flat));
  EXPECT_GT(straight, 800u);
  EXPECT_GT(left, 800u);
  EXPECT_GT(flat, 600u);
}

}  // namespace

}  // namespace person_straight_test
