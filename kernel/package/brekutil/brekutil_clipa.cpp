// Snippet cards: the card record, its text form and field access.
#include "package/brekutil/brekutil_clipa.h"

#include "package/brek/clipatext/brek_clipa_text.h"

#include "tova/libinet/util/tova_inet_util.h"

#include <cstring>

#include <strings.h>

namespace {

constexpr const char* kHeaderKeys[] = {"Clipa",  "VERSION", "TYPE",  "URL",      "DATA1",   "DATA2", "DATA3",
                                       "CAT",    "IP-ID",   "SORT-ID", "DIST", "COLOR-ID", "EXPIRES", "LM"};
// Keyword id to field index, for the keywords of block 2.
constexpr int32_t kKeyField[] = {-1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};

bool HasProcs(const TClipaRecord* record) { return record->fProcs && record->fProcs->fAllocate; }
bool HasBoth(const TClipaRecord* record) { return HasProcs(record) && record->fProcs->fFree; }

void Drop(const TClipaRecord* record, TClipaText* text)
{
    if (text->fText && record->fProcs && record->fProcs->fFree)
        record->fProcs->fFree(text->fText);
    *text = TClipaText{};
}

void DropCaches(TClipaRecord* record)
{
    Drop(record, &record->fSnipText);
    Drop(record, &record->fCardText);
    Drop(record, &record->fFirstPage);
    Drop(record, &record->fSecondPage);
}

int32_t Store(TClipaRecord* record, TClipaText* field, const char* text, int32_t length)
{
    char* copy = ClipaProcs_CopyText(record->fProcs, text, length);
    if (!copy)
        return kClipa_NoMemory;
    Drop(record, field);
    *field = TClipaText{copy, length};
    return 0;
}

int32_t Base64Value(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    return c == '+' ? 62 : c == '/' ? 63 : -1;
}

// Decodes the largest prefix of whole groups of four (line breaks skipped);
// a character outside the alphabet counts as zero bits, so a raw value
// still gives bytes.
int32_t Clipa_Base64(TClipaAllocateProc allocate, const char* text, int32_t length, TClipaText* out)
{
    char group[4];
    int32_t digits = 0;
    for (int32_t i = 0; i < length; ++i)
        digits += text[i] != '\r' && text[i] != '\n';
    const int32_t groups = digits / 4;
    int32_t decoded = groups * 3;
    // Padding of the last group shortens it.
    if (groups > 0) {
        int32_t seen = 0, pad = 0;
        for (int32_t i = 0; i < length && seen < groups * 4; ++i) {
            if (text[i] == '\r' || text[i] == '\n')
                continue;
            ++seen;
            if (seen > groups * 4 - 2 && text[i] == '=')
                ++pad;
        }
        decoded -= pad;
    }
    if (decoded < 0)
        return kClipa_BadArgument;
    char* bytes = static_cast<char*>(allocate(decoded + 1));
    if (!bytes)
        return kClipa_NoMemory;
    int32_t n = 0, inGroup = 0, seen = 0;
    for (int32_t i = 0; i < length && seen < groups * 4; ++i) {
        if (text[i] == '\r' || text[i] == '\n')
            continue;
        ++seen;
        group[inGroup++] = text[i];
        if (inGroup < 4)
            continue;
        inGroup = 0;
        uint32_t bits = 0;
        for (char c : group) {
            const int32_t v = Base64Value(c);
            bits = (bits << 6) | uint32_t(v < 0 ? 0 : v);
        }
        const uint8_t three[3] = {uint8_t(bits >> 16), uint8_t(bits >> 8), uint8_t(bits)};
        for (int32_t k = 0; k < 3 && n < decoded; ++k)
            bytes[n++] = char(three[k]);
    }
    bytes[n] = 0;
    *out = TClipaText{bytes, n};
    return 0;
}

int32_t Encode(TClipaAllocateProc allocate, const TClipaText& in, TClipaText* out)
{
    *out = TClipaText{};
    if (!in.fText)
        return 0;
    const int32_t n = tova_format_base64(nullptr, in.fText, in.fLength, nullptr, 0, nullptr);
    char* text = static_cast<char*>(allocate(n + 1));
    if (!text)
        return kClipa_NoMemory;
    const int32_t written = tova_format_base64(text, in.fText, in.fLength, nullptr, 0, nullptr);
    text[written] = 0;
    *out = TClipaText{text, written};
    return 0;
}

using TLine = TBREKClipaLine;

bool CarriesField(int32_t level, int32_t type, int32_t index)
{
    switch (index) {
    case kClipaField_IPID:
    case kClipaField_SortID:
    case kClipaField_ColorID:
        return level >= 1;
    case kClipaField_Dist:
        return level >= 2;
    case kClipaField_Expires:
        return type == kClipaType_Card && level >= 1;
    case kClipaField_LM:
        return level >= 3;
    default:
        return true;
    }
}

int32_t Level(const TClipaRecord* record) { return ClipaVersion_Level(record->fMajor, record->fMinor); }

void SetVersion(TClipaRecord* record, const char* value)
{
    std::memcpy(record->fVersion, value, 3);
    record->fVersion[3] = 0;
    record->fMajor = value[0] - '0';
    record->fMinor = value[2] - '0';
}

int32_t SetData(TClipaRecord* record, int32_t index, const char* value, int32_t length)
{
    TClipaText decoded;
    const int32_t coded = Clipa_Base64(record->fProcs->fAllocate, value, length, &decoded);
    if (coded != 0)
        return coded;
    Drop(record, &record->fFields[index]);
    record->fFields[index] = decoded;
    return 0;
}

int32_t ParseBlock1(TClipaRecord* record, const char** at, int32_t* remaining)
{
    TLine line;
    while (BREKUtil_ClipaReadLine(at, remaining, &line)) {
        if (line.fNameLength == 0 && !line.fValue)
            break;
        const int32_t key = ClipaText_FindKey(line.fName, line.fNameLength);
        if (!line.fValue || (key != 1 && key != 2))
            continue;
        if (key == 1) {
            const int32_t checked = ClipaText_CheckField(line.fValue, line.fValueLength, kClipaField_Version);
            if (checked != 0)
                return checked;
            SetVersion(record, line.fValue);
        } else if (record->fType == kClipaType_Unknown) {
            const int32_t checked = ClipaText_CheckField(line.fValue, line.fValueLength, kClipaField_Type);
            if (checked != 0)
                return checked;
            record->fType = strncasecmp(line.fValue, "CARD", 4) == 0 ? kClipaType_Card : kClipaType_Snip;
        }
    }
    return 0;
}

// Block 2; *closed tells whether its empty line came.
int32_t ParseBlock2(TClipaRecord* record, const char** at, int32_t* remaining, bool* closed)
{
    TLine line;
    *closed = false;
    while (BREKUtil_ClipaReadLine(at, remaining, &line)) {
        if (line.fNameLength == 0 && !line.fValue) {
            *closed = true;
            break;
        }
        const int32_t key = ClipaText_FindKey(line.fName, line.fNameLength);
        if (!line.fValue || key < 3)
            continue;
        const int32_t index = kKeyField[key];
        if (record->fFields[index].fText || !CarriesField(Level(record), record->fType, index))
            continue;
        if (index == kClipaField_IPID && (line.fNameLength != 5 || std::memcmp(line.fName, "IP-ID", 5) != 0))
            continue;
        int32_t result = 0;
        if (index >= kClipaField_Data1 && index <= kClipaField_Data3) {
            if (ClipaText_CheckField(line.fValue, line.fValueLength, index) != 0)
                record->fRawMarks |= 1u << (index - kClipaField_Data1);
            result = SetData(record, index, line.fValue, line.fValueLength);
        } else {
            result = ClipaText_CheckField(line.fValue, line.fValueLength, index);
            if (result == 0)
                result = Store(record, &record->fFields[index], line.fValue, line.fValueLength);
        }
        if (result != 0)
            return result;
    }
    return 0;
}

int32_t ParseCopy(TClipaRecord* record, const char* data, int32_t length)
{
    const char* at = data;
    int32_t remaining = length;
    TLine line;
    if (!BREKUtil_ClipaReadLine(&at, &remaining, &line) || ClipaText_FindKey(line.fName, line.fNameLength) != 0 ||
        std::memcmp(line.fName, "Clipa", 5) != 0)
        return kClipa_Format;
    int32_t result = ParseBlock1(record, &at, &remaining);
    bool closed = false;
    if (result == 0)
        result = ParseBlock2(record, &at, &remaining, &closed);
    if (result != 0)
        return result;
    if (record->fMajor == 0 || record->fType == kClipaType_Unknown)
        return kClipa_Format;
    const bool body = record->fType == kClipaType_Card && closed;
    result = Store(record, &record->fFields[kClipaField_Body], body ? at : "", body ? remaining : 0);
    if (result == 0)
        result = Store(record, &record->fFields[kClipaField_Date], kClipa_NoDate, int32_t(sizeof kClipa_NoDate - 1));
    return result;
}

struct TPieces {
    const char* fText[32];
    int32_t fLength[32];
    int32_t fCount = 0;
    void Add(const char* text, int32_t length)
    {
        fText[fCount] = text;
        fLength[fCount++] = length;
    }
    void Add(const char* text) { Add(text, int32_t(std::strlen(text))); }
    void Add(const TClipaText& text) { Add(text.fText, text.fLength); }
};

const char* VersionText(const TClipaRecord* record)
{
    if (record->fMajor == 1)
        return record->fMinor == 0 ? "1.0" : "1.1";
    return record->fMajor == 2 && record->fMinor == 0 ? "2.0" : "2.1";
}

int32_t Write(TClipaRecord* record, bool snipForm, const char** result)
{
    if (!result)
        return kClipa_BadArgument;
    if (!HasBoth(record))
        return kClipa_Generic;
    TClipaText* cache = snipForm ? &record->fSnipText : &record->fCardText;
    if (cache->fText) {
        *result = cache->fText;
        return cache->fLength;
    }
    if (record->fMajor == 0)
        return kClipa_Generic;
    if (!snipForm && record->fType != kClipaType_Snip && record->fType != kClipaType_Card)
        return kClipa_Generic;
    TClipaText data[3] = {};
    int32_t coded = 0;
    for (int32_t i = 0; i < 3 && coded == 0; ++i)
        coded = Encode(record->fProcs->fAllocate, record->fFields[kClipaField_Data1 + i], &data[i]);
    const int32_t level = Level(record);
    const bool card = !snipForm && record->fType == kClipaType_Card;
    const TClipaText* f = record->fFields;
    TPieces pieces;
    pieces.Add("Clipa\r\nVersion: ");
    pieces.Add(VersionText(record));
    pieces.Add(card ? "\r\nType: CARD\r\n" : "\r\nType: SNIP\r\n");
    auto line = [&](const char* key, const TClipaText& value, bool always) {
        if (value.fText || always) {
            pieces.Add(key);
            pieces.Add(value.fText ? value.fText : "", value.fLength);
        }
    };
    line("\r\nURL: ", f[kClipaField_URL], false);
    line("\r\nData1: ", data[0], false);
    line("\r\nData2: ", data[1], false);
    line("\r\nData3: ", data[2], false);
    line("\r\nCat: ", f[kClipaField_Cat], true);
    if (level >= 1) {
        line("\r\nIP-ID: ", f[kClipaField_IPID], false);
        line("\r\nSort-ID: ", f[kClipaField_SortID], false);
        if (level >= 2)
            line("\r\nDist: ", f[kClipaField_Dist], false);
        line("\r\nColor-ID: ", f[kClipaField_ColorID], false);
        if (card)
            line("\r\nExpires: ", f[kClipaField_Expires], false);
        if (level >= 3)
            line("\r\nLM: ", f[kClipaField_LM], false);
    }
    pieces.Add("\r\n\r\n");
    int32_t total = 0;
    for (int32_t i = 0; i < pieces.fCount; ++i)
        total += pieces.fLength[i];
    char* text = coded == 0 ? static_cast<char*>(record->fProcs->fAllocate(total + 1)) : nullptr;
    if (text) {
        int32_t n = 0;
        for (int32_t i = 0; i < pieces.fCount; ++i) {
            if (pieces.fLength[i] > 0)
                std::memcpy(text + n, pieces.fText[i], size_t(pieces.fLength[i]));
            n += pieces.fLength[i];
        }
        text[n] = 0;
        *cache = TClipaText{text, n};
        *result = text;
    }
    for (TClipaText& d : data)
        Drop(record, &d);
    if (coded != 0)
        return coded;
    return text ? total : kClipa_NoMemory;
}

}  // namespace

