/*
 * Builds the query for the version service, sends it through http_get and reduces the answer to a
 * trimmed version text, an empty optional or an error text. The address is put together from the
 * service base, the installed identity, the OS name and the suffix of the ask, so the ask changes
 * the query and not how the answer is read. Comparing versions is a separate step: the fetch
 * returns the text as served, and version_is_newer is left to the caller.
 */
#include "net/update_check.hpp"

#include <cstdlib>
#include <tuple>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "app_identity.hpp"
#include "net/http_get.hpp"
#include "platform/build_info.hpp"
#include "text.hpp"
#include "vault/version_text.hpp"

namespace corvane {

namespace {

// The reserved .invalid domain never resolves: until a service runs, an
// unconfigured check fails quietly instead of reaching a stranger's host.
constexpr std::string_view kDefaultUpdateServiceBase = "https://updates.corvane.invalid";
constexpr std::size_t kAnswerBodyCap = 64 * 1024;
constexpr std::size_t kShownBodyChars = 200;

}  // namespace

std::string_view update_ask_query_suffix(UpdateAsk ask) {
  switch (ask) {
    case UpdateAsk::Check: return "";
    case UpdateAsk::FirstCheck: return "&event=first";
    case UpdateAsk::TurnedOff: return "&event=off";
    case UpdateAsk::TurnedOn: return "&event=on";
  }
  return "";
}

std::string update_service_base() {
  // Taken as it stands, so the variable must be given without a final "/": the path is appended
  // with its own.
  if (const char* over = std::getenv("CORVANE_UPDATE_URL"); over && *over) return over;
  return std::string(kDefaultUpdateServiceBase);
}

bool version_is_newer(std::string_view a, std::string_view b) {
  const auto x = parse_version_text(a);
  const auto y = parse_version_text(b);
  // One unreadable text makes both orders false, so false for (a, b) does not prove that `b` is at
  // least as new.
  if (!x || !y) return false;
  // A release (true) outranks a pre-release at equal numbers; pre-release
  // texts only differ between two pre-releases.
  return std::tie(x->major, x->minor, x->patch, x->is_release, x->pre_release) >
         std::tie(y->major, y->minor, y->patch, y->is_release, y->pre_release);
}

std::expected<std::optional<std::string>, std::string> fetch_latest_version(UpdateAsk ask) {
  const AppIdentity& identity = app_identity();
  const std::string address = fmt::format("{}/api/version?v={}&os={}{}", update_service_base(), identity.version,
                                          platform::build_os_name(), update_ask_query_suffix(ask));
  auto body = http_get(address, HttpGetOptions{.timeout = std::chrono::seconds(10),
                                               .body_cap = kAnswerBodyCap,
                                               .too_big_message = fmt::format("{}: response larger than {} bytes",
                                                                              address, kAnswerBodyCap),
                                               .user_agent = fmt::format("{}/{}", identity.short_name,
                                                                         identity.version)});
  if (!body) return std::unexpected(std::move(body.error().message));
  auto decoded = text::decode_utf8(*body);
  if (!decoded) return std::unexpected(std::move(decoded.error().message));

  // With exceptions off, broken JSON gives a discarded value whose is_object() is false, so it
  // ends at the last return, as an array does.
  const auto answer = nlohmann::json::parse(*decoded, nullptr, /*allow_exceptions=*/false);
  if (answer.is_object()) {
    if (auto member = answer.find("version"); member != answer.end() && member->is_string()) {
      const std::string_view version = text::trim(member->get_ref<const std::string&>());
      if (version.empty()) return std::optional<std::string>();
      // Copied, because the view points into `answer`, which ends with this call.
      return std::optional<std::string>(std::string(version));
    }
  }
  return std::unexpected(std::string(text::take_chars(*decoded, kShownBodyChars)));
}

}  // namespace corvane
