/*
 * Shows a photo in a pan-and-zoom canvas or, in face mode, under a canvas of frames round its
 * tagged faces. photo_faces_view picks the mode; the canvas programs turn toolkit events into
 * state changes and messages. Face positions are fractions of the photo, so drawing, hit tests and
 * the finished box must all take their rectangle from photo_fit. The press, move and release
 * functions work on a plain FaceDrag and need no canvas. The face marks and the search results are
 * each kept between calls, behind a mutex, while their key matches.
 */
#include "gui/shell/photo/faces.hpp"

#include <algorithm>
#include <any>
#include <cmath>
#include <memory>
#include <mutex>

#include "gui/app/ui_msg.hpp"
#include "gui/detail_view/media.hpp"
#include "gui/detail_view/settings_stamp.hpp"
#include "gui/kit/form.hpp"
#include "gui/kit/helpers.hpp"
#include "gui/kit/search.hpp"
#include "gui/kit/styles.hpp"
#include "gui/kit/text_helpers.hpp"
#include "gui/views/canvas_pan_zoom.hpp"
#include "i18n/locale.hpp"
#include "model/labels.hpp"
#include "text.hpp"
#include "tk/canvas.hpp"
#include "tk/image.hpp"
#include "tk/kept.hpp"
#include "tk/widgets.hpp"

namespace corvane::ui {

namespace fs = std::filesystem;

namespace {

constexpr tk::Color kFaceGold{1.0f, 0.84f, 0.2f, 1.0f};
constexpr float kGlyphSquare = 16;
// In canvas units, for both sides of a drawn box: a drag smaller than this either way counts as a
// stray click and asks for no name.
constexpr float kMinDrag = 6;

// Turns the mark's fractions into canvas units. With the photo at (0, 100), 800 by 400, a mark of
// 0.25, 0.5, 0.1, 0.2 becomes a frame at (200, 300), 80 by 80.
tk::Rect face_rect(const FaceMark& f, tk::Rect photo) {
  return tk::Rect(photo.x + f.x * photo.width, photo.y + f.y * photo.height, f.w * photo.width, f.h * photo.height);
}
// The star spans right - 34 to right - 18 and the cross right - 16 to right, so 2 units part them.
// Both hang from the right edge, and on a frame narrower than 34 the star reaches out past its
// left side.
tk::Rect star_square(tk::Rect frame) { return tk::Rect(frame.right() - 34, frame.y, kGlyphSquare, kGlyphSquare); }
tk::Rect cross_square(tk::Rect frame) { return tk::Rect(frame.right() - 16, frame.y, kGlyphSquare, kGlyphSquare); }

// The glyph square under the cursor: the first face's ✕, then its ★.
std::optional<Message> glyph_message(std::span<const FaceMark> faces, tk::Rect photo, tk::Point at) {
  // Drawing, pressing and the cursor shape share these squares, so a change to their place needs
  // no second edit. Where the squares of two faces overlap, the face earlier in the list wins.
  for (const FaceMark& f : faces) {
    const tk::Rect frame = face_rect(f, photo);
    if (cross_square(frame).contains(at)) return m::PhotoTagRemove{f.person_id};
    if (star_square(frame).contains(at)) return m::PhotoTagPortrait{f.person_id};
  }
  return std::nullopt;
}

// Takes the corners in either order, so a drag up or to the left gives the same box as one down
// and to the right, with no negative size.
tk::Rect spanned(tk::Point a, tk::Point b) {
  return tk::Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(a.x - b.x), std::abs(a.y - b.y));
}

// The part of the dragged box on the photo: a drag that runs on past the
// photo's edge (into the canvas around it) marks the face up to the edge.
tk::Rect spanned_on_photo(tk::Point a, tk::Point b, tk::Rect photo) {
  // Clamping both corners before spanning them keeps the box inside the photo. With a photo from 0
  // to 800 across, a drag from 700 to 900 gives a box from 700 to 800.
  const auto inside = [&photo](tk::Point p) {
    return tk::Point{std::clamp(p.x, photo.x, photo.x + photo.width), std::clamp(p.y, photo.y, photo.y + photo.height)};
  };
  return spanned(inside(a), inside(b));
}

void stroke_rect(tk::canvas::Frame& frame, tk::Rect r) {
  tk::Stroke stroke;
  stroke.color = kFaceGold;
  stroke.width = 2;
  frame.stroke(tk::Path::make_rectangle(r.position(), r.size()), stroke);
}

void glyph(tk::canvas::Frame& frame, tk::Rect square, const char* text, tk::Color color) {
  // The dark square goes down first so that the sign stays readable on a bright photo.
  frame.fill_rectangle(square.position(), square.size(), tk::Color::black.with_alpha(0.65f));
  tk::canvas::Text t;
  t.content = text;
  t.position = {square.x + 3, square.y + 1};
  t.color = color;
  t.size = 12;
  t.line_height = tk::LineHeight::factor(1.2f);
  frame.fill_text(std::move(t));
}

// The adapter between the toolkit and the face_canvas_* functions. The program itself is constant;
// what changes during a drag lives in the FaceDrag that the toolkit passes back as std::any, so
// the casts below must name exactly the type create_state returns.
class FaceCanvasProgram final : public tk::canvas::Program {
 public:
  FaceCanvasProgram(std::vector<FaceMark> faces, std::array<std::uint32_t, 2> size, std::optional<std::array<float, 4>> pending)
      : faces_(std::move(faces)), size_(size), pending_(pending) {}

