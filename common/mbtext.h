// Text and path functions for the double-byte ANSI code page (CP932), shared by the main program and the control.
//
// A character is one byte, or a lead byte and a trail byte; a trail byte may
// have the value of "\" and never counts as a separator. Character values
// are 16 bits: a double-byte character is lead x 256 + trail. Sets are
// zero-terminated lists of character values; where a set may be omitted the
// blank set is meant. Positions are byte positions.
//
// Whether a byte is a trail byte is decided by parity alone: the count of
// lead-class bytes directly before it, going back to the first byte that is
// not of the lead class. No position at or past the end is a trail byte, so
// a lead byte in the last position is a character of its own.
//
// Byte-string (Mbs) forms work on zero-terminated buffers. Every form that
// writes into a destination or grows a buffer takes the buffer's size and
// never writes past it (a result that does not fit is cut at a character
// boundary).
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace mbtext {

using MbChar = uint32_t;  // a character value, 0 to 0xFFFF

// Space, 0xA0, tab, the ideographic space 0x8140, line feed, carriage return, 0x1A.
extern const MbChar kBlankSet[];
// "\" and "/".
extern const MbChar kSeparatorSet[];

// ---- Characters and positions -------------------------------------------------

[[nodiscard]] bool MbcIsInSet(MbChar ch, const MbChar* set = kBlankSet);
[[nodiscard]] bool MbcIsDoubleByte(MbChar ch);
[[nodiscard]] bool MbsIsTrailByte(const char* str, ptrdiff_t pos);
[[nodiscard]] bool MbsIsLeadByteAt(const char* str, ptrdiff_t pos);
[[nodiscard]] MbChar MbsFirstChar(const char* str);
[[nodiscard]] MbChar MbsLastChar(const char* str);
[[nodiscard]] MbChar MbsCharAt(const char* str, ptrdiff_t pos);

// ---- Byte strings -------------------------------------------------------------------

// Appends ch (one or two bytes) and a terminator; the bytes added, 0 for ch 0
// or when the buffer has no room.
size_t MbsAppendChar(char* buf, size_t bufSize, MbChar ch);
[[nodiscard]] const char* MbsSkipSet(const char* str, const MbChar* set = kBlankSet);
[[nodiscard]] const char* MbsEndBeforeSet(const char* str, const MbChar* set = kBlankSet);
const char* MbsNextToken(char* dst, size_t dstSize, const char* src, const MbChar* set = kBlankSet);
// Copies at most n bytes without splitting a character; the rest of src, or
// nullptr when all of it was copied. For n < 1 dst is empty and src returned.
const char* MbsCopyN(char* dst, size_t dstSize, const char* src, ptrdiff_t n);
[[nodiscard]] const char* MbsFindInSet(const char* str, const MbChar* set = kBlankSet);
MbChar MbsDeleteCharAt(char* str, ptrdiff_t pos);
int MbsSetCharAt(char* str, ptrdiff_t pos, MbChar ch);
int MbsTrimEndOfLine(char* str);
int MbsDropLeadByteAtEnd(char* str);
const char* MbsLastToken(char* dst, size_t dstSize, const char* src, const MbChar* set = kBlankSet);
const char* MbsRightN(char* dst, size_t dstSize, const char* src, ptrdiff_t n);
const char* MbsMid(char* dst, size_t dstSize, const char* src, ptrdiff_t start, ptrdiff_t n);
const char* MbsMidPadded(char* dst, size_t dstSize, const char* src, ptrdiff_t start, ptrdiff_t n);
const char* MbsNextCsvField(char* dst, size_t dstSize, const char* src);
char* MbsUnquote(char* str);
[[nodiscard]] int MbsIndexInList(const char* str, const char* const* list);
[[nodiscard]] const char* MbsFindLast(const char* str, const char* sub);
[[nodiscard]] const char* MbsFindLastChar(const char* str, MbChar ch);

// ---- Byte-string paths --------------------------------------------------------------

// Appends "\" to a non-empty path whose last character is neither "\" nor ":".
bool PathAddBackslash(char* path, size_t pathSize);
// Removes a final "\" unless the path is a root (at most 3 bytes with ":" as
// its second, or 1 byte); removes a final "/" always.
bool PathTrimSeparator(char* path);
bool PathAddSlash(char* path, size_t pathSize);
bool PathTrimSlash(char* path);
char* MbsGetFolderPart(char* path);
char* MbsGetFileTitle(char* path);
[[nodiscard]] const char* MbsGetExtension(const char* path);
[[nodiscard]] const char* MbsGetFileName(const char* path);
char* MbsRemoveExtension(char* path);

// ---- Texts ----------------------------------------------------------------------------

[[nodiscard]] bool StrIsTrailByte(std::string_view text, ptrdiff_t pos);
[[nodiscard]] bool StrIsLeadByteAt(std::string_view text, ptrdiff_t pos);
[[nodiscard]] MbChar StrFirstChar(std::string_view text);
[[nodiscard]] MbChar StrLastChar(std::string_view text);
[[nodiscard]] MbChar StrCharAt(std::string_view text, ptrdiff_t pos);
MbChar StrPopChar(std::string& text);
MbChar StrPopLastChar(std::string& text);
void StrAppendChar(std::string& text, MbChar ch);
MbChar StrDeleteCharAt(std::string& text, ptrdiff_t pos);
int StrSetCharAt(std::string& text, ptrdiff_t pos, MbChar ch);
int StrTrimEndOfLine(std::string& text);
int StrDropLeadByteAtEnd(std::string& text);
std::string StrTrimLeft(std::string& text, const MbChar* set = kBlankSet);
std::string StrTrimRight(std::string& text, const MbChar* set = kBlankSet);
std::string StrTrimLeft(std::string& text, std::string_view setChars);
std::string StrTrimRight(std::string& text, std::string_view setChars);
// The next token; text keeps the rest, from the delimiter on.
std::string StrNextToken(std::string& text, const MbChar* set = kBlankSet);
std::string StrNextToken(std::string& text, std::string_view setChars);
// The last token; text keeps what stood before it.
std::string StrLastToken(std::string& text, const MbChar* set = kBlankSet);
std::string StrLastToken(std::string& text, std::string_view setChars);
// At most n bytes from the front; text keeps the rest.
std::string StrLeftN(std::string& text, ptrdiff_t n);
// The last n bytes as MbsRightN; text keeps what stood before them.
std::string StrRightN(std::string& text, ptrdiff_t n);
[[nodiscard]] std::string StrMid(std::string_view text, ptrdiff_t start, ptrdiff_t n);
[[nodiscard]] std::string StrMidPadded(std::string_view text, ptrdiff_t start, ptrdiff_t n);
// The next field; text keeps what follows the comma.
std::string StrNextCsvField(std::string& text);
std::string StrUnquote(std::string& text);
[[nodiscard]] int StrIndexInList(std::string_view text, const char* const* list);
[[nodiscard]] int StrIndexInArray(std::string_view text, const std::vector<std::string>& array);
[[nodiscard]] std::string StrReplaceChar(std::string_view text, MbChar from, MbChar to);
std::string StrAddBackslash(std::string& text);
std::string StrTrimSeparator(std::string& text);
std::string StrAddSlash(std::string& text);
std::string StrTrimSlash(std::string& text);
[[nodiscard]] const char* StrData(const std::string& text);

// ---- Text paths ------------------------------------------------------------------------

[[nodiscard]] std::string MakePath(std::string_view folder, std::string_view name, std::string_view ext);
[[nodiscard]] std::string MakeSlashPath(std::string_view folder, std::string_view name, std::string_view ext);
// Folder without its trailing separators, one "\", file without its leading
// separators; then every "/" becomes "\".
[[nodiscard]] std::string JoinPath(std::string_view folder, std::string_view file);
[[nodiscard]] std::string JoinSlashPath(std::string_view folder, std::string_view file);

// How a joined list ends: the null end marker, or the marker 1 (one separator at the end).
enum class JoinEnd { Plain, Separator };
// Empty when the first component is null.
[[nodiscard]] std::string JoinPaths(std::initializer_list<const char*> components, JoinEnd end = JoinEnd::Plain);
[[nodiscard]] std::string JoinSlashPaths(std::initializer_list<const char*> components, JoinEnd end = JoinEnd::Plain);

[[nodiscard]] std::string GetFolderPartBare(std::string_view path);
[[nodiscard]] std::string GetFileTitle(std::string_view path);
[[nodiscard]] std::string GetExtension(std::string_view path);
[[nodiscard]] std::string GetFileName(std::string_view path);
[[nodiscard]] std::string RemoveExtension(std::string_view path);
[[nodiscard]] bool HasPathSeparator(std::string_view path);
[[nodiscard]] bool HasDot(std::string_view text);

// ---- Numbers and comparisons --------------------------------------------------------

// Decimal digits with commas skipped, modulo 2^32. False for an empty text
// (out unchanged) or at the first other byte (out keeps what was built).
bool ParseUnsignedWrap(std::string_view text, uint32_t& out);
// An optional "-", then ParseUnsignedWrap; the top bit of the value is
// cleared. Out unchanged on failure.
bool ParseSignedMasked(std::string_view text, int32_t& out);
bool ParseDecimal(std::string_view text, double& out);
[[nodiscard]] std::string IntToString(int32_t n);
[[nodiscard]] std::string IntToStringWidth(int32_t n, int width);
[[nodiscard]] std::string IntToStringZero(int32_t n, int width);
[[nodiscard]] bool StartsWith(std::string_view text, std::string_view prefix);
[[nodiscard]] bool StartsWithNoCase(std::string_view text, std::string_view prefix);
[[nodiscard]] bool EndsWith(std::string_view text, std::string_view suffix);
[[nodiscard]] bool EndsWithNoCase(std::string_view text, std::string_view suffix);
[[nodiscard]] ptrdiff_t FindLast(std::string_view text, std::string_view sub);
[[nodiscard]] ptrdiff_t FindLastChar(std::string_view text, MbChar ch);

// The control's one string resource: 100, "SK3ATX". Empty for other ids.
// (The main program has its own, over its string tables.)
[[nodiscard]] std::string LoadResString(uint32_t id);

// ---- The main program's forms ---------------------------------------------------------
// Where the main program's functions differ from the control's variants above.

// Removes a final "\" or "/" unless the path is only a root (a drive letter,
// ":" and one separator, or a single separator).
bool PathRemoveBackslash(char* path);
[[nodiscard]] std::string StrRemoveBackslash(std::string_view path);
// The text before the last separator, which stays when it follows a ":" or
// is the first character; without a separator the text up to and including
// the last ":", else empty.
[[nodiscard]] std::string GetFolderPart(std::string_view path);
// Decimal digits with commas skipped anywhere; the value must stay below
// 2^32; an empty text or commas only fail. On failure out is 0.
bool ParseUnsigned(std::string_view text, uint32_t& out);
// An optional "-" or "+", then ParseUnsigned; within -2^31 .. 2^31 - 1. On failure out is 0.
bool ParseSigned(std::string_view text, int32_t& out);
// The standard decimal reading: leading white space, an optional sign and the
// digits that follow count, the rest is ignored; 0 without digits. A value
// beyond the 32-bit range gives the nearer limit instead of wrapping round.
[[nodiscard]] int32_t LeadingDecimal(std::string_view text);
// Removes leading and trailing set characters in place and returns the result.
std::string StrTrim(std::string& text, const MbChar* set = kBlankSet);
// A copy of element `index` of a text array; empty outside it.
[[nodiscard]] std::string GetStringAt(const std::vector<std::string>& array, ptrdiff_t index);

// ---- CSK3PathString -----------------------------------------------------------------------

// Owns one path text. Every operation changes the text and returns a copy of it.
class CSK3PathString {
public:
    CSK3PathString() = default;
    explicit CSK3PathString(std::string_view text) : m_text(text) {}
    virtual ~CSK3PathString() = default;
    CSK3PathString(const CSK3PathString&) = default;
    CSK3PathString& operator=(const CSK3PathString&) = default;

    [[nodiscard]] const std::string& Text() const { return m_text; }

    std::string ReplaceChar(MbChar from, MbChar to);
    std::string Append(std::string_view component);
    std::string AppendSlash(std::string_view component);
    std::string SetPath(std::string_view folder, std::string_view name, std::string_view ext);
    std::string SetSlashPath(std::string_view folder, std::string_view name, std::string_view ext);
    std::string SetJoinedPath(std::initializer_list<const char*> components, JoinEnd end = JoinEnd::Plain);
    std::string SetJoinedSlashPath(std::initializer_list<const char*> components, JoinEnd end = JoinEnd::Plain);
    std::string FormatInt(int32_t n);
    std::string FormatIntWidth(int32_t n, int width);
    std::string FormatIntZero(int32_t n, int width);
    std::string TrimEnd(const MbChar* set = kBlankSet);
    std::string EnsureBackslash();
    std::string EnsureSlash();

private:
    std::string m_text;
};

}  // namespace mbtext
