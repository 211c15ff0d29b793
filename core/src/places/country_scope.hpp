#pragma once
// The words of a place's hierarchy as codes of the place data: what a
// country text stands for (a country, one part of one, or a former state
// that today lies in several countries), and whether a text names a
// building rather than a settlement.
#include <optional>
#include <span>
#include <string_view>
#include <variant>

#include "places/pack.hpp"

namespace corvane {

// What a country text stands for. Borrows from the static table of former
// states or from the admin-name table that produced it.
struct CountryScope {
  // A former state: today's country codes, in table order.
  struct Codes {
    std::span<const std::string_view> codes;
  };
  // One record of the table's country names.
  struct Country {
    const CountryByName* record = nullptr;
  };
  std::variant<Codes, Country> form;

  bool is_codes() const { return form.index() == 0; }
  // Whether the place lies in the scope (codes compared without regard to
  // ASCII case; a record with an admin-1 code holds only that region).
  bool contains(const PackPlace& place) const;
};

// The former states are looked up first, so their names win over a country
// filed under the same key; a country name is found with or without a
// leading "the".
std::optional<CountryScope> resolve_country_scope(const AdminNameTable& table, std::string_view text);

// The one country code the text stands for (as the table writes it);
// nothing when it names no country or a former state of several.
std::optional<std::string_view> single_country_code(const AdminNameTable& table, std::string_view text);

// True when the whole text (its key, trailing full stops removed) is one of
// the building words.
bool is_building_word(std::string_view text);

}  // namespace corvane