  std::any create_state() const override { return FaceDrag{}; }

  std::optional<tk::canvas::Action> update(std::any& state, const tk::Event& event, tk::Rect bounds,
                                           tk::Cursor cursor) const override {
    auto& drag = std::any_cast<FaceDrag&>(state);
    // Built from the size alone, so the rectangle is relative to the canvas, as are the points
    // from position_in. Using the window position of bounds here would shift each hit test.
    const tk::Rect photo = photo_fit(bounds.size(), size_);
    FaceInput input;
    if (const auto* press = std::get_if<tk::event::ButtonPressed>(&event)) {
      const auto at = cursor.position_in(bounds);
      if (press->button != tk::MouseButton::Left || !at) return std::nullopt;
      input = face_canvas_press(drag, faces_, photo, *at);
    } else if (std::holds_alternative<tk::event::CursorMoved>(event)) {
      // Without a drag the move is left uncaptured, so that plain hovering costs no redraw here.
      if (!drag.dragging) return std::nullopt;
      const auto at = cursor.position_in(bounds);
      // Off the canvas there is no position: the last point stands in and `inside` is false, so
      // the drag stays open with its old corner until the cursor returns or the button is let go.
      input = face_canvas_move(drag, at.value_or(drag.current), at.has_value());
    } else if (const auto* release = std::get_if<tk::event::ButtonReleased>(&event)) {
      if (release->button != tk::MouseButton::Left || !drag.dragging) return std::nullopt;
      // No cursor position is needed: the box ends at the last point a move recorded, so a button
      // let go outside the canvas still finishes the drag.
      input = face_canvas_release(drag, photo);
    } else {
      return std::nullopt;
    }
    // An input that does nothing, such as a press beside the photo, is passed on uncaptured for
    // other widgets to use.
    if (!input.message && !input.redraw) return std::nullopt;
    tk::canvas::Action action;
    action.redraw = input.redraw;
    action.capture = true;
    if (input.message) action.message = msg(std::move(*input.message));
    return action;
  }

  std::vector<tk::Geometry> draw(const std::any& state, const tk::Theme&, tk::Rect bounds, tk::Cursor) const override {
    if (bounds.width < 1 || bounds.height < 1) return {};
    const auto& drag = std::any_cast<const FaceDrag&>(state);
    tk::canvas::Frame frame(bounds.size());
    const tk::Rect photo = photo_fit(bounds.size(), size_);
    for (const FaceMark& f : faces_) {
      const tk::Rect r = face_rect(f, photo);
      stroke_rect(frame, r);
      glyph(frame, star_square(r), "★", kFaceGold);
      glyph(frame, cross_square(r), "✕", tk::Color::white);
      // The name sits 3 units under the frame, but a face at the lower edge would push it out of
      // the canvas. With a height of 600, a frame ending at 595 gets its name at 586 instead of
      // 598.
      const float top = std::min(r.bottom() + 3, bounds.height - 14);
      // A width estimated at 7 units per byte of the name, with no text measured. It is capped at
      // the frame's width or 60, whichever is larger, so a narrow frame still gets a usable label.
      const float width = std::min(7.0f * static_cast<float>(f.name.size()), std::max(r.width, 60.0f));
      frame.fill_rectangle({r.x, top}, {width, 14}, tk::Color::black.with_alpha(0.55f));
      tk::canvas::Text label;
      label.content = f.name;
      label.position = {r.x + 2, top + 1};
      label.color = tk::Color::white;
      label.size = 11;
      label.line_height = tk::LineHeight::factor(1.2f);
      frame.fill_text(std::move(label));
    }
    // The box already drawn and waiting for a person. It is held as fractions like the marks, so
    // it keeps its place on the photo when the window is resized.
    if (pending_) {
      const auto& [x, y, w, h] = *pending_;
      stroke_rect(frame, tk::Rect(photo.x + x * photo.width, photo.y + y * photo.height, w * photo.width, h * photo.height));
    }
    // Drawn from the clamped corners, so the outline shown during the drag is the box that the
    // release will measure.
    if (drag.dragging) stroke_rect(frame, spanned_on_photo(drag.start, drag.current, photo));
    return {frame.into_geometry()};
  }

