// Text from outside as a message shows it: quoted, escaped, cut, and always one clean line.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "engine/core/LogText.h"

namespace {

// Every byte printable or part of a well-formed UTF-8 letter that is not a control character.
bool CleanLine(const std::string& s) {
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t n = eng::logtext::LetterLength(s, i);
        const auto b = static_cast<unsigned char>(s[i]);
        if (n == 0 || b < 0x20 || b == 0x7F) return false;
        if (b == 0xC2 && static_cast<unsigned char>(s[i + 1]) < 0xA0) return false;
        i += n;
    }
    return true;
}

TEST(LogText, QuotesAndEscapesWhatATerminalWouldActOn) {
    struct Case {
        std::string text, shown;
    };
    const Case cases[] = {
        {"Nowhere", "'Nowhere'"},
        {"", "''"},
        {"(0, 0)", "'(0, 0)'"},
        {"a\nb\r\tc", "'a\\nb\\r\\tc'"},
        {"\x1b[2J\x7f", "'\\x1b[2J\\x7f'"},
        {std::string("a\0b", 3), "'a\\x00b'"},
        {"\xff\xfe\xc3(", "'\\xff\\xfe\\xc3('"},
        {"\xc2\x9b" "31m", "'\\xc2\\x9b31m'"},       // C1 control: a terminal's escape
        {"\xc0\xaf", "'\\xc0\\xaf'"},               // overlong '/'
        {"\xed\xa0\x80", "'\\xed\\xa0\\x80'"},      // a UTF-16 surrogate
        {"\xf4\x90\x80\x80", "'\\xf4\\x90\\x80\\x80'"},  // past U+10FFFF
        {"\xe2\x82", "'\\xe2\\x82'"},               // a letter cut short
        {"Öğren şu", "'Öğren şu'"},
        {"it's a\\b", "'it\\'s a\\\\b'"},
    };
    for (const Case& c : cases) EXPECT_EQ(eng::QuoteLogText(c.text), c.shown) << c.shown;
}

// Stored keys and values in double quotes, cut with their size; blobs as the sqlite3 tool shows them.
TEST(LogText, QuotesEscapesAndCutsWhatComesFromOutside) {
    const struct {
        std::string text;
        std::string shown;
    } cases[] = {
        {"Stage", "\"Stage\""},
        {"Türkçe", "\"Türkçe\""},  // text stays readable
        {"a\nb\tc\r", "\"a\\nb\\tc\\r\""},
        {"\x1b[2J\x1b]0;x\x07", "\"\\x1b[2J\\x1b]0;x\\x07\""},
        {"say \"hi\" \\ bye", "\"say \\\"hi\\\" \\\\ bye\""},
        {std::string("nul\0byte", 8), "\"nul\\x00byte\""},
        {"\xff\xfe bad", "\"\\xff\\xfe bad\""},      // not UTF-8
        {"\xc2\x9b" "31m", "\"\\xc2\\x9b31m\""},      // a C1 control a terminal would obey
        {std::string(5000, 'k'), "\"" + std::string(eng::kLogTextMax, 'k') + "\"... (5000 bytes)"},
    };
    for (const auto& c : cases) EXPECT_EQ(eng::LogQuoted(c.text), c.shown) << c.shown;
    EXPECT_EQ(eng::LogBlob(std::string("\x00\xff", 2)), "X'00FF'");
    EXPECT_EQ(eng::LogBlob(std::string(1000, '\x01'), 2), "X'0101'... (1000 bytes)");
}

TEST(LogText, CutsBetweenLettersAndEscapes) {
    EXPECT_EQ(eng::QuoteLogText(std::string(100, 'x'), 10), "'xxxxxxxxxx...'");
    EXPECT_EQ(eng::QuoteLogText(std::string(10, 'x'), 10), "'xxxxxxxxxx'");
    // Two-byte letters: 5 fit in 11 bytes, half of the sixth is not shown.
    EXPECT_EQ(eng::QuoteLogText("ğğğğğğğğ", 11), "'ğğğğğ...'");
    // Escapes are four bytes each and never split.
    EXPECT_EQ(eng::QuoteLogText(std::string(8, '\x01'), 10), "'\\x01\\x01...'");

    const std::string tail = "/level03.json";
    const std::string path = "/home/" + std::string(300, 'd') + tail;
    const std::string shown = eng::LogPath(path, 40);
    EXPECT_EQ(shown.rfind("...", 0), 0u) << shown;
    EXPECT_EQ(shown.substr(shown.size() - tail.size()), tail);
    EXPECT_EQ(shown.size(), 43u);
    EXPECT_EQ(eng::LogPath("/tmp/s.txt"), "/tmp/s.txt");
    EXPECT_EQ(eng::LogPath("/tmp/\x1b\xff" "s", 8), "...\\xffs");

    EXPECT_EQ(eng::OneLogLine(std::string(50, 'y'), 20), std::string(20, 'y') + "...");
}

// A message built of parts already escaped stays as it is; raw parts become escapes.
TEST(LogText, OneLineLeavesEscapedPartsAlone) {
    const std::string part = "no scene named " + eng::QuoteLogText("a\nb\\");
    EXPECT_EQ(eng::OneLogLine(part), part);
    EXPECT_EQ(eng::OneLogLine("cannot open \"/tmp/x\ny\": gone"), "cannot open \"/tmp/x\\ny\": gone");
}

TEST(LogText, AnyBytesGiveOneCleanLine) {
    std::mt19937 rng(7);
    for (int round = 0; round < 3000; ++round) {
        std::string raw(rng() % 64, '\0');
        for (char& ch : raw) ch = static_cast<char>(rng() % 4 == 0 ? 0x80 + rng() % 0x80 : rng() % 0x100);
        for (const std::string& shown :
             {eng::QuoteLogText(raw), eng::QuoteLogText(raw, 7), eng::LogPath(raw, 9), eng::OneLogLine(raw),
              eng::OneLogLine(raw, 5), eng::LogQuoted(raw), eng::LogQuoted(raw, 7)}) {
            ASSERT_TRUE(CleanLine(shown)) << eng::OneLogLine(shown);
            ASSERT_EQ(eng::OneLogLine(shown), shown);
        }
        EXPECT_LE(eng::QuoteLogText(raw, 7).size(), 7u + 5u);
        EXPECT_LE(eng::LogPath(raw, 9).size(), 9u + 3u);
    }
}

}  // namespace
