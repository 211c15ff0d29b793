#pragma once
// The shared form language: the collapsible card that frames each section
// of the person edit form (and the anniversaries panel's calendar editor),
// and the two helpers of the summaries a collapsed card shows.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "gui/app/message.hpp"
#include "tk/element.hpp"

namespace corvane {
struct FamilyTree;
}

namespace corvane::ui {

struct SectionCardInput {
  // A pill after the change text; none shows no pill (a present 0 shows "0").
  std::optional<std::uint64_t> item_count;
  std::string title;
  // Shown in the header only while collapsed.
  std::optional<std::string> summary;
  std::string icon;
  // "{n} change(s)" in the primary colour when above 0.
  std::uint64_t change_count = 0;
  bool expanded = true;
};

// The card: a header that sends `toggle` on a press anywhere on it, and the
// body below it while expanded (dropped when collapsed).
tk::Element form_section_card(SectionCardInput input, Message toggle, tk::Element body);

// Texts of 45 characters or more become their first 43 characters, trailing
// white space removed, and "…". Characters are Unicode scalar values.
std::string shorten_summary(std::string text);

// The person's given name trimmed, else the full display name trimmed;
// none for an unknown id or a person with neither.
std::optional<std::string> participant_short_name(const FamilyTree& tree, std::string_view id);

}  // namespace corvane::ui
