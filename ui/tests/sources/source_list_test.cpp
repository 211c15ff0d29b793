// The sources list face and its cards, drawn and clicked through the
// toolkit's Simulator on small hand-made trees.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <iterator>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "gui/panels/sources/citation.hpp"
#include "gui/panels/sources/source_list.hpp"
#include "gui/panels/sources/source_page.hpp"
#include "gui/app/messages/shell.hpp"
#include "i18n/folding.hpp"
#include "i18n/locale.hpp"
#include "support/simulated_messages.hpp"
#include "tk/image.hpp"
#include "tk/image_decode.hpp"
#include "tk/render.hpp"
#include "tk/testing.hpp"

namespace corvane::ui::source_list_test {

using testing::app_messages;
using testing::has;
using testing::texts_of;

// Wraps the id in at signs, so "S1" becomes "@S1@", the form used as key in the tree, the file
// times and the cited-by index. The other fields stay as Source leaves them, so tests fill in just
// what they check.
Source make_source(std::string id, std::string title) {
  Source s;
  s.id = "@" + id + "@";
  s.title = std::move(title);
  return s;
}

// Sets the entry rather than adding to it, so a second call replaces the count. The n entries all
// name the same person: the card counts entries, not different people.
void cite(CitedByIndex& index, const Source& s, std::size_t n) {
  index[s.id] = std::vector<CitedByEntry>(n, CitedByEntry{"@I1@", "Anna"});
}

// Times are counted from the clock's epoch, not from now, so the order of sources does not depend
// on when the test runs. A larger minute is later.
FileTime at_minute(int minute) { return FileTime{} + std::chrono::minutes(minute); }

// The tests play the app: a click only records a message, and nothing changes the tree or the
// state in answer, so a test sets the state itself and rebuilds.
struct SourceListView : ::testing::Test {
  FamilyTree tree;
  SourcesPanelState state;
  CitedByIndex cited_by;
  std::filesystem::path root = "/nonexistent-vault";
  void add(Source s) { tree.sources.emplace(s.id, std::move(s)); }
  tk::Element view() { return sources_list_view(tree, state, cited_by, root); }
  // Declared after the data that view() reads, as members are set up in order of declaration. The
  // height of 30000 leaves room for the 250 cards a list can draw.
  tk::testing::Simulator sim{[this] { return view(); }, {360, 30000}};
  std::vector<std::string> texts() {
    // Without the rebuild the texts would be those of the view before the test's last change to
    // the tree, state or index.
    sim.rebuild();
    return texts_of(sim);
  }
  // The card titles in drawing order (titles all start with "T").
  std::vector<std::string> titles() {
    std::vector<std::string> out;
    for (const std::string& t : texts())
      if (t.starts_with("T ")) out.push_back(t);
    return out;
  }
};

TEST_F(SourceListView, TheCardShowsTitleDescriptionAndCount) {
  // A title of blanks shows as untitled, and a blank repository is passed over. The category loses
  // its outer blanks, while a real title such as " Census 1921 " is drawn as written.
  Source blank = make_source("S1", "  ");
  blank.category = " Parish register ";
  blank.repository = " ";
  Source cited = make_source("S2", " Census 1921 ");
  cited.author = "Kowalski";
  cited.repository = "State archive";
  cite(cited_by, cited, 1234);
  Source one = make_source("S3", "One");
  cite(cited_by, one, 1);
  add(blank), add(cited), add(one);
  const auto shown = texts();
  for (const char* t : {"(untitled source)", "Parish register", " Census 1921 ", "Kowalski · State archive",
                        "cited by 1,234", "cited by 1", "uncited", "3 sources", "1 uncited", "3 without a scan"})
    EXPECT_TRUE(has(shown, t)) << t;
  // Polish groups five digits with a no-break space, four without.
  ThreadLocaleOverride polish(build_locale_table("pl"));
  // These calls replace the earlier counts. 12345 must be drawn as 12, a no-break space and 345,
  // but 1234 without one. An ungrouped 12345 would contain 1234 too, but then five stays false.
  cite(cited_by, cited, 12345);
  cite(cited_by, one, 1234);
  const auto pl = texts();
  bool five = false, four = false;
  for (const std::string& t : pl) {
    five = five || t.find("12\u00a0345") != std::string::npos;
    four = four || (t.find("1234") != std::string::npos && t.find("1\u00a0234") == std::string::npos);
  }
  EXPECT_TRUE(five);
  EXPECT_TRUE(four);
}

TEST_F(SourceListView, PressingACardViewsItsSource) {
  add(make_source("S7", "T Lipowiec"));
  sim.rebuild();
  ASSERT_TRUE(sim.click("T Lipowiec"));
  auto sent = app_messages(sim);
  ASSERT_EQ(sent.size(), 1u);
  ASSERT_TRUE(sent[0].get_if<m::ViewSource>());
  EXPECT_EQ(sent[0].get_if<m::ViewSource>()->v0, "@S7@");
}

TEST(SourceOrders, FoldedTitlesAndRecency) {
  const Source a = make_source("S1", "Église de Saint-Ours"), b = make_source("S2", "eglise de saint-ours");
  EXPECT_FALSE(source_title_less(a, b));
  EXPECT_FALSE(source_title_less(b, a));
  EXPECT_TRUE(source_title_less(make_source("S3", "lodz census"), make_source("S4", "Łódź parish")));
  FamilyTree tree;
  const Source zed = make_source("S5", "Zed"), alpha = make_source("S6", "Alpha"), mid = make_source("S7", "Mid");
  EXPECT_EQ(compare_source_recency(tree, zed, alpha), std::weak_ordering::greater);  // no times: by title
  tree.source_mtimes[zed.id] = at_minute(5);
  tree.source_mtimes[mid.id] = at_minute(2);
  EXPECT_EQ(compare_source_recency(tree, zed, mid), std::weak_ordering::less);      // later first
  EXPECT_EQ(compare_source_recency(tree, mid, alpha), std::weak_ordering::less);    // timed first
  tree.source_mtimes[alpha.id] = at_minute(5);
  EXPECT_EQ(compare_source_recency(tree, alpha, zed), std::weak_ordering::less);    // a tie: by title
  // Neither has a time and the titles fold alike, so they are equivalent though their ids differ:
  // the id is no tie-break here.
  EXPECT_EQ(compare_source_recency(tree, a, b), std::weak_ordering::equivalent);
  EXPECT_EQ(citation_style_label(CitationFormat::EvidenceExplained), "Evidence Explained");
  EXPECT_EQ(citation_style_label(CitationFormat::Chicago), "Chicago");
}

TEST_F(SourceListView, AnEmptyVaultSaysHowToStart) {
  const auto shown = texts();
  EXPECT_TRUE(has(shown, "0 sources"));
  EXPECT_TRUE(has(shown, "Recently edited"));
  EXPECT_TRUE(has(shown, "No sources yet. Create one with “+ Add source”, or import a GEDCOM."));
  EXPECT_FALSE(has(shown, "(no category)"));
  EXPECT_FALSE(has(shown, "Add from an archive link"));
}

TEST_F(SourceListView, RecentShowsTheTwentyNewestThenTheUntimedByTitle) {
  // Sources 0 to 14 have times, 15 to 29 none. The newest, T 14, comes first, down to T 00; that
  // fills 15 of the 20 places, and T 15 to T 19 take the rest. Two digits make the title order
  // follow the numbers.
  for (int i = 0; i < 30; ++i) {
    Source s = make_source(fmt::format("S{}", i), fmt::format("T {:02}", i));
    if (i < 15) tree.source_mtimes[s.id] = at_minute(i);
    add(std::move(s));
  }
  std::vector<std::string> expected;
  for (int i = 14; i >= 0; --i) expected.push_back(fmt::format("T {:02}", i));
  for (int i = 15; i < 20; ++i) expected.push_back(fmt::format("T {:02}", i));
  EXPECT_EQ(titles(), expected);
  // A search of spaces is no search; a real one lists all matches by title under "All".
  state.search = "   ";
  EXPECT_EQ(titles().size(), 20u);
  state.search = "t";
  EXPECT_EQ(titles().size(), 30u);
  EXPECT_EQ(titles().front(), "T 00");
  EXPECT_TRUE(has(texts(), "All"));
}

TEST_F(SourceListView, SearchFoldsAndNeedsEveryWordInTitleOrAuthor) {
  Source church = make_source("S1", "T Église Saint-Ours");
  Source wedding = make_source("S2", "T Ślub 1890");
  wedding.author = "Jan Kowalski";
  // This source holds "kowalski" and "ślub" in its repository and "eglise" in its abbreviation,
  // and must not be found by them.
  Source other = make_source("S3", "T Census");
  other.repository = "kowalski ślub archive";
  other.abbreviation = "eglise";
  add(church), add(wedding), add(other);
  struct Case {
    const char* search;
    std::vector<std::string> titles;
  };
  // In "kowalski ślub" one word is met by the author and the other by the title. "kowalski census"
  // finds nothing, because each word is met by a different source.
  const Case cases[] = {{"eglise", {"T Église Saint-Ours"}},
                        {"kowalski ślub", {"T Ślub 1890"}},
                        {"KOWALSKI", {"T Ślub 1890"}},
                        {"kowalski census", {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.search);
    state.search = c.search;
    EXPECT_EQ(titles(), c.titles);
  }
  EXPECT_TRUE(has(texts(), "Nothing matches these filters"));
}

TEST_F(SourceListView, TheFlatListStopsAt250WithAHint) {
  state.scope = ListScope::All;
  for (int i = 0; i < 250; ++i) add(make_source(fmt::format("S{}", i), fmt::format("T {:04}", i)));
  // Exactly 250 is still the full list, so there is no hint; with one more the cards stay at 250
  // and the hint gives the full number.
  EXPECT_EQ(titles().size(), 250u);
  EXPECT_FALSE(has(texts(), "… 250 total — narrow with search"));
  add(make_source("S999", "T 9999"));
  EXPECT_EQ(titles().size(), 250u);
  EXPECT_TRUE(has(texts(), "… 251 total — narrow with search"));
}

// The window keeps what the list reads of every source per revision; the
// list it draws is the one the per-draw rule gives, for every face, and a
// new revision reads the changed graph.
TEST_F(SourceListView, TheKeptIndexDrawsWhatThePerDrawRuleDraws) {
  // Titles repeat every 120 sources, where i % 6 and i % 40 both come round: S0, S120 and S240 are
  // all "T Écluse 0". The two ways of drawing must therefore also agree on the order of equal
  // titles.
  static const char* const titles[] = {"T Écluse", "T ecluse", "T Parish", "T Zebra", "T alpha", "T Parish"};
  for (int i = 0; i < 300; ++i) {
    Source s = make_source(fmt::format("S{}", i), fmt::format("{} {}", titles[i % 6], i % 40));
    if (i % 3 == 0) s.category = i % 2 ? "Census" : " Parish register ";
    if (i % 4 == 0) s.author = "Kowalski";
    if (i % 5 == 0) s.repository = "Archive";
    if (i % 7 != 0) tree.source_mtimes[s.id] = at_minute(i % 50);
    if (i % 2 == 0) cite(cited_by, s, 1);
    add(std::move(s));
  }
  struct Face {
    ListScope scope;
    std::string search;
    SourceGrouping group = SourceGrouping::None;
    // No value means no filter, while an empty string picks the sources without a category.
    std::optional<std::string> category = std::nullopt;
    bool uncited = false;
  };
  const Face faces[] = {{ListScope::Recent, ""},
                        {ListScope::All, ""},
                        {ListScope::All, "parish"},
                        {ListScope::Recent, "kowal"},
                        {ListScope::All, "", SourceGrouping::Category},
                        {ListScope::All, "", SourceGrouping::Repository},
                        {ListScope::All, "", SourceGrouping::None, "Census"},
                        {ListScope::Recent, "", SourceGrouping::None, ""},
                        {ListScope::All, "", SourceGrouping::None, std::nullopt, true}};
  Revision revision = 7;
  // Each face twice (the second time the window draws the rows it kept),
  // then all of them again backwards, then in Polish.
  const auto compare = [&](const Face& face) {
    state.scope = face.scope;
    state.search = face.search;
    state.group_by = face.group;
    state.category_filter = face.category;
    state.quick_uncited = face.uncited;
    // The shorter call is the per-draw rule; the longer one passes the revision. Both Simulators
    // are new for each face, so whatever lasts from one face to the next is kept behind
    // sources_list_view, not in them.
    tk::testing::Simulator per_draw{[this] { return sources_list_view(tree, state, cited_by, root); }, {360, 30000}};
    tk::testing::Simulator kept{[&] { return sources_list_view(tree, state, cited_by, root, revision, 1); }, {360, 30000}};
    EXPECT_EQ(texts_of(kept), texts_of(per_draw)) << face.search << " " << int(face.scope) << " " << int(face.group);
    kept.rebuild();
    EXPECT_EQ(texts_of(kept), texts_of(per_draw)) << "drawn again: " << face.search;
  };
  for (const Face& face : faces) compare(face);
  // Going back over the faces changes which face was drawn before which, so rows kept for one face
  // and wrongly drawn for another would show.
  for (auto face = std::rbegin(faces); face != std::rend(faces); ++face) compare(*face);
  {
    // The revision stays the same while the language changes, so texts kept in English must not be
    // drawn here, nor the Polish ones after the override ends.
    ThreadLocaleOverride polish(build_locale_table("pl"));
    compare(faces[1]);
  }
  compare(faces[1]);
  state = SourcesPanelState{};
  state.scope = ListScope::All;
  // S1 was "T ecluse 1"; its new title sorts before "T alpha" and so must lead the list. The
  // change is read under the next revision number, as the index is kept per revision.
  tree.sources.at("@S1@").title = "T Aardvark";
  const auto first_card = [&](Revision r) {
    tk::testing::Simulator sim{[&] { return sources_list_view(tree, state, cited_by, root, r, 1); }, {360, 30000}};
    for (const std::string& t : texts_of(sim))
      if (t.starts_with("T ")) return t;
    return std::string();
  };
  EXPECT_EQ(first_card(revision + 1), "T Aardvark") << "a new revision reads the changed graph";
}

// 250 sources, each with its own scan much larger than its 40-pixel
// thumbnail: the first frame decodes each once at the shown size, later
// frames decode nothing, and no whole scan stays in memory.
TEST_F(SourceListView, ThumbnailsAreDecodedOnceAtTheirShownSize) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / fmt::format("corvane-source-scans-{}", ::getpid());
  std::filesystem::create_directories(dir);
  root = dir;
  const std::uint32_t w = 600, h = 400;
  tk::DecodedRgba scan{w, h, std::vector<std::uint8_t>(std::size_t(w) * h * 4, 200)};
  for (int i = 0; i < 250; ++i) {
    const std::string name = fmt::format("scan-{:03}.jpg", i);
    ASSERT_TRUE(tk::write_rgba_image(scan, dir / name, "JPEG"));
    Source s = make_source(fmt::format("S{}", i), fmt::format("T {:04}", i));
    s.media = {name};
    add(std::move(s));
  }
  state.scope = ListScope::All;
  // view() is built anew for each frame, so what the first frame decoded has to be kept outside
  // the elements for later frames to reuse it.
  const auto frame = [&] { return tk::render_element(view(), {360, 30000}, tk::Theme::light()); };
  // Both readings are running totals that earlier drawing may have raised, so the test looks at
  // the difference.
  const std::uint64_t before = tk::painted_image_decodes();
  const std::size_t held_before = tk::painter_image_bytes();
  frame();
  EXPECT_EQ(tk::painted_image_decodes() - before, 250u);
  frame();
  frame();
  EXPECT_EQ(tk::painted_image_decodes() - before, 250u) << "later frames decode nothing";
  // The bound is one byte a pixel: 250 times 240,000, or 60,000,000 bytes. Whole scans at four
  // bytes a pixel would take 240,000,000, while 250 thumbnails of 40 by 40 take 1,600,000.
  EXPECT_LT(tk::painter_image_bytes(), held_before + 250 * std::size_t(w) * h) << "no whole scan is kept";
  std::filesystem::remove_all(dir);
}

TEST_F(SourceListView, GroupsByKeyInByteOrderAndTheCapCountsCards) {
  state.scope = ListScope::All;
  state.group_by = SourceGrouping::Category;
  // Byte order puts the capital P before the small c, where a folded order would give census
  // first. A missing category and a blank one share the dash group.
  const char* categories[] = {"Parish", "census", nullptr, " "};
  for (int i = 0; i < 4; ++i) {
    Source s = make_source(fmt::format("S{}", i), fmt::format("T {}", i));
    if (categories[i]) s.category = categories[i];
    add(std::move(s));
  }
  std::vector<std::string> headings;
  for (const std::string& t : texts())
    if (t.find(" · ") != std::string::npos && !t.starts_with("T ")) headings.push_back(t);
  EXPECT_EQ(headings, (std::vector<std::string>{"Parish · 1", "census · 1", "— · 2"}));
  // With a search the list is flat again.
  state.search = "t";
  EXPECT_FALSE(has(texts(), "Parish · 1"));

  tree.sources.clear();
  state.search.clear();
  // Group A uses up the 250 cards, so B draws its heading with its full count of 10 and none of
  // its cards.
  for (int i = 0; i < 260; ++i) {
    Source s = make_source(fmt::format("S{}", i), fmt::format("T {:04}", i));
    s.category = i < 250 ? "A" : "B";
    add(std::move(s));
  }
  const auto shown = texts();
  EXPECT_TRUE(has(shown, "A · 250"));
  EXPECT_TRUE(has(shown, "B · 10"));
  EXPECT_EQ(titles().size(), 250u);
  EXPECT_TRUE(has(shown, "… 260 total — narrow with search"));
}

TEST_F(SourceListView, CategoryChipsCountUnderTheQuickFiltersAndToggle) {
  // Sources 0 to 2 are Census, 3 and 4 Parish, and only source 0 is uncited. With the uncited
  // filter on, the chips count 1 and 0, and the Parish chip is still drawn at zero.
  for (int i = 0; i < 5; ++i) {
    Source s = make_source(fmt::format("S{}", i), fmt::format("T {}", i));
    s.category = i < 3 ? "Census" : "Parish";
    s.media = {"scan.pdf"};
    if (i != 0) cite(cited_by, s, 1);
    add(std::move(s));
  }
  state.quick_uncited = true;
  auto shown = texts();
  EXPECT_TRUE(has(shown, "Census (1)"));
  EXPECT_TRUE(has(shown, "Parish (0)"));
  ASSERT_TRUE(sim.click("Census (1)"));
  auto sent = app_messages(sim);
  ASSERT_EQ(sent.size(), 1u);
  ASSERT_TRUE(sent[0].get_if<m::SourcesCategory>());
  EXPECT_EQ(sent[0].get_if<m::SourcesCategory>()->v0, std::optional<std::string>("Census"));
  state.category_filter = "Census";
  sim.rebuild();
  // Pressing the chip that is already chosen sends an empty value, which takes the filter off.
  ASSERT_TRUE(sim.click("Census (1)"));
  sent = app_messages(sim);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_FALSE(sent[0].get_if<m::SourcesCategory>()->v0.has_value());
  // "Uncited" toggles off; "No scan" on.
  ASSERT_TRUE(sim.click("Uncited"));
  ASSERT_TRUE(sim.click("No scan"));
  // The state is not touched between the two clicks, so each message carries the opposite of what
  // the view was built with: uncited was on and goes off, no scan was off and goes on.
  sent = app_messages(sim);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_FALSE(sent[0].get_if<m::SourcesQuickUncited>()->v0);
  EXPECT_TRUE(sent[1].get_if<m::SourcesQuickNoMedia>()->v0);
}

TEST_F(SourceListView, BlankCategoriesShareTheNoCategoryChip) {
  Source spaces = make_source("S1", "T spaces");
  spaces.category = "  ";
  add(spaces);
  add(make_source("S2", "T none"));
  Source parish = make_source("S3", "T parish");
  parish.category = "Parish";
  add(parish);
  EXPECT_TRUE(has(texts(), "(no category) (2)"));
  state.category_filter = "";
  EXPECT_EQ(titles(), (std::vector<std::string>{"T none", "T spaces"}));
}

TEST_F(SourceListView, TheCaptureBoxIsPolishOnlyAndWantsAnAddress) {
  add(make_source("S1", "T one"));
  EXPECT_FALSE(has(texts(), "Capture source"));
  ThreadLocaleOverride polish(build_locale_table("pl"));
  const std::string button = lookup_text("capture.source_only");
  state.capture_url = "   ";
  EXPECT_TRUE(has(texts(), button));
  // The click succeeds because the button's text is drawn, but blanks are no address, so no
  // message follows.
  ASSERT_TRUE(sim.click(button));
  EXPECT_TRUE(app_messages(sim).empty());
  state.capture_url = "https://geneteka.genealodzy.pl/index.php?op=gt";
  // The view reads the address when it is built, so without a rebuild the button would still act
  // on the blanks.
  sim.rebuild();
  ASSERT_TRUE(sim.click(button));
  auto sent = app_messages(sim);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_TRUE(sent[0].get_if<m::CaptureSource>());
}

TEST_F(SourceListView, TypingIntoTheSearchSendsTheWholeText) {
  add(make_source("S1", "T one"));
  sim.rebuild();
  ASSERT_TRUE(sim.click_id("sources-search"));
  sim.type("a");
  auto sent = app_messages(sim);
  ASSERT_EQ(sent.size(), 1u);
  ASSERT_TRUE(sent[0].get_if<m::SourcesSearch>());
  EXPECT_EQ(sent[0].get_if<m::SourcesSearch>()->v0, "a");
}

TEST(SourceCitation, BothStylesOfTheWorkedRows) {
  // A null field is one the source lacks. Evidence Explained joins author and title by a comma,
  // puts the publication in brackets and sets off the repository by a semicolon; Chicago ends each
  // of these parts with a full stop. In both, a comma joins the repository and its call number.
  struct Case {
    const char *author, *title, *abbreviation, *publication, *repository, *call_number, *url;
    const char *evidence, *chicago;
  };
  // Punctuation already there is not doubled: "Smith, J." takes no comma, "Who were they?" no full
  // stop, and "Archive;" is followed straight by the call number. A blank title gives way to the
  // abbreviation, and with neither of them the publication stands without brackets. A source with
  // nothing but blanks gives an empty text.
  const Case cases[] = {
      {"Anna Nowak", "Births 1820–1830", nullptr, "Parish of St. Mary", "Diocesan Archive", "Box 4", nullptr,
       "Anna Nowak, Births 1820–1830 (Parish of St. Mary); Diocesan Archive, Box 4.",
       "Anna Nowak. Births 1820–1830. Parish of St. Mary. Diocesan Archive, Box 4."},
      {"Smith, J.", "Parish register", nullptr, nullptr, nullptr, nullptr, nullptr, "Smith, J. Parish register.",
       "Smith, J. Parish register."},
      {nullptr, "   ", "BR-1820", nullptr, "State Archive", nullptr, nullptr, "BR-1820; State Archive.",
       "BR-1820. State Archive."},
      {"Anna Nowak", nullptr, nullptr, "Kraków 1820", nullptr, nullptr, nullptr, "Anna Nowak, Kraków 1820.",
       "Anna Nowak. Kraków 1820."},
      {nullptr, nullptr, nullptr, nullptr, "Diocesan Archive", nullptr, nullptr, "Diocesan Archive.",
       "Diocesan Archive."},
      {nullptr, "Who were they?", nullptr, nullptr, nullptr, nullptr, nullptr, "Who were they?", "Who were they?"},
      {"Anna Nowak", "Births", nullptr, nullptr, "Archive;", "Box 4", nullptr, "Anna Nowak, Births; Archive; Box 4.",
       "Anna Nowak. Births. Archive; Box 4."},
      // the last letter is multi-byte; the address is last, a stop after its slash
      {nullptr, " Akta Łódź ", nullptr, nullptr, nullptr, nullptr, " https://a.example/ ", "Akta Łódź; https://a.example/.",
       "Akta Łódź. https://a.example/."},
      {nullptr, " Akta Łódź ", nullptr, nullptr, nullptr, nullptr, nullptr, "Akta Łódź.", "Akta Łódź."},
      {nullptr, " ", nullptr, nullptr, " ", nullptr, nullptr, "", ""},
  };
  auto opt = [](const char* v) { return v ? std::optional<std::string>(v) : std::nullopt; };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.evidence);
    Source s = make_source("S1", c.title ? c.title : "");
    s.author = opt(c.author), s.abbreviation = opt(c.abbreviation), s.publication = opt(c.publication);
    s.repository = opt(c.repository), s.call_number = opt(c.call_number), s.url = opt(c.url);
    // Both are filled in every row and appear in no expected text, so the last row also shows that
    // they alone make no citation.
    s.category = "Parish", s.notes = "only notes";
    EXPECT_EQ(compose_source_citation(s, CitationFormat::EvidenceExplained), c.evidence);
    EXPECT_EQ(compose_source_citation(s, CitationFormat::Chicago), c.chicago);
  }
}

