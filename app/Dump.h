// The observable state of a run as JSON: frame count, time, scene, every active object
// (name, tag, parent, world position, sprite and colour where it has one; a slider's value
// and maximum, an image's fill, a panel's alpha), every UI text with whether it is shown,
// the main camera (position, projection) and every stored preference. Tests, bug reports
// and benchmarks read it.
#pragma once
#include <string>

namespace eng {
class Engine;
}

namespace app {

std::string DumpState(eng::Engine& engine);
// Writes the dump; on failure returns false with a message naming the file.
bool WriteDump(eng::Engine& engine, const std::string& path, std::string& error);

}  // namespace app
