/*
 * Looks places up at web services and, for the interactive search, falls back to the place data on
 * this machine. One path settles on a single coordinate, asking a search service first and a
 * second service when that brings nothing usable. The other path returns a list of candidates to
 * choose from, and ranks local places when the web request fails or finds nothing. Both wait on a
 * GeocodeThrottle before sending and share one request helper for timeout, body cap and user
 * agent. The remaining functions build the request addresses and cut out the host that the
 * throttle paces by.
 */
#include "places/web_geocode_search.hpp"

#include <cmath>
#include <cstdlib>

#include <fmt/format.h>

#include "app_identity.hpp"
#include "i18n/locale.hpp"
#include "net/http_get.hpp"
#include "places/settle.hpp"
#include "text.hpp"

namespace corvane {

namespace {

// Limits the ranked candidates looked at, not the hits returned.
constexpr std::size_t kOfflineGeocodeHits = 10;
// In degrees, compared separately for latitude and longitude; for latitude it is about 1.1 km.
constexpr double kOfflineGeocodeNear = 0.01;

// A blank level becomes an absent one, so the query does not carry an empty text as if the user
// had given it.
std::optional<std::string> trimmed_level(std::string_view text) {
  std::string_view trimmed = text::trim(text);
  if (trimmed.empty()) return std::nullopt;
  return std::string(trimmed);
}

// Blank: the default; else the trimmed text.
std::string service_from_env(const char* name, std::string_view fallback) {
  // The environment is read at every call, and a variable that is set but blank counts as unset.
  if (const char* over = std::getenv(name); over && !text::is_blank(over)) return std::string(text::trim(over));
  return std::string(fallback);
}

// The callers append a path beginning with "/", so a base ending in slashes would otherwise give a
// doubled one.
std::string without_trailing_slashes(std::string_view base) {
  while (!base.empty() && base.back() == '/') base.remove_suffix(1);
  return std::string(base);
}

// The one request of every search, sent once the caller's throttle let it go.
Result<std::string> search_get(const std::string& address, const WebGeocodeOptions& options) {
  HttpGetOptions get;
  get.timeout = options.timeout;
  get.body_cap = options.body_cap;
  get.user_agent = web_geocode_user_agent(options.site_address);
  return http_get(address, get);
}

}  // namespace

std::string web_geocode_service_address() { return service_from_env("CORVANE_NOMINATIM_URL", kDefaultGeocodeService); }

std::string photon_service_address() { return service_from_env("CORVANE_PHOTON_URL", kDefaultPhotonService); }

std::string online_search_address(std::string_view service, std::string_view query_text, std::string_view language) {
  // One hit is enough because read_search_first_hit looks at no other; addressdetails brings the
  // "address" object that region and country are read from.
  return fmt::format("{}/search?q={}&format=json&limit=1&addressdetails=1&accept-language={}",
                     without_trailing_slashes(service), form_encode(query_text), form_encode(language));
}

std::string photon_search_address(std::string_view service, std::string_view query_text) {
  return fmt::format("{}/api/?q={}&limit=1", without_trailing_slashes(service), form_encode(query_text));
}

// Tries the two services in turn and returns the first usable coordinate. A failed request and an
// answer without a usable first hit are treated alike. The stop flag is read after the waits and
// before sending, so a request already under way is not cut short; a stopped job returns none, the
// same as a place not found.
std::optional<PlaceCoord> geocode_place_online(std::string_view language, const PlaceQuery& query,
                                               const WebGeocodeOptions& options) {
  const std::string service = options.service.empty() ? web_geocode_service_address() : options.service;
  const std::string photon = options.photon.empty() ? photon_service_address() : options.photon;
  // One clock serves both throttles and the spacing between them, so a test clock controls every
  // wait in this function.
  std::shared_ptr<GeocodeClock> clock = options.clock ? options.clock : system_geocode_clock();
  const std::string query_text = build_geocode_query(query);
  const auto stopped = [&] { return options.stop && options.stop->load(); };
  GeocodeThrottle first(std::string(language), web_geocode_host(service), clock);
  first.wait_turn();
  if (stopped()) return std::nullopt;
  const auto first_sent = clock->now();
  auto answer = search_get(online_search_address(service, query_text, first.accept_language()), options);
  if (answer)
    if (auto coord = read_search_first_hit(*answer)) return coord;
  // The job's own spacing, whatever host the second service is on.
  const auto since = clock->now() - first_sent;
  // Counted from when the first request was sent, so its own duration is part of the interval: an
  // answer after 300 ms leaves 800 ms to sleep, and one after two seconds leaves none.
  if (since < GeocodeThrottle::kInterval) clock->sleep_for(GeocodeThrottle::kInterval - since);
  if (stopped()) return std::nullopt;
  GeocodeThrottle second(std::string(language), web_geocode_host(photon), clock);
  // The spacing above knows only this job; this wait also respects requests other tasks have sent
  // to the second host.
  second.wait_turn();
  if (stopped()) return std::nullopt;
  answer = search_get(photon_search_address(photon, query_text), options);
  if (!answer) return std::nullopt;
  return read_photon_first_feature(*answer);
}

std::string web_geocode_user_agent(std::string_view site_address) {
  const AppIdentity& identity = app_identity();
  if (site_address.empty())
    return fmt::format("{}/{} (desktop family-tree app)", identity.short_name, identity.version);
  return fmt::format("{}/{} (desktop family-tree app; +{})", identity.short_name, identity.version, site_address);
}

// Uses a free-text search when only the name is known and separate fields once a state or country
// is given; "q" and the separate fields are never combined. Name "Lipno" with a blank state and
// country "Polska" ends in "&city=Lipno&country=Polska".
std::string web_geocode_request_address(std::string_view service, std::string_view name, std::string_view state,
                                        std::string_view country, std::string_view language) {
  std::string base(service);
  while (!base.empty() && base.back() == '/') base.pop_back();
  // The same default as the throttle's, for callers that pass a language straight in.
  const std::string lang = text::is_blank(language) ? std::string("pl") : std::string(language);
  std::string address = fmt::format("{}/search?format=json&limit=10&addressdetails=1&accept-language={}", base,
                                    form_encode(lang));
  const std::string_view n = text::trim(name);
  const std::string_view s = text::trim(state);
  const std::string_view c = text::trim(country);
  if (s.empty() && c.empty()) {
    address += "&q=" + form_encode(n);
    return address;
  }
  address += "&city=" + form_encode(n);
  if (!s.empty()) address += "&state=" + form_encode(s);
  if (!c.empty()) address += "&country=" + form_encode(c);
  return address;
}

// Takes what stands between "://" and the next "/", "?" or "#", or from the start when there is no
// scheme. A port stays part of the result, so two ports of one machine are paced separately.
// Letter case is kept as well.
std::string web_geocode_host(std::string_view address) {
  std::size_t start = address.find("://");
  start = start == std::string_view::npos ? 0 : start + 3;
  std::size_t end = address.find_first_of("/?#", start);
  return std::string(address.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
}

// Ranks local places under the given state and country and turns the best into candidates. Places
// that contradict a given level are already dropped by the ranking, so the list can be empty even
// though the name was found.
std::vector<PlaceCandidate> offline_geocode_hits(const PlaceSource& source, std::string_view name,
                                                 std::string_view state, std::string_view country) {
  PlaceQuery query;
  query.name = std::string(text::trim(name));
  query.hierarchy.region = trimmed_level(state);
  query.hierarchy.country = trimmed_level(country);
  const std::vector<PackPlace> found = search_place_candidates(source, query.name);
  // A pack without country names can't supply the level names, so the built-in table stands in for
  // it.
  const AdminNameTable& names =
      source.pack && !source.pack->admin.countries.empty() ? source.pack->admin : builtin_admin_names();
  // The ranked entries point into found, which therefore has to stay alive and unchanged until the
  // loop ends.
  const std::vector<RankedCandidate> ranked = rank_pack_candidates(found, query, names);
  const std::string offline = lookup_text("map.offline_hit");
  std::vector<PlaceCandidate> hits;
  // Skipped neighbours use up places under the limit: if three of the first ten lie near earlier
  // hits, seven are returned and the eleventh is not tried.
  for (std::size_t i = 0; i < ranked.size() && i < kOfflineGeocodeHits; ++i) {
    const PackPlace& place = *ranked[i].place;
    bool near_earlier = false;
    // Compares with the hits kept so far, so the better-ranked of two neighbours stays. A place
    // near only a skipped one is kept: at latitudes 50.000, 50.008 and 50.016 on one longitude,
    // the first and third remain.
    for (const PlaceCandidate& hit : hits)
      if (std::abs(hit.lat - place.lat) < kOfflineGeocodeNear && std::abs(hit.lon - place.lon) < kOfflineGeocodeNear)
        near_earlier = true;
    if (near_earlier) continue;
    PlaceCandidate hit;
    hit.label = place.admin1.empty()
                    ? fmt::format("{} — {} ({})", place.name, place.country, offline)
                    : fmt::format("{} — {} · {} ({})", place.name, place.country, place.admin1, offline);
    hit.lat = place.lat;
    hit.lon = place.lon;
    hits.push_back(std::move(hit));
  }
  return hits;
}

// Sends at most one web request. An answer that can't be read or holds no usable hit leads to the
// local data just as a failed request does, so the caller isn't told which source was used except
// by the offline mark in the labels.
std::vector<PlaceCandidate> web_geocode_search(std::string_view name, std::string_view state,
                                               std::string_view country, std::string_view language,
                                               const WebGeocodeOptions& options) {
  const std::string service = options.service.empty() ? web_geocode_service_address() : options.service;
  // Paced per host across the process: searches started together go one by one.
  GeocodeThrottle throttle(std::string(language), web_geocode_host(service), options.clock);
  throttle.wait_turn();
  // The language comes from the throttle, where a blank one has already been replaced by the
  // default.
  auto body = search_get(web_geocode_request_address(service, name, state, country, throttle.accept_language()), options);
  if (body) {
    std::vector<PlaceCandidate> hits = parse_web_geocode_answer(*body);
    if (!hits.empty()) return hits;
  }
  // A source given in the options takes precedence over the installed one.
  if (options.offline) return offline_geocode_hits(*options.offline, name, state, country);
  return offline_geocode_hits(PlaceSource::installed(), name, state, country);
}

}  // namespace corvane