int32_t ClipaProcs_Set(TClipaProcs* procs, TClipaAllocateProc allocate, TClipaFreeProc free)
{
    if (!procs || !allocate || !free)
        return 0;
    *procs = TClipaProcs{allocate, free, nullptr};
    return 1;
}

int32_t ClipaProcs_SetImageProc(TClipaProcs* procs, TClipaImageProc proc)
{
    if (!procs || !proc)
        return 0;
    procs->fImageProc = proc;
    return 1;
}

void ClipaProcs_Clear(TClipaProcs* procs)
{
    if (procs)
        *procs = TClipaProcs{};
}

int32_t Clipa_GetInterfaceVersion() { return kClipa_InterfaceVersion; }

int32_t ClipaVersion_Level(int32_t major, int32_t minor)
{
    if (major == 1)
        return minor == 0 ? 0 : 1;
    if (major == 2)
        return minor == 0 ? 2 : 3;
    return -1;
}

int32_t ClipaText_FindKey(const char* name, int32_t length)
{
    if (!name)
        return -1;
    for (int32_t i = 0; i < int32_t(sizeof kHeaderKeys / sizeof kHeaderKeys[0]); ++i) {
        if (int32_t(std::strlen(kHeaderKeys[i])) == length && strncasecmp(name, kHeaderKeys[i], size_t(length)) == 0)
            return i;
    }
    return -1;
}

