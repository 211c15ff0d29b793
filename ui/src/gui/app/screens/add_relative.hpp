#pragma once
// The add-relative screen: the person a relative is being added to, beside
// the new person's edit form.
#include <string>

namespace corvane::ui {

struct AddRelativeScreen {
  std::string anchor;
  bool operator==(const AddRelativeScreen&) const = default;
};

}  // namespace corvane::ui
