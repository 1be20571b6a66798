// Text and path functions for the double-byte ANSI code page, shared by the main program and the control.
#include "common/mbtext.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/sys/codepage.h"

namespace mbtext {

// A 0 ends a set, so the character 0 can't be a member. A value above 255 holds the lead byte in
// its high half and the trail byte in its low half, the form ValueOf gives. InSet falls back to
// this set when it gets a null pointer.
const MbChar kBlankSet[] = {0x20, 0xA0, 0x09, 0x8140, 0x0A, 0x0D, 0x1A, 0};
const MbChar kSeparatorSet[] = {'\\', '/', 0};

namespace {

using View = std::string_view;

// Takes the whole text and not just the byte, because the same byte value can be a trail byte or a
// character of its own, depending on what stands before it.
bool TrailAt(View s, ptrdiff_t pos) { return plat::IsAnsiTrailByteAt(s, pos); }

// A lead byte is known by the trail byte after it, so a lead-class byte at the very end of a text
// doesn't count as one.
bool LeadAt(View s, ptrdiff_t pos) { return pos >= 0 && TrailAt(s, pos + 1); }

// Works at any byte position, unlike StepAt. On a trail byte it gives 1, so callers there handle
// that byte alone.
size_t CharSize(View s, size_t pos) { return LeadAt(s, static_cast<ptrdiff_t>(pos)) ? 2 : 1; }

// The value of the character of `size` bytes at pos (inside s).
MbChar ValueOf(View s, size_t pos, size_t size)
{
    // The bytes 0x81 0x40 give 0x8140. The casts to unsigned char keep bytes from 0x80 up from
    // turning negative and spoiling the high bits.
    if (size == 2)
        return (MbChar{static_cast<unsigned char>(s[pos])} << 8) | static_cast<unsigned char>(s[pos + 1]);
    return static_cast<unsigned char>(s[pos]);
}

// For positions that come from a caller and may fall anywhere; 0 means at or past the end. Loops
// that walk from the front use CharStarting instead.
MbChar ValueAt(View s, size_t pos) { return pos >= s.size() ? 0 : ValueOf(s, pos, CharSize(s, pos)); }

// Walking forwards from a character's start needs no parity count: a
// lead-class byte with a byte after it opens a pair. This gives the same
// characters as the parity test in one look, where the count would rescan
// a long run of lead-class bytes at every step.
size_t StepAt(View s, size_t pos)
{
    // Needs pos to be a character's start, since a trail byte can itself be of the lead class. A
    // lead-class byte in last place gives 1, so a walk ends exactly at s.size() and never beyond
    // it.
    return pos + 1 < s.size() && plat::IsAnsiLeadByte(static_cast<unsigned char>(s[pos])) ? 2 : 1;
}

// The value of the character that starts at pos (a character's start).
MbChar CharStarting(View s, size_t pos) { return pos >= s.size() ? 0 : ValueOf(s, pos, StepAt(s, pos)); }

// Where the last character starts; s must not be empty.
size_t LastCharStart(View s) { return TrailAt(s, static_cast<ptrdiff_t>(s.size()) - 1) ? s.size() - 2 : s.size() - 1; }

bool InSet(MbChar ch, const MbChar* set)
{
    // Null means the blanks. A set that holds only its closing 0 is something else: it matches
    // nothing.
    if (!set)
        set = kBlankSet;
    for (; *set; ++set)
        if (*set == ch)
            return true;
    return false;
}

// The set that the characters of a text make.
std::vector<MbChar> SetOf(View chars)
{
    // An empty text gives a set with just the 0, so trimming with it removes nothing; it doesn't
    // fall back to the blanks. A 0 inside the text would end the set early.
    std::vector<MbChar> set;
    for (size_t i = 0; i < chars.size(); i += StepAt(chars, i))
        set.push_back(CharStarting(chars, i));
    set.push_back(0);
    return set;
}

bool IsSeparator(MbChar ch) { return ch == '\\' || ch == '/'; }

// Positions of the last separator ("\" or "/") and the last colon, or npos.
size_t LastSeparator(View s)
{
    // The walk goes forwards over whole characters, because a trail byte may have the value 0x5C
    // and a byte search from the end would take it for a backslash.
    size_t found = View::npos;
    for (size_t i = 0; i < s.size(); i += StepAt(s, i))
        if (IsSeparator(CharStarting(s, i)))
            found = i;
    return found;
}

size_t LastOf(View s, MbChar ch)
{
    size_t found = View::npos;
    for (size_t i = 0; i < s.size(); i += StepAt(s, i))
        if (CharStarting(s, i) == ch)
            found = i;
    return found;
}

// Where the name starts: after the last separator, else after the last colon.
size_t NameStart(View s)
{
    // A separator wins over any colon: "C:\a\b.txt" has its last separator at 4, so the name
    // starts at 5, while "C:b.txt" has none and starts at 2 after the colon. With neither, the
    // whole text is the name.
    if (const size_t sep = LastSeparator(s); sep != View::npos)
        return sep + 1;
    if (const size_t colon = LastOf(s, ':'); colon != View::npos)
        return colon + 1;
    return 0;
}

// The position of the extension's dot, or npos.
size_t ExtensionDot(View s)
{
    const size_t dot = LastOf(s, '.');
    const size_t sep = LastSeparator(s);
    // A dot in a folder name is no extension: in "dir.d\file" the dot is at 3 and the separator at
    // 5, so the result is npos. A dot that opens the name does count, so ".cfg" is all extension.
    if (dot == View::npos || (sep != View::npos && dot < sep))
        return View::npos;
    return dot;
}

// Writes `text` into a buffer of `size` bytes, cut at a character boundary.
void Store(char* dst, size_t size, View text)
{
    // With no room even for the terminator, nothing is written. In every other case the buffer
    // ends up terminated.
    if (!dst || size == 0)
        return;
    size_t n = 0;
    while (n < text.size()) {
        const size_t c = StepAt(text, n);
        // One byte is kept back for the terminator. With size 4 and two double-byte characters,
        // the first fits (2 <= 3), the second would need 4, and so 2 bytes and the terminator are
        // stored.
        if (n + c > size - 1)
            break;
        n += c;
    }
    // An empty view may carry a null data pointer, as in the Store calls that only clear a buffer,
    // and memcpy must not get one.
    if (n > 0)
        std::memcpy(dst, text.data(), n);
    dst[n] = '\0';
}

// The bytes of a character value.
std::string Bytes(MbChar ch)
{
    // The reverse of ValueOf. A value of 0 would give one NUL byte, which is why the functions
    // that append or set a character turn 0 away first.
    std::string b;
    if (ch >= 256)
        b += static_cast<char>(ch >> 8);
    b += static_cast<char>(ch & 0xFF);
    return b;
}

// Copy of at most n bytes from the front without splitting a character.
size_t FrontBytes(View s, ptrdiff_t n)
{
    size_t used = 0;
    while (used < s.size()) {
        const size_t c = StepAt(s, used);
        // The comparison is signed, so a zero or negative n gives 0 bytes. With a double-byte
        // character in front, n = 1 also gives 0 and n = 2 gives 2.
        if (static_cast<ptrdiff_t>(used + c) > n)
            break;
        used += c;
    }
    return used;
}

size_t SkipSet(View s, const MbChar* set)
{
    size_t i = 0;
    while (i < s.size() && InSet(CharStarting(s, i), set))
        i += StepAt(s, i);
    return i;
}

size_t EndBeforeSet(View s, const MbChar* set)
{
    // Remembers the end of the last character outside the set, since walking back from the end
    // couldn't tell trail bytes from characters. "ab  " gives 2; a text made only of set
    // characters gives 0.
    size_t end = 0;
    for (size_t i = 0; i < s.size(); i += StepAt(s, i))
        if (!InSet(CharStarting(s, i), set))
            end = i + StepAt(s, i);
    return end;
}

// [start, end) of the next token after skipping set characters.
std::pair<size_t, size_t> NextToken(View s, const MbChar* set)
{
    // With blanks as the set, " ab c" gives {1, 3}. The character that ends the token isn't
    // consumed, and a text with no token left gives start and end both at s.size().
    const size_t start = SkipSet(s, set);
    size_t end = start;
    while (end < s.size() && !InSet(CharStarting(s, end), set))
        end += StepAt(s, end);
    return {start, end};
}

// [start, end) of the last token: set characters at the end are passed over.
std::pair<size_t, size_t> LastToken(View s, const MbChar* set)
{
    // The scan stops at the token's end, so set characters behind it can't move the start. "a bc "
    // gives end 4 and start 2; a text of set characters alone gives {0, 0}.
    const size_t end = EndBeforeSet(s, set);
    size_t start = 0;
    for (size_t i = 0; i < end; i += StepAt(s, i))
        if (InSet(CharStarting(s, i), set))
            start = i + StepAt(s, i);
    return {start, end};
}

// Where the last n bytes start, one byte later on a trail byte.
size_t RightStart(View s, ptrdiff_t n)
{
    // Callers must turn away n <= 0 first, because n is converted to an unsigned count below.
    if (n >= static_cast<ptrdiff_t>(s.size()))
        return 0;
    size_t start = s.size() - static_cast<size_t>(n);
    // Half a character is never returned, so the result may be one byte short: in 5 bytes with a
    // pair at 2 and 3, n = 2 points at 3, moves to 4 and leaves one byte.
    if (TrailAt(s, static_cast<ptrdiff_t>(start)))
        ++start;
    return start;
}

// The CSV field at the front: [start, end) trimmed, and where the rest
// starts (after the comma, or the end).
struct CsvField {
    // When no comma follows, next equals the size of the text, which leaves an empty rest.
    size_t start, end, next;
};
// Quotes have no meaning here, so a comma between quotes ends the field too. In " ab , c" the
// start is 1, the comma is at 4, the end goes back to 3 and next is 5. Only spaces are trimmed,
// not tabs.
CsvField NextCsv(View s)
{
    size_t start = 0;
    while (start < s.size() && s[start] == ' ')
        ++start;
    size_t comma = start;
    while (comma < s.size() && CharStarting(s, comma) != ',')
        comma += StepAt(s, comma);
    size_t end = comma;
    // This goes backwards by bytes, so it must ask about trail bytes: StepAt pairs a lead-class
    // byte with whatever follows, even a space, and such a pair must stay whole.
    while (end > start && s[end - 1] == ' ' && !TrailAt(s, static_cast<ptrdiff_t>(end - 1)))
        --end;
    return {start, end, comma < s.size() ? comma + 1 : s.size()};
}

// Without trailing separators (a trail byte 0x5C is a character).
View TrimTrailingSeparators(View s)
{
    // Removes every separator at the end, so "C:\" becomes "C:" and "\" becomes empty. The test
    // for empty must come first, as LastCharStart needs a character to find.
    while (!s.empty() && IsSeparator(ValueAt(s, LastCharStart(s))))
        s.remove_suffix(s.size() - LastCharStart(s));
    return s;
}

View TrimLeadingSeparators(View s)
{
    // One byte at a time is enough, because both separators are single bytes.
    while (!s.empty() && IsSeparator(ValueAt(s, 0)))
        s.remove_prefix(1);
    return s;
}

std::string ReplaceChar(View s, MbChar from, MbChar to)
{
    std::string out;
    for (size_t i = 0; i < s.size(); i += StepAt(s, i)) {
        const MbChar c = CharStarting(s, i);
        // Whole characters are compared, so a trail byte equal to `from` stays as it is. `from`
        // and `to` may differ in size, and the text then changes its length.
        out += c == from ? Bytes(to) : std::string(s.substr(i, StepAt(s, i)));
    }
    return out;
}

std::string JoinWith(View folder, View file, char sep)
{
    // Exactly one separator joins the parts, whatever they had at the joint. An empty folder still
    // gets one: "" and "a" give "\a".
    std::string out(TrimTrailingSeparators(folder));
    out += sep;
    out += TrimLeadingSeparators(file);
    // Separators inside both parts are unified as well: "a/b" and "/c" joined with a backslash
    // give "a\b\c".
    return ReplaceChar(out, sep == '\\' ? '/' : '\\', static_cast<MbChar>(sep));
}

std::string JoinList(std::initializer_list<const char*> components, JoinEnd end, char sep)
{
    auto it = components.begin();
    // The first null pointer ends the list, so callers can pass optional components last. A null
    // in first place gives an empty text.
    if (it == components.end() || !*it)
        return {};
    std::string out = *it;
    for (++it; it != components.end() && *it; ++it) {
        // The trimmed view points into `out`, so the new text is built apart and moved in
        // afterwards. An empty component in the middle leaves no trace (the next round trims its
        // separator), but in last place it leaves a separator at the end.
        std::string joined(TrimTrailingSeparators(out));
        joined += sep;
        joined += TrimLeadingSeparators(*it);
        out = std::move(joined);
    }
    if (end == JoinEnd::Separator) {
        // Trimming before adding gives exactly one separator at the end. The temporary copy is
        // needed because the view points into the string being assigned.
        out = std::string(TrimTrailingSeparators(out));
        out += sep;
    }
    return ReplaceChar(out, sep == '\\' ? '/' : '\\', static_cast<MbChar>(sep));
}

std::string AddTrailing(View path, char sep, bool colonCounts)
{
    std::string out(path);
    // An empty path stays empty; a separator here would turn "no folder" into the root.
    if (out.empty())
        return out;
    const MbChar last = ValueAt(out, LastCharStart(out));
    // With colonCounts, "C:" stays as it is, which keeps its meaning of the drive's current
    // folder. Only `sep` itself counts as already present, not the other separator.
    if (last != static_cast<MbChar>(sep) && !(colonCounts && last == ':'))
        out += sep;
    return out;
}

std::string TrimSeparator(View path)
{
    std::string out(path);
    if (out.empty())
        return out;
    const size_t last = LastCharStart(out);
    const MbChar ch = ValueAt(out, last);
    // A slash goes even when it is the whole path, unlike a backslash, which has the root test
    // below. At most one separator is removed per call.
    if (ch == '/') {
        out.erase(last);
    } else if (ch == '\\') {
        // "\" and "C:\" name a root and would mean something else without their backslash, so they
        // stay; "ab\" becomes "ab".
        const bool root = out.size() == 1 || (out.size() <= 3 && out.size() >= 2 && out[1] == ':');
        if (!root)
            out.erase(last);
    }
    return out;
}

std::string MakeWith(View folder, View name, View ext, char sep)
{
    // A colon ends the folder only in the backslash form: "C:" and "a" give "C:a" there but "C:/a"
    // with slashes. An empty folder adds no separator.
    std::string out = folder.empty() ? std::string() : AddTrailing(folder, sep, sep == '\\');
    out += name;
    if (!ext.empty()) {
        // The extension may come with or without its dot: "txt" and ".txt" give the same path.
        if (ext.front() != '.')
            out += '.';
        out += ext;
    }
    return out;
}

// Writes `text` back into a byte-string buffer that held at least as much.
void Shrink(char* str, View text)
{
    // Takes no buffer size, so it may only be used for results that are never longer than what the
    // buffer holds. memmove also allows `text` to be a part of `str`.
    std::memmove(str, text.data(), text.size());
    str[text.size()] = '\0';
}

}  // namespace

// ---- Characters and positions -------------------------------------------------

bool MbcIsInSet(MbChar ch, const MbChar* set) { return InSet(ch, set); }
// The lead byte sits above the low eight bits, so each pair has a value of at least 256.
bool MbcIsDoubleByte(MbChar ch) { return ch >= 256; }
bool MbsIsTrailByte(const char* str, ptrdiff_t pos) { return str && TrailAt(str, pos); }
bool MbsIsLeadByteAt(const char* str, ptrdiff_t pos) { return str && *str && LeadAt(str, pos); }
MbChar MbsFirstChar(const char* str) { return str ? ValueAt(str, 0) : 0; }

MbChar MbsLastChar(const char* str)
{
    // The empty text must be caught here, since LastCharStart would count back from size 0.
    if (!str || !*str)
        return 0;
    const View s(str);
    return ValueAt(s, LastCharStart(s));
}

MbChar MbsCharAt(const char* str, ptrdiff_t pos)
{
    // A position at or past the end gives 0 too. On a trail byte the result is that byte's value
    // alone, not the pair's.
    if (!str || pos < 0)
        return 0;
    return ValueAt(str, static_cast<size_t>(pos));
}

// ---- Byte strings -------------------------------------------------------------------

size_t MbsAppendChar(char* buf, size_t bufSize, MbChar ch)
{
    if (!buf || ch == 0)
        return 0;
    const size_t len = std::strlen(buf);
    const std::string b = Bytes(ch);
    // The character goes in whole or not at all, with 1 for the terminator. For "abc" in 5 bytes,
    // a single byte needs 3 + 1 + 1 = 5 and fits, while a pair needs 6 and gives 0 with the buffer
    // unchanged.
    if (len + b.size() + 1 > bufSize)
        return 0;
    std::memcpy(buf + len, b.data(), b.size());
    buf[len + b.size()] = '\0';
    return b.size();
}

// Points at the terminator when the whole text is in the set, so the result can be read as a
// string.
const char* MbsSkipSet(const char* str, const MbChar* set) { return str ? str + SkipSet(str, set) : nullptr; }
const char* MbsEndBeforeSet(const char* str, const MbChar* set) { return str ? str + EndBeforeSet(str, set) : nullptr; }

const char* MbsNextToken(char* dst, size_t dstSize, const char* src, const MbChar* set)
{
    // Clearing first leaves a valid, empty string on each early return. It also means that `src`
    // must not lie in `dst`, or it would be wiped before it is read.
    Store(dst, dstSize, {});
    if (!src)
        return nullptr;
    const View s(src);
    const auto [start, end] = NextToken(s, set);
    Store(dst, dstSize, s.substr(start, end - start));
    // Points just behind the token, at the character that ended it, so passing it in again gives
    // the next token. A token cut to fit dst is still passed over in full. An empty dst with the
    // pointer at the terminator means no token was left.
    return src + end;
}

const char* MbsCopyN(char* dst, size_t dstSize, const char* src, ptrdiff_t n)
{
    Store(dst, dstSize, {});
    if (!src)
        return nullptr;
    if (n < 1)
        return src;
    const View s(src);
    const size_t used = FrontBytes(s, n);
    Store(dst, dstSize, s.substr(0, used));
    // Null tells the caller that the text is used up; otherwise the copy goes on from here. The
    // rest is counted from n, not from what fitted into dst. If n is 1 and a double-byte character
    // comes first, nothing is copied and src itself comes back.
    return used >= s.size() ? nullptr : src + used;
}

const char* MbsFindInSet(const char* str, const MbChar* set)
{
    if (!str)
        return nullptr;
    const View s(str);
    // Steps by characters, so a trail byte with the value of a set member isn't found.
    for (size_t i = 0; i < s.size(); i += StepAt(s, i))
        if (InSet(CharStarting(s, i), set))
            return str + i;
    return nullptr;
}

MbChar MbsDeleteCharAt(char* str, ptrdiff_t pos)
{
    if (!str || pos < 0)
        return 0;
    const View s(str);
    if (static_cast<size_t>(pos) >= s.size())
        return 0;
    const size_t at = static_cast<size_t>(pos);
    // The value and the size must be read before the move, because the view looks at the same
    // buffer.
    const MbChar value = ValueAt(s, at);
    const size_t n = CharSize(s, at);
    // The + 1 takes the terminator along. The size is that at `pos`: a pair goes as a whole when
    // pos is at its lead byte, and just one byte goes when pos is at its trail byte.
    std::memmove(str + at, str + at + n, s.size() - at - n + 1);
    return value;
}

int MbsSetCharAt(char* str, ptrdiff_t pos, MbChar ch)
{
    if (!str || ch == 0 || pos < 0)
        return 0;
    const View s(str);
    const std::string b = Bytes(ch);
    const size_t at = static_cast<size_t>(pos);
    // The character overwrites bytes that are already there, and the text's length never changes.
    // A pair therefore doesn't fit at the last byte, and nothing can be written at the end.
    if (at + b.size() > s.size())
        return 0;
    // A character cut in two by the write loses its other byte to a space.
    const bool cutsLeft = TrailAt(s, pos);
    // Both tests must run before the memcpy, which changes the bytes they read. With a pair
    // followed by "a", writing "x" at 0 gives "x a", and writing it at 1 gives " xa". At the end
    // of the text the test is false, so the terminator stays.
    const bool cutsRight = TrailAt(s, static_cast<ptrdiff_t>(at + b.size()));
    std::memcpy(str + at, b.data(), b.size());
    if (cutsLeft)
        str[at - 1] = ' ';
    if (cutsRight)
        str[at + b.size()] = ' ';
    return static_cast<int>(b.size());
}

int MbsTrimEndOfLine(char* str)
{
    if (!str)
        return 0;
    size_t len = std::strlen(str);
    int removed = 0;
    // Takes any mix and number of these bytes: "a\r\n" loses 2. StrTrimEndOfLine relies on the
    // count to shorten its string by the same amount.
    while (len > 0 && (str[len - 1] == '\n' || str[len - 1] == '\r' || str[len - 1] == 0x1A)) {
        str[--len] = '\0';
        ++removed;
    }
    return removed;
}

int MbsDropLeadByteAtEnd(char*)
{
    // A lead byte in the last position is never the start of a double-byte
    // character (no position past the end is a trail byte), so there is
    // nothing to drop.
    return 0;
}

const char* MbsLastToken(char* dst, size_t dstSize, const char* src, const MbChar* set)
{
    Store(dst, dstSize, {});
    if (!src)
        return nullptr;
    const View s(src);
    const auto [start, end] = LastToken(s, set);
    Store(dst, dstSize, s.substr(start, end - start));
    // Points at the token inside src. If src has only set characters, that is src itself, with dst
    // empty.
    return src + start;
}

const char* MbsRightN(char* dst, size_t dstSize, const char* src, ptrdiff_t n)
{
    Store(dst, dstSize, {});
    if (!src)
        return nullptr;
    if (n <= 0)
        return src;
    const View s(src);
    const size_t start = RightStart(s, n);
    // If dst is too small, the front of this tail is kept and its end is cut off.
    Store(dst, dstSize, s.substr(start));
    return src + start;
}

const char* MbsMid(char* dst, size_t dstSize, const char* src, ptrdiff_t start, ptrdiff_t n)
{
    Store(dst, dstSize, {});
    if (!src)
        return nullptr;
    if (start < 0 || n <= 0)
        return src;
    const View s(src);
    if (start >= static_cast<ptrdiff_t>(s.size()))
        return nullptr;
    // A start in the middle of a pair moves to the next character, and n shrinks with it so that
    // the end stays put: with a pair at 0 and 1, start 1 and n 3 become start 2 and n 2. If n gets
    // to 0, MbsCopyN copies nothing and returns the new start.
    if (TrailAt(s, start)) {
        ++start;
        --n;
    }
    return MbsCopyN(dst, dstSize, src + start, n);
}

const char* MbsMidPadded(char* dst, size_t dstSize, const char* src, ptrdiff_t start, ptrdiff_t n)
{
    Store(dst, dstSize, {});
    if (!src)
        return nullptr;
    if (start < 0 || n <= 0)
        return src;
    const View s(src);
    const size_t width = static_cast<size_t>(n);
    std::string out;
    const char* rest = nullptr;
    // A start at or past the end skips this block, so the field is all spaces and the result is
    // null.
    if (start < static_cast<ptrdiff_t>(s.size())) {
        if (TrailAt(s, start)) {
            // Half a character becomes a space, so what follows keeps its column. With a pair and
            // then "ab", start 1 and n 4 give a space, "ab" and one more space as padding.
            out += ' ';
            ++start;
        }
        const View tail = s.substr(static_cast<size_t>(start));
        // The space above uses up part of the width. A pair that would cross the right edge is
        // left out, and the padding fills its place.
        const size_t used = FrontBytes(tail, static_cast<ptrdiff_t>(width - out.size()));
        out += tail.substr(0, used);
        rest = used >= tail.size() ? nullptr : src + start + used;
    }
    // The padding never needs to pass the destination: a count far beyond
    // it must not ask for that much memory.
    if (out.size() < width)
        out.resize(std::min(width, std::max(out.size(), dstSize)), ' ');
    Store(dst, dstSize, out);
    return rest;
}

const char* MbsNextCsvField(char* dst, size_t dstSize, const char* src)
{
    Store(dst, dstSize, {});
    if (!src)
        return nullptr;
    const View s(src);
    const CsvField f = NextCsv(s);
    Store(dst, dstSize, s.substr(f.start, f.end - f.start));
    // Points behind the comma, or at the terminator when no comma was found, so a caller can loop
    // until it reaches the terminator. "a," gets there after one field, just as "a" does.
    return src + f.next;
}

char* MbsUnquote(char* str)
{
    if (!str)
        return nullptr;
    const size_t len = std::strlen(str);
    // Only a pair of quotes, one at each end, is removed; the closing one is overwritten in the
    // buffer and the opening one is skipped. The result therefore points into str, one byte in. A
    // lone quote is both ends at once and gives str itself, now empty.
    if (len >= 1 && str[0] == '"' && str[len - 1] == '"') {
        str[len - 1] = '\0';
        return len == 1 ? str : str + 1;
    }
    return str;
}

int MbsIndexInList(const char* str, const char* const* list)
{
    if (!str || !list)
        return -1;
    // A null pointer must end the list. The comparison is exact, with case, and the first of equal
    // entries wins.
    for (int i = 0; list[i]; ++i)
        if (std::strcmp(str, list[i]) == 0)
            return i;
    return -1;
}

const char* MbsFindLast(const char* str, const char* sub)
{
    if (!str || !sub)
        return nullptr;
    const View s(str), w(sub);
    const char* found = nullptr;
    // Matches count only at the start of a character. substr is cut at the end of the text, so a
    // tail shorter than `sub` can't match.
    for (size_t i = 0; i < s.size(); i += StepAt(s, i))
        if (s.substr(i, w.size()) == w)
            found = str + i;
    // An empty `sub` is found at the very end, not at the last character where the loop left off.
    if (w.empty())
        return str + s.size();
    return found;
}

const char* MbsFindLastChar(const char* str, MbChar ch)
{
    if (!str)
        return nullptr;
    const size_t at = LastOf(str, ch);
    return at == View::npos ? nullptr : str + at;
}

// ---- Byte-string paths --------------------------------------------------------------

bool PathAddBackslash(char* path, size_t pathSize)
{
    if (!path)
        return false;
    const std::string out = AddTrailing(path, '\\', true);
    // The size is tested before anything is written, so a failure leaves the path as it was. "ab"
    // in 3 bytes fails, since "ab\" needs 4 with its terminator.
    if (out.size() + 1 > pathSize)
        return false;
    std::memcpy(path, out.c_str(), out.size() + 1);
    return true;
}

bool PathTrimSeparator(char* path)
{
    if (!path)
        return false;
    // The trimmed text is a separate string that lives until the call ends, so it can be written
    // back over its source. The result is never longer, which is why no buffer size is asked for.
    Shrink(path, TrimSeparator(path));
    return true;
}

bool PathAddSlash(char* path, size_t pathSize)
{
    if (!path)
        return false;
    // Here a colon doesn't count as an ending: "C:" becomes "C:/", where PathAddBackslash leaves
    // it alone.
    const std::string out = AddTrailing(path, '/', false);
    if (out.size() + 1 > pathSize)
        return false;
    std::memcpy(path, out.c_str(), out.size() + 1);
    return true;
}

bool PathTrimSlash(char* path) { return PathTrimSeparator(path); }

char* MbsGetFolderPart(char* path)
{
    if (!path)
        return nullptr;
    const View s(path);
    // The separator itself is cut as well, even at a root: "C:\a" gives "C:" and "\a" gives an
    // empty text. GetFolderPart keeps it in these cases. Without a separator, "C:a" keeps its
    // colon.
    if (const size_t sep = LastSeparator(s); sep != View::npos)
        path[sep] = '\0';
    else if (const size_t colon = LastOf(s, ':'); colon != View::npos)
        path[colon + 1] = '\0';
    else
        path[0] = '\0';
    return path;
}

char* MbsGetFileTitle(char* path)
{
    if (!path)
        return nullptr;
    const View s(path);
    if (const size_t dot = ExtensionDot(s); dot != View::npos)
        path[dot] = '\0';
    // The folder stays in the buffer before the returned pointer, and the path loses its extension
    // for good.
    return path + NameStart(s);
}

const char* MbsGetExtension(const char* path)
{
    if (!path)
        return nullptr;
    const View s(path);
    const size_t dot = ExtensionDot(s);
    // Without an extension this is the terminator, an empty string and not null. "a." gives the
    // same empty text.
    return dot == View::npos ? path + s.size() : path + dot + 1;
}

const char* MbsGetFileName(const char* path) { return path ? path + NameStart(path) : nullptr; }

char* MbsRemoveExtension(char* path)
{
    if (!path)
        return nullptr;
    // Only the last extension goes: "a.tar.gz" becomes "a.tar".
    if (const size_t dot = ExtensionDot(path); dot != View::npos)
        path[dot] = '\0';
    return path;
}

// ---- Texts ----------------------------------------------------------------------------

bool StrIsTrailByte(std::string_view text, ptrdiff_t pos) { return TrailAt(text, pos); }
bool StrIsLeadByteAt(std::string_view text, ptrdiff_t pos) { return !text.empty() && LeadAt(text, pos); }
MbChar StrFirstChar(std::string_view text) { return ValueAt(text, 0); }
MbChar StrLastChar(std::string_view text) { return text.empty() ? 0 : ValueAt(text, LastCharStart(text)); }
MbChar StrCharAt(std::string_view text, ptrdiff_t pos) { return pos < 0 ? 0 : ValueAt(text, static_cast<size_t>(pos)); }

MbChar StrPopChar(std::string& text)
{
    if (text.empty())
        return 0;
    const MbChar v = ValueAt(text, 0);
    // Must follow the reading of the value, as the erase moves the next character to the front.
    text.erase(0, CharSize(text, 0));
    return v;
}

MbChar StrPopLastChar(std::string& text)
{
    if (text.empty())
        return 0;
    const size_t at = LastCharStart(text);
    const MbChar v = ValueAt(text, at);
    text.erase(at);
    return v;
}

void StrAppendChar(std::string& text, MbChar ch)
{
    if (ch != 0)
        text += Bytes(ch);
}

MbChar StrDeleteCharAt(std::string& text, ptrdiff_t pos)
{
    if (pos < 0 || static_cast<size_t>(pos) >= text.size())
        return 0;
    const size_t at = static_cast<size_t>(pos);
    const MbChar v = ValueAt(text, at);
    text.erase(at, CharSize(text, at));
    return v;
}

// Writing through data() is possible because MbsSetCharAt never changes the length. It sees the
// text only up to the first NUL byte.
int StrSetCharAt(std::string& text, ptrdiff_t pos, MbChar ch) { return MbsSetCharAt(text.data(), pos, ch); }

int StrTrimEndOfLine(std::string& text)
{
    const int n = MbsTrimEndOfLine(text.data());
    // The count was taken up to the first NUL, but resize works from the string's real end, so the
    // text must not hold a NUL inside.
    text.resize(text.size() - static_cast<size_t>(n));
    return n;
}

int StrDropLeadByteAtEnd(std::string& text) { return MbsDropLeadByteAtEnd(text.data()); }

std::string StrTrimLeft(std::string& text, const MbChar* set)
{
    // The caller's text is changed, and the return value is a copy of the result; the other
    // functions here that take the text by reference and return a text of the same content work
    // alike.
    text.erase(0, SkipSet(text, set));
    return text;
}

std::string StrTrimRight(std::string& text, const MbChar* set)
{
    text.resize(EndBeforeSet(text, set));
    return text;
}

// The temporary set lives until the whole call has ended, so its data pointer stays valid for as
// long as it is used.
std::string StrTrimLeft(std::string& text, std::string_view setChars) { return StrTrimLeft(text, SetOf(setChars).data()); }
std::string StrTrimRight(std::string& text, std::string_view setChars) { return StrTrimRight(text, SetOf(setChars).data()); }

std::string StrNextToken(std::string& text, const MbChar* set)
{
    const auto [start, end] = NextToken(text, set);
    std::string token = text.substr(start, end - start);
    // The character that ended the token stays at the front of the text, and the next call skips
    // it: " ab c" gives "ab" and leaves " c".
    text.erase(0, end);
    return token;
}

std::string StrNextToken(std::string& text, std::string_view setChars) { return StrNextToken(text, SetOf(setChars).data()); }

std::string StrLastToken(std::string& text, const MbChar* set)
{
    const auto [start, end] = LastToken(text, set);
    std::string token = text.substr(start, end - start);
    // Erases to the end of the text, so set characters behind the token go too, while those before
    // it stay: "a bc " gives "bc" and leaves "a ".
    text.erase(start);
    return token;
}

std::string StrLastToken(std::string& text, std::string_view setChars) { return StrLastToken(text, SetOf(setChars).data()); }

std::string StrLeftN(std::string& text, ptrdiff_t n)
{
    // Nothing is taken and the text stays unchanged, as in StrRightN.
    if (n <= 0)
        return {};
    const size_t used = FrontBytes(text, n);
    std::string left = text.substr(0, used);
    text.erase(0, used);
    return left;
}

std::string StrRightN(std::string& text, ptrdiff_t n)
{
    if (n <= 0)
        return {};
    const size_t start = RightStart(text, n);
    std::string right = text.substr(start);
    // When n would cut a pair, RightStart moves past it, so the whole pair stays in the text and
    // the result is one byte shorter.
    text.erase(start);
    return right;
}

std::string StrMid(std::string_view text, ptrdiff_t start, ptrdiff_t n)
{
    // The copy supplies the terminator that MbsMid needs and a view need not have. The result is
    // never longer than the source, so size + 1 bytes are enough.
    const std::string copy(text);
    std::string out(copy.size() + 1, '\0');
    MbsMid(out.data(), out.size(), copy.c_str(), start, n);
    out.resize(std::strlen(out.c_str()));
    return out;
}

std::string StrMidPadded(std::string_view text, ptrdiff_t start, ptrdiff_t n)
{
    const std::string copy(text);
    // The buffer is larger than n, so the limit on padding in MbsMidPadded doesn't take effect and
    // the full width comes out.
    std::string out(copy.size() + static_cast<size_t>(n > 0 ? n : 0) + 2, '\0');
    MbsMidPadded(out.data(), out.size(), copy.c_str(), start, n);
    out.resize(std::strlen(out.c_str()));
    return out;
}

std::string StrNextCsvField(std::string& text)
{
    const CsvField f = NextCsv(text);
    std::string field = text.substr(f.start, f.end - f.start);
    text.erase(0, f.next);
    return field;
}

std::string StrUnquote(std::string& text)
{
    // The size test keeps a lone quote, which is both the front and the back, from being counted
    // as two: it becomes an empty text.
    if (!text.empty() && text.front() == '"' && text.back() == '"')
        text = text.size() == 1 ? std::string() : text.substr(1, text.size() - 2);
    return text;
}

int StrIndexInList(std::string_view text, const char* const* list)
{
    if (!list)
        return -1;
    for (int i = 0; list[i]; ++i)
        if (text == list[i])
            return i;
    return -1;
}

int StrIndexInArray(std::string_view text, const std::vector<std::string>& array)
{
    for (size_t i = 0; i < array.size(); ++i)
        if (text == array[i])
            return static_cast<int>(i);
    return -1;
}

std::string StrReplaceChar(std::string_view text, MbChar from, MbChar to) { return ReplaceChar(text, from, to); }

std::string StrAddBackslash(std::string& text)
{
    text = AddTrailing(text, '\\', true);
    return text;
}

std::string StrTrimSeparator(std::string& text)
{
    text = TrimSeparator(text);
    return text;
}

std::string StrAddSlash(std::string& text)
{
    text = AddTrailing(text, '/', false);
    return text;
}

std::string StrTrimSlash(std::string& text) { return StrTrimSeparator(text); }
const char* StrData(const std::string& text) { return text.c_str(); }

// ---- Text paths ------------------------------------------------------------------------

std::string MakePath(std::string_view folder, std::string_view name, std::string_view ext) { return MakeWith(folder, name, ext, '\\'); }
std::string MakeSlashPath(std::string_view folder, std::string_view name, std::string_view ext) { return MakeWith(folder, name, ext, '/'); }
std::string JoinPath(std::string_view folder, std::string_view file) { return JoinWith(folder, file, '\\'); }
std::string JoinSlashPath(std::string_view folder, std::string_view file) { return JoinWith(folder, file, '/'); }
std::string JoinPaths(std::initializer_list<const char*> components, JoinEnd end) { return JoinList(components, end, '\\'); }
std::string JoinSlashPaths(std::initializer_list<const char*> components, JoinEnd end) { return JoinList(components, end, '/'); }

std::string StrRemoveBackslash(std::string_view path)
{
    std::string out(path);
    if (out.empty())
        return out;
    const size_t last = LastCharStart(out);
    // Both separators get the same root test, so "/" and "C:/" stay along with "\" and "C:\".
    // TrimSeparator, in contrast, removes the slash from these.
    const bool root = out.size() == 1 || (out.size() == 3 && out[1] == ':');
    if (IsSeparator(ValueAt(out, last)) && !root)
        out.erase(last);
    return out;
}

bool PathRemoveBackslash(char* path)
{
    if (!path)
        return false;
    Shrink(path, StrRemoveBackslash(path));
    return true;
}

std::string GetFolderPart(std::string_view path)
{
    if (const size_t sep = LastSeparator(path); sep != View::npos) {
        // The separator is kept where it makes the root: "\a" gives "\" and "C:\a" gives "C:\",
        // but "C:\d\a" gives "C:\d". The test for 0 must come first, since LastCharStart can't
        // take the empty text before it.
        const bool keep = sep == 0 || ValueAt(path, LastCharStart(path.substr(0, sep))) == ':';
        return std::string(path.substr(0, keep ? sep + 1 : sep));
    }
    if (const size_t colon = LastOf(path, ':'); colon != View::npos)
        return std::string(path.substr(0, colon + 1));
    return {};
}

bool ParseUnsigned(std::string_view text, uint32_t& out)
{
    out = 0;
    uint64_t value = 0;
    bool digits = false;
    for (char c : text) {
        // Commas are skipped wherever they stand, so "1,234" gives 1234.
        if (c == ',')
            continue;
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + static_cast<uint64_t>(c - '0');
        // Testing after each digit keeps the 64-bit value far from overflow, however long the text
        // is. "4294967295" passes and "4294967296" fails, with out still 0.
        if (value > 0xFFFFFFFFu)
            return false;
        digits = true;
    }
    // An empty text or one of commas alone is no number.
    if (!digits)
        return false;
    out = static_cast<uint32_t>(value);
    return true;
}

bool ParseSigned(std::string_view text, int32_t& out)
{
    out = 0;
    const bool negative = !text.empty() && text.front() == '-';
    if (!text.empty() && (text.front() == '-' || text.front() == '+'))
        text.remove_prefix(1);
    uint32_t value = 0;
    // The negative side reaches one further, so "-2147483648" is accepted and "2147483648" isn't.
    // A second sign fails, because ParseUnsigned takes only digits and commas.
    if (!ParseUnsigned(text, value) || value > (negative ? 0x80000000u : 0x7FFFFFFFu))
        return false;
    // The negation is done unsigned, since 0x80000000 has no positive int32_t to negate.
    out = negative ? static_cast<int32_t>(0u - value) : static_cast<int32_t>(value);
    return true;
}

std::string StrTrim(std::string& text, const MbChar* set)
{
    StrTrimLeft(text, set);
    return StrTrimRight(text, set);
}

std::string GetStringAt(const std::vector<std::string>& array, ptrdiff_t index)
{
    // The sign is tested before the cast, which would turn a negative index into a huge one.
    return index >= 0 && static_cast<size_t>(index) < array.size() ? array[static_cast<size_t>(index)] : std::string();
}

std::string GetFolderPartBare(std::string_view path)
{
    // Cuts the separator even at a root: "\a" gives an empty text. A path with neither separator
    // nor colon comes back whole, where GetFolderPart gives an empty text.
    if (const size_t sep = LastSeparator(path); sep != View::npos)
        return std::string(path.substr(0, sep));
    if (const size_t colon = LastOf(path, ':'); colon != View::npos)
        return std::string(path.substr(0, colon + 1));
    return std::string(path);
}

std::string GetFileTitle(std::string_view path)
{
    const size_t start = NameStart(path);
    const size_t dot = ExtensionDot(path);
    // In "C:\d\a.txt" the name starts at 5 and the dot is at 6, so one byte, "a", is taken.
    return std::string(path.substr(start, (dot == View::npos ? path.size() : dot) - start));
}

std::string GetExtension(std::string_view path)
{
    const size_t dot = ExtensionDot(path);
    return dot == View::npos ? std::string() : std::string(path.substr(dot + 1));
}

std::string GetFileName(std::string_view path)
{
    std::string name = GetFileTitle(path);
    // The name is put together again from its two parts, so a dot with nothing behind it is lost:
    // "a." gives "a".
    if (const std::string ext = GetExtension(path); !ext.empty())
        name += "." + ext;
    return name;
}

std::string RemoveExtension(std::string_view path)
{
    // A path such as "a." has an empty extension and keeps its dot, unlike in MbsRemoveExtension.
    if (GetExtension(path).empty())
        return std::string(path);
    return std::string(path.substr(0, ExtensionDot(path)));
}

bool HasPathSeparator(std::string_view path)
{
    for (size_t i = 0; i < path.size(); i += StepAt(path, i)) {
        const MbChar c = CharStarting(path, i);
        // A colon counts too, so "C:a" is a path and not a bare name. KernelLibraryFile relies on
        // this to choose which names it maps.
        if (IsSeparator(c) || c == ':')
            return true;
    }
    return false;
}

// Looks at the whole text, so a dot in a folder name counts as well.
bool HasDot(std::string_view text) { return LastOf(text, '.') != View::npos; }

// ---- Numbers and comparisons --------------------------------------------------------

bool ParseUnsignedWrap(std::string_view text, uint32_t& out)
{
    // An empty text leaves `out` untouched, while a wrong character further on leaves the digits
    // read so far: "12x" fails with 12 in out.
    if (text.empty())
        return false;
    out = 0;
    for (char c : text) {
        if (c == ',')
            continue;
        if (c < '0' || c > '9')
            return false;
        // Too large a number isn't an error here, unlike in ParseUnsigned; it wraps at 32 bits, so
        // "4294967297" gives 1.
        out = out * 10u + static_cast<uint32_t>(c - '0');
    }
    return true;
}

int32_t LeadingDecimal(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    const bool negative = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        ++i;
    // The limit is for the value without its sign, and the negative side allows one more. Holding
    // to it at each digit keeps the 64-bit product from overflowing: "-2147483649" gives
    // -2147483648.
    const int64_t limit = negative ? int64_t{1} << 31 : (int64_t{1} << 31) - 1;
    int64_t value = 0;
    // Stops at the first byte that isn't a digit, without an error: "12abc" gives 12 and "abc"
    // gives 0.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = std::min(limit, value * 10 + (text[i] - '0'));
    return static_cast<int32_t>(negative ? -value : value);
}

bool ParseSignedMasked(std::string_view text, int32_t& out)
{
    const bool negative = !text.empty() && text.front() == '-';
    if (negative)
        text.remove_prefix(1);
    uint32_t value = 0;
    if (!ParseUnsignedWrap(text, value))
        return false;
    // The top bit is dropped, so "2147483649" gives 1. What remains always fits an int32_t, and so
    // does its negative.
    const auto masked = static_cast<int32_t>(value & 0x7FFFFFFFu);
    out = negative ? -masked : masked;
    return true;
}

bool ParseDecimal(std::string_view text, double& out)
{
    out = 0;
    if (text.empty())
        return false;
    double sign = 1;
    if (text.front() == '+') {
        text.remove_prefix(1);
    } else if (text.front() == '-') {
        text.remove_prefix(1);
        sign = -1;
    }
    std::string_view integer = text, fraction;
    // Only the first dot divides the number; a second one lands in the fraction and makes the
    // parse fail.
    if (const size_t dot = text.find('.'); dot != std::string_view::npos) {
        integer = text.substr(0, dot);
        fraction = text.substr(dot + 1);
    }
    double value = 0;
    // The part before the dot may be missing, so ".5" gives 0.5. If present, it wraps at 32 bits
    // as ParseUnsignedWrap does.
    if (!integer.empty()) {
        uint32_t whole = 0;
        if (!ParseUnsignedWrap(integer, whole))
            return false;
        value = whole;
    }
    double weight = 0.1;
    for (char c : fraction) {
        if (c != ',') {
            if (c < '0' || c > '9')
                return false;
            value += (c - '0') * weight;
        }
        weight /= 10;
    }
    out = sign * value;
    return true;
}

std::string IntToString(int32_t n) { return std::to_string(n); }

namespace {
// The width is the caller's: the text is as long as the format makes it.
std::string FormatWidth(const char* format, int32_t n, int width)
{
    // A first call without a buffer only measures the text. The star in the format takes its width
    // from the arguments, so the width must come before n.
    const int length = std::snprintf(nullptr, 0, format, width, n);
    if (length <= 0)
        return {};
    std::string text(static_cast<size_t>(length) + 1, '\0');
    std::snprintf(text.data(), text.size(), format, width, n);
    // Drops the byte that was added for the terminator of snprintf.
    text.resize(static_cast<size_t>(length));
    return text;
}
}  // namespace

// The width is a minimum: -5 with width 4 gives two spaces and "-5", while 12345 with width 3
// stays whole.
std::string IntToStringWidth(int32_t n, int width) { return FormatWidth("%*d", n, width); }

// The zeros go between the sign and the digits: -5 with width 4 gives "-005".
std::string IntToStringZero(int32_t n, int width) { return FormatWidth("%0*d", n, width); }

namespace {
bool SameNoCase(std::string_view a, std::string_view b)
{
    // The loop uses positions of `a` to read `b`, so the sizes must be equal.
    if (a.size() != b.size())
        return false;
    // Only the letters A to Z are folded; other bytes must match exactly.
    auto lower = [](unsigned char c) { return (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c; };
    for (size_t i = 0; i < a.size(); i += StepAt(a, i)) {
        // A double-byte character matches only itself: its trail byte may
        // have a letter's value.
        if (StepAt(a, i) == 2) {
            if (a.substr(i, 2) != b.substr(i, 2))
                return false;
        } else if (lower(static_cast<unsigned char>(a[i])) != lower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}
}  // namespace

// substr is cut at the end of the text, so a text shorter than the prefix simply compares unequal.
bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && SameNoCase(text.substr(0, prefix.size()), prefix);
}

bool EndsWith(std::string_view text, std::string_view suffix)
{
    // The size must be tested first, or the unsigned subtraction would wrap.
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

bool EndsWithNoCase(std::string_view text, std::string_view suffix)
{
    return text.size() >= suffix.size() && SameNoCase(text.substr(text.size() - suffix.size()), suffix);
}

ptrdiff_t FindLast(std::string_view text, std::string_view sub)
{
    // Compares at each byte position, where MbsFindLast looks only at the starts of characters. An
    // empty `sub` gives the text's size.
    const size_t at = text.rfind(sub);
    return at == std::string_view::npos ? -1 : static_cast<ptrdiff_t>(at);
}

ptrdiff_t FindLastChar(std::string_view text, MbChar ch)
{
    const size_t at = LastOf(text, ch);
    return at == View::npos ? -1 : static_cast<ptrdiff_t>(at);
}

std::string LoadResString(uint32_t id) { return id == 100 ? "SK3ATX" : std::string(); }

// ---- CSK3PathString -----------------------------------------------------------------------

std::string CSK3PathString::ReplaceChar(MbChar from, MbChar to)
{
    // Calls the Str function because the plain name ReplaceChar would mean this method here. As in
    // the other setters, m_text takes the result and the caller gets a copy.
    m_text = StrReplaceChar(m_text, from, to);
    return m_text;
}

std::string CSK3PathString::Append(std::string_view component)
{
    // The join also turns slashes already in m_text into backslashes. It builds a new string
    // before the assignment, so the component may be a piece of m_text itself.
    m_text = JoinPath(m_text, component);
    return m_text;
}

std::string CSK3PathString::AppendSlash(std::string_view component)
{
    // Works the other way round: "C:\a" with "b" becomes "C:/a/b".
    m_text = JoinSlashPath(m_text, component);
    return m_text;
}

std::string CSK3PathString::SetPath(std::string_view folder, std::string_view name, std::string_view ext)
{
    m_text = MakePath(folder, name, ext);
    return m_text;
}

std::string CSK3PathString::SetSlashPath(std::string_view folder, std::string_view name, std::string_view ext)
{
    m_text = MakeSlashPath(folder, name, ext);
    return m_text;
}

std::string CSK3PathString::SetJoinedPath(std::initializer_list<const char*> components, JoinEnd end)
{
    // The old text isn't part of the result, and a list without components leaves m_text empty.
    m_text = JoinPaths(components, end);
    return m_text;
}

std::string CSK3PathString::SetJoinedSlashPath(std::initializer_list<const char*> components, JoinEnd end)
{
    m_text = JoinSlashPaths(components, end);
    return m_text;
}

std::string CSK3PathString::FormatInt(int32_t n)
{
    m_text = IntToString(n);
    return m_text;
}

std::string CSK3PathString::FormatIntWidth(int32_t n, int width)
{
    m_text = IntToStringWidth(n, width);
    return m_text;
}

std::string CSK3PathString::FormatIntZero(int32_t n, int width)
{
    m_text = IntToStringZero(n, width);
    return m_text;
}

std::string CSK3PathString::TrimEnd(const MbChar* set)
{
    // A null set trims the blanks, and a text made only of set characters becomes empty.
    m_text.resize(EndBeforeSet(m_text, set));
    return m_text;
}

std::string CSK3PathString::EnsureBackslash() { return StrAddBackslash(m_text); }
std::string CSK3PathString::EnsureSlash() { return StrAddSlash(m_text); }

}  // namespace mbtext
