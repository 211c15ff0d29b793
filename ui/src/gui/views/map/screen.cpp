/*
 * Builds the map tab for one frame: header, playback controls and the stack of canvases that paint
 * the map. map_screen_view makes a MapCanvas from the screen, sets the view's switches and the
 * film on it, and hands it with the other inputs to map_screen_body. That function has
 * build_map_scene gather a MapScene (card, hint counter, odometer, progress, legend), then copies
 * the scene into each passive canvas. One `now` is used for the whole frame, so that parts timed
 * by the film agree. The progress bar's last share is carried from frame to frame through a
 * pointer into the film's state.
 */
#include "gui/views/map/screen.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_set>
#include <utility>

#include <fmt/format.h>

#include "dates/display.hpp"
#include "gui/app/map_editor_state.hpp"
#include "gui/app/ui_msg.hpp"
#include "gui/kit/form.hpp"
#include "gui/kit/helpers.hpp"
#include "gui/kit/styles.hpp"
#include "gui/panels/map_panel_kit.hpp"
#include "gui/views/map/basemap/stores.hpp"
#include "gui/views/map/cards.hpp"
#include "gui/views/map/inspector.hpp"
#include "gui/views/map/legacy/plan.hpp"
#include "gui/views/map/legend.hpp"
#include "gui/views/map/paper.hpp"
#include "gui/views/map/playback/film.hpp"
#include "gui/views/map/render.hpp"
#include "gui/views/map/render/film_canvases.hpp"
#include "gui/views/map/render/layers.hpp"
#include "gui/views/map/render/pins_canvas.hpp"
#include "gui/views/map/reveal.hpp"
#include "gui/views/map/tempo/timing.hpp"
#include "i18n/locale.hpp"
#include "i18n/text_args.hpp"
#include "model/labels.hpp"
#include "model/records.hpp"
#include "places/overlay.hpp"
#include "tk/widgets.hpp"

namespace corvane::ui {

namespace {

using Seconds = std::chrono::duration<double>;

// A `to` that is not later than `from` gives 0, so the card's elapsed time and the era fade cannot
// turn negative.
double seconds_between(Instant from, Instant to) { return to > from ? Seconds(to - from).count() : 0.0; }

// Months are counted from January of year 0, and month 0 (none set) counts as January: March 1900
// gives 1900 * 12 + 2 = 22802. The sum is made in 64 bits and then clamped, because year * 12 can
// overflow 32 bits.
std::int32_t saturated_month_index(std::int32_t year, std::uint8_t month) {
  const std::int64_t m = static_cast<std::int64_t>(year) * 12 + (month == 0 ? 0 : month - 1);
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(m, std::numeric_limits<std::int32_t>::min(),
                                                            std::numeric_limits<std::int32_t>::max()));
}

// Returns the first route with the focus role, as a pointer into the layout's vector; it is good
// only as long as that layout lives.
const MapRoute* focus_route(const MapLayout& layout) {
  for (const MapRoute& r : layout.routes)
    if (r.role.kind == MapRole::Kind::Focus) return &r;
  return nullptr;
}

// Seconds a card stays up. build_story_card times the fade-out backwards from this length, so a
// change here also moves the moment at which the card starts to fade.
double card_duration(HoldCardKind kind) {
  switch (kind) {
    case HoldCardKind::Opening: return 2.5;
    case HoldCardKind::Legacy: return 1.7;
    case HoldCardKind::End: return 3.0;
  }
  return 0;
}

// The riddle's picture: the mask asked for, falling back to the shadow,
// then to the question mark.
MapCardRiddle riddle_picture(const Portrait* portrait, RiddleMask mask) {
  // The mask is settled before the portrait is touched. The first two cases dereference
  // `portrait`, so they rest on effective_riddle_mask answering Question when there is no
  // portrait.
  switch (effective_riddle_mask(mask, portrait)) {
    case RiddleMask::Silhouette: return {portrait->silhouette, RiddleMaskShape::Silhouette};
    case RiddleMask::Shadow: return {portrait->shadow, RiddleMaskShape::Shadow};
    case RiddleMask::Question: break;
  }
  return {std::nullopt, RiddleMaskShape::QuestionMark};
}

// Drops a missing or empty text, so that the cards can push optional lines unconditionally and get
// no blank row.
void push_text(std::vector<std::string>& lines, const std::optional<std::string>& text) {
  if (text && !text->empty()) lines.push_back(*text);
}

// A string of nothing but blanks gives none instead of an empty string; the cards test for that to
// choose a default text or leave the line out.
std::optional<std::string> trimmed_line(std::string_view s) {
  const auto b = s.find_first_not_of(" \t\r\n");
  if (b == std::string_view::npos) return std::nullopt;
  const auto e = s.find_last_not_of(" \t\r\n");
  return std::string(s.substr(b, e - b + 1));
}

// While the film plays captions run in any month; when it stands still they run until the month
// shown reaches the layout's last one. View, filters and layout are dereferenced without a test,
// so the caller must have them.
bool captions_running(const MapBodyInputs& in) {
  if (!in.view->captions) return false;
  const bool playing = in.playback && in.playback->playing;
  return playing || saturated_month_index(in.filters->year, in.filters->month) < last_month_index_of(in.layout->max_year);
}

// Tests only the playback and the layout for null; the view and the filters must be there once
// those two are.
bool legacy_running(const MapBodyInputs& in) {
  if (!in.playback || !in.layout) return false;
  return legacy_part_running(in.playback->film, in.view->end_card, story_stop_months(*in.layout), std::nullopt,
                             in.layout->max_year, in.filters->journey_generations)
      .running;
}

tk::Text screen_text(std::string s, float size) {
  tk::Text t = sized_text(std::move(s), size);
  t.line_height(tk::LineHeight::factor(1.3f));
  return t;
}
tk::Element muted(std::string s, float size) {
  tk::Text t = screen_text(std::move(s), size);
  t.style(muted_text_style);
  return tk::element(std::move(t));
}

// Wraps a painter's program so that it fills the map area and is clipped to it. Without the clip,
// strokes that run past the edge could land on the widgets around the map.
tk::Element canvas_layer(std::shared_ptr<const tk::canvas::Program> program) {
  tk::Element canvas = tk::element(tk::canvas_of(std::move(program)).width(tk::fill()).height(tk::fill()));
  tk::Element layered =
      tk::element(tk::Stack({tk::element(tk::Space(tk::fill(), tk::fill())), std::move(canvas)}).width(tk::fill()).height(tk::fill()));
  return tk::element(tk::container(std::move(layered)).width(tk::fill()).height(tk::fill()).clip(true));
}

}  // namespace

// The result is borrowed from the screen's film and is null without one; it must not be held past
// a change of the film.
const MapPlayback* map_screen_playback(const MapScreen& screen) { return screen.film ? &screen.film->playback : nullptr; }

