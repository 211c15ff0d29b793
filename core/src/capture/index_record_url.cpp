#include "capture/index_record_url.hpp"


#include <fmt/format.h>
#include <fmt/ranges.h>

#include "i18n/locale.hpp"
#include "notes/research_frontmatter.hpp"
#include "text.hpp"
#include "typed_number.hpp"

namespace corvane {

// The count of 21 is repeated in the header, so a new row means changing both; with too few rows
// the code would still compile and leave entries with an empty code.
const std::array<Voivodeship, 21> VOIVODESHIPS = {{
    {"01ds", "dolnośląskie"},
    {"02kp", "kujawsko-pomorskie"},
    {"03lb", "lubelskie"},
    {"04ls", "lubuskie"},
    {"05ld", "łódzkie"},
    {"06mp", "małopolskie"},
    {"07mz", "mazowieckie"},
    {"71wa", "Warszawa"},
    {"08op", "opolskie"},
    {"09pk", "podkarpackie"},
    {"10pl", "podlaskie"},
    {"11pm", "pomorskie"},
    {"12sl", "śląskie"},
    {"13sk", "świętokrzyskie"},
    {"14wm", "warmińsko-mazurskie"},
    {"15wp", "wielkopolskie"},
    {"16zp", "zachodniopomorskie"},
    {"21uk", "Ukraina"},
    {"22br", "Białoruś"},
    {"23lt", "Litwa"},
    {"25po", "Pozostałe"},
}};

namespace {

constexpr std::int32_t kFirstYear = 1000;
constexpr std::int32_t kLastYear = 2200;

// The value of the first pair of `key`; none when that value is empty
// (later pairs of the same key are never consulted).
std::optional<std::string_view> first_value(const std::vector<QueryPair>& pairs, std::string_view key) {
  // The result is a view into the strings of `pairs`, so the vector must outlive it. For
  // "w=&w=01ds" the first, empty value ends the search and the answer is none.
  for (const auto& [k, v] : pairs)
    if (k == key) return v.empty() ? std::nullopt : std::optional<std::string_view>(v);
  return std::nullopt;
}

// Both letter cases are accepted; -1 marks any other character, and decode_query_value tests for
// it before doing arithmetic.
int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

void read_geneteka(CapturedRecord& record) {
  const std::vector<QueryPair> pairs = query_pairs(record.url);
  // The first kind key present decides, even when its code means nothing.
  for (std::string_view key : {"bdm", "bk", "rid"}) {
    // An empty value counts as absent here, so "bdm=&rid=X" is decided by rid.
    if (auto code = first_value(pairs, key)) {
      record.kind = record_kind_from_code(*code);
      break;
    }
  }
  if (auto w = first_value(pairs, "w"))
    if (auto name = voivodeship_name(*w)) record.region = std::string(*name);
  if (auto from = first_value(pairs, "from_date")) record.year_from = parse_record_year(*from);
  if (auto to = first_value(pairs, "to_date")) record.year_to = parse_record_year(*to);
  if (auto last = first_value(pairs, "search_lastname")) {
    // A value such as "+" is not empty in raw form but decodes to blank text, hence the second
    // test, which keeps the surname unset.
    std::string surname = decode_query_value(*last);
    if (!surname.empty()) record.surname = std::move(surname);
  }
}

void read_state_archives(CapturedRecord& record, std::string_view path) {
  for (std::string_view word : {"jednostka", "skan", "zespol"}) {
    // The word occurs twice in the path: "/skan/-/skan/abc?x=1" gives the reference "skan abc".
    const std::string prefix = fmt::format("/{}/-/{}/", word, word);
    if (!path.starts_with(prefix)) continue;
    std::string_view rest = path.substr(prefix.size());
    // Without a delimiter find_first_of returns npos, and substr then keeps the whole rest.
    rest = rest.substr(0, rest.find_first_of("/?#"));
    if (rest.empty()) continue;
    record.reference = fmt::format("{} {}", word, rest);
    return;
  }
}

void read_metryki(CapturedRecord& record) {
  const std::vector<QueryPair> pairs = query_pairs(record.url);
  const auto zs = first_value(pairs, "zs");
  const auto plik = first_value(pairs, "plik");
  const std::optional<std::string> file = plik ? std::optional(decode_query_value(*plik)) : std::nullopt;
  // With zs=12 and plik=a%20b.jpg the reference is "zs 12, a b.jpg"; either part can stand alone.
  if (zs && file) record.reference = fmt::format("zs {}, {}", *zs, *file);
  else if (zs) record.reference = fmt::format("zs {}", *zs);
  else if (file) record.reference = *file;
  if (auto sy = first_value(pairs, "sy")) record.year_from = parse_record_year(*sy);
}

std::string_view kind_key(RecordKind kind) {
  switch (kind) {
    case RecordKind::Birth: return "record_kind.birth";
    case RecordKind::Marriage: return "record_kind.marriage";
    case RecordKind::Death: return "record_kind.death";
  }
  // Reached just for a value outside the enumerators; it keeps the function returning a valid key.
  return "record_kind.birth";
}

}  // namespace

std::string_view archive_site_name(ArchiveSite site) {
  switch (site) {
    case ArchiveSite::Geneteka: return "Geneteka";
    case ArchiveSite::SzukajWArchiwach: return "Szukaj w Archiwach";
    case ArchiveSite::Metryki: return "Metryki";
  }
  return "Geneteka";
}

std::optional<std::string_view> voivodeship_name(std::string_view code) {
  for (const Voivodeship& v : VOIVODESHIPS)
    if (v.code == code) return v.name;
  return std::nullopt;
}

std::string_view address_query(std::string_view address) {
  const std::size_t mark = address.find('?');
  if (mark == std::string_view::npos) return {};
  std::string_view query = address.substr(mark + 1);
  // The "#" is searched for after the "?", so one that stands before it does not cut the query.
  // With no "#", npos keeps everything.
  return query.substr(0, query.find('#'));
}

std::optional<QueryPair> next_query_pair(std::string_view& query) {
  while (!query.empty()) {
    const std::size_t amp = query.find('&');
    const std::string_view piece = query.substr(0, amp);
    // The view is advanced before the piece is looked at, so skipping an empty piece, as in
    // "a=1&&b=2", still makes progress and the loop ends.
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    if (piece.empty()) continue;
    const std::size_t eq = piece.find('=');
    // A piece without "=" becomes a key with an empty value, which first_value reports as none;
    // "a=b=c" splits into "a" and "b=c".
    if (eq == std::string_view::npos) return QueryPair{std::string(piece), std::string()};
    return QueryPair{std::string(piece.substr(0, eq)), std::string(piece.substr(eq + 1))};
  }
  return std::nullopt;
}

std::vector<QueryPair> query_pairs(std::string_view address) {
  std::vector<QueryPair> pairs;
  std::string_view query = address_query(address);
  while (auto pair = next_query_pair(query)) pairs.push_back(std::move(*pair));
  return pairs;
}

std::optional<std::int32_t> parse_record_year(std::string_view text) {
  const std::optional<std::int32_t> value = parse_typed_int32(text);
  // Both limits are accepted. An address with year 999 or 2201 is still recognised, just without
  // that year.
  if (!value || *value < kFirstYear || *value > kLastYear) return std::nullopt;
  return value;
}

std::string decode_query_value(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '+') {
      bytes.push_back(' ');
    } else if (c == '%' && i + 2 < text.size() && hex_digit(text[i + 1]) >= 0 && hex_digit(text[i + 2]) >= 0) {
      // Bytes are collected first and checked as UTF-8 at the end, because one letter can span
      // several escapes: "%C5%81" is the two bytes of "Ł". An incomplete or non-hex escape, as in
      // "50%", is copied unchanged.
      bytes.push_back(static_cast<char>(hex_digit(text[i + 1]) * 16 + hex_digit(text[i + 2])));
      i += 2;
    } else {
      bytes.push_back(c);
    }
  }
  // Trimming comes after decoding so that spaces written as "+" or "%20" at the ends are removed
  // too.
  return std::string(text::trim(text::decode_utf8_lossy(bytes)));
}

