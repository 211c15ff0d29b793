// The edit form's Family, Events and Meta sections rendered offscreen in
// both themes to PNGs under build/gallery/ for a person to look at: a rich
// family (two parent couples, three unions of one couple with ordinals,
// split and merge, a create row, children of four kinds, relations, two
// warnings), the events with the kind dropdown open and with a participant
// dropdown open, and the tags with a highlighted suggestion.
// It runs in a child process, as it registers the window's fonts.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "../detail_view/detail_fixture.hpp"
#include "../gallery/gallery_support.hpp"
#include "../kit/run_in_child.hpp"
#include "dates/stored_form.hpp"
#include "edit/draft.hpp"
#include "gui/app/edit_state.hpp"
#include "gui/edit/form.hpp"
#include "gui/state/edit_states.hpp"
#include "test_support.hpp"
#include "tk/platform.hpp"
#include "tk/render.hpp"

namespace corvane::ui {
namespace {

namespace fs = std::filesystem;

// Shared by the child test that writes the sheets and the parent test that looks for them. The
// order counts: the sheets array in RenderAll takes the names by index.
constexpr const char* kFamilySheets[] = {"edit_form_family", "edit_form_events_kind", "edit_form_events_with",
                                         "edit_form_meta"};

// Builds one family in the fixture's tree together with the lists the form suggests from, then
// draws the form from edit states derived from it. The people rows are filled by born() alongside
// the tree, so a person added by another way would be missing from the pickers.
struct EditFamilyGalleryChild : detail_testing::DetailFixture {
  std::vector<std::string> places{"Lublin", "Kraków"};
  std::vector<std::string> vault_tags{"emigrant", "emigrated 1905", "farmer", "soldier"};
  std::vector<std::string> keys{"hometown", "height"};
  std::vector<PersonListRow> rows;

  // Adds the person to the tree and a matching row to the people list. The row takes its date from
  // the stored birth event, so the two cannot disagree.
  Person& born(const std::string& id, const std::string& given, const std::string& surname, std::string year) {
    Person& p = add(id, given, surname);
    p.birth = Event{};
    p.birth->date = std::move(year);
    PersonListRow row;
    row.id = id;
    row.display_name = given + " " + surname;
    row.birth_date = p.birth->date.value_or("");
    row.search_text = text_lower(given + " " + surname);
    rows.push_back(row);
    return p;
  }
  // Lowers byte by byte, which is enough for the unaccented names used here. The cast to unsigned
  // char is needed because std::tolower is undefined for negative values other than EOF.
  static std::string text_lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  }
  static Event wed(std::string date) {
    Event e;
    e.kind = EventKind::Marriage;
    e.date = std::move(date);
    return e;
  }

  // The order matters: persons, then families that refer to their ids, then the main person's own
  // tags, relations and events, and last the draft read from all of it. What is changed in the
  // draft after that counts as the user's edits.
  EditState rich_state() {
    born("@ME@", "Anna", "Nowak", "1880");
    born("@JF@", "Jan", "Nowak", "1850");
    born("@MM@", "Maria", "Wrona", "1870");  // 10 years: a warning
    born("@SF@", "Stefan", "Lis", "1845");
    born("@OT@", "Olga", "Lis", "1848");
    born("@HU@", "Tomasz", "Kowal", "1878");
    born("@K1@", "Zofia", "Kowal", "1905");
    born("@K2@", "Adam", "Kowal", "1907");
    born("@K3@", "Ewa", "Kowal", "1910");
    born("@K4@", "Piotr", "Kowal", "1870");  // born before her: a warning
    born("@GP@", "Karol", "Wrona", "1860");
    // Eight people share a given name with the godfather, so the search for "karol" fills the
    // participant list. The godfather himself already takes part in the baptism.
    for (int i = 0; i < 8; ++i) born("@R" + std::to_string(i) + "@", "Karol", "Kowalczyk " + std::to_string(i), "1890");
    Family& p1 = family("@FP1@", "@JF@", "@MM@", {"@ME@"});
    p1.union_id = UnionId{1};
    p1.events = {wed("1875")};
    // A second union of the same two parents, without children: the first one holds the daughter.
    Family& p2 = family("@FP2@", "@JF@", "@MM@", {});
    p2.union_id = UnionId{2};
    p2.events = {wed("1879")};
    family("@FP3@", "@SF@", "@OT@", {"@ME@"});
    Family& u1 = family("@FU1@", "@ME@", "@HU@", {"@K1@", "@K2@"});
    u1.union_id = UnionId{5};
    // Two marriages within one union, while the next two unions join the same couple again under
    // their own ids. This gives the cards a repeated couple to tell apart.
    u1.events = {wed("1904"), wed("1912")};
    Family& u2 = family("@FU2@", "@ME@", "@HU@", {"@K3@"});
    u2.union_id = UnionId{6};
    u2.events = {wed("1920")};
    Family& u3 = family("@FU3@", "@ME@", "@HU@", {"@K4@"});
    u3.union_id = UnionId{8};
    Person& me = tree.persons.at("@ME@");
    me.set_tags({"emigrant"});
    Relation godparent;
    godparent.kind = "godparent";
    godparent.target = "@GP@";
    me.relations = {godparent};
    Event baptism;
    baptism.kind = EventKind::Baptism;
    baptism.date = "1880-05-02";
    baptism.participants = {"@GP@"};
    Event census;
    census.kind = EventKind::Census;
    census.date = "1900";
    me.events = {baptism, census};
    // Taken once the record is complete, so its tags, relation and events belong to the baseline.
    // The lines below touch state.draft alone, which gives person_field_diff something to report.
    EditState state(PersonDraft::from_person(me, tree), std::nullopt, false);
    PersonDraft& d = state.draft;
    d.child_kinds["@K2@"] = ChildKind::Adopted;
    d.child_kinds["@K3@"] = ChildKind::Step;
    d.child_kinds["@K4@"] = ChildKind::Foster;
    if (d.parent_couples.size() > 1) d.parent_couples[1].kind = ChildKind::Adopted;
    // Nobody in the rows has this name, so the picker has no match and the create row is drawn.
    d.parent_couples[0].search = "Helena Nowak ";
    // The unfinished tag is the beginning of two vault tags, and the key "ho" in the next line is
    // the beginning of hometown, so both kinds of row have something to suggest.
    d.tags.push_back("emig");
    d.custom_rows.push_back({"ho", "Lublin"});
    return state;
  }

