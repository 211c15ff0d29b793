#pragma once
// What the import takes from the text's lines besides the record reader:
// every NAME structure of every individual, and the highlight (_HL) and
// no-evidence (_NOEV) marks, tied to the level-1 line they stand under.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "yaml/yaml_value.hpp"

namespace corvane {

// One NAME structure as written; each part trimmed, none when empty.
struct RawNameRecord {
  std::optional<std::string> value;  // the NAME line's own value
  std::optional<std::string> type;
  std::optional<std::string> surn;
  std::optional<std::string> givn;
  std::optional<std::string> maiden;  // _MAIDEN
  std::optional<std::string> marnm;   // _MARNM
  std::optional<std::string> nick;
  std::optional<std::string> npfx;
  std::optional<std::string> nsfx;
  std::optional<std::string> spfx;
};

// Individual id as written ("@I1@") -> its NAME structures in file order.
using RawNamesByXref = std::unordered_map<std::string, std::vector<RawNameRecord>>;

// The NAME structures of the text's individuals; only individuals with
// two or more, or with one that has a TYPE, _MAIDEN or _MARNM, are kept.
RawNamesByXref scan_raw_names(std::string_view text);

// The same structures found where they stand in the text, which the index
// views and must outlive: it keeps only where the record of each kept
// individual starts, and an individual's names are read again when asked.
// A file of 200,000 persons, each with a typed name, would otherwise hold
// as many records of ten texts each all through its conversion.
class RawNameIndex {
 public:
  RawNameIndex() = default;
  explicit RawNameIndex(std::string_view text);
  // The NAME structures scan_raw_names keeps for `individual` ("@I1@"),
  // or none.
  std::optional<std::vector<RawNameRecord>> find(std::string_view individual) const;
  // The kept individuals' ids, in their order.
  std::vector<std::string_view> individuals() const;
  std::size_t size() const { return records_.size(); }

 private:
  struct Record {
    std::string_view id;   // a view into the text
    std::size_t at = 0;    // where the record's first line starts
  };
  std::string_view text_;
  std::vector<Record> records_;  // by id
};

// A level-1 line of an INDI or FAM record: the record id as written, the
// line's tag, and how many earlier level-1 lines of the record had that tag.
struct EventKey {
  std::string record;
  std::string tag;
  std::uint32_t ordinal = 0;
  bool operator==(const EventKey&) const = default;
};

struct EventKeyHash {
  std::size_t operator()(const EventKey& key) const;
};

struct EventMark {
  // {"reason": ..., "note": ...} as the _NOEV line gave it.
  std::optional<YamlValue> no_evidence;
  bool highlight = false;
};

using EventMarks = std::unordered_map<EventKey, EventMark, EventKeyHash>;

// A _NOEV line being collected, with its NOTE and continuation lines.
struct PendingNoEvidence {
  EventKey key;
  std::string reason;
  std::optional<std::string> note;
};

// Takes the pending mark out of the slot and stores its mapping as the
// no-evidence value of its key (replacing an earlier one, keeping the
// highlight).
void finish_no_evidence_mark(EventMarks& marks, std::optional<PendingNoEvidence>& pending);

// The marks of the text's INDI and FAM records.
EventMarks scan_event_marks(std::string_view text);

// The lookup state for one record's facts; fresh for every record.
struct EventMarkCursor {
  const EventMarks& marks;
  std::string_view record;
  std::unordered_map<std::string, std::uint32_t> counts;  // tag -> calls so far
};

// The mark of the next fact of the cursor's record read from `tag`: the
// n-th call with a tag gets the mark of the n-th level-1 line with that
// tag, so the facts must be asked for in the order of their lines (events,
// then attributes). A copy; no value and no highlight when there is none.
EventMark event_mark_for(EventMarkCursor& cursor, std::string_view tag);

}  // namespace corvane
