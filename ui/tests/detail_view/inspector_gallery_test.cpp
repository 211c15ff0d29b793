// The person inspector rendered offscreen in both themes to PNGs under
// build/gallery/ for a person to look at: the side panel's face of a rich
// person (portrait, a strip with a picture, a PDF and a text file, every
// section), the same person in plain mode as the add-relative screen shows
// it, the not-found card, the comparison screen and her son, whose links to
// his mother and his stepfather are of two kinds. It runs in a child
// process, as it registers the window's fonts.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "../gallery/gallery_support.hpp"
#include "../kit/run_in_child.hpp"
#include "detail_fixture.hpp"
#include "gui/app/screens/compare.hpp"
#include "gui/detail_view/header.hpp"
#include "gui/detail_view/media.hpp"
#include "gui/views/screens/person_screens.hpp"
#include "tk/platform.hpp"
#include "tk/render.hpp"

namespace corvane::ui {
namespace {

namespace fs = std::filesystem;

// Shared by the two tests: the child names its files after these entries and the parent looks for
// the same names. The sheets are matched to them by index, so a new name needs a sheet at the same
// position.
constexpr const char* kInspectorSheets[] = {"inspector_person", "inspector_plain", "inspector_not_found",
                                            "inspector_compare", "inspector_stepchild"};

// A picture made by the toolkit itself: a warm rectangle with a darker band.
void write_picture(const fs::path& path, tk::Size size, tk::Color top, tk::Color bottom) {
  // The upper part fills whatever height the band leaves. In a picture 160 high the band takes
  // about 53.
  tk::Element art = tk::element(
      tk::column({tk::element(tk::container(tk::Space(tk::fill(), tk::fill()))
                                  .width(tk::fill())
                                  .height(tk::fill())
                                  .style([top](const tk::Theme&) {
                                    tk::ContainerStyle s;
                                    s.background = top;
                                    return s;
                                  })),
                  tk::element(tk::container(tk::Space(tk::fill(), tk::fixed(size.height / 3)))
                                  .width(tk::fill())
                                  .style([bottom](const tk::Theme&) {
                                    tk::ContainerStyle s;
                                    s.background = bottom;
                                    return s;
                                  }))})
          .width(tk::fill())
          .height(tk::fill()));
  fs::create_directories(path.parent_path());
  // A fatal assertion leaves only this function, so the caller has to check for a fatal failure
  // itself.
  ASSERT_TRUE(tk::save_png(tk::render_element(std::move(art), size, tk::Theme::light()), path));
}

struct InspectorGalleryChild : detail_testing::DetailFixture {
  // Fills the vault in the order its links need: picture files first, then persons, then the
  // families that join them, and the indexes last, once every record is in place.
  void rich_vault() {
    write_picture(root / "media" / "anna.png", {120, 160}, tk::Color::rgb8(196, 160, 120), tk::Color::rgb8(120, 86, 60));
    write_picture(root / "media" / "wedding.png", {160, 110}, tk::Color::rgb8(170, 186, 200), tk::Color::rgb8(90, 100, 120));
    write_picture(root / "scans" / "page.png", {100, 140}, tk::Color::rgb8(230, 220, 190), tk::Color::rgb8(160, 150, 120));
    file("scans/Record.PDF", "%PDF-1.4");
    file("media/letter.txt", "Dear Anna");

    Person& anna = add("@I1@", "Anna", "Nowak");
    anna.sex = Sex::Female;
    anna.name.maiden = "Kowalska";
    anna.name.nickname = "Ania";
    anna.birth = Event{};
    anna.birth->date = "1872-03-12";
    anna.birth->place = PlaceRef{std::nullopt, "Lublin"};
    anna.death = Event{};
    anna.death->date = "ABT 1931";
    anna.death->texts_mut().cause = "pneumonia";
    anna.media = {"media/anna.png", "media/wedding.png", "scans/Record.PDF", "media/letter.txt"};
    Event census;
    census.kind = EventKind::Census;
    census.date = "1900";
    census.place = PlaceRef{std::nullopt, "Kraków"};
    census.participants = {"@I2@"};
    Event emigration;
    emigration.kind = EventKind::Emigration;
    emigration.date = "1905-06-01";
    emigration.texts_mut().agency = "port register";
    anna.events = {census, emigration};
    Attribute occupation;
    occupation.kind = AttributeKind::Occupation;
    occupation.value = "seamstress";
    occupation.date = "1900";
    anna.attributes = {occupation};
    SourceCitation cite;
    cite.target = SourceId{"S1"};
    cite.page = "f. 12";
    cite.certainty = Certainty::Primary;
    anna.sources = {cite};
    anna.birth->sources = {cite};
    anna.relations = {Relation{"godparent", "@I4@", std::string("at the baptism")}};
    anna.set_tags({"emigrant", "lublin"});
    anna.custom_fields["eye_colour"] = YamlValue::string("grey");
    anna.custom_fields["letters"] = YamlValue::sequence({YamlValue::string("1905"), YamlValue::string("1911")});
    anna.notes = "Came to Kraków as a girl; wrote to her sister every spring.";

    add("@I2@", "Jan", "Nowak").birth = Event{};
    tree.persons["@I2@"].sex = Sex::Male;
    add("@P1@", "Wojciech", "Kowalski");
    add("@P2@", "Katarzyna", "Kowalska");
    add("@S1@", "Maria", "Kowalska");
    add("@C1@", "Piotr", "Nowak");
    Person& godchild = add("@I4@", "Zofia", "Wrona");
    // Zofia's record holds this relation, not Anna's. It is there for the back-reference index,
    // which is built from the whole tree.
    godchild.relations = {Relation{"witness", "@I1@", std::nullopt}};
    Event baptism;
    baptism.kind = EventKind::Baptism;
    baptism.date = "1899";
    // Anna takes part in an event stored under another person, which gives the shared event index
    // an entry to build for her.
    baptism.participants = {"@I1@"};
    godchild.events = {baptism};
    // Both families come after their members were added; a person added later would miss the link
    // back to the family.
    family("@F1@", "@P1@", "@P2@", {"@I1@", "@S1@"});
    Family& marriage = family("@F2@", "@I2@", "@I1@", {"@C1@"});
    Event wedding;
    wedding.kind = EventKind::Marriage;
    wedding.date = "1895";
    wedding.place = PlaceRef{std::nullopt, "Lublin"};
    marriage.events = {wedding};
    marriage.media = {"media/wedding.png"};
    // Piotr is Anna's son and Jan's stepson.
    marriage.set_child_kind("@C1@", ChildKind::Step);
    // Narrows the kind for one parent, so the same child is Step in the family and Birth towards
    // Anna.
    marriage.set_child_kind_to("@C1@", "@I1@", ChildKind::Birth);
    Source parish;
    parish.id = "S1";
    parish.title = "Parish book of St. Michael";
    parish.media = {"scans/page.png"};
    // Keyed with the @ signs while the record's own id and the citations use the bare form.
    tree.sources["@S1@"] = parish;
    // Needed here because the sheets call the view functions directly, without the simulator
    // helpers that would build the indexes.
    index();
  }