  tk::Interaction mouse_interaction(const std::any&, tk::Rect bounds, tk::Cursor cursor) const override {
    const auto at = cursor.position_in(bounds);
    if (!at) return tk::Interaction::None;
    const tk::Rect photo = photo_fit(bounds.size(), size_);
    // The squares must be tested before the photo: they mostly lie on it, and the crosshair would
    // otherwise hide that a press there acts on a tag instead of starting a box.
    if (glyph_message(faces_, photo, *at)) return tk::Interaction::Pointer;
    if (photo.contains(*at)) return tk::Interaction::Crosshair;
    return tk::Interaction::None;
  }

 private:
  std::vector<FaceMark> faces_;
  std::array<std::uint32_t, 2> size_;
  std::optional<std::array<float, 4>> pending_;
};

// The pan-and-zoom viewer's own state: the scale and the pan, kept by the
// toolkit with the canvas; the drag is the shared canvas handling's.
struct PhotoViewerState {
  PanZoom drag;
  float scale = 1;
  tk::Vector pan{0, 0};
};

class PhotoViewerProgram final : public tk::canvas::Program {
 public:
  PhotoViewerProgram(tk::ImageHandle image, std::array<std::uint32_t, 2> size) : image_(std::move(image)), size_(size) {}

  std::any create_state() const override { return PhotoViewerState{}; }

  std::optional<tk::canvas::Action> update(std::any& state, const tk::Event& event, tk::Rect bounds,
                                           tk::Cursor cursor) const override {
    auto& s = std::any_cast<PhotoViewerState&>(state);
    const PanZoomOutcome outcome = canvas_pan_zoom_event(s.drag, event, bounds, cursor, s.pan, false);
    if (const auto* pan = std::get_if<pan_zoom::PanTo>(&outcome)) {
      s.pan = pan->offset;
    } else if (const auto* zoom = std::get_if<pan_zoom::ZoomBy>(&outcome)) {
      const bool in = zoom->factor > 1;
      // At a limit the wheel changes nothing, yet the event is still captured, so it isn't handed
      // on just because the photo can't grow or shrink further.
      if (in ? s.scale >= kPhotoMaxScale : s.scale <= kPhotoMinScale) return tk::canvas::Action::capture_only();
      // Dividing on the way out undoes the multiplication on the way in: 1 goes to 1.1 and back to
      // 1. The clamp shortens the last step so the scale lands on the limit itself.
      const float next =
          std::clamp(in ? s.scale * (1 + kPhotoScaleStep) : s.scale / (1 + kPhotoScaleStep), kPhotoMinScale, kPhotoMaxScale);
      // The point under the cursor stays where it is.
      const tk::Point c = bounds.size().width > 0 ? zoom->about : tk::Point{0, 0};
      // Uses the old scale, so it must be worked out before s.scale is replaced. From scale 1 with
      // no pan and the cursor at x = 100, k is 1.1 and the pan becomes 100 - 110 = -10; the spot
      // at 100 is then drawn at -10 + 1.1 * 100 = 100 again.
      const float k = next / s.scale;
      s.pan = tk::Vector{c.x - k * (c.x - s.pan.x), c.y - k * (c.y - s.pan.y)};
      s.scale = next;
    } else if (std::holds_alternative<pan_zoom::Ignored>(outcome)) {
      return std::nullopt;
    }
    tk::canvas::Action action;
    action.capture = true;
    action.redraw = true;
    return action;
  }

