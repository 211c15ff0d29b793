#include "load/text_order.hpp"

#include <algorithm>

#include <oneapi/tbb/parallel_sort.h>

namespace corvane {

namespace {

// A text's first sixteen bytes as two big-endian numbers, zero-padded,
// beside its position. Keys that differ order their texts as the texts
// do (a text that ends early pads with zeros, below any byte it lacks but
// a zero byte, and equal keys read the texts); ids are short, so the texts
// are read only for equal ids, and a sort fetches no text from memory.
struct TextKey {
  std::uint64_t head[2];
  std::uint32_t at;
};

TextKey key_of(const std::string& text, std::uint32_t at) {
  TextKey key{{0, 0}, at};
  for (std::size_t i = 0; i < 16; ++i) {
    const std::uint64_t byte = i < text.size() ? static_cast<unsigned char>(text[i]) : 0u;
    key.head[i / 8] = (key.head[i / 8] << 8) | byte;
  }
  return key;
}

}  // namespace

std::vector<std::uint32_t> text_order(const std::vector<const std::string*>& texts) {
  std::vector<char> repeats;
  return text_order(texts, repeats);
}

std::vector<std::uint32_t> text_order(const std::vector<const std::string*>& texts, std::vector<char>& repeats) {
  std::vector<TextKey> keys(texts.size());
  for (std::size_t i = 0; i < texts.size(); ++i) keys[i] = key_of(*texts[i], static_cast<std::uint32_t>(i));
  oneapi::tbb::parallel_sort(keys.begin(), keys.end(), [&](const TextKey& a, const TextKey& b) {
    if (a.head[0] != b.head[0]) return a.head[0] < b.head[0];
    if (a.head[1] != b.head[1]) return a.head[1] < b.head[1];
    const int c = texts[a.at]->compare(*texts[b.at]);
    return c != 0 ? c < 0 : a.at < b.at;
  });
  std::vector<std::uint32_t> order(keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i) order[i] = keys[i].at;
  // Neighbours whose keys differ differ; only equal keys read their texts.
  repeats.assign(keys.size(), 0);
  for (std::size_t i = 1; i < keys.size(); ++i)
    repeats[i] = keys[i].head[0] == keys[i - 1].head[0] && keys[i].head[1] == keys[i - 1].head[1] &&
                 *texts[keys[i].at] == *texts[keys[i - 1].at];
  return order;
}

}  // namespace corvane
