/*
 * Turns place queries into search texts and form parameters, paces requests to a host, and reads
 * the JSON that the search services answer with. The readers parse without exceptions and check
 * the type of a member before using it, so malformed input yields an empty result. Two coordinate
 * formats are handled: strings in the search hits and numbers in GeoJSON features. Pacing state
 * lives in one process-wide map, so separately built throttles for the same host share it. The
 * last functions pick the place texts still lacking a position and pull string members out of an
 * object.
 */
#include "places/web_geocode.hpp"

#include <charconv>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <nlohmann/json.hpp>

#include "model/place_name_key.hpp"
#include "places/place_texts.hpp"
#include "text.hpp"

namespace corvane {

namespace {

using json = nlohmann::json;

// Unreadable JSON counts as a value that is no object.
json parse_or_null(std::string_view text) {
  // With exceptions switched off, a syntax error gives a discarded value, for which is_object and
  // is_array are both false, so callers need no try block.
  return json::parse(text.begin(), text.end(), nullptr, false);
}

// Reads a string member as a number and accepts it only when the whole text is consumed: "52.1 N"
// gives nothing. from_chars knows no leading plus, so "+52.1" loses it first, while "+-5" and a
// lone "+" keep theirs and fail. Callers still have to check the range.
std::optional<double> coordinate_text(const json& hit, const char* key) {
  auto it = hit.find(key);
  if (it == hit.end() || !it->is_string()) return std::nullopt;
  std::string_view t = it->get_ref<const std::string&>();
  if (t.starts_with('+') && t.size() > 1 && t[1] != '-') t.remove_prefix(1);
  double v = 0;
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v, std::chars_format::general);
  if (t.empty() || ec != std::errc() || end != t.data() + t.size()) return std::nullopt;
  return v;
}

// The two halves are independent: a missing or non-string "state" leaves the first empty without
// affecting "country".
std::pair<std::optional<std::string>, std::optional<std::string>> region_country(const json& hit) {
  std::pair<std::optional<std::string>, std::optional<std::string>> out;
  if (!hit.is_object()) return out;
  auto address = hit.find("address");
  if (address == hit.end() || !address->is_object()) return out;
  if (auto s = address->find("state"); s != address->end() && s->is_string()) out.first = s->get<std::string>();
  if (auto c = address->find("country"); c != address->end() && c->is_string()) out.second = c->get<std::string>();
  return out;
}

// Only the coordinates decide whether a hit counts; a missing label, region or country does not
// reject it.
std::optional<PlaceCandidate> candidate_of(const json& hit) {
  if (!hit.is_object()) return std::nullopt;
  auto lat = coordinate_text(hit, "lat");
  auto lon = coordinate_text(hit, "lon");
  if (!lat || !lon || !coord_is_valid(*lat, *lon)) return std::nullopt;
  PlaceCandidate c;
  c.lat = *lat;
  c.lon = *lon;
  auto label = hit.find("display_name");
  c.label = label != hit.end() && label->is_string() ? label->get<std::string>() : std::string("?");
  std::tie(c.region, c.country) = region_country(hit);
  return c;
}

class SystemClock final : public GeocodeClock {
 public:
  time_point now() override { return std::chrono::steady_clock::now(); }
  void sleep_for(std::chrono::nanoseconds d) override { std::this_thread::sleep_for(d); }
};

// The process-wide pace of each host: when its last request was released.
struct HostPace {
  // Held through the wait in wait_turn, not just while last_request is touched.
  std::mutex lock;
  // Empty until the first request to the host, which is how wait_turn knows not to wait.
  std::optional<GeocodeClock::time_point> last_request;
};

// The map's lock covers only finding or creating the entry, so a caller sleeping for one host does
// not hold up another host. Entries are never removed, and hosts are matched by their exact text.
std::shared_ptr<HostPace> pace_of(const std::string& host) {
  static std::mutex geocode_hosts_lock;
  static std::map<std::string, std::shared_ptr<HostPace>> hosts;
  std::lock_guard guard(geocode_hosts_lock);
  auto& slot = hosts[host];
  if (!slot) slot = std::make_shared<HostPace>();
  return slot;
}

}  // namespace

std::string build_geocode_query(const PlaceQuery& query) {
  std::string out(text::trim(query.name));
  // Blank levels are skipped together with their separator: name "Lipno", region " " and country
  // "Polska" give "Lipno, Polska".
  for (const auto& level : {query.hierarchy.region, query.hierarchy.country}) {
    if (!level) continue;
    std::string_view t = text::trim(*level);
    if (t.empty()) continue;
    out += ", ";
    out += t;
  }
  return out;
}

std::string form_encode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    // Works on bytes, not characters. The unsigned value keeps bytes above 127 in two hex digits,
    // so the UTF-8 letter "ó" becomes "%C3%B3".
    auto c = static_cast<unsigned char>(ch);
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
                 c == '_' || c == '*';
    if (plain)
      out.push_back(ch);
    else if (c == ' ')
      out.push_back('+');
    else
      fmt::format_to(std::back_inserter(out), "%{:02X}", c);
  }
  return out;
}

std::string build_geocode_form(const PlaceQuery& query, std::string_view accept_language) {
  // The search text is encoded after it is joined, so its ", " separators travel as "%2C+".
  return "q=" + form_encode(build_geocode_query(query)) + "&accept-language=" + form_encode(accept_language);
}

std::shared_ptr<GeocodeClock> system_geocode_clock() {
  static auto clock = std::make_shared<SystemClock>();
  return clock;
}