  std::vector<tk::Geometry> draw(const std::any& state, const tk::Theme&, tk::Rect bounds, tk::Cursor) const override {
    if (bounds.width < 1 || bounds.height < 1 || !image_) return {};
    const auto& s = std::any_cast<const PhotoViewerState&>(state);
    tk::canvas::Frame frame(bounds.size());
    const tk::Rect fit = photo_fit(bounds.size(), size_);
    // A zoomed or panned photo can be far larger than the canvas; the clip keeps it off the
    // widgets around it.
    frame.with_clip(tk::Rect(0, 0, bounds.width, bounds.height), [&](tk::canvas::Frame& f) {
      // Scales the fitted rectangle about the canvas origin and then adds the pan. The zoom step
      // in update relies on this order to hold the point under the cursor.
      f.draw_image(image_, tk::Rect(s.pan.x + fit.x * s.scale, s.pan.y + fit.y * s.scale, fit.width * s.scale,
                                    fit.height * s.scale));
    });
    return {frame.into_geometry()};
  }

  tk::Interaction mouse_interaction(const std::any& state, tk::Rect bounds, tk::Cursor cursor) const override {
    const auto& s = std::any_cast<const PhotoViewerState&>(state);
    // Comes before the hover test, so the grabbing hand stays while a drag has run outside the
    // canvas.
    if (s.drag.phase == PanZoomPhase::Dragging) return tk::Interaction::Grabbing;
    return cursor.is_over(bounds) ? tk::Interaction::Grab : tk::Interaction::None;
  }

 private:
  tk::ImageHandle image_;
  std::array<std::uint32_t, 2> size_;
};

tk::Element tag_results(const PhotoTagState& state, std::span<const PersonListRow> rows) {
  const std::vector<const PersonListRow*> found = photo_tag_results(rows, state.query);
  // The highlight can be left over from a longer list: with 3 results, a highlight of 7 falls back
  // to row 2. The empty list is handled apart because size() - 1 would wrap round.
  const std::size_t highlighted =
      found.empty() ? 0 : std::min<std::size_t>(state.highlight, found.size() - 1);
  tk::TextInput input = padded_text_input(lookup_text("photo.who"), state.query);
  input.id("photo_tag_input").on_input([](std::string text) -> tk::Message { return msg(m::PhotoTagSearch{std::move(text)}); });
  // Enter picks the highlighted row. With no results nothing is bound to it, which also keeps
  // found[0] from being read in an empty list.
  if (!found.empty()) input.on_submit(msg(m::PhotoTagPick{found[highlighted]->id}));
  tk::Column list;
  list.spacing(2);
  for (std::size_t i = 0; i < found.size(); ++i) {
    std::string label = name_with_life_span(*found[i]);
    if (!found[i]->birth_place.empty()) label += " · " + found[i]->birth_place;
    tk::Button b = tk::button(sized_text(std::move(label), 12));
    b.padding(tk::Padding(1, 6)).on_press(msg(m::PhotoTagPick{found[i]->id}));
    if (i == highlighted) b.style(pill_button_style);
    else b.style(ghost_button_style);
    list.push(tk::element(std::move(b)));
  }
  tk::Button cancel = tk::button(sized_text(lookup_text("action.cancel"), 13));
  cancel.style(ghost_button_style).on_press(msg(m::PhotoTagCancel{}));
  tk::Column side;
  side.spacing(4).height(tk::Length::fill());
  side.push(tk::element(sized_text(lookup_text("photo.who"), 13)))
      .push(tk::element(std::move(input)))
      .push(tk::element(tk::scrollable(tk::element(std::move(list))).id("photo_tag_results").height(tk::Length::fill())))
      .push(tk::element(std::move(cancel)));
  return tk::element(std::move(side));
}

// The person search's list of the last frame, kept while what it shows
// stays (the rows by revision, the query, the highlighted row, the
// language and the other settings): fifty buttons built, diffed and laid
// out again were most of each redraw's own work while a box awaits a name.
struct KeptResultsKey {
  // Compared as an address and not read through. The revision beside it covers rows that change in
  // place at the same address and count.
  const PersonListRow* rows = nullptr;
  std::size_t count = 0;
  Revision lists = 0;
  std::string query;
  std::uint32_t highlight = 0;
  ViewSettingsStamp settings;
  bool operator==(const KeptResultsKey&) const = default;
};

tk::Element tag_results_of_frame(const PhotoTagState& state, std::span<const PersonListRow> rows, Revision lists) {
  // Revision 0 means the caller can't tell when the rows change, so nothing is kept and the list
  // is built anew.
  if (lists == 0) return tag_results(state, rows);
  struct Kept {
    std::mutex lock;
    std::optional<KeptResultsKey> key;
    tk::Element element;
  };
  static Kept* const kept = new Kept;  // never destroyed: no element outlives the toolkit at exit
  KeptResultsKey now{rows.data(), rows.size(), lists, state.query, state.highlight, ViewSettingsStamp::current()};
  // Held until the element has been returned, so the key and the element it belongs to are read
  // and replaced together.
  std::lock_guard guard(kept->lock);
  if (!kept->key || !(*kept->key == now)) {
    kept->element = tk::kept(tag_results(state, rows));
    // Stored after the list: if building it throws, the old key still stands beside the old list.
    kept->key = std::move(now);
  }
  return kept->element;
}

// The face list of the last frame: a walk over every person is too much
// for each redraw of a large vault.
struct KeptFaceMarks {
  const FamilyTree* tree = nullptr;
  Revision revision = 0;
  std::uint8_t name_order = 0;
  fs::path vault, photo;
  std::vector<FaceMark> faces;
};

std::vector<FaceMark> face_marks_of_frame(const FamilyTree& tree, Revision revision, const fs::path& vault,
                                          const fs::path& photo) {
  if (revision == 0) return face_marks(tree, vault, photo);
  static std::mutex lock;
  static KeptFaceMarks kept;
  std::lock_guard guard(lock);
  // One entry is kept, so switching to another photo replaces it. The name order belongs to the
  // key because the marks hold finished names and are sorted by them.
  if (kept.tree != &tree || kept.revision != revision || kept.name_order != name_order() || kept.vault != vault ||
      kept.photo != photo)
    kept = KeptFaceMarks{&tree, revision, name_order(), vault, photo, face_marks(tree, vault, photo)};
  // Returns a copy, made while the lock is held, so the caller's list can't change when a later
  // call replaces the kept one.
  return kept.faces;
}

}  // namespace

