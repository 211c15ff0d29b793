#pragma once
// The family graph as one GEDCOM 5.5.1 document, lineage-linked, UTF-8
// with LF line ends, in our dialect: header, individuals, families,
// repositories, sources, trailer. Research persons and research notes are
// not written, and no written record points to a research person.
#include <string>

#include "exporter/export_context.hpp"
#include "model/records.hpp"

namespace corvane {

// The whole document. Reads the graph and the context only; never fails.
std::string write_gedcom(const FamilyTree& tree, ExportContext context);

}  // namespace corvane
