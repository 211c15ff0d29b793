#pragma once
// Persons the user is making and has not saved: a "+ Child", "+ Spouse",
// "+ Parent" or new-person form whose person has no note yet. The graph
// holds each as a nameless record from the form's opening to its save or
// cancel, so that its links show; the views name it and count it apart.
#include <cstddef>
#include <map>
#include <string>

#include "gui/app/edit_state.hpp"

namespace corvane::ui {

// Whether the edit state is the making of its person `id` (its patch puts
// that person in the graph, where there was none).
bool makes_new_person(const std::string& id, const EditState& state);

// The label of each person being made, by id: the name typed so far, or
// "New person" while nothing is typed.
std::map<std::string, std::string> unsaved_person_labels(const std::map<std::string, EditState>& edit_states);

// How many of the graph's persons that are not research persons (those the
// dashboard counts) are being made and not saved.
std::size_t unsaved_person_count(const std::map<std::string, EditState>& edit_states, const FamilyTree& tree);

}  // namespace corvane::ui
