/*
 * Answers the application library's questions about this product from constants held in the code.
 * The tables at the top hold views of string literals, and the methods that use them build owned
 * strings and vectors afresh on each call. Reports, importers and exporters are handed on from
 * tables defined elsewhere, and images and the sample tree are views of embedded assets. One
 * method, init_core_tables(), acts on state outside the profile: it offers the core a date parser
 * and quality limits. Callers reach all of this through the single shared object that
 * product_profile() returns.
 */
#include "product_profile.hpp"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "assets.hpp"
#include "i18n/date_words.hpp"

namespace corvane::desktop {

namespace {

// The span borrows the asset's bytes and copies nothing. A path with no asset gives an empty span,
// not an error, so a mistyped path shows up only where the bytes are used.
std::span<const std::uint8_t> asset_bytes(std::string_view path) {
  std::string_view bytes = assets::embedded_asset(path).value_or(std::string_view{});
  return {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
}

struct MigrationRow {
  std::string_view id;
  std::string_view title_key;
  std::array<std::string_view, 4> steps;  // unused slots are empty
  std::string_view bundle_note_key;       // empty: none
};

// Callers get the rows in this order. The array size must follow the row count: a row too many
// does not compile, but a row too few leaves a blank entry at the end that would be returned as a
// source with an empty id.
constexpr std::array<MigrationRow, 7> kMigrationSources = {{
    {"ancestry", "migrate.ancestry",
     {"migrate.ancestry_1", "migrate.ancestry_2", "migrate.ancestry_3", "migrate.import_here"}, ""},
    {"myheritage", "migrate.myheritage",
     {"migrate.myheritage_1", "migrate.myheritage_2", "migrate.myheritage_3", "migrate.import_here"},
     "migrate.myheritage_bundle"},
    {"familysearch", "migrate.familysearch",
     {"migrate.familysearch_1", "migrate.familysearch_2", "migrate.familysearch_3", ""}, ""},
    {"ftm", "migrate.ftm", {"migrate.ftm_1", "migrate.ftm_2", "migrate.photos_along", "migrate.import_here"}, ""},
    {"rootsmagic", "migrate.rootsmagic",
     {"migrate.rootsmagic_1", "migrate.rootsmagic_2", "migrate.photos_along", "migrate.import_here"}, ""},
    {"gramps", "migrate.gramps",
     {"migrate.gramps_1", "migrate.gramps_2", "migrate.photos_along", "migrate.import_here"}, ""},
    {"legacy", "migrate.legacy",
     {"migrate.legacy_1", "migrate.legacy_2", "migrate.photos_along", "migrate.import_here"}, ""},
}};

struct RelationRow {
  std::string_view name;
  RelationPlacement placement;
};

// The core's kind record has no parent-like flag: "adoptive_parent", the
// one parent-like kind, shows as such through its placement above.
constexpr std::array<RelationRow, 9> kRelationKinds = {{
    {"godparent", RelationPlacement::Above},
    {"guardian", RelationPlacement::Above},
    {"witness", RelationPlacement::Same},
    {"informant", RelationPlacement::Same},
    {"clergy", RelationPlacement::Same},
    {"midwife", RelationPlacement::Same},
    {"neighbour", RelationPlacement::Same},
    {"friend", RelationPlacement::Same},
    {"adoptive_parent", RelationPlacement::Above},
}};

// The strings go out exactly as written here, prefix included, whereas relation kinds get their
// prefix added in relation_kinds().
constexpr std::array<std::string_view, 10> kSourceCategories = {
    "srccat.birth", "srccat.marriage", "srccat.death",     "srccat.census",   "srccat.parish",
    "srccat.photo", "srccat.tombstone", "srccat.document", "srccat.press",    "srccat.other",
};

class FamilyProfile final : public ui::ProductProfile {
 public:
  AppIdentity app_identity() const override {
    AppIdentity identity;
    identity.short_name = "corvane-family";
    identity.display_name = "Corvane Family";
    identity.version = "0.21.0";
    identity.docs_page_path = "/family/docs/";
    identity.migration_guide_page_path = "/family/docs/migration/";
    identity.getting_started_page_path = "/family/docs/getting-started/";
    identity.download_page_path = "/family/#download";
    return identity;
  }

  // On a case-sensitive file system the two spellings are different folders, so neither can stand
  // for the other.
  std::vector<std::string> legacy_folder_names() const override { return {"ardenyfiles", "ArdenyFiles"}; }

  std::span<const ReportKindEntry> report_actions() const override { return report_kind_entries(); }

  // Quality audit, evidence analysis, statistics, research health.
  std::vector<std::uint8_t> analysis_modules() const override { return {0, 1, 2, 3}; }

  std::vector<ui::AnalysisEntry> analyses() const override { return {}; }

  std::uint8_t map_level() const override { return 0; }
  std::uint8_t map_wrap_mode() const override { return 1; }
  std::optional<double> earth_radius_km() const override { return 6371.0; }

  // Three hues in two tones each, the darker tone first. The order is part of the answer.
  std::vector<ui::Rgb> accent_palette() const override {
    return {
        {0xC9, 0xA2, 0x4B}, {0xD8, 0xB7, 0x6A},  // gold
        {0xD9, 0x5C, 0x3E}, {0xF2, 0x94, 0x6F},  // terracotta
        {0x2F, 0x6B, 0x4F}, {0x8F, 0xCC, 0xAA},  // green
    };
  }

  // The sizes are typed in by hand and must equal those in the PNG headers, so a new drawing of
  // another size needs new numbers here.
  std::vector<ui::LogoImage> logo_images() const override {
    return {
        {asset_bytes("brand/logo_light.png"), 630, 664},
        {asset_bytes("brand/logo_dark.png"), 630, 664},
    };
  }

  std::span<const ImporterEntry> import_actions() const override { return importer_entries(); }

  // The id must be one that importer_entries() knows, because the sample is read through that
  // importer's row.
  ui::SampleImport sample_gedcom() const override { return {asset_bytes("sample/sample.ged"), "gedcom", {}}; }

  // Turns the blank markers of the table into absence: familysearch has "" as its fourth step and
  // comes out with three step keys, while ancestry comes out with four.
  std::vector<ui::MigrationSource> migration_sources() const override {
    std::vector<ui::MigrationSource> out;
    for (const MigrationRow& row : kMigrationSources) {
      ui::MigrationSource source{std::string(row.id), std::string(row.title_key), {}, std::nullopt};
      for (std::string_view step : row.steps)
        if (!step.empty()) source.step_keys.emplace_back(step);
      // Without a note the optional stays empty, so callers can test has_value() and never meet an
      // empty key.
      if (!row.bundle_note_key.empty()) source.bundle_note_key = std::string(row.bundle_note_key);
      out.push_back(std::move(source));
    }
    return out;
  }

  bool offers_site_export() const override { return true; }
  bool offers_living_privacy() const override { return true; }

  std::span<const ExporterEntry> export_actions() const override { return exporter_entries(); }

  // Each slot keeps a value that someone set before.
  void init_core_tables() const override {
    // Since a filled slot wins, anything meant to override these two values has to be set before
    // this call.
    set_date_year_hook(date_parser_fn());
    set_quality_thresholds(default_limits());
    // The date words (nine locale documents parsed) are not needed for the
    // first frame: the launch warms them in the background instead.
  }

  // The core must report these same limits before init_core_tables() has run, so a number changed
  // here alone makes the two disagree.
  ui::DefaultLimits default_limits() const override {
    ui::DefaultLimits limits;
    limits.max_lifespan_years = 120;
    limits.min_parent_age = 13;
    limits.max_parent_age = 100;
    limits.max_spouse_birth_gap = 100;
    limits.parent_death_grace_years = 1;
    limits.check_event_order = true;
    return limits;
  }

  DateYearFn date_parser_fn() const override { return &date_text_year; }

  // The key is built from the name, "godparent" giving "relkind.godparent", so renaming a row also
  // changes the key that is looked up. Fields not set here keep the defaults of RelationKindEntry.
  std::vector<RelationKindEntry> relation_kinds() const override {
    std::vector<RelationKindEntry> out;
    for (const RelationRow& row : kRelationKinds) {
      RelationKindEntry entry;
      entry.name = std::string(row.name);
      entry.key = "relkind." + std::string(row.name);
      entry.placement = row.placement;
      out.push_back(std::move(entry));
    }
    return out;
  }

  // The braces select the iterator-range constructor, which makes an owned string from each view.
  std::vector<std::string> source_categories() const override {
    return {kSourceCategories.begin(), kSourceCategories.end()};
  }
};

}  // namespace

// The object is made on the first call, and the language guarantees that this happens once even
// when threads race. The static keeps its own reference, so callers dropping theirs do not destroy
// it.
std::shared_ptr<const ui::ProductProfile> product_profile() {
  static const auto profile = std::make_shared<const FamilyProfile>();
  return profile;
}

}  // namespace corvane::desktop