// Fills in only what the screen itself knows: the camera, the stage, the stores and the year.
// Switches, film and editor state are laid on top by map_screen_view, which relies on the layout
// having been set here.
MapCanvas map_tab_canvas(const MapScreen& screen) {
  MapCanvas canvas;
  canvas.layout = screen.layout;
  canvas.pan = screen.pan;
  // The zoom's floor is the screen's own minimum if positive, else the zoom derived from the last
  // known bounds, else 0. With a zoom of 0.3, no minimum and a cover zoom of 0.5, the canvas gets
  // 0.5. If zoom and floor are both 0, as before the first bounds are known, the zoom becomes 1.
  const float cover = screen.last_bounds ? map_cover_zoom(*screen.last_bounds) : 0;
  canvas.min_zoom = screen.min_zoom > 0 ? screen.min_zoom : cover;
  canvas.zoom = std::max(screen.zoom, canvas.min_zoom);
  if (canvas.zoom <= 0) canvas.zoom = 1;
  canvas.stage = screen.stage;
  canvas.camera_moving = screen.camera_flying;
  if (screen.layout) canvas.year = screen.filters.year;
  // A screen without a cache leaves the canvas's default one in place instead of overwriting it
  // with null; map_screen_body may later lend that cache to the scene.
  if (screen.render_cache) canvas.cache = screen.render_cache;
  if (screen.last_bounds) canvas.last_bounds = screen.last_bounds;
  if (screen.basemap) {
    canvas.eras = screen.basemap->eras;
    canvas.overlay = screen.basemap->overlay;
  }
  return canvas;
}

// Translates the view's settings, the filters and the label settings into the canvas's fields. The
// canvas must already hold its layout, since the key stop switch reads it. Some choices depend on
// whether a life story is shown: its labels follow another switch, its marriages are drawn
// whatever the view says, and clusters are not forced on it.
void apply_map_view_switches(MapCanvas& c, const MapViewState& v, const MapFilterState& f, bool life_story,
                             const MapLabelSettings& labels) {
  // Base map.
  c.look = v.look;
  c.country_names = v.countries;
  c.place_name_mode = v.historical_names ? 1 : 0;
  c.cities = v.cities;
  c.rivers = v.rivers;
  c.provinces = v.provinces;
  c.urban = v.urban;
  c.annotations = v.annotations;
  // Points, fans and labels.
  c.place_grouping = f.points == MapPoints::Places;
  // Fans by event make sense only under places, so the flag stays off when points are persons,
  // even if the view still holds MapFan::Events.
  c.fan_per_event = c.place_grouping && v.fan == MapFan::Events;
  c.place_names = v.places;
  const bool person_labels = life_story ? v.dot_labels : v.labels;
  c.route_labels = person_labels;
  // A limit of 0 means not set and keeps the canvas's own default. The test for hidden labels must
  // come second: it forces the count to 0, and the other order would let a configured limit of,
  // say, 40 bring the labels back.
  if (labels.label_limit > 0) c.label_count = labels.label_limit;
  if (!person_labels) c.label_count = 0;
  // Routes take the life story's own limit while one is shown, plain labels keep the general one
  // in both modes. An unset option is copied as unset.
  c.label_limit_routes = life_story ? labels.recent_labels_life : labels.recent_labels;
  c.label_limit_plain = labels.recent_labels;
  // As with the label limit, 0 keeps the canvas's default threshold.
  if (labels.cluster_above > 0) c.cluster_threshold = labels.cluster_above;
  c.forced_clusters = !life_story && v.clusters;
  c.marriages = life_story || v.marriages;
  c.routes = v.trails;
  c.show_ages = v.ages;
  // The story's fade of old routes.
  if (const auto* years = std::get_if<fade::Years>(&v.fade)) {
    // Only the Years alternative carries a span. Under any other the fade is switched off and
    // fade_span keeps its former value, so a reader must look at fade_off first.
    c.fade_off = false;
    c.fade_span = years->v0;
  } else {
    c.fade_off = true;
  }
  // Persons.
  c.marked = v.located;
  c.pinned = v.pinned_person;
  // The film's captions.
  c.captions = life_story && v.captions;
  c.caption_notes = v.caption_notes;
  c.caption_look = static_cast<std::uint8_t>(v.caption_style);
  // caption_style carries the riddle's hint number, while the look of the caption went into
  // caption_look just above. Outside a riddle film it holds kNoRiddleHint, which lies beyond the
  // hints 0 to 2.
  c.caption_style = life_story && v.title_card == TitleCard::Riddle ? static_cast<std::uint8_t>(v.riddle_hint)
                                                                   : kNoRiddleHint;
  // Needs both the switch and at least one key stop of the root person in the layout.
  // build_map_scene applies the same rule to the scene's key_stops, so the two should change
  // together.
  c.key_stop = v.key_stops && c.layout && c.layout->root_key_stops > 0;
  c.text_scale = v.text_scale;
}

// None without a run. Callers read that as no film to wait for and count every event and every leg
// as done.
std::optional<FilmTime> map_playback_time(const MapPlayback* playback, Instant now) {
  if (!playback || !playback->run) return std::nullopt;
  return film_time(*playback->run, now);
}

