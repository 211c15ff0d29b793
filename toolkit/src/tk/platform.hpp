#pragma once
// The windowing platform underneath the toolkit.

namespace tk {

// Starts the platform (fonts, images, clipboard) on the calling thread, which
// must be the main thread. Headless when QT_QPA_PLATFORM=offscreen is set, or
// when `headless` is true. Calling it again does nothing.
void init_platform(bool headless = false);
bool platform_ready();

}  // namespace tk
