#pragma once
// Everything that makes the windowed program this product reaches the
// application library through this one interface. The program's entry
// provides the implementation; it holds no state, so every call answers the
// same value (or a freshly built list) each time.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app_identity.hpp"
#include "dates/stored_form.hpp"
#include "exporter/exporters.hpp"
#include "i18n/relation_kinds.hpp"
#include "importer/import_file.hpp"
#include "model/quality_thresholds.hpp"
#include "reports/report_entry.hpp"

namespace corvane::ui {

// The plausibility limits of the quality audit; the core's record.
using DefaultLimits = QualityThresholds;

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

struct AnalysisReport;  // built by the analysis screens' subsystem
struct AnalysisEntry {
  std::string id;
  std::string label_key;
  std::function<std::shared_ptr<const AnalysisReport>(const FamilyTree&)> run;
};

struct MigrationSource {
  std::string id;
  std::string title_key;
  std::vector<std::string> step_keys;
  std::optional<std::string> bundle_note_key;
};

struct SampleMedia {
  std::string name;
  std::span<const std::uint8_t> bytes;
};

struct SampleImport {
  std::span<const std::uint8_t> file_bytes;
  std::string importer_id;
  std::vector<SampleMedia> attached_media;
};

// One PNG image, encoded.
struct LogoImage {
  std::span<const std::uint8_t> png;
  std::uint32_t width = 0, height = 0;
};

class ProductProfile {
 public:
  virtual ~ProductProfile() = default;
  virtual AppIdentity app_identity() const = 0;
  // Lower-case and capitalised data-folder names of the former product.
  virtual std::vector<std::string> legacy_folder_names() const = 0;
  virtual std::span<const ReportKindEntry> report_actions() const = 0;
  virtual std::vector<std::uint8_t> analysis_modules() const = 0;
  virtual std::vector<AnalysisEntry> analyses() const = 0;
  virtual std::uint8_t map_level() const = 0;
  virtual std::uint8_t map_wrap_mode() const = 0;
  virtual std::optional<double> earth_radius_km() const = 0;
  // Three pairs of a strong and a light shade: gold, terracotta, green.
  virtual std::vector<Rgb> accent_palette() const = 0;
  // Light and dark logo.
  virtual std::vector<LogoImage> logo_images() const = 0;
  virtual std::span<const ImporterEntry> import_actions() const = 0;
  virtual SampleImport sample_gedcom() const = 0;
  virtual std::vector<MigrationSource> migration_sources() const = 0;
  virtual bool offers_site_export() const = 0;
  virtual bool offers_living_privacy() const = 0;
  // A profile that ships no place or border data leaves their credits out.
  virtual bool zero_value() const { return false; }
  virtual std::span<const ExporterEntry> export_actions() const = 0;
  // Fills the core's set-once slots (date year reader, limits, date words).
  virtual void init_core_tables() const = 0;
  virtual DefaultLimits default_limits() const = 0;
  virtual DateYearFn date_parser_fn() const = 0;
  // The edit form lists the birth surname before the married one (true in this product).
  virtual bool flag_a() const { return true; }
  virtual std::vector<RelationKindEntry> relation_kinds() const = 0;
  virtual std::vector<std::string> source_categories() const = 0;
};

}  // namespace corvane::ui
