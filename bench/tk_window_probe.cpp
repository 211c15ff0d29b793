// A bare toolkit window, nothing in it: the floor for the program's time to
// a mapped window. Timed from outside (apps/desktop/tools/window_driver.py
// --time-to-mapped), which starts it, waits for it to be mapped and closes it.
#include <cstdio>
#include <string>

#include "tk/application.hpp"
#include "tk/space.hpp"

int main() {
  auto app = tk::application([] { return tk::Task::none(); }, [](tk::Message) { return tk::Task::none(); },
                             [] { return tk::Element(tk::element(tk::Space(tk::Length::fill(), tk::Length::fill()))); });
  app.title([] { return std::string("tk window probe"); });
  auto ran = app.run();
  if (!ran) {
    std::fputs(("Error: " + ran.error() + "\n").c_str(), stderr);
    return 1;
  }
  return 0;
}
