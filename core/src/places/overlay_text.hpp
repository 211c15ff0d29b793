#pragma once
// The overlay's text kept from one write to the next (places/overlay.hpp
// writes it whole), and the current overlay set from a shared list.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "places/overlay.hpp"

namespace corvane {

// What serialize_map_overlay made last, kept by its caller for the next
// write: each element's text, so that the elements an edit left as they
// were are copied instead of written out again.
struct OverlayTextMemo {
  std::shared_ptr<const MapOverlay> features;  // what `text` was made from
  std::string text;
  // Where each element's text begins and ends in `text`.
  std::vector<std::pair<std::size_t, std::size_t>> spans;
  // How many elements each span stands for, when the text is a file as
  // read (one feature of it may make several elements): 1, or n on the
  // first of n elements that one feature made and 0 on the others, whose
  // spans are empty. Empty: 1 for every element.
  std::vector<std::uint32_t> group;
  // The file's features that made no element (a geometry not drawn, a
  // degenerate shape), each kept before the element at `before` (the
  // list's size: at the end), to be written again where they were.
  struct Kept {
    std::size_t before = 0;
    std::pair<std::size_t, std::size_t> span;
  };
  std::vector<Kept> kept;
};

// The memo of a file as read (read_map_overlay_file with its text), so
// that the first write after the read copies every feature it does not
// change byte for byte, what the reader skipped included. `features` is
// the list made of `file`'s features.
OverlayTextMemo overlay_text_of_file(std::shared_ptr<const MapOverlay> features, const MapOverlayFile& file);

// serialize_map_overlay's text of `*features`, with what the next call
// reuses: an element equal bit for bit to one of `last`'s list, at its
// place or one place on, takes that element's text. `last` is left as it
// was, for a caller whose write then fails. The text is made in `room`'s
// storage (its bytes dropped), so a caller that hands back the text of two
// writes ago touches no fresh memory.
OverlayTextMemo serialize_map_overlay(const std::shared_ptr<const MapOverlay>& features, const OverlayTextMemo& last,
                                      std::string room = {});

// set_current_map_overlay without a copy: the shared list itself is published.
void set_current_map_overlay(std::shared_ptr<const MapOverlay> features);

}  // namespace corvane
