// Internet-message formatter: message tokens written back as header lines, delimiters and text.
#include "tova/libtova/reader/tova_inetmsg_format.h"

#include <cstring>

namespace {

enum class Kind { Field, Delimiter, Close, Text, Unknown };

Kind KindOf(int32_t type)
{
    switch (type) {
    case TOVA_INETMSG_TOKEN_FIELD:
    case TOVA_INETMSG_TOKEN_LAST_FIELD: return Kind::Field;
    case TOVA_INETMSG_TOKEN_DELIMITER: return Kind::Delimiter;
    case TOVA_INETMSG_TOKEN_CLOSE: return Kind::Close;
    case TOVA_INETMSG_TOKEN_PREAMBLE:
    case TOVA_INETMSG_TOKEN_BODY:
    case TOVA_INETMSG_TOKEN_EPILOGUE: return Kind::Text;
    default: return Kind::Unknown;
    }
}

// A range the formatter may copy from: a nil text must not claim bytes.
bool Readable(TTextSlice s) { return s.len == 0 || (s.len > 0 && s.s != nullptr); }

bool ValidName(TTextSlice name, uint32_t mode)
{
    // An empty name would write a line that reads back as no field at all.
    if (name.len <= 0) return false;
    for (int32_t i = 0; i < name.len; ++i) {
        const uint8_t c = uint8_t(name.s[i]);
        if (c <= 0x20 || c == 0x7F || c == ':') return false;
        if ((mode & TOVA_INETMSG_F_HIGH_ENDS) && c >= 0x80) return false;
    }
    return true;
}

// The value must read back as the whole unfolded line: no bare line break in it.
bool ValidValue(TTextSlice value, uint32_t mode)
{
    if (value.len == 0) return true;
    TInetMsgScan scan{value, {}, {}};
    return InetMsg_ScanUnstructured(&scan, tova_true, mode) == TOVA_INETMSG_FOUND && scan.fCursor.len == 0;
}

bool ValidBoundary(TTextSlice boundary)
{
    for (int32_t i = 0; i < boundary.len; ++i)
        if (boundary.s[i] == '\r' || boundary.s[i] == '\n') return false;
    return true;
}

bool Valid(const TInetMsgToken* token, Kind kind, uint32_t mode)
{
    switch (kind) {
    case Kind::Field: return ValidName(token->fName, mode) && ValidValue(token->fValue, mode);
    case Kind::Delimiter:
    case Kind::Close: return ValidBoundary(token->fName);
    default: return true;
    }
}

// Writes all pieces or none, so that a failed call can be repeated as it was.
bool WriteAll(TWriterBuffer* buffer, const TTextSlice* pieces, int32_t count)
{
    int64_t total = 0;
    for (int32_t i = 0; i < count; ++i) total += pieces[i].len;
    if (total == 0) return true;
    if (total + TWriterBuffer_Buffered(buffer) > INT32_MAX) return false;
    if (!TWriterBuffer_Reserve(buffer, TWriterBuffer_Buffered(buffer) + int32_t(total))) return false;
    TWriterBuffer_Lock(buffer);
    uint8_t* at = TWriterBuffer_Ptr(buffer);
    for (int32_t i = 0; i < count; ++i) {
        if (pieces[i].len > 0) memcpy(at, pieces[i].s, size_t(pieces[i].len));
        at += pieces[i].len;
    }
    TWriterBuffer_Commit(buffer, int32_t(total));
    return true;
}

constexpr TTextSlice kCRLF{"\r\n", 2};
constexpr TTextSlice kHyphens{"--", 2};
constexpr TTextSlice kColonSpace{": ", 2};
constexpr TTextSlice kNothing{"", 0};

int32_t Finish(TInetMsgFormatter* f, int32_t type)
{
    f->fPrevType = type;
    f->fOffset = -1;
    return TOVA_E_OK;
}

}  // namespace

void InetMsgFormatterClass_Initialize(TInetMsgFormatterClass* cls)
{
    TWriterFormatterClass_Init(&cls->fBase, InetMsgFormatter_Format, nullptr);
    cls->fCheckFlags = 0;
    cls->fModeFlags = 0;
}

tova_bool InetMsgFormatter_Init(TInetMsgFormatter* formatter, const TInetMsgFormatterClass* cls)
{
    formatter->fCheckFlags = cls ? cls->fCheckFlags : 0;
    formatter->fModeFlags = cls ? cls->fModeFlags : 0;
    formatter->fOffset = -1;
    formatter->fPrevType = -1;
    return TWriterFormatter_Init(&formatter->fBase, cls ? &cls->fBase : nullptr);
}

int32_t InetMsgFormatter_Format(TWriterFormatter* formatter, void* item, TWriterBuffer* buffer)
{
    auto* f = reinterpret_cast<TInetMsgFormatter*>(formatter);
    const auto* token = static_cast<const TInetMsgToken*>(item);
    if (!token) return TOVA_E_INVAL;
    const int32_t type = token->fBase.fType;
    const Kind kind = KindOf(type);
    if (kind == Kind::Unknown) return TOVA_E_INVAL;
    // Only the ranges a kind writes are looked at; they must not be nil with a length.
    if (kind != Kind::Text && !Readable(token->fName)) return TOVA_E_INVAL;
    if ((kind == Kind::Field || kind == Kind::Text) && !Readable(token->fValue)) return TOVA_E_INVAL;

    if (f->fOffset < 0) {
        if (!(f->fCheckFlags & TOVA_INETMSGFMT_F_NO_CHECK) && !Valid(token, kind, f->fModeFlags))
            return TOVA_E_INVAL;
        switch (kind) {
        case Kind::Field: {
            const TTextSlice head[] = {token->fName, kColonSpace};
            if (!WriteAll(buffer, head, 2)) return TOVA_E_NOMEM;
            break;
        }
        case Kind::Delimiter:
        case Kind::Close: {
            // A delimiter line is short and goes out whole.
            const TTextSlice line[] = {kCRLF, kHyphens, token->fName, kind == Kind::Close ? kHyphens : kCRLF};
            if (!WriteAll(buffer, line, 4)) return TOVA_E_NOMEM;
            return Finish(f, type);
        }
        default: {
            const TTextSlice head = f->fPrevType != type ? kCRLF : kNothing;
            if (!WriteAll(buffer, &head, 1)) return TOVA_E_NOMEM;
            break;
        }
        }
        f->fOffset = 0;
    }

    // The value or text, in pieces that keep the buffer at its threshold.
    const TTextSlice value = token->fValue;
    while (f->fOffset < value.len) {
        const int32_t buffered = TWriterBuffer_Buffered(buffer);
        int32_t room = TWriterBuffer_Threshold(buffer) - buffered;
        if (room <= 0) {
            if (buffered > 0) return TOVA_E_WOULDBLOCK;
            room = 1;  // a threshold of nothing must still make progress
        }
        const int32_t left = value.len - f->fOffset;
        const TTextSlice piece{value.s + f->fOffset, left < room ? left : room};
        if (!WriteAll(buffer, &piece, 1)) return TOVA_E_NOMEM;
        f->fOffset += piece.len;
    }
    if (kind == Kind::Field && !WriteAll(buffer, &kCRLF, 1)) return TOVA_E_NOMEM;
    return Finish(f, type);
}
