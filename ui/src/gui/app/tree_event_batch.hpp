#pragma once
// One batch of the vault watcher's change reports, in the order it sent
// them (1 to 4096 events), as TreeEventsReceived carries it.
#include <vector>

#include "vault/watcher.hpp"

namespace corvane::ui {

using TreeEvent = WatchEvent;

struct TreeEventBatch {
  std::vector<TreeEvent> events;
};

}  // namespace corvane::ui
