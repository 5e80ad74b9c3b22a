/*
 * Drops lines below the minimum level and passes the rest to one replaceable sink. Both settings
 * live in function-local statics, built on first use, so logging during static initialisation
 * finds them ready.
 */
#include "engine/core/Log.h"

#include <cstdio>

namespace eng {
namespace {

void StderrSink(LogLevel level, std::string_view line) {
    const char* tag = level == LogLevel::Info ? "info" : level == LogLevel::Warning ? "warning" : "error";
    // A string_view need not end in a zero byte, so the precision bounds what is read.
    std::fprintf(stderr, "%s: %.*s\n", tag, static_cast<int>(line.size()), line.data());
}

Log::Sink& CurrentSink() {
    static Log::Sink sink = StderrSink;
    return sink;
}

LogLevel& MinimumLevel() {
    static LogLevel level = LogLevel::Info;
    return level;
}

}  // namespace

void Log::Info(std::string_view line) { Write(LogLevel::Info, line); }
void Log::Warning(std::string_view line) { Write(LogLevel::Warning, line); }
void Log::Error(std::string_view line) { Write(LogLevel::Error, line); }

void Log::Write(LogLevel level, std::string_view line) {
    if (static_cast<int>(level) < static_cast<int>(MinimumLevel())) return;
    if (CurrentSink()) CurrentSink()(level, line);
}

Log::Sink Log::SetSink(Sink sink) {
    Sink old = std::move(CurrentSink());
    // An empty sink puts StderrSink back.
    CurrentSink() = sink ? std::move(sink) : Sink(StderrSink);
    return old;
}

void Log::SetMinimumLevel(LogLevel level) { MinimumLevel() = level; }

}  // namespace eng