  // The inputs hold pointers to the state, the diff and the tree, not copies. In RenderAll the
  // states and diffs live until the test ends, longer than the elements made from them.
  tk::Element form(const EditState& state, const PersonFieldDiff& diff, std::optional<ComboId> open) {
    EditFormInputs in;
    in.state = &state;
    in.note_id = "@ME@";
    in.tree = &tree;
    in.place_names = places;
    in.people_rows = rows;
    in.vault_root = &root;
    in.vault_tags = vault_tags;
    in.vault_property_keys = keys;
    in.open_combo = open;
    in.diff = &diff;
    return person_edit_form_view(in);
  }
};

TEST_F(EditFamilyGalleryChild, RenderAll) {
  // In a normal run of the whole program this test steps aside, so the platform setup and the
  // fonts below don't reach the other tests.
  if (!testing::in_child()) GTEST_SKIP() << "runs inside EditFamilyGallery.Renders";
  tk::init_platform(true);
  gallery::register_window_fonts();
  // A fatal failure inside a helper returns from the helper alone. Without this check the sheets
  // would still be drawn, without the fonts.
  if (::testing::Test::HasFatalFailure()) return;
  const EditState rich = rich_state();
  // The sections set names the folded sections, so leaving one open means inserting all the
  // others. It works on a copy, and rich stays as it was for the next call.
  auto only = [&rich](FormSection open) {
    EditState s = rich;
    s.sections.clear();
    for (std::uint8_t c = 0; c < kEditSectionCount; ++c)
      if (c != static_cast<std::uint8_t>(open)) s.sections.insert(c);
    return s;
  };
  const EditState family = only(FormSection::Family);
  EditState events = only(FormSection::Events);
  // Row 1 was the census. It becomes a custom kind typed halfway, to be drawn with its kind list
  // open, while row 0 gets a search for the sheet with the participant list open.
  events.draft.event_rows[1].kind = EventKind::Other;
  events.draft.event_rows[1].event_type = "Pilgr";
  events.draft.event_rows[0].participant_search = "karol";
  const EditState meta = only(FormSection::Meta);
  const PersonFieldDiff diff = person_field_diff(rich.baseline, rich.draft);
  // The events copy was edited after it was taken from rich, so it needs a diff of its own; the
  // family and meta sheets share the first one.
  const PersonFieldDiff events_diff = person_field_diff(events.baseline, events.draft);
  const fs::path dir = gallery::gallery_dir();
  fs::create_directories(dir);
  for (bool dark : {false, true}) {
    const tk::Theme theme = gallery::app_theme(dark);
    const std::string suffix = dark ? "_dark.png" : "_light.png";
    struct Sheet {
      const char* name;
      tk::Element element;
      tk::Size size;
    };
    // Built anew for each theme, because rendering moves the elements out of the array and leaves
    // nothing to draw a second time.
    Sheet sheets[] = {
        {kFamilySheets[0], form(family, diff, std::nullopt), {460, 3200}},
        {kFamilySheets[1], form(events, events_diff, combo_id(ComboTag::EventKind, 1)), {460, 1900}},
        {kFamilySheets[2], form(events, events_diff, combo_id(ComboTag::EventParticipant, 0)), {460, 1900}},
        {kFamilySheets[3], form(meta, diff, std::nullopt), {460, 1150}},
    };
    for (Sheet& sheet : sheets) {
      const tk::Snapshot shot = tk::render_element(std::move(sheet.element), sheet.size, theme);
      // A sheet that can't be saved is reported by name and the rest are still written.
      EXPECT_TRUE(tk::save_png(shot, dir / (std::string(sheet.name) + suffix))) << sheet.name;
    }
  }
}

TEST(EditFamilyGallery, Renders) {
  if (testing::in_child()) GTEST_SKIP();
  // The filter names the drawing test alone, so the child doesn't come back to this one. A skipped
  // test also ends with 0, which is why the files are looked for as well: four sheets in two
  // themes, eight in all.
  EXPECT_EQ(testing::run_in_child("EditFamilyGalleryChild.*", {"QT_QPA_PLATFORM=offscreen"}), 0);
  for (const char* name : kFamilySheets)
    for (const char* theme : {"_light.png", "_dark.png"})
      EXPECT_TRUE(std::filesystem::exists(gallery::gallery_dir() / (std::string(name) + theme))) << name << theme;
}

}  // namespace
}  // namespace corvane::ui
