#pragma once
// Decompressing gzip data held in memory (the embedded place tables).
#include <string>
#include <string_view>

#include "result.hpp"

namespace corvane {

// The bytes of every gzip member in `compressed`, one after the other, fed
// to zlib 32 KiB at a time. Damaged or truncated data is an error.
Result<std::string> gunzip(std::string_view compressed);

// gunzip of an embedded asset, checked to be UTF-8 text.
Result<std::string> gunzip_embedded_text(std::string_view asset_path);

}  // namespace corvane
