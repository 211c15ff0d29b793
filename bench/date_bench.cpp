// The public date readers over long texts full of dashes and range words, 4 to 32 KB: each
// should take time in proportion to the text's length (see the fitted
// complexity printed after each reader and text).
//
//   corvane-date-bench [google benchmark flags]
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
                                     for (auto _ : state) reader.read(text);
                                     state.SetComplexityN(state.range(0));
                                   })
          ->RangeMultiplier(2)
          ->Range(4 << 10, 32 << 10)
          ->Unit(benchmark::kMicrosecond)
          ->Complexity();
    }
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
