#pragma once
// Record pages of three online Polish genealogical resources (the Geneteka
// index, the state archives' search and the Metryki scan viewer): what the
// pasted address itself says about the record, and the new source it
// proposes. Nothing is fetched; every function is pure and total.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/records.hpp"

namespace corvane {

// The kind of register record; research attempts share the enumeration.
using RecordKind = SearchKind;

enum class ArchiveSite : std::uint8_t { Geneteka = 0, SzukajWArchiwach = 1, Metryki = 2 };

// "Geneteka", "Szukaj w Archiwach", "Metryki": the title prefix and the
// new source's repository.
std::string_view archive_site_name(ArchiveSite site);

// The hosts compared byte for byte after the scheme (and an optional "www.").
inline constexpr std::string_view kGenetekaHost = "geneteka.genealodzy.pl";
inline constexpr std::string_view kSzukajWArchiwachHost = "szukajwarchiwach.gov.pl";
inline constexpr std::string_view kMetrykiHost = "metryki.genealodzy.pl";

struct CapturedRecord {
  std::string url;  // the pasted text, trimmed
  std::optional<std::string> region;
  std::optional<std::string> surname;    // never blank
  std::optional<std::string> reference;  // state archives and Metryki only
  std::optional<std::int32_t> year_from;
  std::optional<std::int32_t> year_to;
  ArchiveSite site = ArchiveSite::Geneteka;
  std::optional<RecordKind> kind;
  bool operator==(const CapturedRecord&) const = default;
};

struct Voivodeship {
  std::string_view code;
  std::string_view name;
};

// The 21 Geneteka region codes with their names, in the index's own order
// ("71wa" between "07mz" and "08op").
extern const std::array<Voivodeship, 21> VOIVODESHIPS;

// The name of exactly one of the codes (byte-wise, case-sensitive); none
// for any other text.
std::optional<std::string_view> voivodeship_name(std::string_view code);

// The recognised record of an address; none when it is not one.
std::optional<CapturedRecord> parse_index_record_url(std::string_view text);

// The new source the record proposes: id empty, title "<site>: <parts>"
// (or the site alone), repository the site, call number the reference,
// url the address.
Source captured_record_title(const CapturedRecord& record);

// --- The address rules, public for their own tests --------------------------

using QueryPair = std::pair<std::string, std::string>;

// The query of an address: after its first "?", up to the first "#" after
// that; empty without "?".
std::string_view address_query(std::string_view address);
// Takes the next non-empty "&" piece off the front of `query` and splits it
// at its first "="; none when the query is used up. Keys and values stay raw.
std::optional<QueryPair> next_query_pair(std::string_view& query);
// Every pair of the address's query, in address order.
std::vector<QueryPair> query_pairs(std::string_view address);

// Trimmed, signed 32-bit decimal, accepted between 1000 and 2200.
std::optional<std::int32_t> parse_record_year(std::string_view text);
// "+" as space, "%XX" as its byte, anything else as is; invalid UTF-8
// becomes U+FFFD; trimmed.
std::string decode_query_value(std::string_view text);

}  // namespace corvane