// Draws the detail view from the same tree and state as the inherited list. The base is built
// first, so page can read its members from the start.
struct SourcePageView : SourceListView {
  tk::testing::Simulator page{[this] { return source_detail_view(tree, state, root, cited_by); }, {360, 30000}};
  std::vector<std::string> page_texts() {
    page.rebuild();
    return texts_of(page);
  }
};

TEST_F(SourcePageView, TheFacesFollowTheOpenSourceAndTheDraft) {
  Source s = make_source("S1", "T Births");
  s.author = " Anna Nowak ";
  s.publication = "Parish of St. Mary";
  s.repository = "Diocesan Archive";
  s.url = " https://archive.example/b ";
  s.category = " ";
  add(s);
  EXPECT_TRUE(has(page_texts(), "+ Add source"));  // the list
  // No source has this id, so the page falls back to the hint for an empty vault although the tree
  // holds one.
  state.open_source = "@S9@";
  EXPECT_TRUE(has(page_texts(), "No sources yet. Create one with “+ Add source”, or import a GEDCOM."));
  state.open_source = "@S1@";
  auto shown = page_texts();
  for (const char* t : {"T Births", "Anna Nowak", "Publication (where/when published)", "Parish of St. Mary",
                        "https://archive.example/b", "Evidence Explained",
                        "Anna Nowak, T Births (Parish of St. Mary); Diocesan Archive; https://archive.example/b.",
                        "Cited by (0)", "Delete source"})
    EXPECT_TRUE(has(shown, t)) << t;
  EXPECT_FALSE(has(shown, "Category (kind of source)"));  // blank: no block
  ASSERT_TRUE(page.select("Evidence Explained", "Chicago"));
  auto sent = app_messages(page);
  ASSERT_EQ(sent.size(), 1u);
  ASSERT_TRUE(sent[0].get_if<m::CitationStyle>());
  EXPECT_EQ(sent[0].get_if<m::CitationStyle>()->v0, CitationFormat::Chicago);
  // The choice above only sent a message; the state is set by hand and the page rebuilt so that
  // Copy citation carries the Chicago text.
  state.citation_style = CitationFormat::Chicago;
  page.rebuild();
  ASSERT_TRUE(page.click("Copy citation"));
  ASSERT_TRUE(page.click("https://archive.example/b"));
  ASSERT_TRUE(page.click("← Back"));
  sent = app_messages(page);
  ASSERT_EQ(sent.size(), 3u);
  ASSERT_TRUE(sent[0].get_if<m::CopyToClipboard>());
  EXPECT_EQ(sent[0].get_if<m::CopyToClipboard>()->v0,
            "Anna Nowak. T Births. Parish of St. Mary. Diocesan Archive. https://archive.example/b.");
  ASSERT_TRUE(sent[1].get_if<m::OpenUrl>());
  EXPECT_EQ(sent[1].get_if<m::OpenUrl>()->v0, "https://archive.example/b");
  EXPECT_TRUE(sent[2].get_if<m::CancelSourceEdit>());
}

