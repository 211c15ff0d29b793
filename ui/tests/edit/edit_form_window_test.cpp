// The person edit form in the window, driven as a person drives it: the
// example vault copied into a scratch home, the inspector's Edit pressed,
// then clicks and typing on the drawn form, each message through
// App::update and the form drawn again from the new state.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "../detail_view/detail_fixture.hpp"
#include "gui/app/profile.hpp"
#include "gui/edit/family.hpp"
#include "gui/kit/search.hpp"
#include "gui/kit/text_helpers.hpp"
#include "gui/form/section_card.hpp"
#include "gui/state/edit_states.hpp"
#include "i18n/locale.hpp"
#include "support/driver.hpp"
#include "support/example_vault.hpp"
#include "support/forwarding_profile.hpp"
#include "support/simulated_messages.hpp"
#include "test_support.hpp"

namespace corvane::ui {
namespace {

namespace fs = std::filesystem;

// The product's answers, but the married surname listed first.
class MarriedFirstProfile : public testing::ForwardingProfile {
 public:
  using ForwardingProfile::ForwardingProfile;
  // False puts the married surname above the birth surname; the last identity test here checks
  // that order and that typing still lands in the right field.
  bool flag_a() const override { return false; }
};

// The helpers find a control by its drawn text and press at its position. A click can open a
// section or add a row and so move what lies below, so look a position up again after such a
// change.
struct EditFormWindow : testing::ExampleVaultWindow {
  // Valid only while a person is being edited: edited_person is dereferenced without a check, and
  // at() throws if no form state is kept under that id.
  EditState& state() { return ws().edit_states.at(*ws().edited_person); }
  // BeginEdit carries no id, so the selection has to be set before it is sent. The simulator comes
  // back with the form already drawn.
  tk::testing::Simulator& edit(const std::string& id) {
    ws().selected_person = id;
    d.send(m::BeginEdit{});
    return opened_view();
  }
  // The window once the inspector has slid open.
  tk::testing::Simulator& opened_view() {
    // A full second of app time lets the slide finish before the view is laid out, so the
    // positions found afterwards are the resting ones.
    d.advance(std::chrono::milliseconds(1000));
    // The view is far taller than a real screen, which leaves room for long open sections to be
    // found and clicked without scrolling.
    return d.view({1280, 8000});
  }
  static std::vector<std::string> texts(tk::testing::Simulator& sim) { return testing::texts_of(sim); }
  // Compares whole texts, so "1 change" is not found inside "11 changes".
  static long count(tk::testing::Simulator& sim, const std::string& text) {
    const auto all = texts(sim);
    return std::count(all.begin(), all.end(), text);
  }
  // ASSERT_TRUE returns from the function it stands in, so a failure here ends this helper and not
  // the calling test. The steps after it still run and may report failures that follow from the
  // first one.
  static void click(tk::testing::Simulator& sim, const std::string& text) { ASSERT_TRUE(sim.click(text)) << text; }
  // Clicks into the input under `label` and types, as a person does.
  static void type_under(tk::testing::Simulator& sim, const std::string& label, std::string_view what) {
    const auto found = sim.find_text(label);
    ASSERT_TRUE(found) << label;
    // The input has no text of its own to search for, so it is reached from its label: 20 to the
    // right of the label's left edge and 16 below its bottom. A label at x 100, y 50 and 14 high
    // gives a click at (120, 80).
    sim.click_at({found->bounds.x + 20, found->bounds.y + found->bounds.height + 16});
    // The click may set the caret in the middle of the value; End moves it behind the last
    // character, so that "o" typed into "Wojciech" gives "Wojciecho".
    sim.tap_key(tk::NamedKey::End);
    sim.type(what);
  }
  // Deletes backwards from the end, one Backspace for each character, so length must be at least
  // that of the shown value: 8 for "Wojciech", 5 for "Wrona". The callers check afterwards that
  // the draft field is empty.
  static void clear_under(tk::testing::Simulator& sim, const std::string& label, std::size_t length) {
    const auto found = sim.find_text(label);
    ASSERT_TRUE(found) << label;
    sim.click_at({found->bounds.x + 20, found->bounds.y + found->bounds.height + 16});
    sim.tap_key(tk::NamedKey::End);
    for (std::size_t i = 0; i < length; ++i) sim.tap_key(tk::NamedKey::Backspace);
  }
};

// Follows the set of collapsed sections through the header button and one section's own header,
// comparing it with what is drawn.
TEST_F(EditFormWindow, EditOpensCollapsedAndTheHeaderButtonOpensAndClosesEverySection) {
  tk::testing::Simulator& sim = edit("@I1@");
  EXPECT_TRUE(sim.find_text(lookup_text("title.edit_person")));
  EXPECT_TRUE(sim.find_text("Wojciech Wrona")) << "the preview card";
  EXPECT_FALSE(sim.find_text(lookup_text("field.given_name"))) << "every section collapsed";
  // The note has 50 characters, over the limit of 44, so its first 43 are kept and an ellipsis
  // added: the summary ends in "until his" and the ellipsis.
  EXPECT_TRUE(sim.find_text(shorten_summary("Wojciech ran the mill at Lipowiec until his death.")))
      << "the notes summary, shortened";
  EXPECT_TRUE(sim.find_text(lookup_text("form.empty"))) << "the meta summary";

  click(sim, lookup_text("form.expand_all"));
  // The set holds the collapsed sections, not the open ones, so empty means that everything is
  // open.
  EXPECT_TRUE(state().sections.empty());
  EXPECT_TRUE(sim.find_text(lookup_text("form.collapse_all")));
  EXPECT_TRUE(sim.find_text(lookup_text("field.given_name")));
  EXPECT_FALSE(sim.find_text(lookup_text("form.empty"))) << "an open section shows no summary";

  click(sim, lookup_text("section.notes"));
  // The set was empty before, so the press leaves just the number of Notes, 6. Had the press been
  // handled twice, the second toggle would have emptied the set again.
  EXPECT_EQ(state().sections, (std::set<std::uint8_t>{6})) << "one press, one toggle";
  // One collapsed section is enough for the header button to offer opening them all.
  EXPECT_TRUE(sim.find_text(lookup_text("form.expand_all")));
  click(sim, lookup_text("form.expand_all"));
  click(sim, lookup_text("form.collapse_all"));
  // Two presses were needed: with Notes closed the button first opens everything, and only then
  // does it offer to close. Closing puts all 8 section numbers into the set.
  EXPECT_EQ(state().sections.size(), 8u);
}

TEST_F(EditFormWindow, TypingMarksTheFieldCountsTheChangeAndSaveWritesTheNote) {
  tk::testing::Simulator& sim = edit("@I1@");
  click(sim, lookup_text("section.identity"));
  // The baseline for the count below: an untouched draft marks nothing, so the one marker that
  // appears comes from the typed letter.
  EXPECT_EQ(count(sim, "CHANGED"), 0);
  type_under(sim, lookup_text("field.given_name"), "o");
  EXPECT_EQ(state().draft.given, "Wojciecho");
  EXPECT_EQ(count(sim, "CHANGED"), 1);
  EXPECT_EQ(count(sim, "1 change"), 2) << "the section's header and the footer";
  EXPECT_TRUE(sim.find_text("Wojciecho Wrona")) << "the preview follows the draft";

  click(sim, lookup_text("action.save"));
  // Read back from the vault on disk, so the check covers the whole way from the key press to the
  // written file and not just the workspace in memory.
  const std::string note = corvane::testing::slurp(vault / "Persons" / "I1.md");
  EXPECT_NE(note.find("given: Wojciecho"), std::string::npos) << note;
}

TEST_F(EditFormWindow, SaveWaitsForANameAndTheSurnameMarkersStayApart) {
  tk::testing::Simulator& sim = edit("@I1@");
  click(sim, lookup_text("section.identity"));
  // Both names have to go: as the later part of this test shows, a surname alone is enough to let
  // Save work.
  clear_under(sim, lookup_text("field.given_name"), 8);
  clear_under(sim, lookup_text("field.married_name"), 5);
  ASSERT_TRUE(state().draft.given.empty());
  ASSERT_TRUE(state().draft.surname.empty());
  EXPECT_TRUE(sim.find_text(lookup_text("edit.save_needs_name")));
  // The number of open form states, compared after the press to show that Save closed none of
  // them.
  const std::size_t handled = d.app().workspace()->edit_states.size();
  // Empties the simulator's list of messages, so that what is read after the click comes from that
  // click alone.
  sim.take_messages();
  // The helper fails if the text isn't drawn, so this also checks that the waiting button keeps
  // its label.
  click(sim, lookup_text("action.save"));
  EXPECT_TRUE(testing::app_messages(sim).empty()) << "Save shows but sends nothing";
  EXPECT_EQ(d.app().workspace()->edit_states.size(), handled);

  // The given name is still empty here: one letter in the surname is enough to end the waiting.
  type_under(sim, lookup_text("field.married_name"), "L");
  EXPECT_FALSE(sim.find_text(lookup_text("edit.save_needs_name")));
  // Both fields differ from the baseline: the given name went from "Wojciech" to empty, the
  // surname from "Wrona" to "L".
  EXPECT_EQ(count(sim, "CHANGED"), 2) << "given name and married surname";
  // Looked up after the typing, since the save hint has gone and the markers have come in the
  // meantime.
  const auto married = sim.find_text(lookup_text("field.married_name"));
  const auto birth = sim.find_text(lookup_text("field.maiden_name"));
  ASSERT_TRUE(married && birth);
  // All markers share the same text, so they are told apart by height: one belongs to a field when
  // its top lies less than 8 from the top of that field's label.
  std::vector<float> marker_rows;
  for (const auto& f : sim.all_texts())
    if (f.text == "CHANGED") marker_rows.push_back(f.bounds.y);
  EXPECT_TRUE(std::any_of(marker_rows.begin(), marker_rows.end(),
                          [&](float y) { return std::abs(y - married->bounds.y) < 8; }))
      << "the married surname's marker";
  EXPECT_FALSE(std::any_of(marker_rows.begin(), marker_rows.end(),
                           [&](float y) { return std::abs(y - birth->bounds.y) < 8; }))
      << "not the birth surname's";
  // This window keeps the product's own profile; with flag_a false the order is the other way
  // round.
  EXPECT_LT(birth->bounds.y, married->bounds.y) << "the birth surname first in this product";

  sim.take_messages();
  click(sim, lookup_text("action.save"));
  EXPECT_EQ(testing::app_messages(sim), std::vector<Message>{m::Save{}});
}

TEST_F(EditFormWindow, UncertainCountsOneChangeWithoutAMarker) {
  tk::testing::Simulator& sim = edit("@I1@");
  click(sim, lookup_text("section.identity"));
  const auto box = sim.find_text(lookup_text("field.research"));
  ASSERT_TRUE(box);
  // The press lands in the middle of the label's text and not on the box beside it, so the label
  // has to toggle the field as well.
  sim.click_at({box->bounds.x + box->bounds.width / 2, box->bounds.y + box->bounds.height / 2});
  EXPECT_TRUE(state().draft.research);
  EXPECT_EQ(count(sim, "CHANGED"), 0);
  // The change is still counted in the section's header and in the footer, though no marker is
  // drawn at the field itself.
  EXPECT_EQ(count(sim, "1 change"), 2);
}

TEST_F(EditFormWindow, ANewPersonHasNoPreviewAndSaveWaitsForAName) {
  // NewPerson needs no selection, so the test sends it directly and opens the view itself instead
  // of going through edit().
  d.send(m::NewPerson{});
  tk::testing::Simulator& sim = opened_view();
  EXPECT_TRUE(sim.find_text(lookup_text("title.edit_person")));
  EXPECT_FALSE(sim.find_id("portrait-placeholder")) << "no preview card";
  EXPECT_TRUE(sim.find_text(lookup_text("field.given_name"))) << "a new person opens on its own fields";
  EXPECT_TRUE(sim.find_text(lookup_text("edit.save_needs_name")));
  // A given name without any surname is enough too, as a surname without a given name is in the
  // test above.
  type_under(sim, lookup_text("field.given_name"), "Ola");
  EXPECT_FALSE(sim.find_text(lookup_text("edit.save_needs_name")));
}

TEST_F(EditFormWindow, PhotosOfferThePortraitRulesOfTheInspector) {
  fs::create_directories(vault / "Photos");
  // The capital extension is deliberate test data: a.JPG has to count as a picture just as b.png
  // does.
  corvane::testing::spit(vault / "Photos" / "a.JPG", detail_testing::kTinyPng);
  corvane::testing::spit(vault / "Photos" / "b.png", detail_testing::kTinyPng);
  corvane::testing::spit(vault / "Photos" / "x.pdf", "%PDF");
  tk::testing::Simulator& sim = edit("@I1@");
  // Written straight into the draft, past App::update. The positions matter below: 0 is missing, 1
  // is a.JPG, 2 is b.png, 3 an absolute path, 4 a path with "..", 5 a PDF.
  state().draft.media = {"Photos/missing.png", "Photos/a.JPG", "Photos/b.png", (vault / "Photos" / "b.png").string(),
                         "Photos/../Photos/b.png", "Photos/x.pdf"};
  // Taking the section out of the collapsed set opens it.
  state().sections.erase(static_cast<std::uint8_t>(FormSection::Media));
  // No message was sent for these changes, so the form has to be drawn again by hand.
  sim.rebuild();
  // Entry 0 has no file, so the portrait falls to entry 1, a.JPG.
  EXPECT_EQ(count(sim, lookup_text("media.primary")), 1) << "one portrait: the first picture in the vault";
  EXPECT_EQ(count(sim, lookup_text("media.set_primary")), 1) << "only b.png; not missing, absolute, '..' or a PDF";
  const auto portrait = sim.find_text(lookup_text("media.primary"));
  const auto a = sim.find_text("a.JPG");
  ASSERT_TRUE(portrait && a);
  // The label and the file name share a row when their vertical centres lie within 4 of each
  // other.
  EXPECT_NEAR(portrait->bounds.y + portrait->bounds.height / 2, a->bounds.y + a->bounds.height / 2, 4);
  // The count takes in all six entries, also those that can't become the portrait.
  EXPECT_TRUE(sim.find_text("6")) << "the count beside Photos";
  sim.take_messages();
  click(sim, lookup_text("media.set_primary"));
  // The message carries the position in draft.media, where b.png is 2, and not its position among
  // the usable pictures, where it would be 1.
  EXPECT_EQ(testing::app_messages(sim).front(), Message(m::SetPrimaryMedia{2}));
}

TEST_F(EditFormWindow, TheMarriedSurnameComesFirstWhenFlagAIsFalse) {
  // Set before the form is opened, so that the first drawing already uses it. The wrapper is built
  // around the profile the app had until then.
  d.app().profile = std::make_shared<MarriedFirstProfile>(d.app().profile);
  tk::testing::Simulator& sim = edit("@I1@");
  click(sim, lookup_text("section.identity"));
  const auto married = sim.find_text(lookup_text("field.married_name"));
  const auto birth = sim.find_text(lookup_text("field.maiden_name"));
  ASSERT_TRUE(married && birth);
  EXPECT_LT(married->bounds.y, birth->bounds.y);
  type_under(sim, lookup_text("field.married_name"), "x");
  // Moving the field must not change what it edits: "Wrona" and the typed "x" have to end up in
  // surname, not in the birth surname.
  EXPECT_EQ(state().draft.surname, "Wronax") << "keeps its message";
}

TEST_F(EditFormWindow, ANewMotherTypedIntoTheParentsPickerIsSavedAsHerOwnNote) {
  tk::testing::Simulator& sim = edit("@I1@");
  click(sim, lookup_text("section.family"));
  const auto picker = sim.find_text(lookup_text("placeholder.add_parents"));
  ASSERT_TRUE(picker) << "the first couple's picker";
  // The placeholder stands inside the input, so the click goes onto the text itself and not below
  // it as in type_under.
  sim.click_at({picker->bounds.x + 4, picker->bounds.y + picker->bounds.height / 2});
  sim.type("Helena Zawada");
  // Typing fills just the search text; nobody joins the couple until a create button or a row is
  // pressed.
  ASSERT_EQ(state().draft.parent_couples.at(0).partners.size(), 0u);
  ASSERT_EQ(state().draft.parent_couples.at(0).search, "Helena Zawada");
  // The people list draws sex glyphs too: press the one drawn after the create
  // row's label (the narrow inspector may put the buttons on the next line).
  const auto all = sim.all_texts();
  const auto row = std::find_if(all.begin(), all.end(), [](const tk::testing::Found& f) {
    return f.text == "+ Create new \"Helena Zawada\":";
  });
  ASSERT_NE(row, all.end());
  // The search starts at the create row's label and not at the beginning, which skips the glyphs
  // drawn earlier in the people list.
  const auto glyph =
      std::find_if(row, all.end(), [](const tk::testing::Found& f) { return f.text == "\xE2\x99\x80"; });
  ASSERT_NE(glyph, all.end());
  // The press has to work on an open picker: closing the list must not swallow it and make a
  // second press necessary.
  ASSERT_TRUE(d.app().open_combo) << "pressed while the picker is open";
  sim.click_at({glyph->bounds.x + glyph->bounds.width / 2, glyph->bounds.y + glyph->bounds.height / 2});
  ASSERT_EQ(state().draft.parent_couples.at(0).partners.size(), 1u)
      << "one press on the open picker's create button adds the new mother";
  // A copy, not a reference, since saving may do away with the draft it comes from.
  const std::string mother = state().draft.parent_couples[0].partners.back();
  click(sim, lookup_text("action.save"));

  std::string mother_note;
  // The new note's file name isn't known here, so the vault's .md files are searched for one that
  // holds both names.
  for (const auto& entry : fs::recursive_directory_iterator(vault)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".md") continue;
    const std::string text = corvane::testing::slurp(entry.path());
    if (text.find("Helena") != std::string::npos && text.find("Zawada") != std::string::npos) mother_note = text;
  }
  EXPECT_FALSE(mother_note.empty()) << "the new person's note";
  const std::string own = corvane::testing::slurp(vault / "Persons" / "I1.md");
  const auto& people = ws().people_rows;
  const auto listed = std::find_if(people.begin(), people.end(),
                                   [&mother](const PersonListRow& r) { return r.id == mother; });
  ASSERT_NE(listed, people.end()) << "the people list shows her";
  // Ids are wrapped in one sign at each end, which the note leaves out: "@I1@" has size 4, and
  // substr(1, 2) gives "I1".
  EXPECT_NE(own.find(listed->id.substr(1, listed->id.size() - 2)), std::string::npos)
      << "the person's note lists the new parent\n" << own;
}

// The parents picker searches the vault's kept search texts: typed into on
// the window, it draws the rows a scan of the rows themselves finds, and a
// text found only across two neighbouring rows' texts offers nobody.
TEST_F(EditFormWindow, TheParentsPickerOffersWhatAScanOfTheRowsFinds) {
  tk::testing::Simulator& sim = edit("@I1@");
  click(sim, lookup_text("section.family"));
  const auto picker = sim.find_text(lookup_text("placeholder.add_parents"));
  ASSERT_TRUE(picker);
  sim.click_at({picker->bounds.x + 4, picker->bounds.y + picker->bounds.height / 2});
  const auto& rows = ws().people_rows;
  ASSERT_GE(rows.size(), 2u);
  // The end of one row's text and the start of the next, held by neither.
  std::string seam;
  std::size_t seam_row = 0;
  // Written as i + 1 < size and not i < size - 1, as size() is unsigned and the subtraction would
  // wrap round on an empty list.
  for (std::size_t i = 0; i + 1 < rows.size() && seam.empty(); ++i) {
    const std::string& a = rows[i].search_text;
    const std::string& b = rows[i + 1].search_text;
    // Needs two bytes on either side and no blank at the joint, so that the query really runs
    // across the boundary: a text ending in "wrona" followed by one starting with "helena" gives
    // "nahe".
    if (a.size() < 2 || b.size() < 2 || a.back() == ' ' || b.front() == ' ') continue;
    const std::string joined = a.substr(a.size() - 2) + b.substr(0, 2);
    // The joined text is of use only if no single row holds it; otherwise a correct picker would
    // offer that row.
    if (first_rows_by_search(rows, joined, 1).empty()) {
      seam = joined;
      seam_row = i;
    }
  }
  ASSERT_FALSE(seam.empty()) << "two neighbouring rows to search across";
  const std::string own[] = {"@I1@"};
  // Two queries that must find someone and two that must find nobody.
  for (const std::string& query : {std::string("a"), std::string("wro"), seam, std::string("zzz")}) {
    sim.type(query);
    ASSERT_EQ(state().draft.parent_couples.at(0).search, query);
    // The expected rows come from the plain scan, leaving out the couple's present partners and
    // the edited person, and stop at the picker's limit.
    const auto want = person_picker_rows(rows, query, state().draft.parent_couples[0].partners, own,
                                         kMaxPersonOptions);
    // Compares the kept search texts with the scan directly, under a limit of 999, so a difference
    // beyond the few drawn options or in their order shows too.
    EXPECT_EQ(ws().people_matches->first_rows(rows, query, 999), first_rows_by_search(rows, query, 999)) << query;
    if (query == seam || query == "zzz") {
      EXPECT_TRUE(want.empty()) << query;
    } else {
      EXPECT_FALSE(want.empty()) << query;
    }
    const auto drawn = texts(sim);
    for (const PersonListRow* row : want)
      EXPECT_NE(std::find(drawn.begin(), drawn.end(), name_with_life_span(*row)), drawn.end())
          << query << ": " << row->id;
    // The create row is drawn with or without matches, as a person not found is the one to be
    // created.
    EXPECT_NE(std::find(drawn.begin(), drawn.end(), fmt::format("+ Create new \"{}\":", query)), drawn.end())
        << query;
    if (query == seam) {
      // The loop above checks just that expected rows are drawn. With nobody expected it checks
      // nothing, so the two rows of the seam are looked for by name.
      for (std::size_t i : {seam_row, seam_row + 1})
        EXPECT_EQ(std::find(drawn.begin(), drawn.end(), name_with_life_span(rows[i])), drawn.end())
            << "neither row of the seam is offered: " << rows[i].id;
    }
    // Empties the field for the next query; anything left over would fail the check of the search
    // text on the next round.
    for (std::size_t i = 0; i < query.size(); ++i) sim.tap_key(tk::NamedKey::Backspace);
  }
}

}  // namespace
}  // namespace corvane::ui
