/*
 * Decodes a sound file to float frames by giving libsndfile a set of callbacks over the platform's
 * file reader. The callbacks find their file through the user pointer, which leads to the
 * DecoderStream inside Impl. Impl lives on the heap, so that pointer stays good when a
 * SoundDecoder is moved. The stream has to be complete before the library opens it, because
 * opening already reads and seeks.
 */
#include "gui/sound/decoder.hpp"

#include <sndfile.h>

#include <cstdio>
#include <utility>

#include "platform/file_ops.hpp"

namespace corvane::ui {

// The file under the decoder, read through the platform's reader (named,
// not file-local: the decoder's state holds it).
struct DecoderStream {
  platform::FileReader reader;
  // Taken once at opening; seeks from the end count from it.
  std::uint64_t length = 0;
  // Kept here by hand for the tell callback and relative seeks, so each seek and read must update
  // it.
  std::uint64_t position = 0;
};

namespace {

DecoderStream& decoder_impl(void* user) { return *static_cast<DecoderStream*>(user); }

sf_count_t sound_io_length(void* user) { return static_cast<sf_count_t>(decoder_impl(user).length); }

sf_count_t sound_io_seek(sf_count_t offset, int whence, void* user) {
  auto& d = decoder_impl(user);
  // Zero serves SEEK_SET. With a length of 1000, an offset of -128 from SEEK_END leads to 872.
  sf_count_t base = 0;
  if (whence == SEEK_CUR) base = static_cast<sf_count_t>(d.position);
  else if (whence == SEEK_END) base = static_cast<sf_count_t>(d.length);
  const sf_count_t to = base + offset;
  // A target before the start or a failed seek leaves `position` as it was.
  if (to < 0 || !d.reader.seek(static_cast<std::uint64_t>(to))) return -1;
  d.position = static_cast<std::uint64_t>(to);
  return to;
}

sf_count_t sound_io_read(void* ptr, sf_count_t count, void* user) {
  auto& d = decoder_impl(user);
  auto* out = static_cast<char*>(ptr);
  sf_count_t done = 0;
  // The reader may give fewer bytes than asked, and a short count would look like the end of the
  // file, so it is asked again until the count is full. An end or an error returns what has come
  // so far.
  while (done < count) {
    auto got = d.reader.read_some(out + done, static_cast<std::size_t>(count - done));
    if (!got || *got == 0) break;
    done += static_cast<sf_count_t>(*got);
  }
  d.position += static_cast<std::uint64_t>(done);
  return done;
}

// The callback table has a place for writing, but the file is opened for reading only.
sf_count_t sound_io_write(const void*, sf_count_t, void*) { return 0; }

sf_count_t sound_io_tell(void* user) { return static_cast<sf_count_t>(decoder_impl(user).position); }

}  // namespace

struct SoundDecoder::Impl {
  DecoderStream stream;
  SNDFILE* file = nullptr;
  SF_INFO info{};

  explicit Impl(platform::FileReader r) : stream{std::move(r)} {}
  // The body runs before the members are destroyed, so the stream still exists while the library
  // closes. `file` is null when opening failed.
  ~Impl() {
    if (file) sf_close(file);
  }
};

// These members are defined here because destroying the unique_ptr needs the complete Impl. A
// moved-from decoder holds none and may only be assigned to or destroyed.
SoundDecoder::SoundDecoder(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
SoundDecoder::SoundDecoder(SoundDecoder&&) noexcept = default;
SoundDecoder& SoundDecoder::operator=(SoundDecoder&&) noexcept = default;
SoundDecoder::~SoundDecoder() = default;

std::expected<SoundDecoder, std::string> SoundDecoder::open(const std::filesystem::path& path) {
  auto reader = platform::FileReader::open(path);
  if (!reader) return std::unexpected(reader.error().message());
  auto length = reader->size();
  if (!length) return std::unexpected(length.error().message());
  auto impl = std::make_unique<Impl>(std::move(*reader));
  impl->stream.length = *length;
  // One table serves all decoders, since what differs between them comes through the user pointer.
  static SF_VIRTUAL_IO io{sound_io_length, sound_io_seek, sound_io_read, sound_io_write, sound_io_tell};
  impl->file = sf_open_virtual(&io, SFM_READ, &impl->info, &impl->stream);
  // There is no handle to ask after a failed open; a null one gives the library's error for that
  // open.
  if (!impl->file) return std::unexpected(std::string(sf_strerror(nullptr)));
  // Later code casts both to unsigned, and callers size buffers by the channel count.
  if (impl->info.channels <= 0 || impl->info.samplerate <= 0)
    return std::unexpected(std::string("no sound channels in the file"));
  // Floats from integer formats come in -1..1.
  sf_command(impl->file, SFC_SET_NORM_FLOAT, nullptr, SF_TRUE);
  return SoundDecoder(std::move(impl));
}

unsigned SoundDecoder::channels() const { return static_cast<unsigned>(impl_->info.channels); }
unsigned SoundDecoder::sample_rate() const { return static_cast<unsigned>(impl_->info.samplerate); }

std::size_t SoundDecoder::read(float* out, std::size_t frames) {
  // Counts frames, not samples: 512 stereo frames need room for 1024 floats in `out`.
  const sf_count_t got = sf_readf_float(impl_->file, out, static_cast<sf_count_t>(frames));
  return got > 0 ? static_cast<std::size_t>(got) : 0;
}

}  // namespace corvane::ui
