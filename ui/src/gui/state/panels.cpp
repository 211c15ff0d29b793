/*
 * Works on the workspace's list of panel slots: finds entries by kind, opens one while closing its
 * neighbours, and stores which tool panels each screen had open. App::apply_view_panel_layout
 * compares the main tab's key with the last one recorded, saves the old screen's panels, then
 * restores the new screen's. update_panel_transitions instead compares the open panels with the
 * set kept in the App, so it sees any change however it was made, and starts animations and
 * follow-up work from the difference. The map music is derived afresh from the current state on
 * each sync.
 */
#include "gui/state/panels.hpp"

#include <algorithm>
#include <chrono>
#include <utility>

#include "config/sound.hpp"
#include "gui/app/app.hpp"

namespace corvane::ui {

namespace {

// Slots hold the kind as a plain number, so comparisons go through this code and a stored number
// outside the enumeration simply matches nothing.
std::uint8_t code(PanelId kind) { return static_cast<std::uint8_t>(kind); }

}  // namespace

std::optional<ViewKind> main_view_key(const VaultWorkspace& ws) { return view_key(ws.main_tab); }

namespace {

template <class... Keys>
bool shows(const std::optional<ViewKind>& key) {
  // No key means the home screen, and the test for it comes first because the fold dereferences
  // the key.
  return key && (... || std::holds_alternative<Keys>(*key));
}

std::vector<PanelId> visible_view_panels(const std::vector<PanelSlot>& panels) {
  std::vector<PanelId> out;
  for (PanelId kind : kViewPanels)
    if (panel_visible(panels, kind)) out.push_back(kind);
  return out;
}

void hide_panel(std::vector<PanelSlot>& panels, PanelId kind) {
  if (PanelSlot* slot = find_panel(panels, kind)) slot->open = false;
}

// Replaces the entry with an equal key or appends one, so a screen has at most one layout here. An
// empty list is stored too: it records that the screen had no tool panels open.
void remember_layout(std::vector<RememberedLayout>& memory, const ViewKind& key, std::vector<PanelId> visible) {
  for (RememberedLayout& layout : memory)
    if (layout.key == key) {
      layout.visible_panels = std::move(visible);
      return;
    }
  memory.push_back(RememberedLayout{key, std::move(visible)});
}

// The pointer goes into the vector, so it is good only until the vector is next changed.
const RememberedLayout* remembered_layout(const std::vector<RememberedLayout>& memory, const ViewKind& key) {
  for (const RememberedLayout& layout : memory)
    if (layout.key == key) return &layout;
  return nullptr;
}

}  // namespace

bool is_view_panel(PanelId kind) { return std::ranges::find(kViewPanels, kind) != kViewPanels.end(); }

bool panel_allowed_for_view(PanelId kind, const std::optional<ViewKind>& view) {
  switch (kind) {
    case PanelId::Filters: return shows<view::Map, view::LifeStory, view::Timeline>(view);
    case PanelId::MapPacks: return shows<view::Map, view::LifeStory>(view);
    case PanelId::MapEditor: return shows<view::Map>(view);
    case PanelId::Graph: return shows<view::Graph>(view);
    case PanelId::Tree: return shows<view::Tree>(view);
    default: return true;
  }
}

PanelSlot* find_panel(std::vector<PanelSlot>& panels, PanelId kind) {
  for (PanelSlot& slot : panels)
    if (slot.kind == code(kind)) return &slot;
  return nullptr;
}

const PanelSlot* find_panel(const std::vector<PanelSlot>& panels, PanelId kind) {
  for (const PanelSlot& slot : panels)
    if (slot.kind == code(kind)) return &slot;
  return nullptr;
}

bool panel_visible(const std::vector<PanelSlot>& panels, PanelId kind) {
  const PanelSlot* slot = find_panel(panels, kind);
  return slot && slot->open;
}

void open_side_panel_exclusive(std::vector<PanelSlot>& panels, PanelId kind) {
  PanelSlot* opened = find_panel(panels, kind);
  if (!opened) return;
  opened->open = true;
  std::optional<float> replaced_width;
  for (PanelSlot& slot : panels) {
    // Only open entries on the same side give way. With open neighbours 300 and 360 wide, in that
    // list order, both close and the opened panel becomes 360 wide; with none open it keeps its
    // own width.
    if (&slot == opened || !slot.open || slot.right != opened->right) continue;
    slot.open = false;
    replaced_width = slot.width;
  }
  // The panel takes its neighbour's place at the same size.
  if (replaced_width) opened->width = *replaced_width;
}

void forget_remembered_layout(VaultWorkspace& ws, const ViewKind& key) {
  std::erase_if(ws.remembered_layouts, [&](const RememberedLayout& layout) { return layout.key == key; });
}

void hide_inspector_panel(VaultWorkspace& ws) { hide_panel(ws.panel_layout, PanelId::Inspector); }

// Both the map and the caller must name a person, and the same one; an absent person on either
// side gives null rather than counting as a match.
const MapScreen* main_life_story_of(const VaultWorkspace& ws, const std::optional<std::string>& person) {
  const MapScreen* map = ws.main_tab.as<MapScreen>();
  if (!map || !map->life_story || !map->person || !person || *map->person != *person) return nullptr;
  return map;
}

std::optional<std::filesystem::path> sound_file_path(const std::map<std::string, std::string>& files,
                                                     std::uint8_t slot) {
  // The range is checked on the number, before the cast, so a slot past the last one gives no
  // file.
  if (slot > static_cast<std::uint8_t>(corvane::SoundSlot::Side)) return std::nullopt;
  return sound_file_for_slot(files, static_cast<corvane::SoundSlot>(slot));
}

void update_panel_transitions(App& app) {
  VaultWorkspace* ws = app.workspace();
  if (!ws) return;
  std::set<PanelId> now;
  // Kinds outside the known range are skipped here, before the cast to PanelId.
  for (const PanelSlot& slot : ws->panel_layout)
    if (slot.open && slot.kind < kPanelKindCount) now.insert(static_cast<PanelId>(slot.kind));
  const std::set<PanelId>& before = app.open_panel_kinds;
  if (now == before) return;

  std::vector<PanelId> changed;
  // The difference needs both ranges sorted, which std::set provides. It yields the kinds in
  // exactly one of the sets, those just opened and those just closed.
  std::ranges::set_symmetric_difference(before, now, std::back_inserter(changed));
  const Instant at = app.clock->now();
  for (PanelId kind : changed) {
    const bool open = now.contains(kind);
    // A panel's first animation starts at the opposite end: one that has just opened starts at 0
    // and runs to 1. Later changes reuse the stored animation and only give it a new target.
    auto [it, created] = app.panel_transitions.try_emplace(kind, tk::Animation(open ? 0.0f : 1.0f));
    if (created) it->second.duration(std::chrono::milliseconds(200)).easing(tk::Easing::EaseInOutSine);
    const float target = open ? 1.0f : 0.0f;
    if (it->second.target() != target) it->second.go(target, at);
  }

  // Reads both sets, so it may be called only before `now` is moved into the App below; results
  // needed later are taken as plain flags first.
  auto closed = [&](PanelId kind) { return before.contains(kind) && !now.contains(kind); };
  const bool places_opened = !before.contains(PanelId::Places) && now.contains(PanelId::Places);
  const bool editor_closed = closed(PanelId::MapEditor);  // `before` is replaced below
  if (closed(PanelId::Inspector)) app.panel_before_inspector.reset();
  if (closed(PanelId::Places)) ws->places_panel.editor.picking_coord = false;
  app.open_panel_kinds = std::move(now);
  if (editor_closed && ws->map_editor.tool.kind != MapEditTool::Kind::None) {
    // The unfinished drawing and the selection go with the tool; a write
    // still running keeps its mark.
    MapEditorState& e = ws->map_editor;
    const bool saving = e.saving;
    e = MapEditorState{};
    e.saving = saving;
    clear_map_overlay_caches(*ws);
  }
  if (places_opened) app.rebuild_place_state();
}

void clear_map_overlay_caches(VaultWorkspace& ws) {
  if (MapScreen* map = ws.main_tab.as<MapScreen>()) map->cache.clear();
  for (ViewTab& tab : ws.extra_tabs)
    if (MapScreen* map = tab.as<MapScreen>()) map->cache.clear();
}

void App::apply_view_panel_layout() {
  VaultWorkspace* ws = workspace();
  if (!ws) return;
  std::vector<PanelSlot>& panels = ws->panel_layout;
  const std::optional<ViewKind> key = main_view_key(*ws);
  // Picking a coordinate needs a map to click on, so it ends as soon as the main tab shows neither
  // a map nor a life story.
  if (!shows<view::Map, view::LifeStory>(key)) ws->places_panel.editor.picking_coord = false;

  const std::optional<LayoutKey>& last = ws->last_layout_key;
  const bool leaving_screen = last && last->view;  // nothing to remember after home or at the start
  // Runs on a change of screen, and also whenever the last recorded state was home or nothing.
  // Panels are remembered before they are hidden; the other order would store an empty layout.
  if (!leaving_screen || last->view != key) {
    if (leaving_screen) remember_layout(ws->remembered_layouts, *last->view, visible_view_panels(panels));
    for (PanelId kind : kViewPanels) hide_panel(panels, kind);
    if (key)
      if (const RememberedLayout* layout = remembered_layout(ws->remembered_layouts, *key))
        for (PanelId kind : layout->visible_panels)
          if (panel_allowed_for_view(kind, key)) open_side_panel_exclusive(panels, kind);
    // Home is recorded too: leaving it then remembers nothing, and the
    // screen before it keeps the layout it had.
    ws->last_layout_key = LayoutKey{key};
  }
  // Runs even when the screen is unchanged, so a tool panel opened since the last call on a screen
  // it does not belong to is hidden again.
  for (PanelId kind : kViewPanels)
    if (!panel_allowed_for_view(kind, key)) hide_panel(panels, kind);

  // The life-story music ends with its screen; only MapCinema starts it again.
  if (life_story_sound && !main_life_story_of(*ws, life_story_sound_person)) {
    life_story_sound = false;
    life_story_sound_person.reset();
  }
  // Comes last so that the music request sees the life-story sound flag as just settled above.
  sync_map_sound();
}

void App::open_inspector_panel() {
  VaultWorkspace* ws = workspace();
  if (!ws) return;
  std::vector<PanelSlot>& panels = ws->panel_layout;
  const PanelSlot* inspector = find_panel(panels, PanelId::Inspector);
  if (!inspector) return;
  if (!inspector->open) {
    panel_before_inspector.reset();
    // The neighbour must be noted before the exclusive opening below closes it. If the inspector
    // is already open this is skipped, and the panel noted earlier stays.
    for (const PanelSlot& slot : panels)
      if (slot.open && slot.right == inspector->right && slot.kind < kPanelKindCount) {
        panel_before_inspector = static_cast<PanelId>(slot.kind);
        break;
      }
  }
  open_side_panel_exclusive(panels, PanelId::Inspector);
}

// Playing needs a vault, both sound switches, the right life story in the main tab and a running
// playback; if one is lacking the answer is a stop.
MusicRequest App::music_request() const {
  const VaultWorkspace* ws = workspace();
  if (!ws || !life_story_sound || !sound.music) return MusicStop{};
  const MapScreen* map = main_life_story_of(*ws, life_story_sound_person);
  if (!map || !map->playback_running) return MusicStop{};
  const float volume = effective_sound_volume(sound.volume);
  // Written as a negated comparison so that a volume that is not a number also stops the music.
  if (!(volume > 0.0f)) return MusicStop{};
  // Without a chosen file the player plays its own music.
  return MusicPlay{volume, sound_file_path(sound.files, static_cast<std::uint8_t>(corvane::SoundSlot::Music))};
}

void App::sync_map_sound() { sound_output->set_music(music_request()); }

}  // namespace corvane::ui
