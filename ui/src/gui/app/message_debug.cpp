// The debug form of messages, for log lines. One generic writer walks each
// variant's fields through the metadata its table entry gave it; nothing
// here is written per variant.
#include <fmt/format.h>

#include <array>
#include <cstdint>
#include <iterator>
#include <utility>

#include "gui/app/message.hpp"
#include "gui/app/messages/groups.hpp"
#include "edit/relative_edits.hpp"
#include "model/records.hpp"
#include "query/saved_query.hpp"

namespace corvane::ui {
namespace {

template <class T> constexpr bool is_optional = false;
template <class T> constexpr bool is_optional<std::optional<T>> = true;
template <class T> constexpr bool is_expected = false;
template <class T, class E> constexpr bool is_expected<std::expected<T, E>> = true;
template <class T> constexpr bool is_vector = false;
template <class T> constexpr bool is_vector<std::vector<T>> = true;
template <class T> constexpr bool is_pair = false;
template <class A, class B> constexpr bool is_pair<std::pair<A, B>> = true;
template <class T> constexpr bool is_variant = false;
template <class... Ts> constexpr bool is_variant<std::variant<Ts...>> = true;
template <class T> constexpr bool is_shared = false;
template <class T> constexpr bool is_shared<std::shared_ptr<T>> = true;
template <class T> constexpr bool is_box = false;
template <class T> constexpr bool is_box<Box<T>> = true;
template <class T> constexpr bool is_take_once = false;
template <class T> constexpr bool is_take_once<TakeOnce<T>> = true;
template <class T> constexpr bool always_false = false;

// Records of the core carried by value.
template <class T> constexpr std::string_view foreign_name = {};
template <> constexpr std::string_view foreign_name<GitCommit> = "GitCommit";
template <> constexpr std::string_view foreign_name<DiffEntry> = "DiffEntry";
template <> constexpr std::string_view foreign_name<PlaceCoord> = "PlaceCoord";

// Enumerations of the core and the toolkit, which carry no names of their
// own. Their codes run from 0 without gaps, so a list in code order names them.
template <class E, std::size_t N>
std::string_view name_in(const std::array<std::string_view, N>& names, E v) {
  auto i = static_cast<std::size_t>(v);
  return i < N ? names[i] : std::string_view{};
}
using Names4 = std::array<std::string_view, 4>;
using Names3 = std::array<std::string_view, 3>;

std::string_view other_enum_name(UpdateAsk v) { return name_in(Names4{"Check", "FirstCheck", "TurnedOff", "TurnedOn"}, v); }
std::string_view other_enum_name(ResearchStatus v) { return name_in(Names3{"Open", "Solved", "Abandoned"}, v); }
std::string_view other_enum_name(SearchKind v) { return name_in(Names3{"Birth", "Marriage", "Death"}, v); }
std::string_view other_enum_name(Sex v) { return name_in(Names3{"Male", "Female", "Unknown"}, v); }
std::string_view other_enum_name(SearchOutcome v) { return name_in(Names3{"NotKept", "Destroyed", "SearchedNothing"}, v); }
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

void write_quoted(std::string& o, std::string_view s) {
  o += '"';
  for (char c : s) {
    switch (c) {
      case '"': o += "\\\""; break;
      case '\\': o += "\\\\"; break;
      case '\n': o += "\\n"; break;
      case '\r': o += "\\r"; break;
      case '\t': o += "\\t"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
          fmt::format_to(std::back_inserter(o), "\\u{{{:x}}}", static_cast<unsigned>(static_cast<unsigned char>(c)));
        } else {
          o += c;
        }
    }
  }
  o += '"';
}

template <class T>
void write(std::string& o, const T& v);

template <class R, std::size_t... I>
void write_fields(std::string& o, const R& r, std::index_sequence<I...>) {
  const auto fields = r.cv_fields();
  auto one = [&](auto i, const auto& value) {
    if (i > 0) o += ", ";
    if constexpr (R::cv_shape == CvShape::Named) {
      std::string_view name = cv_detail::nth_word(R::cv_field_names, i);
      if (name.ends_with('_')) name.remove_suffix(1);  // a keyword spelled with a final "_"
      o += name;
      o += ": ";
    }
    write(o, value);
  };
  (one(std::integral_constant<std::size_t, I>{}, std::get<I>(fields)), ...);
}

template <class R>
void write_record(std::string& o, const R& r) {
  o += R::cv_name;
  constexpr std::size_t n = std::tuple_size_v<decltype(r.cv_fields())>;
  if constexpr (R::cv_shape == CvShape::Positional) {
    o += '(';
    write_fields(o, r, std::make_index_sequence<n>{});
    o += ')';
  } else if constexpr (R::cv_shape == CvShape::Named) {
    o += " { ";
    write_fields(o, r, std::make_index_sequence<n>{});
    o += " }";
  }
}

template <class T>
void write(std::string& o, const T& v) {
  using U = std::remove_cvref_t<T>;
  if constexpr (std::is_same_v<U, Message>) {
    visit_variant(v, [&](const auto& x) { write_record(o, x); });
  } else if constexpr (requires { U::cv_shape; }) {
    write_record(o, v);
  } else if constexpr (std::is_same_v<U, std::string> || std::is_same_v<U, std::string_view>) {
    write_quoted(o, v);
  } else if constexpr (std::is_same_v<U, std::filesystem::path>) {
    write_quoted(o, v.string());
  } else if constexpr (std::is_same_v<U, bool>) {
    o += v ? "true" : "false";
  } else if constexpr (std::is_arithmetic_v<U>) {
    // Shortest round-trip form for floats; 8-bit numbers print as numbers.
    if constexpr (sizeof(U) == 1) {
      fmt::format_to(std::back_inserter(o), "{}", static_cast<int>(v));
    } else {
      fmt::format_to(std::back_inserter(o), "{}", v);
    }
  } else if constexpr (std::is_enum_v<U>) {
    if constexpr (requires { enum_name(v); }) {
      o += enum_name(v);
    } else if constexpr (requires { other_enum_name(v); }) {
      o += other_enum_name(v);
    } else {
      // An enumeration defined elsewhere whose names are not known here.
      fmt::format_to(std::back_inserter(o), "{}({})", "Code", static_cast<std::uint64_t>(v));
    }
  } else if constexpr (is_optional<U>) {
    if (v) {
      o += "Some(";
      write(o, *v);
      o += ')';
    } else {
      o += "None";
    }
  } else if constexpr (is_expected<U>) {
    if (v) {
      o += "Ok(";
      if constexpr (std::is_void_v<typename U::value_type>) {
        o += "()";
      } else {
        write(o, *v);
      }
      o += ')';
    } else {
      o += "Err(";
      write(o, v.error());
      o += ')';
    }
  } else if constexpr (is_vector<U>) {
    o += '[';
    for (std::size_t i = 0; i < v.size(); ++i) {
      if (i > 0) o += ", ";
      write(o, v[i]);
    }
    o += ']';
  } else if constexpr (is_pair<U>) {
    o += '(';
    write(o, v.first);
    o += ", ";
    write(o, v.second);
    o += ')';
  } else if constexpr (is_variant<U>) {
    std::visit([&](const auto& x) { write(o, x); }, v);
  } else if constexpr (is_shared<U>) {
    // Handles print the record's name only: the record may not be complete here.
    using E = std::remove_cv_t<typename U::element_type>;
    if constexpr (is_vector<E>) {
      o += '[';
      o += record_name<std::remove_cv_t<typename E::value_type>>;
      o += "..]";
    } else {
      o += record_name<E>;
      o += "..";
    }
  } else if constexpr (is_box<U>) {
    write(o, *v);
  } else if constexpr (is_take_once<U>) {
    o += "TakeOnce(..)";
  } else if constexpr (std::is_same_v<U, tk::Size>) {
    fmt::format_to(std::back_inserter(o), "Size {{ width: {}, height: {} }}", v.width, v.height);
  } else if constexpr (std::is_same_v<U, tk::Point>) {
    fmt::format_to(std::back_inserter(o), "Point {{ x: {}, y: {} }}", v.x, v.y);
  } else if constexpr (std::is_same_v<U, tk::Vector>) {
    fmt::format_to(std::back_inserter(o), "Vector {{ x: {}, y: {} }}", v.x, v.y);
  } else if constexpr (std::is_same_v<U, tk::Modifiers>) {
    fmt::format_to(std::back_inserter(o), "Modifiers {{ shift: {}, control: {}, alt: {}, logo: {} }}", v.shift(),
                   v.control(), v.alt(), v.logo());
  } else if constexpr (std::is_same_v<U, Instant>) {
    o += "Instant(..)";
  } else if constexpr (std::is_same_v<U, Duration>) {
    fmt::format_to(std::back_inserter(o), "{}s", std::chrono::duration<double>(v).count());
  } else if constexpr (!foreign_name<U>.empty()) {
    o += foreign_name<U>;
    o += "..";
  } else {
    static_assert(always_false<U>, "no debug form for this payload type");
  }
}

}  // namespace

std::string debug_text(const Message& message) {
  std::string out;
  write(out, message);
  return out;
}

}  // namespace corvane::ui