std::optional<CapturedRecord> parse_index_record_url(std::string_view text) {
  const std::string_view url = text::trim(text);
  std::string_view rest;
  if (url.starts_with("https://")) rest = url.substr(8);
  else if (url.starts_with("http://")) rest = url.substr(7);
  else return std::nullopt;
  if (rest.starts_with("www.")) rest.remove_prefix(4);

  const auto host_then_slash = [&](std::string_view host) {
    // The size test comes first so that the index stays in range; the slash test rejects a longer
    // host name that merely begins with this one.
    return rest.size() > host.size() && rest.starts_with(host) && rest[host.size()] == '/';
  };
  CapturedRecord record;
  record.url = std::string(url);
  // Geneteka is also accepted as a bare host with nothing after it; the other two sites need at
  // least the slash.
  if (rest == kGenetekaHost || host_then_slash(kGenetekaHost)) {
    record.site = ArchiveSite::Geneteka;
    read_geneteka(record);
  } else if (host_then_slash(kSzukajWArchiwachHost)) {
    record.site = ArchiveSite::SzukajWArchiwach;
    // Cutting off just the host leaves the leading "/" that the prefixes in read_state_archives
    // start with.
    read_state_archives(record, rest.substr(kSzukajWArchiwachHost.size()));
  } else if (host_then_slash(kMetrykiHost)) {
    record.site = ArchiveSite::Metryki;
    read_metryki(record);
  } else {
    return std::nullopt;
  }
  return record;
}

Source captured_record_title(const CapturedRecord& record) {
  std::vector<std::string> parts;
  if (record.kind) parts.push_back(lookup_text(kind_key(*record.kind)));
  if (record.region) parts.push_back(*record.region);
  // Equal years are written once: 1850 and 1850 give "1850", 1850 and 1860 give a range. A single
  // known year is shown alone, whichever end it is.
  if (record.year_from && record.year_to && *record.year_from != *record.year_to)
    parts.push_back(fmt::format("{}\u2013{}", *record.year_from, *record.year_to));
  else if (record.year_from)
    parts.push_back(fmt::format("{}", *record.year_from));
  else if (record.year_to)
    parts.push_back(fmt::format("{}", *record.year_to));
  if (record.surname) parts.push_back(*record.surname);
  if (record.reference) parts.push_back(*record.reference);

  const std::string_view site = archive_site_name(record.site);
  Source source;
  // Region dolnośląskie, years 1850 and 1860 and surname Nowak give "Geneteka: dolnośląskie,
  // 1850–1860, Nowak".
  source.title = parts.empty() ? std::string(site) : fmt::format("{}: {}", site, fmt::join(parts, ", "));
  source.repository = std::string(site);
  source.call_number = record.reference;
  source.url = record.url;
  return source;
}

}  // namespace corvane
