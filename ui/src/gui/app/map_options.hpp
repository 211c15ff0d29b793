#pragma once
// The options of the map view: its layers, playback, cards and sound.
#include <cstdint>
#include <string>
#include <variant>

#include "config/sound.hpp"  // SoundSlot, one for the settings and the messages
#include "gui/app/messages/define.hpp"

namespace corvane::ui {

// The kinds of events, as the timeline and the map group them.
CV_ENUM(EventBucket, Birth, Death, Marriage, Migration, Other)
CV_ENUM(MapPoints, Places, People)
CV_ENUM(MapFan, People, Events)
CV_ENUM(MapScope, Person, Whole)
CV_ENUM(FollowTarget, Clear, Whole, Centre)
CV_ENUM(CaptionStyle, Bold, Band, Classic)
CV_ENUM(EndCard, AfterTheDrawing, Off, AtTheEnd)
CV_ENUM(TitleCard, Named, Riddle, Portrait)
CV_ENUM(RiddleHint, EventOnly, Note, EventAndPlace)
CV_ENUM(RiddleMask, Shadow, Silhouette, Question)
CV_ENUM(SoundChannel, Events, Cards, Lines, Music, Side)
CV_ENUM(PlaceListFilter, Missing, All, Placed, Unused)
CV_ENUM(HistNameField, Name, From, To)
CV_ENUM(MapPresetKind, ShortStory, ShortRiddle, FullFilm)
CV_ENUM(MapFiltersSection, Story, Cinema, Words, Basemap, Layers)
CV_ENUM(MapMoreSection, Sound, Cards)

// How long a film runs.
namespace film {
CV_REC_P(Seconds, std::uint16_t)
CV_REC_U(Unlimited)
CV_REC_U(Auto)
}  // namespace film
using FilmLength = std::variant<film::Seconds, film::Unlimited, film::Auto>;

// How long the legacy card shows.
namespace legacy {
CV_REC_U(Auto)
CV_REC_U(Off)
CV_REC_P(Seconds, std::uint8_t)
}  // namespace legacy
using LegacyCard = std::variant<legacy::Auto, legacy::Off, legacy::Seconds>;

// When drawn lives fade out.
namespace fade {
CV_REC_U(Never)
CV_REC_P(Years, std::uint16_t)
}  // namespace fade
using FadeAfter = std::variant<fade::Never, fade::Years>;

// The density presets; the first two carry their limit.
namespace density {
CV_REC_P(ClusterAbove, std::uint32_t)
CV_REC_P(LabelLimit, std::uint32_t)
CV_REC_U(Recent)
CV_REC_U(LifeStory)
CV_REC_U(Explore)
}  // namespace density
using MapDensityMode =
    std::variant<density::ClusterAbove, density::LabelLimit, density::Recent, density::LifeStory, density::Explore>;

// The map's look layers, in the order the Base map tab lists them.
CV_ENUM(LookSwitch, Waterlines, Lakes, Graticule, Paper, Names, Relief)
// One look layer switched on or off.
struct LookChange {
  LookSwitch look_switch = LookSwitch::Waterlines;
  bool on = false;
  bool operator==(const LookChange&) const = default;
};

// Whether a density text belongs to a life story or to any other map.
CV_ENUM(MapMode, LifeStory, Explore)
// A density field's text as typed; the handler parses it.
namespace density_field {
CV_REC_P(LabelLimit, std::string)
CV_REC_P(ClusterAbove, std::string)
CV_REC_P(Recent, MapMode, std::string)
}  // namespace density_field
using DensityField = std::variant<density_field::LabelLimit, density_field::ClusterAbove, density_field::Recent>;

}  // namespace corvane::ui
