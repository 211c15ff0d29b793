#pragma once
// Writing the settings record as the whole text of config.toml.
//
// The document is built from the record alone, in the order the record
// declares its fields, and printed in the fixed compact layout of
// write_toml_document. Comments and keys the record has no field for are
// not kept; further settings survive only inside the `app` table.
#include <string>

#include "config/app_config.hpp"
#include "result.hpp"
#include "toml_writer.hpp"

namespace corvane {

// The text of config.toml, ending with a line break; or the first failure:
// "path contains invalid UTF-8 characters" (a vault path or backup folder
// that is not UTF-8) or "out-of-range value for u64 type" (a number above
// the largest TOML integer). No partial text is returned.
Result<std::string> serialize_app_config(const AppConfig& config);

// Inserts the table `life_story` with its 35 written keys.
Status write_life_story_config(const LifeStoryConfig& config, TomlTable& into);

}  // namespace corvane