// Works in three steps: find the story's person, prepare the texts that several cards share, then
// fill in the card for the kind being held and compute its opacity. Any missing input, or a person
// the vault does not hold, gives no card at all, even while the playback holds one.
std::optional<StoryCard> build_story_card(const MapBodyInputs& in, bool watermark_shown) {
  if (!in.playback || !in.playback->hold_card || !in.layout || !in.vault || !in.view) return std::nullopt;
  // The story's person is its lineage's root: the layout holds his route
  // only from his own first event on, and the film starts earlier when his
  // family's events come first.
  const std::string* person_id = in.filters && in.filters->lineage_root ? &*in.filters->lineage_root : nullptr;
  if (!person_id)
    if (const MapRoute* focus = focus_route(*in.layout)) person_id = &focus->person_id;
  if (!person_id) return std::nullopt;
  auto found = in.vault->persons.find(*person_id);
  if (found == in.vault->persons.end()) return std::nullopt;
  const Person& person = found->second;
  const MapViewState& v = *in.view;
  const HoldCard& hold = *in.playback->hold_card;

  const std::string name = format_person_name_global(person);
  const std::optional<std::string> title_line = trimmed_line(v.title_line);
  const std::optional<std::string> end_line = trimmed_line(v.end_line);
  // The product's web address has no value yet: its line is the name alone.
  std::optional<std::string> product_line;
  // With the watermark on the frame the product line stays unset and push_text leaves it out of
  // the end card.
  if (!watermark_shown) product_line = in.product_name;
  std::vector<std::string> legacy;
  // Left empty unless the legacy part is running, so an end card outside it has no legacy lines.
  if (legacy_running(in)) legacy = legacy_card_lines(in.playback->film.generation_counts, in.filters->journey_generations);
  const bool riddle = v.title_card == TitleCard::Riddle;
  std::optional<MapCardPicture> picture;
  // A riddle always has a picture, in the last resort the question mark; a portrait card has one
  // only if the portrait was supplied. Other title cards leave it unset.
  if (riddle) picture = riddle_picture(in.portrait, v.riddle_mask);
  else if (v.title_card == TitleCard::Portrait && in.portrait) picture = *in.portrait;
  const std::string life_span = person_life_span_label(person);
  // The user's own end line wins; the stock riddle text comes in only when there is none and the
  // call is switched on, otherwise the card has no call line.
  const std::optional<std::string> riddle_end =
      end_line ? end_line : (v.riddle_call ? std::optional(lookup_text("map.card_riddle_end")) : std::nullopt);

  StoryCard card;
  card.kind = hold.kind;
  MapCardContent& c = card.content;
  switch (hold.kind) {
    case HoldCardKind::Opening:
      // The riddle branch uses neither the name nor the life span, because either would give the
      // answer away before the film starts.
      if (riddle) {
        c.title = lookup_text("map.card_guess_who");
        push_text(c.lines, title_line);
        c.picture = picture;
        if (v.riddle_call) c.call_line = lookup_text("map.card_riddle_call");
      } else {
        c.title = name;
        push_text(c.lines, life_span);
        push_text(c.lines, title_line ? title_line : std::optional(lookup_text("map.card_life_story")));
        c.picture = picture;
      }
      break;
    case HoldCardKind::Legacy:
      c.title = lookup_text("map.card_legacy");
      // Computed afresh instead of taken from `legacy` above, which is empty whenever
      // legacy_running says no; the legacy card shows its lines in either case.
      c.lines = legacy_card_lines(in.playback->film.generation_counts, in.filters->journey_generations);
      break;
    case HoldCardKind::End:
      c.legacy_lines = legacy;
      // The full end card, with picture and life span or riddle title, needs the opening card off
      // and an end card chosen. Otherwise a short one without a picture is built, which names the
      // product whether or not the watermark shows. build_map_scene repeats this condition for
      // watermark_over_card, so a change here belongs there too.
      if (!v.opening_card && v.end_card != EndCard::Off) {
        if (riddle) {
          c.title = lookup_text("map.card_guess_who");
          push_text(c.lines, title_line);
          push_text(c.lines, product_line);
          c.picture = picture;
          c.call_line = riddle_end;
        } else {
          c.title = name;
          push_text(c.lines, life_span);
          push_text(c.lines, title_line);
          push_text(c.lines, product_line);
          c.picture = picture;
          c.call_line = end_line;
        }
      } else if (riddle) {
        c.title = in.product_name;
        c.call_line = riddle_end;
      } else {
        c.title = name;
        push_text(c.lines, in.product_name);
        c.call_line = end_line;
      }
      break;
  }
  // A paused card stands still at the pause instant.
  const Instant at = hold.paused_at.value_or(in.now);
  // The opacity rises over the first 0.35 s and falls over the last 0.35 s, from the smaller of
  // elapsed and remaining time. For an opening card of 2.5 s: at 0.175 s it is 0.5, at 1 s it is
  // capped at 1, at 2.325 s it is 0.5 again. Past its length the remaining time is held at 0, so
  // the card is fully transparent and not negative.
  const double elapsed = seconds_between(hold.start, at);
  const double remaining = std::max(0.0, card_duration(hold.kind) - elapsed);
  card.opacity = static_cast<float>(std::min(1.0, std::min(elapsed, remaining) / 0.35));
  return card;
}

// Counts the key stops whose reveal has begun against the layout's total for the root person. None
// is returned outside a riddle life story, with the counter or the key stops switched off, or
// while no captions run.
std::optional<HintCounter> build_hint_counter(const MapBodyInputs& in) {
  if (!in.life_story_mode || !in.view || !in.layout || !in.filters) return std::nullopt;
  const MapViewState& v = *in.view;
  if (v.title_card != TitleCard::Riddle) return std::nullopt;
  const std::uint64_t total = in.layout->root_key_stops;
  const bool key = v.key_stops && total > 0;
  const bool card = in.playback && in.playback->hold_card;
  // While a card is held the counter shows on the legacy card alone; over the opening or end card
  // it is hidden.
  if (card) {
    if (!(v.hint_counter && key && in.playback->hold_card->kind == HoldCardKind::Legacy)) return std::nullopt;
  } else if (!(v.hint_counter && key)) {
    return std::nullopt;
  }
  if (!captions_running(in)) return std::nullopt;
  const std::optional<FilmTime> t = map_playback_time(in.playback, in.now);
  std::uint64_t count = 0;
  for (const LaidOutEvent& e : in.layout->events) {
    // Key stops that do not match the layout's routes are passed over, and the count is capped
    // below at the total, so the counter cannot read 6/5.
    if (!e.is_key_stop || !draw_event_matches_entries(false, e, in.layout->routes)) continue;
    // An event counts as soon as its progress leaves 0, earlier than in map_header_counts, which
    // waits for 1. Without a film time no event is held back.
    if (t && event_reveal_progress(*in.playback->run, e, *t) <= 0) continue;
    ++count;
  }
  const std::uint64_t n = std::min(count, total);
  // Before the first key stop there is no counter, instead of one reading 0.
  if (n == 0) return std::nullopt;
  // Both numbers are capped before they are narrowed to 16 bits; 65536 would otherwise wrap to 0.
  return HintCounter{static_cast<std::uint16_t>(std::min<std::uint64_t>(n, 65535)),
                     static_cast<std::uint16_t>(std::min<std::uint64_t>(total, 65535))};
}

// Adds up the great-circle lengths between consecutive points of the focus person's route, each
// weighted by how far the film has travelled it. The distance comes out in the unit of the radius
// given. Without a film time each stretch counts in full.
std::optional<double> map_odometer_km(const MapBodyInputs& in, const std::optional<StoryCard>& card) {
  if (!in.earth_radius_km || !in.view || !in.layout) return std::nullopt;
  const MapViewState& v = *in.view;
  if (v.whole_story || !v.odometer || !v.trails || !in.life_story_mode) return std::nullopt;
  // No distance is shown behind the opening card; the other cards leave it on.
  if (card && card->kind == HoldCardKind::Opening) return std::nullopt;
  const MapRoute* focus = focus_route(*in.layout);
  if (!focus) return std::nullopt;
  // Both sides of the world must be positive, or both defaults are used together. Taking one side
  // from the layout and the other from the default would skew the angles, and a zero side would
  // divide by zero.
  const double w = in.layout->world_w > 0 && in.layout->world_h > 0 ? in.layout->world_w : 2000;
  const double h = in.layout->world_w > 0 && in.layout->world_h > 0 ? in.layout->world_h : 1000;
  constexpr double rad = 0.017453292519943295;
  const std::optional<FilmTime> t = map_playback_time(in.playback, in.now);
  // The lowest route segment for which the film has a leg of this person. Stretches before it lie
  // ahead of the film's plan and count in full from the start; without any leg this stays unset
  // and the whole route counts.
  std::optional<std::uint64_t> first;
  if (t)
    for (const RouteLeg& leg : in.playback->run->legs)
      if (leg.person == focus->person_id && (!first || leg.segment < *first)) first = leg.segment;
  double total = 0;
  for (std::size_t i = 0; i + 1 < focus->points.size(); ++i) {
    const RoutePoint& a = focus->points[i];
    const RoutePoint& b = focus->points[i + 1];
    // Undoes a linear projection: y runs from 90 degrees north at 0 to 90 south at h, x from 180
    // west at 0 to 180 east at w. With w = 2000, x = 1500 is 90 degrees east.
    const double la1 = (90 - 180 * a.y / h) * rad, lo1 = (360 * a.x / w - 180) * rad;
    const double la2 = (90 - 180 * b.y / h) * rad, lo2 = (360 * b.x / w - 180) * rad;
    const double s1 = std::sin((la2 - la1) / 2), s2 = std::sin((lo2 - lo1) / 2);
    // The haversine formula. Rounding can push the root just above 1 for nearly opposite points,
    // where asin would return NaN and spoil the whole sum; the min prevents that.
    const double d =
        2 * *in.earth_radius_km * std::asin(std::min(1.0, std::sqrt(s1 * s1 + std::cos(la1) * std::cos(la2) * s2 * s2)));
    double weight = 1;
    if (first && i >= *first) {
      // `t` is set here, since `first` is looked for only when it is. A segment without a leg, or
      // with one that has not started, adds nothing.
      const std::optional<float> p = plan_step_progress(in.playback->run->legs, focus->person_id, i, *t);
      const double q = p ? std::clamp<double>(*p, 0, 1) : 0;
      // Smoothstep eases the distance in and out at the ends of a leg: a quarter of the travel
      // time gives 0.0625 * 2.5 = 0.15625 of its length, half gives 0.5.
      weight = p ? q * q * (3 - 2 * q) : 0;
    }
    total += weight * d;
  }
  return total;
}

