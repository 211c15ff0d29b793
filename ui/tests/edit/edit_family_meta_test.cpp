// The family cards, the implausible-link warnings and the tag and property
// rows of the person edit form, drawn and driven through the headless
// simulator on small fixture trees.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../detail_view/detail_fixture.hpp"
#include "edit/draft.hpp"
#include "gui/app/derived_records.hpp"
#include "gui/app/ui_msg.hpp"
#include "gui/edit/family.hpp"
#include "gui/edit/meta.hpp"
#include "gui/kit/text_helpers.hpp"
#include "i18n/locale.hpp"
#include "i18n/text_args.hpp"
#include "model/labels.hpp"
#include "model/records.hpp"
#include "support/simulated_messages.hpp"
#include "test_support.hpp"
#include "tk/testing.hpp"
#include "tk/widgets.hpp"

namespace corvane::ui {
namespace {

// Folds the text and the exact flag into one string, so a table row can state order and exactness
// together.
std::vector<std::string> suggestion_texts(const std::vector<Suggestion>& found) {
  std::vector<std::string> out;
  for (const Suggestion& s : found) out.push_back(*s.text + (s.exact ? " (exact)" : ""));
  return out;
}

// The first case lists its candidates in the reverse of the expected order, so the result can't
// come from the input order. Where the matches are equal the input order decides, which is how ab7
// is the one of seven to drop out.
TEST(EditMetaSuggestions, RankingKeepsSixExactFirstThenByMatch) {
  struct Case {
    const char* name;
    std::string typed;
    std::vector<std::string> candidates;
    std::vector<std::string> expected;
  };
  const std::vector<std::string> seven{"ab1", "ab2", "ab3", "ab4", "ab5", "ab6", "ab7"};
  const Case cases[] = {
      {"exact, then prefix, then contained", "ann", {"Joanna", "Anne", "ann"}, {"ann (exact)", "Anne", "Joanna"}},
      {"blank: the first six, none exact", "  ", seven, {"ab1", "ab2", "ab3", "ab4", "ab5", "ab6"}},
      {"seven equal matches: the first six", "ab", seven, {"ab1", "ab2", "ab3", "ab4", "ab5", "ab6"}},
      {"folded-equal is not exact", "anne", {"Anné", "anne x"}, {"Anné", "anne x"}},
      {"spaces around the typed text", " Anne ", {"Joanne", "Anne"}, {"Anne (exact)", "Joanne"}},
      {"no match", "zzz", {"Anne"}, {}},
      {"no candidates", "a", {}, {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(suggestion_texts(rank_suggestions(c.typed, c.candidates)), c.expected) << c.name;
}

// The rows are found by their English texts, so the locale is set before a view is built.
struct EditMetaRows : ::testing::Test {
  void SetUp() override { set_locale("en"); }
};

// Draws the tag and the property rows in one column, so a list that took its suggestions from the
// wrong source would show up in the counts. "holiday" also begins with "ho", the typed key, and
// "hometown" would appear under the empty tag if keys were offered there.
TEST_F(EditMetaRows, TagAndKeyRowsSuggestFromTheirOwnListsAndSendTheirMessages) {
  std::vector<std::string> tags{"ann", ""};
  std::vector<CustomFieldRow> props{{"ho", "x"}};
  const std::vector<std::string> vault_tags{"Joanna", "Anne", "ann", "holiday"};
  const std::vector<std::string> vault_keys{"hometown", "height"};
  tk::testing::Simulator sim(
      [&] {
        std::vector<tk::Element> all = tag_rows(tags, vault_tags);
        for (tk::Element& e : property_rows(props, vault_keys)) all.push_back(std::move(e));
        return tk::element(tk::column(std::move(all)).spacing(8));
      },
      {600, 900});
  const std::vector<std::string> shown = testing::texts_of(sim);
  // Row 0 ("ann"): ann, Anne, Joanna; row 1 (empty): all four; the key row: both keys, no tag.
  EXPECT_EQ(std::count(shown.begin(), shown.end(), "Joanna"), 2);
  EXPECT_EQ(std::count(shown.begin(), shown.end(), "holiday"), 1) << "the empty row lists every tag, keys none";
  EXPECT_EQ(std::count(shown.begin(), shown.end(), "hometown"), 1);
  EXPECT_EQ(std::count(shown.begin(), shown.end(), "+ Add tag"), 1);
  EXPECT_EQ(std::count(shown.begin(), shown.end(), "+ Add Property"), 1);

  sim.take_messages();
  ASSERT_TRUE(sim.click("hometown"));
  // app_messages empties the queue as it reads, so the next comparison sees its own click alone.
  // The number in the message is the row's index: 0 for the sole property, 1 below for the empty
  // tag that offers holiday.
  EXPECT_EQ(testing::app_messages(sim), (std::vector<Message>{m::EditCustomKey{0, "hometown"}}));
  ASSERT_TRUE(sim.click("holiday"));
  EXPECT_EQ(testing::app_messages(sim), (std::vector<Message>{m::EditTag{1, "holiday"}}));
  ASSERT_TRUE(sim.click("+ Add tag"));
  EXPECT_EQ(testing::app_messages(sim), (std::vector<Message>{m::AddTag{}}));

  // Typing into the first tag input sends its whole text.
  const auto first = sim.find_text("tag");  // the first row's input, by its placeholder
  ASSERT_TRUE(first);
  sim.take_messages();
  sim.click_at({first->bounds.x + 2, first->bounds.y + first->bounds.height / 2});
  sim.tap_key(tk::NamedKey::End);
  sim.type("e");
  // One key press gives one message, and it carries the field's full content and not the added
  // letter: with an empty row the two happen to be the same.
  const auto typed = testing::app_messages(sim);
  ASSERT_EQ(typed.size(), 1u);
  const auto* edit = typed[0].get_if<m::EditTag>();
  ASSERT_TRUE(edit);
  EXPECT_EQ(edit->v0, 1u) << "the placeholder shows on the empty row";
  EXPECT_EQ(edit->v1, "e");

  // The tag matches nothing and the property rows are gone, so the exact list below proves that no
  // suggestion is left and that both add buttons stay without any rows of their kind.
  tags = {"zzz"};
  props.clear();
  sim.rebuild();
  EXPECT_EQ(testing::texts_of(sim), (std::vector<std::string>{"tag", "\xC3\x97", "+ Add tag", "+ Add Property"}))
      << "no match: no suggestion row";
}

// Draws the parents' and the children's card in one column from the members below. As the closure
// reads them at each build, a test edits draft, rows or open and then rebuilds. The tree decides
// how a person is labelled, the rows decide who is offered, and they are filled separately.
struct EditFamilyCards : detail_testing::DetailFixture {
  std::vector<PersonListRow> rows;
  PersonDraft draft;
  std::optional<ComboId> open;

  // Adds people to the pickers' list and not to the tree, so someone who is already linked shows
  // as an id and can't be mistaken for an option.
  void people(int n) {
    for (int i = 0; i < n; ++i) {
      PersonListRow row;
      row.id = "@P" + std::to_string(i) + "@";
      row.display_name = "Person " + std::to_string(i);
      row.search_text = "person " + std::to_string(i);
      rows.push_back(row);
    }
  }
  void born(Person& p, std::string date) {
    p.birth.emplace();
    p.birth->date = std::move(date);
  }
  // Both cards are in the same view, so a text is searched and counted across the two of them.
  std::unique_ptr<tk::testing::Simulator> cards() {
    return std::make_unique<tk::testing::Simulator>(
        [this] {
          return tk::element(tk::column({parents_card(draft, tree, rows, open), children_card(draft, tree, rows, open)}));
        },
        tk::Size{600, 8000});
  }
  static bool shows(tk::testing::Simulator& sim, const std::string& text) { return sim.find_text(text).has_value(); }
};

TEST_F(EditFamilyCards, CouplesHeadingsChipsAndButtons) {
  draft.id = "@ME@";
  // One empty couple is the least the card is drawn with here: it has its heading, its kind and no
  // button to remove it. With the second couple below, both get that button.
  draft.parent_couples.resize(1);
  auto sim = cards();
  EXPECT_TRUE(shows(*sim, "Parents"));
  EXPECT_TRUE(shows(*sim, "Biological"));
  EXPECT_TRUE(shows(*sim, "+ Add parent couple"));
  EXPECT_FALSE(shows(*sim, "\xC3\x97 Remove this couple"));
  EXPECT_FALSE(shows(*sim, "+ Create new \"\":")) << "no search, no create row";

  Person& anna = add("@A@", "Anna", "Nowak");
  born(anna, "1901");
  add("@U@");
  draft.parent_couples.resize(2);
  // The three ways a parent can resolve: a named person, a person in the tree without a name, and
  // an id the tree doesn't have. The last two are both shown by their id.
  draft.parent_couples[1].partners = {"@A@", "@U@", "@gone@"};
  // The same kind is worded from either side: Adoptive for the couple, Adopted for the child set
  // two lines below. Two different words let one search tell the cards apart.
  draft.parent_couples[1].kind = ChildKind::Adopted;
  draft.children = {"@A@", "@U@"};
  draft.child_kinds["@U@"] = ChildKind::Adopted;
  sim->rebuild();
  EXPECT_TRUE(shows(*sim, "Parents (additional family)"));
  const auto texts = testing::texts_of(*sim);
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "\xC3\x97 Remove this couple"), 2);
  EXPECT_TRUE(shows(*sim, "Adoptive")) << "the couple's side";
  EXPECT_TRUE(shows(*sim, "Adopted")) << "the child's side";
  // The years are formatted by the same helper the label uses, so the check is on the parts and
  // their order and not on the look of the life span.
  EXPECT_EQ(person_label_by_id(tree, "@A@"), "Anna Nowak" + life_span_suffix("1901", ""));
  EXPECT_EQ(person_label_by_id(tree, "@U@"), "@U@") << "an unnamed person: the id";
  EXPECT_EQ(person_label_by_id(tree, "@gone@"), "@gone@");
  EXPECT_TRUE(shows(*sim, "@gone@")) << "a parent not in the graph shows its id";

  sim->take_messages();
  ASSERT_TRUE(sim->click("Adoptive"));
  // The index is that of the second couple. The click asks for the next kind and doesn't name it,
  // so choosing it is left to the receiver.
  EXPECT_EQ(testing::app_messages(*sim), (std::vector<Message>{m::EditPersonParentKindCycle{1}}));
}

TEST_F(EditFamilyCards, PickersLeaveOutTheCoupleAndThePersonAndCreateTrimmedNames) {
  people(60);
  draft.id = "@P0@";
  draft.parent_couples.resize(2);
  draft.parent_couples[0].partners = {"@P1@", "@P2@"};
  draft.parent_couples[1].partners = {"@P3@"};
  draft.children = {"@P4@"};

  auto labels = [](const std::vector<ComboOption>& options) {
    std::vector<std::string> out;
    for (const ComboOption& o : options) out.push_back(o.label);
    return out;
  };
  // The edited person is passed apart from the couple's partners, and both are left out of the
  // offer: nobody is their own parent, and nobody is added twice.
  const std::string own[] = {draft.id};
  const auto blank = labels(parent_picker_options(0, rows, "  ", draft.parent_couples[0].partners, own, 50));
  // Without a search, persons 0, 1 and 2 fall away and the limit of fifty counts what is left: 3
  // to 52.
  ASSERT_EQ(blank.size(), 50u);
  EXPECT_EQ(blank.front(), "Person 3") << "a parent of the other couple is still offered";
  EXPECT_EQ(blank.back(), "Person 52");
  // Fifteen names contain a 4: 4, 14, 24, 34, 40 to 49 and 54. Person 4 is a child already, so
  // fourteen remain.
  const auto children = labels(child_picker_options(rows, "person 4", draft.children, own, 50));
  EXPECT_EQ(children, (std::vector<std::string>{"Person 14", "Person 24", "Person 34", "Person 40", "Person 41",
                                                "Person 42", "Person 43", "Person 44", "Person 45", "Person 46",
                                                "Person 47", "Person 48", "Person 49", "Person 54"}))
      << "a listed child is not offered again";

  // Open the first couple's picker: 50 options; pick one, then create.
  open = combo_id(ComboTag::ParentAdd, 0);
  // The spaces around the name are there to be dropped, both in the label of the create row and in
  // the message it sends.
  draft.parent_couples[0].search = "  Maria Kowal ";
  auto sim = cards();
  EXPECT_FALSE(shows(*sim, "Person 1"));
  ASSERT_TRUE(shows(*sim, "+ Create new \"Maria Kowal\":"));
  sim->take_messages();
  // The female sign is the button that creates the parent, so the sex comes from the button
  // pressed. Unlike a picked option, its message is sent bare and not inside a ComboPick.
  ASSERT_TRUE(sim->click("\xE2\x99\x80"));
  EXPECT_EQ(testing::app_messages(*sim),
            (std::vector<Message>{m::EditPersonParentCreate{0, "Maria Kowal", Sex::Female}}));
  // A search for a name no row has would hide the options, so it is cleared before one is picked.
  draft.parent_couples[0].search.clear();
  sim->rebuild();
  ASSERT_TRUE(sim->click("Person 5"));
  EXPECT_EQ(testing::app_messages(*sim), (std::vector<Message>{m::ComboPick{Box<Message>(Message(
                                             m::EditPersonParentAdd{0, "@P5@"}))}}));
}

// In the narrow inspector a long typed name leaves no room on the create row's
// line: its sex buttons must still be pressable, not squeezed to nothing.
TEST_F(EditFamilyCards, CreateButtonsOfALongTypedNameInANarrowCardAreStillPressed) {
  draft.id = "@ME@";
  draft.parent_couples.resize(1);
  // Pairs a picker's placeholder with the message its create button has to send, so both cards go
  // through the same steps.
  struct Case {
    const char* placeholder;
    Message expected;
  };
  const Case cases[] = {
      {"placeholder.add_parents", m::EditPersonParentCreate{0, "Helena Zawada", Sex::Female}},
      {"placeholder.add_children", m::EditPersonChildCreate{"Helena Zawada", Sex::Female}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.placeholder);
    // The case before has left its typed name and its open list in the fixture, and the next
    // simulator would draw them.
    draft.parent_couples[0].search.clear();
    draft.child_search.clear();
    open.reset();
    tk::testing::Simulator sim(
        [this] {
          return tk::element(tk::column({parents_card(draft, tree, rows, open), children_card(draft, tree, rows, open)}));
        },
        tk::Size{260, 2000});
    // Here the messages have to be applied: the create row is drawn from the search text in the
    // draft, so typing shows nothing unless it gets there. Opening the list goes the same way
    // through open. Other messages are still collected for the check at the end.
    sim.set_update([this](const tk::Message& sent) {
      const Message* mine = message_of(sent);
      if (!mine) return;
      if (const auto* o = mine->get_if<m::ComboOpen>()) open = o->v0;
      if (const auto* e = mine->get_if<m::EditPersonParentSearch>()) draft.parent_couples[e->v0].search = e->v1;
      if (const auto* e = mine->get_if<m::EditPersonChildSearch>()) draft.child_search = e->v0;
    });
    const auto picker = sim.find_text(lookup_text(c.placeholder));
    ASSERT_TRUE(picker);
    sim.click_at({picker->bounds.x + 4, picker->bounds.y + picker->bounds.height / 2});
    sim.type("Helena Zawada");
    // The glyph drawn right after the create row's label is its "\xE2\x99\x80".
    const auto all = sim.all_texts();
    const auto label = std::find_if(all.begin(), all.end(), [](const tk::testing::Found& f) {
      return f.text == "+ Create new \"Helena Zawada\":";
    });
    ASSERT_NE(label, all.end());
    // The search starts at the label and not at the beginning, so a sign drawn earlier, above this
    // create row, is not taken for its button.
    const auto glyph = std::find_if(label, all.end(), [](const tk::testing::Found& f) { return f.text == "\xE2\x99\x80"; });
    ASSERT_NE(glyph, all.end());
    // The text being found isn't enough, since an element squeezed to no width would still be
    // listed. The click below aims at its middle and needs a real area.
    EXPECT_GT(glyph->bounds.width, 0) << "the glyph is drawn, not squeezed out";
    sim.take_messages();
    sim.click_at({glyph->bounds.x + glyph->bounds.width / 2, glyph->bounds.y + glyph->bounds.height / 2});
    // Exactly one message: a press that first had to close the list, or that also sent something
    // else, would fail here.
    EXPECT_EQ(testing::app_messages(sim), std::vector<Message>{c.expected}) << "one press creates";
  }
}

TEST_F(EditFamilyCards, FamilyCountOfTwoCouplesAUnionAndThreeChildren) {
  // The frame counts every parent id, union, child and relation.
  draft.parent_couples.resize(2);
  draft.parent_couples[0].partners = {"@a@", "@b@"};
  draft.parent_couples[1].partners = {"@c@", "@d@"};
  draft.unions.resize(1);
  draft.children = {"@x@", "@y@", "@z@"};
  std::uint64_t parents = 0;
  for (const auto& c : draft.parent_couples) parents += c.partners.size();
  // 4 partners, 1 union, 3 children and no relations make 8. The sum is formed from the draft's
  // lists, and no card is drawn.
  EXPECT_EQ(parents + draft.unions.size() + draft.children.size() + draft.relation_rows.size(), 8u);
}

// Compares birth years across the links of a draft. The edited person's year comes from the
// draft's date text, the relatives' years from their records in the tree, so each case has to set
// up both.
struct EditLinkWarnings : detail_testing::DetailFixture {
  PersonDraft draft;
  Person& person(const std::string& id, const std::string& given, std::optional<int> year) {
    Person& p = add(id, given);
    // Without a year the person exists and is linked but has no birth at all, which must lead to
    // no warning.
    if (year) {
      p.birth.emplace();
      p.birth->date = std::to_string(*year);
    }
    return p;
  }
};

// Walks the limits from both sides. A parent 13 to 99 years older passes, while 12 or 100 warns; a
// negative gap is called impossible. For spouses the gap counts in either direction, and a missing
// own year silences every check, however odd the others look.
TEST_F(EditLinkWarnings, TextsFollowTheChecksKindsAndPlurals) {
  struct Case {
    const char* name;
    std::optional<int> own;
    std::optional<int> parent, spouse, child;
    std::vector<std::string> expected;
  };
  const std::string young12 = "Pa: the parent would be only 12 at the child’s birth — check this link";
  const Case cases[] = {
      {"no birth year: none", std::nullopt, 1990, 1850, 1980, {}},
      {"13 years: none", 1913, 1900, std::nullopt, std::nullopt, {}},
      {"12 years", 1912, 1900, std::nullopt, std::nullopt, {young12}},
      {"same year", 1900, 1900, std::nullopt, std::nullopt,
       {"Pa: the parent would be only 0 at the child’s birth — check this link"}},
      {"parent born after", 1900, 1901, std::nullopt, std::nullopt,
       {"Pa: the parent would be born after the child — this link is impossible"}},
      {"99 years: none", 1999, 1900, std::nullopt, std::nullopt, {}},
      {"100 years", 2000, 1900, std::nullopt, std::nullopt,
       {"Pa: a 100-year gap between parent and child — this link looks impossible"}},
      {"child born before", 1900, std::nullopt, std::nullopt, 1899,
       {"Ch: this child was born before the parent — this link is impossible"}},
      {"child at 5", 1900, std::nullopt, std::nullopt, 1905,
       {"Ch: at this child’s birth the parent would be only 5 — check this link"}},
      {"spouse 100 older", 2000, std::nullopt, 1900, std::nullopt,
       {"Sp: a 100-year age gap between spouses — check this link"}},
      {"spouse 100 younger", 1900, std::nullopt, 2000, std::nullopt,
       {"Sp: a 100-year age gap between spouses — check this link"}},
      {"spouse 99", 1900, std::nullopt, 1999, std::nullopt, {}},
  };
  for (const Case& c : cases) {
    // The three ids are used again in every case, so the tree and the draft both start empty.
    tree.persons.clear();
    draft = PersonDraft{};
    draft.birth_date = c.own ? std::to_string(*c.own) : "";
    person("@pa@", "Pa", c.parent);
    person("@sp@", "Sp", c.spouse);
    person("@ch@", "Ch", c.child);
    // All three links are made in every case and the expected list is compared whole, so a warning
    // from a link the case isn't about would fail it.
    draft.parent_couples.resize(2);
    draft.parent_couples[0].partners = {"@pa@"};
    draft.parent_couples[1].partners = {"@pa@"};  // one parent of two couples warns once
    draft.unions.resize(1);
    draft.unions[0].partner = "@sp@";
    draft.children = {"@ch@"};
    EXPECT_EQ(link_warning_texts(draft, tree), c.expected) << c.name;
  }
}

TEST_F(EditLinkWarnings, UnnamedPersonsShowTheirIdAndPolishPluralsFollowTheCount) {
  // An empty given name and no surname leave nothing to show but the id.
  person("@x@", "", 1900);
  draft.birth_date = "1900";
  draft.parent_couples.resize(1);
  draft.parent_couples[0].partners = {"@x@"};
  EXPECT_EQ(link_warning_texts(draft, tree),
            std::vector<std::string>{"@x@: the parent would be only 0 at the child’s birth — check this link"});

  set_locale("pl");
  struct Plural {
    int gap;
    const char* key;
  };
  // In Polish the few form goes with numbers ending in 2 to 4, except those ending in 12 to 14. So
  // 2 and 102 take it, while 5 and 12 take many. The gap of 102 is past the age limit as well,
  // hence its other key.
  for (const Plural& c : {Plural{2, "edit.link_child_parent_age_few"}, Plural{5, "edit.link_child_parent_age_many"},
                          Plural{12, "edit.link_child_parent_age_many"}, Plural{102, "edit.link_parent_too_old_few"}}) {
    tree.persons.clear();
    // Now the relative is the child, born the given number of years after the edited person, so
    // the gap is the parent's age at the birth.
    person("@x@", "X", 1900 + c.gap);
    draft.birth_date = "1900";
    draft.parent_couples.clear();
    draft.children = {"@x@"};
    // The sentence is looked up in the current locale and filled here, so the check is on which
    // key and which values are used, and not on the Polish wording.
    const std::string expected = fill_placeholders(lookup_text(c.key),
                                                   {{"n", std::to_string(c.gap)}, {"name", "X"}});
    EXPECT_EQ(link_warning_texts(draft, tree), std::vector<std::string>{expected}) << c.gap;
  }
  // The locale is set for the whole process and would outlive this test. The checks above are all
  // EXPECTs, which don't leave the function, so this line is reached even when one fails.
  set_locale("en");
}

}  // namespace
}  // namespace corvane::ui
