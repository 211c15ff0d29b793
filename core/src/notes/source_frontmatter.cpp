/*
 * Reads the front matter of a source note, renders a Source back into note text and writes it. The
 * reader makes one pass over the root mapping, sorting each key into a known field or the custom
 * fields, and then insists on a title. write_source_note stores exactly what render_source_note
 * returns, so both follow one path. yaml_string_list turns a raw value such as the aliases into a
 * plain list.
 */
#include "notes/source_frontmatter.hpp"

#include <fmt/format.h>

#include "yaml/fm_read.hpp"
#include "notes/links.hpp"
#include "notes/note_parsers.hpp"
#include "text.hpp"

namespace corvane {

Result<SourceFrontmatter> read_source_front_matter(std::string_view block) {
  auto document = yaml::parse_document(block);
  if (!document) return fail(document.error().display());
  return read_source_front_matter(*document);
}

Result<SourceFrontmatter> read_source_front_matter(const yaml::Document& document) {
  fm::Error error;
  fm::Walker w(document);
  const fm::Node* root = document.root;
  SourceFrontmatter src;
  fm::SeenFields seen;
  fm::CustomCollector custom;
  bool ok = fm::for_each_entry(w, root, "struct SourceFrontmatter", [&](std::string_view key, const fm::Node*,
                                                                       const fm::Node* value, fm::Error& err) {
    std::string_view field = key == "id" ? std::string_view("gedcom_id") : key;
    // Points at the member that takes the value when the key is one of the plain optional texts,
    // and stays null otherwise, so one test below covers them all. A new optional text needs a
    // line here and a matching one in render_source_note, or it would be read and not written
    // back.
    std::optional<std::string>* optional_text = nullptr;
    if (field == "author") optional_text = &src.author;
    else if (field == "publication") optional_text = &src.publication;
    else if (field == "abbreviation") optional_text = &src.abbreviation;
    else if (field == "category") optional_text = &src.category;
    else if (field == "repository") optional_text = &src.repository;
    else if (field == "call_number") optional_text = &src.call_number;
    else if (field == "url") optional_text = &src.url;
    else if (field == "text") optional_text = &src.text;
    bool known = optional_text || field == "title" || field == "aliases" || field == "media" || field == "gedcom_id";
    if (!known) return custom.add(w, key, value, err);
    // Marks the shared name, so `id` together with `gedcom_id` counts as a duplicate.
    if (!seen.mark(field)) {
      err = fm::duplicate_field(w, root, field);
      return false;
    }
    if (optional_text) return fm::read_optional_text(w, value, *optional_text, err);
    if (field == "title") return fm::read_text(w, value, src.title, err);
    if (field == "gedcom_id") return fm::read_text(w, value, src.gedcom_id, err);
    if (field == "media") return fm::read_text_list(w, value, src.media, err);
    // aliases: kept raw for the note reader
    const fm::Node* n = w.resolve(value, err);
    if (!n) return false;
    if (fm::is_plain_null(n)) return true;
    YamlValue v;
    if (!fm::read_value(w, n, v, err)) return false;
    src.aliases = std::move(v);
    return true;
  }, error);
  if (!ok) return fail(error.display());
  // The title is the one required field. This asks whether its key was present, not whether the
  // text has content.
  if (!seen.seen("title")) return fail(fm::missing_field(w, root, "title").display());
  if (!custom.finish(src.custom_fields, error)) return fail(error.display());
  return src;
}

NoteTextResult render_source_note(const Source& source) {
  yaml::Emitter e;
  e.begin_mapping();
  write_note_type_field(e, NoteType::Source);
  e.text("title");
  e.text(source.title);
  auto aliases = collect_note_aliases(source.title, source.aliases);
  if (!aliases.empty()) {
    e.text("aliases");
    e.begin_sequence();
    for (const auto& a : aliases) e.text(a);
    e.end_sequence();
  }
  // Trims the text and leaves the key out when nothing remains, so a blank author isn't written;
  // the title above goes out as it stands.
  auto optional_text = [&](std::string_view key, const std::optional<std::string>& v) {
    if (auto t = trim_to_option(v)) {
      e.text(key);
      e.text(*t);
    }
  };
  optional_text("author", source.author);
  optional_text("publication", source.publication);
  optional_text("abbreviation", source.abbreviation);
  optional_text("category", source.category);
  optional_text("repository", source.repository);
  optional_text("call_number", source.call_number);
  optional_text("url", source.url);
  optional_text("text", source.text);
  if (!source.media.empty()) {
    e.text("media");
    e.begin_sequence();
    for (const auto& m : source.media) e.text(m);
    e.end_sequence();
  }
  e.text("gedcom_id");
  e.text(source.id);
  fm::emit_custom_fields(e, source.custom_fields);
  e.end_mapping();
  auto yaml_text = finish_front_matter(e);
  if (!yaml_text) return std::unexpected(yaml_text.error());
  std::string heading = fmt::format("# {}\n", source.title);
  return frame_note(*yaml_text, source.notes.value_or(""), heading);
}

// The parser given to the check must be the one for source notes, because it has to understand the
// text just rendered.
NoteWriteResult write_source_note(const NoteWriteTarget& target, const Source& source, std::string_view rel_path) {
  auto note = render_source_note(source);
  if (!note) return std::unexpected(note.error());
  return write_note_keeping_layout(target.root / std::filesystem::path(std::string(rel_path)), *note,
                                   target.skip_flush, reads_as_written_note(*note, parse_source_note));
}

// Accepts one string or a list and reports no errors: what doesn't fit is passed over. A list of `
// Ann `, 1848 and an empty string gives `Ann` and `1848`. A lone number gives an empty list, since
// numbers are converted only inside a sequence.
std::vector<std::string> yaml_string_list(const std::optional<YamlValue>& value) {
  std::vector<std::string> out;
  if (!value || value->tag) return out;
  auto number_text = [](const YamlValue& v) -> std::optional<std::string> {
    if (v.tag) return std::nullopt;
    // The integer is tried first, so a whole number doesn't go through the float format.
    if (auto i = v.as_int()) return fmt::format("{}", *i);
    if (auto f = v.as_float()) return yaml::format_float64(*f);
    return std::nullopt;
  };
  if (const auto* s = value->as_string()) {
    std::string_view t = text::trim(*s);
    if (!t.empty()) out.emplace_back(t);
    return out;
  }
  if (const auto* seq = value->as_sequence()) {
    for (const auto& item : *seq) {
      // A tag on the outer value discards everything; here it discards only this item.
      if (item.tag) continue;
      if (const auto* s = item.as_string()) {
        std::string_view t = text::trim(*s);
        if (!t.empty()) out.emplace_back(t);
      } else if (auto n = number_text(item)) {
        out.push_back(std::move(*n));
      }
    }
  }
  return out;
}

}  // namespace corvane