// Gives the share of the bar to draw, or none when the bar is off or nothing of the film is under
// way. The filters and the layout must be set whenever there is a playback. The result does not
// fall below the share last shown, which is read and written through in.progress_shown; without
// that pointer the playback's own value is only read.
std::optional<float> map_film_progress(const MapBodyInputs& in, const std::optional<StoryCard>& card) {
  if (!in.life_story_mode || !in.view || !in.view->progress_bar || !in.playback) return std::nullopt;
  const MapPlayback& p = *in.playback;
  const bool before_last =
      saturated_month_index(in.filters->year, in.filters->month) < last_month_index_of(in.layout->max_year);
  if (!(p.playing || card || p.film_budget || (legacy_running(in) && before_last))) return std::nullopt;
  const float shown = in.progress_shown ? *in.progress_shown : p.progress_shown;
  float value = 0;
  if (card && card->kind == HoldCardKind::Opening) {
    value = 0;
  } else if (card && card->kind == HoldCardKind::End) {
    value = 1;
  } else if (p.film_budget) {
    const double e = Seconds(main_clock(p, in.now)).count();
    double remaining_plan = 0;
    if (p.run) {
      // The plan's end is pulled in to the end of the legacy map when the run has one, unless the
      // end card comes after the drawing; in that case the time that follows still belongs to the
      // bar.
      FilmTime end = run_end(*p.run);
      if (p.run->run_map && p.run->run_map->legacy && in.view->end_card != EndCard::AfterTheDrawing)
        end = std::min(end, p.run->run_map->start + p.run->run_map->length);
      remaining_plan = std::max(0.0, Seconds(end - film_time(*p.run, in.now)).count());
    }
    double remaining = remaining_plan;
    // Before the last month the remaining time is the longest of the plan's and the budget's rest,
    // and at least 0.12 s, so the bar cannot fill up early. With 10 s gone, 4 s of plan left and a
    // budget of 12 s, the rest is 4 s and the share 10 / 14, about 0.71.
    if (before_last)
      remaining = std::max(0.12, std::max({remaining_plan, Seconds(*p.film_budget).count() - e, 0.0}));
    const double total = e + remaining;
    const double share = total > 0 ? e / total : 1;
    // The bar covers the stretch from progress_from to 1: from 0.2, a share of 0.5 stands at 0.6.
    value = p.progress_from + (1 - p.progress_from) * static_cast<float>(share);
  } else {
    // Without a budget there is no total to measure against, so the bar rests where it last stood.
    value = std::max(shown, 0.0f);
  }
  // clamp and max would let a NaN through, and it would then be stored as the shown progress and
  // return in the next frames.
  if (std::isnan(value)) value = shown;
  // The bar never moves back, not even for the opening card's 0: it starts over only after the
  // stored progress has itself been reset.
  value = std::max(std::clamp(value, 0.0f, 1.0f), shown);
  if (in.progress_shown) *in.progress_shown = value;
  return value;
}

// Runs the days of the month at 16 a second and stops at the last one. In February 1900, which has
// 28 days because the year is no leap year, 0.5 s gives day 9 and 2 s gives min(27, 32) + 1 = 28.
// A month of 0 is taken as January, and a negative time as day 1.
std::uint8_t map_pill_day(std::int32_t year, std::uint8_t month, FilmTime since_start) {
  static constexpr std::uint8_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const std::uint8_t m = std::clamp<std::uint8_t>(month, 1, 12);
  std::uint8_t days = kDays[m - 1];
  if (m == 2 && ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0)) days = 29;
  const double rolled = std::floor(16 * std::max(0.0, Seconds(since_start).count()));
  return static_cast<std::uint8_t>(std::min<double>(days - 1, rolled) + 1);
}

