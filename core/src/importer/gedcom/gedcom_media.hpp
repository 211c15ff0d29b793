#pragma once
// The media links of a GEDCOM text: every OBJE structure gathered from the
// lines in one pass, and each record's file paths, primary files first.
// Paths stay text here; no file is opened.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "yaml/yaml_value.hpp"

namespace corvane {

enum class MediaPrimary : std::uint8_t { Unspecified, No, Yes };

// The files of a level-0 OBJE record.
struct MediaObjectFiles {
  std::vector<std::string> files;
  bool primary = false;
  std::string title;  // TITL of the object or of its first file, or empty
  std::string form;   // the first FORM, or empty
  bool form_under_file = false;
  bool title_under_file = false;
};

// An OBJE structure inside a record: its own files, or a pointer to an
// OBJE record.
struct InlineMedia {
  std::vector<std::string> files;
  bool primary = false;
  std::string title;
  std::string form;              // the first FORM, or empty
  bool form_under_file = false;  // 5.5.1: FORM under FILE; 5.5: beside it
  bool title_under_file = false;
};
struct MediaPointer {
  std::string target;  // "@M1@"
  MediaPrimary primary = MediaPrimary::Unspecified;
};
using MediaLink = std::variant<InlineMedia, MediaPointer>;

// Keyed by ids as written, at signs included.
struct MediaIndex {
  std::unordered_map<std::string, MediaObjectFiles> objects;               // level-0 OBJE records
  std::unordered_map<std::string, std::vector<MediaLink>> by_owner;        // INDI, FAM, SOUR records
  std::unordered_map<std::string, std::vector<MediaLink>> by_cited_source;  // under SOUR citations
};

// An OBJE structure while its lines are read.
struct PendingMedia {
  std::vector<std::string> files;
  std::string owner;
  std::optional<std::string> pointer;
  bool under_citation = false;
  bool in_file = false;  // the last direct child was FILE
  MediaPrimary primary = MediaPrimary::Unspecified;
  std::uint8_t level = 0;
  std::string title;  // the first TITL, under OBJE or under a FILE
  std::string form;   // the first FORM, likewise
  bool form_under_file = false;
  bool title_under_file = false;
};

// Files one finished OBJE structure into the index (blank paths dropped).
void finish_media_object(MediaIndex& index, PendingMedia media);

MediaIndex scan_media_objects(std::string_view text);

// The record's paths: its own links, then those under citations of it;
// each path once, primary paths first, each group in first-seen order.
std::vector<std::string> media_paths_for(const MediaIndex& index, const std::string& id);

// The title and format of each file in the record's `media` become an `OBJE` entry of `fields` beside it: FILE with the path,
// FORM and TITL where the file put them. The first link that names a path
// with a title gives it, and likewise its format; `others` and
// `other_forms`, when given, count the other titles and formats later
// links give a path (not kept). A format goes with a link of one file
// only. The media step follows a copied file's entry to its copy; the
// export writes the entry with the path's media link.
void describe_media_files(const MediaIndex& index, const std::string& id, const std::vector<std::string>& media,
                          CustomFields& fields, std::size_t* others = nullptr, std::size_t* other_forms = nullptr);

// Whether a media path is a web or mail address, which no file answers.
bool is_web_media_link(std::string_view path);

// A link of the record's own to a web address with a title or a format
// (one file, not under a citation) leaves `media` for an `OBJE` entry of
// `fields` with its FILE, FORM and TITL as the file wrote them: a web link
// has no media note to hold them. The export writes the entry back.
void keep_described_web_links(const MediaIndex& index, const std::string& id, std::vector<std::string>& media,
                              CustomFields& fields);

}  // namespace corvane
