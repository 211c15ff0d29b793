// The timeline's markers, lane order and layout over small graphs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/state/back_references.hpp"
#include "gui/views/timeline/layout.hpp"
#include "views/tree/tree_fixture.hpp"

namespace corvane::ui {
namespace {

using testing::TreeBuilder;

// The date goes in as raw text, so reading a year from it is left to the code under test. An empty
// place leaves the event with no place at all rather than a blank one.
Event timeline_event(EventKind kind, std::optional<std::string> date, std::string place = {}) {
  Event e;
  e.kind = kind;
  e.date = std::move(date);
  if (!place.empty()) e.place = PlaceRef{std::nullopt, place};
  return e;
}

TEST(TimelineMarkers, HiddenGroupsAndUndatedEventsGiveNoMarker) {
  std::vector<EventMarker> markers;
  const std::set<EventBucket> none;
  // All three calls append to the same vector. Only "1900" yields a year; a missing date and the
  // unreadable "sometime" add nothing and raise no error.
  collect_event_marker(none, markers, timeline_event(EventKind::Census, "1900", "Lipowiec"));
  collect_event_marker(none, markers, timeline_event(EventKind::Census, std::nullopt));
  collect_event_marker(none, markers, timeline_event(EventKind::Census, "sometime"));
  ASSERT_EQ(markers.size(), 1u);
  EXPECT_EQ(markers[0], (EventMarker{1900, EventKind::Census, "Lipowiec"}));

  // Hiding the death group takes exactly its seven kinds.
  const std::set<EventBucket> deaths{EventBucket::Death};
  std::vector<EventKind> kept;
  // Walks the enum by number, which relies on Other being its last kind: one declared after it
  // would go untested here.
  for (int k = 0; k <= static_cast<int>(EventKind::Other); ++k) {
    std::vector<EventMarker> one;
    collect_event_marker(deaths, one, timeline_event(static_cast<EventKind>(k), "1800"));
    // Despite its name, the list gathers the kinds that gave no marker, that is, the hidden ones.
    // They arrive in enum order, so the expected list below depends on that order too.
    if (one.empty()) kept.push_back(static_cast<EventKind>(k));
  }
  EXPECT_EQ(kept, (std::vector<EventKind>{EventKind::Death, EventKind::Burial, EventKind::Cremation,
                                          EventKind::Exhumation, EventKind::Reburial, EventKind::Will,
                                          EventKind::Probate}));
  EXPECT_EQ(event_bucket_of(EventKind::Baptism), EventBucket::Birth);
  EXPECT_EQ(event_bucket_of(EventKind::Residence), EventBucket::Migration);
  EXPECT_EQ(event_bucket_of(EventKind::Divorce), EventBucket::Marriage);
  EXPECT_EQ(event_bucket_of(EventKind::Census), EventBucket::Other);
}

TEST(TimelineMarkers, SortsAreStable) {
  std::vector<EventMarker> markers{{1900, EventKind::Census, "a"}, {1850, EventKind::Birth, {}},
                                   {1900, EventKind::Residence, "b"}};
  // The year decides; the two markers of 1900 keep the order they were given in, "a" before "b".
  sort_event_markers(markers);
  EXPECT_EQ(markers[0].year, 1850);
  EXPECT_EQ(markers[1].place, "a");
  EXPECT_EQ(markers[2].place, "b");

  auto lane = [](std::string name, std::int32_t start, std::string id = {}) {
    Lane l;
    l.name = std::move(name);
    l.start = start;
    l.person_id = std::move(id);
    return l;
  };
  // The start year comes first, so Z of 1700 leads in spite of its name. Within 1800 names decide,
  // a shorter name going before a longer one it begins: Anne, then Anneliese. The two Annas tie on
  // both and keep their input order, which puts the one marked "second" at index 3.
  std::vector<Lane> lanes{lane("B", 1800), lane("Anneliese", 1800), lane("Anne", 1800), lane("Ab", 1800),
                          lane("Anna", 1800), lane("Z", 1700), lane("Anna", 1800, "second")};
  sort_lanes(lanes);
  std::vector<std::string> names;
  for (const Lane& l : lanes) names.push_back(l.name);
  EXPECT_EQ(names, (std::vector<std::string>{"Z", "Ab", "Anna", "Anna", "Anne", "Anneliese", "B"}));
  EXPECT_EQ(lanes[3].person_id, "second");
}

TEST(TimelineLayout, LanesSpansAndLinkedEvents) {
  TreeBuilder b;
  b.person("@I1@", Sex::Male, "1850", "Jan").death = timeline_event(EventKind::Death, "1910");
  b.person("@I2@", Sex::Female, "1855", "Maria");
  b.person("@I3@", Sex::Male, "1880", "Piotr");
  b.person("@I4@", Sex::Male, std::nullopt, "Witness");  // no dates of his own
  b.person("@I5@", Sex::Male, std::nullopt, "Nobody");
  b.family("@F1@", "@I1@", "@I2@", {"@I3@"}, "1878");
  // The baptism is stored with @I3@ alone and merely names @I4@ as a participant, so the witness
  // can get it only through the linked index.
  Event baptism = timeline_event(EventKind::Baptism, "1880", "Lipowiec");
  baptism.participants = {"@I4@"};
  b.tree.persons["@I3@"].events.push_back(baptism);
  b.tree.persons["@I2@"].events.push_back(timeline_event(EventKind::Residence, "1930"));
  b.person("@R@", Sex::Male, "1700", "Research").research = true;
  // Worked out from the tree as it stands, so it has to come after the last event is added.
  const SharedEventIndex linked = shared_event_index(b.tree);

  const std::vector<EraBand> bands{{"world-1880", 1880, 1913}};
  const TimelineLayout all = compute_timeline_layout(b.tree, std::nullopt, {}, bands, linked);
  EXPECT_FALSE(all.focus_name);
  EXPECT_EQ(all.bands, bands);
  std::vector<std::string> ids;
  for (const Lane& l : all.lanes) ids.push_back(l.person_id);
  // @I3@ and @I4@ both start in 1880, and Piotr sorts before Witness. @I5@ has neither a date nor
  // a linked event and gets no lane; the research person gets none in spite of a birth year.
  EXPECT_EQ(ids, (std::vector<std::string>{"@I1@", "@I2@", "@I3@", "@I4@"}));
  // The range comes from the lanes shown: the research person's 1700 does not pull it back, and
  // Maria's residence of 1930 sets its end.
  EXPECT_EQ(all.min_year, 1850);
  EXPECT_EQ(all.max_year, 1930);
  const Lane& jan = all.lanes[0];
  EXPECT_EQ(jan.start, 1850);
  EXPECT_EQ(jan.end, 1910);
  // Birth, death, then the union's marriage, in year order.
  ASSERT_EQ(jan.events.size(), 3u);
  // Index 1 of 1850, 1878, 1910: the marriage is held by the family, yet lands between the
  // person's own birth and death.
  EXPECT_EQ(jan.events[1].kind, EventKind::Marriage);
  const Lane& maria = all.lanes[1];
  EXPECT_EQ(maria.end, 1930);  // no death: the last marker
  // The witness's lane gets the baptism he is named in.
  const Lane& witness = all.lanes[3];
  ASSERT_EQ(witness.events.size(), 1u);
  EXPECT_EQ(witness.events[0], (EventMarker{1880, EventKind::Baptism, "Lipowiec"}));
  EXPECT_EQ(witness.start, 1880);
  EXPECT_EQ(witness.end, 1880);

  // Hiding births keeps the lane's span from the birth year.
  const TimelineLayout no_births = compute_timeline_layout(b.tree, std::nullopt, {EventBucket::Birth}, {}, linked);
  // Baptism belongs to the birth group and goes with it. Piotr loses both his markers but keeps a
  // lane, since his birth year still gives him a span.
  EXPECT_EQ(no_births.lanes.size(), 3u);  // the witness had only the baptism
  EXPECT_EQ(no_births.lanes[0].start, 1850);
  // The marriage of 1878 and the death of 1910 remain.
  EXPECT_EQ(no_births.lanes[0].events.size(), 2u);

  // Around a focus: the descendants the focus reaches, partners included.
  const TimelineLayout around = compute_timeline_layout(b.tree, "@I1@", {}, {}, linked);
  EXPECT_EQ(around.focus_name, "Jan");
  // Jan, Maria and Piotr. The witness is tied to them by an event, not by family, and stays out.
  EXPECT_EQ(around.lanes.size(), 3u);
  // An id not in the tree gives a layout without a focus name, not a failure.
  EXPECT_FALSE(compute_timeline_layout(b.tree, "@I99@", {}, {}, linked).focus_name);
}

TEST(TimelineLayout, FarYearsStayExact) {
  TreeBuilder b;
  b.person("@I1@", Sex::Male, "9999", "Late");
  // With no birth, the lane rests on the death alone. Years before Christ come out negative, so
  // code using these years must not take them as unsigned.
  b.person("@I2@", Sex::Male, std::nullopt, "Early").death = timeline_event(EventKind::Death, "500 BC");
  const TimelineLayout l = compute_timeline_layout(b.tree, std::nullopt, {}, {}, {});
  ASSERT_EQ(l.lanes.size(), 2u);
  EXPECT_EQ(l.max_year, 9999);
  EXPECT_LT(l.min_year, 0);
}

}  // namespace
}  // namespace corvane::ui
