/*
 * Adds up how long a story film runs and lists the fade windows that go with it.
 * compute_story_plan starts from the plan's tail, adds an optional replayed range, then the steps
 * after a given month, either singly or merged into groups by range_timing; append_timing joins
 * each piece to the sum. Overflow is carried along as a flag in StoryTiming, and story_film_length
 * turns it into no result. With totals_only the window lists stay empty and only the sums are
 * kept. The last functions gather the plan's input from the film settings and run the whole chain
 * for one length.
 */
#include "gui/views/map/cinema.hpp"

#include <algorithm>
#include <limits>
#include <map>
#include <string>

#include "gui/views/map/order.hpp"
#include "gui/views/map/playback/clocks.hpp"
#include "gui/views/map/playback/frames.hpp"

namespace corvane::ui {

namespace {

constexpr FilmTime kCinemaTick = std::chrono::milliseconds(120);

// a + b, flagging an overflow (the sum then saturates).
FilmTime cinema_add(FilmTime a, FilmTime b, bool& overflowed) {
  // The flag is only ever raised, so one flag can serve a whole chain of sums.
  std::int64_t r = 0;
  if (__builtin_add_overflow(a.count(), b.count(), &r)) {
    overflowed = true;
    return FilmTime::max();
  }
  return FilmTime{r};
}

StoryTimes cinema_add_times(const StoryTimes& a, const StoryTimes& b, bool& overflowed) {
  StoryTimes r;
  r.roll = cinema_add(a.roll, b.roll, overflowed);
  r.dwell = cinema_add(a.dwell, b.dwell, overflowed);
  r.approach = cinema_add(a.approach, b.approach, overflowed);
  r.fade = cinema_add(a.fade, b.fade, overflowed);
  r.beat = cinema_add(a.beat, b.beat, overflowed);
  // An overflowing stop count wraps instead of saturating, but it raises the same flag.
  if (__builtin_add_overflow(a.stops, b.stops, &r.stops)) overflowed = true;
  return r;
}

// The months must be in ascending order. The result is also the index of the first step after `m`,
// which lets callers use it as either bound of a half-open range: {5, 8, 8, 12} with 8 gives 3.
std::size_t cinema_count_le(const std::vector<std::int32_t>& months, std::int32_t m) {
  return static_cast<std::size_t>(std::upper_bound(months.begin(), months.end(), m) - months.begin());
}

// min(roll, max(n − 1, 0) × 0.12 s) when only n of the frames lie after
// the month, the frames having begun.
FilmTime cinema_partial_roll(FilmTime roll, const std::vector<std::int32_t>& frames, std::int32_t after_month) {
  if (frames.empty()) return roll;
  const auto n = static_cast<std::int64_t>(
      std::count_if(frames.begin(), frames.end(), [&](std::int32_t f) { return f > after_month; }));
  // With all frames still ahead the roll has not begun and keeps its full length. Of frames {3, 4,
  // 5, 6}, two lie after month 4, which caps the roll at 120 ms; after month 5 only one is left
  // and the roll is zero.
  if (static_cast<std::size_t>(n) >= frames.size()) return roll;
  return std::min(roll, kCinemaTick * std::max<std::int64_t>(n - 1, 0));
}

}  // namespace

StoryTiming append_timing(StoryTiming a, const StoryTiming& b) {
  StoryTiming r;
  r.overflowed = a.overflowed || b.overflowed;
  // Once either side has windows, a side that has none but does have an approach is entered as a
  // single window, so its arrival is not lost from the list. When both are empty the result stays
  // empty, which keeps totals-only sums free of windows. The order is a's windows, then b's.
  if (!a.windows.empty() || !b.windows.empty()) {
    if (a.windows.empty() && a.times.approach.count() != 0) r.windows.emplace_back(a.times.approach, a.times.fade);
    else r.windows = std::move(a.windows);
    if (b.windows.empty() && b.times.approach.count() != 0) r.windows.emplace_back(b.times.approach, b.times.fade);
    else r.windows.insert(r.windows.end(), b.windows.begin(), b.windows.end());
  }
  r.times = cinema_add_times(a.times, b.times, r.overflowed);
  return r;
}

std::optional<FilmTime> story_film_length(const StoryTiming& timing) {
  bool overflowed = timing.overflowed;
  const StoryTimes& t = timing.times;
  // The fade is not counted in the length.
  const FilmTime len = cinema_add(cinema_add(cinema_add(t.roll, t.dwell, overflowed), t.approach, overflowed), t.beat,
                                  overflowed);
  if (overflowed) return std::nullopt;
  return len;
}

StoryTiming tail_timing(const StoryPlan& plan, std::int32_t after_month, bool totals_only) {
  StoryTiming base;
  base.times = plan.tail;
  if (!totals_only) base.windows.emplace_back(plan.tail.approach, plan.tail.fade);
  const LegacyTick* chosen = nullptr;
  FilmTime chosen_sum{0};
  bool overflowed = false;
  for (const LegacyTick& tick : plan.legacy_ticks) {
    // Ticks up to and including the month are over. Of the rest only the one with the longest
    // summed approach is added, and a tie goes to the later one: sums of 2, 3 and 3 seconds choose
    // the third.
    if (tick.month <= after_month) continue;
    FilmTime sum{0};
    for (const FadeWindow& w : tick.windows) sum = cinema_add(sum, w.first, overflowed);
    if (!chosen || sum >= chosen_sum) {
      chosen = &tick;
      chosen_sum = sum;
    }
  }
  if (!chosen) return base;
  StoryTiming piece;
  piece.overflowed = overflowed;
  for (const FadeWindow& w : chosen->windows) {
    piece.times.approach = cinema_add(piece.times.approach, w.first, piece.overflowed);
    piece.times.fade = cinema_add(piece.times.fade, w.second, piece.overflowed);
  }
  // The chosen tick counts as one stop with a fixed beat of its own, on top of the tail's times.
  piece.times.beat = std::chrono::milliseconds(60);
  piece.times.stops = 1;
  if (!totals_only) piece.windows = chosen->windows;
  return append_timing(std::move(base), piece);
}

// Merges the steps from `first` up to but not including `end` into one stop. Times are summed per
// key over the whole range, and the key with the longest arrival plus dwell sets the stop's
// length; the other keys do not add to it.
StoryTiming range_timing(const StoryPlan& plan, std::size_t first, std::size_t end, bool totals_only) {
  StoryTiming out;
  if (first >= plan.steps.size()) return out;
  end = std::min(end, plan.steps.size());
  struct Sums {
    FilmTime arrival{0}, dwell{0}, fade{0};
  };
  std::map<std::string, Sums> by_key;
  std::vector<std::vector<StopTiming>> collected;
  for (std::size_t i = first; i < end; ++i) {
    std::vector<StopTiming> entries;
    // A step without timings per key contributes its own times as a single entry.
    if (i < plan.step_timings.size()) entries = plan.step_timings[i];
    else
      entries.push_back({"", plan.steps[i].times.approach, plan.steps[i].times.dwell, plan.steps[i].times.fade});
    for (const StopTiming& e : entries) {
      Sums& s = by_key[e.key];
      s.arrival = cinema_add(s.arrival, e.arrival, out.overflowed);
      s.dwell = cinema_add(s.dwell, e.dwell, out.overflowed);
      s.fade = cinema_add(s.fade, e.fade, out.overflowed);
    }
    collected.push_back(std::move(entries));
  }
  const std::string* winner = nullptr;
  Sums best;
  FilmTime best_total{0};
  for (const auto& [key, s] : by_key) {
    const FilmTime total = cinema_add(s.arrival, s.dwell, out.overflowed);
    // The map runs in key order, so equal totals go to the last key. The pointer stays valid
    // because the map is not changed afterwards.
    if (!winner || total >= best_total) {
      winner = &key;
      best = s;
      best_total = total;
    }
  }
  // Only the flight to the first step counts, while the zoom-out is the longest of any step in the
  // range.
  const FilmTime flight = first < plan.step_flights.size() ? plan.step_flights[first] : FilmTime{0};
  FilmTime zoom_out{0};
  for (std::size_t i = first; i < end && i < plan.step_zoom_outs.size(); ++i)
    zoom_out = std::max(zoom_out, plan.step_zoom_outs[i]);
  const FilmTime excess = film_time_after(zoom_out, best.arrival);
  // Merged steps have no roll; compute_story_plan takes the roll of a single step from the step
  // itself.
  out.times.roll = FilmTime{0};
  out.times.dwell = film_time_after(best.dwell, excess);
  out.times.approach = cinema_add(cinema_add(best.arrival, flight, out.overflowed), excess, out.overflowed);
  out.times.fade = best.fade;
  out.times.beat = plan.steps[first].times.beat;
  out.times.stops = 1;
  if (!totals_only) {
    // The winner's windows come in step order, followed by the flight and the excess without a
    // fade. Their first parts thus add up to the approach set above, as long as nothing
    // overflowed.
    for (const std::vector<StopTiming>& entries : collected)
      for (const StopTiming& e : entries)
        if (winner && e.key == *winner) out.windows.emplace_back(e.arrival, e.fade);
    out.windows.emplace_back(flight, FilmTime{0});
    out.windows.emplace_back(excess, FilmTime{0});
  }
  return out;
}

StoryTiming compute_story_plan(const StoryPlan& plan, std::int32_t after_month, bool replay, std::int32_t replay_from,
                               std::int32_t group_months, bool totals_only) {
  StoryTiming r;
  if (replay) {
    // A replay covers the steps after `replay_from` up to and including `after_month`, as one
    // stop: with months {5, 8, 12}, from 5 to 8 is the step at index 1. The maximum keeps the
    // range from running backwards when `after_month` is the earlier one.
    const std::size_t lo = cinema_count_le(plan.step_months, replay_from);
    const std::size_t hi = std::max(cinema_count_le(plan.step_months, after_month), lo);
    r = range_timing(plan, lo, hi, totals_only);
  }
  // Below two months there is no grouping: each later step keeps its own times, and a roll already
  // begun is shortened to the frames left.
  if (group_months < 2) {
    StoryTiming s = tail_timing(plan, after_month, totals_only);
    s.times.roll = cinema_partial_roll(s.times.roll, plan.tail_frames, after_month);
    StoryTiming acc = append_timing(std::move(s), r);
    for (std::size_t i = 0; i < plan.steps.size(); ++i) {
      const StoryStep& step = plan.steps[i];
      if (step.month <= after_month) continue;
      StoryTiming piece;
      piece.times = step.times;
      if (i < plan.step_frames.size())
        piece.times.roll = cinema_partial_roll(step.times.roll, plan.step_frames[i], after_month);
      // Only the windows are taken from range_timing here; its totals would replace the step's own
      // roll and stops.
      if (!totals_only) piece.windows = range_timing(plan, i, i + 1, false).windows;
      acc = append_timing(std::move(acc), piece);
    }
    return acc;
  }
  StoryTiming s = tail_timing(plan, after_month, totals_only);
  s.times.roll = FilmTime{0};
  StoryTiming acc = append_timing(std::move(s), r);
  std::int32_t cur = after_month;
  while (true) {
    // Each round merges the steps after `cur` up to and including the next key month. With months
    // {3, 4, 9}, going from 0 to 4 joins the first two. The loop ends only if next_key_month
    // returns a month later than `cur` or none.
    const std::optional<std::int32_t> next =
        next_key_month(plan.step_months, cur, std::numeric_limits<std::int32_t>::max(), group_months,
                       plan.has_legacy_hold, plan.legacy_start_month);
    if (!next) break;
    acc = append_timing(std::move(acc), range_timing(plan, cinema_count_le(plan.step_months, cur),
                                                     cinema_count_le(plan.step_months, *next), totals_only));
    cur = *next;
  }
  return acc;
}

StorySwitches story_switches_from_view(const MapFilmSettings& film, const FilmFit& pace, float zoom,
                                       std::size_t key_stop_count) {
  const bool unlimited = std::holds_alternative<film::Unlimited>(film.film_length);
  StorySwitches sw;
  sw.pacing = PacingSlot::no_map();
  sw.pace = pace;
  // Reading along needs captions and either an unlimited film or an express one that has key stops
  // and does not tell the whole story.
  if (film.read_along && film.captions &&
      (unlimited || (!film.whole_story && film.express && film.key_stops && key_stop_count != 0))) {
    sw.read_along = 1;
    sw.reading_tempo = film.reading_tempo;
  }
  // 3 marks a title card that is not a riddle.
  sw.riddle_kind = film.title_card == TitleCard::Riddle ? static_cast<std::uint8_t>(film.riddle_hint) : 3;
  // The chosen speed applies only to an unlimited film, where 0 is raised to 1; other lengths use
  // 1.
  sw.speed = unlimited ? std::max<std::uint8_t>(film.speed, 1) : 1;
  sw.zoom = zoom;
  sw.trails = film.trails;
  sw.whole_story = film.whole_story;
  sw.labels = film.labels;
  sw.dot_labels = film.dot_labels;
  sw.captions = film.captions;
  sw.caption_notes = film.caption_notes;
  sw.key_stops = film.key_stops;
  return sw;
}

std::optional<StoryPlanInput> map_playback_plan_input(const MapFilmSettings& film, const MapLayoutRequest& options,
                                                      const std::optional<std::string>& focus,
                                                      const std::shared_ptr<const MapGeometry>& geometry,
                                                      const MapLayout* layout, const MapCamera& camera,
                                                      const FilmFit& pace, bool stepped) {
  if (!layout || !geometry) return std::nullopt;
  StoryPlanInput in;
  in.camera = camera;
  in.geometry = geometry;
  in.options = options;
  in.focus = focus;
  in.end_month = month_number(layout->max_year, 12);
  in.switches = story_switches_from_view(film, pace, camera.zoom, layout->root_key_stops);
  in.descendants = film_descendants(film, options.journey_generations);
  in.hold = film_legacy_hold(film, options.journey_generations);
  // 0 is off, 1 automatic and 2 timed; the seconds are filled in only for a timed part.
  in.legacy_mode = std::holds_alternative<legacy::Off>(film.legacy_length)    ? 0
                   : std::holds_alternative<legacy::Auto>(film.legacy_length) ? 1
                                                                              : 2;
  if (const auto* timed = std::get_if<legacy::Seconds>(&film.legacy_length)) in.legacy_seconds = timed->v0;
  in.stepped = stepped;
  in.placement = film.follow_target == FollowTarget::Clear ? 1 : film.follow_target == FollowTarget::Whole ? 2 : 0;
  return in;
}

StoryPlan compute_film_plan(StoryPlanInput input) { return build_story_plan_from_input(input); }

std::optional<FilmTime> film_length_job(StoryPlanInput input) {
  const StoryPlan plan = build_story_plan_from_input(input);
  // The lowest possible month puts the steps ahead of it, so the length covers the film from its
  // start. Steps are taken singly, without replay, and windows are skipped because only the sum is
  // needed.
  const StoryTiming timing = compute_story_plan(plan, std::numeric_limits<std::int32_t>::min(), false, 0, 1, true);
  return story_film_length(timing);
}

}  // namespace corvane::ui