  // Puts the side panel together by hand, header card, media strip, then the detail items in panel
  // mode, so that it can be rendered without the surrounding window.
  tk::Element side_panel_face() {
    const Person& anna = tree.persons.at("@I1@");
    std::vector<tk::Element> items;
    items.push_back(person_header_card(anna, root, 0.5f));
    // The strip is optional: when there is none to show, the items follow the header directly.
    if (auto strip = person_media_strip(anna.media, root, true)) items.push_back(std::move(*strip));
    const PersonLinkMaker link = go_to_detail_link;
    for (tk::Element& item : person_detail_items(tree, anna, "@I1@", root, link, dashboard, true))
      items.push_back(std::move(item));
    return tk::element(tk::scrollable(tk::column(std::move(items)).spacing(6).padding(20).width(tk::fill()))
                           .width(tk::fill())
                           .height(tk::fill()));
  }
};

// Does the drawing, but only in the child process. In an ordinary run of the test program it skips
// itself, and the parent test starts it.
TEST_F(InspectorGalleryChild, RenderAll) {
  if (!testing::in_child()) GTEST_SKIP() << "runs inside InspectorGallery.Renders";
  // The platform is set up before fonts are registered or anything is drawn, including the
  // pictures made for the vault.
  tk::init_platform(true);
  gallery::register_window_fonts();
  if (::testing::Test::HasFatalFailure()) return;
  rich_vault();
  // Stops before the sheets are drawn if a picture of the vault could not be saved.
  if (::testing::Test::HasFatalFailure()) return;
  const fs::path dir = gallery::gallery_dir();
  fs::create_directories(dir);
  const CompareScreen pair{"@I1@", "@S1@", std::uint8_t{72}, "same surname, close birth years"};
  // The elements are built anew for each theme, because rendering moves them out of the array and
  // they cannot be drawn a second time.
  for (bool dark : {false, true}) {
    const tk::Theme theme = gallery::app_theme(dark);
    const std::string suffix = dark ? "_dark.png" : "_light.png";
    struct Sheet {
      const char* name;
      tk::Element element;
      tk::Size size;
    };
    Sheet sheets[] = {
        {kInspectorSheets[0], side_panel_face(), {400, 2200}},
        {kInspectorSheets[1], person_detail_view(tree, "@I1@", root, dashboard), {720, 2000}},
        {kInspectorSheets[2], person_not_found_card(), {400, 200}},
        {kInspectorSheets[3], compare_screen_view(pair, tree, root, dashboard), {1280, 1400}},
        {kInspectorSheets[4], person_detail_view(tree, "@C1@", root, dashboard), {720, 700}},
    };
    for (Sheet& sheet : sheets) {
      const tk::Snapshot shot = tk::render_element(std::move(sheet.element), sheet.size, theme);
      // Not fatal, so one sheet that cannot be saved is reported by name and the remaining ones
      // are still written.
      EXPECT_TRUE(tk::save_png(shot, dir / (std::string(sheet.name) + suffix))) << sheet.name;
    }
  }
}

// Starts the child with a filter that selects the drawing test alone and with Qt's offscreen
// platform, so no display is needed. Exit code 0 means that the child's own checks passed.
TEST(InspectorGallery, Renders) {
  if (testing::in_child()) GTEST_SKIP();
  EXPECT_EQ(testing::run_in_child("InspectorGalleryChild.*", {"QT_QPA_PLATFORM=offscreen"}), 0);
  // Five names in two themes make ten files, named as the child puts them together, for example
  // inspector_plain_dark.png.
  for (const char* name : kInspectorSheets)
    for (const char* theme : {"_light.png", "_dark.png"})
      EXPECT_TRUE(std::filesystem::exists(gallery::gallery_dir() / (std::string(name) + theme))) << name << theme;
}

}  // namespace
}  // namespace corvane::ui
