#pragma once
// What an analysis of the product's list returns: titled sections of text.
#include <string>
#include <vector>

namespace corvane::ui {

struct AnalysisSection {
  std::string title;
  std::string body;
  bool operator==(const AnalysisSection&) const = default;
};

struct AnalysisReport {
  std::vector<AnalysisSection> sections;
  bool operator==(const AnalysisReport&) const = default;
};

}  // namespace corvane::ui