std::vector<FaceMark> face_marks(const FamilyTree& tree, const fs::path& vault, const fs::path& photo) {
  std::vector<FaceMark> faces;
  const std::string rel = photo_rel_text(vault, photo);
  if (rel.empty()) return faces;
  // Goes through every tag of every person, so someone tagged twice on this photo gets two marks.
  // Equal names stay in the order of tree.persons, since the sort below is stable.
  for (const auto& [id, person] : tree.persons)
    for (const PhotoTag& tag : person.photo_tags())
      if (tag.photo == rel) faces.push_back({id, format_person_name_global(person), tag.x, tag.y, tag.w, tag.h});
  std::ranges::stable_sort(faces, [](const FaceMark& a, const FaceMark& b) { return a.name < b.name; });
  return faces;
}

std::vector<const PersonListRow*> photo_tag_results(std::span<const PersonListRow> rows, std::string_view query) {
  return first_rows_by_search(rows, query, kPhotoTagResults);
}

float photo_tag_scroll_offset(std::uint64_t index) {
  // Result buttons of 22 units in a list about 400 high: the row stays near the middle.
  const double offset = static_cast<double>(index) * 22.0 - 189.0;
  return offset > 0 ? static_cast<float>(offset) : 0.0f;
}

tk::Rect photo_fit(tk::Size size, std::array<std::uint32_t, 2> image_size) {
  // A size of 0, not yet known, counts as 1 so that the division below is defined; an unknown
  // photo is then laid out as a square.
  const float iw = static_cast<float>(std::max<std::uint32_t>(image_size[0], 1));
  const float ih = static_cast<float>(std::max<std::uint32_t>(image_size[1], 1));
  // The tighter side decides. A 4000 by 2000 photo in an 800 by 600 canvas takes min(0.2, 0.3) =
  // 0.2 and lies at (0, 100), 800 by 400.
  const float s = std::min(size.width / iw, size.height / ih);
  return tk::Rect((size.width - iw * s) / 2, (size.height - ih * s) / 2, iw * s, ih * s);
}

FaceInput face_canvas_press(FaceDrag& drag, std::span<const FaceMark> faces, tk::Rect photo, tk::Point at) {
  // A press on a glyph square sends its message and leaves the drag untouched, so the release that
  // follows finds no drag and draws no box.
  if (auto message = glyph_message(faces, photo, at)) return {std::move(message), false};
  if (!photo.contains(at)) return {};
  // Start and current are the same point at first, so a click without a move has an empty box and
  // is dropped on release.
  drag = FaceDrag{true, at, at};
  return {std::nullopt, true};
}

