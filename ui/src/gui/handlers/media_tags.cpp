/*
 * Puts people on the photo shown in the viewer overlay and takes them off again. photo_overlay_arm
 * turns messages into changes of the overlay's PhotoTagState or into one of three operations that
 * tag, untag or choose the portrait. The operations share open_photo_operation, which yields the
 * vault root and the photo's relative path, nothing, or a task to return instead. A drawn box
 * waits in pending_region until a person is picked. Tagging then uses it up and writes the source
 * note, the crop and the person's note in that order, because the last refers to the other two.
 */
#include "gui/handlers/media_tags.hpp"

#include <algorithm>
#include <system_error>
#include <utility>

#include <fmt/format.h>

#include "edit/note_writes.hpp"
#include "files.hpp"
#include "gui/app/photo_tag.hpp"
#include "gui/app/status.hpp"
#include "gui/handlers/media.hpp"
#include "gui/panels/sources.hpp"
#include "gui/shell/photo/faces.hpp"
#include "i18n/locale.hpp"
#include "i18n/text_args.hpp"
#include "note_stem.hpp"
#include "model/labels.hpp"
#include "notes/note_paths.hpp"
#include "notes/writer.hpp"
#include "text.hpp"
#include "tk/image.hpp"
#include "tk/image_cutout.hpp"
#include "vault/media_store.hpp"
#include "vault/next_ids.hpp"
#include "vault/write_registry.hpp"

