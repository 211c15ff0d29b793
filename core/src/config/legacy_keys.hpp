#pragma once
// Settings keys of earlier versions, carried into their current fields
// while loading. Only the record in memory changes; the older keys leave
// the file with the next save, which never writes them.
#include <string_view>

#include "config/app_config.hpp"

namespace corvane {

// The four legacy steps, in order, on a record just read from `text`:
// the top-level application switches into `app`, the single `vault_path`
// into `vaults`, the people marks into `archives` (then all-empty entries
// dropped), and the two older life-story switches.
void apply_legacy_settings_keys(AppConfig& config, std::string_view text);

}  // namespace corvane