// Gathers all that the passive canvases read into one record. The view, the filters and the layout
// must be set. The card is built first, because the odometer and the progress bar depend on which
// card is up. The progress step also updates the stored share, so building a scene is not free of
// side effects.
MapScene build_map_scene(const MapBodyInputs& in, std::optional<std::vector<MapLegendEntry>>* legend_entries) {
  MapScene s;
  const MapViewState& v = *in.view;
  s.label_settings = in.label_settings;
  s.editor_selection = in.editor_selection;
  const bool watermark_shown = in.clean_frame && in.life_story_mode && v.watermark;
  s.card = build_story_card(in, watermark_shown);
  s.hint_counter = build_hint_counter(in);
  s.odometer_km = map_odometer_km(in, s.card);
  s.film_progress = map_film_progress(in, s.card);
  if (watermark_shown) s.watermark = in.watermark_logo;
  s.picking_place = in.picking_place;
  // A run already on the canvas is shared, so both draw from the same record; otherwise the
  // playback's run is copied, and the scene does not depend on the playback staying as it is.
  if (in.map_canvas && in.map_canvas->run) s.run = in.map_canvas->run;
  else if (in.playback && in.playback->run) s.run = std::make_shared<const RouteRun>(*in.playback->run);
  s.playback_time = map_playback_time(in.playback, in.now);
  s.era_store = in.era_store;
  s.layout = in.layout;
  s.render_cache = in.render_cache;
  s.editor_points = in.editor_points;
  s.canvas_size = in.canvas_size;
  s.pan = in.pan;
  // The scene has no unset state for these two persons: an empty string stands for none.
  s.located_person = v.located.value_or("");
  s.pinned_person = v.pinned_person.value_or("");
  s.stage = in.stage;
  if (in.era_changed_at) {
    // The cross-fade lasts 0.45 s and is eased by smoothstep: after 0.09 s t is 0.2 and the weight
    // 0.04 * 2.6 = 0.104. From t = 1 on era_fade stays unset, so that a finished fade leaves a
    // single era to draw.
    const double t = seconds_between(*in.era_changed_at, in.now) / 0.45;
    if (t < 1) s.era_fade = std::pair{in.era_changed_from, static_cast<float>(t * t * (3 - 2 * t))};
  }
  s.fade = v.fade;
  s.year = in.filters->year;
  s.zoom = in.zoom;
  s.min_zoom = in.min_zoom;
  MapLegendInputs legend{&v, in.playback ? &in.playback->film : nullptr, in.layout.get(), in.vault,
                         in.playback && in.playback->run ? &*in.playback->run : nullptr, s.playback_time,
                         in.clean_frame, in.life_story_mode};
  auto entries = build_map_legend(legend);
  // The height must be read before the entries are moved out to the caller below. The caller
  // builds the legend from the same list, so the space kept clear matches what is drawn.
  s.legend_height = entries ? map_legend_height(entries->size()) : 0;
  if (legend_entries) *legend_entries = std::move(entries);
  s.look = v.look;
  s.date_pill = in.life_story_mode && in.month_started.has_value();
  s.pinned_bar = in.life_story_mode && v.pinned_person.has_value();
  s.legacy = v.legacy;
  s.text_scale = v.text_scale;
  s.labels = v.labels;
  s.dot_labels = v.dot_labels;
  s.places = v.places;
  s.hide_story_overlays = v.hide_story_overlays;
  s.cities = v.cities;
  s.clusters = v.clusters;
  s.marriages = v.marriages;
  s.trails = v.trails;
  s.rivers = v.rivers;
  s.provinces = v.provinces;
  s.countries = v.countries;
  s.historical_names = v.historical_names;
  s.ages = v.ages;
  s.annotations = v.annotations;
  s.urban = v.urban;
  s.editor_flag = in.editor_flag;
  s.points = in.filters->points;
  s.fan = v.fan;
  s.whole_story = v.whole_story;
  s.captions_live = captions_running(in);
  s.caption_notes = v.caption_notes;
  s.key_stops = v.key_stops && in.layout->root_key_stops > 0;
  // The same test as for the full end card in build_story_card, the form that omits the product's
  // name when the watermark shows.
  s.watermark_over_card =
      s.card && s.card->kind == HoldCardKind::End && !v.opening_card && v.end_card != EndCard::Off;
  s.caption_style = v.caption_style;
  s.riddle_hint = in.life_story_mode && v.title_card == TitleCard::Riddle ? static_cast<std::uint8_t>(v.riddle_hint)
                                                                         : kNoRiddleHint;
  s.editor_tool = in.editor_tool;
  s.month = in.filters->month;
  // map_canvas is still null at this point; map_screen_body sets it once the interactive canvas is
  // ready, before the scene is copied into the layers.
  return s;
}

// A card centred over the map with two ways out: the cross sends MapEmptyDismiss, the button
// GoHome. Its width is capped at 420 so that the message wraps instead of stretching across a wide
// map.
tk::Element map_empty_layer() {
  tk::Text message = screen_text(lookup_text("map.empty"), 14);
  message.style(muted_text_style);
  message.width(tk::fill());
  tk::Text cross = screen_text("✕", 14);
  cross.style(muted_text_style);
  tk::Element close = tk::element(tk::button(std::move(cross))
                                      .padding(tk::Padding(3, 8))
                                      .style(ghost_button_style)
                                      .on_press(msg(m::MapEmptyDismiss{})));
  tk::Element row = tk::element(tk::row({tk::element(std::move(message)), std::move(close)}).spacing(6).width(tk::fill()));
  tk::Element go = tk::element(tk::button(screen_text(lookup_text("first_steps.go"), 14))
                                   .padding(tk::Padding(6, 12))
                                   .style(primary_pill_style)
                                   .on_press(msg(m::GoHome{})));
  tk::Element column = tk::element(tk::column({std::move(row), std::move(go)}).spacing(8).padding(20));
  tk::Element card =
      tk::element(tk::container(std::move(column)).padding(12).style(card_style).max_width(420).id("map-empty-card"));
  return tk::element(tk::container(std::move(card)).width(tk::fill()).height(tk::fill()).center_x().center_y());
}

// Stacks the map's canvases and lays the legend, the empty notice and the pinned card over them.
// The scene must be finished before the first layer is made, since each layer takes its own copy
// and would miss a later change.
tk::Element map_screen_body(MapBodyInputs in) {
  std::optional<std::vector<MapLegendEntry>> legend_entries;
  MapScene scene = build_map_scene(in, &legend_entries);
  const MapViewState& v = *in.view;
  std::vector<tk::Element> stack;
  MapCanvas interactive = in.map_canvas ? *in.map_canvas : MapCanvas{};
  // Without a prepared canvas a bare one is made from the camera inputs alone: it has no switches
  // applied and no film. A zoom of 0 or less is replaced by 1.
  if (!in.map_canvas) {
    interactive.layout = in.layout;
    interactive.pan = in.pan;
    interactive.zoom = in.zoom > 0 ? in.zoom : 1;
    interactive.min_zoom = in.min_zoom;
    interactive.stage = in.stage;
    if (in.render_cache) interactive.cache = in.render_cache;
  }
  // The labels keep clear of the caption above the legend while no card shows.
  interactive.legend_height = scene.legend_height;
  interactive.card_shown = scene.card.has_value();
  // The fan and caption painters of the passive canvases read the
  // interactive canvas's record, and its render cache is theirs.
  scene.map_canvas = std::make_shared<const MapCanvas>(interactive);
  // The cache has to be taken from the interactive canvas here, because the canvas is moved into
  // its program a few lines down.
  if (!scene.render_cache) scene.render_cache = interactive.cache;
  // The order of the pushes is the order of painting, later ones on top: base layers, the
  // interactive map, paper, cards, watermark, odometer, progress bar, pins. Moving the cards below
  // the interactive map would let trails run across them.
  stack.push_back(canvas_layer(map_layers_canvas_program(MapLayersCanvas{scene})));
  stack.push_back(tk::element(tk::container(tk::element(tk::canvas_of(map_canvas_program(std::move(interactive)))
                                                            .width(tk::fill())
                                                            .height(tk::fill())))
                                  .width(tk::fill())
                                  .height(tk::fill())
                                  .clip(true)
                                  .id("map-canvas")));
  stack.push_back(canvas_layer(map_paper_canvas_program(MapPaperCanvas{scene})));
  stack.push_back(canvas_layer(map_cards_canvas_program(MapCardsCanvas{scene})));
  stack.push_back(canvas_layer(map_watermark_canvas_program(MapWatermarkCanvas{scene})));
  stack.push_back(canvas_layer(map_odometer_canvas_program(MapOdometerCanvas{scene})));
  stack.push_back(canvas_layer(map_progress_bar_canvas_program(MapProgressBarCanvas{scene})));
  stack.push_back(canvas_layer(map_pins_canvas_program(MapPinsCanvas{scene})));
  std::vector<tk::Element> outer;
  outer.push_back(tk::element(tk::Stack(std::move(stack)).width(tk::fill()).height(tk::fill())));
  if (auto layer = map_legend_layer(legend_entries)) outer.push_back(std::move(*layer));
  if (in.show_empty_state) outer.push_back(map_empty_layer());
  if (scene.date_pill || scene.pinned_bar) {
    PinnedInspectorInput pin;
    pin.vault = in.vault;
    // The pinned person is passed on only in a life story, as is the date pill; either is enough
    // to bring up the card.
    if (in.life_story_mode) pin.pinned_person_id = v.pinned_person;
    pin.date_pill = scene.date_pill;
    pin.year = in.filters->year;
    // The month may be 0 for a whole year, while the card and map_pill_day need 1 to 12.
    pin.month = std::clamp<std::uint8_t>(in.filters->month, 1, 12);
    if (in.month_started) pin.day = map_pill_day(pin.year, pin.month, in.now - *in.month_started);
    pin.text_scale = v.text_scale;
    // The lambda keeps its own copy of `pin`, since it can be called after this function has
    // returned and its locals are gone. It takes the size from the layout, which is not known
    // here.
    outer.push_back(tk::element(
        tk::responsive([pin](tk::Size size) { return pinned_inspector_card(pin, size.width, size.height); })));
  }
  return tk::element(tk::Stack(std::move(outer)).width(tk::fill()).height(tk::fill()));
}

