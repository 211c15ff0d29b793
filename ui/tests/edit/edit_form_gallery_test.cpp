// The person edit form rendered offscreen in both themes to PNGs under
// build/gallery/ for a person to look at: a rich person with every section
// open (readings, an unrecognised date, changed fields, citations of an
// existing and of a new source, photos), the same form collapsed with its
// summaries and change counts, and a new person whose Save waits for a name.
// It runs in a child process, as it registers the window's fonts.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "../detail_view/detail_fixture.hpp"
#include "../gallery/gallery_support.hpp"
#include "../kit/run_in_child.hpp"
#include "edit/draft.hpp"
#include "gui/app/edit_state.hpp"
#include "gui/edit/form.hpp"
#include "gui/state/edit_states.hpp"
#include "tk/platform.hpp"
#include "test_support.hpp"
#include "tk/render.hpp"

namespace corvane::ui {
namespace {

namespace fs = std::filesystem;

constexpr const char* kEditFormSheets[] = {"edit_form_open", "edit_form_open_top", "edit_form_collapsed",
                                          "edit_form_new"};

struct EditFormGalleryChild : detail_testing::DetailFixture {
  std::vector<std::string> places{"Lublin", "Lipowiec", "Kraków"};
  std::vector<std::string> titles{"Parish book of St. Michael"};
  std::vector<std::string> categories{"Birth record", "Census"};

  EditState rich_state() {
    // The program's own icon stands in for the photos.
    const std::string icon = corvane::testing::slurp(corvane::testing::source_dir() / "assets" / "brand" / "icon.png");
    file("media/anna.png", icon);
    file("media/wedding.png", icon);
    file("scans/Record.PDF", "%PDF-1.4");
    Person& anna = add("@I1@", "Anna", "Nowak");
    anna.sex = Sex::Female;
    anna.name.maiden = "Kowalska";
    anna.birth = Event{};
    anna.birth->date = "1872-03-12";
    anna.birth->place = PlaceRef{std::nullopt, "Lublin"};
    anna.death = Event{};
    anna.death->date = "ABT 1931";
    anna.media = {"media/anna.png", "media/wedding.png", "scans/Record.PDF"};
    anna.notes = "Came to Kraków as a girl; wrote to her sister every spring.";
    Source parish;
    parish.id = "S1";
    parish.title = "Parish book of St. Michael";
    tree.sources["@S1@"] = parish;
    SourceCitation cite;
    cite.target = SourceId{"S1"};
    cite.page = "f. 12";
    cite.certainty = Certainty::Primary;
    anna.birth->sources = {cite};
    EditState state(PersonDraft::from_person(anna, tree), std::nullopt, false);
    // What a person has typed since the form opened.
    state.draft.given = "Anna Maria";
    state.draft.birth_date = "12 III 1750/51";
    state.draft.death_date = "sometime";
    state.draft.nickname = "Ania";
    state.draft.research = true;
    SourceCitation fresh;
    fresh.target = std::string("Census of Kraków 1900");
    fresh.new_category = "Census";
    state.draft.citations = {fresh};
    state.draft.tags = {"emigrant"};
    return state;
  }

  tk::Element form(const EditState& state, const PersonFieldDiff& diff, bool needs_name, std::string_view id) {
    EditFormInputs in;
    in.state = &state;
    in.note_id = id;
    in.tree = &tree;
    in.place_names = places;
    in.citation_lists = {titles, categories};
    in.vault_root = &root;
    in.save_needs_name = needs_name;
    in.diff = &diff;
    return person_edit_form_view(in);
  }
};

TEST_F(EditFormGalleryChild, RenderAll) {
  if (!testing::in_child()) GTEST_SKIP() << "runs inside EditFormGallery.Renders";
  tk::init_platform(true);
  gallery::register_window_fonts();
  if (::testing::Test::HasFatalFailure()) return;
  EditState open = rich_state();
  open.sections.clear();
  EditState collapsed = open;
  for (std::uint8_t c = 0; c < kEditSectionCount; ++c) collapsed.sections.insert(c);
  const PersonFieldDiff diff = person_field_diff(open.baseline, open.draft);
  add("@I9@");
  GraphPatch patch;
  patch.persons.emplace_back("@I9@", std::nullopt);
  EditState fresh(PersonDraft::from_person(Person::create("@I9@"), tree), patch, false);
  const PersonFieldDiff no_diff;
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
    Sheet sheets[] = {
        {kEditFormSheets[0], form(open, diff, false, "@I1@"), {460, 3000}},
        {kEditFormSheets[1], form(open, diff, false, "@I1@"), {460, 1100}},
        {kEditFormSheets[2], form(collapsed, diff, false, "@I1@"), {460, 1000}},
        {kEditFormSheets[3], form(fresh, no_diff, true, "@I9@"), {460, 1500}},
    };
    for (Sheet& sheet : sheets) {
      const tk::Snapshot shot = tk::render_element(std::move(sheet.element), sheet.size, theme);
      EXPECT_TRUE(tk::save_png(shot, dir / (std::string(sheet.name) + suffix))) << sheet.name;
    }
  }
}

TEST(EditFormGallery, Renders) {
  if (testing::in_child()) GTEST_SKIP();
  EXPECT_EQ(testing::run_in_child("EditFormGalleryChild.*", {"QT_QPA_PLATFORM=offscreen"}), 0);
  for (const char* name : kEditFormSheets)
    for (const char* theme : {"_light.png", "_dark.png"})
      EXPECT_TRUE(std::filesystem::exists(gallery::gallery_dir() / (std::string(name) + theme))) << name << theme;
}

}  // namespace
}  // namespace corvane::ui
