#include "gui/panels/sources/citation.hpp"

#include <optional>
#include <vector>

#include "edit/note_writes.hpp"
#include "gui/panels/sources.hpp"
#include "text.hpp"

namespace corvane::ui {

namespace {

std::optional<std::string> citation_piece(const std::optional<std::string>& value) {
  if (!value) return std::nullopt;
  return trimmed_nonempty(*value);
}

// The present pieces joined; none when none is present.
std::optional<std::string> citation_join(std::initializer_list<const std::optional<std::string>*> pieces,
                                         std::string_view separator) {
  std::vector<std::string> present;
  for (const std::optional<std::string>* piece : pieces)
    if (*piece) present.push_back(**piece);
  if (present.empty()) return std::nullopt;
  return join_citation_parts(present, separator);
}

}  // namespace

std::string compose_source_citation(const Source& source, CitationFormat style) {
  const std::optional<std::string> author = citation_piece(source.author);
  std::optional<std::string> title = trimmed_nonempty(source.title);
  if (!title) title = citation_piece(source.abbreviation);
  const std::optional<std::string> publication = citation_piece(source.publication);
  const std::optional<std::string> repository = citation_piece(source.repository);
  const std::optional<std::string> call_number = citation_piece(source.call_number);
  const std::optional<std::string> url = citation_piece(source.url);
  const std::optional<std::string> holding = citation_join({&repository, &call_number}, ", ");
  std::optional<std::string> body;
  if (style == CitationFormat::EvidenceExplained) {
    std::optional<std::string> titled = title;
    if (title && publication) titled = *title + " (" + *publication + ")";
    else if (!title) titled = publication;
    const std::optional<std::string> main = citation_join({&author, &titled}, ", ");
    body = citation_join({&main, &holding, &url}, "; ");
  } else {
    body = citation_join({&author, &title, &publication, &holding, &url}, ". ");
  }
  if (!body) return {};
  std::size_t end = body->size();
  const char32_t last = text::prev_char(*body, end);
  if (last != U'.' && last != U'!' && last != U'?') *body += '.';
  return *body;
}

}  // namespace corvane::ui
