// Text from outside the game (a command-line value, a line of a file, a file name, a stored key
// or value, a database's own message) made fit for one log line: whatever it holds, the line
// stays one line, prints no byte a terminal would act on or could not show, and stays short
// enough to read, so a binary file or a runaway value still gives one readable line.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace eng {

// Enough to recognise a key or a value; a longer text is cut and its full size noted.
inline constexpr std::size_t kLogTextMax = 80;

// In double quotes, with ", \ and control characters escaped (\n, \t, \x1b ...) and bytes that
// are not UTF-8 shown as \xNN; cut after maxBytes of the text, e.g. "abc"... (5000 bytes).
std::string LogQuoted(std::string_view text, std::size_t maxBytes = kLogTextMax);

// Bytes the way the sqlite3 tool shows a blob, X'00FF', cut after maxBytes the same way.
std::string LogBlob(std::string_view bytes, std::size_t maxBytes = kLogTextMax / 2);

// A text from outside in single quotes, escaped as LogQuoted does (' in place of "), and cut
// between letters once the shown text would pass most bytes ("..." inside the quotes).
std::string QuoteLogText(std::string_view text, std::size_t most = 40);

// A file name at the head of a message ("FILE:LINE: problem"): escaped, and when long cut at
// its start, since the end names the file.
std::string LogPath(std::string_view path, std::size_t most = 160);

// A file name from outside in single quotes, as LogPath shows it.
inline std::string QuoteLogPath(std::string_view path, std::size_t most = 160) {
    return "'" + LogPath(path, most) + "'";
}

// A whole message made of parts that may carry raw text (an exception's reason, a path):
// control characters and bytes that are not UTF-8 become escapes, cut between letters past
// most bytes. A backslash stays as it is, so parts already escaped pass unchanged.
std::string OneLogLine(std::string_view line, std::size_t most = std::string_view::npos);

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

namespace logtext {
// Length of the well-formed UTF-8 letter at text[i], or 0 when the bytes there are not one
// (overlong forms, surrogates, past U+10FFFF, cut short).
std::size_t LetterLength(std::string_view text, std::size_t i);
}  // namespace logtext

}  // namespace eng
