#pragma once
// Image and vector-image handles. Each handle has a process-wide identity so
// the painter can cache its decoded form.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

namespace tk {

class ImageHandle {
 public:
  enum class Kind : std::uint8_t { Path, Bytes, Rgba };
  struct Data {
    std::uint64_t id = 0;
    Kind kind = Kind::Path;
    std::filesystem::path path;
    std::vector<std::uint8_t> bytes;  // encoded bytes, or RGBA pixels
    std::uint32_t width = 0, height = 0;
  };
  ImageHandle() = default;
  static ImageHandle from_path(std::filesystem::path path);
  static ImageHandle from_bytes(std::vector<std::uint8_t> encoded);
  // RGBA, 8 bits per channel, rows top to bottom; any thread may make one.
  static ImageHandle from_rgba(std::uint32_t width, std::uint32_t height, std::vector<std::uint8_t> pixels);
  std::uint64_t id() const { return data_ ? data_->id : 0; }
  const Data* data() const { return data_.get(); }
  explicit operator bool() const { return data_ != nullptr; }
  // Expires once every copy of the handle has gone.
  std::weak_ptr<const Data> watch() const { return data_; }

 private:
  std::shared_ptr<const Data> data_;
};

class SvgHandle {
 public:
  SvgHandle() = default;
  static SvgHandle from_memory(std::vector<std::uint8_t> bytes);
  static SvgHandle from_path(std::filesystem::path path);
  std::uint64_t id() const { return data_ ? data_->id : 0; }
  const ImageHandle::Data* data() const { return data_.get(); }
  explicit operator bool() const { return data_ != nullptr; }

 private:
  std::shared_ptr<const ImageHandle::Data> data_;
};

// Natural size of an image (decodes the header); 0×0 when unreadable.
struct ImageSize { std::uint32_t width = 0, height = 0; };
ImageSize image_dimensions(const ImageHandle& h);
ImageSize svg_dimensions(const SvgHandle& h);

// Decodes a picture into the painter's cache, from any thread (a worker
// while the window starts), so that the frame that first paints it does
// not wait for the decode. A picture already decoded costs a lookup.
void prepare_image(const ImageHandle& handle);

// Probes of the painter's picture caches, for tests and benchmarks: how
// many times a picture file or buffer was decoded for painting, how many
// times a picture was smoothly scaled to the size it is painted at, and the
// bytes of decoded pictures the painter holds.
std::uint64_t painted_image_decodes();
std::uint64_t painted_image_scalings();
std::size_t painter_image_bytes();

}  // namespace tk
