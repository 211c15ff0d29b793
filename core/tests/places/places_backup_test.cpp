// The gazetteer files at the sizes real vaults reach: what the backup
// writer makes of a large geocoded gazetteer reads back whole, as the
// backup and as places.json, and a file over the readers' cap is logged and
// set aside, never read as an empty gazetteer.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "logging.hpp"
#include "places/places_backup.hpp"
#include "places_test_support.hpp"
#include "platform/file_ops.hpp"

namespace corvane::places_backup_test {
namespace {

using namespace corvane::testing;

// A geocoded place as the online search leaves it: coordinates with the
// source's display name, region and country, the admin keys and hierarchy.
GazetteerEntry geocoded(std::size_t n) {
  GazetteerEntry e;
  e.raw_first_seen = fmt::format("Nowa Wieś Wielka {}", n);
  e.coord = PlaceCoord{49.5 + static_cast<double>(n % 1000) / 1234.5, 19.25 + static_cast<double>(n % 777) / 987.6,
                       CoordSource::Online,
                       fmt::format("Nowa Wieś Wielka {}, gmina Nowa Wieś Wielka, powiat bydgoski, województwo "
                                   "kujawsko-pomorskie, 86-060, Polska",
                                   n),
                       "województwo kujawsko-pomorskie", "Polska"};
  e.admin = {"powiat bydgoski", "województwo kujawsko-pomorskie", "polska"};
  e.hierarchy = PlaceHierarchy{"powiat bydgoski", "województwo kujawsko-pomorskie", "Polska", std::nullopt};
  return e;
}

Gazetteer large_gazetteer(std::size_t places) {
  Gazetteer g;
  for (std::size_t n = 1; n <= places; ++n) g.entries.emplace(fmt::format("L{}", n), geocoded(n));
  return g;
}

TEST(PlacesBackupSizes, ThirtyThousandGeocodedPlacesReadBackAsBackupAndAsPlacesJson) {
  const fs::path vault = fresh_test_dir("places-sizes");
  const Gazetteer g = large_gazetteer(30'000);
  ASSERT_TRUE(write_places_backup(g, vault));
  // More than the 16 MiB a small settings file may hold: the size at which
  // the backup used to read as no backup.
  const auto size = fs::file_size(vault / "places.backup.json");
  EXPECT_GT(size, platform::kMaxSmallFileBytes);
  EXPECT_LT(size, kMaxGazetteerFileBytes);

  log::Capture capture;
  auto back = load_places_backup(vault);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->entries, g.entries);
  EXPECT_EQ(back->name_index.at("nowa wieś wielka 29999"), std::vector<std::string>{"L29999"});

  // The same text as the vault's places.json keeps every coordinate.
  fs::copy_file(vault / "places.backup.json", vault / "places.json");
  const Gazetteer index = load_place_index(vault);
  EXPECT_EQ(index.entries, g.entries);
  EXPECT_EQ(capture.records().size(), 0u);
  fs::remove_all(vault);  // 40 MB
}

TEST(PlacesBackupSizes, AFileOverTheCapIsLoggedAndSetAsideNotReadAsEmpty) {
  for (const char* name : {"places.backup.json", "places.json"}) {
    SCOPED_TRACE(name);
    const fs::path vault = fresh_test_dir("places-sizes");
    spit(vault / name, "");
    fs::resize_file(vault / name, kMaxGazetteerFileBytes + 1);  // sparse: costs no disk

    log::Capture capture;
    if (std::string_view(name) == "places.backup.json") {
      EXPECT_FALSE(load_places_backup(vault));
    } else {
      EXPECT_TRUE(load_place_index(vault).entries.empty());
    }
    EXPECT_EQ(capture.count(log::Level::Warn, "it holds more than"), 1u);
    EXPECT_FALSE(fs::exists(vault / name));
    EXPECT_EQ(fs::file_size(vault / (std::string(name) + ".bad")), kMaxGazetteerFileBytes + 1);
  }
}

}  // namespace
}  // namespace corvane::places_backup_test
