#pragma once
// The built-in elements, all of them. Each is a small value with fluent
// setters; pass it where an Element is expected. Each widget has its own
// header (tk/column.hpp, tk/button.hpp, ...); include one of those when one
// widget is all a file needs.
#include "tk/element.hpp"
#include "tk/map.hpp"

// ----- layout -----
#include "tk/column.hpp"
#include "tk/container.hpp"
#include "tk/mouse_area.hpp"
#include "tk/opaque.hpp"
#include "tk/responsive.hpp"
#include "tk/row.hpp"
#include "tk/rule.hpp"
#include "tk/scroll_below.hpp"
#include "tk/scrollable.hpp"
#include "tk/space.hpp"
#include "tk/stack.hpp"
#include "tk/tooltip.hpp"
#include "tk/wrap.hpp"

// ----- controls -----
#include "tk/button.hpp"
#include "tk/checkbox.hpp"
#include "tk/image_widget.hpp"
#include "tk/pick_list.hpp"
#include "tk/progress_bar.hpp"
#include "tk/radio.hpp"
#include "tk/slider.hpp"
#include "tk/text_input.hpp"
#include "tk/text_widget.hpp"
#include "tk/toggler.hpp"
