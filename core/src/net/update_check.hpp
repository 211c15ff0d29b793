#pragma once
// Asking the maker's version service which release is current, and the
// comparison of version texts that the check and the settings share.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace corvane {

// Why a check runs; the service learns it from the query.
enum class UpdateAsk : std::uint8_t { Check = 0, FirstCheck = 1, TurnedOff = 2, TurnedOn = 3 };

// What `ask` adds to the query: "", "&event=first", "&event=off", "&event=on".
std::string_view update_ask_query_suffix(UpdateAsk ask);

// The version service's address without a final "/": CORVANE_UPDATE_URL
// when it is set and not empty, else a placeholder that resolves nowhere.
// Only https, or http to this computer, is ever asked.
std::string update_service_base();

// True when version text `a` is newer than `b`: major, minor and patch in
// turn, then a release over a pre-release, then the greater pre-release
// text in byte order. False when either does not parse (see
// parse_version_text) and for equal versions.
bool version_is_newer(std::string_view a, std::string_view b);

// Asks "{base}/api/version?v={version}&os={os}{suffix}" as
// "{binary}/{version}" of the installed identity (the defaults when none
// is installed), 10 s at most, a body of 64 KiB at most. The answer is the
// trimmed text of the member "version" of a JSON object, none when that is
// empty. Errors: the client's text (it names the address, and the status
// when there is one); the UTF-8 reader's for a body that is no text; the
// first 200 characters of the body for an answer of any other shape.
// Blocks; any thread may call it.
std::expected<std::optional<std::string>, std::string> fetch_latest_version(UpdateAsk ask);

}  // namespace corvane
