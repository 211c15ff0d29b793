// The section cards of the person edit form and their summaries, the small
// widgets and the media tile, drawn through the headless simulator.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../detail_view/detail_fixture.hpp"
#include "edit/draft.hpp"
#include "gui/detail_view/media.hpp"
#include "gui/app/ui_msg.hpp"
#include "gui/edit/sections.hpp"
#include "gui/edit/widgets.hpp"
#include "gui/form/section_card.hpp"
#include "gui/state/edit_states.hpp"
#include "i18n/locale.hpp"
#include "model/records.hpp"
#include "support/simulated_messages.hpp"
#include "test_support.hpp"
#include "tk/testing.hpp"
#include "tk/widgets.hpp"

namespace corvane::ui {
namespace {

namespace fs = std::filesystem;

struct EditSections : ::testing::Test {
  // The expected texts below are the English ones, so the language is set before each test.
  void SetUp() override { set_locale("en"); }
  // For a single look at a widget: the simulator lives just as long as the call. It takes a
  // function and not a finished element, as it builds the element anew for each drawing.
  static std::vector<std::string> texts(std::function<tk::Element()> build) {
    tk::testing::Simulator sim(std::move(build), {600, 800});
    return testing::texts_of(sim);
  }
};

TEST_F(EditSections, ShortenSummaryCountsCharactersNotBytes) {
  // The limit is 44 characters: 44 pass unchanged, while 45 become 43 and the ellipsis, which
  // makes 44 again.
  const std::string a44(44, 'a'), a45(45, 'a');
  EXPECT_EQ(shorten_summary(a44), a44);
  EXPECT_EQ(shorten_summary(a45), std::string(43, 'a') + "\xE2\x80\xA6");
  // The same two lengths with a letter of two bytes: 44 of them are 88 bytes and must still pass
  // uncut, which a count of bytes would not allow.
  std::string accented44, accented45;
  for (int i = 0; i < 44; ++i) accented44 += "\xC4\x85";  // ą, two bytes
  accented45 = accented44 + "\xC4\x85";
  EXPECT_EQ(shorten_summary(accented44), accented44);
  std::string cut;
  for (int i = 0; i < 43; ++i) cut += "\xC4\x85";
  EXPECT_EQ(shorten_summary(accented45), cut + "\xE2\x80\xA6") << "cut at the same character, never inside one";
  // 49 characters in all. The first 43 are the 40 letters and 3 blanks; the blanks are dropped
  // before the ellipsis is added.
  EXPECT_EQ(shorten_summary(std::string(40, 'a') + "     tail"), std::string(40, 'a') + "\xE2\x80\xA6")
      << "trailing blanks of the kept part go";
}

TEST_F(EditSections, SectionCardShowsCountsChangesAndSummaryAsTheyApply) {
  // Returns a builder for the simulator to call on each drawing. It captures by value, since the
  // arguments are gone by the time it runs.
  auto card = [](std::optional<std::uint64_t> items, std::uint64_t changes, bool expanded) {
    return [=] {
      SectionCardInput in;
      in.item_count = items;
      in.title = "Events";
      in.summary = "Baptism";
      in.icon = "anniversaries";
      in.change_count = changes;
      in.expanded = expanded;
      return form_section_card(std::move(in), m::EditToggleSection{FormSection::Events},
                               tk::element(tk::text("BODY")));
    };
  };
  // Without an item count there is no number, and with no changes no change badge: the open card
  // is left with title, arrow and body.
  EXPECT_EQ(texts(card(std::nullopt, 0, true)), (std::vector<std::string>{"Events", "\xE2\x96\xBE", "BODY"}));
  // Closed, the card swaps its body for the summary and turns its arrow.
  EXPECT_EQ(texts(card(std::nullopt, 1, false)),
            (std::vector<std::string>{"Events", "Baptism", "1 change", "\xE2\x96\xB8"}));
  EXPECT_EQ(texts(card(0, 2, true)), (std::vector<std::string>{"Events", "2 changes", "0", "\xE2\x96\xBE", "BODY"}))
      << "a present 0 shows; an expanded card never shows its summary";

  // One press on the header, on its title or its badges, sends one toggle.
  tk::testing::Simulator sim(card(3, 2, false), {600, 400});
  for (const char* where : {"Events", "2 changes", "3"}) {
    // Clears what the previous press sent. The messages are collected and not applied, so the card
    // stays closed with the same badges for all three presses.
    sim.take_messages();
    ASSERT_TRUE(sim.click(where)) << where;
    EXPECT_EQ(testing::app_messages(sim), std::vector<Message>{m::EditToggleSection{FormSection::Events}}) << where;
  }
}

// Takes the tree and the scratch vault folder from the detail view's fixture; the tests add people
// and files to them as needed.
struct Summaries : detail_testing::DetailFixture {};

TEST_F(Summaries, FamilyEventsSourcesNotesAndMeta) {
  add("@A@", "Anna", "Nowak");
  add("@J@", "  ", "Kowal");  // a blank given name: the full name
  add("@P@", "Piotr");
  add("@X@");                 // no name at all
  PersonDraft d;
  // No summary at all, as opposed to an empty one, when there is nothing to sum up.
  EXPECT_EQ(family_section_summary(d, tree), std::nullopt);
  d.parent_couples.push_back({});
  d.parent_couples[0].partners = {"@A@", "@J@"};
  d.unions.push_back({});
  d.unions[0].partner = "@P@";
  d.children = {"@c1@", "@c2@"};
  const std::string dot = " \xC2\xB7 ";
  // The parts come in a fixed order: parents joined by "&", then partners, then the children as a
  // bare number, here 2.
  EXPECT_EQ(family_section_summary(d, tree), "Anna & Kowal" + dot + "Piotr" + dot + "+2");
  add("@J2@", "Jan", "Nowak");
  d.parent_couples[0].partners = {"@A@", "@J2@"};
  // Once both have a given name the surnames are left out: Anna Nowak and Jan Nowak become "Anna &
  // Jan".
  EXPECT_EQ(family_section_summary(d, tree), "Anna & Jan" + dot + "Piotr" + dot + "+2");
  // Two ways of having no name: @X@ is in the tree without one, @gone@ isn't in the tree. Neither
  // may leave a stray "&" or dot behind.
  d.parent_couples[0].partners = {"@X@", "@gone@"};
  EXPECT_EQ(family_section_summary(d, tree), "Piotr" + dot + "+2") << "a couple without names adds nothing";

  EXPECT_EQ(events_section_summary(d), std::nullopt);
  d.event_rows.resize(3);
  d.event_rows[0].kind = EventKind::Baptism;
  d.event_rows[1].kind = EventKind::Other;
  // A blank type of one's own counts as none, so the row falls back to the name of its kind,
  // "Other".
  d.event_rows[1].event_type = "  ";
  d.event_rows[2].kind = EventKind::Census;
  // The first two events are named and the rest counted: three rows leave "+1".
  EXPECT_EQ(events_section_summary(d), "Baptism" + dot + "Other" + dot + "+1");

  EXPECT_EQ(sources_section_summary(d), std::nullopt);
  d.death_citations.push_back({});
  // A blank title is passed over, so the summary goes on to the next citation, whose title is
  // shown without its outer blanks.
  d.death_citations[0].target = std::string("  ");
  d.citations.push_back({});
  d.citations[0].target = std::string("  Parish book ");
  EXPECT_EQ(sources_section_summary(d), "Parish book");

  // The first two lines hold only blanks and a carriage return. The first line with text is taken,
  // without its blanks or its "\r".
  d.notes = " \r\n\n  First real line \r\nsecond";
  EXPECT_EQ(notes_section_summary(d), "First real line");
  d.notes = " \n\t\n";
  EXPECT_EQ(notes_section_summary(d), std::nullopt);

  // Unlike the sections above, this one has a text for having nothing in it; a single tag is
  // enough to take it away.
  EXPECT_EQ(meta_section_summary(d), "empty");
  d.tags = {"x"};
  EXPECT_EQ(meta_section_summary(d), std::nullopt);
}

TEST_F(Summaries, SectionChangeCountsSumTheirDiffFields) {
  // Flags count as one change each and numbers as their value, so this makes 12: Identity 2, Life
  // 1, Family 3, Sources 2, Notes 1 and Meta 3.
  PersonFieldDiff diff;
  diff.research = true;
  diff.given_name = true;
  diff.birth_key_stop = true;
  diff.children = 2;
  diff.unions = 1;
  diff.citations = 1;
  diff.evidence_gaps = 1;
  diff.notes = true;
  diff.tags = 3;
  EXPECT_EQ(section_change_count(diff, FormSection::Identity), 2u);
  EXPECT_EQ(section_change_count(diff, FormSection::Life), 1u);
  EXPECT_EQ(section_change_count(diff, FormSection::Family), 3u);
  EXPECT_EQ(section_change_count(diff, FormSection::Events), 0u);
  EXPECT_EQ(section_change_count(diff, FormSection::Sources), 2u);
  EXPECT_EQ(section_change_count(diff, FormSection::Notes), 1u);
  EXPECT_EQ(section_change_count(diff, FormSection::Meta), 3u);
  std::uint64_t sum = 0;
  for (std::uint8_t s = 0; s < 8; ++s) sum += section_change_count(diff, static_cast<FormSection>(s));
  // A new field in the diff has to be given to exactly one section: left out, the sum falls short
  // of the total; given to two, it goes over.
  EXPECT_EQ(sum, diff.total()) << "the sections share out the footer's total";
}

TEST_F(Summaries, MediaTilesByKind) {
  picture("Photos/a.JPG");
  file("Scans/x.PDF");
  file("J.Smith/will.pdf");
  file("notes.txt");
  file("README");
  struct Case {
    const char* entry;
    const char* text;  // the tile's text; empty for a thumbnail
    // Empty for a tile whose press must send nothing.
    std::optional<Message> press;
  };
  // A PDF tile is labelled with all that follows the first dot of its entry, in capitals:
  // "Scans/x.PDF" gives "PDF", while a dot in the folder's name brings the rest of the path along.
  // Other kinds of file, and paths leading out of the vault, show their entry as it stands and
  // can't be pressed.
  const Case cases[] = {
      {"Scans/x.PDF", "PDF", Message(m::OpenMedia{"Scans/x.PDF"})},
      {"J.Smith/will.pdf", "SMITH/WILL.PDF", Message(m::OpenMedia{"J.Smith/will.pdf"})},
      {"notes.txt", "notes.txt", std::nullopt},
      {"README", "README", std::nullopt},
      {"../out.jpg", "../out.jpg", std::nullopt},
      {"/etc/a.png", "/etc/a.png", std::nullopt},
  };
  for (const Case& c : cases) {
    tk::testing::Simulator sim([&] { return media_tile(root, c.entry); }, {300, 200});
    EXPECT_EQ(testing::texts_of(sim), std::vector<std::string>{c.text}) << c.entry;
    sim.take_messages();
    // The result of the click isn't checked, as a plain tile need not take it; what counts is the
    // messages sent.
    sim.click(c.text);
    const std::vector<Message> sent = testing::app_messages(sim);
    if (c.press) {
      EXPECT_EQ(sent, std::vector<Message>{*c.press}) << c.entry;
    } else {
      EXPECT_TRUE(sent.empty()) << c.entry;
    }
  }
  tk::testing::Simulator thumb([&] { return media_tile(root, "Photos/a.JPG"); }, {300, 200});
  EXPECT_TRUE(testing::texts_of(thumb).empty()) << "a picture is a thumbnail";
  // A thumbnail has no text to search for, so it is found by the id made from its entry.
  const auto tile = thumb.find_id(media_tile_id("Photos/a.JPG"));
  ASSERT_TRUE(tile);
  EXPECT_EQ(tile->bounds.width, 48);
  thumb.click_at({tile->bounds.x + 4, tile->bounds.y + 4});
  // The preview gets the full path under the vault's root, whereas OpenMedia above carries the
  // entry as stored.
  EXPECT_EQ(testing::app_messages(thumb), std::vector<Message>{m::PreviewImage{root / "Photos" / "a.JPG"}});
}

TEST_F(EditSections, ChipsKindButtonsAndQuickAddEntries) {
  tk::testing::Simulator chip([] { return removable_chip("", m::ClearRelationTarget{1}); }, {300, 100});
  // Even with an empty label the chip keeps its remove sign, so that it can still be taken away.
  EXPECT_EQ(testing::texts_of(chip), (std::vector<std::string>{"", "\xC3\x97"}));
  chip.click("\xC3\x97");
  EXPECT_EQ(testing::app_messages(chip), std::vector<Message>{m::ClearRelationTarget{1}});

  const ChildKind kinds[] = {ChildKind::Birth, ChildKind::Adopted, ChildKind::Step, ChildKind::Foster};
  std::vector<std::string> parents, child;
  for (ChildKind k : kinds) {
    // The flag chooses the wording for parent or child. Only one kind differs between them:
    // "Adoptive" for a parent, "Adopted" for a child.
    parents.push_back(texts([k] { return child_kind_button(k, false, m::EditPersonParentKindCycle{0}); }).at(0));
    child.push_back(texts([k] { return child_kind_button(k, true, m::EditPersonChildKindCycle{0}); }).at(0));
  }
  EXPECT_EQ(parents, (std::vector<std::string>{"Biological", "Adoptive", "Step", "Foster"}));
  EXPECT_EQ(child, (std::vector<std::string>{"Biological", "Adopted", "Step", "Foster"}));

  const std::vector<std::string> known{"Census", "Birth record"};
  const auto labels = [&](std::string_view typed) {
    std::vector<std::string> out;
    for (const ComboAction& a : vocab_quick_add_entries(VocabList::Categories, typed, known)) out.push_back(a.label);
    return out;
  };
  const std::string manage = lookup_text("vocab.manage");
  EXPECT_EQ(labels("   "), std::vector<std::string>{manage});
  // Typed text is trimmed and then compared with case: " Census " is already known, while " census
  // " below is offered as new.
  EXPECT_EQ(labels(" Census "), std::vector<std::string>{manage}) << "the exact label, trimmed";
  // The literal is broken before "census" because a hex escape takes in all the hex digits that
  // follow, and "ce" would become part of it.
  EXPECT_EQ(labels(" census "),
            (std::vector<std::string>{"+ Add \xE2\x80\x9C" "census\xE2\x80\x9D\xE2\x80\xA6", manage}));
  const auto entries = vocab_quick_add_entries(VocabList::Categories, " census ", known);
  // The message carries the trimmed word. Both entries are wrapped in ComboPick, as choices made
  // from an open list.
  EXPECT_EQ(entries[0].message, Message(m::ComboPick{Box<Message>(Message(m::VocabQuickAdd{VocabList::Categories, "census"}))}));
  EXPECT_EQ(entries[1].message, Message(m::ComboPick{Box<Message>(Message(m::ShowVocabulary{VocabList::Categories}))}));
}

}  // namespace
}  // namespace corvane::ui
