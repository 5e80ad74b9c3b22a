// Texts from outside the game (stored keys and values, a database's own messages) made fit for
// one log line: whatever they hold, a line stays one line, prints no terminal escape and stays
// short enough to read.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace eng {

// Enough to recognise a key or a value; a longer text is cut and its full size noted.
inline constexpr std::size_t kLogTextMax = 80;

// In double quotes, with ", \ and control characters escaped (\n, \t, \x1b ...) and bytes that are
// not UTF-8 shown as \xNN; cut after maxBytes of the text, e.g. "abc"... (5000 bytes).
std::string LogQuoted(std::string_view text, std::size_t maxBytes = kLogTextMax);

// Bytes the way the sqlite3 tool shows a blob, X'00FF', cut after maxBytes the same way.
std::string LogBlob(std::string_view bytes, std::size_t maxBytes = kLogTextMax / 2);

// Lines of one kind that may come by the thousand (one per bad row): the first few are logged as
// they come, the rest are only counted and summed up in one line by Finish.
class LogBudget {
public:
    explicit LogBudget(std::size_t lines = 3) : lines_(lines) {}
    // Counts one more line; true while it is still to be logged, so a caller builds only
    // the lines somebody sees.
    bool Next() { return seen_++ < lines_; }
    // One warning, "<count> more <what>", when some lines were held back; nothing otherwise.
    void Finish(std::string_view what) const;

private:
    std::size_t lines_;
    std::size_t seen_ = 0;
};

}  // namespace eng