tova_bool ClipaText_IsBase64(const char* value, int32_t length)
{
    int32_t end = length;
    for (int32_t pad = 0; pad < 2 && end > 0 && value[end - 1] == '='; ++pad)
        --end;
    for (int32_t i = 0; i < end; ++i) {
        if (Base64Value(value[i]) < 0)
            return false;
    }
    return true;
}

int32_t ClipaText_CheckField(const char* value, int32_t length, int32_t index)
{
    if (!value || length < 0)
        return kClipa_BadArgument;
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    switch (index) {
    case kClipaField_Version:
        if (length != 3)
            return kClipa_VersionLength;
        if (!digit(value[0]))
            return kClipa_Format;
        if (value[0] != '1' && value[0] != '2')
            return kClipa_VersionMajor;
        if (value[1] != '.')
            return kClipa_VersionPoint;
        return digit(value[2]) ? 0 : kClipa_Format;
    case kClipaField_Type:
        return length == 4 && (strncasecmp(value, "CARD", 4) == 0 || strncasecmp(value, "SNIP", 4) == 0)
                   ? 0
                   : kClipa_BadType;
    case kClipaField_Data1:
    case kClipaField_Data2:
    case kClipaField_Data3:
        return ClipaText_IsBase64(value, length) ? 0 : kClipa_Format;
    case kClipaField_Cat:
        return length == 0 || length == 4 ? 0 : kClipa_CatLength;
    case kClipaField_IPID:
        return length <= kClipa_IPIDMaxLength ? 0 : kClipa_IPIDLength;
    default:
        return index == kClipaField_URL || (index >= kClipaField_SortID && index <= kClipaField_IconSource)
                   ? 0
                   : kClipa_BadArgument;
    }
}

