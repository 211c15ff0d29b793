#pragma once
// The one HTTP GET of the core: https to anywhere, plain http only to this
// computer, no redirects, gzip decoded by the client, the decoded body
// capped as it arrives. Every download of the programs goes through it.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "result.hpp"

namespace corvane {

struct HttpGetOptions {
  // For the whole exchange, connecting included.
  std::chrono::seconds timeout{60};
  // The largest body taken, counted after gzip decoding; one byte more
  // ends the transfer with `too_big_message`.
  std::size_t body_cap = 10'485'760;
  std::string too_big_message = "response too big";
  // Sent as the User-Agent header; none is sent when empty.
  std::string user_agent;
  // For making the connection alone; zero leaves it to `timeout`.
  std::chrono::seconds connect_timeout{0};
  // A transfer that stays under `stall_bytes_per_second` for `stall_time`
  // is ended as stalled (the client's own text); zero for either: never.
  std::size_t stall_bytes_per_second = 0;
  std::chrono::seconds stall_time{0};
  // Told the bytes taken so far and the declared length (0: none declared)
  // as the body arrives, on the calling thread.
  std::function<void(std::uint64_t received, std::uint64_t total)> progress = nullptr;
};

// Fetches `address` and gives its body. Refused before any request: an
// address that does not parse ("{address}: {parser's text}"), and any
// scheme but https, or http to a loopback host (127.0.0.0/8, localhost,
// [::1]): "{address}: only https addresses are allowed (http only to this
// computer)". A status of 300 or more, a redirect included, gives
// "{address}: status code {status}"; a transport failure, the client's own
// text. Certificates are checked; no proxy is used for a loopback host.
// Blocks; any thread may call it.
Result<std::string> http_get(const std::string& address, const HttpGetOptions& options);

}  // namespace corvane