// Counts the events in full view and the distinct persons among them. With both a run and a time,
// an event still fading in is left out; without either all events count. The set holds views into
// the layout's strings, so it must not outlive the layout.
MapHeaderCounts map_header_counts(const MapLayout& layout, const RouteRun* run, std::optional<FilmTime> t) {
  MapHeaderCounts c;
  std::unordered_set<std::string_view> persons;
  for (const LaidOutEvent& e : layout.events) {
    if (run && t && event_reveal_progress(*run, e, *t) < 1) continue;
    ++c.events;
    persons.insert(e.person_id);
  }
  c.people = persons.size();
  return c;
}

// The count of waiting places is appended only when it is above 0, so a map with none shows no
// suffix.
std::string map_counts_line(const MapHeaderCounts& counts, std::uint64_t waiting) {
  const std::string overview = lookup_text_with_args(
      "map.overview", {{"people", lookup_plural_text("count.people", counts.people)},
                       {"events", lookup_plural_text("count.events", counts.events)}});
  const std::string suffix = waiting > 0 ? lookup_plural_text("map.unresolved_suffix", waiting) : std::string();
  return fmt::format("· {}{}", overview, suffix);
}

// A focused person's name is taken from the first of their events in the layout. If they have none
// there, the generic titles step in, with the life story ahead of the person's map.
std::string map_screen_title(const MapLayout& layout, const std::optional<std::string>& focus, bool life_story) {
  if (focus)
    for (const LaidOutEvent& e : layout.events)
      if (e.person_id == *focus) return e.person_name;
  if (life_story) return lookup_text("action.life_story");
  return lookup_text(focus ? "map.person_map" : "action.map");
}

// Works in months, year * 12 + month - 1, so that one step of the slider is one month. The bounds
// stay in order on every path, which std::clamp requires: low never exceeds first, and first never
// exceeds last.
MapYearSlider map_year_slider(const MapLayout& layout, const MapFilterState& filters, const EraStore* eras,
                              bool life_story, bool whole_story, const std::vector<std::int32_t>& story_months) {
  MapYearSlider s;
  const std::int32_t first = layout.min_year;
  // A max_year below min_year is lifted to it, so an odd layout still gives a range of at least
  // one year.
  const std::int32_t last = std::max(layout.min_year, layout.max_year);
  std::int32_t low = first;
  // Eras older than the first event widen the range downwards, unless the user has limited the
  // years. Only the explore mode uses this for the slider's minimum; the displayed year is clamped
  // with it in both modes.
  if (eras && !eras->empty() && !filters.year_span)
    for (const EraMap& e : *eras) low = std::min(low, e.from);
  s.displayed_year = std::clamp(filters.year, low, last);
  if (life_story) {
    s.min = first * 12;
    // A story starts at its first month when that falls within the first year: with a min_year of
    // 1850 (month 22200) and a first stop in May (22204) the slider starts at 22204. A stop
    // outside that year is ignored and January stands.
    if (!whole_story && !story_months.empty() && story_months.front() >= first * 12 &&
        story_months.front() < first * 12 + 12)
      s.min = story_months.front();
  } else {
    s.min = low * 12;
  }
  s.max = last * 12 + 11;
  // A filter without a month sits on January, which is then raised to a story's later first month
  // if need be.
  s.value = std::clamp(filters.year * 12 + (filters.month == 0 ? 0 : filters.month - 1), s.min, s.max);
  return s;
}

// None means there are no eras, and map_screen_view then leaves the line out. An empty string
// means that no era covers the year; the line is still added, without text.
std::optional<std::string> map_era_label(const EraStore* eras, std::int32_t year) {
  if (!eras || eras->empty()) return std::nullopt;
  const EraMap* best = era_of_year(eras, year);
  return best ? best->name : std::string();
}

// When the film has a set length the speed does not apply, so ×1 is marked whatever the playback
// holds. A speed of 0 counts as 1.
std::uint8_t map_selected_speed(const MapViewState& view, std::uint8_t speed) {
  if (!std::holds_alternative<film::Unlimited>(view.film_length)) return 1;
  return speed < 2 ? 1 : speed;
}

namespace {

// The least width the year's row keeps beside the play button and the
// speed pills: "Year", a slider a person can still drag, the year.
constexpr float kMapYearRowMinWidth = 260;

tk::Element header_pill(std::string label, Message message, tk::Padding padding = tk::Padding(3, 8)) {
  return tk::element(
      tk::button(screen_text(std::move(label), 12)).padding(padding).style(pill_button_style).on_press(msg(std::move(message))));
}

// The panel beside the map that lists the persons at one spot. Each entry has two buttons: the
// name opens the person's detail, the link below it their life story. The list fills the height
// left and scrolls, so a long one does not push the title and its closing cross out of reach.
tk::Element people_here_card(const MapPanel& panel) {
  tk::Text title = screen_text(panel.title, 17);
  title.font(tk::Font::named("Inter", tk::Weight::Bold));
  title.width(tk::fill());
  tk::Text cross = screen_text("✕", 14);
  cross.style(muted_text_style);
  tk::Element title_row = tk::element(
      tk::row({tk::element(std::move(title)),
               tk::element(tk::button(std::move(cross)).padding(tk::Padding(3, 8)).style(ghost_button_style).on_press(
                   msg(m::MapClosePanel{})))})
          .spacing(6)
          .align_y(tk::Alignment::Center));
  tk::Text count = screen_text(lookup_plural_text("map.people_here", panel.entries.size()), 12);
  count.style(muted_text_style);
  count.width(tk::fill());
  std::vector<tk::Element> count_row{tk::element(std::move(count))};
  // Persons gathered without a common place have no place to edit, so the button is left out.
  if (panel.place) {
    // A place record opens in the place editor, a bare place text on its
    // record page.
    Message open = panel.place->form == PlaceLabelKey::Form::Note ? Message(m::MapEditPlace{panel.place->text})
                                                                   : Message(m::ShowPlaceRecord{panel.place->text});
    count_row.push_back(header_pill(lookup_text("map.edit_place"), std::move(open)));
  }
  std::vector<tk::Element> blocks;
  for (const PanelEntry& e : panel.entries) {
    std::vector<tk::Element> inner{tk::element(screen_text(e.name, 14))};
    if (!e.detail.empty()) inner.push_back(muted(e.detail, 11));
    tk::Text link = screen_text(lookup_text("map.life_story_link"), 11);
    link.style(primary_text_style);
    blocks.push_back(tk::element(
        tk::column({tk::element(tk::button(tk::element(tk::column(std::move(inner)).spacing(2)))
                                    .padding(tk::Padding(5, 10))
                                    .style(soft_tinted_style)
                                    .on_press(msg(m::GoToDetail{e.person_id}))),
                    tk::element(tk::button(std::move(link)).padding(tk::Padding(2, 6)).style(ghost_button_style).on_press(
                        msg(m::ShowLifeStory{e.person_id})))})
            .spacing(2)));
  }
  tk::Element list = tk::element(tk::scrollable(tk::element(tk::column(std::move(blocks)).spacing(6).width(tk::fill())))
                                     .height(tk::fill()));
  tk::Element column = tk::element(tk::column({std::move(title_row),
                                               tk::element(tk::row(std::move(count_row)).spacing(6).align_y(
                                                   tk::Alignment::Center)),
                                               std::move(list)})
                                       .spacing(8)
                                       .padding(12)
                                       .height(tk::fill()));
  return tk::element(
      tk::container(std::move(column)).width(tk::fixed(260)).height(tk::fill()).style(card_style).id("map-people-here"));
}

}  // namespace

