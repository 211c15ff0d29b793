// corvane-family: the windowed program. It reads no arguments.
#include "entry.hpp"

int main() { return corvane::desktop::run_program(); }
