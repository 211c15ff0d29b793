// The leaves of the messages' debug form (messages/debug_writer.hpp): numbers
// through fmt and the names of the core's enumerations, compiled once here
// rather than in every group's operations file.
#include <fmt/format.h>

#include <array>
#include <cstdint>
#include <iterator>

#include "gui/app/message.hpp"
#include "gui/app/messages/debug_writer.hpp"
#include "gui/app/messages/ops.hpp"
#include "config/sound.hpp"
#include "edit/relative_edits.hpp"
#include "model/records.hpp"
#include "query/saved_query.hpp"
#include "text.hpp"

namespace corvane::ui {
namespace {

// The core's and the toolkit's enumerations carry no names of their own.
// Their codes run from 0 without gaps, so a list in code order names them.
template <class E, std::size_t N>
std::string_view name_in(const std::array<std::string_view, N>& names, E v) {
  auto i = static_cast<std::size_t>(v);
  return i < N ? names[i] : std::string_view{};
}
using Names4 = std::array<std::string_view, 4>;
using Names3 = std::array<std::string_view, 3>;

}  // namespace

namespace debug_form {

void write_number(std::string& o, float v) { fmt::format_to(std::back_inserter(o), "{}", v); }
void write_number(std::string& o, double v) { fmt::format_to(std::back_inserter(o), "{}", v); }
void write_number(std::string& o, long long v) { fmt::format_to(std::back_inserter(o), "{}", v); }
void write_number(std::string& o, unsigned long long v) { fmt::format_to(std::back_inserter(o), "{}", v); }
void write_quoted(std::string& o, std::string_view text) { o += text::debug_quoted(text); }

std::string_view other_enum_name(UpdateAsk v) { return name_in(Names4{"Check", "FirstCheck", "TurnedOff", "TurnedOn"}, v); }
std::string_view other_enum_name(ResearchStatus v) { return name_in(Names3{"Open", "Solved", "Abandoned"}, v); }
std::string_view other_enum_name(SoundSlot v) {
  return name_in(std::array<std::string_view, 6>{"Events", "Title", "End", "Lines", "Music", "Side"}, v);
}
std::string_view other_enum_name(SearchKind v) { return name_in(Names3{"Birth", "Marriage", "Death"}, v); }
std::string_view other_enum_name(Sex v) { return name_in(Names3{"Male", "Female", "Unknown"}, v); }
std::string_view other_enum_name(SearchOutcome v) { return name_in(Names3{"NotKept", "Destroyed", "SearchedNothing"}, v); }
std::string_view other_enum_name(RelationPlacement v) { return name_in(Names3{"Above", "Same", "Below"}, v); }
std::string_view other_enum_name(RelativeKind v) { return name_in(Names3{"Parent", "Child", "Spouse"}, v); }
std::string_view other_enum_name(Certainty v) {
  return name_in(Names4{"Unreliable", "Questionable", "Secondary", "Primary"}, v);
}
std::string_view other_enum_name(AttributeKind v) {
  static constexpr std::array<std::string_view, kAttributeKindCount> names{
      "Occupation", "Residence", "Education", "NationalOrigin", "Religion", "PhysicalDescription", "NobilityTitle",
      "SocialSecurityNumber", "CountOfChildren", "CountOfMarriages", "CasteName", "Possessions", "NationalIdNumber",
      "Fact", "Other"};
  return name_in(names, v);
}
std::string_view other_enum_name(QueryEntityKind v) { return name_in(Names4{"People", "Places", "Sources", "Research"}, v); }
std::string_view other_enum_name(Conjunction v) { return name_in(std::array<std::string_view, 2>{"All", "Any"}, v); }
std::string_view other_enum_name(QuerySortKey v) {
  static constexpr std::array<std::string_view, 8> names{"LabelAsc",  "LabelDesc", "YearAsc",     "YearDesc",
                                                         "CountDesc", "CountAsc",  "LifespanAsc", "LifespanDesc"};
  return name_in(names, v);
}
std::string_view other_enum_name(QueryGrouping v) {
  static constexpr std::array<std::string_view, 13> names{
      "None",    "Surname",     "BirthDecade", "BirthPlace", "Sex",   "LifespanBand", "Country",
      "CoordStatus", "Category", "Repository", "Author",     "Cited", "Status"};
  return name_in(names, v);
}
std::string_view other_enum_name(QueryOp v) {
  static constexpr std::array<std::string_view, 9> names{"Has",      "Lacks",       "Contains", "Equals", "YearBefore",
                                                         "YearAfter", "YearBetween", "AtLeast",  "AtMost"};
  return name_in(names, v);
}
std::string_view other_enum_name(QueryField v) {
  static constexpr std::array<std::string_view, kQueryFieldCount> names{
      "Name",        "Surname",       "GivenName",    "MaidenName",     "Sex",          "BirthDate",
      "BirthPlace",  "DeathDate",     "DeathPlace",   "Lifespan",       "AnyPlace",     "Tag",
      "Sources",     "UnsourcedFacts", "ExplainedGaps", "ResearchFlag", "Parents",      "Pedigree",
      "Marriage",    "Media",         "Notes",        "PlaceName",      "Coordinates",  "Country",
      "Region",      "UsesCount",     "HistoricalNames", "Title",       "Category",     "Author",
      "Url",         "Repository",    "CitationCount", "Status",        "Question",     "Conclusion",
      "Searches",    "LinkedPeople"};
  return name_in(names, v);
}
std::string_view other_enum_name(tk::NamedKey v) {
  static constexpr std::array<std::string_view, 32> names{
      "None",      "F1",         "F2",     "F3",     "F4",        "F5",     "F6",      "F7",
      "F8",        "F9",         "F10",    "F11",    "F12",       "Escape", "ArrowUp", "ArrowDown",
      "ArrowLeft", "ArrowRight", "Home",   "End",    "PageUp",    "PageDown", "Delete", "Insert",
      "Tab",       "Space",      "Enter",  "Backspace", "Shift",  "Control", "Alt",    "Super"};
  return name_in(names, v);
}

}  // namespace debug_form

std::string debug_text(const Message& message) {
  std::string out;
  message.ops().debug(out, message.record());
  return out;
}

}  // namespace corvane::ui
