/*
 * Brings a sound file chosen by the user into the sounds folder under a new name, and clears out a
 * slot's other files. The extension is checked first, then one frame is decoded, and only then is
 * anything written. The copy goes through a temporary file, so the final name never shows a
 * half-written one. Removing the older files is a separate call, to which the caller passes the
 * name to keep.
 */
#include "gui/sound/intake.hpp"

#include <array>
#include <atomic>
#include <chrono>
#include <system_error>

#include <fmt/format.h>

#include "files.hpp"
#include "gui/sound/decoder.hpp"
#include "platform/file_ops.hpp"
#include "text.hpp"

namespace corvane::ui {

namespace fs = std::filesystem;

namespace {

// Shared by all slots; tells apart names made within one millisecond.
std::atomic<std::uint64_t> sound_copy_counter{0};

// The file at `from` written to a fresh temporary name beside `to`,
// flushed, and renamed over `to`; the temporary file goes on any failure.
bool copy_sound_file_in(const fs::path& from, const fs::path& to) {
  auto reader = platform::FileReader::open(from);
  if (!reader) return false;
  const fs::path tmp = atomic_temp_path(to);
  auto writer = platform::NewFile::create(tmp);
  if (!writer) return false;
  // Called only once the temporary file exists. It closes the file before removing it, since some
  // systems do not remove an open file.
  auto give_up = [&] {
    writer->close();
    std::error_code ignored;
    fs::remove(tmp, ignored);
    return false;
  };
  std::array<char, 64 * 1024> buffer{};
  while (true) {
    auto got = reader->read_some(buffer.data(), buffer.size());
    if (!got) return give_up();
    if (*got == 0) break;
    if (!writer->write_all(std::string_view(buffer.data(), *got))) return give_up();
  }
  // Comes before the rename, so that a failed flush leaves whatever stood at `to` untouched.
  if (!writer->flush()) return give_up();
  if (!platform::replace_file(tmp, to)) return give_up();
  // The copy already has its final name here, so a failed folder flush is not counted as a
  // failure.
  writer->close();
  (void)platform::flush_folder(to.parent_path());
  return true;
}

}  // namespace

std::string_view sound_file_error_key(SoundFileError error) {
  switch (error) {
    case SoundFileError::Kind: return "status.sound_file_kind";
    case SoundFileError::Unreadable: return "status.sound_file_unreadable";
    case SoundFileError::Copy: break;
  }
  return "status.sound_file_copy";
}

// The reverse of sound_file_error_key. Only two keys are tried, as Copy is the answer for its own
// key and for any unknown text.
SoundFileError sound_file_error_of_key(std::string_view key) {
  for (SoundFileError e : {SoundFileError::Kind, SoundFileError::Unreadable})
    if (sound_file_error_key(e) == key) return e;
  return SoundFileError::Copy;
}

std::string new_sound_file_name(SoundSlot slot, std::string_view extension) {
  using namespace std::chrono;
  const auto since = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
  // Kept below 1000 to fit the three padded digits: 5000 milliseconds and counter 7 give
  // "5000007". A clock set before the epoch counts as 0.
  const std::uint64_t counter = sound_copy_counter.fetch_add(1) % 1000;
  return fmt::format("{}-{}{:03}.{}", sound_slot_word(slot), since > 0 ? since : 0, counter, extension);
}

std::expected<std::string, SoundFileError> take_sound_file(const fs::path& source, SoundSlot slot) {
  // Taken from the name the user chose, before any link is followed, so a link is judged by its
  // own extension.
  const std::string ext_raw = source.filename().extension().string();
  // A size below 2 covers a name without an extension and one that ends in a bare dot.
  if (ext_raw.size() < 2 || !text::is_valid_utf8(ext_raw)) return std::unexpected(SoundFileError::Kind);
  std::string ext = ext_raw.substr(1);
  for (char& c : ext)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (ext != "mp3" && ext != "ogg" && ext != "wav" && ext != "flac") return std::unexpected(SoundFileError::Kind);

  // The file the user chose, a link followed to it; only a regular file is
  // read (a FIFO in its place fails here, never waits).
  std::error_code ec;
  const fs::path real = fs::canonical(source, ec);
  if (ec) return std::unexpected(SoundFileError::Unreadable);
  {
    // The inner block closes the decoder before the copy starts.
    auto decoder = SoundDecoder::open(real);
    if (!decoder) return std::unexpected(SoundFileError::Unreadable);
    // Room for one frame, a float for each channel. Decoding it shows that the file holds sound,
    // and not only a header that can be read.
    std::vector<float> first(decoder->channels());
    if (decoder->read(first.data(), 1) == 0) return std::unexpected(SoundFileError::Unreadable);
  }

  const fs::path folder = sounds_folder();
  // A folder that already exists is no error.
  fs::create_directories(folder, ec);
  if (ec) return std::unexpected(SoundFileError::Copy);
  std::string name = new_sound_file_name(slot, ext);
  if (!copy_sound_file_in(real, folder / name)) return std::unexpected(SoundFileError::Copy);
  return name;
}

// Without `keep`, all of the slot's files go. Names that do not fit the slot's pattern stay, so
// other slots and foreign files are left alone.
void remove_slot_sound_files(const fs::path& folder, SoundSlot slot, std::optional<std::string_view> keep) {
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) return;
    const std::string name = it->path().filename().string();
    if (!text::is_valid_utf8(name) || (keep && name == *keep) || !is_slot_sound_file_name(name, slot)) continue;
    // Kept apart from `ec`, so one file that cannot be removed does not end the walk.
    std::error_code ignored;
    fs::remove(it->path(), ignored);
  }
}

}  // namespace corvane::ui
