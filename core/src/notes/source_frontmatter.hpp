#pragma once
// Source notes: their front matter as read, and the writer of a whole note.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "notes/note_file.hpp"
#include "model/records.hpp"
#include "result.hpp"

namespace corvane {

struct SourceFrontmatter {
  std::string title;
  std::optional<YamlValue> aliases;
  std::optional<std::string> author;
  std::optional<std::string> publication;
  std::optional<std::string> abbreviation;
  std::optional<std::string> category;
  std::optional<std::string> repository;
  std::optional<std::string> call_number;
  std::optional<std::string> url;
  std::optional<std::string> text;
  std::vector<std::string> media;
  std::string gedcom_id;
  CustomFields custom_fields;
};

Result<SourceFrontmatter> read_source_front_matter(std::string_view block);
// The same from the block's document, already read.
Result<SourceFrontmatter> read_source_front_matter(const yaml::Document& document);

// Where and how note writers write.
struct NoteWriteTarget {
  std::filesystem::path root;
  bool skip_flush = false;
};

NoteWriteResult write_source_note(const NoteWriteTarget& target, const Source& source, std::string_view rel_path);
// The note text write_source_note would write.
NoteTextResult render_source_note(const Source& source);

// A lenient list of texts from a raw YAML value (aliases).
std::vector<std::string> yaml_string_list(const std::optional<YamlValue>& value);

}  // namespace corvane
