#pragma once
// The history-diff screen: the comparison of two states of the vault.
namespace corvane::ui {

struct HistoryDiffScreen {
  bool operator==(const HistoryDiffScreen&) const = default;
};

}  // namespace corvane::ui
