/*
 * Turns picked image files into media entries of persons and sources, and decides which vault
 * paths may be opened or written as media. Messages enter through media_form_arm: an add message
 * starts a file dialog, and its answer comes back later as a picked message. Picks for a person or
 * a source change just the open draft. A scan for a citation goes further, into the tree's source
 * and that source's note, by way of attach_scan_to_cited_source. The path checks compare resolved
 * paths with the resolved vault root.
 */
#include "gui/handlers/media.hpp"

#include <algorithm>
#include <expected>
#include <span>
#include <system_error>
#include <utility>

#include "files.hpp"
#include "edit/note_writes.hpp"
#include "gui/app/status.hpp"
#include "gui/app/ui_msg.hpp"
#include "gui/handlers/edit_form.hpp"
#include "gui/vault_ops/file_dialogs.hpp"
#include "i18n/locale.hpp"
#include "i18n/text_args.hpp"
#include "logging.hpp"
#include "notes/note_paths.hpp"
#include "notes/writer.hpp"
#include "text.hpp"
#include "vault/media_store.hpp"
#include "vault/next_ids.hpp"
#include "vault/write_registry.hpp"
#include "wikilink.hpp"

namespace corvane::ui {

namespace fs = std::filesystem;

namespace {

constexpr const char* kMediaLog = "corvane_ui::gui::handlers::media";

// The edit state of the person being edited, or null without a workspace, an edited person or a
// state for them. The pointer leads into the workspace's own map, so changes through it reach the
// draft; a non-null answer also means app.workspace() is set.
EditState* media_edit(App& app) {
  VaultWorkspace* ws = app.workspace();
  if (!ws || !ws->edited_person) return nullptr;
  auto found = ws->edit_states.find(*ws->edited_person);
  return found == ws->edit_states.end() ? nullptr : &found->second;
}

// The last part of the path as the user knows it.
std::string_view display_file_name(std::string_view rel) {
  // Both separators count, whatever the platform: "Media\a.jpg" and "Media/a.jpg" both give
  // "a.jpg".
  const std::size_t cut = rel.find_last_of("/\\");
  return cut == std::string_view::npos ? rel : rel.substr(cut + 1);
}

// Component-wise: `inner` is `outer` or lies below it.
bool lies_under(const fs::path& inner, const fs::path& outer) {
  // Whole components are compared because a plain text prefix would take "/vault2/a.jpg" to lie
  // below "/vault"; here "vault2" and "vault" differ and the answer is false. Links and ".." are
  // not resolved, so callers pass canonical paths.
  auto i = inner.begin();
  for (auto o = outer.begin(); o != outer.end(); ++o, ++i) {
    if (o->empty()) continue;  // a trailing separator
    if (i == inner.end() || *i != *o) return false;
  }
  return true;
}

tk::Task pick_person_media() {
  FileDialogRequest request;
  request.kind = FileDialogRequest::Kind::OpenFile;
  request.filters.push_back(tk::FileFilter{"Image", {"jpg", "jpeg", "png", "gif", "webp", "bmp"}});
  return file_dialog_task(std::move(request), [](std::optional<fs::path> path) {
    return Message(m::MediaFilePicked{std::move(path)});
  });
}

tk::Task pick_source_media() {
  tk::FileDialog options;
  options.filters.push_back(tk::FileFilter{"Image", {"jpg", "jpeg", "png", "gif", "webp", "bmp"}});
  options.multiple = true;
  return tk::Task::open_files(std::move(options), [](std::vector<fs::path> chosen) -> tk::Message {
    std::erase_if(chosen, [](const fs::path& p) { return p.empty(); });
    // A cancelled dialog and a choice of nothing but empty paths both become nullopt, so the
    // handler has one case to test and never gets an empty list.
    std::optional<std::vector<fs::path>> paths;
    if (!chosen.empty()) paths = std::move(chosen);
    return msg(Message(m::SourceMediaFilePicked{std::move(paths)}));
  });
}

// The fact and both positions are captured by value, since the answer arrives after this call has
// returned. The draft may have changed by then, so attach_scan_to_cited_source checks them again.
tk::Task pick_cite_media(FactRef fact, std::size_t fact_at, std::size_t citation_at) {
  FileDialogRequest request;
  request.kind = FileDialogRequest::Kind::OpenFile;
  request.filters.push_back(tk::FileFilter{"Image", {"jpg", "jpeg", "png", "gif", "webp", "bmp"}});
  return file_dialog_task(std::move(request), [fact, fact_at, citation_at](std::optional<fs::path> path) {
    return Message(m::CiteMediaFilePicked{fact, fact_at, citation_at, std::move(path)});
  });
}

// The key of the source a citation names: by id, or by its title (the
// first source met with that title); none for a title no source has.
// An unexpected value: the citation names no source at all.
std::expected<std::optional<std::string>, std::monostate> cited_source_key(const FamilyTree& tree,
                                                                            const SourceCitation& citation) {
  if (const SourceId* id = target_id(citation.target)) {
    std::string key = "@" + id->value + "@";
    // An id "S1" is looked up as "@S1@". An id the tree lacks is unexpected rather than an inner
    // nullopt, because the caller answers the inner nullopt by creating a source, and an id gives
    // no title to create one from.
    if (!tree.sources.contains(key)) return std::unexpected(std::monostate{});
    return key;
  }
  const std::string* free = target_free(citation.target);
  if (!free || text::trim(*free).empty()) return std::unexpected(std::monostate{});
  const std::string title(text::trim(parse_wikilink(*free).target));
  // The match is exact after trimming, so a difference in case makes it another title.
  for (const auto& [key, source] : tree.sources)
    if (text::trim(source.title) == title) return std::optional<std::string>(key);
  return std::optional<std::string>();
}

}  // namespace

tk::Task attach_scan_to_cited_source(App& app, const FactRef& fact, std::size_t fact_at, std::size_t citation_at,
                                     const fs::path& file) {
  // Works in three steps: find the draft's citation, settle which source it names, then add the
  // file to that source and write its note. The early returns before the source is settled leave
  // the tree and the draft as they were.
  RootOrTask guard = vault_root_unless_migration_pending(app);
  if (auto* task = std::get_if<tk::Task>(&guard)) return std::move(*task);
  const fs::path root = std::get<fs::path>(guard);
  EditState* state = media_edit(app);
  if (!state || !fact_agrees(fact, fact_at)) return {};
  std::vector<SourceCitation>* list = draft_citations_of(state->draft, fact);
  if (!list || citation_at >= list->size()) return {};
  SourceCitation& citation = (*list)[citation_at];
  // Settled before the file is handled, so a citation without a source ends in its own status
  // message. The result has two layers: the outer one says whether a source is named at all, the
  // inner one whether the tree already has it.
  const auto named = cited_source_key(*app.workspace()->tree, citation);
  if (!named) {
    app.set_status(status_line_error(lookup_text("status.cite_media_no_source")));
    return {};
  }
  const auto rel = copy_media_into_vault(root, file);
  if (!rel) {
    app.set_status(status_line_error(lookup_text("status.cite_media_failed")));
    return {};
  }
  std::string key;
  if (*named) {
    key = **named;
  } else {
    FamilyTree& tree = app.tree_mut();
    key = next_source_xref(tree);
    Source source;
    source.id = key;
    // Dereferencing target_free needs no test here: cited_source_key gives an empty inner value
    // just for a citation with free text. The title is trimmed and parsed as it is there, so the
    // next lookup of this citation finds the new source.
    source.title = std::string(text::trim(parse_wikilink(*target_free(citation.target)).target));
    source.category = citation.new_category.to_optional();
    tree.sources.insert_or_assign(key, std::move(source));
    touch_source_mtime(tree, key);
    // The category has passed to the new source, so the citation no longer carries it.
    citation.new_category.reset();
  }
  FamilyTree& tree = app.tree_mut();
  const auto source = tree.sources.find(key);
  if (source == tree.sources.end()) return {};
  // A file already listed is not added twice, but the note is written all the same.
  if (std::ranges::find(source->second.media, *rel) == source->second.media.end()) source->second.media.push_back(*rel);
  const std::string title = source->second.title;
  if (auto line = report_note_write_error(title, write_source_to_vault(tree, key, root, !*named))) {
    app.set_status(std::move(*line));
    return {};
  }
  app.set_status(StatusLine::ordinary(lookup_text_with_args("status.cite_media_added", {{"name", title}})));
  return {};
}

// A source just created is written with its note's loaded state given as absent; an existing one
// takes the capturing variant. A created id that the tree doesn't hold falls to the second branch
// too. The session is ended before the outcome becomes a status, whether or not the write
// succeeded.
Status write_source_to_vault(const FamilyTree& tree, const std::string& id, const fs::path& vault, bool created) {
  VaultWriteSession session = begin_vault_write(vault);
  NoteWriteOutcome outcome;
  if (const auto source = tree.sources.find(id); created && source != tree.sources.end())
    outcome = write_note_batch_sources(
        session, {PreparedSourceNote{source->second, source_note_rel_path(tree, id), LoadedNoteState::absent()}});
  else
    outcome = write_note_batch_sources_capture(session, tree, id);
  end_vault_write(std::move(session));
  return note_write_report_error(std::move(outcome));
}

// The reason for a failure goes to the log alone; callers see nullopt and must show their own
// message if the user is to know.
std::optional<std::string> copy_media_into_vault(const fs::path& vault, const fs::path& file) {
  auto stored = media_target_file_name(vault, file);
  if (!stored) {
    LOG_WARN(kMediaLog, "media: {} not copied: {}", text::decode_utf8_lossy(file.string()), stored.error().message);
    return std::nullopt;
  }
  return stored->name;
}

// Empty kinds admit every extension. Gone means that nothing exists at the path, and Refused
// covers every other failure, so callers can word the two differently. The joined path is
// returned, not the canonical one.
std::expected<fs::path, MediaPathRefusal> vault_relative_media_path(const fs::path& vault, std::string_view rel,
                                                                    std::span<const std::string_view> kinds) {
  const auto full = join_vault_relative_path(vault, rel);
  if (!full) return std::unexpected(MediaPathRefusal::Refused);
  if (!kinds.empty() && !path_extension_in(rel, kinds)) return std::unexpected(MediaPathRefusal::Refused);
  std::error_code ec;
  const fs::file_status status = fs::symlink_status(*full, ec);
  // Tested before ec, because a missing file may set ec as well and would then count as Refused.
  if (status.type() == fs::file_type::not_found) return std::unexpected(MediaPathRefusal::Gone);
  if (ec || fs::is_directory(status) || fs::is_symlink(status)) return std::unexpected(MediaPathRefusal::Refused);
  const fs::path real_file = fs::canonical(*full, ec);
  if (ec) return std::unexpected(MediaPathRefusal::Refused);
  const fs::path real_root = fs::canonical(vault, ec);
  // The link test above sees the last component alone. A linked folder on the way shows up here:
  // if Media/x leads to /other, Media/x/a.jpg resolves to /other/a.jpg, which is not below the
  // root. The root is resolved too, as the vault itself may be reached through a link.
  if (ec || !lies_under(real_file, real_root)) return std::unexpected(MediaPathRefusal::Refused);
  return *full;
}

std::optional<fs::path> media_write_target(const fs::path& vault, std::string_view rel) {
  if (!rel.starts_with("Media/")) return std::nullopt;
  const auto full = join_vault_relative_path(vault, rel);
  if (!full) return std::nullopt;
  std::error_code ec;
  const fs::path real_root = fs::canonical(vault, ec);
  if (ec) return std::nullopt;
  // weakly_canonical accepts a target that doesn't exist yet, where canonical would fail.
  const fs::path real_target = fs::weakly_canonical(*full, ec);
  if (ec || !lies_under(real_target, real_root)) return std::nullopt;
  // A link whose target is missing counts as nonexistent for weakly_canonical, which keeps its
  // name unresolved, so it passes the test above and has to be caught here.
  if (fs::is_symlink(fs::symlink_status(*full, ec))) return std::nullopt;
  return *full;
}

void show_file_error_status(App& app, std::string_view key, std::string_view file) {
  app.set_status(status_line_error(lookup_text_with_args(key, {{"file", std::string(file)}})));
}

void open_media(App& app, const std::string& rel) {
  const VaultWorkspace* ws = app.workspace();
  if (!ws) return;
  const auto full = vault_relative_media_path(ws->vault_root, rel, MEDIA_EXTENSIONS);
  if (!full) {
    show_file_error_status(app, full.error() == MediaPathRefusal::Gone ? "status.media_gone" : "status.media_refused",
                           display_file_name(rel));
    return;
  }
  app.media_opener(*full);
}

// An empty task means the message was handled, even if nothing changed; nullopt means it belongs
// to another handler.
std::optional<tk::Task> media_form_arm(App& app, Message& message) {
  if (message.get_if<m::AddMediaToPerson>()) return pick_person_media();
  if (message.get_if<m::SourceAddMedia>()) return pick_source_media();
  if (auto* m = message.get_if<m::CiteAddMedia>()) return pick_cite_media(m->v0, m->v1, m->v2);
  if (auto* m = message.get_if<m::CiteMediaFilePicked>()) {
    if (!m->v3) return tk::Task{};
    return attach_scan_to_cited_source(app, m->v0, m->v1, m->v2, *m->v3);
  }
  if (auto* m = message.get_if<m::SourceMediaFilePicked>()) {
    VaultWorkspace* ws = app.workspace();
    // The draft may have been closed while the dialog was open; the picked files are then dropped.
    if (!m->v0 || !ws || !ws->sources.draft) return tk::Task{};
    for (const fs::path& file : *m->v0)
      if (auto rel = copy_media_into_vault(ws->vault_root, file))
        if (std::ranges::find(ws->sources.draft->media, *rel) == ws->sources.draft->media.end())
          ws->sources.draft->media.push_back(std::move(*rel));
    return tk::Task{};
  }
  if (auto* m = message.get_if<m::SourceRemoveMedia>()) {
    VaultWorkspace* ws = app.workspace();
    // The position comes with the message, so it is checked against the list as it is now.
    if (ws && ws->sources.draft && m->v0 < ws->sources.draft->media.size())
      ws->sources.draft->media.erase(ws->sources.draft->media.begin() + static_cast<std::ptrdiff_t>(m->v0));
    return tk::Task{};
  }
  if (auto* m = message.get_if<m::MediaFilePicked>()) {
    EditState* state = media_edit(app);
    if (!m->v0 || !state) return tk::Task{};
    if (auto rel = copy_media_into_vault(app.workspace()->vault_root, *m->v0))
      if (std::ranges::find(state->draft.media, *rel) == state->draft.media.end())
        state->draft.media.push_back(std::move(*rel));
    return tk::Task{};
  }
  if (auto* m = message.get_if<m::RemoveMedia>()) {
    if (EditState* state = media_edit(app); state && m->v0 < state->draft.media.size())
      state->draft.media.erase(state->draft.media.begin() + static_cast<std::ptrdiff_t>(m->v0));
    return tk::Task{};
  }
  if (auto* m = message.get_if<m::SetPrimaryMedia>()) {
    // Position 0 is already the primary one. Rotating keeps the others in order: with a, b, c, d
    // and position 2 the list becomes c, a, b, d, where a swap would give c, b, a, d.
    if (EditState* state = media_edit(app); state && m->v0 > 0 && m->v0 < state->draft.media.size()) {
      auto& media = state->draft.media;
      std::rotate(media.begin(), media.begin() + static_cast<std::ptrdiff_t>(m->v0),
                  media.begin() + static_cast<std::ptrdiff_t>(m->v0) + 1);
    }
    return tk::Task{};
  }
  return std::nullopt;
}

}  // namespace corvane::ui
