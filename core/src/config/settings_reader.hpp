#pragma once
// Reading the settings record from TOML.
//
// Reading is strict where the record is strict: a value of the wrong kind
// under a known key fails the whole read, and the error names the key.
// Keys that match no field are skipped. A record may also be given as an
// array of its values in field order.
#include <string_view>

#include "config/app_config.hpp"
#include "result.hpp"
#include "toml_writer.hpp"

namespace corvane {

// The record from a whole config.toml text; no legacy steps.
Result<AppConfig> deserialize_app_config(std::string_view text);

// The record from the document's top-level value (a table, or an array of
// the fields in declaration order).
Result<AppConfig> read_app_config(const TomlValue& value);

// The value under `presence`. Never fails: anything malformed gives the
// default (span 60, All).
Presence deserialize_presence(const TomlValue& value);

// The value under `life_story`.
Result<LifeStoryConfig> read_life_story_config(const TomlValue& value);

}  // namespace corvane
