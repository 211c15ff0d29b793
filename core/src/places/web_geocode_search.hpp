#pragma once
// The web place search the review, the comparison and the places panel
// share: one request to the geocoding service, read into candidates, and
// when that gives nothing usable the same name looked up offline, each
// find marked "offline". Blocks on the network: run it off the GUI thread.
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "places/query.hpp"
#include "places/web_geocode.hpp"

namespace corvane {

inline constexpr std::string_view kDefaultGeocodeService = "https://nominatim.openstreetmap.org";
inline constexpr std::string_view kDefaultPhotonService = "https://photon.komoot.io";

struct WebGeocodeOptions {
  // The service's base address; empty: web_geocode_service_address().
  std::string service;
  // The second service of an online look-up; empty: photon_service_address().
  std::string photon;
  // For the whole exchange.
  std::chrono::seconds timeout{15};
  std::size_t body_cap = 2u * 1024u * 1024u;
  // The maker's site for the User-Agent; empty in this product.
  std::string site_address;
  // The pacing clock; none: the system's.
  std::shared_ptr<GeocodeClock> clock;
  // The offline names; none: the installed pack, else the built-in towns.
  std::shared_ptr<const PlaceSource> offline;
  // Set when the run this look-up belongs to was stopped: no request is
  // sent after it is set.
  const std::atomic<bool>* stop = nullptr;
};

// CORVANE_NOMINATIM_URL when it is set and not blank, else the public
// service. The address's own rule (https, or http to this computer) is
// kept by the request.
std::string web_geocode_service_address();

// "{short name}/{version} (desktop family-tree app)", with "; +{site}"
// before the parenthesis closes when a site is given.
std::string web_geocode_user_agent(std::string_view site_address);

// "<service>/search?format=json&limit=10&addressdetails=1&accept-language=..."
// then city, state and country, or q when state and country are blank.
// A blank language is "pl".
std::string web_geocode_request_address(std::string_view service, std::string_view name, std::string_view state,
                                        std::string_view country, std::string_view language);

// CORVANE_PHOTON_URL when it is set and not blank, else the public service.
std::string photon_service_address();

// The host (with its port) of an address: what the requests are paced by.
std::string web_geocode_host(std::string_view address);

// The offline finds of a name under a state and country: at most the first
// ten of the ranking, a place within 0.01 degrees of an earlier find left out.
std::vector<PlaceCandidate> offline_geocode_hits(const PlaceSource& source, std::string_view name,
                                                 std::string_view state, std::string_view country);

// Never fails: every failure ends in the offline finds (possibly none).
std::vector<PlaceCandidate> web_geocode_search(std::string_view name, std::string_view state,
                                               std::string_view country, std::string_view language,
                                               const WebGeocodeOptions& options = {});

}  // namespace corvane

namespace corvane {

// "<service>/search?q=...&format=json&limit=1&addressdetails=1&accept-language=..."
// and "<photon>/api/?q=...&limit=1" for the search text of a query.
std::string online_search_address(std::string_view service, std::string_view query_text, std::string_view language);
std::string photon_search_address(std::string_view service, std::string_view query_text);

// One place of an online run: the first hit of the search service, else
// (after the job's requests are 1.1 s apart, and each host's own pace) the
// first feature of the second service; nothing more once `options.stop`
// is set (a stopped run sends no further request). Never fails: every failure, a
// coordinate off the globe included, ends in none. Blocks on the network.
std::optional<PlaceCoord> geocode_place_online(std::string_view language, const PlaceQuery& query,
                                               const WebGeocodeOptions& options = {});

}  // namespace corvane