int32_t ClipaText_HeaderLength(const char* data, int32_t length, int32_t* result)
{
    if (!data || length < 0 || !result)
        return kClipa_BadArgument;
    *result = length;
    if (length <= 3)
        return 0;
    int32_t found = 0;
    for (int32_t i = 0; i + 3 < length; ++i) {
        if (std::memcmp(data + i, "\r\n\r\n", 4) == 0 && ++found == 2) {
            *result = i + 4;
            break;
        }
    }
    return 0;
}

int32_t ClipaText_SniffType(const char* data, int32_t length)
{
    for (int32_t i = 0; data && i + 5 <= length; ++i) {
        if (std::memcmp(data + i, "Type:", 5) != 0)
            continue;
        int32_t at = i + 5;
        while (at < length && data[at] == ' ')
            ++at;
        if (at + 4 <= length && std::memcmp(data + at, "SNIP", 4) == 0)
            return kClipaType_Snip;
        if (at + 4 <= length && std::memcmp(data + at, "CARD", 4) == 0)
            return kClipaType_Card;
        return 2;
    }
    return 2;
}

char* ClipaProcs_CopyText(TClipaProcs* procs, const void* text, int32_t length)
{
    char* copy = static_cast<char*>(procs->fAllocate(length + 1));
    if (!copy)
        return nullptr;
    if (length > 0)
        std::memcpy(copy, text, size_t(length));
    copy[length] = 0;
    return copy;
}

void* ClipaProcs_AllocateZeroed(TClipaProcs* procs, int32_t size)
{
    if (!procs || !procs->fAllocate)
        return nullptr;
    void* block = procs->fAllocate(size);
    if (block)
        std::memset(block, 0, size_t(size));
    return block;
}

TClipaRecord* ClipaRecord_New(TClipaProcs* procs)
{
    auto* record = static_cast<TClipaRecord*>(ClipaProcs_AllocateZeroed(procs, int32_t(sizeof(TClipaRecord))));
    if (!record)
        return nullptr;
    record->fProcs = procs;
    record->fType = kClipaType_Unknown;
    return record;
}

void ClipaRecord_Clear(TClipaRecord* record)
{
    if (!record)
        return;
    for (TClipaText& field : record->fFields)
        Drop(record, &field);
    DropCaches(record);
    TClipaProcs* procs = record->fProcs;
    std::memset(static_cast<void*>(record), 0, sizeof *record);
    record->fProcs = procs;
    record->fType = kClipaType_Unknown;
}

