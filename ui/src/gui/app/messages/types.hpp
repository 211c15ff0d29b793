#pragma once
// The payload vocabulary of the message tables: short names for the shapes
// the variants carry, and the aliases a table entry needs where a type holds
// a comma.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace corvane::ui {

// An index into the list the view showed.
using Index = std::size_t;
// The answer of a file or folder dialog: nothing when the user chose nothing.
using OptPath = std::optional<std::filesystem::path>;
using OptText = std::optional<std::string>;
using Texts = std::vector<std::string>;
using TextPair = std::pair<std::string, std::string>;
using TextPairs = std::vector<TextPair>;
using Paths = std::vector<std::filesystem::path>;
// A result: the value, or an error text.
template <class T>
using Res = std::expected<T, std::string>;
// A result without a value.
using Done = std::expected<void, std::string>;
// A static text naming one entry of a built-in table (a report kind, an
// importer or exporter, an analysis, a query preset, a first-steps action).
// It always points at static storage, so copies never dangle.
using BuiltinId = std::string_view;
// A point in time on the monotonic clock, and a length of time.
using Instant = std::chrono::steady_clock::time_point;
using Duration = std::chrono::nanoseconds;
// A read-only handle to a record built elsewhere (a job's result, a record of
// a subsystem whose definition this header does not need). Copies share it.
template <class T>
using Shared = std::shared_ptr<const T>;

}  // namespace corvane::ui
