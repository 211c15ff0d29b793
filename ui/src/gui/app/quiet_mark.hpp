#pragma once
#include <cstdint>
#include <filesystem>

#include "gui/app/messages/define.hpp"

namespace corvane::ui {

// The mark of one full read of a vault: the vault read, its finished-write
// generation when the read began (0 when it never had one), and the number of
// the read from a process-wide counter that starts at 1. A reload's result
// applies only while its mark is the one in flight.
CV_REC_N(QuietMark, (std::filesystem::path, vault), (std::uint64_t, landed), (std::uint64_t, read))

}  // namespace corvane::ui
