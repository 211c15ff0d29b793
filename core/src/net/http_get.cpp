#include "net/http_get.hpp"

#include <curl/curl.h>

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>

#include <fmt/format.h>

#include "text.hpp"

namespace corvane {

namespace {

void init_curl_once() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct CurlUrlFree {
  void operator()(CURLU* u) const { curl_url_cleanup(u); }
};
struct CurlEasyFree {
  void operator()(CURL* h) const { curl_easy_cleanup(h); }
};
struct CurlTextFree {
  void operator()(char* p) const { curl_free(p); }
};

std::string url_part(CURLU* url, CURLUPart part) {
  char* raw = nullptr;
  if (curl_url_get(url, part, &raw, 0) != CURLUE_OK || !raw) return {};
  std::unique_ptr<char, CurlTextFree> owned(raw);
  return std::string(raw);
}

// The host as the client's URL parser gives it (IPv4 forms normalised to
// dotted quads, IPv6 in brackets).
bool is_loopback_host(std::string_view host) {
  if (text::to_lower(host) == "localhost" || host == "[::1]") return true;
  std::array<std::uint32_t, 4> parts{};
  std::size_t at = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    const std::size_t end = i < 3 ? host.find('.', at) : host.size();
    if (end == std::string_view::npos || end == at || end - at > 3) return false;
    for (std::size_t k = at; k < end; ++k) {
      if (host[k] < '0' || host[k] > '9') return false;
      parts[i] = parts[i] * 10 + static_cast<std::uint32_t>(host[k] - '0');
    }
    if (parts[i] > 255) return false;
    at = end + 1;
  }
  return parts[0] == 127;
}

struct BodySink {
  std::string bytes;
  std::size_t cap = 0;
  bool too_big = false;
};

// Decoded bytes arrive here chunk by chunk, so a compressed body that
// inflates without end stops at the cap.
std::size_t take_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto* sink = static_cast<BodySink*>(user);
  const std::size_t len = size * count;
  if (len > sink->cap - sink->bytes.size()) {
    sink->too_big = true;
    return 0;  // anything but len aborts the transfer
  }
  sink->bytes.append(data, len);
  return len;
}

}  // namespace

Result<std::string> http_get(const std::string& address, const HttpGetOptions& options) {
  init_curl_once();
  std::unique_ptr<CURLU, CurlUrlFree> url(curl_url());
  if (!url) return fail("out of memory");
  if (auto rc = curl_url_set(url.get(), CURLUPART_URL, address.c_str(), 0); rc != CURLUE_OK)
    return fail(fmt::format("{}: {}", address, curl_url_strerror(rc)));
  const std::string scheme = url_part(url.get(), CURLUPART_SCHEME);
  const bool loopback = is_loopback_host(url_part(url.get(), CURLUPART_HOST));
  if (scheme != "https" && !(scheme == "http" && loopback))
    return fail(fmt::format("{}: only https addresses are allowed (http only to this computer)", address));

  std::unique_ptr<CURL, CurlEasyFree> handle(curl_easy_init());
  if (!handle) return fail("out of memory");
  CURL* h = handle.get();
  BodySink sink{.bytes = {}, .cap = options.body_cap, .too_big = false};
  char error_text[CURL_ERROR_SIZE] = {};
  curl_easy_setopt(h, CURLOPT_CURLU, url.get());
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(h, CURLOPT_TIMEOUT, static_cast<long>(options.timeout.count()));
  curl_easy_setopt(h, CURLOPT_ACCEPT_ENCODING, "gzip");
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  if (!options.user_agent.empty()) curl_easy_setopt(h, CURLOPT_USERAGENT, options.user_agent.c_str());
  // Error statuses end the transfer before their body is read.
  curl_easy_setopt(h, CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &take_body);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &sink);
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error_text);
  // A proxy from the environment has no business with this computer.
  if (loopback) curl_easy_setopt(h, CURLOPT_PROXY, "");

  const CURLcode rc = curl_easy_perform(h);
  long status = 0;
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
  if ((rc == CURLE_OK || rc == CURLE_HTTP_RETURNED_ERROR) && status >= 300)
    return fail(fmt::format("{}: status code {}", address, status));
  if (sink.too_big) return fail(options.too_big_message);
  if (rc != CURLE_OK) return fail(error_text[0] ? std::string(error_text) : std::string(curl_easy_strerror(rc)));
  return std::move(sink.bytes);
}

}  // namespace corvane
