#pragma once
// The names on the map besides those of the stores: the built-in country
// and feature names in the user's language (cached per language in the
// world basemap), the five label kinds with their type sizes, the order in
// which labels compete for space, and the measured width of a name.
#include <compare>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "gui/views/map/basemap/stores.hpp"
#include "tk/text.hpp"

namespace corvane::ui {

using LabelList = std::shared_ptr<const std::vector<MapLabel>>;

// Index into the five built-in languages (en, pl, de, fr, es) of a code;
// anything else is English.
std::size_t label_language_index(std::string_view code);

std::vector<MapLabel> make_country_labels(const std::vector<CountryLabel>& table, std::string_view language);
// Sorted by kind (stable); `courses`, where given, holds each row's river
// course (see river_courses).
std::vector<MapLabel> make_feature_labels(const std::vector<FeatureLabel>& table, std::string_view language,
                                          std::span<const std::uint32_t> courses = {});
// For each row of the table, the course of the river it names: rows of one
// name whose anchors lie on lines of `rivers` that join end to end (the
// table has a row per stretch of a river between the lakes it runs
// through, and the lines run on through the lakes) share a course above 0;
// every other row has 0.
std::vector<std::uint32_t> river_courses(const std::vector<FeatureLabel>& table, const std::vector<Ring>& rivers);

LabelList localized_country_labels(LabelListCache& cache, std::string_view language);
// Empty, the cache untouched, when `local_names` is off.
LabelList localized_feature_labels(LabelListCache& cache, bool local_names, std::string_view language);

// kind, tier, name (bytes), x (total order).
std::weak_ordering label_order(const MapLabel& a, const MapLabel& b);
float label_font_size(const MapLabel& label);
tk::Font label_font(const MapLabel& label);

inline constexpr float kOceanLetterSpacing = 6.2999997f;

// The width of the name in world units, measured once and kept; the
// estimate size x characters (not kept) when the text engine gives none.
float measure_label_width(const MapLabel& label);
// Per character: a space 0.3 x size, any other its own width; kept when
// all are positive, else each the type size (not kept).
std::vector<float> letter_advances(const MapLabel& label);

}  // namespace corvane::ui
