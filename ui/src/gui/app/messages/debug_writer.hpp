#pragma once
// The generic writer of the debug form: it walks a variant's fields through
// the metadata its table entry gave it, so nothing is written per variant.
// Only the groups' operation files include it, each for its own variants;
// the leaves that need fmt or the core's headers (numbers, quoted texts, the
// names of the core's enumerations) are compiled once, in message_debug.cpp.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "gui/app/message.hpp"
#include "vocab.hpp"

namespace corvane {
enum class UpdateAsk : std::uint8_t;
enum class SoundSlot : std::uint8_t;
}  // namespace corvane

namespace corvane::ui::debug_form {

// The leaves, in message_debug.cpp. Numbers print in their shortest
// round-trip form; texts quoted and escaped.
void write_number(std::string& o, float v);
void write_number(std::string& o, double v);
void write_number(std::string& o, long long v);
void write_number(std::string& o, unsigned long long v);
void write_quoted(std::string& o, std::string_view text);

// Enumerations of the core and the toolkit, which carry no names of their
// own; an empty name for a code out of range.
std::string_view other_enum_name(UpdateAsk v);
std::string_view other_enum_name(ResearchStatus v);
std::string_view other_enum_name(SearchKind v);
std::string_view other_enum_name(Sex v);
std::string_view other_enum_name(SearchOutcome v);
std::string_view other_enum_name(RelationPlacement v);
std::string_view other_enum_name(RelativeKind v);
std::string_view other_enum_name(Certainty v);
std::string_view other_enum_name(AttributeKind v);
std::string_view other_enum_name(QueryEntityKind v);
std::string_view other_enum_name(Conjunction v);
std::string_view other_enum_name(QuerySortKey v);
std::string_view other_enum_name(QueryGrouping v);
std::string_view other_enum_name(QueryOp v);
std::string_view other_enum_name(QueryField v);
std::string_view other_enum_name(tk::NamedKey v);
std::string_view other_enum_name(SoundSlot v);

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
    // Another message (in a Box): through its own group's table.
    o += debug_text(v);
  } else if constexpr (requires { U::cv_shape; }) {
    write_record(o, v);
  } else if constexpr (std::is_same_v<U, std::string> || std::is_same_v<U, std::string_view>) {
    write_quoted(o, v);
  } else if constexpr (std::is_same_v<U, std::filesystem::path>) {
    write_quoted(o, v.string());
  } else if constexpr (std::is_same_v<U, bool>) {
    o += v ? "true" : "false";
  } else if constexpr (std::is_floating_point_v<U>) {
    static_assert(std::is_same_v<U, float> || std::is_same_v<U, double>, "no debug form for this number type");
    write_number(o, v);
  } else if constexpr (std::is_arithmetic_v<U>) {
    // 8-bit numbers print as numbers, not characters.
    if constexpr (std::is_signed_v<U> || sizeof(U) == 1) {
      write_number(o, static_cast<long long>(v));
    } else {
      write_number(o, static_cast<unsigned long long>(v));
    }
  } else if constexpr (std::is_enum_v<U>) {
    if constexpr (requires { enum_name(v); }) {
      o += enum_name(v);
    } else if constexpr (requires { other_enum_name(v); }) {
      o += other_enum_name(v);
    } else {
      // An enumeration defined elsewhere whose names are not known here.
      o += "Code(";
      write_number(o, static_cast<unsigned long long>(v));
      o += ')';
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
    o += "Size { width: ";
    write_number(o, v.width);
    o += ", height: ";
    write_number(o, v.height);
    o += " }";
  } else if constexpr (std::is_same_v<U, tk::Point> || std::is_same_v<U, tk::Vector>) {
    o += std::is_same_v<U, tk::Point> ? "Point { x: " : "Vector { x: ";
    write_number(o, v.x);
    o += ", y: ";
    write_number(o, v.y);
    o += " }";
  } else if constexpr (std::is_same_v<U, tk::Modifiers>) {
    o += "Modifiers { shift: ";
    write(o, v.shift());
    o += ", control: ";
    write(o, v.control());
    o += ", alt: ";
    write(o, v.alt());
    o += ", logo: ";
    write(o, v.logo());
    o += " }";
  } else if constexpr (std::is_same_v<U, Instant>) {
    o += "Instant(..)";
  } else if constexpr (std::is_same_v<U, Duration>) {
    write_number(o, std::chrono::duration<double>(v).count());
    o += 's';
  } else if constexpr (!foreign_name<U>.empty()) {
    o += foreign_name<U>;
    o += "..";
  } else {
    static_assert(always_false<U>, "no debug form for this payload type");
  }
}

// The debug form of a group record: its variant's.
template <class G>
void write_group(std::string& o, const G& group) {
  std::visit([&](const auto& x) { write_record(o, x); }, group.alt);
}

}  // namespace corvane::ui::debug_form
