#pragma once
// Research notes: front matter with its search and log entries, and the writer.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "notes/links.hpp"
#include "notes/source_frontmatter.hpp"
#include "model/records.hpp"
#include "result.hpp"

namespace corvane {

struct SearchFm {
  std::optional<std::string> date;
  std::string portal;
  std::string place;
  std::vector<std::string> kinds;
  std::optional<std::int32_t> from;
  std::optional<std::int32_t> to;
  std::optional<std::string> found;
  std::optional<std::string> note;
  CustomFields custom_fields;
  bool operator==(const SearchFm&) const = default;
};

struct LogFm {
  std::optional<std::string> date;
  std::string text;
  CustomFields custom_fields;
  bool operator==(const LogFm&) const = default;
};

struct ResearchFrontmatter {
  std::optional<YamlValue> aliases;
  std::string title;
  std::string question;
  std::string status;
  std::vector<std::string> people;
  std::vector<LogFm> log;
  std::vector<SearchFm> searches;
  std::optional<std::string> conclusion;
  std::string gedcom_id;
  CustomFields custom_fields;
};

Result<ResearchFrontmatter> deserialize_research_frontmatter(std::string_view block);
// The same from the block's document, already read.
Result<ResearchFrontmatter> deserialize_research_frontmatter(const yaml::Document& document);

std::string_view research_status_word(ResearchStatus status);
std::string_view search_kind_word(SearchKind kind);
// One-letter codes: "b", "m" or "s", "d" (any case, trimmed).
std::optional<SearchKind> record_kind_from_code(std::string_view code);
std::vector<SearchKind> record_kinds_from_words(const std::vector<std::string>& words);
// The search attempts of the entries, leaving out entries that hold nothing.
std::vector<SearchAttempt> search_attempts_from_front_matter(std::vector<SearchFm> entries);

void write_search_entries(yaml::Emitter& e, const std::vector<SearchFm>& entries);
void write_log_entries(yaml::Emitter& e, const std::vector<LogFm>& entries);
void write_int_field(yaml::Emitter& e, std::string_view key, std::int32_t value);

// The note text write_research_note would write.
NoteTextResult render_research_note(const ResearchNote& note, const NoteTitles& people,
                                                               const SourceLinkNames& sources);
NoteWriteResult write_research_note(const NoteWriteTarget& target, const ResearchNote& note, std::string_view rel_path,
                                    const NoteTitles& people, const SourceLinkNames& sources);

}  // namespace corvane
