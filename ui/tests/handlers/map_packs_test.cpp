// Era map packs from the window: the folder slug, the pack folder made
// whole or not at all and its removal, the panel's form through the App
// driver, and the download of the public eras from a server on 127.0.0.1.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "files.hpp"
#include "gui/app/messages/shell.hpp"
#include "gui/app/messages/wrappers.hpp"
#include "gui/app/messages/views.hpp"
#include "gui/app/screens/map.hpp"
#include "gui/app/workspace.hpp"
#include "gui/state/panels.hpp"
#include "gui/handlers/map_packs.hpp"
#include "i18n/locale.hpp"
#include "places/data_download.hpp"
#include "places/era_packs.hpp"
#include "places/worldmap_packs.hpp"
#include "support/app_status.hpp"
#include "support/driver.hpp"
#include "support/one_person_vault.hpp"
#include "support/loopback_host.hpp"
#include "test_support.hpp"

namespace corvane::ui::map_packs_test {

namespace fs = std::filesystem;
using corvane::testing::slurp;
using corvane::testing::spit;

// Checks era map packs at three levels: plain functions on a temporary folder, the panel's form
// and removal through the App, and whole download runs against a local server. A pack is a folder
// holding admin0.geojson and manifest.toml, and its folder name is made from the typed name. The
// form's values travel as messages into the panel state, a job writes the folder, and its result
// comes back as a status line, a form error or a new list. Jobs started with a message have
// finished when send() returns, while those taken from a start function wait until the test runs
// them.
constexpr std::string_view kPolygonGeojson =
    "{\"type\":\"FeatureCollection\",\"features\":[{\"type\":\"Feature\",\"properties\":{\"NAME\":\"Realm\"},"
    "\"geometry\":{\"type\":\"Polygon\",\"coordinates\":[[[0,0],[1,0],[1,1],[0,0]]]}}]}";
// Well-formed GeoJSON, but points alone don't count as geometry for a map, so it serves for the
// refusal.
constexpr std::string_view kPointsGeojson =
    "{\"type\":\"FeatureCollection\",\"features\":[{\"type\":\"Feature\",\"properties\":{},"
    "\"geometry\":{\"type\":\"Point\",\"coordinates\":[1,2]}}]}";
// Lines are accepted as well as polygons; the numbered-names test makes a pack of this one.
constexpr std::string_view kLineGeojson =
    "{\"type\":\"FeatureCollection\",\"features\":[{\"type\":\"Feature\",\"properties\":{},"
    "\"geometry\":{\"type\":\"LineString\",\"coordinates\":[[1,2],[3,4]]}}]}";

// With the error code a missing folder gives an empty list and no exception, so "nothing written"
// holds whether or not the maps folder was ever made. Sorted, because directory order is
// unspecified.
std::vector<std::string> folder_names(const fs::path& dir) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const fs::directory_entry& e : fs::directory_iterator(dir, ec)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// ASCII letters are lowered, digits kept, and a run of anything else becomes one hyphen, dropped
// at the ends. In "Łódź" only the d survives; a name that leaves nothing becomes "pack".
TEST(MapPackSlug, FolderNames) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Kingdom of Poland (1815)", "kingdom-of-poland-1815"},
      {"Île-de-France", "le-de-france"},
      {"Łódź", "d"},
      {"Москва", "pack"},
      {"", "pack"},
      {"--A  b--", "a-b"},
      {"World 1500", "world-1500"},
  };
  for (const auto& [name, slug] : cases) EXPECT_EQ(map_pack_folder_slug(name), slug) << name;
}

TEST(MapPackPreview, DecemberOfTheMiddleYear) {
  // 1000 + 1099 = 2099, halved to 1049. Below zero, -7 halves to -3 and not -4.
  EXPECT_EQ(map_pack_preview_month(1000, 1099), (MapPackPreviewMonth{1049, 12}));
  EXPECT_EQ(map_pack_preview_month(-5, -2), (MapPackPreviewMonth{-3, 12}));
  // The sum of these two years doesn't fit in 32 bits, so the middle must be computed without
  // overflowing.
  EXPECT_EQ(map_pack_preview_month(2147483647, 2147483647).year, 2147483647);
}

