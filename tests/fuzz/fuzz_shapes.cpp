// Any text as the shape file: it gives all templates in index order, or it is refused with
// one short line that names the file. Anything else (another exception, a crash, undefined
// behaviour) is a fault.
#include <cstdint>
#include <stdexcept>
#include <string>

#include "Require.h"
#include "game/stackrise/ShapeTemplates.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        const auto shapes = ShapeTemplates::Parse(text, "shapes.json");
        Require(shapes.size() == ShapeTemplates::kCount, "wrong count", std::to_string(shapes.size()));
        for (int i = 0; i < ShapeTemplates::kCount; ++i) {
            Require(shapes[i].index == i, "out of order", std::to_string(i));
            Require(!shapes[i].cells.empty(), "no cells", std::to_string(i));
        }
    } catch (const std::runtime_error& e) {
        const std::string message = e.what();
        Require(message.rfind("shapes.json: ", 0) == 0, "message does not name the file", message);
        Require(message.find('\n') == std::string::npos && message.size() < 300, "not one short line", message);
    }
    return 0;
}
