/*
 * Copies the geometry's filter fields one by one; a field not copied here goes unnoticed when two
 * snapshots are compared.
 */
#include "gui/views/map/selection.hpp"

namespace corvane::ui {

MapSelection map_filter_snapshot(const MapFilterState& f) {
  MapSelection s;
  s.only = f.only;
  s.surname = f.surname;
  s.tag = f.tag;
  s.lineage = f.lineage;
  s.lineage_root = f.lineage_root;
  s.year_span = f.year_span;
  s.full_spouse_route = f.full_spouse_route;
  s.full_descendant_routes = f.full_descendant_routes;
  s.afterlife = f.afterlife;
  return s;
}

}  // namespace corvane::ui
