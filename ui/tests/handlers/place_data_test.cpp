// The place database and the relief downloaded from a data host on
// 127.0.0.1 through the App driver: the status texts, the packs on disk,
// one download at a time, the re-check after a new pack, removal, and the
// one-time offer on the first open.
#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "config/settings_file.hpp"
#include "gui/app/messages/shell.hpp"
#include "gui/app/messages/views.hpp"
#include "gui/app/status.hpp"
#include "gui/app/workspace.hpp"
#include "gui/handlers/place_data.hpp"
#include "gui/handlers/relief.hpp"
#include "gui/views/map/relief.hpp"
#include "gui/vault_ops/after_open.hpp"
#include "places/data_download.hpp"
#include "places/pack.hpp"
#include "places/relief.hpp"
#include "support/app_status.hpp"
#include "support/driver.hpp"
#include "support/one_person_vault.hpp"
#include "support/loopback_host.hpp"
#include "test_support.hpp"
#include "../views/map/relief_fixture.hpp"
#include "zip_fixtures.hpp"

namespace corvane::ui::place_data_test {

namespace fs = std::filesystem;
using corvane::testing::slurp;
using corvane::testing::spit;
using Entries = std::vector<std::tuple<std::string, std::string, bool>>;

// Installs, refuses, recovers and removes the two data packs against real archives and real
// folders in a scratch home. Tests build zip bytes in memory, serve them from the loopback host
// and let the app fetch them through the address in the environment. Sending the install message
// runs a whole download, while calling the start and finish functions apart lets a test look at
// the state in between. An unpack goes to an ".incoming" folder beside the final one, so many
// checks look for leftovers there. The loaded place pack and relief outlive a single app, so the
// fixture drops both after each test.
void write_place_data_vault(testing::ScratchHome& home) { testing::write_one_person_vault(home, "Pd"); }

using DataHost = testing::LoopbackHost;

// Tab-separated like the table itself. The lower-case first column is the spelling that
// installed_pack_finds_krakow searches for.
constexpr std::string_view kKrakowPackRow = "kraków\tKraków\t50.06143\t19.93658\tPL\t77\t1261\t755050\tPPLA";

// A pack that reads through: as many place rows as the manifest declares
// (Kraków first), sorted, each with its region row.
Entries place_pack_entries(std::string_view manifest, std::string_view folder = "") {
  const std::string at(folder);
  // The number of rows comes from the manifest text, so the two agree unless a test changes one of
  // them afterwards.
  const std::uint64_t count = parse_pack_manifest(manifest).places;
  std::string places, by_region;
  for (std::uint64_t i = 0; i < count; ++i) {
    if (i == 0) {
      places += std::string(kKrakowPackRow) + "\n";
      by_region += "PL\t77\tkraków\tKraków\n";
      continue;
    }
    // The number is padded to six digits so that text order equals numeric order: unpadded, "place
    // 10" would come before "place 2". Kraków may stand first because "k" sorts before "p".
    places += fmt::format("place {:06}\tPlace {}\t50.5\t19.5\tPL\t77\t1261\t10\tPPL\n", i, i);
    by_region += fmt::format("PL\t77\tplace {:06}\tPlace {}\n", i, i);
  }
  // The order matters to callers: the archive tests below replace entry 0 as the places table and
  // entry 1 as the manifest. The folder prefix has to bring its own slash, as in "pack/".
  return {{at + "places.tsv", places, false},
          {at + "MANIFEST.toml", std::string(manifest), false},
          {at + "aliases.tsv", "", false},
          {at + "by_region.tsv", by_region, false}};
}

// What the offline look-up of "Kraków, Poland" finds in the installed pack.
bool installed_pack_finds_krakow() {
  // False both when no pack is installed and when the pack lacks the name, so a failed check alone
  // does not tell which.
  const auto pack = installed_place_pack();
  return pack && !pack->search_name("kraków").empty();
}

// Members are destroyed in reverse order: the environment is restored first, then the app goes,
// and the host last, so the host is there for as long as the app may ask it.
struct PlaceDataDownloads : ::testing::Test {
  DataHost host;
  testing::Driver d{write_place_data_vault};
  std::optional<corvane::testing::ScopedEnv> host_env;

