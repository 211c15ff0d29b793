#pragma once
// A citation of a source by its id, as the tests build their trees.
#include <string>
#include <utility>

#include "model/records.hpp"

namespace corvane::ui::testing {

inline SourceCitation cites(std::string source) {
  SourceCitation c;
  c.target = SourceId{std::move(source)};
  return c;
}

}  // namespace corvane::ui::testing
