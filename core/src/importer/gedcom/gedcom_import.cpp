#include "importer/gedcom/gedcom_import.hpp"

namespace corvane {

// Placeholder until the record mapping lands: refuses every text.
std::expected<GedcomImport, GedcomError> import_gedcom(std::string_view,
                                                       const std::map<std::string, std::string>&) {
  return std::unexpected(GedcomError::format("import not available"));
}

ImportOutcome finish_gedcom_import(GedcomImport imported, std::vector<std::string> warnings) {
  return ImportOutcome{std::move(imported.tree), std::move(warnings)};
}

}  // namespace corvane
