// The shared pieces of the inspector's sections: titles, facts lines,
// event colours, citation texts and the lookup of shared events.
#include "gui/detail_view/facts.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/style.hpp"
#include "i18n/locale.hpp"
#include "model/records.hpp"

namespace corvane::ui {
namespace {

// Colour overrides live outside the fixture and would carry over into the next test, so TearDown
// clears the slot of each group the tests touch. The locale is fixed because the expected strings
// are English.
struct FactsColors : ::testing::Test {
  void SetUp() override { set_locale("en"); }
  void TearDown() override {
    for (auto g : {EventColorGroup::Birth, EventColorGroup::Death, EventColorGroup::Marriage,
                   EventColorGroup::Migration, EventColorGroup::Other})
      set_event_color_slot(g, std::nullopt);
  }
};

TEST_F(FactsColors, TitleKeepsTheNonBlankPartsAsStored) {
  Person p;
  p.name.given = "Jan";
  p.name.surname = "Nowak";
  p.name.prefix = "Dr.";
  // Three spaces count as blank and the part disappears with its separator. "Jr. " is not blank
  // and keeps its trailing space in the title: blankness decides whether a part is shown, but the
  // stored text is not trimmed.
  p.name.suffix = "   ";
  EXPECT_EQ(person_title(p), "Dr. Jan Nowak");
  p.name.suffix = "Jr. ";
  EXPECT_EQ(person_title(p), "Dr. Jan Nowak Jr. ");
}

TEST_F(FactsColors, FactsTextJoinsPartsAndTheNote) {
  struct Case {
    const char* name;
    std::string base;
    EventTexts facts;
    std::string expected;
  };
  // Lets a table row fill just the fields it needs inside the initializer; the rest of the
  // EventTexts stays at its defaults.
  auto with = [](auto setter) {
    EventTexts t;
    setter(t);
    return t;
  };
  // Facts are joined by a middle dot, while the note follows an em dash, or stands alone when
  // there is nothing before it. The age " 45" yields two spaces after "age:", one from the label
  // and one from the stored value, whereas an age of spaces is left out.
  const std::vector<Case> cases = {
      {"only an agency", "", with([](EventTexts& t) { t.agency = "parish"; }), "recorded by: parish"},
      {"only a note", "", with([](EventTexts& t) { t.note = "seen"; }), "seen"},
      {"age of spaces", "1900", with([](EventTexts& t) { t.age = "   "; }), "1900"},
      {"age with a leading space", "1900", with([](EventTexts& t) { t.age = " 45"; }), "1900 \xC2\xB7 age:  45"},
      {"base, age and note", "12 May 1900, Krak\xC3\xB3w",
       with([](EventTexts& t) {
         t.age = "45";
         t.note = "parish book";
       }),
       "12 May 1900, Krak\xC3\xB3w \xC2\xB7 age: 45 \xE2\x80\x94 parish book"},
      {"all four in order", "b",
       with([](EventTexts& t) {
         // Assigned in another order than expected below: the output order of cause, age, agency,
         // address belongs to the function and not to the caller.
         t.address = "d";
         t.agency = "c";
         t.age = "a";
         t.cause = "x";
       }),
       "b \xC2\xB7 cause: x \xC2\xB7 age: a \xC2\xB7 recorded by: c \xC2\xB7 address: d"},
      {"nothing", "", {}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(event_facts_text(c.base, c.facts), c.expected) << c.name;
}

// Date and place are each optional, the place through a null pointer. The comma appears only when
// both are there, so neither leaves an empty string and one leaves no stray separator.
TEST_F(FactsColors, DatePlaceText) {
  const std::string place = "Lublin";
  EXPECT_EQ(date_place_text(std::nullopt, &place), "Lublin");
  EXPECT_EQ(date_place_text(std::nullopt, nullptr), "");
  EXPECT_EQ(date_place_text(std::string("1900"), &place), "1900, Lublin");
  EXPECT_EQ(date_place_text(std::string("1900"), nullptr), "1900");
}

TEST_F(FactsColors, KindsTakeTheirGroupColourAndTheSettingsOverride) {
  const Rgba birth{0.2f, 0.6f, 0.3f, 1.0f}, death{0.25f, 0.25f, 0.28f, 1.0f};
  const Rgba migration{0.85f, 0.55f, 0.15f, 1.0f}, other{0.25f, 0.45f, 0.75f, 1.0f};
  // These kinds differ in name from the group whose colour they take, which shows the mapping from
  // kind to group: an adoption is drawn like a birth, a will like a death.
  EXPECT_EQ(event_kind_color(EventKind::Adoption), birth);
  EXPECT_EQ(event_kind_color(EventKind::Will), death);
  EXPECT_EQ(event_kind_color(EventKind::Residence), migration);
  EXPECT_EQ(event_kind_color(EventKind::Other), other);

  StyleConfig style;
  // One usable entry and two that must be passed over, the first for its group name and the second
  // for its colour value. Neither may stop the marriage entry from being applied.
  style.event_colors = {{"marriage", "#cc3366"}, {"nogroup", "#112233"}, {"death", "red"}};
  apply_style_event_colors(style);
  // #cc3366 as fractions of 255: 204/255 = 0.8, 51/255 = 0.2, 102/255 = 0.4.
  const Rgba pink{0.8f, 0.2f, 0.4f, 1.0f};
  for (EventKind k : {EventKind::Marriage, EventKind::Divorce, EventKind::Engagement, EventKind::Annulment})
    EXPECT_EQ(event_kind_color(k), pink);
  EXPECT_EQ(event_kind_color(EventKind::Burial), death) << "a colour word is ignored";
  EXPECT_EQ(event_kind_color(EventKind::Baptism), birth) << "an unknown group changes nothing";

  // Setting a slot directly takes effect at once; an empty optional removes the override instead
  // of storing a colour.
  set_event_color_slot(EventColorGroup::Death, Rgba{1, 0, 0, 1});
  EXPECT_EQ(event_kind_color(EventKind::Death), (Rgba{1, 0, 0, 1}));
  set_event_color_slot(EventColorGroup::Death, std::nullopt);
  EXPECT_EQ(event_kind_color(EventKind::Death), death) << "cleared: the built-in colour is back";
}

TEST_F(FactsColors, CitationTexts) {
  FamilyTree tree;
  Source s;
  s.id = "S1";
  s.title = "Parish book";
  // The map key has the @ signs while the citation names the bare S1, so a found title shows that
  // the label lookup bridges the two forms.
  tree.sources["@S1@"] = s;
  auto cite = [](CitationTarget target) {
    SourceCitation c;
    c.target = std::move(target);
    return c;
  };
  const std::string sixty(60, 'a');
  {
    SourceCitation c = cite(SourceId{"S1"});
    c.page = "f. 12";
    c.certainty = Certainty::Primary;
    EXPECT_EQ(citation_label(tree, c), "Parish book, f. 12  (Primary)");
    c.page.reset();
    EXPECT_EQ(citation_label(tree, c), "Parish book (Primary)");
  }
  {
    SourceCitation c = cite(SourceId{"S9"});
    EXPECT_EQ(citation_label(tree, c), "S9") << "an unknown source shows its bare id";
    // A display text takes the place of the bare id when the source cannot be found.
    c.display = "Shown";
    EXPECT_EQ(citation_label(tree, c), "Shown");
  }
  {
    SourceCitation c = cite(std::string("free text"));
    c.text = sixty;
    EXPECT_EQ(citation_detail_text(c), "\xE2\x80\x9E" + sixty + "\xE2\x80\x9D") << "60 characters whole";
    // The outer spaces are trimmed before counting, which leaves 60 letters and one two-byte
    // letter. That is 61 characters, so the text is cut to the first 60 and an ellipsis goes
    // inside the closing quote.
    c.text = "  " + sixty + "\xC5\x82 ";
    EXPECT_EQ(citation_detail_text(c), "\xE2\x80\x9E" + sixty + "\xE2\x80\xA6\xE2\x80\x9D")
        << "61 characters, the last one not ASCII";
    // 59 letters and one two-byte letter make 61 bytes but 60 characters, so nothing is cut.
    // Counting bytes would shorten this text and could split the last letter.
    c.text = std::string(59, 'a') + "\xC5\x82";
    EXPECT_EQ(citation_detail_text(c), "\xE2\x80\x9E" + std::string(59, 'a') + "\xC5\x82\xE2\x80\x9D")
        << "60 characters counted, not bytes";
    // Two spaces and a line break each shrink to one space, which keeps the quotation on one line.
    // The role comes before the quotation, and the blank page adds neither text nor a separator.
    c.text = "a  b\nc";
    c.role = "witness";
    c.page = "  ";
    EXPECT_EQ(citation_detail_text(c), "witness \xC2\xB7 \xE2\x80\x9E" "a b c\xE2\x80\x9D");
  }
}

TEST_F(FactsColors, SharedEventReferencesResolveOrNot) {
  FamilyTree tree;
  Person p;
  p.id = "@I1@";
  p.events.resize(1);
  UnresolvedUnion u;
  // Two events in the person's single union, against one event of her own, so event index 1
  // resolves through the union but not through the person.
  u.events.resize(2);
  p.unresolved_links_mut().marriages.push_back(u);
  tree.persons[p.id] = p;
  Family f;
  f.id = "@F1@";
  f.events.resize(1);
  tree.families[f.id] = f;
  using K = EventOwnerRef::Kind;
  struct Case {
    SharedEventRef ref;
    bool resolves;
  };
  // Each row gives the owner's kind, id and union index, then the event index. Indexes count from
  // 0: union 0 with event 1 is the second of two and resolves, while union 1 is past the end and
  // must give null, as must an unknown owner.
  const std::vector<Case> cases = {
      {{{K::Person, "@I1@", 0}, 0}, true},  {{{K::Person, "@I1@", 0}, 1}, false},
      {{{K::Person, "@I9@", 0}, 0}, false}, {{{K::Family, "@F1@", 0}, 0}, true},
      {{{K::Family, "@F1@", 0}, 1}, false}, {{{K::PersonUnion, "@I1@", 0}, 1}, true},
      {{{K::PersonUnion, "@I1@", 1}, 0}, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(resolve_shared_event_ref(tree, c.ref) != nullptr, c.resolves)
        << static_cast<int>(c.ref.owner.kind) << " " << c.ref.owner.union_index << " " << c.ref.event_index;
  SharedEventIndex index;
  EXPECT_TRUE(shared_event_refs_of(index, "@I1@").empty());
  // Comes after the check for an absent id, because operator[] itself creates the entry.
  index["@I1@"].push_back(cases[0].ref);
  EXPECT_EQ(shared_event_refs_of(index, "@I1@").size(), 1u);
}

}  // namespace
}  // namespace corvane::ui
