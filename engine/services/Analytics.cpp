/*
 * Turns each accepted event into one JSON line, logs it, hands it to the forward callback and
 * appends it to the file. LogEvent checks the names first, so a rejected event leaves nothing but
 * a warning. Initialize and LogEvent share Open, which does nothing once the file is open or has
 * failed to open, so one handle serves until the destructor closes it and a failure is reported
 * once.
 */
#include "engine/services/Analytics.h"

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"

namespace eng {
namespace fs = std::filesystem;

namespace {

bool ValidName(const std::string& s) {
    // The cast matters: isalpha on a negative value is undefined, and bytes above 127 are negative
    // where char is signed.
    if (s.empty() || s.size() > 40 || !std::isalpha(static_cast<unsigned char>(s[0]))) return false;
    for (char c : s)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
    return true;
}

std::int64_t SystemMillis() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::string IsoUtc(std::int64_t millis) {
    // A clock value of 1500 splits into second 1 and 500 milliseconds, so the text ends in
    // 00:00:01.500Z.
    std::time_t secs = static_cast<std::time_t>(millis / 1000);
    std::tm utc{};
    gmtime_r(&secs, &utc);
    char buf[40];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &utc);
    char out[48];
    std::snprintf(out, sizeof out, "%s.%03dZ", buf, static_cast<int>(millis % 1000));
    return out;
}

}  // namespace

Analytics::Analytics(fs::path file) : clock(SystemMillis), path_(std::move(file)) {}

Analytics::~Analytics() {
    if (file_) std::fclose(file_);
}

void Analytics::Initialize() {
    initialized_ = true;
    Open();
}

void Analytics::Open() {
    if (file_ || failed_ || path_.empty()) return;
    std::error_code ec;
    if (path_.has_parent_path()) fs::create_directories(path_.parent_path(), ec);
    file_ = std::fopen(path_.c_str(), "a");
    if (!file_) {
        failed_ = true;
        Log::Error("analytics: cannot open \"" + path_.string() + "\" for appending: " + std::strerror(errno) +
                   "; events of this run are not kept");
    }
}

void Analytics::LogEvent(const std::string& name, const Parameters& parameters) {
    if (!collecting_) return;
    if (!ValidName(name)) {
        Log::Warning("analytics: event name \"" + name +
                     "\" is not 1 to 40 letters, digits and underscores starting with a letter; event dropped");
        return;
    }
    // The ordered kind keeps the caller's parameter order; a name given twice keeps its first
    // place and takes the last value.
    nlohmann::ordered_json params = nlohmann::ordered_json::object();
    for (const auto& [key, value] : parameters) {
        if (!ValidName(key)) {
            Log::Warning("analytics: parameter name \"" + key + "\" of event \"" + name +
                         "\" is not 1 to 40 letters, digits and underscores starting with a letter; event dropped");
            return;
        }
        params[key] = value;
    }
    nlohmann::ordered_json line;
    line["event"] = name;
    line["parameters"] = std::move(params);
    line["time"] = IsoUtc(clock ? clock() : SystemMillis());
    const std::string text = line.dump() + "\n";
    Log::Info("analytics: " + line.dump());
    if (forward) forward(name, parameters);

    // Without Initialize, the first kept event opens the file itself. The forward callback has
    // already run by now, so it gets the event even when there is no file.
    if (!initialized_) Open();
    if (!file_) return;
    if (std::fputs(text.c_str(), file_) < 0) {
        Log::Error("analytics: cannot write to \"" + path_.string() + "\": " + std::strerror(errno));
        std::clearerr(file_);
    }
}

void Analytics::Flush() {
    if (file_ && std::fflush(file_) != 0) {
        Log::Error("analytics: cannot write to \"" + path_.string() + "\": " + std::strerror(errno));
        std::clearerr(file_);
    }
}

}  // namespace eng
