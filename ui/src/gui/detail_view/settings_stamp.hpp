#pragma once
// The process-wide settings a built view reads beside its own inputs (the
// language and its tables, the custom calendars, the date reader, the name
// order). A view kept across frames is kept only while these stay the same.
#include <cstdint>

#include "dates/calendar_generation.hpp"
#include "dates/stored_form.hpp"
#include "i18n/locale.hpp"
#include "i18n/locale_generation.hpp"
#include "model/labels.hpp"

namespace corvane::ui {

struct ViewSettingsStamp {
  std::uint64_t locale = 0, calendar = 0;
  LanguageCode language;  // a thread's override does not change the generation
  DateYearFn year_reader = nullptr;
  std::uint8_t name_order = 0;
  bool operator==(const ViewSettingsStamp&) const = default;

  static ViewSettingsStamp current() {
    return {locale_generation(), custom_calendar_generation(), current_language(), date_year_hook(),
            ::corvane::name_order()};
  }
};

}  // namespace corvane::ui
