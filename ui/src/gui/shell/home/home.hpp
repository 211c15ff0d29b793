#pragma once
// The home screen: the rewrite notice, the first-steps page of an empty
// vault, or the dashboard.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "gui/app/today.hpp"
#include "gui/kit/text_helpers.hpp"
#include "gui/app/message.hpp"
#include "tk/element.hpp"

namespace corvane {
struct FamilyTree;
}

namespace corvane::ui {

struct App;
class ProductProfile;
struct VaultDashboard;

// A person as the home screen names them: id and display name.
using NamedPerson = std::pair<std::string, std::string>;

// The leading figures of the vault's dashboard.
struct DashboardSummary {
  std::optional<NamedPerson> root;
  std::uint64_t person_count = 0;
  std::uint64_t family_count = 0;
  std::optional<std::pair<std::int32_t, std::int32_t>> year_span;
  bool first_steps = false;  // the vault holds no person yet
};

// The root-person picker while it is open: the text typed and its hits.
struct RootPicker {
  std::string query;
  std::vector<PersonHit> hits;  // at most 50, in row order
};

// Everything the home screen draws, taken from the App for one redraw.
struct HomeInputs {
  DashboardSummary summary;
  std::optional<NamedPerson> last_viewed;
  std::optional<RootPicker> picker;
  const FamilyTree* tree = nullptr;            // handed to the anniversary rows
  const VaultDashboard* dashboard = nullptr;   // the anniversary calendar
  std::optional<std::string> first_steps_source;
  float count_up = 1;  // 0..1, the figures' share shown
  bool dark = false;
  bool reduced = false;  // an invented world: no years, no church feasts
  bool church_feasts = true;
  // The running rewrite pass's stage byte (9 until it reports one), or none.
  std::optional<std::uint8_t> rewrite;
  CivilDate today;  // the local calendar date
};

// Without an open vault the inputs are empty (and the screen is the dashboard
// of nobody); the root view shows home only with a vault.
HomeInputs home_inputs_of(const App& app);

tk::Element home_view(HomeInputs inputs, const ProductProfile& profile);

// What the dashboard draws only once a vault's people are in it, in its own
// fonts and characters: a person's tile and an anniversary group under a
// feast's star. Laid out ahead beside the home of no data (it is never
// shown), so that the first frame of a vault finds those fonts loaded.
tk::Element home_data_sample(const ProductProfile& profile);

// The figures as they count up: round(c × p) in single precision, half away
// from zero, saturated; years at or above 0 likewise within 32 bits, a
// not-a-number result 0; negative years unchanged.
std::uint64_t count_up_value(std::uint64_t count, float progress);
std::int32_t count_up_year(std::int32_t year, float progress);

// The statistics row: people, families and, with a span, "first–last".
tk::Element home_stats_row(const DashboardSummary& summary, float progress);

// The root slot and the last-viewed slot, or the open picker.
tk::Element home_root_section(const std::optional<NamedPerson>& root, const std::optional<NamedPerson>& last_viewed,
                              const std::optional<RootPicker>& picker);
tk::Element root_person_picker(const RootPicker& picker);

}  // namespace corvane::ui
