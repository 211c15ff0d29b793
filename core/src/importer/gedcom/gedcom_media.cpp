/*
 * Gathers the media links of a GEDCOM text in one pass over its lines, then answers for a record
 * id which files it has and what titles and formats go with them. The scan fills a MediaIndex:
 * OBJE records by their id, and links by the record or the cited source they belong to. Pointers
 * are stored unresolved, because the OBJE record may stand later in the text, so lookups wait
 * until the scan is over. The lookups only read the index; keep_described_web_links also takes
 * paths out of the caller's list.
 */
#include "importer/gedcom/gedcom_media.hpp"

#include <algorithm>

#include "exporter/gedcom_text.hpp"
#include "importer/gedcom/gedcom_lines.hpp"
#include "text.hpp"

namespace corvane {

// Files one collected OBJE: at level 0 as a record, which replaces an earlier one with the same
// id, otherwise as a link. A record whose paths are all blank is still stored, with no files, and
// import_gedcom counts it as left out.
void finish_media_object(MediaIndex& index, PendingMedia media) {
  if (media.owner.empty()) return;
  std::erase_if(media.files, [](const std::string& path) { return text::is_blank(path); });
  const bool primary = media.primary == MediaPrimary::Yes;
  if (media.level == 0) {
    index.objects[media.owner] =
        MediaObjectFiles{std::move(media.files), primary,         std::move(media.title), std::move(media.form),
                         media.form_under_file,  media.title_under_file};
    return;
  }
  // A pointer link keeps its three-valued primary mark, so that an unspecified one can give way to
  // the object's own. An inline link has no object to ask, and unspecified becomes false.
  MediaLink link = media.pointer ? MediaLink(MediaPointer{std::move(*media.pointer), media.primary})
                                 : MediaLink(InlineMedia{std::move(media.files), primary, std::move(media.title),
                                                         std::move(media.form), media.form_under_file,
                                                         media.title_under_file});
  auto& links = media.under_citation ? index.by_cited_source : index.by_owner;
  links[std::move(media.owner)].push_back(std::move(link));
}

namespace {

// A SOUR line that encloses the current line. `id` is none when the citation holds text instead of
// a pointer, and otherwise views the scanned text.
struct CitedSource {
  std::uint8_t level = 0;
  std::optional<std::string_view> id;
};

bool is_yes(std::string_view value) {
  return ascii_equal_ignoring_case(value, "TRUE") || ascii_equal_ignoring_case(value, "YES") ||
         ascii_equal_ignoring_case(value, "Y");
}

}  // namespace

// While `pending` is set, lines belong to an open OBJE. `sources` is a stack of the SOUR lines
// around the current line, with levels that rise from bottom to top.
MediaIndex scan_media_objects(std::string_view text) {
  MediaIndex index;
  std::optional<PendingMedia> pending;
  std::optional<std::string_view> record;  // the id of the current INDI, FAM, SOUR or OBJE record
  bool record_is_object = false;
  std::vector<CitedSource> sources;
  for_each_gedcom_line(text, [&](std::string_view raw) {
    auto line = gedcom_line_tokens(raw);
    if (!line) return;
    const unsigned level = line->level;
    // A line at the object's own level or above ends it: after "1 OBJE", "2 FILE" belongs to it
    // and "1 NOTE" does not. The exchange empties `pending` before the code below could take this
    // line for a part of the finished object.
    if (pending && level <= pending->level) finish_media_object(index, std::move(*std::exchange(pending, std::nullopt)));
    while (!sources.empty() && sources.back().level >= level) sources.pop_back();

    if (level == 0) {
      std::string_view id = text::trim(line->second);
      std::string_view tag = line->rest ? text::trim(*line->rest) : std::string_view();
      // Cleared first, so that the lines under a record of another kind, such as a submitter, are
      // passed over until the next record of interest.
      record.reset();
      record_is_object = false;
      if (!is_gedcom_pointer(id) || (tag != "INDI" && tag != "FAM" && tag != "SOUR" && tag != "OBJE")) return;
      record = id;
      record_is_object = tag == "OBJE";
      // A later record with the same id replaces the earlier one, its links too.
      if (!record_is_object) index.by_owner.erase(std::string(id));
      if (record_is_object) {
        pending.emplace();
        pending->owner = id;
      }
      return;
    }
    if (pending) {
      if (level == pending->level + 1u) {
        // Set anew by every direct child. A FORM or TITL two levels down therefore counts as the
        // file's only while FILE is the last direct child seen.
        pending->in_file = line->second == "FILE";
        if (pending->in_file) {
          // A FILE without a value still adds an empty path, which a CONC below can fill.
          // finish_media_object removes those that stay blank.
          pending->files.emplace_back(line->value().value_or(""));
        } else if (ascii_equal_ignoring_case(line->second, "_PRIM")) {
          auto v = line->value();
          // A _PRIM without a value, or with any word is_yes does not know, is an explicit No, and
          // on a pointer link it overrides the object's own mark.
          pending->primary = v && is_yes(*v) ? MediaPrimary::Yes : MediaPrimary::No;
        } else if (line->second == "TITL" && pending->title.empty()) {
          pending->title = std::string(line->value().value_or(""));
        } else if (line->second == "FORM" && pending->form.empty()) {
          pending->form = std::string(line->value().value_or(""));
        }
      } else if (level == pending->level + 2u && line->second == "FORM" && pending->in_file &&
                 pending->form.empty()) {
        pending->form = std::string(line->value().value_or(""));
        pending->form_under_file = true;
      } else if (level == pending->level + 2u && line->second == "TITL" && pending->in_file &&
                 pending->title.empty()) {
        pending->title = std::string(line->value().value_or(""));  // 5.5.1: the title under FILE
        pending->title_under_file = true;
      } else if (level == pending->level + 2u && line->second == "CONC" && pending->in_file &&
                 !pending->files.empty()) {
        // A path continued on the next line: leading spaces belong to it.
        if (line->rest) pending->files.back().append(text::trim_end(*line->rest));
      }
      // Lines inside an OBJE stop here, so a SOUR among them never joins `sources`.
      return;
    }
    if (!record) return;
    std::optional<std::string_view> value = line->value();
    if (line->second == "SOUR") {
      // A citation without a pointer is pushed too, but the search below passes over it to an
      // enclosing one.
      sources.push_back({line->level, value && is_gedcom_pointer(*value) ? value : std::nullopt});
    } else if (line->second == "OBJE" && !record_is_object) {
      PendingMedia media;
      media.level = line->level;
      if (value && is_gedcom_pointer(*value)) media.pointer = std::string(*value);
      // The innermost cited source owns the link: in "1 BIRT", "2 SOUR @S1@", "3 DATA", "4 OBJE"
      // the media goes to @S1@ and not to the person.
      for (auto it = sources.rbegin(); it != sources.rend(); ++it) {
        if (it->id) {
          media.owner = std::string(*it->id);
          media.under_citation = true;
          break;
        }
      }
      if (!media.under_citation) media.owner = std::string(*record);
      pending = std::move(media);
    }
  });
  // The last object has no following line to close it.
  if (pending) finish_media_object(index, std::move(*pending));
  return index;
}

namespace {

// A media link's FILE with its FORM and TITL, each where the file put it:
// beside FILE (GEDCOM 5.5) or under it (5.5.1).
YamlValue described_link(const std::string& path, const std::string& form, bool form_under_file,
                         const std::string& title, bool title_under_file) {
  YamlValue::Mapping kept, beside, under;
  if (!text::is_blank(form)) (form_under_file ? under : beside).emplace_back("FORM", YamlValue::string(form));
  if (!text::is_blank(title)) (title_under_file ? under : beside).emplace_back("TITL", YamlValue::string(title));
  // FILE is a plain string until something sits under it; then it is a mapping with the path as
  // "value". A form "jpg" under the file and a title "Boat" beside it give FILE {value: path,
  // FORM: jpg}, then TITL: Boat.
  if (under.empty()) {
    kept.emplace_back("FILE", YamlValue::string(path));
  } else {
    under.insert(under.begin(), {"value", YamlValue::string(path)});
    kept.emplace_back("FILE", YamlValue::mapping(std::move(under)));
  }
  for (auto& item : beside) kept.push_back(std::move(item));
  return YamlValue::mapping(std::move(kept));
}

struct FileDescription {
  std::string title, form;
  bool title_under_file = false, form_under_file = false;
};

}  // namespace

// Works in two steps: the first gathers one description per path over all links of `id`, the
// second writes those whose path is in `media`. `others` and `other_forms` count titles and forms
// that lost to a different earlier one; either may be null.
void describe_media_files(const MediaIndex& index, const std::string& id, const std::vector<std::string>& media,
                          CustomFields& fields, std::size_t* others, std::size_t* other_forms) {
  std::map<std::string_view, FileDescription> found;
  for (const auto* links : {&index.by_owner, &index.by_cited_source}) {
    auto entry = links->find(id);
    if (entry == links->end()) continue;
    for (const MediaLink& link : entry->second) {
      const std::vector<std::string>* files = nullptr;
      FileDescription described;
      if (const auto* own = std::get_if<InlineMedia>(&link)) {
        files = &own->files;
        described = {own->title, own->form, own->title_under_file, own->form_under_file};
      } else if (auto object = index.objects.find(std::get<MediaPointer>(link).target); object != index.objects.end()) {
        files = &object->second.files;
        const MediaObjectFiles& o = object->second;
        described = {o.title, o.form, o.title_under_file, o.form_under_file};
      }
      // A pointer to an OBJE record that the index does not have leads here and describes nothing.
      if (files == nullptr) continue;
      if (files->size() != 1) described.form.clear();  // whose FORM it was is not kept
      for (const std::string& path : *files) {
        // Title and form are settled separately, the first with text winning, so a path may take
        // them from two links. Titles "Boat", "" and "Ship" for one path keep "Boat" and add one
        // to `others`.
        FileDescription& d = found[path];
        if (!text::is_blank(described.title)) {
          if (text::is_blank(d.title)) {
            d.title = described.title;
            d.title_under_file = described.title_under_file;
          } else if (d.title != described.title && others != nullptr) {
            ++*others;
          }
        }
        if (text::is_blank(described.form)) continue;
        if (text::is_blank(d.form)) {
          d.form = described.form;
          d.form_under_file = described.form_under_file;
        } else if (d.form != described.form && other_forms != nullptr) {
          ++*other_forms;
        }
      }
    }
  }
  for (const std::string& path : media) {
    auto at = found.find(path);
    if (at == found.end()) continue;
    const FileDescription& d = at->second;
    if (text::is_blank(d.title) && text::is_blank(d.form)) continue;
    insert_custom_tag(fields, "OBJE", described_link(path, d.form, d.form_under_file, d.title, d.title_under_file));
    found.erase(at);  // a path listed twice is described once
  }
}

bool is_web_media_link(std::string_view path) {
  path = text::trim(path);
  return path.find("://") != std::string_view::npos || path.starts_with("mailto:");
}

// Moves a web address with a title or form from `media` into an OBJE custom field that holds all
// three, so it is not kept twice. An address without either stays in `media` as a plain path.
void keep_described_web_links(const MediaIndex& index, const std::string& id, std::vector<std::string>& media,
                              CustomFields& fields) {
  auto entry = index.by_owner.find(id);
  if (entry == index.by_owner.end()) return;
  for (const MediaLink& link : entry->second) {
    const auto* own = std::get_if<InlineMedia>(&link);
    // Only inline links with a single file qualify; pointer links and links with several files
    // leave `media` as it is.
    if (own == nullptr || own->files.size() != 1 || !is_web_media_link(own->files.front())) continue;
    if (text::is_blank(own->title) && text::is_blank(own->form)) continue;
    const std::string& path = own->files.front();
    auto at = std::find(media.begin(), media.end(), path);
    if (at == media.end()) continue;  // a second link to it: the first one speaks
    media.erase(at);
    insert_custom_tag(fields, "OBJE",
                      described_link(path, own->form, own->form_under_file, own->title, own->title_under_file));
  }
}

// Lists each path once, primary ones first and otherwise in the order found. Paths a, b and c
// (primary), then b again as primary, give b, c, a: the repeat marks b but does not move it behind
// c.
std::vector<std::string> media_paths_for(const MediaIndex& index, const std::string& id) {
  std::vector<std::pair<std::string_view, bool>> found;
  std::unordered_map<std::string_view, std::size_t> position;
  auto add = [&](std::string_view path, bool primary) {
    auto [it, fresh] = position.try_emplace(path, found.size());
    if (fresh) {
      found.emplace_back(path, primary);
    } else if (primary) {
      found[it->second].second = true;
    }
  };
  for (const auto* links : {&index.by_owner, &index.by_cited_source}) {
    auto entry = links->find(id);
    if (entry == links->end()) continue;
    for (const MediaLink& link : entry->second) {
      if (const auto* own = std::get_if<InlineMedia>(&link)) {
        for (const auto& path : own->files) add(path, own->primary);
        continue;
      }
      const auto& pointer = std::get<MediaPointer>(link);
      auto object = index.objects.find(pointer.target);
      if (object == index.objects.end()) continue;
      // The link's own mark wins over the object's, in both directions; the object's counts only
      // when the link has none.
      const bool primary = pointer.primary == MediaPrimary::Unspecified ? object->second.primary
                                                                         : pointer.primary == MediaPrimary::Yes;
      for (const auto& path : object->second.files) add(path, primary);
    }
  }
  std::vector<std::string> paths;
  paths.reserve(found.size());
  // Two passes over `found` instead of a sort keep the order within each group.
  for (bool primary : {true, false}) {
    for (const auto& [path, flag] : found)
      if (flag == primary) paths.emplace_back(path);
  }
  return paths;
}

}  // namespace corvane
