#pragma once
// The vault's own calendar from calendar.toml: months, eras and named days,
// one process-wide instance behind the calendar lock, and the dates written
// in it.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "result.hpp"

namespace corvane {

struct CustomCalendar {
  struct Month {
    std::string name;
    std::uint16_t days = 30;
    bool operator==(const Month&) const = default;
  };
  struct Era {
    std::string name;
    std::int32_t start = 0;
    bool operator==(const Era&) const = default;
  };
  struct NamedDay {
    std::string name;
    std::uint8_t month = 0;
    std::uint8_t day = 0;
    bool operator==(const NamedDay&) const = default;
  };

  std::vector<Month> month;
  std::vector<Era> era;
  std::vector<NamedDay> day;
  bool operator==(const CustomCalendar&) const = default;
};

// Reads the text of calendar.toml; the error is the TOML reader's message.
Result<CustomCalendar> parse_calendar_toml(std::string_view text);
// The message of the first failing check, or nothing.
std::optional<std::string> validate_custom_calendar(const CustomCalendar& calendar);
// Reads, checks and installs the calendar of a vault (or none).
void load_custom_calendar(const std::filesystem::path& vault_folder);
void set_custom_calendar(std::optional<CustomCalendar> calendar);
std::shared_ptr<const CustomCalendar> current_custom_calendar();

struct MovableFeastDate {
  std::string_view key;
  std::uint8_t month = 0;
  std::uint8_t day = 0;
  bool operator==(const MovableFeastDate&) const = default;
};
std::vector<MovableFeastDate> movable_feast_dates(std::int32_t year, bool use_julian);

// --- Dates written in a custom calendar ------------------------------------

struct NamedDayMatch {
  std::size_t first_word = 0;
  std::size_t word_count = 0;
  const CustomCalendar::NamedDay* named_day = nullptr;
};

struct CustomDate {
  std::int32_t year = 0;
  std::uint8_t month = 0;  // 0 when none
  std::uint8_t day = 0;    // 0 when none
  bool operator==(const CustomDate&) const = default;
};

bool is_custom_calendar_date(const CustomCalendar& calendar, std::string_view text);
std::optional<std::uint8_t> custom_month_number(const std::vector<CustomCalendar::Month>& months,
                                                std::string_view word);
std::optional<std::int32_t> custom_era_start(const std::vector<CustomCalendar::Era>& eras,
                                             std::string_view word);
std::optional<NamedDayMatch> match_named_day(const std::vector<CustomCalendar::NamedDay>& days,
                                             const std::vector<std::string_view>& words);
std::optional<CustomDate> resolve_custom_date(const CustomCalendar& calendar, std::string_view text);
std::optional<std::int32_t> first_signed_number(std::string_view text);

}  // namespace corvane
