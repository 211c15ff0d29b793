/*
 * Turns the YAML front matter of a research note into a ResearchFrontmatter and writes a
 * ResearchNote back out as note text. Reading walks the root mapping once and hands `log` and
 * `searches` to entry readers; known keys fill fields, unknown ones are collected as custom
 * fields, and the first error ends the read. search_attempts_from_front_matter is a separate,
 * forgiving step that turns raw entries into model values. Writing goes the other way:
 * render_research_note builds the same entry structs from the model, the write_* functions emit
 * them, and write_research_note stores the result.
 */
#include "notes/research_frontmatter.hpp"

#include <functional>

#include <fmt/format.h>

#include "notes/note_parsers.hpp"
#include "yaml/fm_read.hpp"
#include "wikilink.hpp"
#include "text.hpp"

namespace corvane {

namespace {

// Reads one known field of an entry: true when `key` was a field of it.
using FieldReader = std::function<bool(std::string_view key, const fm::Node* value, bool& ok, fm::Error& error)>;

// One entry of `searches` or `log`: an empty item gives defaults, a mapping
// is read key by key, anything else is refused.
bool read_entry(fm::Walker& w, const fm::Node* node, std::string_view expected, const FieldReader& field,
                CustomFields& custom_fields, fm::Error& error) {
  const fm::Node* item = w.resolve(node, error);
  if (!item) return false;
  // Only an item with nothing written counts as empty. A null spelled out, such as `~`, has text,
  // so it goes on to the mapping test and is refused.
  if (fm::is_plain_null(item) && item->text.empty()) return true;
  if (item->kind != fm::Node::Kind::Mapping) {
    error = w.invalid_type(item, expected);
    return false;
  }
  fm::SeenFields seen;
  fm::CustomCollector custom;
  bool ok = fm::for_each_entry(w, item, expected, [&](std::string_view key, const fm::Node*, const fm::Node* value,
                                                      fm::Error& err) {
    bool read_ok = true;
    // Only known fields are marked, so this test catches a second `date` but lets unknown keys
    // through to the collector. `field` reports two things: its return value says whether the key
    // is known, `read_ok` whether the value could be read. Returning false for a bad value would
    // file it under custom fields instead of failing.
    if (!seen.seen(key)) {
      if (field(key, value, read_ok, err)) {
        seen.mark(key);
        return read_ok;
      }
      return custom.add(w, key, value, err);
    }
    err = fm::duplicate_field(w, item, key);
    return false;
  }, error);
  // The collector is finished only after a complete walk, so the error of a failed walk stays in
  // place.
  return ok && custom.finish(custom_fields, error);
}

// Fills `out` from a list, replacing what it held; a key with no value gives an empty list.
// Entries read before a bad one stay in `out`, so on false the caller must drop the whole record,
// as deserialize_research_frontmatter does.
template <class Entry, class Read>
bool read_entries(fm::Walker& w, const fm::Node* node, std::vector<Entry>& out, const Read& read_one,
                  fm::Error& error) {
  const fm::Node* n = w.resolve(node, error);
  if (!n) return false;
  out.clear();
  if (fm::is_plain_null(n) && n->text.empty()) return true;
  return fm::for_each_item(w, n, [&](std::size_t, const fm::Node* item, fm::Error& err) {
    Entry entry;
    if (!read_one(item, entry, err)) return false;
    out.push_back(std::move(entry));
    return true;
  }, error);
}

// A missing `date` stays nullopt and a missing `text` stays empty; neither is an error.
bool read_log_fm(fm::Walker& w, const fm::Node* node, LogFm& entry, fm::Error& error) {
  return read_entry(w, node, "struct LogFm", [&](std::string_view key, const fm::Node* value, bool& ok,
                                                 fm::Error& err) {
    if (key == "date") ok = fm::read_optional_text(w, value, entry.date, err);
    else if (key == "text") ok = fm::read_text(w, value, entry.text, err);
    else return false;
    return true;
  }, entry.custom_fields, error);
}

// The key names must match those in write_search_entries: a key renamed on one side only would
// come back as a custom field.
bool read_search_fm(fm::Walker& w, const fm::Node* node, SearchFm& entry, fm::Error& error) {
  return read_entry(w, node, "struct SearchFm", [&](std::string_view key, const fm::Node* value, bool& ok,
                                                    fm::Error& err) {
    if (key == "date") ok = fm::read_optional_text(w, value, entry.date, err);
    else if (key == "portal") ok = fm::read_text(w, value, entry.portal, err);
    else if (key == "place") ok = fm::read_text(w, value, entry.place, err);
    else if (key == "kinds") ok = fm::read_text_list(w, value, entry.kinds, err);
    else if (key == "from") ok = fm::read_optional_i32(w, value, entry.from, err);
    else if (key == "to") ok = fm::read_optional_i32(w, value, entry.to, err);
    else if (key == "found") ok = fm::read_optional_text(w, value, entry.found, err);
    else if (key == "note") ok = fm::read_optional_text(w, value, entry.note, err);
    else return false;
    return true;
  }, entry.custom_fields, error);
}

// Changes A to Z only, whatever the locale: 'M' is 77, and 77 - 65 + 97 gives 109, 'm'. The bytes
// of multi-byte UTF-8 characters lie outside that range and pass unchanged.
std::string ascii_lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// Decides what a `found` text points at. A link without a target sets `negative`, and the returned
// empty string then means nothing, so the caller must test the flag first. Otherwise the result is
// a source id or, failing that, free text.
CitationTarget found_target(const std::string& found, bool& negative) {
  auto link = parse_wikilink(found);
  std::string_view target = link.target;
  negative = target.empty();
  if (negative) return std::string{};
  // The length test leaves at least one character between the signs: `@S12@` gives the id `S12`,
  // while `@@` falls through and ends up as text.
  if (target.size() >= 3 && target.front() == '@' && target.back() == '@')
    return SourceId{std::string(target.substr(1, target.size() - 2))};
  // Without the signs an id must be S plus digits, such as `S12`, or `S_` plus at least one more
  // character, such as `S_ab`. `Smith` and a bare `S_` meet neither rule. The size test also keeps
  // `rest` non-empty, which `rest[0]` relies on.
  if (target.size() > 1 && target[0] == 'S') {
    std::string_view rest = target.substr(1);
    bool digits = std::all_of(rest.begin(), rest.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (digits || (rest[0] == '_' && target.size() > 2)) return SourceId{std::string(target)};
  }
  // Takes the whole of `found`, not `target`, so brackets or a label around the target stay part
  // of the text.
  return std::string(text::trim(found));
}

}  // namespace

Result<ResearchFrontmatter> deserialize_research_frontmatter(std::string_view block) {
  auto document = yaml::parse_document(block);
  if (!document) return fail(document.error().display());
  return deserialize_research_frontmatter(*document);
}

Result<ResearchFrontmatter> deserialize_research_frontmatter(const yaml::Document& document) {
  fm::Error error;
  fm::Walker w(document);
  const fm::Node* root = document.root;
  ResearchFrontmatter rec;
  fm::SeenFields seen;
  fm::CustomCollector custom;
  bool ok = fm::for_each_entry(w, root, "struct ResearchFrontmatter", [&](std::string_view key, const fm::Node*,
                                                                         const fm::Node* value, fm::Error& err) {
    // `id` and `gedcom_id` share one field, so a note with both is refused as a duplicate, and the
    // error names `gedcom_id` even when `id` was written.
    std::string_view field = key == "id" ? std::string_view("gedcom_id") : key;
    static constexpr std::string_view kFields[] = {"aliases", "title", "question", "status", "people",
                                                   "log", "searches", "conclusion", "gedcom_id"};
    // Unknown keys leave here under the name they were written with. `kFields` must list each name
    // handled below, or its value would land in the custom fields; a name listed but not handled
    // would be read as aliases.
    if (std::find(std::begin(kFields), std::end(kFields), field) == std::end(kFields))
      return custom.add(w, key, value, err);
    if (!seen.mark(field)) {
      err = fm::duplicate_field(w, root, field);
      return false;
    }
    if (field == "title") return fm::read_text(w, value, rec.title, err);
    if (field == "question") return fm::read_text(w, value, rec.question, err);
    if (field == "status") return fm::read_text(w, value, rec.status, err);
    if (field == "gedcom_id") return fm::read_text(w, value, rec.gedcom_id, err);
    if (field == "conclusion") return fm::read_optional_text(w, value, rec.conclusion, err);
    if (field == "people") return fm::read_text_list(w, value, rec.people, err);
    if (field == "log") {
      return read_entries(w, value, rec.log, [&](const fm::Node* n, LogFm& e, fm::Error& er) {
        return read_log_fm(w, n, e, er);
      }, err);
    }
    if (field == "searches") {
      return read_entries(w, value, rec.searches, [&](const fm::Node* n, SearchFm& e, fm::Error& er) {
        return read_search_fm(w, n, e, er);
      }, err);
    }
    // aliases: kept raw for the note reader
    const fm::Node* n = w.resolve(value, err);
    if (!n) return false;
    // Unlike in the entry lists, a spelled-out null is accepted too, and leaves `aliases` unset.
    if (fm::is_plain_null(n)) return true;
    YamlValue v;
    if (!fm::read_value(w, n, v, err)) return false;
    rec.aliases = std::move(v);
    return true;
  }, error);
  // No field is required: a missing one keeps its default, such as an empty title.
  if (!ok || !custom.finish(rec.custom_fields, error)) return fail(error.display());
  return rec;
}

std::string_view research_status_word(ResearchStatus status) {
  switch (status) {
    case ResearchStatus::Open: return "open";
    case ResearchStatus::Solved: return "solved";
    case ResearchStatus::Abandoned: return "abandoned";
  }
  // Reached only by a value outside the enumerators, for instance from a cast.
  return "open";
}

std::string_view search_kind_word(SearchKind kind) {
  switch (kind) {
    case SearchKind::Birth: return "birth";
    case SearchKind::Marriage: return "marriage";
    case SearchKind::Death: return "death";
  }
  return "birth";
}

std::optional<SearchKind> record_kind_from_code(std::string_view code) {
  std::string c = ascii_lower(text::trim(code));
  if (c == "b") return SearchKind::Birth;
  if (c == "m" || c == "s") return SearchKind::Marriage;
  if (c == "d") return SearchKind::Death;
  return std::nullopt;
}

// Keeps order and repeats, and drops what it can't match: `Birth`, `x`, `S` gives Birth, Marriage.
// search_kind_word yields only full words, so a code read here is written back as a word.
std::vector<SearchKind> record_kinds_from_words(const std::vector<std::string>& words) {
  std::vector<SearchKind> out;
  for (const auto& w : words) {
    std::string word = ascii_lower(text::trim(w));
    if (word == "birth") out.push_back(SearchKind::Birth);
    else if (word == "marriage") out.push_back(SearchKind::Marriage);
    else if (word == "death") out.push_back(SearchKind::Death);
    else if (auto k = record_kind_from_code(w)) out.push_back(*k);
  }
  return out;
}

// Takes the entries by value so that it can move their custom fields out.
std::vector<SearchAttempt> search_attempts_from_front_matter(std::vector<SearchFm> entries) {
  std::vector<SearchAttempt> out;
  for (auto& e : entries) {
    SearchAttempt a;
    a.date = text::unless_blank(e.date);
    a.portal = std::string(text::trim(e.portal));
    a.place = std::string(text::trim(e.place));
    a.kinds = record_kinds_from_words(e.kinds);
    a.year_from = e.from;
    a.year_to = e.to;
    // The outcome changes only when the text names something; a link with an empty target leaves
    // the default, the same as no `found` at all.
    if (e.found) {
      bool negative = false;
      CitationTarget target = found_target(*e.found, negative);
      if (!negative) a.outcome = SearchAttemptFound{std::move(target)};
    }
    a.note = text::unless_blank(e.note);
    a.custom_fields = std::move(e.custom_fields);
    // Tested on the converted values, so an entry with nothing but blank texts or unmatched kinds
    // also counts as empty. The years are tested for presence, so year 0 keeps the entry, and so
    // do custom fields alone.
    bool empty = !a.date && a.portal.empty() && a.place.empty() && a.kinds.empty() && !a.year_from && !a.year_to &&
                 std::holds_alternative<SearchAttemptNegative>(a.outcome) && !a.note && a.custom_fields.empty();
    if (!empty) out.push_back(std::move(a));
  }
  return out;
}

// The emitter takes a mapping as alternating keys and values, so each key must be followed by
// exactly one value, be it a scalar or a sequence.
void write_int_field(yaml::Emitter& e, std::string_view key, std::int32_t value) {
  e.text(key);
  e.integer(value);
}

void write_log_entries(yaml::Emitter& e, const std::vector<LogFm>& entries) {
  e.text("log");
  e.begin_sequence();
  for (const auto& entry : entries) {
    e.begin_mapping();
    if (entry.date) {
      e.text("date");
      e.text(*entry.date);
    }
    // Written even when empty, while an absent date leaves its key out.
    e.text("text");
    e.text(entry.text);
    // Must come before end_mapping, so that the fields belong to this entry and not to the level
    // around it.
    fm::emit_custom_fields(e, entry.custom_fields);
    e.end_mapping();
  }
  e.end_sequence();
}

void write_search_entries(yaml::Emitter& e, const std::vector<SearchFm>& entries) {
  e.text("searches");
  e.begin_sequence();
  for (const auto& s : entries) {
    e.begin_mapping();
    auto optional_text = [&](std::string_view key, const std::optional<std::string>& v) {
      if (!v) return;
      e.text(key);
      e.text(*v);
    };
    optional_text("date", s.date);
    // Empty strings and lists are left out; the reader's defaults restore them.
    if (!s.portal.empty()) {
      e.text("portal");
      e.text(s.portal);
    }
    if (!s.place.empty()) {
      e.text("place");
      e.text(s.place);
    }
    if (!s.kinds.empty()) {
      e.text("kinds");
      e.begin_sequence();
      for (const auto& k : s.kinds) e.text(k);
      e.end_sequence();
    }
    if (s.from) write_int_field(e, "from", *s.from);
    if (s.to) write_int_field(e, "to", *s.to);
    optional_text("found", s.found);
    optional_text("note", s.note);
    fm::emit_custom_fields(e, s.custom_fields);
    e.end_mapping();
  }
  e.end_sequence();
}

// The note type, title, status and id are always written, other keys only when they have content.
// Custom fields come last.
NoteTextResult render_research_note(const ResearchNote& note, const NoteTitles& people,
                                                               const SourceLinkNames& sources) {
  yaml::Emitter e;
  e.begin_mapping();
  write_note_type_field(e, NoteType::Research);
  e.text("title");
  e.text(note.title);
  auto aliases = collect_note_aliases(note.title, note.aliases);
  if (!aliases.empty()) {
    e.text("aliases");
    e.begin_sequence();
    for (const auto& a : aliases) e.text(a);
    e.end_sequence();
  }
  std::string_view question = text::trim(note.question);
  if (!question.empty()) {
    e.text("question");
    e.text(question);
  }
  e.text("status");
  e.text(research_status_word(note.status));
  if (!note.people.empty()) {
    e.text("people");
    e.begin_sequence();
    for (const auto& p : note.people) e.text(person_reference_link(p, people));
    e.end_sequence();
  }
  if (!note.log.empty()) {
    std::vector<LogFm> log;
    // Blank dates are dropped, but the entry's text is passed on untrimmed.
    for (const auto& entry : note.log) log.push_back(LogFm{trim_to_option(entry.date), entry.text, entry.custom_fields});
    write_log_entries(e, log);
  }
  if (!note.searches.empty()) {
    std::vector<SearchFm> searches;
    for (const auto& a : note.searches) {
      SearchFm s;
      s.date = trim_to_option(a.date);
      s.portal = std::string(text::trim(a.portal));
      s.place = std::string(text::trim(a.place));
      for (auto k : a.kinds) s.kinds.emplace_back(search_kind_word(k));
      s.from = a.year_from;
      s.to = a.year_to;
      // A search that found nothing sets no `found`, and an entry without that key is read back
      // with the default outcome.
      if (const auto* found = std::get_if<SearchAttemptFound>(&a.outcome))
        s.found = citation_target_link(found->target, std::nullopt, sources);
      s.note = trim_to_option(a.note);
      s.custom_fields = a.custom_fields;
      searches.push_back(std::move(s));
    }
    write_search_entries(e, searches);
  }
  if (auto conclusion = trim_to_option(note.conclusion)) {
    e.text("conclusion");
    e.text(*conclusion);
  }
  e.text("gedcom_id");
  e.text(note.id);
  fm::emit_custom_fields(e, note.custom_fields);
  e.end_mapping();
  auto yaml_text = finish_front_matter(e);
  // The emitter calls above are not checked one by one; this is the one place where rendering
  // reports failure.
  if (!yaml_text) return std::unexpected(yaml_text.error());
  return frame_note(*yaml_text, note.notes.value_or(""), fmt::format("# {}\n", note.title));
}

// Rendering comes first, so a note that can't be rendered never reaches the file. `rel_path` must
// be relative, since joining an absolute path would drop the root.
NoteWriteResult write_research_note(const NoteWriteTarget& target, const ResearchNote& note, std::string_view rel_path,
                                    const NoteTitles& people, const SourceLinkNames& sources) {
  auto text = render_research_note(note, people, sources);
  if (!text) return std::unexpected(text.error());
  return write_note_keeping_layout(target.root / std::filesystem::path(std::string(rel_path)), *text,
                                   target.skip_flush, reads_as_written_note(*text, parse_research_note));
}

}  // namespace corvane
