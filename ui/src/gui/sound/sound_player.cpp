/*
 * Provides a player that holds no state and ignores the requests it gets, so no music sounds.
 */
#include "gui/sound/sound_player.hpp"

namespace corvane::ui {

namespace {
class SilentSoundPlayer final : public SoundPlayer {
 public:
  void set_music(const MusicRequest&) override {}
};
}  // namespace

std::unique_ptr<SoundPlayer> silent_sound_player() { return std::make_unique<SilentSoundPlayer>(); }

}  // namespace corvane::ui
