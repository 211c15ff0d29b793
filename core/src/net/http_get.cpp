/*
 * Fetches one address through a libcurl opened at run time and returns the decoded body or an
 * error. The request first obtains the process-wide table of libcurl functions, then lets libcurl
 * parse the address and accepts only https, or http to loopback. The transfer passes its bytes to
 * a sink on the caller's stack, which enforces the size limit and reports progress. Handles and
 * texts from libcurl are released through the same table, so their deleters carry a pointer to it.
 */
#include "net/http_get.hpp"

#include <curl/curl.h>
#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>
#include <type_traits>

#include <fmt/format.h>

#include "text.hpp"

namespace corvane {

namespace {

// libcurl and the two dozen libraries under it (TLS, Kerberos, LDAP...) are
// opened on the first request, not at every start of the programs: resolving
// their symbols at load time cost the window a tenth of its start-up.
struct Curl {
  // decltype takes the types from curl's header without referring to the symbols, so the program
  // need not link the library.
  decltype(&curl_global_init) global_init = nullptr;
  decltype(&curl_url) url = nullptr;
  decltype(&curl_url_set) url_set = nullptr;
  decltype(&curl_url_get) url_get = nullptr;
  decltype(&curl_url_strerror) url_strerror = nullptr;
  decltype(&curl_url_cleanup) url_cleanup = nullptr;
  decltype(&curl_free) free = nullptr;
  decltype(&curl_easy_init) easy_init = nullptr;
  decltype(&curl_easy_setopt) easy_setopt = nullptr;
  decltype(&curl_easy_perform) easy_perform = nullptr;
  decltype(&curl_easy_getinfo) easy_getinfo = nullptr;
  decltype(&curl_easy_strerror) easy_strerror = nullptr;
  decltype(&curl_easy_cleanup) easy_cleanup = nullptr;
};

// The opened library, or why it could not be opened; once per process, and
// never closed.
const Result<Curl>& curl() {
  // A failure is kept as well: later calls return the same error without trying again.
  static const Result<Curl> loaded = []() -> Result<Curl> {
    // RTLD_NOW resolves the symbols at once, so a broken library fails here and not in the middle
    // of a request; RTLD_LOCAL keeps its names out of later lookups by other libraries.
    void* lib = dlopen(CORVANE_CURL_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (!lib) return fail(fmt::format("the network library could not be loaded: {}", dlerror()));
    Curl c;
    std::string missing;
    const auto take = [&](auto& slot, const char* name) {
      slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(dlsym(lib, name));
      // Only the first missing name is kept for the message.
      if (!slot && missing.empty()) missing = name;
    };
    take(c.global_init, "curl_global_init");
    take(c.url, "curl_url");
    take(c.url_set, "curl_url_set");
    take(c.url_get, "curl_url_get");
    take(c.url_strerror, "curl_url_strerror");
    take(c.url_cleanup, "curl_url_cleanup");
    take(c.free, "curl_free");
    take(c.easy_init, "curl_easy_init");
    take(c.easy_setopt, "curl_easy_setopt");
    take(c.easy_perform, "curl_easy_perform");
    take(c.easy_getinfo, "curl_easy_getinfo");
    take(c.easy_strerror, "curl_easy_strerror");
    take(c.easy_cleanup, "curl_easy_cleanup");
    if (!missing.empty())
      return fail(fmt::format("the network library could not be loaded: {} lacks {}", CORVANE_CURL_LIBRARY, missing));
    // Runs within the static's initialisation, so once and before any handle exists; it needs the
    // check above, as its pointer could otherwise be null.
    c.global_init(CURL_GLOBAL_DEFAULT);
    return c;
  }();
  return loaded;
}

struct CurlUrlFree {
  const Curl* api;
  void operator()(CURLU* u) const { api->url_cleanup(u); }
};
struct CurlEasyFree {
  const Curl* api;
  void operator()(CURL* h) const { api->easy_cleanup(h); }
};
struct CurlTextFree {
  const Curl* api;
  void operator()(char* p) const { api->free(p); }
};

// Gives an empty string when the part is absent. The text belongs to libcurl's allocator, so it is
// copied and then released with curl's own free.
std::string url_part(const Curl& api, CURLU* url, CURLUPart part) {
  char* raw = nullptr;
  if (api.url_get(url, part, &raw, 0) != CURLUE_OK || !raw) return {};
  std::unique_ptr<char, CurlTextFree> owned(raw, CurlTextFree{&api});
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
  // The whole 127 block is loopback, not just 127.0.0.1.
  return parts[0] == 127;
}

struct BodySink {
  std::string bytes;
  std::size_t cap = 0;
  // Tells a stop at the cap from other write failures, which libcurl reports with the same code.
  bool too_big = false;
  // To size the body once from its declared length, so that a large one
  // is not grown (and copied) chunk after chunk.
  const Curl* api = nullptr;
  CURL* handle = nullptr;
  bool sized = false;
  std::uint64_t declared = 0;
  const std::function<void(std::uint64_t, std::uint64_t)>* progress = nullptr;
};

// Decoded bytes arrive here chunk by chunk, so a compressed body that
// inflates without end stops at the cap.
std::size_t take_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto* sink = static_cast<BodySink*>(user);
  const std::size_t len = size * count;
  // Asked on the first chunk, because the response headers, and with them the length, have arrived
  // by then.
  if (!sink->sized) {
    sink->sized = true;
    curl_off_t declared = -1;
    if (sink->api->easy_getinfo(sink->handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &declared) == CURLE_OK &&
        declared > 0) {
      // Limited to the cap, so a huge declared length cannot reserve more memory than the body may
      // use.
      sink->bytes.reserve(std::min(static_cast<std::size_t>(declared), sink->cap));
      // This is the length as sent, while bytes counts decoded data, so with compression the first
      // progress number can pass the second. 0 means unknown.
      sink->declared = static_cast<std::uint64_t>(declared);
    }
  }
  // bytes never exceeds cap, so the subtraction cannot wrap, whereas adding len could. With a cap
  // of 100 and 90 held, 10 more fit and 11 abort.
  if (len > sink->cap - sink->bytes.size()) {
    sink->too_big = true;
    return 0;  // anything but len aborts the transfer
  }
  sink->bytes.append(data, len);
  if (sink->progress && *sink->progress) (*sink->progress)(sink->bytes.size(), sink->declared);
  return len;
}

}  // namespace

Result<std::string> http_get(const std::string& address, const HttpGetOptions& options) {
  const Result<Curl>& loaded = curl();
  if (!loaded) return std::unexpected(loaded.error());
  const Curl& api = *loaded;
  std::unique_ptr<CURLU, CurlUrlFree> url(api.url(), CurlUrlFree{&api});
  if (!url) return fail("out of memory");
  if (auto rc = api.url_set(url.get(), CURLUPART_URL, address.c_str(), 0); rc != CURLUE_OK)
    return fail(fmt::format("{}: {}", address, api.url_strerror(rc)));
  const std::string scheme = url_part(api, url.get(), CURLUPART_SCHEME);
  const bool loopback = is_loopback_host(url_part(api, url.get(), CURLUPART_HOST));
  // Both scheme and host come from the parsed URL, not from the raw text.
  if (scheme != "https" && !(scheme == "http" && loopback))
    return fail(fmt::format("{}: only https addresses are allowed (http only to this computer)", address));

  // Declared after url and so destroyed before it: the transfer handle uses the URL handle set
  // below, which has to outlive it.
  std::unique_ptr<CURL, CurlEasyFree> handle(api.easy_init(), CurlEasyFree{&api});
  if (!handle) return fail("out of memory");
  CURL* h = handle.get();
  BodySink sink{.bytes = {}, .cap = options.body_cap, .too_big = false, .api = &api, .handle = h, .sized = false,
                .declared = 0, .progress = &options.progress};
  char error_text[CURL_ERROR_SIZE] = {};
  // Hands over the same parsed URL that was checked above, so the address is not parsed a second
  // time with another outcome.
  api.easy_setopt(h, CURLOPT_CURLU, url.get());
  api.easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  // A redirect could lead to an address the scheme and host check has not seen; it is reported as
  // an error status instead.
  api.easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
  api.easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
  api.easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
  api.easy_setopt(h, CURLOPT_TIMEOUT, static_cast<long>(options.timeout.count()));
  if (options.connect_timeout.count() > 0)
    api.easy_setopt(h, CURLOPT_CONNECTTIMEOUT, static_cast<long>(options.connect_timeout.count()));
  // Both values are needed: the transfer ends when it stays below the speed for that long.
  if (options.stall_bytes_per_second > 0 && options.stall_time.count() > 0) {
    api.easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, static_cast<long>(options.stall_bytes_per_second));
    api.easy_setopt(h, CURLOPT_LOW_SPEED_TIME, static_cast<long>(options.stall_time.count()));
  }
  api.easy_setopt(h, CURLOPT_ACCEPT_ENCODING, "gzip");
  // Keeps libcurl from using signals for timeouts, which would disturb a program with several
  // threads.
  api.easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  if (!options.user_agent.empty()) api.easy_setopt(h, CURLOPT_USERAGENT, options.user_agent.c_str());
  // Error statuses end the transfer before their body is read.
  api.easy_setopt(h, CURLOPT_FAILONERROR, 1L);
  api.easy_setopt(h, CURLOPT_WRITEFUNCTION, &take_body);
  api.easy_setopt(h, CURLOPT_WRITEDATA, &sink);
  api.easy_setopt(h, CURLOPT_ERRORBUFFER, error_text);
  // A proxy from the environment has no business with this computer.
  if (loopback) api.easy_setopt(h, CURLOPT_PROXY, "");

  const CURLcode rc = api.easy_perform(h);
  long status = 0;
  api.easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
  // Covers two cases: a 404 arrives as CURLE_HTTP_RETURNED_ERROR, while an unfollowed 302 arrives
  // as CURLE_OK because CURLOPT_FAILONERROR acts from 400 up.
  if ((rc == CURLE_OK || rc == CURLE_HTTP_RETURNED_ERROR) && status >= 300)
    return fail(fmt::format("{}: status code {}", address, status));
  // Must come before the general check, since stopping at the cap also makes rc an error and the
  // caller's message would be lost.
  if (sink.too_big) return fail(options.too_big_message);
  // The buffer starts zeroed, so an empty one means libcurl left no detail and the generic text is
  // used.
  if (rc != CURLE_OK) return fail(error_text[0] ? std::string(error_text) : std::string(api.easy_strerror(rc)));
  // A member of a local is not moved on return by itself; without std::move the whole body would
  // be copied.
  return std::move(sink.bytes);
}

}  // namespace corvane
