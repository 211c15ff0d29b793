#pragma once
// The map editor's record in the workspace and the payload of its MapEdit
// message: the tool, the element being drawn, the selection, and the end
// of an overlay write. Text keys, never texts: the panel translates them.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "places/overlay.hpp"

namespace corvane::ui {

struct MapEditTool {
  enum class Kind : std::uint8_t { None, Poi, River, Country, Land, Select };
  Kind kind = Kind::None;
  PoiSymbol poi = PoiSymbol::Mountain;  // read only for Poi
  bool operator==(const MapEditTool& o) const { return kind == o.kind && (kind != Kind::Poi || poi == o.poi); }
};

struct MapEditorState {
  std::optional<std::size_t> selected;
  std::vector<LatLon> vertices;  // the pending element, in click order
  std::string pending_name;
  std::string rename_text;
  std::optional<std::string> error_key;
  bool move_armed = false;
  MapEditTool tool;
  // An overlay write is running: changes wait for its end.
  bool saving = false;
};

// How an overlay write ended.
struct OverlayWriteEnd {
  enum class Kind : std::uint8_t {
    Written,
    ChangedOutside,  // nothing written; the file's own version is now shown
    Unreadable,      // the file could not be read at open: never written over
    TooLarge,        // the list would be too large to read back
    Failed,          // the write failed: `error` says why
  };
  Kind kind = Kind::Written;
  std::string error;
};

namespace map_edit {
struct Tool { MapEditTool tool; };
struct AddVertex { double lat = 0, lon = 0; };
struct PopVertex {};
struct Name { std::string text; };
struct Finish {};
struct Cancel {};
struct Delete { std::size_t index = 0; };
struct Select { std::optional<std::size_t> index; };
struct RenameInput { std::string text; };
struct RenameCommit {};
struct ArmMove {};
struct MoveTo { double lat = 0, lon = 0; };
struct Committed {
  OverlayWriteEnd result;
  bool clear_pending = false;
  std::string status_key;
};
}  // namespace map_edit

using MapEditAction = std::variant<map_edit::Tool, map_edit::AddVertex, map_edit::PopVertex, map_edit::Name,
                                   map_edit::Finish, map_edit::Cancel, map_edit::Delete, map_edit::Select,
                                   map_edit::RenameInput, map_edit::RenameCommit, map_edit::ArmMove,
                                   map_edit::MoveTo, map_edit::Committed>;

struct MapEditMsg {
  MapEditAction action;
};

}  // namespace corvane::ui
