#pragma once
// Helpers of the GEDCOM import tests: a text imported as a tree, optional
// texts shown in one line.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "importer/gedcom/gedcom_import.hpp"

namespace corvane::testing {

// The tree `text` imports to (with the note texts `notes`); the test fails
// when the import fails.
inline FamilyTree imported(const std::string& text, const std::map<std::string, std::string>& notes = {}) {
  auto result = import_gedcom(text, notes);
  EXPECT_TRUE(result) << (result ? "" : result.error().message);
  return result ? std::move(result->tree) : FamilyTree{};
}

// 'text' in quotes, or "-" when there is none.
inline std::string shown(OptionalTextRef s) { return s ? "'" + *s + "'" : "-"; }

}  // namespace corvane::testing
