#pragma once
// yaml::Emitter writes most documents (block collections of one-line texts)
// itself, byte for byte as libyaml writes them; the rest go through libyaml.
// For tests: the switch (returns the old setting) and the count of
// documents written directly.
#include <cstdint>

namespace corvane::yaml {

bool set_emitter_direct_writes(bool on);
std::uint64_t emitter_direct_documents();

}  // namespace corvane::yaml