// Builds the frame in order: collect the inputs, finish the canvas, make the map body, then wrap
// header and controls around it. in.screen and its layout must be set. In the clean frame it
// returns early with the map alone, or with a hint over it while the film is not running.
tk::Element map_screen_view(const MapScreenInputs& in) {
  const MapScreen& screen = *in.screen;
  const MapViewState& v = screen.view;
  const MapPlayback* playback = map_screen_playback(screen);
  const Instant now = in.now;
  const bool life_story = screen.life_story;
  // Held for the whole function, because the slider and the era label below borrow the raw
  // pointer.
  const std::shared_ptr<const EraStore> eras = shared_era_store();

  MapBodyInputs body;
  body.label_settings = in.label_settings;
  body.picking_place = in.picking_place;
  body.playback = playback;
  body.view = &v;
  body.layout = screen.layout;
  body.vault = in.vault;
  body.era_store = eras;
  body.filters = &screen.filters;
  body.render_cache = screen.render_cache;
  body.canvas_size = screen.last_bounds;
  body.portrait = screen.portrait.get();
  body.product_name = in.product_name;
  body.earth_radius_km = in.earth_radius_km;
  body.pan = screen.pan;
  body.stage = screen.stage;
  body.map_canvas = map_tab_canvas(screen);
  // A reference into `body`: all changes to the canvas must be made before `body` is moved into
  // map_screen_body.
  MapCanvas& canvas = *body.map_canvas;
  // Must follow map_tab_canvas, whose layout it reads, and comes before the film and editor fields
  // are filled in.
  apply_map_view_switches(canvas, v, screen.filters, life_story, in.label_settings);
  canvas.pixel_scale = in.pixel_scale;
  // The film the canvas draws: its route run at the film time of now, and
  // the month its clock shows.
  if (playback && playback->run) {
    canvas.run = std::make_shared<const RouteRun>(*playback->run);
    // Uses the same `now` that goes into body.now, so the trails on the canvas and the counters in
    // the scene show the same film instant.
    canvas.film_time = film_time(*playback->run, now);
    canvas.playback_year = screen.filters.year;
    canvas.playback_month = screen.filters.month;
  }
  canvas.life_story = life_story;
  if (in.editor) {
    // The tool is carried over by number, so both enums must keep equal values for equal tools;
    // inserting one in the middle of either would select the wrong tool.
    canvas.editor_tool = static_cast<MapEditorTool>(static_cast<std::uint8_t>(in.editor->tool.kind));
    canvas.move_armed = in.editor->move_armed;
    if (in.editor->selected) canvas.selected_element = *in.editor->selected;
    canvas.sketch.clear();
    for (const LatLon& at : in.editor->vertices) canvas.sketch.emplace_back(at.lat, at.lon);
  }
  // The zoom is taken from the canvas and not from the screen, so the scene gets it with the floor
  // already applied and all layers share one scale.
  body.zoom = canvas.zoom;
  body.min_zoom = canvas.min_zoom;
  body.watermark_logo = in.watermark_logo;
  if (screen.film) {
    // Points into the film's own state: map_film_progress writes the share it returns there, which
    // is how the next frame knows what the bar must not fall below.
    body.progress_shown = &screen.film->playback.progress_shown;
    body.month_started = screen.film->month_started;
    body.era_changed_at = screen.film->era_changed_at;
    body.era_changed_from = static_cast<std::uint32_t>(screen.film->era_changed_from);
  }
  body.clean_frame = in.clean_frame;
  body.life_story_mode = life_story;
  body.show_empty_state = in.show_empty_state;
  body.now = now;
  tk::Element map_body = map_screen_body(std::move(body));
  // Leaves before the header and the controls are built; once the film runs, the bare map is
  // returned without even the hint.
  if (in.clean_frame) {
    if (screen.playback_running) return map_body;
    // Until the film plays, the frame says how to play it and leave.
    tk::Element hint = tk::element(tk::container(tk::element(screen_text(lookup_text("map.clean_frame_hint"), 12)))
                                       .padding(tk::Padding(4, 10))
                                       .style(tooltip_style)
                                       .id("map-cinema-hint"));
    return tk::element(
        tk::Stack({std::move(map_body),
                   tk::element(tk::container(std::move(hint))
                                   .width(tk::fill())
                                   .height(tk::fill())
                                   .padding(tk::Padding(0, 0, 16, 0))
                                   .align_x(tk::Alignment::Center)
                                   .align_y(tk::Alignment::End))})
            .width(tk::fill())
            .height(tk::fill()));
  }

  const MapLayout& layout = *screen.layout;
  const std::optional<FilmTime> t = map_playback_time(playback, now);
  const MapHeaderCounts counts = map_header_counts(layout, playback && playback->run ? &*playback->run : nullptr, t);

  // Header.
  std::vector<tk::Element> header;
  header.push_back(tk::element(screen_text(map_screen_title(layout, screen.person, life_story), 24)));
  header.push_back(muted(map_counts_line(counts, layout.waiting_places), 12));
  // Pushed even when its text is empty, so the items after it keep their places in the row when a
  // recomputation starts or ends.
  header.push_back(muted(in.recomputing ? lookup_text("status.recomputing") : std::string(), 12));
  if (auto hint = info_hint_of(lookup_text(life_story ? "map.hint_life_story" : "map.hint_explore")))
    header.push_back(std::move(*hint));
  if (screen.person && !life_story)
    header.push_back(header_pill(lookup_text("action.whole_family"), m::ShowMap{}, tk::Padding(2, 8)));
  header.push_back(header_pill(lookup_text("map.filters_panel"), m::TogglePanel{PanelId::Filters}));
  std::vector<tk::Element> places{tk::element(screen_text(lookup_text("map.places_panel"), 12))};
  // The dot is an 8 by 8 box with a corner radius of 4, hence a circle; it appears with the number
  // of waiting places and is left out at 0.
  if (layout.waiting_places > 0) {
    places.push_back(tk::element(tk::container(tk::Space(tk::fixed(8), tk::fixed(8)))
                                     .width(tk::fixed(8))
                                     .height(tk::fixed(8))
                                     .style([](const tk::Theme& theme) {
                                       tk::ContainerStyle st;
                                       st.background = theme.palette().warning;
                                       st.border = {tk::Color::transparent, 0, 4};
                                       return st;
                                     })
                                     .id("map-waiting-dot")));
    places.push_back(tk::element(screen_text(std::to_string(layout.waiting_places), 12)));
  }
  header.push_back(tk::element(tk::button(tk::element(tk::row(std::move(places)).spacing(4).align_y(tk::Alignment::Center)))
                                   .padding(tk::Padding(3, 8))
                                   .style(pill_button_style)
                                   .on_press(msg(m::TogglePanel{PanelId::Places}))));
  if (life_story) {
    tk::Element tip = tk::element(screen_text(lookup_text("map.clean_frame_hint"), 12));
    header.push_back(tk::element(
        tk::tooltip(header_pill(lookup_text("map.clean_frame"), m::MapCinema{true}), std::move(tip), tk::TooltipPosition::Bottom)
            .gap(0)
            .padding(5)
            .style(tooltip_style)));
  }
  header.push_back(header_pill(lookup_text("action.export_svg"), m::ExportMapSvg{}));
  if (const std::optional<std::string> problem = map_overlay_problem()) {
    // The drawn map is missing because its file does not read: say so.
    tk::Text warning = screen_text(lookup_text_with_args("mapedit.file_unreadable", {{"why", *problem}}), 12);
    warning.style(danger_text_style);
    header.push_back(tk::element(tk::container(tk::element(std::move(warning))).id("map-overlay-unreadable")));
  }
  tk::Element header_row = tk::element(
      tk::wrapping_row(std::move(header)).spacing(8).line_spacing(4).padding(8).width(tk::fill()).align_y(tk::Alignment::Center));

  // Playback.
  const bool playing = playback && playback->playing;
  std::vector<tk::Element> controls;
  controls.push_back(tk::element(tk::button(screen_text(lookup_text(playing ? "map.pause" : "map.play"), 13))
                                     .padding(tk::Padding(6, 12))
                                     .style(primary_pill_style)
                                     .on_press(msg(m::MapPlayPause{}))));
  // Without a playback the speed is taken as 1, so that one pill is still marked.
  const std::uint8_t selected = map_selected_speed(v, playback ? playback->film.speed : 1);
  const bool speeds_live = std::holds_alternative<film::Unlimited>(v.film_length);
  std::vector<tk::Element> pills;
  for (std::uint8_t speed : {1, 3, 12, 48}) {
    tk::Text label = screen_text(fmt::format("×{}", speed), 13);
    label.align_x(tk::Alignment::Center).align_y(tk::Alignment::Center).width(tk::fill());
    tk::Button pill = tk::button(std::move(label))
                          .width(tk::fixed(36))
                          // 8 a side left "×12" and "×48" 20 px of the 23 to 25 they need.
                          .padding(tk::Padding(3, 4))
                          .style([on = speed == selected](const tk::Theme& th, tk::Status st) {
                            return selectable_pill_style(th, st, on ? 1 : 0);
                          });
    // With a set film length the pills get no message: they stay visible, with ×1 marked, but a
    // press does nothing.
    if (speeds_live) pill.on_press(msg(m::MapSetSpeed{speed}));
    pills.push_back(tk::element(std::move(pill)));
  }
  controls.push_back(tk::element(tk::row(std::move(pills)).spacing(4).align_y(tk::Alignment::Center)));
  // The year, its slider and the shown year stay together; where the
  // play button and the pills leave the slider too little room (the side
  // panels open at 1024 px) they move onto a line of their own.
  std::vector<tk::Element> year;
  year.push_back(muted(lookup_text("map.year"), 13));
  const MapYearSlider slider =
      map_year_slider(layout, screen.filters, eras.get(), life_story, v.whole_story, story_stop_months(layout));
  // Despite its name, MapYearChanged carries a month index here: 22805 is June 1900. The slider
  // works in floats, which hold whole numbers exactly up to 2^24, far above any month of a real
  // calendar year, and lround brings the value back to a whole month.
  year.push_back(tk::element(tk::slider(static_cast<float>(slider.min), static_cast<float>(slider.max),
                                            static_cast<float>(slider.value),
                                            [](float value) {
                                              return msg(m::MapYearChanged{static_cast<std::int32_t>(std::lround(value))});
                                            })
                                     .step(1)
                                     .height(16)
                                     .width(tk::fill())));
  year.back() = tk::element(tk::container(std::move(year.back())).width(tk::fill()).id("map-year-slider"));
  year.push_back(tk::element(screen_text(fmt::format("{}", slider.displayed_year), 14)));
  controls.push_back(tk::element(tk::row(std::move(year)).spacing(12).align_y(tk::Alignment::Center).width(tk::fill())));
  tk::Element control_row = tk::element(tk::wrapping_row(std::move(controls))
                                            .spacing(12)
                                            .line_spacing(6)
                                            .min_fill(kMapYearRowMinWidth)
                                            .padding(tk::Padding(0, 8))
                                            .align_y(tk::Alignment::Center)
                                            .width(tk::fill()));
  tk::Element playback_content = std::move(control_row);
  // Looked up by the year displayed, after clamping, so the label and the number beside the slider
  // always speak of the same year.
  if (auto era = map_era_label(eras.get(), slider.displayed_year)) {
    tk::Text label = screen_text(*era, 13);
    label.style(muted_text_style);
    label.width(tk::fill()).align_x(tk::Alignment::Center);
    playback_content = tk::element(tk::column({std::move(playback_content), tk::element(std::move(label))}).spacing(2));
  }
  tk::Element playback_section =
      panel_section_with_child("timeline", lookup_text("map.playback"), std::move(playback_content));

  tk::Element area = std::move(map_body);
  // The panel shares a row with the map, so opening it narrows the map area instead of covering
  // it.
  if (in.people_here)
    area = tk::element(tk::row({std::move(area), people_here_card(*in.people_here)}).width(tk::fill()).height(tk::fill()));
  return tk::element(tk::column({std::move(header_row), std::move(playback_section), std::move(area)})
                         .width(tk::fill())
                         .height(tk::fill()));
}

// Shorthand for a screen alone, timed at the moment of the call. Everything else keeps its default
// in MapScreenInputs, and the screen needs its layout just as in the full form.
tk::Element map_screen_view(const MapScreen& screen) {
  MapScreenInputs in;
  in.screen = &screen;
  in.now = std::chrono::steady_clock::now();
  return map_screen_view(in);
}

}  // namespace corvane::ui
