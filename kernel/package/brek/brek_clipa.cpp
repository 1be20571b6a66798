// Snippet cards: the card record and its text form.
#include "package/brek/brek_clipa.h"

#include "tova/libtova/tank/tova_memory.h"

#include <cstdio>
#include <cstring>

#include <strings.h>

namespace {

// The field lines of block 2 and the field numbers they fill.
struct TFieldKey {
    const char* fKey;
    int32_t fIndex;
};
constexpr TFieldKey kFieldKeys[] = {{"URL", 2},     {"Data1", 3},    {"Data2", 4},  {"Data3", 5},
                                    {"Cat", 6},     {"IP-ID", 7},    {"Sort-ID", 8}, {"Dist", 9},
                                    {"Color-ID", 10}, {"Expires", 11}, {"LM", 12}};

int32_t Base64Value(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

bool IsBase64(const char* text, int32_t length)
{
    int32_t end = length;
    while (end > 0 && length - end < 2 && text[end - 1] == '=')
        --end;
    for (int32_t i = 0; i < end; ++i) {
        if (Base64Value(text[i]) < 0)
            return false;
    }
    return true;
}

bool Store(TClipaText* field, const char* text, int32_t length)
{
    char* copy = nullptr;
    {
        TovaMemoryFromScope from(TOVA_MEMFROM_ANONYMOUS);
        copy = static_cast<char*>(tova_std_memory_alloc(length + 1));
    }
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

// Decodes the largest prefix of whole quads (CR and LF skipped) into the field.
bool StoreDecoded(TClipaText* field, const char* text, int32_t length)
{
    char decoded[1024];
    int32_t n = 0;
    uint32_t bits = 0;
    int32_t count = 0;
    int32_t quads = 0;
    int32_t digits = 0;
    for (int32_t i = 0; i < length; ++i)
        digits += text[i] == '\r' || text[i] == '\n' ? 0 : 1;
    const int32_t usable = digits / 4 * 4;
    for (int32_t i = 0; i < length && quads < usable; ++i) {
        if (text[i] == '\r' || text[i] == '\n')
            continue;
        ++quads;
        const int32_t v = Base64Value(text[i]);
        if (v < 0)
            continue;  // padding and stray bytes
        bits = bits << 6 | static_cast<uint32_t>(v);
        count += 6;
        if (count >= 8 && n < static_cast<int32_t>(sizeof decoded)) {
            count -= 8;
            decoded[n++] = static_cast<char>(bits >> count);
        }
    }
    return Store(field, decoded, n);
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

}  // namespace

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
    ClipaRecord_Initialize(record);
}

int32_t ClipaRecord_Parse(TClipaRecord* record, const char* data, int32_t length)
{
    ClipaRecord_Clear(record);
    if (!data || length < 0)
        return kClipa_BadArgument;
    int32_t at = 0;
    const char* line = nullptr;
    int32_t lineLength = 0;
    if (!NextLine(data, length, &at, &line, &lineLength) || lineLength < 5 || std::strncmp(line, "Clipa", 5) != 0 ||
        (lineLength > 5 && line[5] != ':'))
        return kClipa_Format;
    int32_t result = 0;
    // Block 1: Version and Type.
    while (NextLine(data, length, &at, &line, &lineLength) && lineLength > 0) {
        int32_t nameLength = 0;
        const char* value = nullptr;
        int32_t valueLength = 0;
        if (!Split(line, lineLength, &nameLength, &value, &valueLength))
            continue;
        if (NameIs(line, nameLength, "Version")) {
            if (valueLength != 3 || value[1] != '.' || (value[0] != '1' && value[0] != '2') || value[2] < '0' ||
                value[2] > '9') {
                result = kClipa_Format;
                break;
            }
            std::memcpy(record->fVersion, value, 3);
            record->fMajor = value[0] - '0';
            record->fMinor = value[2] - '0';
        } else if (NameIs(line, nameLength, "Type") && record->fType == kClipaType_Unknown) {
            if (!NameIs(value, valueLength, "CARD") && !NameIs(value, valueLength, "SNIP")) {
                result = kClipa_Format;
                break;
            }
            record->fType = NameIs(value, valueLength, "CARD") ? kClipaType_Card : kClipaType_Snip;
        }
    }
    // Block 2: the fields, the first of each name kept.
    bool closed = false;
    while (result == 0 && NextLine(data, length, &at, &line, &lineLength)) {
        if (lineLength == 0) {
            closed = true;
            break;
        }
        int32_t nameLength = 0;
        const char* value = nullptr;
        int32_t valueLength = 0;
        if (!Split(line, lineLength, &nameLength, &value, &valueLength))
            continue;
        for (const TFieldKey& key : kFieldKeys) {
            TClipaText* field = &record->fFields[key.fIndex];
            if (!NameIs(line, nameLength, key.fKey) || field->fText)
                continue;
            bool stored = true;
            if (key.fIndex >= 3 && key.fIndex <= 5) {
                if (!IsBase64(value, valueLength))
                    record->fRawMarks |= 1u << (key.fIndex - 3);
                stored = StoreDecoded(field, value, valueLength);
            } else if (key.fIndex == 6 && valueLength != 0 && valueLength != 4) {
                result = kClipa_Format;
            } else {
                stored = Store(field, value, valueLength);
            }
            if (!stored)
                result = kClipa_NoMemory;
        }
    }
    if (result == 0 && (record->fMajor == 0 || record->fType == kClipaType_Unknown))
        result = kClipa_Format;
    if (result == 0) {
        const bool card = record->fType == kClipaType_Card && closed;
        if (!Store(&record->fFields[13], card ? data + at : "", card ? length - at : 0) ||
            !Store(&record->fFields[14], "--/--/-- --:--", 14))
            result = kClipa_NoMemory;
    }
    if (result != 0)
        ClipaRecord_Clear(record);
    return result;
}

int32_t ClipaRecord_GetField(const TClipaRecord* record, int32_t index, const char** text, int32_t* length)
{
    if (!record || index < 0 || index >= kClipaField_Count)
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
    if (!record || !value || length < 0 || index < 2 || index > 16)
        return kClipa_BadArgument;
    TClipaText* field = &record->fFields[index];
    const bool stored = index >= 3 && index <= 5 ? StoreDecoded(field, value, length) : Store(field, value, length);
    if (index >= 3 && index <= 5)
        record->fRawMarks &= ~(1u << (index - 3));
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
    auto text = [record](int32_t index) { return record->fFields[index].fText ? record->fFields[index].fText : ""; };
    int32_t n = 0;
    out[0] = 0;
    bool ok = Append(out, size, &n, "<html><head><title></title></head><body><p>", false) &&
              Append(out, size, &n, text(5), true) && Append(out, size, &n, "</p><p>", false) &&
              Append(out, size, &n, text(3), true) && Append(out, size, &n, "</p>", false);
    if (ok && text(2)[0]) {
        ok = Append(out, size, &n, "<a href=\"", false) && Append(out, size, &n, text(2), true) &&
             Append(out, size, &n, "\">URL</a>", false);
    }
    ok = ok && Append(out, size, &n, "</body></html>", false);
    return ok ? n : kClipa_NoMemory;
}
