#pragma once
// A group's table of operations. A Message holds a pointer to its group's
// table and the group record on the heap; everything that needs the group's
// variant goes through the table, so it is compiled once per group (in the
// group's file under messages/ops/), never for all groups in one file.
#include <string>

#include "gui/app/messages/owner.hpp"

namespace corvane::ui {

struct MessageOps {
  // &Group::cv_name: its address names the group (Message::get_if).
  const void* group_key;
  Owner owner;
  // A shared record holding the group's first variant with its defaults.
  const void* (*default_record)();
  void* (*copy)(const void* record);
  void (*destroy)(void* record) noexcept;
  // Both records of this group.
  bool (*equal)(const void* a, const void* b);
  // &T::cv_name of the variant T held: its address names T, and it is T's name.
  const void* (*variant_key)(const void* record);
  // The variant held, as its m:: struct.
  const void* (*variant)(const void* record);
  // Appends the debug form of the variant held.
  void (*debug)(std::string& out, const void* record);
};

}  // namespace corvane::ui
