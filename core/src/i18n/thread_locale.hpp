#pragma once
// The calling thread's locale override, for work handed to other threads:
// they install the same table, so that every part of one result speaks the
// language its caller asked for.
#include "i18n/locale.hpp"

namespace corvane {

// The override table of the calling thread (a ThreadLocaleOverride living
// on it), or none.
const LocaleTable* thread_locale_override();

}  // namespace corvane
