#pragma once
// A source as a one-line bibliographic citation, in either citation style;
// the same text in every interface language.
#include <string>

#include "gui/app/messages/dispatcher.hpp"
#include "model/records.hpp"

namespace corvane::ui {

// Empty when the source holds nothing citable (author, title or short
// name, publication, repository, call number, address).
std::string compose_source_citation(const Source& source, CitationFormat style);

}  // namespace corvane::ui
