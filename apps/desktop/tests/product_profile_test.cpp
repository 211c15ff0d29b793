/*
 * Holds the product profile to literal copies of its answers, so a changed table row or constant
 * has to be changed here as well. The importer and logo tests go further and use the embedded
 * assets: the sample is parsed and the PNG headers are read. The core tables are process-wide and
 * keep the first value set, so their test runs in child processes and leaves this one untouched.
 */
#include "product_profile.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "test_support.hpp"

namespace corvane::desktop {
namespace {

// Does no bounds check: the caller must make sure that at + 3 is inside the span. Each byte is
// widened before the shift so that a high top byte cannot land in the sign bit of an int. For
// example 00 00 02 76 gives 2 * 256 + 118 = 630.
std::uint32_t big_endian_u32(std::span<const std::uint8_t> bytes, std::size_t at) {
  return (std::uint32_t{bytes[at]} << 24) | (std::uint32_t{bytes[at + 1]} << 16) |
         (std::uint32_t{bytes[at + 2]} << 8) | std::uint32_t{bytes[at + 3]};
}

// Serves the report, importer and exporter tables alike, since it needs nothing of a row but an
// id.
template <class Row>
std::vector<std::string> ids_of(std::span<const Row> rows) {
  std::vector<std::string> out;
  for (const Row& row : rows) out.emplace_back(row.id);
  return out;
}

TEST(ProductProfile, EveryCallAnswersTheSameInTheSameOrder) {
  auto profile = product_profile();
  // Compares the pointers, so two equal but separate profiles would fail.
  ASSERT_EQ(profile, product_profile());
  // The second round shows that asking once does not alter a later answer.
  for (int call = 0; call < 2; ++call) {
    AppIdentity identity = profile->app_identity();
    EXPECT_EQ(identity.short_name, "corvane-family");
    EXPECT_EQ(identity.display_name, "Corvane Family");
    EXPECT_EQ(identity.version, "0.21.0");
    EXPECT_EQ(identity.docs_page_path, "/family/docs/");
    EXPECT_EQ(identity.migration_guide_page_path, "/family/docs/migration/");
    EXPECT_EQ(identity.getting_started_page_path, "/family/docs/getting-started/");
    EXPECT_EQ(identity.download_page_path, "/family/#download");
    EXPECT_EQ(profile->legacy_folder_names(), (std::vector<std::string>{"ardenyfiles", "ArdenyFiles"}));
    EXPECT_EQ(ids_of(profile->report_actions()),
              (std::vector<std::string>{"family_sheet", "ahnentafel", "register", "pedigree", "summary", "fan", "book"}));
    EXPECT_EQ(ids_of(profile->import_actions()), (std::vector<std::string>{"gedcom", "csv"}));
    EXPECT_EQ(ids_of(profile->export_actions()), (std::vector<std::string>{"gedcom", "gedz"}));
    EXPECT_EQ(profile->analysis_modules(), (std::vector<std::uint8_t>{0, 1, 2, 3}));
    EXPECT_TRUE(profile->analyses().empty());
    EXPECT_EQ(profile->map_level(), 0);
    EXPECT_EQ(profile->map_wrap_mode(), 1);
    EXPECT_EQ(profile->earth_radius_km(), 6371.0);
    EXPECT_EQ(profile->accent_palette(), (std::vector<ui::Rgb>{{0xC9, 0xA2, 0x4B},
                                                               {0xD8, 0xB7, 0x6A},
                                                               {0xD9, 0x5C, 0x3E},
                                                               {0xF2, 0x94, 0x6F},
                                                               {0x2F, 0x6B, 0x4F},
                                                               {0x8F, 0xCC, 0xAA}}));
    EXPECT_TRUE(profile->offers_site_export());
    EXPECT_TRUE(profile->offers_living_privacy());
    EXPECT_EQ(profile->date_parser_fn(), &date_text_year);
    EXPECT_EQ(profile->source_categories(),
              (std::vector<std::string>{"srccat.birth", "srccat.marriage", "srccat.death", "srccat.census",
                                        "srccat.parish", "srccat.photo", "srccat.tombstone", "srccat.document",
                                        "srccat.press", "srccat.other"}));
  }
}

// The step counts are those left after blank slots are dropped, which is why familysearch has 3
// and ends on its own last step.
TEST(ProductProfile, MigrationSourcesKeepTheirStepsInOrder) {
  struct Expected {
    std::string_view id;
    std::size_t steps;
    std::string_view last_step;
    bool bundle_note;
  };
  const Expected expected[] = {
      {"ancestry", 4, "migrate.import_here", false},     {"myheritage", 4, "migrate.import_here", true},
      {"familysearch", 3, "migrate.familysearch_3", false}, {"ftm", 4, "migrate.import_here", false},
      {"rootsmagic", 4, "migrate.import_here", false},   {"gramps", 4, "migrate.import_here", false},
      {"legacy", 4, "migrate.import_here", false},
  };
  auto sources = product_profile()->migration_sources();
  // This has to stop the test on a mismatch, because the loop indexes the expected rows by the
  // position of the actual ones.
  ASSERT_EQ(sources.size(), std::size(expected));
  for (std::size_t i = 0; i < sources.size(); ++i) {
    SCOPED_TRACE(sources[i].id);
    EXPECT_EQ(sources[i].id, expected[i].id);
    EXPECT_EQ(sources[i].title_key, "migrate." + std::string(expected[i].id));
    // Also fatal, so that front() and back() are never called on an empty list.
    ASSERT_EQ(sources[i].step_keys.size(), expected[i].steps);
    EXPECT_EQ(sources[i].step_keys.front(), "migrate." + std::string(expected[i].id) + "_1");
    EXPECT_EQ(sources[i].step_keys.back(), expected[i].last_step);
    EXPECT_EQ(sources[i].bundle_note_key.has_value(), expected[i].bundle_note);
  }
  // The loop checks only whether a note exists; its text is checked here. The order verified above
  // makes index 1 myheritage and index 3 ftm.
  EXPECT_EQ(sources[1].bundle_note_key, "migrate.myheritage_bundle");
  EXPECT_EQ(sources[3].step_keys[2], "migrate.photos_along");
}

TEST(ProductProfile, RelationKindsAreTheNineBuiltInRows) {
  struct Expected {
    std::string_view name;
    RelationPlacement placement;
  };
  const Expected expected[] = {
      {"godparent", RelationPlacement::Above}, {"guardian", RelationPlacement::Above},
      {"witness", RelationPlacement::Same},    {"informant", RelationPlacement::Same},
      {"clergy", RelationPlacement::Same},     {"midwife", RelationPlacement::Same},
      {"neighbour", RelationPlacement::Same},  {"friend", RelationPlacement::Same},
      {"adoptive_parent", RelationPlacement::Above},
  };
  auto kinds = product_profile()->relation_kinds();
  ASSERT_EQ(kinds.size(), std::size(expected));
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    EXPECT_EQ(kinds[i].name, expected[i].name);
    EXPECT_EQ(kinds[i].key, "relkind." + std::string(expected[i].name));
    EXPECT_EQ(kinds[i].placement, expected[i].placement) << kinds[i].name;
    // The profile never sets this field, so the check covers the default it relies on.
    EXPECT_FALSE(kinds[i].hidden);
  }
}

TEST(ProductProfile, TheGedcomRowReadsBothExtensionsAndTheSampleThroughIt) {
  auto profile = product_profile();
  auto rows = profile->import_actions();
  const ImporterEntry* gedcom = importer_by_id("gedcom");
  // Comparing addresses proves that the lookup returns the row of the profile's own table and not
  // a copy.
  ASSERT_EQ(gedcom, &rows[0]);
  // The upper-case GEDZ shows that the extension is matched without regard to case.
  for (std::string_view file : {"family.ged", "photos.GEDZ"}) EXPECT_EQ(importer_for_path(file), &rows[0]) << file;
  EXPECT_EQ(importer_for_path("people.csv"), &rows[1]);

  ui::SampleImport sample = profile->sample_gedcom();
  EXPECT_EQ(sample.importer_id, "gedcom");
  EXPECT_TRUE(sample.attached_media.empty());
  const ImporterEntry* row = importer_by_id(sample.importer_id);
  ASSERT_NE(row, nullptr);
  // Follows the path of a real import: the row's read() turns bytes into text, and convert() turns
  // the text into a tree. The cast is needed because assets are unsigned bytes and read() takes
  // chars.
  auto text = row->read({reinterpret_cast<const char*>(sample.file_bytes.data()), sample.file_bytes.size()});
  ASSERT_TRUE(text.has_value());
  EXPECT_TRUE(text->starts_with("0 HEAD\n1 SOUR CorvaneFamily\n"));
  auto outcome = row->convert(*text);
  ASSERT_TRUE(outcome.has_value());
  // These totals belong to the embedded sample, so editing sample.ged means updating them.
  EXPECT_EQ(outcome->tree.persons.size(), 13u);
  EXPECT_EQ(outcome->tree.families.size(), 5u);
  EXPECT_EQ(outcome->tree.sources.size(), 3u);
}

TEST(ProductProfile, LogosAreTheEmbeddedPngsOfTheStatedSize) {
  auto logos = product_profile()->logo_images();
  ASSERT_EQ(logos.size(), 2u);
  // Two missing assets would both have a null pointer, so this also fails when neither logo is
  // embedded.
  EXPECT_NE(logos[0].png.data(), logos[1].png.data());
  for (const ui::LogoImage& logo : logos) {
    // The reads below end at byte 23, so more than 24 bytes keeps both inside the span.
    ASSERT_GT(logo.png.size(), 24u);
    const std::uint8_t signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    EXPECT_TRUE(std::equal(std::begin(signature), std::end(signature), logo.png.begin()));
    // IHDR follows the signature: length, type, then width and height.
    EXPECT_EQ(big_endian_u32(logo.png, 16), logo.width);
    // The signature takes 8 bytes and the chunk's length and type 4 each, which puts the width at
    // 16 and the height at 20.
    EXPECT_EQ(big_endian_u32(logo.png, 20), logo.height);
    EXPECT_EQ(logo.width, 630u);
    EXPECT_EQ(logo.height, 664u);
  }
}

TEST(ProductProfile, CoreTablesReadTheSameBeforeAndAfterInitAndKeepEarlierValues) {
  EXPECT_TRUE(testing::run_in_child_processes(1, [](int) {
    auto profile = product_profile();
    // Taken before init_core_tables(), so it holds what the core answers when nobody has set any
    // limits.
    QualityThresholds before = quality_thresholds();
    profile->init_core_tables();
    bool same = before == profile->default_limits() && quality_thresholds() == before &&
                date_year_hook() == &date_text_year && date_year("ABT 1850") == 1850;
    return same ? 0 : 1;
  }));
  // A slot filled before the profile's turn keeps its value.
  EXPECT_TRUE(testing::run_in_child_processes(1, [](int) {
    QualityThresholds earlier;
    // Any value other than the profile's 120 would do: reading 90 afterwards proves that the later
    // call did not replace it.
    earlier.max_lifespan_years = 90;
    set_quality_thresholds(earlier);
    product_profile()->init_core_tables();
    return quality_thresholds().max_lifespan_years == 90 ? 0 : 1;
  }));
}

}  // namespace
}  // namespace corvane::desktop
