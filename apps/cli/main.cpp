// corvane-family-cli: validates, counts, exports and reports on a vault,
// and installs the historical border packs.
#include "cli.hpp"

int main(int argc, char** argv) { return corvane::cli::cli_main(argc, argv); }
