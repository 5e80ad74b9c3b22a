// Scripted runs: a plain text file of commands, one per line, '#' starts a comment.
//   wait FRAMES | wait-seconds S | down NAME | move NAME | up | tap NAME | back |
//   load SCENE | dump FILE
// A NAME may stand in double quotes, as names with spaces need: down "(0, 0)".
// Parsing checks every line before the run starts; a bad line is refused with the file,
// the line number and what is wrong.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace app {

struct ScriptCommand {
    enum class Kind { Wait, WaitSeconds, Down, Move, Up, Tap, Back, Load, Dump };
    Kind kind = Kind::Wait;
    std::int64_t frames = 0;
    double seconds = 0;
    std::string arg;  // object name, scene name or file
    int line = 0;
};

struct Script {
    std::string file;
    std::vector<ScriptCommand> commands;
};

// Parses the text; on a bad line returns nothing and sets error to "FILE:LINE: problem".
std::optional<Script> ParseScript(std::string_view text, const std::string& file, std::string& error);
// A script is a regular file of at most this size; anything else is refused unread.
inline constexpr std::size_t kMaxScriptBytes = 1024 * 1024;

// Reads and parses a file; a file that cannot be read is an error naming it.
std::optional<Script> LoadScript(const std::string& path, std::string& error);

}  // namespace app
