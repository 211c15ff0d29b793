/*
 * Copies audit issues into records that own their strings and compare with ==, so a test can state
 * a whole result as a literal list. The stream operator lets a failed expectation print the
 * records readably.
 */
#pragma once
// Findings as the audit tests compare them: code, persons and message,
// audited in English.
#include <ostream>
#include <string>
#include <vector>

#include "i18n/locale.hpp"
#include "model/place_uses.hpp"
#include "quality/audit.hpp"

namespace corvane::testing_quality {

struct Finding {
  std::string code;
  std::vector<std::string> people;
  std::string message;
  bool operator==(const Finding&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Finding& f) {
  os << f.code << " [";
  for (const auto& p : f.people) os << p << ";";
  return os << "] " << f.message;
}

inline std::vector<Finding> findings(const std::vector<Issue>& issues) {
  std::vector<Finding> out;
  for (const Issue& i : issues) out.push_back({std::string(i.code), i.people, i.message});
  return out;
}

inline std::vector<Finding> audit(const FamilyTree& tree, const PlaceLookup& places = NoPlaceRecords{},
                                  const QualityThresholds& limits = QualityThresholds{}) {
  // The named local lives until the function returns, so the audit runs and its messages are
  // copied while it exists.
  ThreadLocaleOverride english(build_locale_table("en"));
  return findings(run_quality_audit(tree, places, limits));
}

}  // namespace corvane::testing_quality