  void SetUp() override {
    // Set before the app starts, because opening the vault already decides on the one-time offer,
    // which depends on a host being set.
    host_env.emplace("CORVANE_DATA_HOST_URL", host.base().c_str());
    d.start();
    ASSERT_TRUE(d.app().vault_open());
  }

  void TearDown() override {
    unload_place_pack();
    clear_relief_cache();
  }
  fs::path geodata() const { return place_pack_dir().parent_path(); }
  void serve_places(const Entries& entries) {
    // The path has to match the file name the app asks for; anything else ends in a 404. Serving
    // again under the same path replaces the archive.
    host.serve("/places-v3-2026-09-22.zip", corvane::testing::make_zip_bytes(d.home().root(), entries));
  }
  bool is_error() const { return d.app().status && d.app().status->is_error(); }
  // The download's outcome handled, and the status it set before the
  // offline look-up it starts takes the line; then that look-up runs.
  std::string install_places_status() {
    // Collects the outcome message without handling it, so the finish step can be called by hand
    // below and the status read before the look-up runs.
    std::vector<Message> done = d.run_collect(start_place_data_download(d.app()));
    EXPECT_EQ(done.size(), 1u);
    // A plain return after the EXPECT, since ASSERT cannot be used in a function that returns a
    // value. The empty text then fails the caller's comparison as well.
    if (done.size() != 1 || !done[0].get_if<m::MapPlaceDataInstalled>()) return {};
    tk::Task lookup = finish_place_data_download(d.app(), std::move(done[0].get_if<m::MapPlaceDataInstalled>()->v0));
    std::string status = testing::status_text(d.app());
    d.run(std::move(lookup));
    return status;
  }
};

TEST_F(PlaceDataDownloads, InstallsThePackAndSweepsSupersededFolders) {
  serve_places(place_pack_entries("format = 3\nplaces = 1234\n"));
  fs::create_directories(geodata() / "places-v2");
  spit(geodata() / "places-v2" / "MANIFEST.toml", "format = 2\n");
  // A regular file whose name looks like a pack folder: the sweep removes folders of other
  // versions and must leave this one alone.
  spit(geodata() / "places-v9", "a file, not a pack");
  EXPECT_EQ(install_places_status(), "Place database installed — 1,234 places");
  EXPECT_FALSE(is_error());
  EXPECT_FALSE(d.app().place_data_downloading);
  EXPECT_FALSE(fs::exists(geodata() / "places-v2"));
  EXPECT_TRUE(fs::is_regular_file(geodata() / "places-v9"));
  EXPECT_FALSE(fs::exists(geodata() / "places-v3.incoming"));
  ASSERT_NE(installed_place_pack(), nullptr);
  EXPECT_EQ(installed_place_pack()->places, 1234u);
  EXPECT_EQ(d.app().workspace()->place_state.place_pack_summary->first, 1234u);
  EXPECT_FALSE(d.app().place_data_recheck_pending);

  // Removal: the folder goes, the status says so; a second removal is silent.
  d.send(m::MapRemovePlaceData{});
  EXPECT_FALSE(fs::exists(place_pack_dir()));
  EXPECT_EQ(testing::status_text(d.app()), "Place database removed — back to the built-in one.");
  // Cleared first, so that a status present after the second removal could only come from that
  // removal.
  d.app().status.reset();
  d.send(m::MapRemovePlaceData{});
  EXPECT_FALSE(d.app().status);
}

TEST_F(PlaceDataDownloads, FailuresLeaveTheInstalledPackAsItWas) {
  fs::create_directories(place_pack_dir());
  spit(place_pack_dir() / "MANIFEST.toml", "format = 3\nplaces = 7\n");
  for (const char* name : {"places.tsv", "aliases.tsv", "by_region.tsv"}) spit(place_pack_dir() / name, "");
  struct Case {
    const char* what;
    std::optional<Entries> served;
    std::string err;
  };
  // The 404 case has to come first, as nothing is served yet and an archive once served stays up
  // for the later cases. An empty error text means that only the start of the status is checked.
  const std::vector<Case> cases = {
      {"404", std::nullopt, fmt::format("{}/places-v3-2026-09-22.zip: status code 404", host.base())},
      {"format 2", place_pack_entries("format = 2\nplaces = 5\n"), "place pack format 2 — this build reads 3"},
      {"inside a folder", place_pack_entries("format = 3\nplaces = 5\n", "pack/"), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.served) serve_places(*c.served);
    d.send(m::MapInstallPlaceData{});
    const std::string status = testing::status_text(d.app());
    EXPECT_TRUE(status.starts_with("Couldn't install the place database: ")) << status;
    if (!c.err.empty()) {
      EXPECT_EQ(status, "Couldn't install the place database: " + c.err);
    }
    EXPECT_TRUE(is_error());
    EXPECT_FALSE(d.app().place_data_downloading);
    EXPECT_EQ(slurp(place_pack_dir() / "MANIFEST.toml"), "format = 3\nplaces = 7\n");
    EXPECT_FALSE(fs::exists(geodata() / "places-v3.incoming"));
  }
}

// Drops the third value of each entry, as the deflating zip helper takes just names and bytes.
std::vector<std::pair<std::string, std::string>> deflatable(const Entries& entries) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const auto& [name, bytes, link] : entries) out.emplace_back(name, bytes);
  return out;
}

