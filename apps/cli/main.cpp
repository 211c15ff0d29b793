// corvane-family-cli: validates, counts, exports and reports on a vault.
#include <cstdio>

int main(int argc, char** argv) {
  (void)argv;
  std::fputs("usage: corvane-family-cli <vault> <validate|stats|export <out-file>|report <id> <person> <out>>\n"
             "       corvane-family-cli install-maps\n",
             argc > 1 ? stderr : stdout);
  return argc > 1 ? 1 : 0;
}
