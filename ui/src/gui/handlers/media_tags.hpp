#pragma once
// People on photos: the photo viewer overlay's arms, the three tag
// operations (tag, untag, make the crop the portrait) and the cut-out of a
// tagged face. Each operation writes the touched notes at once; the history
// commit is not theirs.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "gui/app/app.hpp"
#include "gui/app/message.hpp"
#include "model/records.hpp"
#include "tk/task.hpp"

namespace corvane::ui {

// PreviewImage and the Photo* messages; none for any other message.
std::optional<tk::Task> photo_overlay_arm(App& app, Message& message);

// QuickFindMove while a drawn box awaits its person: the highlight moves
// `step` results through the person search, staying on the results, and the
// list scrolls to it; none when no box awaits (quick find takes the move).
std::optional<tk::Task> move_photo_tag_highlight(App& app, std::int64_t step);

tk::Task tag_person_on_photo(App& app, const std::string& person_id);
tk::Task remove_photo_tag(App& app, const std::string& person_id);
tk::Task set_portrait_from_tag(App& app, const std::string& person_id);

// "Media/portraits/<person stem>_<photo stem>.jpg".
std::string tag_portrait_path(std::string_view person_id, std::string_view photo);
// Cuts the tag's box out of its photo into tag_portrait_path; the path, or
// none when no file was written (reports and logs nothing).
std::optional<std::string> save_tag_portrait(const std::filesystem::path& vault, const PhotoTag& tag,
                                             std::string_view person_id);

// The person's note written with fresh titles and relations.
Status write_person_to_vault(const FamilyTree& tree, const Person& person, const std::filesystem::path& vault);

}  // namespace corvane::ui
