/*
 * Answers each question about an event kind from one constant table, using the kind's numeric
 * value as the row index. Adding or moving an EventKind therefore means changing the table at the
 * same position, or the later kinds take on the wrong tags.
 */
#include "model/gedcom_event_tags.hpp"

#include <array>
#include <cstddef>

namespace corvane {
namespace {

// The flags are separate from the tag: Exhumation and Other both use EVEN, but only Other is
// allowed in a person's and a family's record. Callers have to ask for the flag and not conclude
// it from the tag.
struct KindTag {
  std::string_view tag;  // "EVEN" for kinds without a tag of their own
  bool individual;
  bool family;
  std::string_view label;  // TYPE when written as EVEN
};

// Indexed by EventKind.
constexpr std::array<KindTag, kEventKindCount> kEventTags = {{
    {"BIRT", true, false, "Birth"},
    {"DEAT", true, false, "Death"},
    {"BURI", true, false, "Burial"},
    {"CREM", true, false, "Cremation"},
    {"EVEN", false, false, "Exhumation"},
    {"EVEN", false, false, "Reburial"},
    {"MARR", true, true, "Marriage"},
    {"DIV", false, true, "Divorce"},
    {"BAPM", true, false, "Baptism"},
    {"EMIG", true, false, "Emigration"},
    {"IMMI", true, false, "Immigration"},
    {"NATU", true, false, "Naturalization"},
    {"GRAD", true, false, "Graduation"},
    {"RETI", true, false, "Retirement"},
    {"CENS", true, true, "Census"},
    {"ADOP", true, false, "Adoption"},
    {"ENGA", false, true, "Engagement"},
    {"MARB", false, true, "Marriage Banns"},
    {"MARC", false, true, "Marriage Contract"},
    {"MARL", false, true, "Marriage License"},
    {"MARS", false, true, "Marriage Settlement"},
    {"SEP", false, true, "Separation"},
    {"ANUL", false, true, "Annulment"},
    {"RESI", true, true, "Residence"},
    {"WILL", true, false, "Will"},
    {"PROB", true, false, "Probate"},
    {"CONF", true, false, "Confirmation"},
    {"FCOM", true, false, "First Communion"},
    {"BLES", true, false, "Blessing"},
    {"BARM", true, false, "Bar Mitzvah"},
    {"BASM", true, false, "Bat Mitzvah"},
    {"ORDN", true, false, "Ordination"},
    {"EVEN", true, true, "Other"},
}};

// The index is not checked, so the kind must be a declared enumerator. A surplus table row would
// not compile, while a missing one would leave an empty last row.
const KindTag& row(EventKind kind) { return kEventTags[static_cast<std::size_t>(kind)]; }

}  // namespace

std::string_view gedcom_event_tag(EventKind kind) { return row(kind).tag; }
bool gedcom_event_tag_in_individual(EventKind kind) { return row(kind).individual; }
bool gedcom_event_tag_in_family(EventKind kind) { return row(kind).family; }
std::string_view gedcom_event_label(EventKind kind) { return row(kind).label; }

}  // namespace corvane
