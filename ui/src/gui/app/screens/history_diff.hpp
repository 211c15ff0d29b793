#pragma once
// The history-diff screen: the comparison of two states of the vault, the
// files that differ and the diff of the one selected.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "vault/git_history.hpp"

namespace corvane::ui {

struct HistoryDiffScreen {
  std::string from;               // the revision the comparison starts from
  std::optional<std::string> to;  // none: the vault's present files
  std::string title;
  std::vector<DiffEntry> entries;  // in git's order
  std::optional<std::size_t> selected;
  std::optional<std::string> file_diff;  // the selected file's diff
  bool operator==(const HistoryDiffScreen&) const = default;
};

}  // namespace corvane::ui
