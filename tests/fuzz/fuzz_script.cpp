// Any text as a script: it parses, or it is refused with one short line naming the file and
// a line, with no raw byte of the text in it. Read through a file it gives the same answer as
// parsed from memory.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "Require.h"
#include "app/Script.h"
#include "engine/core/LogText.h"

namespace {

const std::string& ScratchFile() {
    static const std::string path =
        (std::filesystem::temp_directory_path() / ("stackrise-fuzz-script-" + std::to_string(getpid()) + ".txt"))
            .string();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto script = app::ParseScript(text, "fuzz.txt", error);
    if (script) {
        int line = 0;
        for (const app::ScriptCommand& c : script->commands) {
            Require(c.line > line, "lines out of order", std::to_string(c.line));
            line = c.line;
            Require(c.frames >= 0 && c.seconds >= 0, "negative wait", std::to_string(c.line));
        }
    } else {
        Require(error.rfind("fuzz.txt:", 0) == 0, "message does not name the file", error);
        Require(error.find('\n') == std::string::npos && error.size() < 200, "not one short line", error);
        Require(eng::OneLogLine(error) == error, "raw bytes in the message", error);
    }

    const std::string& path = ScratchFile();
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(text.data(), static_cast<std::streamsize>(size));
    std::string fileError;
    const auto loaded = app::LoadScript(path, fileError);
    std::filesystem::remove(path);
    Require(static_cast<bool>(loaded) == static_cast<bool>(script), "file and memory disagree", fileError + error);
    if (loaded) Require(loaded->commands.size() == script->commands.size(), "file and memory disagree", path);
    return 0;
}
