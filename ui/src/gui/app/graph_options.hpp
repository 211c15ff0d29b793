#pragma once
// The options of the network graph view.
#include <cstdint>
#include <variant>

#include "gui/app/messages/define.hpp"

namespace corvane::ui {

// Whom a highlighted person's highlight reaches; the last three to a depth.
namespace highlight {
CV_REC_U(Lineage)
CV_REC_P(Descendants, std::uint32_t)
CV_REC_P(Hops, std::uint32_t)
CV_REC_P(Ancestors, std::uint32_t)
}  // namespace highlight
using HighlightMode = std::variant<highlight::Lineage, highlight::Descendants, highlight::Hops, highlight::Ancestors>;

// The forces of the graph layout.
CV_ENUM(GraphForceKind, Center, Repel, Link, LinkDist)

}  // namespace corvane::ui
