#pragma once
// The country a place text leaves unsaid: many files end a place with its
// state, province or county ("Reno, Washoe Co., NV", "Munich, Bavaria"),
// and the last piece is then no country. The admin-name tables know which
// country such a region lies in.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "places/pack.hpp"
#include "places/place_query.hpp"

namespace corvane {

// The countries of a file's places, as context for the place texts whose
// last piece several countries could claim: how many of its place texts end
// in a piece that only one country's name or regions read.
class CountryContext {
 public:
  void count(const std::string& country_code) { ++counts_[country_code]; }
  std::uint64_t of(const std::string& country_code) const {
    auto it = counts_.find(country_code);
    return it == counts_.end() ? 0 : it->second;
  }

 private:
  std::unordered_map<std::string, std::uint64_t> counts_;
};

// The regions of an admin-name table by the words that name them across
// all countries: admin-1 names and letter codes, admin-2 names. Borrows the
// table, which must outlive it.
class RegionNames {
 public:
  explicit RegionNames(const AdminNameTable& table);

  // The levels a place text's last piece leaves out, when that piece is no
  // country but names one region of the world: an admin-1 region (by a name
  // or a letter code, "D.C." as DC) gives its country's name; else an
  // admin-2 region gives its admin-1 region's name and its country's. Names
  // are the tables' English display names. A piece that names a country and
  // regions of other countries, or regions of several countries, is read
  // in the country that `context` counts most often, when one does. Nothing
  // when the piece names a country (and nothing else outside it), or when
  // it cannot be decided.
  std::vector<std::string> missing_levels(std::string_view last_piece, const CountryContext& context = {}) const;

  // What a last piece was decided to be: a country (kept as written), a
  // region (with the levels it leaves out, as missing_levels), or neither
  // (no country the tables know, or no one reading).
  struct LastPiece {
    enum class Kind : std::uint8_t { Country, Region, Unknown };
    Kind kind = Kind::Unknown;
    std::vector<std::string> missing;
  };
  LastPiece read_last_piece(std::string_view last_piece, const CountryContext& context = {}) const;

  // The one country a last piece stands for without context (its own, or
  // that of the regions it names), for the context of other texts; empty
  // when it names none or several.
  std::string sole_country(std::string_view last_piece) const;

 private:
  struct Region {
    std::string country, admin1;
    bool operator==(const Region&) const = default;
  };
  // The readings of a piece: the country it names (a code), the admin-1
  // regions it names, and (only when it names neither) admin-2 regions.
  struct Readings {
    std::optional<std::string> country;
    bool former_state = false;
    std::vector<Region> admin1, admin2;
  };
  Readings readings(std::string_view piece) const;
  std::string country_name(const std::string& code) const;

  const AdminNameTable& table_;
  std::unordered_map<std::string, std::vector<Region>> admin1_;  // name key or upper-case code
  std::unordered_map<std::string, std::vector<Region>> admin2_;  // name key
};

// The regions of the built-in table, made on the first call and shared.
const RegionNames& builtin_region_names();

// The context of a file's place texts (see CountryContext).
CountryContext country_context_of(const std::vector<std::string_view>& texts, const RegionNames& regions);

// split_place_text_levels of the text with the levels its last piece
// leaves out appended, so that "Springfield, IL" reads as Springfield in
// the region IL of the United States. A text that ends with a country
// reads as before. A last piece the tables do not know as a country, or
// whose reading cannot be decided, is never taken for a country: it is
// read one level lower (as a region), and the country is left empty.
PlaceQuery split_place_text_levels_with_country(std::string_view text, const RegionNames& regions,
                                                const CountryContext& context = {});

}  // namespace corvane
