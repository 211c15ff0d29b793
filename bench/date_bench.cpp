// The public date readers over long hostile texts full of dashes and range
// words ("BET 1800 AND " repeated, "FROM 1800 TO " repeated...), 16 KB to
// 1 MB: each should take time and memory in proportion to the text's length
// at most (see the fitted complexity printed after each reader and text, and
// the peak_bytes counter: the most bytes held at once by one read).
//
//   corvane-date-bench [google benchmark flags]
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <string_view>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "dates/comparison.hpp"
#include "dates/display.hpp"
#include "dates/gedcom_value.hpp"
#include "dates/imprecise_date.hpp"
#include "dates/stored_form.hpp"

namespace {

// Bytes held by operator new now and at most since the last reset; each
// block carries its size in a header of its own.
std::atomic<std::size_t> g_live{0};
std::atomic<std::size_t> g_peak{0};
constexpr std::size_t kHeader = alignof(std::max_align_t);

void* counted_new(std::size_t size) {
  void* block = std::malloc(size + kHeader);
  if (!block) throw std::bad_alloc();
  *static_cast<std::size_t*>(block) = size;
  const std::size_t live = g_live.fetch_add(size, std::memory_order_relaxed) + size;
  std::size_t peak = g_peak.load(std::memory_order_relaxed);
  while (live > peak && !g_peak.compare_exchange_weak(peak, live, std::memory_order_relaxed)) {
  }
  return static_cast<char*>(block) + kHeader;
}

void counted_delete(void* p) noexcept {
  if (!p) return;
  void* block = static_cast<char*>(p) - kHeader;
  g_live.fetch_sub(*static_cast<std::size_t*>(block), std::memory_order_relaxed);
  std::free(block);
}

}  // namespace

void* operator new(std::size_t size) { return counted_new(size); }
void* operator new[](std::size_t size) { return counted_new(size); }
void operator delete(void* p) noexcept { counted_delete(p); }
void operator delete[](void* p) noexcept { counted_delete(p); }
void operator delete(void* p, std::size_t) noexcept { counted_delete(p); }
void operator delete[](void* p, std::size_t) noexcept { counted_delete(p); }

namespace {

using namespace corvane;

struct Piece {
  const char* name;
  std::string_view text;  // repeated up to the length
};

constexpr Piece kPieces[] = {
    {"years_en_dashes", "1800 \u2013 "},
    {"numbers_hyphens", "5 - "},
    {"years_joined_en_dashes", "1800\u2013"},
    {"between_and", "between 1800 and "},
    {"from_dash_fr", "de 5 - "},
    {"gedcom_bet_and", "BET 1800 AND "},
    {"gedcom_from_to", "FROM 1800 TO "},
    {"from_to_words", "from 5 May 1800 to "},
};

struct Reader {
  const char* name;
  void (*read)(const std::string& text);
};

const Reader kReaders[] = {
    {"parse", [](const std::string& t) { benchmark::DoNotOptimize(parse_imprecise_date(t)); }},
    {"year", [](const std::string& t) { benchmark::DoNotOptimize(date_text_year(t)); }},
    {"stored_form", [](const std::string& t) { benchmark::DoNotOptimize(normalize_date_text(t)); }},
    {"display", [](const std::string& t) { benchmark::DoNotOptimize(display_imprecise_date(t)); }},
    {"year_label", [](const std::string& t) { benchmark::DoNotOptimize(date_year_label(t)); }},
    {"overlap", [](const std::string& t) { benchmark::DoNotOptimize(imprecise_dates_may_overlap(t, "1800")); }},
    {"gedcom", [](const std::string& t) { benchmark::DoNotOptimize(gedcom_date_value(t)); }},
    {"month_day", [](const std::string& t) { benchmark::DoNotOptimize(date_month_day(t)); }},
};

std::string repeated(std::string_view piece, std::size_t length) {
  std::string out;
  while (out.size() + piece.size() <= length) out.append(piece);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  for (const Reader& reader : kReaders) {
    for (const Piece& piece : kPieces) {
      benchmark::RegisterBenchmark(fmt::format("{}/{}", reader.name, piece.name).c_str(),
                                   [reader, piece](benchmark::State& state) {
                                     const auto length = static_cast<std::size_t>(state.range(0));
                                     const std::string text = repeated(piece.text, length);
                                     std::size_t peak = 0;
                                     for (auto _ : state) {
                                       g_peak.store(g_live.load());
                                       const std::size_t before = g_live.load();
                                       reader.read(text);
                                       peak = std::max(peak, g_peak.load() - before);
                                     }
                                     state.counters["peak_bytes"] = static_cast<double>(peak);
                                     state.SetComplexityN(state.range(0));
                                   })
          ->RangeMultiplier(4)
          ->Range(16 << 10, 1 << 20)
          ->Unit(benchmark::kMicrosecond)
          ->Complexity();
    }
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