struct MapPackFolders : ::testing::Test {
  fs::path tmp = corvane::testing::fresh_test_dir("map-packs");
  ~MapPackFolders() override { fs::remove_all(tmp); }
  // Names the folder without making it, so creating a pack also has to create the parents.
  fs::path maps() const { return tmp / "data" / "maps"; }
  // The source file lies outside maps(), so it can't turn up in the folder lists. A second call
  // with the same name overwrites the first.
  fs::path source(std::string_view text, std::string name = "borders.geojson") const {
    spit(tmp / name, std::string(text));
    return tmp / name;
  }
};

TEST_F(MapPackFolders, RefusalsWriteNothing) {
  struct Case {
    const char* what;
    std::string name;
    std::int32_t from, to;
    std::optional<std::string_view> text;  // none: no such file
    std::string err;                       // "" : only that it fails
  };
  const std::vector<Case> cases = {
      {"blank name", "   ", 1500, 1600, kPolygonGeojson, "empty pack name"},
      {"years", "Realm", 1600, 1500, kPolygonGeojson, "from 1600 > to 1500"},
      {"missing file", "Realm", 1500, 1600, std::nullopt, ""},
      {"not UTF-8", "Realm", 1500, 1600, "{\"type\":\"\xff\"}", ""},
      {"not JSON", "Realm", 1500, 1600, "{nope", ""},
      {"points only", "Realm", 1500, 1600, kPointsGeojson, "no geometry in the GeoJSON"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path file = c.text ? source(*c.text) : tmp / "missing.geojson";
    // The cases share one folder, so anything a refusal left behind would also show in the cases
    // after it.
    auto made = create_map_pack_folder(maps(), c.name, c.from, c.to, file);
    ASSERT_FALSE(made);
    if (!c.err.empty()) {
      EXPECT_EQ(made.error(), c.err);
    }
    EXPECT_TRUE(folder_names(maps()).empty());
  }
}

TEST_F(MapPackFolders, SlugThenNumberedNamesAndTheFilesAsGiven) {
  const fs::path file = source(kPolygonGeojson);
  // The name is trimmed at its ends, but the double space inside stays for the manifest. The slug
  // folds it, so the next call, with a single space, wants the same folder and gets "-2".
  EXPECT_EQ(create_map_pack_folder(maps(), "  Kingdom of  Poland (1815) ", 1815, 1830, file),
            std::string("kingdom-of-poland-1815"));
  EXPECT_EQ(create_map_pack_folder(maps(), "Kingdom of Poland (1815)", 1815, 1830, file),
            std::string("kingdom-of-poland-1815-2"));
  // A plain file takes its name as well as a folder does.
  spit(maps() / "realm", "not a pack");
  EXPECT_EQ(create_map_pack_folder(maps(), "Realm", 1, 2, source(kLineGeojson, "line.geojson")),
            std::string("realm-2"));
  const fs::path first = maps() / "kingdom-of-poland-1815";
  EXPECT_EQ(slurp(first / "admin0.geojson"), kPolygonGeojson);
  EXPECT_EQ(read_map_pack_manifest(first), (MapPackManifest{"Kingdom of  Poland (1815)", 1815, 1830}));
  // The exact list also shows that no temporary file of the writing stays in the pack.
  EXPECT_EQ(folder_names(first), (std::vector<std::string>{"admin0.geojson", "manifest.toml"}));
  EXPECT_EQ(folder_names(maps()),
            (std::vector<std::string>{"kingdom-of-poland-1815", "kingdom-of-poland-1815-2", "realm", "realm-2"}));
}

TEST_F(MapPackFolders, AFailedWriteLeavesNoFolder) {
  const fs::path file = source(kPolygonGeojson);
  // Whichever file is written first, one of the two rounds fails with the other already on disk,
  // so the clean-up of a half-made folder is covered.
  for (const char* failing : {"admin0.geojson", "manifest.toml"}) {
    SCOPED_TRACE(failing);
    // The last argument replaces the writer. It fails for one file name and really writes the
    // other.
    auto made = create_map_pack_folder(maps(), "Realm", 1, 2, file,
                                       [&](const fs::path& path, std::string_view bytes) -> Status {
                                         if (path.filename() == failing) return fail("disk full");
                                         return write_file_atomically(path, bytes);
                                       });
    EXPECT_EQ(made, std::unexpected(std::string("disk full")));
    EXPECT_TRUE(folder_names(maps()).empty());
  }
  // The name is free again for the next try.
  EXPECT_EQ(create_map_pack_folder(maps(), "Realm", 1, 2, file), std::string("realm"));
}

TEST_F(MapPackFolders, RemovalTakesOnlyAPackByItsPlainName) {
  const fs::path file = source(kPolygonGeojson);
  ASSERT_TRUE(create_map_pack_folder(maps(), "Realm", 1, 2, file));
  // Has the geometry file but no manifest, so it isn't taken for a pack and its contents must
  // survive.
  fs::create_directories(maps() / "loose");
  spit(maps() / "loose" / "admin0.geojson", "{}");
  // The last name does lead to the real pack, yet it is refused: the name itself has to be plain,
  // wherever the path would end.
  for (const char* bad : {"", ".", "..", "a/b", "a\\b", "../maps/realm"})
    EXPECT_EQ(remove_map_pack_folder(maps(), bad), std::unexpected(fmt::format("bad pack name: {}", bad))) << bad;
  EXPECT_EQ(remove_map_pack_folder(maps(), "loose"), std::unexpected(std::string("not a map pack: loose")));
  EXPECT_TRUE(fs::exists(maps() / "loose" / "admin0.geojson"));
  EXPECT_TRUE(remove_map_pack_folder(maps(), "realm"));
  EXPECT_EQ(folder_names(maps()), std::vector<std::string>{"loose"});
}

void write_map_packs_vault(testing::ScratchHome& home) { testing::write_one_person_vault(home, "Maps"); }

struct MapPacksInTheWindow : ::testing::Test {
  testing::Driver d{write_map_packs_vault};
  void SetUp() override {
    d.start();
    ASSERT_TRUE(d.app().vault_open());
  }
  // Looked up in the open workspace at each call, and returned by reference so that tests can also
  // set fields by hand.
  MapPacksPanelState& panel() { return d.app().workspace()->map_packs_panel; }
  fs::path source(std::string_view text) {
    const fs::path file = d.home().root() / "borders.geojson";
    spit(file, std::string(text));
    return file;
  }
  // The file has to come first, because picking one empties the form; the other way round the
  // typed name would be lost.
  void fill(std::string name, std::string from, std::string to) {
    d.send(m::MapPackFilePicked{source(kPolygonGeojson)});
    d.send(m::MapPackField{MapPackFieldKind::Name, std::move(name)});
    d.send(m::MapPackField{MapPackFieldKind::From, std::move(from)});
    d.send(m::MapPackField{MapPackFieldKind::To, std::move(to)});
  }
};

TEST_F(MapPacksInTheWindow, TheFormChecksItsYearsBeforeAnyJob) {
  struct Case {
    const char* from;
    const char* to;
    bool valid;
  };
  // Equal years are a valid span, and blanks and a plus sign are read over. 2147483648 is one more
  // than a 32-bit year can hold, so it counts as no number.
  const std::vector<Case> cases = {
      {"1500", "1500", true}, {"  +1600 ", "1700", true}, {"-500", "200", true},   {"1500a", "1600", false},
      {"", "1600", false},    {"2147483648", "1", false}, {"1600", "1599", false},
  };
  const std::string invalid = "Years must be numbers, with 'from' not after 'to'.";
  for (const Case& c : cases) {
    SCOPED_TRACE(fmt::format("{} {}", c.from, c.to));
    fill("Realm", c.from, c.to);
    // The job is only asked for and never run, so no pack is written and the cases stay
    // independent.
    tk::Task job = add_map_pack(d.app());
    EXPECT_EQ(job.is_none(), !c.valid);
    EXPECT_EQ(panel().pack_form_error, c.valid ? std::nullopt : std::optional<std::string>(invalid));
  }
  // Without a picked file nothing happens, not even the error line.
  d.send(m::MapPackFilePicked{std::nullopt});
  d.send(m::MapPackField{MapPackFieldKind::From, "x"});
  // The bad year would give the error line if it were looked at; the missing file ends the call
  // before that.
  EXPECT_TRUE(add_map_pack(d.app()).is_none());
  EXPECT_FALSE(panel().pack_form_error);
}

TEST_F(MapPacksInTheWindow, AddingListsThePackAndEndsTheForm) {
  fill("Realm", "1500", "1600");
  panel().pack_form_error = "old";
  // Picking a file starts a fresh form.
  d.send(m::MapPackFilePicked{source(kPolygonGeojson)});
  EXPECT_EQ(panel().pack_name_input, "");
  EXPECT_FALSE(panel().pack_form_error);
  fill("  Realm of Old ", "1500", "1600");
  d.send(m::MapPackCreate{});
  EXPECT_EQ(testing::status_text(d.app()), "Era map added — the year slider now uses it.");
  // Clearing the picked file is what ends the form. The name field keeps the text as typed, while
  // the manifest below has it trimmed.
  EXPECT_FALSE(panel().pack_file);
  EXPECT_EQ(panel().pack_name_input, "  Realm of Old ");
  ASSERT_EQ(panel().installed_packs.size(), 1u);
  EXPECT_EQ(panel().installed_packs[0].folder_name, "realm-of-old");
  EXPECT_EQ(panel().installed_packs[0].manifest, (MapPackManifest{"Realm of Old", 1500, 1600}));

  // A blank name passes the window and fails in the job, on the form.
  fill("   ", "1", "2");
  d.send(m::MapPackCreate{});
  EXPECT_EQ(panel().pack_form_error, "Couldn't add the map: empty pack name");
  // After a failure the file stays picked, so the name can be corrected and sent again.
  EXPECT_TRUE(panel().pack_file);
  d.send(m::MapPackFilePicked{source(kPointsGeojson)});
  d.send(m::MapPackField{MapPackFieldKind::Name, "Dots"});
  d.send(m::MapPackField{MapPackFieldKind::From, "1"});
  d.send(m::MapPackField{MapPackFieldKind::To, "2"});
  d.send(m::MapPackCreate{});
  EXPECT_EQ(panel().pack_form_error, "Couldn't add the map: no geometry in the GeoJSON");
  EXPECT_EQ(panel().installed_packs.size(), 1u);
}

TEST_F(MapPacksInTheWindow, RemovalAsksByTheManifestNameThenDeletes) {
  // Written to disk before the panel opens, because opening it is what reads the list.
  ASSERT_TRUE(create_map_pack_folder(map_packs_dir(), "Realm of Old", 1500, 1600, source(kPolygonGeojson)));
  d.send(m::TogglePanel{PanelId::MapPacks});
  ASSERT_EQ(panel().installed_packs.size(), 1u);

  // Gives an empty text when no question is open or another overlay is, so a wrong overlay fails
  // the comparison and does not throw.
  auto asked = [&]() -> std::string {
    const auto& overlay = d.app().workspace()->overlay;
    if (!overlay || !std::holds_alternative<ConfirmOverlay>(*overlay)) return "";
    return std::get<ConfirmOverlay>(*overlay).body;
  };
  d.send(m::MapPackRemove{"elsewhere"});
  // No listed pack has this folder name, so the question falls back to the folder name itself.
  EXPECT_EQ(asked(), "This deletes the map pack 'elsewhere' from your maps folder.\n\nContinue?");
  // Closed by hand, so that the next check can't read the first question again.
  d.app().workspace()->overlay.reset();
  d.send(m::MapPackRemove{"realm-of-old"});
  EXPECT_EQ(asked(), "This deletes the map pack 'Realm of Old' from your maps folder.\n\nContinue?");
  d.send(m::ConfirmAccept{});
  EXPECT_EQ(testing::status_text(d.app()), "Era map removed.");
  EXPECT_TRUE(panel().installed_packs.empty());
  EXPECT_FALSE(fs::exists(map_packs_dir() / "realm-of-old"));

  // Skips the question and goes straight to the removal, where the rule for plain names still
  // applies and its refusal reaches the status line as an error.
  d.send(m::MapPackRemoveConfirmed{".."});
  EXPECT_EQ(testing::status_text(d.app()), "Era map operation failed: bad pack name: ..");
  EXPECT_TRUE(d.app().status->is_error());
}

TEST_F(MapPacksInTheWindow, PreviewTakesTheMapToDecemberOfThePacksMiddleYear) {
  ASSERT_TRUE(create_map_pack_folder(map_packs_dir(), "Realm of Old", 1000, 1099, source(kPolygonGeojson)));
  d.send(m::ShowMap{});
  d.send(m::TogglePanel{PanelId::MapPacks});
  d.advance(std::chrono::seconds(1));  // the panel's opening slide
  auto* map = d.app().workspace()->main_tab.as<MapScreen>();
  ASSERT_TRUE(map);
  tk::testing::Simulator& sim = d.view({1280, 800});
  // The click must carry the pack's own years: 1000 to 1099 gives 1049.
  ASSERT_TRUE(sim.click("Preview"));
  EXPECT_EQ(map->filters.year, 1049);
  EXPECT_EQ(map->filters.month, 12);
  // A span before the era: the quotient is cut toward zero.
  ASSERT_TRUE(create_map_pack_folder(map_packs_dir(), "Far Back", -5, -2, source(kPolygonGeojson)));
  d.send(m::EraPacksReloaded{});
  // The years travel in the message: -5 and -2 add up to -7, and half of that is cut to -3.
  d.send(m::MapPackPreview{-5, -2});
  EXPECT_EQ(map->filters.year, -3);
}

// The public eras from a server of the test's own: each era's body is a
// small polygon, unless the test leaves the era out (a 404).
struct EraDownloads : MapPacksInTheWindow {
  testing::LoopbackHost host;
  std::optional<corvane::testing::ScopedEnv> base;
  void SetUp() override {
    // The address is known once the host exists, and it has to be set before the base SetUp starts
    // the App.
    base.emplace("CORVANE_HISTORICAL_BASEMAPS_URL", (host.base() + "/geojson").c_str());
    MapPacksInTheWindow::SetUp();
  }
  // An empty optional differs from every year, so passing nullopt serves all the eras.
  void serve_all_but(std::optional<std::int32_t> missing) {
    for (std::int32_t year : era_pack_years)
      if (year != missing) host.serve(fmt::format("/geojson/world_{}.geojson", year), std::string(kPolygonGeojson));
  }
};

TEST_F(EraDownloads, AFailureKeepsTheErasBeforeItAndTheListShowsThem) {
  serve_all_but(1300);
  d.send(m::InstallEraPacks{});
  const std::string status = testing::status_text(d.app());
  EXPECT_TRUE(status.starts_with("Historical maps download failed: world_1300: ")) << status;
  EXPECT_FALSE(d.app().era_packs_downloading);
  // The run goes through the eras in order and stops at the first failure, so the four before 1300
  // are kept.
  ASSERT_EQ(panel().installed_packs.size(), 4u);
  EXPECT_EQ(panel().installed_packs[3].folder_name, "world-1279");
  // An era's pack ends the year before the next one begins, here 1300 - 1; the last era has no
  // successor and ends in 1999.
  EXPECT_EQ(panel().installed_packs[3].manifest.to, 1299);

  serve_all_but(std::nullopt);
  d.send(m::InstallEraPacks{});
  EXPECT_EQ(testing::status_text(d.app()), "Historical map packs installed: 21.");
  ASSERT_EQ(panel().installed_packs.size(), 25u);
  EXPECT_EQ(panel().installed_packs.back().manifest, (MapPackManifest{"World 1994 (historical-basemaps)", 1994, 1999}));
  // The first run made four good requests and the failed one. The second asked only for the 21
  // eras not yet installed, 25 - 4.
  EXPECT_EQ(host.requests(), 5u + 21u);

  // All there: no request, a count of 0.
  d.send(m::InstallEraPacks{});
  EXPECT_EQ(testing::status_text(d.app()), "Historical map packs installed: 0.");
  EXPECT_EQ(host.requests(), 26u);
}

TEST_F(EraDownloads, OneRunAtATime) {
  serve_all_but(std::nullopt);
  // Starting sets the flag and the status line at once and returns the work as a task; nothing is
  // fetched until that task runs. The second start sees the flag and returns no task.
  tk::Task first = start_era_pack_download(d.app());
  EXPECT_FALSE(first.is_none());
  EXPECT_EQ(testing::status_text(d.app()), "Downloading historical maps…");
  EXPECT_TRUE(d.app().era_packs_downloading);
  EXPECT_TRUE(start_era_pack_download(d.app()).is_none());
  d.run(std::move(first));
  EXPECT_FALSE(d.app().era_packs_downloading);
  EXPECT_EQ(host.requests(), 25u);
  EXPECT_EQ(testing::status_text(d.app()), "Historical map packs installed: 25.");
}

TEST_F(EraDownloads, WhileItRunsThePanelAndTheStatusLineSaySo) {
  serve_all_but(std::nullopt);
  d.send(m::ShowMap{});
  d.send(m::TogglePanel{PanelId::MapPacks});
  d.advance(std::chrono::seconds(1));  // the panel's opening slide
  tk::testing::Simulator& sim = d.view({1024, 768});
  EXPECT_TRUE(sim.find_text(lookup_text("mappacks.empty")));
  // The task is held back until the end of the test, which freezes the run in its middle so that
  // the panel can be looked at.
  tk::Task run = start_era_pack_download(d.app());
  ASSERT_TRUE(d.app().era_packs_meter);
  sim.rebuild();
  EXPECT_FALSE(sim.find_text(lookup_text("mappacks.empty")));
  EXPECT_TRUE(sim.find_text(lookup_text("mappacks.downloading_note")));
  // The button says so and sends nothing while the run goes on.
  EXPECT_FALSE(sim.find_text(lookup_text("settings.install_maps")));
  ASSERT_TRUE(sim.find_text("Downloading…"));
  sim.click("Downloading…");
  // The held run has sent nothing yet, so a request here could only come from a second run begun
  // by the click.
  EXPECT_EQ(host.requests(), 0u);

  // Long past an ordinary line's time on screen, the status still tells
  // how far the run has come.
  d.app().era_packs_meter->received = 3;
  d.advance(std::chrono::seconds(12));
  d.send(m::StatusTick{});
  d.send(m::DownloadTick{});
  // The 3 comes from the meter set by hand above, in place of real progress; the 25 is the number
  // of eras the run has to fetch.
  EXPECT_EQ(testing::status_text(d.app()), "Downloading historical maps… (3 of 25 eras)");

  d.run(std::move(run));
  EXPECT_EQ(testing::status_text(d.app()), "Historical map packs installed: 25.");
  // The end of the run drops the meter, and after a rebuild the install button is back.
  EXPECT_FALSE(d.app().era_packs_meter);
  sim.rebuild();
  EXPECT_TRUE(sim.find_text(lookup_text("settings.install_maps")));
}

}  // namespace corvane::ui::map_packs_test