namespace corvane::ui {

namespace fs = std::filesystem;

namespace {

// Null without a workspace, without an overlay, with an overlay of another kind or with one that
// holds no state. The overlay owns the state, so the pointer must not be kept past a change of
// overlay.
PhotoTagState* shown_photo(App& app) {
  VaultWorkspace* ws = app.workspace();
  if (!ws || !ws->overlay) return nullptr;
  auto* overlay = std::get_if<PhotoTagOverlay>(&*ws->overlay);
  return overlay && overlay->state ? overlay->state.get() : nullptr;
}

// The file stem of a slash path: its last component without the text from
// the last "." on (".name" and ".." whole); empty without a last component.
std::string photo_file_stem(std::string_view photo) {
  const std::size_t cut = photo.find_last_of('/');
  const std::string_view last = cut == std::string_view::npos ? photo : photo.substr(cut + 1);
  if (last.empty() || last == ".." || last == ".") return std::string(last);
  // The last dot counts, so "scan.old.jpg" gives "scan.old". A dot in first place starts a name
  // and not an extension, so ".name" stays whole.
  const std::size_t dot = last.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return std::string(last);
  return std::string(last.substr(0, dot));
}

// The photo's title for a source made by tagging.
std::string photo_title(std::string_view photo) {
  std::string stem = photo_file_stem(photo);
  // A path that ends in a slash has no stem; the whole path then serves, so the title is empty
  // only for an empty path.
  return stem.empty() ? std::string(photo) : stem;
}

// The shown photo as a vault-relative slash path, when it lies in the vault
// and passes the media path rule.
std::optional<std::string> shown_photo_rel(const fs::path& photo, const fs::path& vault) {
  std::string rel = photo_rel_text(vault, photo);
  // The empty list of kinds lets any extension through; the rest of the rule still applies.
  if (rel.empty() || !vault_relative_media_path(vault, rel, {})) return std::nullopt;
  return rel;
}

// The source id enclosed in at-signs, without them; none for another text.
std::optional<std::string> bare_source_id(const std::string& id) {
  // Three characters are the least that leave an id between the signs: "@S1@" gives "S1", while
  // "@@" gives none.
  if (id.size() < 3 || id.front() != '@' || id.back() != '@') return std::nullopt;
  return id.substr(1, id.size() - 2);
}

// Citations hold the id without its at-signs and the tree's sources with them, so they are put
// back for the comparison: a cited "S1" matches "@S1@". A citation whose target holds no id never
// matches.
bool cites_source(const Person& person, const std::string& source_id) {
  return std::ranges::any_of(person.sources, [&](const SourceCitation& c) {
    const SourceId* id = target_id(c.target);
    return id && "@" + id->value + "@" == source_id;
  });
}

// The source a tag will cite. The id and title are copies, so they stay usable when the tree
// changes; write_error is set when the source's note could not be written.
struct CitedSource {
  std::string id;
  std::string title;
  std::optional<StatusLine> write_error;
};

// Finds or makes the source for a photo, in three steps: a source in the tree that lists the
// photo, else the open editor's draft if it lists the photo, else a new source holding just this
// photo. The first case returns without writing; the other two store the source in the tree and
// write its note at once. A failed write does not stop the caller, it is handed back in
// write_error.
CitedSource source_for_photo(App& app, const std::string& photo, const fs::path& root) {
  VaultWorkspace* ws = app.workspace();
  for (const auto& [id, source] : ws->tree->sources)
    if (std::ranges::find(source.media, photo) != source.media.end()) return {id, source.title, std::nullopt};
  FamilyTree& tree = app.tree_mut();
  Source source;
  SourcesPanelState& editor = ws->sources;
  // A draft that already lists the photo is stored itself, so that no second source is made beside
  // it. Its blank id and title are filled in on the draft and not just on the copy, so the editor
  // goes on with the same source.
  if (editor.draft && std::ranges::find(editor.draft->media, photo) != editor.draft->media.end()) {
    if (text::trim(editor.draft->id).empty()) editor.draft->id = next_source_xref(tree);
    if (text::trim(editor.draft->title).empty()) editor.draft->title = photo_title(photo);
    source = source_from_editor_fields(*editor.draft, editor.draft->id);
  } else {
    source.id = next_source_xref(tree);
    source.title = photo_title(photo);
    source.media.push_back(photo);
  }
  // Taken before the source is moved into the tree, after which its fields can no longer be relied
  // on.
  CitedSource cited{source.id, source.title, std::nullopt};
  // Must be asked before the insert, after which the id is always present. The answer decides
  // whether the note is written as a new file or against the stamp of the one already read.
  const bool created = !tree.sources.contains(source.id);
  tree.sources.insert_or_assign(source.id, std::move(source));
  touch_source_mtime(tree, cited.id);
  cited.write_error = report_note_write_error(cited.title, write_source_to_vault(tree, cited.id, root, created));
  return cited;
}

// The common opening of the three operations: the vault root and the
// shown photo's vault-relative path; a task when the migration asks first.
struct PhotoOpening {
  fs::path root;
  std::string photo;
};
// Three outcomes: monostate when there is nothing to do, a PhotoOpening to go on with, or a task
// the caller must return in place of its own work. With consume_box set, box must point to an
// array, which receives the drawn box; otherwise it is not touched and may be null.
std::variant<std::monostate, PhotoOpening, tk::Task> open_photo_operation(App& app, bool consume_box,
                                                                          std::array<float, 4>* box) {
  RootOrTask guard = vault_root_unless_migration_pending(app);
  if (auto* task = std::get_if<tk::Task>(&guard)) return std::move(*task);
  const fs::path root = std::get<fs::path>(guard);
  PhotoTagState* state = shown_photo(app);
  if (!app.vault_open() || !state) return std::monostate{};
  if (consume_box) {
    // The box is taken out as it is read, so a second pick finds none and does nothing. It stays
    // used up even if the photo's path is refused below.
    const auto pending = std::exchange(state->pending_region, std::nullopt);
    if (!pending) return std::monostate{};
    *box = *pending;
    state->query.clear();
  }
  auto photo = shown_photo_rel(state->path, root);
  if (!photo) return std::monostate{};
  (void)app.tree_mut();
  return PhotoOpening{root, std::move(*photo)};
}

// The guarded write's refusal, when the person's note changed on disk since
// it was read (or last written here).
std::optional<Error> person_note_changed_outside(const FamilyTree& tree, const std::string& person_id,
                                                 const fs::path& root) {
  // An empty path leaves nothing to compare and counts as unchanged.
  const std::string rel = person_note_rel_path(tree, person_id);
  if (rel.empty()) return std::nullopt;
  VaultWriteSession session = begin_vault_write(root);
  const bool changed = note_changed_on_disk(session, rel, loaded_note_state(tree, NoteKind::Person, person_id));
  end_vault_write(std::move(session));
  if (!changed) return std::nullopt;
  // The conflict is put together by hand and passed through the same note_write_report_error that
  // serves write_person_to_vault, so this early refusal is an error of the same form as one from
  // the write itself.
  NoteWriteOutcome outcome;
  outcome.conflicts.push_back(WrittenNote{person_id, person_label_or_id(tree, person_id), rel});
  Status refused = note_write_report_error(std::move(outcome));
  return refused ? std::nullopt : std::optional(refused.error());
}

// What a tag whose note could not be written leaves behind goes again: its
// portrait crop and the source note it made for the photo.
void take_back_tag_files(FamilyTree& tree, const fs::path& root, const std::optional<std::string>& new_cut,
                         const std::optional<std::string>& new_source) {
  // Failures to remove go into ec and are not reported, since the failed write is what the user is
  // told about. Each path passes its path check again before anything is deleted.
  std::error_code ec;
  if (new_cut)
    if (const auto file = vault_relative_media_path(root, *new_cut, {})) fs::remove(*file, ec);
  if (new_source) {
    // The path is worked out from the tree, so it must be read before the source is erased from
    // it.
    const std::string rel = source_note_rel_path(tree, *new_source);
    if (const auto file = checked_note_path(root, rel)) fs::remove(*file, ec);
    tree.sources.erase(*new_source);
  }
}

// The ok text is used only after a successful write. The open tabs are refreshed in both cases,
// because the tree in memory may have changed even when the write failed.
void show_outcome(App& app, const Status& written, std::string ok) {
  if (written) app.set_status(StatusLine::ordinary(std::move(ok)));
  else app.set_status(status_line_error(written.error().message));
  app.refresh_open_tabs();
}

// Untag and portrait: the common opening, the person's change (the status
// key, or none when nothing changed), the note written.
template <class Change>
tk::Task change_tagged_person(App& app, const std::string& person_id, Change change) {
  auto opening = open_photo_operation(app, false, nullptr);
  if (auto* task = std::get_if<tk::Task>(&opening)) return std::move(*task);
  auto* open = std::get_if<PhotoOpening>(&opening);
  if (!open) return {};
  FamilyTree& tree = app.tree_mut();
  const auto found = tree.persons.find(person_id);
  if (found == tree.persons.end()) return {};
  // A null key ends the operation with no write and no status, so a change must leave the person
  // as it was when it returns null.
  const char* done = change(found->second, *open);
  if (!done) return {};
  const Person copy = found->second;
  show_outcome(app, write_person_to_vault(tree, copy, open->root), lookup_text(done));
  return {};
}

}  // namespace

// The path follows from the person and the photo alone. Untagging and choosing a portrait can
// therefore work it out again to find the crop, and the tag need not store it. The photo's own
// extension is dropped, as the crop is a JPEG whatever the photo was: "Media/wedding.png" ends in
// "_wedding.jpg" if sanitizing leaves the stem alone.
std::string tag_portrait_path(std::string_view person_id, std::string_view photo) {
  return fmt::format("{}/portraits/{}_", "Media", note_stem_from_id(person_id)) +
         fmt::format("{}.jpg", sanitize_media_name(photo_file_stem(photo)));
}

std::optional<std::string> save_tag_portrait(const fs::path& vault, const PhotoTag& tag, std::string_view person_id) {
  const auto photo = vault_relative_media_path(vault, tag.photo, {});
  if (!photo) return std::nullopt;
  // Cut in memory before any folder is made, so a photo that cannot be cut leaves nothing behind
  // on disk.
  const auto bytes = tk::cut_out_jpeg(*photo, tk::CutoutBox{tag.x, tag.y, tag.w, tag.h}, 75);
  if (!bytes) return std::nullopt;
  const std::string target = tag_portrait_path(person_id, tag.photo);
  // The write rule is used here because the crop need not exist yet, while
  // vault_relative_media_path accepts only an entry that is there.
  const auto file = media_write_target(vault, target);
  if (!file) return std::nullopt;
  std::error_code ec;
  fs::create_directories(file->parent_path(), ec);
  if (ec) return std::nullopt;
  // The folder made may be reached through a link made meanwhile: look again.
  if (!media_write_target(vault, target)) return std::nullopt;
  const std::string_view data(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  if (!write_file_atomically(*file, data)) return std::nullopt;
  return target;
}

Status write_person_to_vault(const FamilyTree& tree, const Person& person, const fs::path& vault) {
  VaultWriteSession session = begin_vault_write(vault);
  Status result = note_write_report_error(write_note_batch_persons_relations(session, tree, person));
  end_vault_write(std::move(session));
  return result;
}

// Everything that can refuse the tag without a trace comes first: no box, an unknown person, a
// note changed outside. Then come the source, the crop and the person's note. If that last write
// fails, the files this tag made are removed and the person is put back.
tk::Task tag_person_on_photo(App& app, const std::string& person_id) {
  std::array<float, 4> box{};
  auto opening = open_photo_operation(app, true, &box);
  if (auto* task = std::get_if<tk::Task>(&opening)) return std::move(*task);
  auto* open = std::get_if<PhotoOpening>(&opening);
  if (!open) return {};
  if (!app.tree_mut().persons.contains(person_id)) return {};
  // A tag is one change: a person's note changed outside since it was read
  // refuses it before the portrait crop or a new source note is written.
  if (auto refused = person_note_changed_outside(app.tree_mut(), person_id, open->root)) {
    show_outcome(app, std::unexpected(std::move(*refused)), {});
    return {};
  }
  // The count tells a source that was added from one that was found or replaced under its id,
  // because only an added one makes the map grow. A source whose note failed to write does not
  // count as made.
  const std::size_t sources_before = app.tree_mut().sources.size();
  const CitedSource source = source_for_photo(app, open->photo, open->root);
  const bool made_source = app.tree_mut().sources.size() > sources_before && !source.write_error;
  FamilyTree& tree = app.tree_mut();
  // Not tested against end: the id was found in persons above, and since then only sources were
  // changed.
  const auto found = tree.persons.find(person_id);
  Person& person = found->second;
  // Copied before the first change, so that a failed write can restore the whole record.
  const Person untagged = person;
  // A person has one tag per photo: tagging again replaces the older box.
  std::erase_if(person.photo_tags_mut(), [&](const PhotoTag& t) { return t.photo == open->photo; });
  PhotoTag tag{open->photo, box[0], box[1], box[2], box[3], {}};
  person.photo_tags_mut().push_back(tag);
  std::error_code crop_ec;
  // Looked up before the new crop is saved, as afterwards a file would be there in either case.
  // The answer decides whether a failed tag may delete it.
  const auto crop_file = vault_relative_media_path(open->root, tag_portrait_path(person_id, tag.photo), {});
  const bool crop_existed = crop_file && fs::exists(*crop_file, crop_ec);
  const std::optional<std::string> cut = save_tag_portrait(open->root, tag, person_id);
  // The tag does not depend on the crop. When none could be saved, the photo itself is listed in
  // the person's media, and an entry already there is not added twice.
  const std::string entry = cut ? *cut : open->photo;
  if (std::ranges::find(person.media, entry) == person.media.end()) person.media.push_back(entry);
  // Stays empty when the person already cites the source, which also selects the shorter status
  // text below.
  std::vector<std::string> cited;
  if (!cites_source(person, source.id)) {
    SourceCitation citation;
    // An id such as "@S1@" is cited as the SourceId "S1"; an id of another shape goes in as it
    // stands.
    if (auto bare = bare_source_id(source.id)) citation.target = SourceId{*bare};
    else citation.target = source.id;
    person.sources.push_back(std::move(citation));
    cited.push_back(source.title);
  }
  const Person copy = person;
  const Status written = write_person_to_vault(tree, copy, open->root);
  if (!written) {
    // Only what this tag created is taken back. A crop that was there before stays, since the
    // restored person may still list it.
    take_back_tag_files(tree, open->root, crop_existed ? std::nullopt : cut,
                        made_source ? std::optional(source.id) : std::nullopt);
    tree.persons.at(person_id) = untagged;
  }
  if (source.write_error) app.set_status(*source.write_error);
  show_outcome(app, written,
               cited.empty() ? lookup_text("photo.tagged")
                             : lookup_text_with_args("photo.tagged_cited",
                                                     {{"name", fmt::format("{}", fmt::join(cited, ", "))}}));
  return {};
}

tk::Task remove_photo_tag(App& app, const std::string& person_id) {
  return change_tagged_person(app, person_id, [&](Person& person, const PhotoOpening& open) -> const char* {
    // Without a tag on this photo nothing is written and no status appears.
    if (std::erase_if(person.photo_tags_mut(), [&](const PhotoTag& t) { return t.photo == open.photo; }) == 0) return nullptr;
    const std::string cut = tag_portrait_path(person_id, open.photo);
    // The file is deleted only if the person's media listed the crop. A photo listed as a whole
    // stays in the media, and so does the source citation.
    if (erase(person.media, cut) > 0)
      if (const auto file = vault_relative_media_path(open.root, cut, {})) {
        std::error_code ec;
        fs::remove(*file, ec);
      }
    return "photo.tag_removed";
  });
}

tk::Task set_portrait_from_tag(App& app, const std::string& person_id) {
  return change_tagged_person(app, person_id, [&](Person& person, const PhotoOpening& open) -> const char* {
    const auto at = std::ranges::find(person.media, tag_portrait_path(person_id, open.photo));
    if (at == person.media.end()) return nullptr;
    // Moves the crop to the front and keeps the order of the others: with the crop third, a, b,
    // crop, d becomes crop, a, b, d.
    std::rotate(person.media.begin(), at, at + 1);
    return "photo.portrait_set";
  });
}

std::optional<tk::Task> move_photo_tag_highlight(App& app, std::int64_t step) {
  PhotoTagState* state = shown_photo(app);
  if (!state || !state->pending_region) return std::nullopt;
  const std::size_t shown = photo_tag_results(app.workspace()->people_rows, state->query).size();
  // Signed arithmetic, so a step back past the first result gives a negative number and does not
  // wrap to a huge one.
  const std::int64_t next = static_cast<std::int64_t>(state->highlight) + step;
  // With five results and the highlight on 3, a step of 4 gives 7 and is held at 4, and a step of
  // -5 gives 0. The test for no results must come first, as shown - 1 would wrap.
  state->highlight = next < 0 || shown == 0 ? 0 : static_cast<std::uint32_t>(std::min<std::uint64_t>(next, shown - 1));
  return tk::Task::scroll_to("photo_tag_results", photo_tag_scroll_offset(state->highlight));
}

// A message of the photo viewer counts as handled even when no photo is shown, and then yields an
// empty task; nullopt is kept for messages that belong elsewhere.
std::optional<tk::Task> photo_overlay_arm(App& app, Message& message) {
  if (auto* m = message.get_if<m::PreviewImage>()) {
    if (VaultWorkspace* ws = app.workspace()) {
      // Each preview starts with a new state, so no box, search text or highlight carries over
      // from the photo shown before.
      auto state = std::make_shared<PhotoTagState>();
      state->path = std::move(m->v0);
      ws->overlay = PhotoTagOverlay{std::move(state)};
    }
    return tk::Task{};
  }
  if (auto* m = message.get_if<m::PhotoFacesMode>()) {
    if (PhotoTagState* state = shown_photo(app)) {
      state->faces_mode = m->v0;
      // Switching the mode on or off drops a box that still waits for its person.
      state->pending_region.reset();
      // A size of 0 by 0 means not measured yet, so the file is looked at once and only when faces
      // are wanted. A photo without a readable size is stored as 1 by 1, which keeps later
      // switches from measuring it again.
      if (m->v0 && state->image_size == std::array<std::uint32_t, 2>{0, 0}) {
        const tk::ImageSize size = tk::image_dimensions(tk::ImageHandle::from_path(state->path));
        state->image_size = size.width && size.height ? std::array<std::uint32_t, 2>{size.width, size.height}
                                                      : std::array<std::uint32_t, 2>{1, 1};
      }
    }
    return tk::Task{};
  }
  if (auto* m = message.get_if<m::PhotoRegionDrawn>()) {
    PhotoTagState* state = shown_photo(app);
    if (!state) return tk::Task{};
    // From here on the box awaits a person, and move_photo_tag_highlight takes the arrow steps.
    // The search starts empty with its first result highlighted.
    state->pending_region = std::array<float, 4>{m->v0, m->v1, m->v2, m->v3};
    state->query.clear();
    state->highlight = 0;
    return tk::Task::focus("photo_tag_input");
  }
  if (auto* m = message.get_if<m::PhotoTagSearch>()) {
    if (PhotoTagState* state = shown_photo(app)) {
      state->query = std::move(m->v0);
      // New search text gives other results, so the old position would point at a different
      // person.
      state->highlight = 0;
    }
    return tk::Task{};
  }
  if (message.get_if<m::PhotoTagCancel>()) {
    if (PhotoTagState* state = shown_photo(app)) state->pending_region.reset();
    return tk::Task{};
  }
  if (auto* m = message.get_if<m::PhotoTagPick>()) return tag_person_on_photo(app, m->v0);
  if (auto* m = message.get_if<m::PhotoTagRemove>()) return remove_photo_tag(app, m->v0);
  if (auto* m = message.get_if<m::PhotoTagPortrait>()) return set_portrait_from_tag(app, m->v0);
  return std::nullopt;
}

}  // namespace corvane::ui
