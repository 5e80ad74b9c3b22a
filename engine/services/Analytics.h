// The analytics stand-in: custom events with integer parameters, appended one JSON object a
// line to analytics.jsonl in the player's data folder:
//   {"event":"next_level","parameters":{"level_index":3},"time":"2024-05-01T12:00:00.250Z"}
// Nothing in the game reads them back; they are there to be looked at.
#pragma once
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace eng {

class Analytics {
public:
    using Parameters = std::vector<std::pair<std::string, std::int64_t>>;

    // An empty path keeps no file: events are only logged.
    explicit Analytics(std::filesystem::path file);
    ~Analytics();
    Analytics(const Analytics&) = delete;
    Analytics& operator=(const Analytics&) = delete;

    // Opens the file for appending (creating its folder). A file that cannot be opened is
    // reported once; the game goes on without analytics.
    void Initialize();
    // While off, events are dropped. On from the start.
    void SetCollectionEnabled(bool on) { collecting_ = on; }
    bool collecting() const { return collecting_; }

    // Event and parameter names are 1 to 40 letters, digits and underscores, starting with a
    // letter; an event with a bad name is dropped with a warning that names it.
    void LogEvent(const std::string& name, const Parameters& parameters = {});
    // Hands every written line to the operating system.
    void Flush();

    const std::filesystem::path& path() const { return path_; }
    // Milliseconds since the Unix epoch for the "time" field; the system clock unless a test
    // sets another.
    std::function<std::int64_t()> clock;
    // Called with every event kept, after it is written (the online services send some on).
    std::function<void(const std::string&, const Parameters&)> forward;

private:
    void Open();

    std::filesystem::path path_;
    std::FILE* file_ = nullptr;
    bool initialized_ = false;
    bool collecting_ = true;
    bool failed_ = false;
};

}  // namespace eng
