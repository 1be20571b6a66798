// Test inputs of the html5lib corpus: the "input" strings of its tokenizer
// tests (JSON) and the "#data" sections of its encoding tests.
//
// The corpus's expected results follow another parser and are never used; only
// its inputs are. Header-only, for the tests of the tokenizer and of the parser.
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace tova_html5lib {

// ---- Just enough JSON to pull out the inputs ---------------------------------------------------
class InputCollector {
public:
    explicit InputCollector(std::string text) : fText(std::move(text)) {}

    // Every "input" string of the document, escapes decoded to UTF-8 (doubly
    // when its object says "doubleEscaped"). False when the JSON is malformed.
    bool Collect(std::vector<std::string>* out)
    {
        // Object appends to this vector while the parse is still running, so it has to be set
        // before Value starts. The vector is not cleared first, and inputs found before a syntax
        // error stay in it when the result is false. fPos is not rewound either, so one collector
        // serves one call.
        fOut = out;
        SkipSpace();
        // Only whitespace may follow the top-level value; any other leftover text makes the
        // document malformed.
        return Value(nullptr) && (SkipSpace(), fPos == fText.size());
    }

private:
    void SkipSpace()
    {
        while (fPos < fText.size() && (fText[fPos] == ' ' || fText[fPos] == '\n' || fText[fPos] == '\r' ||
                                       fText[fPos] == '\t'))
            ++fPos;
    }

    // The lead byte carries the top bits and each following byte six more. U+20AC takes the
    // three-byte branch: 0xE0 | 2, 0x80 | 2, 0x80 | 0x2C, giving E2 82 AC.
    static void AppendUtf8(std::string* out, uint32_t cp)
    {
        if (cp < 0x80) {
            *out += char(cp);
        } else if (cp < 0x800) {
            *out += char(0xC0 | (cp >> 6));
            *out += char(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            *out += char(0xE0 | (cp >> 12));
            *out += char(0x80 | ((cp >> 6) & 0x3F));
            *out += char(0x80 | (cp & 0x3F));
        } else {
            *out += char(0xF0 | (cp >> 18));
            *out += char(0x80 | ((cp >> 12) & 0x3F));
            *out += char(0x80 | ((cp >> 6) & 0x3F));
            *out += char(0x80 | (cp & 0x3F));
        }
    }

    // Reads exactly four hex digits of either case, starting at `at`. "00e9" gives 14 * 16 + 9 =
    // 233. On false, `*value` may be untouched or half built, so callers use it only after true.
    static bool Hex4(const std::string& s, size_t at, uint32_t* value)
    {
        if (at + 4 > s.size())
            return false;
        *value = 0;
        for (size_t i = at; i < at + 4; ++i) {
            const char c = s[i];
            const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                                      : c >= 'A' && c <= 'F'   ? c - 'A' + 10
                                                                               : -1;
            if (d < 0)
                return false;
            *value = *value * 16 + uint32_t(d);
        }
        return true;
    }

    // \uXXXX sequences of `s` decoded; a surrogate pair becomes one code point
    // above U+FFFF, never two halves.
    static std::string DecodeUnicodeEscapes(const std::string& s)
    {
        std::string out;
        for (size_t i = 0; i < s.size();) {
            uint32_t cp;
            if (s[i] == '\\' && i + 1 < s.size() && s[i + 1] == 'u' && Hex4(s, i + 2, &cp)) {
                i += 6;
                uint32_t low;
                // i already stands behind the first escape here. It moves on only if a low half
                // follows; otherwise the next escape is left for the next round to decode by
                // itself.
                if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < s.size() && s[i] == '\\' && s[i + 1] == 'u' &&
                    Hex4(s, i + 2, &low) && low >= 0xDC00 && low < 0xE000) {
                    // Each half supplies ten bits. For D83D DE00: 0x10000 + (0x3D << 10) + 0x200 =
                    // 0x1F600.
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    i += 6;
                }
                AppendUtf8(&out, cp);
            } else {
                out += s[i++];
            }
        }
        return out;
    }

    bool String(std::string* out)
    {
        if (fPos >= fText.size() || fText[fPos] != '"')
            return false;
        ++fPos;
        std::string raw;  // simple escapes decoded, \u kept for the second step
        // An escape is consumed together with the character after its backslash, so an escaped
        // quote never reaches this test and cannot end the string.
        while (fPos < fText.size() && fText[fPos] != '"') {
            char c = fText[fPos++];
            if (c != '\\') {
                raw += c;
                continue;
            }
            if (fPos >= fText.size())
                return false;
            c = fText[fPos++];
            switch (c) {
            case 'n': raw += '\n'; break;
            case 'r': raw += '\r'; break;
            case 't': raw += '\t'; break;
            case 'b': raw += '\b'; break;
            case 'f': raw += '\f'; break;
            case 'u': raw += "\\u"; break;
            default: raw += c; break;
            }
        }
        // The text ran out before the closing quote.
        if (fPos >= fText.size())
            return false;
        ++fPos;
        *out = DecodeUnicodeEscapes(raw);
        return true;
    }

    // Parses one value of any kind and leaves fPos just behind it. `string_out` is filled only for
    // a string; for other kinds it stays as the caller set it, and null discards the text.
    bool Value(std::string* string_out)
    {
        SkipSpace();
        if (fPos >= fText.size())
            return false;
        const char c = fText[fPos];
        if (c == '"') {
            std::string s;
            if (!String(&s))
                return false;
            if (string_out)
                *string_out = std::move(s);
            return true;
        }
        if (c == '{')
            return Object();
        if (c == '[') {
            ++fPos;
            SkipSpace();
            // The empty array needs its own exit, because the loop demands a value after '[' and
            // after each comma. That is also why "[1,]" is rejected.
            if (fPos < fText.size() && fText[fPos] == ']')
                return ++fPos, true;
            for (;;) {
                if (!Value(nullptr))
                    return false;
                SkipSpace();
                if (fPos < fText.size() && fText[fPos] == ',') {
                    ++fPos;
                    continue;
                }
                return fPos < fText.size() && fText[fPos++] == ']';
            }
        }
        // Numbers, true, false, null.
        const size_t start = fPos;
        // A bare token runs up to the next delimiter and its spelling is not checked; it only has
        // to be non-empty.
        while (fPos < fText.size() && std::string_view(",]} \n\r\t").find(fText[fPos]) == std::string_view::npos)
            ++fPos;
        return fPos > start;
    }

    // Expects fPos on the '{'. Nested objects are parsed through Value and so add their inputs
    // before the enclosing object adds its own.
    bool Object()
    {
        ++fPos;
        std::string input;
        bool has_input = false;
        bool double_escaped = false;
        SkipSpace();
        if (fPos < fText.size() && fText[fPos] == '}')
            return ++fPos, true;
        for (;;) {
            SkipSpace();
            std::string key;
            if (!String(&key))
                return false;
            SkipSpace();
            if (fPos >= fText.size() || fText[fPos++] != ':')
                return false;
            SkipSpace();
            const size_t value_at = fPos;
            std::string value;
            if (!Value(&value))
                return false;
            // The first character of the value tells its kind, since an empty `value` could be an
            // empty string or no string at all.
            if (key == "input" && fText[value_at] == '"') {
                input = std::move(value);
                has_input = true;
            } else if (key == "doubleEscaped") {
                double_escaped = fText.compare(value_at, 4, "true") == 0;
            }
            SkipSpace();
            if (fPos < fText.size() && fText[fPos] == ',') {
                ++fPos;
                continue;
            }
            if (fPos >= fText.size() || fText[fPos++] != '}')
                return false;
            break;
        }
        // Done only after the closing brace, because "doubleEscaped" may come before or after
        // "input" in the object.
        if (has_input)
            fOut->push_back(double_escaped ? DecodeUnicodeEscapes(input) : input);
        return true;
    }

    std::string fText;
    // Next unread character of fText; it only moves forward.
    size_t fPos = 0;
    std::vector<std::string>* fOut = nullptr;
};

// The files of a corpus folder with an extension, in name order.
inline std::vector<std::filesystem::path> CorpusFiles(const std::filesystem::path& dir, std::string_view extension)
{
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    // With `ec`, a folder that cannot be opened yields an empty list instead of an exception.
    // `extension` must include its leading dot to match.
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
        if (entry.path().extension() == extension)
            files.push_back(entry.path());
    // Directory iteration has no specified order; sorting makes runs repeatable.
    std::sort(files.begin(), files.end());
    return files;
}

// Binary mode keeps line breaks and other bytes as stored. A file that cannot be opened reads as
// empty text.
inline std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The "#data" sections of a .dat file: the lines after "#data" up to the next
// line that starts with '#', without the last line break.
inline std::vector<std::string> DataSections(const std::string& text)
{
    std::vector<std::string> out;
    size_t at = 0;
    // Points into `out`, whose growth may move its elements. It is therefore dropped before a
    // section is added and then set to the new last element.
    std::string* current = nullptr;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line[0] == '#') {
            // Removes just one line break, so an empty last line survives: the lines "ab" and ""
            // collect as "ab\n\n" and end as "ab\n".
            if (current && !current->empty() && current->back() == '\n')
                current->pop_back();
            current = nullptr;
            if (line == "#data") {
                out.emplace_back();
                current = &out.back();
            }
            continue;
        }
        if (current)
            *current += line + "\n";
    }
    // The last section may end with the text instead of a '#' line and needs the same trimming.
    if (current && !current->empty() && current->back() == '\n')
        current->pop_back();
    return out;
}


}  // namespace tova_html5lib
