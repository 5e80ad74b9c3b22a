// The debug log: diagnostic lines at information, warning and error level.
// Nothing in the games depends on what is logged; tests may capture it through a sink.
// Any thread may log (the bakes and the clip warm-up run on workers): one line reaches the
// sink at a time, so a sink needs no lock of its own; what a sink logs itself goes to stderr.
#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace eng {

enum class LogLevel { Info, Warning, Error };

class Log {
public:
    using Sink = std::function<void(LogLevel, std::string_view)>;

    static void Info(std::string_view line);
    static void Warning(std::string_view line);
    static void Error(std::string_view line);
    static void Write(LogLevel level, std::string_view line);

    // Replaces where lines go (stderr by default); returns the previous sink.
    static Sink SetSink(Sink sink);
    // Lines below this level are dropped (the desktop hides info unless asked).
    static void SetMinimumLevel(LogLevel level);
};

}  // namespace eng