void ClipaRecord_Delete(TClipaRecord* record)
{
    if (!record)
        return;
    ClipaRecord_Clear(record);
    if (record->fProcs && record->fProcs->fFree)
        record->fProcs->fFree(record);
}

int32_t ClipaRecord_Parse(TClipaRecord* record, const char* data, int32_t length)
{
    if (!record || !data || length < 0)
        return kClipa_BadArgument;
    ClipaRecord_Clear(record);
    if (!HasProcs(record))
        return kClipa_Generic;
    TClipaText copy{ClipaProcs_CopyText(record->fProcs, data, length), length};
    if (!copy.fText)
        return kClipa_NoMemory;
    const int32_t result = ParseCopy(record, copy.fText, length);
    if (result != 0)
        ClipaRecord_Clear(record);
    Drop(record, &copy);
    return result;
}

int32_t ClipaRecord_SetField(TClipaRecord* record, const char* value, int32_t length, int32_t index)
{
    if (!record || !HasBoth(record) || !value || length < 0 || index < 0 || index >= kClipaField_Count)
        return kClipa_BadArgument;
    TClipaText scratch{ClipaProcs_CopyText(record->fProcs, value, length), length};
    if (!scratch.fText)
        return kClipa_NoMemory;
    int32_t result = ClipaText_CheckField(scratch.fText, length, index);
    bool changed = result == 0;
    if (result == 0) {
        if (index == kClipaField_Version) {
            SetVersion(record, scratch.fText);
        } else if (index == kClipaField_Type) {
            record->fType = strncasecmp(scratch.fText, "CARD", 4) == 0 ? kClipaType_Card : kClipaType_Snip;
        } else if (index >= kClipaField_Data1 && index <= kClipaField_Data3) {
            result = SetData(record, index, scratch.fText, length);
            if (result == 0)
                record->fRawMarks &= ~(1u << (index - kClipaField_Data1));
        } else if (!CarriesField(Level(record), record->fType, index)) {
            changed = false;
        } else if (index == kClipaField_Date && length == 0) {
            result = Store(record, &record->fFields[index], kClipa_NoDate, int32_t(sizeof kClipa_NoDate - 1));
        } else {
            result = Store(record, &record->fFields[index], scratch.fText, length);
        }
    }
    if (result == 0 && changed)
        DropCaches(record);
    Drop(record, &scratch);
    return result;
}

int32_t ClipaRecord_GetField(const TClipaRecord* record, TClipaText* result, int32_t index)
{
    if (!record || !result || index < 0 || index >= kClipaField_Count)
        return kClipa_BadArgument;
    static char empty[1] = "";
    *result = TClipaText{empty, 0};
    if (index == kClipaField_Version) {
        if (record->fVersion[0] == 0 && record->fVersion[1] == 0 && record->fVersion[2] == 0)
            return kClipa_Absent;
        *result = TClipaText{const_cast<char*>(record->fVersion), int32_t(std::strlen(record->fVersion))};
        return 0;
    }
    if (index == kClipaField_Type || index == kClipaField_Data1Alt)
        return kClipa_Absent;
    if (index >= kClipaField_ShownData1) {
        const TClipaText& data = record->fFields[kClipaField_Data1 + index - kClipaField_ShownData1];
        if (!data.fText)
            return kClipa_Absent;
        if (!(record->fRawMarks & (1u << (index - kClipaField_ShownData1))))
            *result = data;
        return 0;
    }
    if (!record->fFields[index].fText)
        return kClipa_Absent;
    *result = record->fFields[index];
    return 0;
}

int32_t ClipaRecord_GetType(const TClipaRecord* record) { return record ? record->fType : kClipa_BadArgument; }

int32_t ClipaRecord_SetDateText(TClipaRecord* record, const char* value, int32_t length)
{
    if (!record || !value || length < 1)
        return kClipa_BadArgument;
    if (!HasProcs(record))
        return kClipa_Generic;
    const int32_t result = Store(record, &record->fFields[kClipaField_Date], value, length);
    if (result == 0)
        Drop(record, &record->fFirstPage);
    return result;
}

int32_t ClipaRecord_WriteSnipText(TClipaRecord* record, const char** result)
{
    return record ? Write(record, true, result) : kClipa_BadArgument;
}

int32_t ClipaRecord_WriteText(TClipaRecord* record, const char** result)
{
    return record ? Write(record, false, result) : kClipa_BadArgument;
}
