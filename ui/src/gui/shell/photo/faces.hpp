#pragma once
// The photo overlay's content: the photo in a pan-and-zoom viewer, or in
// face mode the photo with a frame round every tagged face, a box drawn by
// dragging, and the person search for that box. Everything goes out as
// messages; nothing is written here.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "gui/app/derived_records.hpp"
#include "gui/app/message.hpp"
#include "gui/app/photo_tag.hpp"
#include "gui/app/revision.hpp"
#include "model/records.hpp"
#include "tk/element.hpp"
#include "tk/geometry.hpp"

namespace corvane::ui {

// One tagged face on the shown photo.
struct FaceMark {
  std::string person_id;
  std::string name;
  float x = 0, y = 0, w = 0, h = 0;
  bool operator==(const FaceMark&) const = default;
};

// Every person's tag on the photo (its path relative to the vault, slash
// separated, compared exactly), stably sorted by name byte for byte; none
// for a photo outside the vault.
std::vector<FaceMark> face_marks(const FamilyTree& tree, const std::filesystem::path& vault,
                                 const std::filesystem::path& photo);

// Where the photo lies in a canvas of `size`: fitted inside it, centred.
tk::Rect photo_fit(tk::Size size, std::array<std::uint32_t, 2> image_size);

// The face canvas's drag, kept by the toolkit between events.
struct FaceDrag {
  bool dragging = false;
  tk::Point start, current;
};

// What one press, move or release on the face canvas does: a message to
// send (untag, portrait, the drawn box), or only a redraw. Positions are
// relative to the canvas; `inside` tells whether the cursor is over it.
struct FaceInput {
  std::optional<Message> message;
  bool redraw = false;
};
FaceInput face_canvas_press(FaceDrag& drag, std::span<const FaceMark> faces, tk::Rect photo, tk::Point at);
FaceInput face_canvas_move(FaceDrag& drag, tk::Point at, bool inside);
FaceInput face_canvas_release(FaceDrag& drag, tk::Rect photo);

// The face canvas over the photo: frames, glyph squares, names, the box
// awaiting a person and the drag in progress.
tk::Element face_canvas(std::vector<FaceMark> faces, std::array<std::uint32_t, 2> image_size,
                        std::optional<std::array<float, 4>> pending);

// The person search beside a drawn box: the first rows holding every word
// of the query, in the people list's order, at most kPhotoTagResults.
inline constexpr std::size_t kPhotoTagResults = 50;
std::vector<const PersonListRow*> photo_tag_results(std::span<const PersonListRow> rows, std::string_view query);
// Where the results list scrolls so that result `index` stays in view.
float photo_tag_scroll_offset(std::uint64_t index);

// The overlay's content; the caller puts it in the common card. With the
// graph's data revision (not 0) the face list is kept between frames while
// the graph, the photo and the name order stay; with the derived lists'
// revision (not 0) the person search's list is kept while the rows, the
// query, the highlighted row and the settings stay.
tk::Element photo_faces_view(const PhotoTagState& state, const FamilyTree& tree, const std::filesystem::path& vault,
                             std::span<const PersonListRow> rows, Revision data_revision = 0,
                             Revision lists_revision = 0);

// The pan-and-zoom viewer's scale limits and wheel step.
inline constexpr float kPhotoMinScale = 0.25f, kPhotoMaxScale = 10.0f, kPhotoScaleStep = 0.1f;

}  // namespace corvane::ui
