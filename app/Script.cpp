/*
 * Turns the text of a script into a list of checked commands, or into one message that names the
 * file and line at fault. Each line has its comment cut off and is split into words; the first
 * word then picks the branch that checks the arguments and fills in one command. No object or
 * scene is looked up here, so a misspelt name passes and is only noticed when the command is
 * played. The first bad line ends the parse, and the commands read before it are dropped.
 */
#include "app/Script.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "engine/core/ContentFile.h"
#include "engine/core/LogText.h"

namespace app {
namespace {

// Splits a line into words; a double-quoted word may hold spaces. Returns false on an
// unterminated quote.
bool SplitWords(std::string_view line, std::vector<std::string>& words) {
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        // Blanks at the end of a line lead here; without this check line[i] would be read past the
        // end.
        if (i >= line.size()) break;
        std::string word;
        // A quote counts only as the first character of a word. So down "(0, 0)" gives the two
        // words down and (0, 0), and "" gives an empty word, which is why the name checks in
        // ParseScript test for emptiness as well as the count.
        if (line[i] == '"') {
            const std::size_t close = line.find('"', i + 1);
            if (close == std::string_view::npos) return false;
            word = std::string(line.substr(i + 1, close - i - 1));
            i = close + 1;
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') word += line[i++];
        }
        words.push_back(std::move(word));
    }
    return true;
}

std::string_view StripComment(std::string_view line) {
    // A '#' inside quotes belongs to the name.
    bool quoted = false;
    // Each quote flips the state, with no escape for one inside a name: down "a#1" # x keeps its
    // first '#' and is cut at the second.
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"') quoted = !quoted;
        if (line[i] == '#' && !quoted) return line.substr(0, i);
    }
    return line;
}

// Words from the file are shown as any text from outside is: quoted, escaped and cut.
std::string Quoted(const std::string& word) { return eng::QuoteLogText(word); }

bool ParseInt(const std::string& s, std::int64_t& out) {
    // The whole word must be used up: 12x stops at the x and is refused, as are an empty word and
    // a number too big for 64 bits. A minus sign is accepted, so the caller tests the range.
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

bool ParseDouble(const std::string& s, double& out) {
#if defined(__EMSCRIPTEN__)
    // This libc++ has no floating-point from_chars. strtod would also take spaces, a plus
    // sign, hexadecimal and the locale's decimal mark: only what from_chars takes gets there.
    const std::string_view allowed = "0123456789.eE+-";
    if (s.empty() || s.front() == '+' || s.find_first_not_of(allowed) != std::string::npos) return false;
    for (std::size_t i = 1; i < s.size(); ++i)
        if ((s[i] == '+' || s[i] == '-') && s[i - 1] != 'e' && s[i - 1] != 'E') return false;
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return end == s.c_str() + s.size() && std::isfinite(out);
#else
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    // from_chars also reads inf and nan. The finite test keeps them out, and nan in particular
    // would slip through the caller's "< 0" test, since every such comparison with it is false.
    return ec == std::errc() && p == s.data() + s.size() && std::isfinite(out);
#endif
}

}  // namespace

std::optional<Script> ParseScript(std::string_view text, const std::string& file, std::string& error) {
    using K = ScriptCommand::Kind;
    Script script;
    script.file = file;
    int lineNo = 0;
    // A byte order mark, as some editors write at the start, is no part of the first command.
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    std::size_t start = text.substr(0, kByteOrderMark.size()) == kByteOrderMark ? kByteOrderMark.size() : 0;
    // The "<=" allows one last empty line when the text is empty or ends in a newline; that line
    // has no words and ends the loop. An empty text therefore parses to a script with no commands,
    // not to an error.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = StripComment(text.substr(start, end - start));
        start = end + 1;
        // Counted before blank and comment lines are skipped, so the number in a message is the
        // one an editor shows.
        ++lineNo;
        // Sets the message and hands back nullopt, so a branch can refuse its line with a single
        // return.
        auto fail = [&](const std::string& what) {
            error = eng::LogPath(file) + ":" + std::to_string(lineNo) + ": " + what;
            return std::nullopt;
        };
        std::vector<std::string> w;
        if (!SplitWords(line, w)) return fail("unterminated double quote");
        if (w.empty()) {
            if (end == text.size()) break;
            continue;
        }
        ScriptCommand c;
        c.line = lineNo;
        const std::string& cmd = w[0];
        // The command itself is w[0], so n arguments make n + 1 words.
        auto wantArgs = [&](std::size_t n) { return w.size() == n + 1; };
        if (cmd == "wait") {
            if (!wantArgs(1)) return fail("'wait' takes one number of frames");
            if (!ParseInt(w[1], c.frames) || c.frames < 0) return fail("'wait' needs a whole number of frames >= 0, not " + Quoted(w[1]));
            c.kind = K::Wait;
        } else if (cmd == "wait-seconds") {
            if (!wantArgs(1)) return fail("'wait-seconds' takes one number of seconds");
            if (!ParseDouble(w[1], c.seconds) || c.seconds < 0) return fail("'wait-seconds' needs a number of seconds >= 0, not " + Quoted(w[1]));
            c.kind = K::WaitSeconds;
        } else if (cmd == "down" || cmd == "move" || cmd == "tap") {
            if (!wantArgs(1) || w[1].empty()) return fail(Quoted(cmd) + " takes one object name");
            c.kind = cmd == "down" ? K::Down : cmd == "move" ? K::Move : K::Tap;
            c.arg = w[1];
        } else if (cmd == "up" || cmd == "back") {
            if (!wantArgs(0)) return fail(Quoted(cmd) + " takes no argument");
            c.kind = cmd == "up" ? K::Up : K::Back;
        } else if (cmd == "load") {
            if (!wantArgs(1) || w[1].empty()) return fail("'load' takes one scene name");
            c.kind = K::Load;
            c.arg = w[1];
        } else if (cmd == "dump") {
            if (!wantArgs(1) || w[1].empty()) return fail("'dump' takes one file name");
            c.kind = K::Dump;
            c.arg = w[1];
        } else {
            return fail("unknown command " + Quoted(cmd));
        }
        script.commands.push_back(std::move(c));
        if (end == text.size()) break;
    }
    return script;
}

std::optional<Script> LoadScript(const std::string& path, std::string& error) {
    // Only a regular file of bounded size: a pipe or a device would block or never end.
    eng::ContentFile file(path, kMaxScriptBytes);
    std::string text;
    // The fault is tested first, so a file already refused is never read. The reason completes the
    // sentence begun in the message.
    if (file.fault() != eng::ContentFile::Fault::None || !file.ReadRest(text)) {
        error = eng::LogPath(path) + ": the script " + file.reason();
        return std::nullopt;
    }
    return ParseScript(text, path, error);
}

}  // namespace app