TEST_F(SourcePageView, TheCitedByCardDrawsTheFirst250AndCountsAll) {
  Source s = make_source("S1", "T Census");
  add(s);
  std::vector<CitedByEntry> entries;
  for (int i = 0; i < 251; ++i) entries.push_back(CitedByEntry{fmt::format("@I{}@", i), fmt::format("P {:03}", i)});
  cited_by[s.id] = entries;
  state.open_source = s.id;
  std::size_t names = 0;
  const auto shown = page_texts();
  for (const std::string& t : shown) names += t.starts_with("P ") ? 1 : 0;
  EXPECT_EQ(names, 250u);
  EXPECT_TRUE(has(shown, "Cited by (251)"));
  EXPECT_TRUE(has(shown, "… 251 total — narrow with search"));
  ASSERT_TRUE(page.click("P 007"));
  auto sent = app_messages(page);
  ASSERT_EQ(sent.size(), 1u);
}

// The target goes through parse_citation_target, so a test can pass an id with or without at
// signs, or free text. Without a page the field keeps its default.
SourceCitation citing(std::string target, std::optional<std::string> page = std::nullopt) {
  SourceCitation c;
  c.target = parse_citation_target(std::move(target));
  if (page) c.page = *page;
  return c;
}

// Under each citing person's name, one line per citation of the source among
// their facts: the fact's label and the citation's summary, from the tree.
TEST_F(SourcePageView, TheCitedByCardSaysThroughWhichFactsEachPersonCites) {
  Source s = make_source("S1", "T Parish book");
  add(s);
  Person anna;
  anna.id = "@I1@";
  anna.sources = {citing("@S1@")};  // nothing to summarise: no line
  Event birth;
  birth.kind = EventKind::Birth;
  // "S1" without at signs must match the source @S1@. Its line shows the page and then the
  // certainty in brackets. The second citation of the birth names another source and gives no
  // line.
  SourceCitation on_birth = citing("S1", "p. 12");
  on_birth.certainty = Certainty::Primary;
  birth.sources = {on_birth, citing("@S2@", "p. 99")};
  anna.birth = birth;
  Event death;
  death.kind = EventKind::Death;
  death.sources = {citing("the book @S1@")};  // a free text never matches
  anna.death = death;
  Event visit;
  visit.kind = EventKind::Other;
  visit.event_type = " Visitation ";
  visit.sources = {citing("@S1@", "f. 3"), citing("@S1@", "f. 4")};
  anna.events = {visit};
  anna.families_as_spouse = {"@F1@", "@F1@"};  // listed twice: its lines once
  Person jan;
  jan.id = "@I2@";
  jan.families_as_spouse = {"@F1@"};
  Person eva;  // cited only by a union's own sources: a name, no lines
  eva.id = "@I3@";
  eva.families_as_spouse = {"@F2@"};
  Family f1;
  f1.id = "@F1@";
  Event marriage;
  marriage.kind = EventKind::Marriage;
  marriage.sources = {citing("@S1@", "p. 40")};
  f1.events = {marriage};
  Family f2;
  f2.id = "@F2@";
  f2.sources = {citing("@S1@", "p. 7")};
  tree.families.emplace(f1.id, f1);
  tree.families.emplace(f2.id, f2);
  tree.persons.emplace(anna.id, anna);
  tree.persons.emplace(jan.id, jan);
  tree.persons.emplace(eva.id, eva);
  // The names come from this index, not from the tree: @I9@ has no person there and still gets its
  // name, with no lines below it.
  cited_by[s.id] = {CitedByEntry{"@I1@", "Anna Hansdotter"}, CitedByEntry{"@I2@", "Jan Lis"},
                    CitedByEntry{"@I3@", "Eva Lis"}, CitedByEntry{"@I9@", "Gone"}};
  state.open_source = s.id;

  const auto shown = page_texts();
  const auto from = std::find(shown.begin(), shown.end(), "Cited by (4)");
  ASSERT_NE(from, shown.end());
  const std::string bullet = "    \u2022 ";
  // The order is part of the check: Anna's lines go from her birth to her other event and then to
  // the marriage of her family, with none for her death.
  const std::vector<std::string> expected = {
      "Cited by (4)",
      "Anna Hansdotter",
      bullet + "Born \u2014 p. 12  (" + lookup_text("certainty.primary") + ")",
      bullet + "Visitation \u2014 f. 3",
      bullet + "Visitation \u2014 f. 4",
      bullet + lookup_text("event.marriage") + " \u2014 p. 40",
      "Jan Lis",
      bullet + lookup_text("event.marriage") + " \u2014 p. 40",
      "Eva Lis",
      "Gone",
  };
  // Keeps the range built below inside shown; without it a short page would be read past its end.
  ASSERT_GE(static_cast<std::size_t>(shown.end() - from), expected.size());
  EXPECT_EQ(std::vector<std::string>(from, from + static_cast<std::ptrdiff_t>(expected.size())), expected);
  ASSERT_TRUE(page.click("Jan Lis"));
  const auto sent = app_messages(page);
  ASSERT_EQ(sent.size(), 1u);
  ASSERT_TRUE(sent[0].get_if<m::GoToDetail>());
  EXPECT_EQ(sent[0].get_if<m::GoToDetail>()->person_id, "@I2@");

  // An uncited source: the plain count, no card and no "uncited" badge.
  Source lone = make_source("S5", "T Lone");
  add(lone);
  state.open_source = lone.id;
  const auto plain = page_texts();
  EXPECT_TRUE(has(plain, "Cited by (0)"));
  EXPECT_FALSE(has(plain, lookup_text("sources.uncited_badge")));
}

}  // namespace corvane::ui::source_list_test
