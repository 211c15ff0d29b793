/*
 * Hands each query to the same method of a held profile and returns the result unchanged, keeping
 * no copy of it. Because this is delegation, an override in a derived class changes only what
 * callers of the wrapper see; calls the held profile makes to itself still reach its own methods.
 */
#pragma once
// A product profile that answers as another one does; a test derives from
// it and overrides only the answers it changes.
#include <memory>
#include <utility>

#include "gui/app/profile.hpp"

namespace corvane::ui::testing {

// A virtual method added to ProductProfile needs a forward here too, or the wrapper answers with
// the inherited default, or stays abstract if there is none.
class ForwardingProfile : public ProductProfile {
 public:
  // `base` must not be null: every method dereferences it without a check.
  explicit ForwardingProfile(std::shared_ptr<const ProductProfile> base) : base_(std::move(base)) {}
  AppIdentity app_identity() const override { return base_->app_identity(); }
  std::vector<std::string> legacy_folder_names() const override { return base_->legacy_folder_names(); }
  // A span owns nothing, so an override that returns its own entries must keep them alive after
  // the call.
  std::span<const ReportKindEntry> report_actions() const override { return base_->report_actions(); }
  std::vector<std::uint8_t> analysis_modules() const override { return base_->analysis_modules(); }
  std::vector<AnalysisEntry> analyses() const override { return base_->analyses(); }
  std::uint8_t map_level() const override { return base_->map_level(); }
  std::uint8_t map_wrap_mode() const override { return base_->map_wrap_mode(); }
  std::optional<double> earth_radius_km() const override { return base_->earth_radius_km(); }
  std::vector<Rgb> accent_palette() const override { return base_->accent_palette(); }
  std::vector<LogoImage> logo_images() const override { return base_->logo_images(); }
  std::span<const ImporterEntry> import_actions() const override { return base_->import_actions(); }
  SampleImport sample_gedcom() const override { return base_->sample_gedcom(); }
  std::vector<MigrationSource> migration_sources() const override { return base_->migration_sources(); }
  bool offers_site_export() const override { return base_->offers_site_export(); }
  bool offers_living_privacy() const override { return base_->offers_living_privacy(); }
  std::span<const ExporterEntry> export_actions() const override { return base_->export_actions(); }
  // An override that should add to the base's set-up, not replace it, has to call this one itself.
  void init_core_tables() const override { base_->init_core_tables(); }
  DefaultLimits default_limits() const override { return base_->default_limits(); }
  DateYearFn date_parser_fn() const override { return base_->date_parser_fn(); }
  std::vector<RelationKindEntry> relation_kinds() const override { return base_->relation_kinds(); }
  std::vector<std::string> source_categories() const override { return base_->source_categories(); }

 private:
  std::shared_ptr<const ProductProfile> base_;
};

}  // namespace corvane::ui::testing