FaceInput face_canvas_move(FaceDrag& drag, tk::Point at, bool inside) {
  if (!drag.dragging || !inside) return {};
  drag.current = at;
  return {std::nullopt, true};
}

FaceInput face_canvas_release(FaceDrag& drag, tk::Rect photo) {
  if (!drag.dragging) return {};
  // Cleared before the size tests, so a drag that is too small ends as well. The returns below
  // still ask for a redraw, which wipes its outline.
  drag.dragging = false;
  if (photo.width <= 0 || photo.height <= 0) return {std::nullopt, true};
  const tk::Rect box = spanned_on_photo(drag.start, drag.current, photo);
  if (box.width < kMinDrag || box.height < kMinDrag) return {std::nullopt, true};
  const auto unit = [](float v) { return std::clamp(v, 0.0f, 1.0f); };
  // Back from canvas units to fractions, the reverse of face_rect. With the photo at (0, 100), 800
  // by 400, a box at (200, 200), 80 by 100, becomes 0.25, 0.25, 0.1, 0.25.
  const float x = unit((box.x - photo.x) / photo.width), y = unit((box.y - photo.y) / photo.height);
  // Rounding may put the far edge a hair past 1: the box ends on the photo.
  return {m::PhotoRegionDrawn{x, y, std::min(unit(box.width / photo.width), 1.0f - x),
                              std::min(unit(box.height / photo.height), 1.0f - y)},
          true};
}

tk::Element face_canvas(std::vector<FaceMark> faces, std::array<std::uint32_t, 2> image_size,
                        std::optional<std::array<float, 4>> pending) {
  return tk::element(tk::canvas::Canvas(std::make_shared<FaceCanvasProgram>(std::move(faces), image_size, pending))
                         .width(tk::Length::fill())
                         .height(tk::Length::fill()));
}

tk::Element photo_faces_view(const PhotoTagState& state, const FamilyTree& tree, const fs::path& vault,
                             std::span<const PersonListRow> rows, Revision data_revision, Revision lists_revision) {
  tk::Button toggle = tk::button(sized_text(lookup_text("photo.faces"), 12));
  toggle.padding(tk::Padding(2, 8)).style(state.faces_mode ? primary_pill_style : pill_button_style)
      .on_press(msg(m::PhotoFacesMode{!state.faces_mode}));
  tk::Column content;
  content.spacing(6).width(tk::Length::fill()).height(tk::Length::fill());
  content.push(tk::element(tk::row({tk::element(std::move(toggle))}).spacing(6)));
  // One handle per file and time: a fresh one would be decoded every frame.
  const tk::ImageHandle image = thumbnail_handle(state.path);
  if (!state.faces_mode) {
    std::array<std::uint32_t, 2> size = state.image_size;
    // The viewer can do without a recorded size: it asks the image itself, as otherwise the photo
    // would be stretched into a square.
    if (size[0] == 0 || size[1] == 0) {
      const tk::ImageSize read = tk::image_dimensions(image);
      size = {read.width, read.height};
    }
    content.push(tk::element(tk::canvas::Canvas(std::make_shared<PhotoViewerProgram>(image, size))
                                 .width(tk::Length::fill())
                                 .height(tk::Length::fill())));
    return tk::element(std::move(content));
  }
  // The canvas lies over the picture and knows nothing of it but its size. Contain fits and
  // centres the picture by the same rule as photo_fit, which is what makes the frames land on the
  // faces.
  tk::Stack photo = tk::stack({tk::element(tk::image(image).width(tk::Length::fill()).height(tk::Length::fill())
                                               .content_fit(tk::ContentFit::Contain)),
                               face_canvas(face_marks_of_frame(tree, data_revision, vault, state.path), state.image_size,
                                           state.pending_region)});
  // The search appears once a box awaits a person; until then the column holds a hint. Its width
  // is fixed either way, so the photo doesn't jump when the box is drawn.
  tk::Element side = state.pending_region ? tag_results_of_frame(state, rows, lists_revision)
                                          : tk::element(sized_text(lookup_text("photo.hint"), 11));
  content.push(tk::element(
      tk::row({tk::element(std::move(photo).width(tk::Length::fill()).height(tk::Length::fill())),
               tk::element(tk::container(std::move(side)).width(tk::Length::fixed(260)))})
          .spacing(8)
          .height(tk::Length::fill())));
  return tk::element(std::move(content));
}

}  // namespace corvane::ui