GeocodeThrottle::GeocodeThrottle(std::string accept_language, std::string host, std::shared_ptr<GeocodeClock> clock)
    : accept_language_(text::is_blank(accept_language) ? std::string("pl") : std::move(accept_language)),
      host_(std::move(host)),
      clock_(clock ? std::move(clock) : system_geocode_clock()) {}

// Reserves the next turn for the host. The lock is held from reading the last release until the
// new one is stored, so two callers can't both see the same old time and go out together.
void GeocodeThrottle::wait_turn() {
  auto pace = pace_of(host_);
  // Sleeping under the host's lock releases concurrent callers one by one.
  std::lock_guard guard(pace->lock);
  if (pace->last_request) {
    auto elapsed = clock_->now() - *pace->last_request;
    // A clock reading earlier than the stored time counts as no time passed, which caps the sleep
    // at one interval.
    if (elapsed < decltype(elapsed)::zero()) elapsed = decltype(elapsed)::zero();
    // With 400 ms gone since the last release, this sleeps the remaining 700 ms.
    if (elapsed < kInterval) clock_->sleep_for(kInterval - elapsed);
  }
  // Read again after the sleep, so the next interval runs from the actual release and not from the
  // moment the caller arrived.
  pace->last_request = clock_->now();
}

std::optional<PlaceCandidate> parse_web_geocode_hit(std::string_view hit_json) {
  return candidate_of(parse_or_null(hit_json));
}

std::vector<PlaceCandidate> parse_web_geocode_answer(std::string_view answer_json) {
  std::vector<PlaceCandidate> out;
  json answer = parse_or_null(answer_json);
  if (!answer.is_array()) return out;
  // An unusable hit is passed over and the rest are still read, unlike in read_search_first_hit.
  for (const auto& hit : answer)
    if (auto c = candidate_of(hit)) out.push_back(std::move(*c));
  return out;
}

std::pair<std::optional<std::string>, std::optional<std::string>> geocode_result_region_country(
    std::string_view hit_json) {
  return region_country(parse_or_null(hit_json));
}

std::optional<PlaceCoord> read_search_first_hit(std::string_view answer_json) {
  json answer = parse_or_null(answer_json);
  // The emptiness check has to come first: indexing a non-const empty array would add a null
  // element to it.
  if (!answer.is_array() || answer.empty() || !answer[0].is_object()) return std::nullopt;
  const json& hit = answer[0];
  auto lat = coordinate_text(hit, "lat");
  auto lon = coordinate_text(hit, "lon");
  if (!lat || !lon || !coord_is_valid(*lat, *lon)) return std::nullopt;
  PlaceCoord coord;
  coord.lat = *lat;
  coord.lon = *lon;
  coord.source = CoordSource::Online;
  if (auto label = hit.find("display_name"); label != hit.end() && label->is_string())
    coord.display_name = label->get<std::string>();
  std::tie(coord.region, coord.country) = region_country(hit);
  return coord;
}

std::optional<PlaceCoord> read_photon_first_feature(std::string_view answer_json) {
  json answer = parse_or_null(answer_json);
  if (!answer.is_object()) return std::nullopt;
  auto features = answer.find("features");
  if (features == answer.end() || !features->is_array() || features->empty()) return std::nullopt;
  const json& feature = (*features)[0];
  if (!feature.is_object()) return std::nullopt;
  auto geometry = feature.find("geometry");
  if (geometry == feature.end() || !geometry->is_object()) return std::nullopt;
  auto point = geometry->find("coordinates");
  // Further numbers after the first two, such as an altitude, are accepted and ignored.
  if (point == geometry->end() || !point->is_array() || point->size() < 2) return std::nullopt;
  const json& lon = (*point)[0];
  const json& lat = (*point)[1];
  // Numbers written as strings are refused here, the opposite of the search hits, where only
  // strings count.
  if (!lon.is_number() || !lat.is_number()) return std::nullopt;
  PlaceCoord coord;
  coord.lon = lon.get<double>();
  coord.lat = lat.get<double>();
  if (!coord_is_valid(coord.lat, coord.lon)) return std::nullopt;
  coord.source = CoordSource::Online;
  if (auto properties = feature.find("properties"); properties != feature.end() && properties->is_object()) {
    std::vector<std::string> parts;
    for (const char* key : {"name", "state", "country"})
      if (auto it = properties->find(key); it != properties->end() && it->is_string())
        parts.push_back(it->get<std::string>());
    // Missing parts leave no gap: a name and a country without a state give "name, country".
    if (!parts.empty()) coord.display_name = fmt::format("{}", fmt::join(parts, ", "));
  }
  return coord;
}

std::vector<std::string> places_needing_geocoding(const FamilyTree& tree, const Gazetteer& index) {
  std::vector<std::string> kept;
  std::set<std::string> kept_keys;
  for (std::string& text : distinct_place_texts(tree)) {
    if (index.resolve_text_to_id(text)) continue;
    if (index.resolve_text(text).kind != PlaceResolution::Kind::None) continue;
    // Runs only for texts the index could not place, so a resolved spelling does not use up the
    // key. Of several unresolved spellings with one key, the first is kept.
    if (!kept_keys.insert(place_name_key(text)).second) continue;
    kept.push_back(std::move(text));
  }
  return kept;
}

std::vector<std::string> json_string_values(const std::vector<std::string_view>& names,
                                            std::optional<std::string_view> value_json) {
  std::vector<std::string> out;
  if (!value_json) return out;
  json value = parse_or_null(*value_json);
  if (!value.is_object()) return out;
  // A name listed twice yields its value twice; members that are missing or not strings leave no
  // placeholder, so positions in the result need not match those in names.
  for (auto name : names)
    if (auto it = value.find(name); it != value.end() && it->is_string()) out.push_back(it->get<std::string>());
  return out;
}

}  // namespace corvane
