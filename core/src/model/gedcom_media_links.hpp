#pragma once
// A media link as a GEDCOM file describes it, kept beside a record's
// `media` list as an OBJE entry (FILE, FORM, TITL). The media step of an
// import and the writer read these entries alike, so that a format the
// writer would give from a file's extension is the one the import leaves
// out.
#include <optional>
#include <string>
#include <string_view>

#include "yaml/yaml_value.hpp"

namespace corvane {

// The FORM of a media file: its short ASCII extension in lower case.
std::optional<std::string> gedcom_media_form(std::string_view path);

// The text of a kept link's FILE: its value, or the "value" of a FILE that
// holds its FORM and TITL (GEDCOM 5.5.1).
const YamlValue* kept_link_file(const YamlValue& entry);
YamlValue* kept_link_file(YamlValue& entry);

}  // namespace corvane
