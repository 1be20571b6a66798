// Snippet cards: the card record and its text form.
#include "package/brek/brek_clipa.h"

#include "tova/libinet/util/tova_inet_util.h"
#include "tova/libtova/tank/tova_memory.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <strings.h>

namespace {

// The field lines of block 2, the field numbers they fill and the least
// version level that carries them (a card's Expires also needs the card type).
struct TFieldKey {
    const char* fKey;
    int32_t fIndex;
    int32_t fLevel;
};
constexpr TFieldKey kFieldKeys[] = {{"URL", 2, 0},     {"Data1", 3, 0},    {"Data2", 4, 0},   {"Data3", 5, 0},
                                    {"Cat", 6, 0},     {"IP-ID", 7, 1},    {"Sort-ID", 8, 1}, {"Dist", 9, 2},
                                    {"Color-ID", 10, 1}, {"Expires", 11, 1}, {"LM", 12, 3}};

// The least level of a settable field (0 for those every version carries).
int32_t FieldLevel(int32_t index)
{
    for (const TFieldKey& key : kFieldKeys) {
        if (key.fIndex == index)
            return key.fLevel;
    }
    return 0;
}

bool Carries(const TClipaRecord* record, int32_t index)
{
    const int32_t level = ClipaVersion_Level(record->fMajor, record->fMinor);
    if (index == 11 && record->fType != kClipaType_Card)
        return false;
    return level >= FieldLevel(index);
}

bool IsBase64Digit(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

char* Alloc(int32_t size)
{
    TovaMemoryFromScope from(TOVA_MEMFROM_ANONYMOUS);
    return static_cast<char*>(tova_std_memory_alloc(size > 0 ? size : 1));
}

bool Store(TClipaText* field, const char* text, int32_t length)
{
    char* copy = Alloc(length + 1);
    if (!copy)
        return false;
    if (length > 0)
        std::memcpy(copy, text, static_cast<size_t>(length));
    copy[length] = 0;
    if (field->fText)
        tova_std_memory_free(field->fText);
    *field = TClipaText{copy, length};
    return true;
}

// Decodes the largest prefix of whole quads (CR and LF skipped) into the
// field through the internet codec.
bool StoreDecoded(TClipaText* field, const char* text, int32_t length)
{
    char* digits = Alloc(length + 1);
    if (!digits)
        return false;
    int32_t n = 0;
    for (int32_t i = 0; i < length; ++i) {
        if (text[i] != '\r' && text[i] != '\n')
            digits[n++] = text[i];
    }
    n = n / 4 * 4;
    const int32_t size = n > 0 ? tova_base64_decode(digits, n, nullptr, 0, nullptr, nullptr) : 0;
    char* decoded = size >= 0 ? Alloc(size + 1) : nullptr;
    if (decoded) {
        if (size > 0)
            (void)tova_base64_decode(digits, n, decoded, size, nullptr, nullptr);
        decoded[size] = 0;
    }
    tova_std_memory_free(digits);
    if (!decoded)
        return false;
    if (field->fText)
        tova_std_memory_free(field->fText);
    *field = TClipaText{decoded, size};
    return true;
}

// The next line (without CR LF) and where the one after it starts; false
// when no complete line is left.
bool NextLine(const char* data, int32_t length, int32_t* at, const char** line, int32_t* lineLength)
{
    for (int32_t i = *at; i + 1 < length; ++i) {
        if (data[i] == '\r' && data[i + 1] == '\n') {
            *line = data + *at;
            *lineLength = i - *at;
            *at = i + 2;
            return true;
        }
    }
    return false;
}

// Splits "name: value" at the first colon followed by a space.
bool Split(const char* line, int32_t length, int32_t* nameLength, const char** value, int32_t* valueLength)
{
    for (int32_t i = 0; i + 1 < length; ++i) {
        if (line[i] == ':' && line[i + 1] == ' ') {
            *nameLength = i;
            *value = line + i + 2;
            *valueLength = length - i - 2;
            return true;
        }
    }
    *nameLength = length;
    return false;
}

bool NameIs(const char* name, int32_t length, const char* key)
{
    return static_cast<int32_t>(std::strlen(key)) == length && strncasecmp(name, key, static_cast<size_t>(length)) == 0;
}

void SetVersion(TClipaRecord* record, const char* value)
{
    std::memcpy(record->fVersion, value, 3);
    record->fVersion[3] = 0;
    record->fMajor = value[0] - '0';
    record->fMinor = value[2] - '0';
}

int32_t TypeOf(const char* value, int32_t length)
{
    return NameIs(value, length, "CARD") ? kClipaType_Card : kClipaType_Snip;
}

// Block 2's line: 0, or the code that ends the read.
int32_t ReadField(TClipaRecord* record, const char* name, int32_t nameLength, const char* value, int32_t valueLength)
{
    for (const TFieldKey& key : kFieldKeys) {
        TClipaText* field = &record->fFields[key.fIndex];
        if (!NameIs(name, nameLength, key.fKey) || field->fText)
            continue;
        // IP-ID is the one key that is matched with its case.
        if (key.fIndex == 7 && std::strncmp(name, "IP-ID", 5) != 0)
            return 0;
        if (!Carries(record, key.fIndex))
            return 0;
        if (key.fIndex >= 3 && key.fIndex <= 5) {
            // A value that is no base64 is still read, and marked.
            if (ClipaText_CheckField(value, valueLength, key.fIndex) != 0)
                record->fRawMarks |= 1u << (key.fIndex - 3);
            return StoreDecoded(field, value, valueLength) ? 0 : kClipa_NoMemory;
        }
        if (key.fIndex == 6 || key.fIndex == 7) {
            const int32_t checked = ClipaText_CheckField(value, valueLength, key.fIndex);
            if (checked != 0)
                return checked;
        }
        return Store(field, value, valueLength) ? 0 : kClipa_NoMemory;
    }
    return 0;
}

}  // namespace

int32_t ClipaVersion_Level(int32_t major, int32_t minor)
{
    if (major == 1)
        return minor == 0 ? 0 : 1;
    if (major == 2)
        return minor == 0 ? 2 : 3;
    return -1;
}

bool ClipaText_IsBase64(const char* value, int32_t length)
{
    int32_t end = length;
    while (end > 0 && length - end < 2 && value[end - 1] == '=')
        --end;
    for (int32_t i = 0; i < end; ++i) {
        if (!IsBase64Digit(value[i]))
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
    case 0:
        if (length != 3)
            return kClipa_VersionLength;
        if (!digit(value[0]) || !digit(value[2]))
            return kClipa_Format;
        if (value[0] != '1' && value[0] != '2')
            return kClipa_VersionMajor;
        return value[1] == '.' ? 0 : kClipa_VersionPoint;
    case 1:
        return length == 4 && (NameIs(value, 4, "CARD") || NameIs(value, 4, "SNIP")) ? 0 : kClipa_BadType;
    case 3:
    case 4:
    case 5:
        return ClipaText_IsBase64(value, length) ? 0 : kClipa_Format;
    case 6:
        return length == 0 || length == 4 ? 0 : kClipa_CatLength;
    case 7:
        return length <= kClipa_IPIDMaxLength ? 0 : kClipa_IPIDLength;
    default:
        return index == 2 || (index >= 8 && index <= 16) ? 0 : kClipa_BadArgument;
    }
}

void ClipaRecord_Initialize(TClipaRecord* record)
{
    std::memset(record, 0, sizeof *record);
    record->fType = kClipaType_Unknown;
}

void ClipaRecord_Clear(TClipaRecord* record)
{
    for (TClipaText& field : record->fFields) {
        if (field.fText)
            tova_std_memory_free(field.fText);
    }
    const TClipaImageProc proc = record->fImageProc;
    ClipaRecord_Initialize(record);
    record->fImageProc = proc;
}

void ClipaRecord_SetImageProc(TClipaRecord* record, TClipaImageProc proc) { record->fImageProc = proc; }

int32_t ClipaRecord_Parse(TClipaRecord* record, const char* data, int32_t length)
{
    ClipaRecord_Clear(record);
    if (!data || length < 0)
        return kClipa_BadArgument;
    int32_t at = 0;
    const char* line = nullptr;
    int32_t lineLength = 0;
    int32_t nameLength = 0;
    const char* value = nullptr;
    int32_t valueLength = 0;
    // The magic word, exactly as written.
    if (!NextLine(data, length, &at, &line, &lineLength))
        return kClipa_Format;
    (void)Split(line, lineLength, &nameLength, &value, &valueLength);
    if (nameLength != 5 || std::strncmp(line, "Clipa", 5) != 0)
        return kClipa_Format;
    int32_t result = 0;
    // Block 1: Version and Type; a later Version replaces an earlier one.
    while (result == 0 && NextLine(data, length, &at, &line, &lineLength) && lineLength > 0) {
        if (!Split(line, lineLength, &nameLength, &value, &valueLength))
            continue;
        if (NameIs(line, nameLength, "Version")) {
            result = ClipaText_CheckField(value, valueLength, 0);
            if (result == 0)
                SetVersion(record, value);
        } else if (NameIs(line, nameLength, "Type") && record->fType == kClipaType_Unknown) {
            result = ClipaText_CheckField(value, valueLength, 1);
            if (result == 0)
                record->fType = TypeOf(value, valueLength);
        }
    }
    // Block 2: the fields the version carries, the first of each name kept.
    bool closed = false;
    while (result == 0 && NextLine(data, length, &at, &line, &lineLength)) {
        if (lineLength == 0) {
            closed = true;
            break;
        }
        if (Split(line, lineLength, &nameLength, &value, &valueLength))
            result = ReadField(record, line, nameLength, value, valueLength);
    }
    if (result == 0 && (record->fMajor == 0 || record->fType == kClipaType_Unknown))
        result = kClipa_Format;
    if (result == 0) {
        const bool card = record->fType == kClipaType_Card && closed;
        if (!Store(&record->fFields[13], card ? data + at : "", card ? length - at : 0) ||
            !Store(&record->fFields[14], kClipa_NoDate, static_cast<int32_t>(sizeof kClipa_NoDate - 1)))
            result = kClipa_NoMemory;
    }
    if (result != 0)
        ClipaRecord_Clear(record);
    return result;
}

int32_t ClipaRecord_GetField(const TClipaRecord* record, int32_t index, const char** text, int32_t* length)
{
    if (!record || !text || !length || index < 0 || index >= kClipaField_Count)
        return kClipa_BadArgument;
    *text = "";
    *length = 0;
    if (index == 0) {
        if (!record->fVersion[0])
            return kClipa_Absent;
        *text = record->fVersion;
        *length = static_cast<int32_t>(std::strlen(record->fVersion));
        return 0;
    }
    const int32_t source = index >= 17 ? index - 14 : index;
    const TClipaText& field = record->fFields[source];
    if (index == 1 || index == 15 || !field.fText)
        return kClipa_Absent;
    if (index >= 17 && (record->fRawMarks & (1u << (index - 17))))
        return 0;  // the display form of a value that was not base64 is empty
    *text = field.fText;
    *length = field.fLength;
    return 0;
}

int32_t ClipaRecord_SetField(TClipaRecord* record, const char* value, int32_t length, int32_t index)
{
    if (!record || !value || length < 0 || index < 0 || index > 16)
        return kClipa_BadArgument;
    const int32_t checked = ClipaText_CheckField(value, length, index);
    if (checked != 0)
        return checked;
    if (index == 0) {
        SetVersion(record, value);
        return 0;
    }
    if (index == 1) {
        record->fType = TypeOf(value, length);
        return 0;
    }
    if (index >= 7 && index <= 12 && !Carries(record, index))
        return 0;  // the version does not carry the field
    TClipaText* field = &record->fFields[index];
    bool stored = false;
    if (index >= 3 && index <= 5) {
        stored = StoreDecoded(field, value, length);
        if (stored)
            record->fRawMarks &= ~(1u << (index - 3));
    } else if (index == 14 && length == 0) {
        stored = Store(field, kClipa_NoDate, static_cast<int32_t>(sizeof kClipa_NoDate - 1));
    } else {
        stored = Store(field, value, length);
    }
    return stored ? 0 : kClipa_NoMemory;
}

int32_t ClipaRecord_GetType(const TClipaRecord* record) { return record ? record->fType : kClipa_BadArgument; }

namespace {

// Appends text to the page, the markup characters of card data escaped so
// that a card cannot add markup of its own; false without room.
bool Append(char* out, int32_t size, int32_t* n, const char* text, bool escape)
{
    for (const char* p = text; *p; ++p) {
        const char* put = nullptr;
        if (escape) {
            put = *p == '<' ? "&lt;" : *p == '>' ? "&gt;" : *p == '&' ? "&amp;" : *p == '"' ? "&quot;" : nullptr;
        }
        const int32_t need = put ? static_cast<int32_t>(std::strlen(put)) : 1;
        if (*n + need >= size)
            return false;
        std::memcpy(out + *n, put ? put : p, static_cast<size_t>(need));
        *n += need;
    }
    out[*n] = 0;
    return true;
}

}  // namespace

int32_t ClipaRecord_RenderHTML(const TClipaRecord* record, char* out, int32_t size)
{
    if (size <= 0)
        return kClipa_NoMemory;
    TClipaImageResult images{};
    if (record->fImageProc && record->fImageProc(record, &images) != 0)
        return kClipa_NoMemory;
    auto text = [record](int32_t index) { return record->fFields[index].fText ? record->fFields[index].fText : ""; };
    int32_t n = 0;
    out[0] = 0;
    bool ok = Append(out, size, &n, "<html><head><title></title></head><body", false);
    if (ok && images.fURL[3])
        ok = Append(out, size, &n, " background=\"", false) && Append(out, size, &n, images.fURL[3], true) &&
             Append(out, size, &n, "\"", false);
    ok = ok && Append(out, size, &n, ">", false);
    if (ok && images.fURL[1])
        ok = Append(out, size, &n, "<img src=\"", false) && Append(out, size, &n, images.fURL[1], true) &&
             Append(out, size, &n, "\">", false);
    ok = ok && Append(out, size, &n, "<p>", false) && Append(out, size, &n, text(5), true) &&
         Append(out, size, &n, "</p><p>", false) && Append(out, size, &n, text(3), true) &&
         Append(out, size, &n, "</p>", false);
    if (ok && text(2)[0]) {
        ok = Append(out, size, &n, "<a href=\"", false) && Append(out, size, &n, text(2), true) &&
             Append(out, size, &n, "\">URL</a>", false);
    }
    ok = ok && Append(out, size, &n, "</body></html>", false);
    for (char* url : images.fURL) {
        if (url)
            tova_std_memory_free(url);
    }
    return ok ? n : kClipa_NoMemory;
}

int32_t ClipaCard_Colour(const char* version, const char* colourId)
{
    if (version && strncasecmp(version, "1.0", 3) == 0)
        return 1;
    if (!colourId || !colourId[0])
        return 1;
    char* end = nullptr;
    const long value = std::strtol(colourId, &end, 10);
    return end && *end == 0 && value >= 0 && value <= 0x7FFFFFFF ? static_cast<int32_t>(value) : 1;
}

int32_t ClipaRecord_Colour(const TClipaRecord* record)
{
    const char* version = nullptr;
    const char* colourId = nullptr;
    int32_t length = 0;
    if (ClipaRecord_GetField(record, 0, &version, &length) != 0)
        version = "";
    if (ClipaRecord_GetField(record, 10, &colourId, &length) != 0)
        colourId = "";
    return ClipaCard_Colour(version, colourId);
}
