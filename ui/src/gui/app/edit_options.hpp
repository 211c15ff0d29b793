#pragma once
// Payload types of the person edit form's messages.
#include <string>
#include <variant>

#include "gui/app/messages/define.hpp"
#include "gui/app/messages/types.hpp"

namespace corvane::ui {

// The collapsible sections of the form, in form order.
CV_ENUM(FormSection, Identity, Life, Family, Events, Sources, Media, Notes, Meta)

// One edit of an event row (of the person, or of a union).
namespace event_edit {
CV_REC_P(Kind, std::string)
CV_REC_P(Note, std::string)
CV_REC_P(Date, std::string)
CV_REC_P(Place, std::string)
CV_REC_P(RemoveParticipant, Index)
CV_REC_P(TypeName, std::string)
CV_REC_P(ParticipantSearch, std::string)
CV_REC_P(AddParticipant, std::string)
}  // namespace event_edit
using EventFieldEdit =
    std::variant<event_edit::Kind, event_edit::Note, event_edit::Date, event_edit::Place, event_edit::RemoveParticipant,
                 event_edit::TypeName, event_edit::ParticipantSearch, event_edit::AddParticipant>;

}  // namespace corvane::ui
