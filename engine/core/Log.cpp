#include "engine/core/Log.h"

#include <atomic>
#include <cstdio>
#include <mutex>

namespace eng {
namespace {

void StderrSink(LogLevel level, std::string_view line) {
    const char* tag = level == LogLevel::Info ? "info" : level == LogLevel::Warning ? "warning" : "error";
    // A string_view need not end in a zero byte, so the precision bounds what is read.
    std::fprintf(stderr, "%s: %.*s\n", tag, static_cast<int>(line.size()), line.data());
}

// Guards the sink, its replacement and every call to it.
std::mutex& SinkMutex() {
    static std::mutex mutex;
    return mutex;
}

Log::Sink& CurrentSink() {
    static Log::Sink sink = StderrSink;
    return sink;
}

std::atomic<LogLevel>& MinimumLevel() {
    static std::atomic<LogLevel> level{LogLevel::Info};
    return level;
}

}  // namespace

void Log::Info(std::string_view line) { Write(LogLevel::Info, line); }
void Log::Warning(std::string_view line) { Write(LogLevel::Warning, line); }
void Log::Error(std::string_view line) { Write(LogLevel::Error, line); }

void Log::Write(LogLevel level, std::string_view line) {
    if (static_cast<int>(level) < static_cast<int>(MinimumLevel().load())) return;
    // A sink that logs would wait on its own lock for ever: its line goes to stderr instead.
    thread_local bool inSink = false;
    if (inSink) return StderrSink(level, line);
    const std::lock_guard lock(SinkMutex());
    inSink = true;
    struct Leave {
        ~Leave() { inSink = false; }
    } leave;
    if (CurrentSink()) CurrentSink()(level, line);
}

Log::Sink Log::SetSink(Sink sink) {
    const std::lock_guard lock(SinkMutex());
    Sink old = std::move(CurrentSink());
    CurrentSink() = sink ? std::move(sink) : Sink(StderrSink);
    return old;
}

void Log::SetMinimumLevel(LogLevel level) { MinimumLevel() = level; }

}  // namespace eng
