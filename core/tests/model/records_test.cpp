#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <utility>

#include "model/records.hpp"

namespace corvane::records_test {
namespace {

TEST(ModelRecords, PlaceRefParse) {
  struct Case {
    const char* in;
    std::optional<std::string> id;
    std::optional<std::string> text;  // absent: no reference
  };
  const Case cases[] = {
      {"[[L12|Kraków]]", "L12", "Kraków"},
      {"[[L12]]", std::nullopt, "L12"},
      {"[[Places/Kraków|Kraków]]", std::nullopt, "Places/Kraków"},
      {"L12", std::nullopt, "L12"},
      {"[[L1a|x]]", std::nullopt, "L1a"},
      {"  Kraków  ", std::nullopt, "Kraków"},
      {"   ", std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt},
      {"[[L12| ]]", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    auto ref = PlaceRef::parse(c.in);
    ASSERT_EQ(ref.has_value(), c.text.has_value());
    if (!ref) continue;
    EXPECT_EQ(ref->text, *c.text);
    EXPECT_EQ(ref->id ? std::optional(ref->id->value) : std::nullopt, c.id);
  }
  // Made in a place that already holds one (with or without an id), or
  // none, it is the place parse makes.
  for (const auto& c : cases) {
    for (const char* before : {"", "[[L7|Tarnów]]", "Gorlice"}) {
      SCOPED_TRACE(std::string(c.in) + " over " + before);
      std::optional<PlaceRef> into = PlaceRef::parse(before);
      PlaceRef::parse_into(c.in, into);
      EXPECT_EQ(into, PlaceRef::parse(c.in));
    }
  }
}

TEST(ModelRecords, ParseCitationTarget) {
  struct Case {
    const char* in;
    bool is_id;
    const char* value;
  };
  const Case cases[] = {
      {"@S12@", true, "S12"},       {"S12", true, "S12"},        {"S_parish_book", true, "S_parish_book"},
      {"S", false, "S"},            {"S_", false, "S_"},         {"S1a", false, "S1a"},
      {"@@", false, "@@"},          {"Parish book", false, "Parish book"},
      {" S12", false, " S12"},      {"", false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    CitationTarget t = parse_citation_target(c.in);
    ASSERT_EQ(is_source_id(t), c.is_id);
    EXPECT_EQ(c.is_id ? target_id(t)->value : *target_free(t), c.value);
    const std::optional<std::string_view> id = citation_source_id(c.in);
    ASSERT_EQ(id.has_value(), c.is_id);
    if (id) {
      EXPECT_EQ(*id, c.value);
    }
  }
}

TEST(ModelRecords, JoinNameParts) {
  using std::string;
  EXPECT_EQ(join_name_parts(string("  Jan "), string("Kowalski")), "Jan Kowalski");
  EXPECT_EQ(join_name_parts(std::nullopt, string(" Kowalski ")), "Kowalski");
  EXPECT_EQ(join_name_parts(string("Jan"), std::nullopt), "Jan");
  EXPECT_EQ(join_name_parts(string(""), string(" \t")), std::nullopt);
  EXPECT_EQ(join_name_parts(std::nullopt, std::nullopt), std::nullopt);
}

TEST(ModelRecords, SurnameOrMaiden) {
  PersonName n;
  EXPECT_EQ(n.surname_or_maiden(), std::nullopt);
  n.maiden = " Kowalska ";
  EXPECT_EQ(n.surname_or_maiden(), "Kowalska");
  n.surname = "  ";
  EXPECT_EQ(n.surname_or_maiden(), "Kowalska");
  n.surname = " Nowak";
  EXPECT_EQ(n.surname_or_maiden(), "Nowak");
}

TEST(ModelRecords, NewPersonHasOnlyItsId) {
  for (const char* id : {"@I1@", ""}) {
    Person p = Person::create(id);
    Person expected;
    expected.id = id;
    EXPECT_EQ(p, expected);
    EXPECT_EQ(p.sex, Sex::Unknown);
    EXPECT_FALSE(p.birth || p.death || p.notes || p.restriction);
    EXPECT_TRUE(p.events.empty() && p.unresolved_links().parents.empty());
  }
  FamilyTree t = FamilyTree::new_empty();
  EXPECT_EQ(t, FamilyTree{});
  EXPECT_FALSE(t.counters_vault.has_value());
}

// Fields kept on the heap (a death, an event's texts, a citation's editing
// state) must copy and compare as the values they hold.
TEST(ModelRecords, FieldsOnTheHeapCopyAndCompareAsValues) {
  Person p = Person::create("@I1@");
  EXPECT_FALSE(p.death.has_value());
  EXPECT_EQ(p.death, std::nullopt);
  Event died;
  died.kind = EventKind::Death;
  died.date = "1900";
  died.texts_mut().cause = "fever";
  p.death = died;
  SourceCitation c;
  c.shadow = std::make_pair(SourceId{"S1"}, std::string("Register"));
  c.new_category = "church";
  p.death->sources.push_back(c);

  Person copy = p;
  EXPECT_EQ(copy, p);
  copy.death->texts_mut().cause = "wounds";
  copy.death->sources[0].shadow->second = "Other";
  EXPECT_EQ(p.death->texts().cause, "fever");  // the copy holds its own
  EXPECT_EQ(p.death->sources[0].shadow->second, "Register");
  EXPECT_NE(copy, p);
  copy = p;
  EXPECT_EQ(copy, p);
  const Person& same = copy;
  copy = same;  // assigning a record to itself keeps it
  EXPECT_EQ(copy, p);
  Person moved = std::move(copy);
  EXPECT_EQ(moved, p);

  // Texts set and cleared again are no texts; an empty text is one.
  Event plain, cleared;
  cleared.texts_mut().note = "x";
  EXPECT_NE(cleared, plain);
  cleared.texts_mut().note.reset();
  EXPECT_EQ(cleared, plain);
  EXPECT_FALSE(cleared.texts().any_text());
  EventTexts empty_note;
  empty_note.note = "";
  cleared.set_texts(empty_note);
  EXPECT_TRUE(cleared.texts().any_text());
  EXPECT_NE(cleared, plain);
  cleared.set_texts(EventTexts{});
  EXPECT_EQ(cleared, plain);

  // Assigned as a std::optional would be.
  std::optional<Event> none;
  p.death = none;
  EXPECT_FALSE(p.death);
  p.death = std::optional<Event>(died);
  EXPECT_EQ(p.death, std::optional<Event>(died));
  EXPECT_EQ(p.death, died);
  p.death = std::nullopt;
  EXPECT_EQ(p.death.value_or(plain), plain);
  EXPECT_THROW((void)p.death.value(), std::bad_optional_access);
  p.death.emplace().date = "1901";
  EXPECT_EQ(p.death->date, "1901");
  EXPECT_EQ(p.death.to_optional()->date, "1901");
}

// A person's media and relations are lists kept only while they hold
// something: each change, in random order from empty and back, leaves the
// list as the same change leaves a vector, positions before the list is
// made among them; copies hold their own items.
TEST(ModelRecords, ListsKeptWhileFullChangeAsVectorsDo) {
  std::mt19937 random(11);
  auto below = [&](std::size_t n) { return n == 0 ? std::size_t{0} : static_cast<std::size_t>(random() % n); };
  for (int round = 0; round < 30; ++round) {
    Person p = Person::create("@I1@");
    std::vector<std::string> v;
    for (int step = 0; step < 200; ++step) {
      LazyList<std::string>& l = p.media;
      const std::string item = "m" + std::to_string(below(6));
      const auto at = static_cast<std::ptrdiff_t>(below(v.size() + 1));
      switch (below(14)) {
        case 0: l.push_back(item); v.push_back(item); break;
        case 1: l.insert(l.begin() + at, item); v.insert(v.begin() + at, item); break;
        case 2: {
          const std::vector<std::string> more(below(3), item);
          l.insert(l.begin() + at, more.begin(), more.end());
          v.insert(v.begin() + at, more.begin(), more.end());
          break;
        }
        case 3:
          if (!v.empty()) {
            const auto from = static_cast<std::ptrdiff_t>(below(v.size()));
            l.erase(l.begin() + from);
            v.erase(v.begin() + from);
          }
          break;
        case 4: {
          const auto from = static_cast<std::ptrdiff_t>(below(v.size() + 1));
          const auto to = from + static_cast<std::ptrdiff_t>(below(v.size() - static_cast<std::size_t>(from) + 1));
          l.erase(l.begin() + from, l.begin() + to);
          v.erase(v.begin() + from, v.begin() + to);
          break;
        }
        case 5: EXPECT_EQ(erase(l, item), std::erase(v, item)); break;
        case 6: {
          auto before = [&](const std::string& s) { return s < item; };
          erase_if(l, before);
          std::erase_if(v, before);
          break;
        }
        case 7: if (below(4) == 0) { l.clear(); v.clear(); } break;
        case 8: { const std::size_t n = below(5); l.resize(n, item); v.resize(n, item); break; }
        case 9: { std::vector<std::string> to(below(3), item); l = to; v = to; break; }
        case 10: { std::vector<std::string>& made = l; made.push_back(item); v.push_back(item); break; }
        case 11: {
          Person copy = p;
          copy.media.push_back("copy only");
          EXPECT_NE(copy, p);
          copy.media.pop_back();
          EXPECT_EQ(copy, p);
          break;
        }
        case 12: { Person moved = std::move(p); p = std::move(moved); break; }
        case 13: if (!v.empty()) { l.back() = item; v.back() = item; l.front() += "x"; v.front() += "x"; } break;
      }
      ASSERT_EQ(p.media.vector(), v) << "round " << round << " step " << step;
      ASSERT_EQ(p.media.size(), v.size());
      ASSERT_EQ(p.media.empty(), v.empty());
      ASSERT_EQ(std::vector<std::string>(p.media.begin(), p.media.end()), v);
    }
  }
  // A list made and emptied again equals none.
  Person a = Person::create("@I1@"), b = a;
  a.relations.push_back(Relation{});
  EXPECT_NE(a, b);
  a.relations.pop_back();
  EXPECT_EQ(a, b);
}

// A person's unresolved links are kept only while there are any: each of
// the six lists alone keeps them, a copy holds its own, links made but left
// empty equal none, and the passes that change what is there make nothing.
TEST(ModelRecords, UnresolvedLinksAreKeptWhileAnyListHoldsSomething) {
  UnresolvedUnion lost;
  lost.spouse = "[[Nobody]]";
  const UnresolvedCouple couple{{"@I2@"}, {"[[Somebody]]"}};
  std::vector<UnresolvedLinks> cases(6);
  cases[0].parents = {couple};
  cases[1].adoptive_parents = {couple};
  cases[2].step_parents = {couple};
  cases[3].foster_parents = {couple};
  cases[4].marriages = {lost};
  cases[5].parent_unions = {"U4"};
  const Person plain = Person::create("@I1@");
  for (std::size_t c = 0; c < cases.size(); ++c) {
    SCOPED_TRACE(c);
    Person p = Person::create("@I1@");
    p.set_unresolved_links(cases[c]);
    EXPECT_EQ(p.unresolved_links(), cases[c]);
    EXPECT_NE(p, plain);
    ASSERT_NE(p.unresolved_links_if_any(), nullptr);
    Person copy = p;
    EXPECT_EQ(copy, p);
    copy.unresolved_links_mut().parent_unions.push_back("U9");
    EXPECT_EQ(p.unresolved_links(), cases[c]);  // the copy holds its own
    EXPECT_NE(copy, p);
    copy = p;
    EXPECT_EQ(copy, p);
    p.set_unresolved_links(UnresolvedLinks{});
    EXPECT_EQ(p.unresolved_links_if_any(), nullptr);
    EXPECT_EQ(p, plain);
  }
  // Made and emptied again: equal to none, whichever side is made.
  Person made = Person::create("@I1@");
  made.unresolved_links_mut().parent_unions = {"U1"};
  made.unresolved_links_mut().parent_unions.clear();
  EXPECT_EQ(made, plain);
  EXPECT_EQ(plain, made);
  // Reading and changing in place make nothing where there is nothing.
  Person none = Person::create("@I1@");
  EXPECT_TRUE(none.unresolved_marriages().empty());
  EXPECT_TRUE(std::as_const(none).unresolved_marriages().empty());
  EXPECT_TRUE(none.unresolved_links().marriages.empty());
  EXPECT_EQ(none.unresolved_links_if_any(), nullptr);
  none.set_unresolved_links(cases[4]);
  for (UnresolvedUnion& u : none.unresolved_marriages()) u.spouse = "[[Else]]";
  EXPECT_EQ(none.unresolved_links().marriages[0].spouse, "[[Else]]");
}

// A person's tags and photo tags are kept only while there are any: set,
// copied (deeply), emptied through the writable list, set empty; made or
// not, the same lists compare equal.
TEST(ModelRecords, TagsAndPhotoTagsAreKeptWhileThereAreAny) {
  struct Case {
    const char* name;
    std::function<void(Person&)> set;
    std::function<void(Person&)> change;
    std::function<void(Person&)> empty_out;
    std::function<void(Person&)> set_empty;
  };
  const PhotoTag tag{"m.jpg", 0.1f, 0.2f, 0.3f, 0.4f, {}};
  const std::vector<Case> cases = {
      {"tags", [](Person& p) { p.set_tags({"a", "b"}); }, [](Person& p) { p.tags_mut().push_back("c"); },
       [](Person& p) { p.tags_mut().clear(); }, [](Person& p) { p.set_tags({}); }},
      {"photo tags", [&](Person& p) { p.set_photo_tags({tag}); },
       [&](Person& p) { p.photo_tags_mut()[0].photo = "n.jpg"; }, [](Person& p) { p.photo_tags_mut().clear(); },
       [](Person& p) { p.set_photo_tags({}); }},
  };
  const Person plain = Person::create("@I1@");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Person p = Person::create("@I1@");
    c.set(p);
    EXPECT_NE(p, plain);
    Person copy = p;
    EXPECT_EQ(copy, p);
    c.change(copy);
    EXPECT_NE(copy, p);  // the copy holds its own
    copy = p;
    EXPECT_EQ(copy, p);
    c.empty_out(copy);
    EXPECT_EQ(copy, plain);
    EXPECT_EQ(plain, copy);
    c.set_empty(p);
    EXPECT_EQ(p, plain);
  }
  EXPECT_TRUE(plain.tags().empty());
  EXPECT_TRUE(plain.photo_tags().empty());
}

// Names and citations keep their texts one pointer wide; a record with
// texts copies them deeply, compares by text (absent, empty and set told
// apart), and helpers read them, std::optional texts and plain strings
// alike, without a copy.
TEST(ModelRecords, CompactTextsOfNamesAndCitations) {
  PersonName a;
  a.given = "Jan";
  a.surname = std::string("Kowalski");
  a.nickname = "";
  PersonName b = a;
  EXPECT_EQ(b, a);
  *b.given += "ek";
  EXPECT_EQ(*a.given, "Jan");
  EXPECT_NE(b, a);
  b = a;
  b.nickname.reset();  // absent differs from empty
  EXPECT_NE(b, a);
  EXPECT_EQ(a.given, "Jan");
  EXPECT_EQ(a.given, std::optional<std::string>("Jan"));
  EXPECT_NE(a.maiden, std::optional<std::string>(""));

  SourceCitation c;
  c.page = "p. 12";
  c.display = std::optional<std::string>("Register");
  c.role = std::nullopt;
  SourceCitation d = c;
  EXPECT_EQ(d, c);
  d.page->append("a");
  EXPECT_EQ(*c.page, "p. 12");
  EXPECT_EQ(c.page.to_optional(), std::optional<std::string>("p. 12"));
  EXPECT_FALSE(c.role.to_optional());
  EXPECT_EQ(c.role.value_or("none"), "none");

  const std::optional<std::string> held = "x";
  const std::string plain = "y";
  struct Case {
    OptionalTextRef ref;
    const std::string* expected;  // the very text referred to, or none
  };
  const Case cases[] = {{a.given, &*a.given}, {a.maiden, nullptr}, {held, &*held},
                        {plain, &plain},      {std::nullopt, nullptr}, {c.display, &*c.display}};
  for (const auto& [ref, expected] : cases) {
    ASSERT_EQ(ref.has_value(), expected != nullptr);
    if (expected) {
      EXPECT_EQ(&*ref, expected);
    }
    EXPECT_EQ(ref.to_optional(), expected ? std::optional<std::string>(*expected) : std::nullopt);
  }
  EXPECT_EQ(join_name_parts(a.given, a.surname), "Jan Kowalski");
  EXPECT_EQ(join_name_parts(a.maiden, held), "x");
}

// A citation's certainty lies in the bytes its target leaves unused:
// whatever is done to the target (either kind, short or long texts,
// copied, moved, swapped) leaves the certainty and the page as they were.
TEST(ModelRecords, CitationCertaintyOutlivesEveryChangeOfItsTarget) {
  const CitationTarget targets[] = {SourceId{"S1"}, std::string("Parish book"), SourceId{std::string(40, 'S')},
                                    std::string(64, 'x'), std::string()};
  for (std::optional<Certainty> certainty : {std::optional(Certainty::Primary), std::optional(Certainty::Unreliable),
                                             std::optional<Certainty>()}) {
    for (const CitationTarget& from : targets) {
      for (const CitationTarget& to : targets) {
        SourceCitation c;
        c.target = from;
        c.certainty = certainty;
        c.page = "12";
        c.target = to;
        EXPECT_EQ(c.certainty, certainty);
        c.target = CitationTarget(from);
        c.target.emplace<std::string>(std::string(50, 'z'));
        EXPECT_EQ(c.certainty, certainty);
        SourceCitation other;
        other.target = to;
        other.certainty = Certainty::Questionable;
        std::swap(c.target, other.target);
        EXPECT_EQ(c.certainty, certainty);
        EXPECT_EQ(other.certainty, Certainty::Questionable);
        EXPECT_EQ(c.target, to);
        SourceCitation copy = c;
        SourceCitation moved = std::move(copy);
        moved.target = parse_citation_target("@S9@");
        EXPECT_EQ(moved.certainty, certainty);
        EXPECT_EQ(*moved.page, "12");
        EXPECT_EQ(c.certainty, certainty);
      }
    }
  }
}

TEST(ModelRecords, ChildKindBackToBirthRemovesTheEntry) {
  Family f;
  f.children = {"@I1@"};
  f.set_child_kind("@I1@", ChildKind::Step);
  EXPECT_EQ(f.child_kind("@I1@"), ChildKind::Step);
  f.set_child_kind("@I1@", ChildKind::Birth);
  EXPECT_TRUE(f.child_kinds.empty());
  EXPECT_EQ(f.children.size(), 1u);
}

TEST(ModelRecords, Words) {
  EXPECT_EQ(event_kind_word(EventKind::MarriageBann), "marriage_bann");
  EXPECT_EQ(event_kind_from_word("first_communion"), EventKind::FirstCommunion);
  EXPECT_EQ(event_kind_from_word("Birth"), std::nullopt);
  EXPECT_EQ(attribute_kind_word(AttributeKind::NationalIdNumber), "national_id_number");
  EXPECT_EQ(certainty_from_word("2"), Certainty::Secondary);
  EXPECT_EQ(certainty_from_word("primary"), Certainty::Primary);
  EXPECT_EQ(certainty_from_word("4"), std::nullopt);
  EXPECT_EQ(sex_from_word("female"), Sex::Female);
  EXPECT_EQ(sex_from_word("Male"), Sex::Unknown);
  EXPECT_EQ(child_kind_key(ChildKind::Foster), "foster_parents");
}

TEST(ModelRecords, UnresolvedParentsOfKind) {
  UnresolvedLinks l;
  l.step_parents = {UnresolvedCouple{{"@I1@"}, {"[[Jan]]"}}};
  EXPECT_EQ(unresolved_parents_of_kind(l, "step_parents").size(), 1u);
  EXPECT_TRUE(unresolved_parents_of_kind(l, "parents").empty());
  EXPECT_TRUE(unresolved_parents_of_kind(l, "spouses").empty());
}

TEST(ModelRecords, YamlValueKeepsShapeAndQuoting) {
  YamlValue v = YamlValue::mapping({{"b", YamlValue::integer(2)},
                                    {"a", YamlValue::sequence({YamlValue::string("yes", true), YamlValue::null()})}});
  ASSERT_NE(v.find("a"), nullptr);
  const auto* seq = v.find("a")->as_sequence();
  ASSERT_NE(seq, nullptr);
  EXPECT_TRUE((*seq)[0].quoted);
  EXPECT_EQ(*(*seq)[0].as_string(), "yes");
  EXPECT_TRUE((*seq)[1].is_null());
  EXPECT_EQ(v.as_mapping()->front().first, "b");  // order as read
  EXPECT_NE(YamlValue::string("1"), YamlValue::integer(1));
}

}  // namespace
}  // namespace corvane::records_test