std::set<std::string> names_in(const fs::path& folder) {
  std::set<std::string> out;
  std::error_code ec;
  // The error code makes a missing folder give an empty set instead of an exception. Folders are
  // listed as well as files, and with forward slashes on every platform.
  for (const auto& e : fs::recursive_directory_iterator(folder, ec)) out.insert(fs::relative(e.path(), folder).generic_string());
  return out;
}

TEST_F(PlaceDataDownloads, HostileArchivesAreRefusedAndTheInstalledPackStillAnswers) {
  const fs::path scratch = d.home().root();
  // Besides the pack, entries no pack has: they are not taken.
  Entries with_strays = place_pack_entries("format = 3\nplaces = 3\n");
  with_strays.emplace_back("zeros.bin", std::string(4 << 20, '\0'), false);
  with_strays.emplace_back("readme.txt", "hello", false);
  serve_places(with_strays);
  EXPECT_EQ(install_places_status(), "Place database installed — 3 places");
  const std::set<std::string> pack_files = {"MANIFEST.toml", "aliases.tsv", "by_region.tsv", "places.tsv"};
  EXPECT_EQ(names_in(place_pack_dir()), pack_files);
  ASSERT_TRUE(installed_pack_finds_krakow());
  const std::string installed_manifest = slurp(place_pack_dir() / "MANIFEST.toml");

  const std::string good = corvane::testing::deflated_zip_bytes(scratch, deflatable(place_pack_entries("format = 3\nplaces = 5\n")));
  Entries zeros = place_pack_entries("format = 3\nplaces = 5\n");
  // Two MiB of zeros without a line break read as one row, far over the limit of 65536 bytes,
  // although they deflate to very little.
  std::get<1>(zeros[0]) = std::string(2 << 20, '\0');
  Entries overstated = place_pack_entries("format = 3\nplaces = 1\n");
  // The table was built for one place and keeps its single row; just the manifest now claims
  // 228426, so the counts must be compared after unpacking.
  std::get<1>(overstated[1]) = "format = 3\nplaces = 228426\n";
  struct Case {
    const char* what;
    std::string archive;
    std::string err;
  };
  // 0xC0000000 bytes are 3 GiB, three times the 1024 MiB limit, so the declared size alone is
  // refused. The archive cut in half fails earlier still: a zip keeps its directory at the end,
  // and that part is gone.
  const std::vector<Case> cases = {
      {"places.tsv declared as 3 GiB", corvane::testing::with_declared_size(good, 0xC0000000u),
       "the archive unpacks to more than 1024 MiB (at places.tsv) — far more than the pack it should hold"},
      {"places.tsv of zeros", corvane::testing::deflated_zip_bytes(scratch, deflatable(zeros)),
       "places.tsv row 1: longer than 65536 bytes — not a table"},
      {"cut short", good.substr(0, good.size() / 2), "Not a zip archive"},
      {"counts that disagree", corvane::testing::deflated_zip_bytes(scratch, deflatable(overstated)),
       "MANIFEST.toml declares 228426 places, but places.tsv has 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    host.serve("/places-v3-2026-09-22.zip", c.archive);
    d.send(m::MapInstallPlaceData{});
    EXPECT_EQ(testing::status_text(d.app()), "Couldn't install the place database: " + c.err);
    EXPECT_TRUE(is_error());
    // Compares the whole data folder, not just the pack, so a staged copy left behind by a refused
    // archive would show as an extra name.
    EXPECT_EQ(names_in(geodata()), (std::set<std::string>{"places-v3", "places-v3/MANIFEST.toml", "places-v3/aliases.tsv",
                                                          "places-v3/by_region.tsv", "places-v3/places.tsv"}));
    EXPECT_EQ(slurp(place_pack_dir() / "MANIFEST.toml"), installed_manifest);
    EXPECT_TRUE(installed_pack_finds_krakow());
  }
}

TEST_F(PlaceDataDownloads, OneDownloadAtATimeAndDeferredRechecks) {
  serve_places(place_pack_entries("format = 3\nplaces = 1\n"));
  // Starting marks the download as running and returns the task without running it. That is why a
  // second start in this state gives no task, and why the host later counts a single request.
  tk::Task first = start_place_data_download(d.app());
  EXPECT_FALSE(first.is_none());
  EXPECT_EQ(testing::status_text(d.app()), "Downloading the place database…");
  EXPECT_TRUE(start_place_data_download(d.app()).is_none());
  d.run(std::move(first));
  EXPECT_EQ(host.requests(), 1u);
  EXPECT_FALSE(d.app().place_data_downloading);

  // A success while geocoding or an import runs re-checks later.
  d.app().geocode_progress = GeocodeProgress::offline();
  EXPECT_TRUE(finish_place_data_download(d.app(), std::string("done")).is_none());
  EXPECT_TRUE(d.app().place_data_recheck_pending);
  EXPECT_EQ(testing::status_text(d.app()), "done");
  // Both are put back before the import case; otherwise the geocoding still in progress, or the
  // flag already set, could make it pass.
  d.app().geocode_progress = {};
  d.app().place_data_recheck_pending = false;
  d.app().import_progress.busy = true;
  EXPECT_TRUE(finish_place_data_download(d.app(), std::string("done")).is_none());
  EXPECT_TRUE(d.app().place_data_recheck_pending);
  d.app().import_progress.busy = false;
}

TEST_F(PlaceDataDownloads, TheStatusLineTellsHowFarTheDownloadHasComeUntilItEnds) {
  serve_places(place_pack_entries("format = 3\nplaces = 2\n"));
  tk::Task job = start_place_data_download(d.app());
  EXPECT_EQ(testing::status_text(d.app()), "Downloading the place database…");
  ASSERT_TRUE(d.app().place_data_meter);
  // The fetch moves the meter; the tick shows it. An ordinary line would
  // be gone after a few seconds: this one stays.
  d.app().place_data_meter->total = 200'000'000;
  d.app().place_data_meter->received = 12'345'678;
  d.advance(std::chrono::seconds(12));
  d.send(m::StatusTick{});
  d.send(m::DownloadTick{});
  EXPECT_EQ(testing::status_text(d.app()), "Downloading the place database… 12.3 of 200.0 MB");
  // A total of 0 stands for a length not known, and the line then leaves out the "of" part.
  d.app().place_data_meter->total = 0;
  d.send(m::DownloadTick{});
  EXPECT_EQ(testing::status_text(d.app()), "Downloading the place database… 12.3 MB");
  // An error of something else meanwhile is left to be read.
  d.app().set_status(status_line_error("something else failed"));
  d.send(m::DownloadTick{});
  EXPECT_EQ(testing::status_text(d.app()), "something else failed");
  d.app().status.reset();

  // The real fetch fills the meter with the served length.
  const auto meter = d.app().place_data_meter;
  std::vector<Message> done = d.run_collect(std::move(job));
  EXPECT_GT(meter->total.load(), 0u);
  EXPECT_EQ(meter->received.load(), meter->total.load());
  ASSERT_EQ(done.size(), 1u);
  // A pinned line keeps the plain outcome out, but the download's own
  // line does not stay behind it.
  d.app().status_pinned = true;
  show_download_progress(d.app(), true);
  d.send(std::move(done[0]));
  EXPECT_EQ(testing::status_text(d.app()), "");
  EXPECT_FALSE(d.app().place_data_meter);
  EXPECT_FALSE(d.app().place_data_meter);
}

TEST_F(PlaceDataDownloads, WithoutAHostNothingIsAsked) {
  // Ends the fixture's own setting first, then unsets the variable for this test, so an address
  // set outside the test run does not count either. The host is still listening, which makes the
  // request count of 0 below meaningful.
  host_env.reset();
  corvane::testing::ScopedEnv unset("CORVANE_DATA_HOST_URL", nullptr);
  d.send(m::MapInstallPlaceData{});
  EXPECT_EQ(testing::status_text(d.app()),
            "Couldn't install the place database: no download address is set for this build");
  d.send(m::MapInstallRelief{});
  EXPECT_EQ(testing::status_text(d.app()),
            "Couldn't install the terrain relief: no download address is set for this build");
  EXPECT_EQ(host.requests(), 0u);
}

// One level of 1024 by 512 pixels in tiles of 256 makes 4 columns and 2 rows: the eight tiles that
// relief_entries loops over.
constexpr std::string_view kReliefTestManifest =
    "format = 1\nlevels = [[1024, 512]]\ntile = 256\nsource = \"test\"\nmade = \"2026-10-20\"\n";

// The start of a PNG of edge x edge pixels: as far as the pack check reads.
std::string png_head(std::uint32_t edge) {
  // The length is given because the literal contains zero bytes, at the first of which a plain
  // string constructor would stop.
  std::string head("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
  // Width and height are both the edge, written highest byte first as PNG requires: 256 becomes 00
  // 00 01 00.
  for (int i = 0; i < 2; ++i)
    for (int shift = 24; shift >= 0; shift -= 8) head += static_cast<char>((edge >> shift) & 0xff);
  return head + std::string("\x08\x06\0\0\0", 5);
}

Entries relief_entries(bool all_tiles) {
  Entries out = {{"manifest.toml", std::string(kReliefTestManifest), false}};
  // Without all_tiles just tile 0_0 is left out, the one place where x + y is 0. The other seven
  // are there, so a check that looked only at the folder or at some later tile would miss the gap.
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x)
      if (all_tiles || x + y > 0) out.emplace_back(fmt::format("tiles/L0/{}_{}.png", x, y), png_head(256), false);
  return out;
}

TEST_F(PlaceDataDownloads, ReliefOnceAtATimeAndCheckedTileByTile) {
  host.serve("/relief-v1-2026-10-20.zip", corvane::testing::make_zip_bytes(d.home().root(), relief_entries(false)));
  d.send(m::MapInstallRelief{});
  EXPECT_EQ(testing::status_text(d.app()), "Couldn't install the terrain relief: relief pack: no tile L0 0_0");
  EXPECT_FALSE(fs::exists(relief_dir()));
  EXPECT_FALSE(fs::exists(sibling_path_with_suffix(relief_dir(), ".incoming")));
  EXPECT_FALSE(d.app().relief_downloading);

  // Entries no relief pack has are not taken.
  Entries with_strays = relief_entries(true);
  with_strays.emplace_back("zeros.bin", std::string(1 << 20, '\0'), false);
  with_strays.emplace_back("tiles/L0/notes.txt", "x", false);
  host.serve("/relief-v1-2026-10-20.zip", corvane::testing::make_zip_bytes(d.home().root(), with_strays));
  tk::Task first = start_relief_download(d.app());
  EXPECT_EQ(testing::status_text(d.app()), "Downloading the terrain relief…");
  EXPECT_TRUE(start_relief_download(d.app()).is_none());
  d.run(std::move(first));
  // One request for the refused pack and one for this one; the second start, turned away while the
  // first was pending, added none.
  EXPECT_EQ(host.requests(), 2u);
  EXPECT_EQ(testing::status_text(d.app()), "Terrain relief installed — it shows on the map");
  EXPECT_FALSE(d.app().relief_downloading);
  EXPECT_TRUE(d.app().workspace()->place_state.relief_installed);
  ASSERT_NE(cached_installed_relief(), nullptr);
  EXPECT_EQ(cached_installed_relief()->folder, relief_dir());
  EXPECT_FALSE(fs::exists(relief_dir() / "zeros.bin"));
  EXPECT_FALSE(fs::exists(relief_dir() / "tiles" / "L0" / "notes.txt"));
  EXPECT_TRUE(fs::exists(relief_dir() / "tiles" / "L0" / "3_1.png"));
  EXPECT_EQ(relief_download_label(), "Download terrain relief (5 MB)");
  EXPECT_EQ(place_data_size_label("map.place_data_note").substr(0, 9), "About 200");
}

TEST_F(PlaceDataDownloads, TheStartPutsCutOffInstallsRight) {
  const fs::path relief_parked = sibling_path_with_suffix(relief_dir(), ".previous");
  const fs::path relief_staged = sibling_path_with_suffix(relief_dir(), ".incoming");
  // The place database killed between its renames: the staged copy is
  // whole and there is no installed one. The relief killed the same way,
  // but its staged copy was cut short in its unpack: the parked one returns.
  for (const auto& [name, bytes, link] : place_pack_entries("format = 3\nplaces = 4\n"))
    spit(geodata() / "places-v3.incoming" / name, bytes);
  // The parked manifest says 9 places and the staged one 4, so the count read after the recovery
  // tells which copy was put in place.
  fs::create_directories(geodata() / "places-v3.previous");
  spit(geodata() / "places-v3.previous" / "MANIFEST.toml", "format = 3\nplaces = 9\n");
  testing::write_relief_fixture(relief_parked);
  testing::write_relief_fixture(relief_staged);
  // One tile taken from the staged relief makes it incomplete while its manifest still looks
  // right. The same tile is looked for at the end: finding it shows that the parked copy came
  // back.
  fs::remove(relief_staged / "tiles" / "L2" / "3_3.png");
  // Both caches are dropped so that the look-ups after the recovery read the folders as they are
  // then, not something loaded before.
  unload_place_pack();
  clear_relief_cache();

  recover_interrupted_data_installs();
  EXPECT_EQ(names_in(geodata()).count("places-v3.incoming"), 0u);
  EXPECT_EQ(names_in(geodata()).count("places-v3.previous"), 0u);
  EXPECT_FALSE(fs::exists(relief_parked));
  EXPECT_FALSE(fs::exists(relief_staged));
  ASSERT_TRUE(installed_pack_finds_krakow());
  EXPECT_EQ(installed_place_pack()->places, 4u);
  ASSERT_NE(cached_installed_relief(), nullptr);
  EXPECT_TRUE(fs::exists(relief_tile_path(relief_dir(), 2, 3, 3)));

  // A second start finds nothing to do; a stray half unpack beside a
  // working pack is only removed.
  spit(geodata() / "places-v3.incoming" / "places.tsv", std::string(1000, '\0'));
  recover_interrupted_data_installs();
  EXPECT_FALSE(fs::exists(geodata() / "places-v3.incoming"));
  EXPECT_TRUE(installed_pack_finds_krakow());
}

TEST_F(PlaceDataDownloads, TheOfferComesOnceAndInstallsFromIt) {
  // The first open of a vault with a person, a host being set, offered it.
  ASSERT_TRUE(d.app().workspace()->overlay);
  EXPECT_TRUE(std::holds_alternative<PlaceDataOfferOverlay>(*d.app().workspace()->overlay));
  EXPECT_TRUE(load_app_config().place_data_prompted);
  EXPECT_TRUE(d.view().find_text("Install"));

  serve_places(place_pack_entries("format = 3\nplaces = 2\n"));
  d.send(m::PlaceDataInstall{});
  EXPECT_FALSE(d.app().workspace()->overlay);
  EXPECT_TRUE(fs::exists(place_pack_dir() / "MANIFEST.toml"));
  ASSERT_NE(installed_place_pack(), nullptr);
  EXPECT_EQ(installed_place_pack()->places, 2u);

  // Asking again brings no overlay: the offer was recorded in the settings when it was first
  // shown.
  offer_place_database(d.app());
  EXPECT_FALSE(d.app().workspace()->overlay);
}

TEST(PlaceDataOffer, NoHostNoOffer) {
  // Unset before the driver starts, since the first open makes the offer by itself. The direct
  // call below then covers the same rule once more.
  corvane::testing::ScopedEnv unset("CORVANE_DATA_HOST_URL", nullptr);
  testing::Driver d{write_place_data_vault};
  d.start();
  ASSERT_TRUE(d.app().vault_open());
  offer_place_database(d.app());
  EXPECT_FALSE(d.app().workspace()->overlay);
  // An offer that was not made is not recorded as made, so it is still open for a later start that
  // has a host.
  EXPECT_FALSE(load_app_config().place_data_prompted);
}

}  // namespace corvane::ui::place_data_test
