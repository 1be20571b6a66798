// Snippet cards: the handset's binary form, read into the text form of a
// snip, and the card item written from a record.
#include "package/brekutil/brekutil_clipa.h"

#include "tova/libinet/util/tova_inet_util.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr uint8_t kTag_Card = 0x20;

int32_t LE16(const uint8_t* at) { return int32_t(at[0]) | (int32_t(at[1]) << 8); }

struct TSpan {
    const uint8_t* fData;
    int32_t fLength;
};

// A length-prefixed field at *at; false when the field runs past `end`.
bool ReadField(const uint8_t* data, int32_t end, int32_t* at, TSpan* out)
{
    if (*at + 2 > end)
        return false;
    const int32_t n = LE16(data + *at);
    if (*at + 2 + n > end)
        return false;
    *out = TSpan{data + *at + 2, n};
    *at += 2 + n;
    return true;
}

struct TCard {
    uint8_t fMajor;
    uint8_t fMinor;
    TSpan fURL, fData[3], fIPID;
    uint8_t fCat[2];
    uint8_t fSortID[4];
    int32_t fSortIDLength;
    int32_t fDist;
    int32_t fColour;
};

// A line end of the text form inside a field's bytes: written out, the
// field would end its line there and the rest would read as lines of their
// own.
bool HoldsLineEnd(const uint8_t* bytes, int32_t length)
{
    for (int32_t i = 0; i + 1 < length; ++i)
        if (bytes[i] == '\r' && bytes[i + 1] == '\n')
            return true;
    return false;
}

int32_t FindCardItem(const uint8_t* data, int32_t length, int32_t* start, int32_t* size)
{
    const int32_t count = data[0];
    if (count == 0)
        return kClipa_Format;
    int32_t at = 1;
    for (int32_t i = 0; i < count; ++i) {
        if (at + 3 > length)
            return kClipa_Format;
        const uint8_t tag = data[at];
        const int32_t n = LE16(data + at + 1);
        if (tag == 1 || tag == 2)
            return kClipa_BadTag;
        if (tag == kTag_Card) {
            // The card item is the last one: its content ends the data, so
            // its length cannot disagree with the fields read from it.
            if (at + 3 + n != length)
                return kClipa_Format;
            *start = at + 3;
            *size = n;
            return 0;
        }
        at += 3 + n;
    }
    return kClipa_Unchanged;
}

int32_t ReadCard(const uint8_t* data, int32_t length, TCard* card)
{
    int32_t start = 0, size = 0;
    const int32_t found = FindCardItem(data, length, &start, &size);
    if (found != 0)
        return found;
    if (size < 13)
        return kClipa_Format;
    const uint8_t* c = data + start;
    if (c[0] != 1)
        return kClipa_Unchanged;
    card->fMajor = c[1];
    card->fMinor = c[2];
    if (!std::isdigit(card->fMinor))
        return kClipa_Format;
    if (!std::isdigit(card->fMajor))
        return kClipa_Format;
    if (card->fMajor != '1' && card->fMajor != '2')
        return kClipa_VersionMajor;
    const bool first = card->fMajor == '1' && card->fMinor == '0';
    if (!first && size < 21)
        return kClipa_Format;
    // Every field must lie inside the data, and the card item must end it.
    const int32_t end = length;
    int32_t at = start + 3;
    if (!ReadField(data, end, &at, &card->fURL))
        return kClipa_Format;
    for (TSpan& d : card->fData) {
        if (!ReadField(data, end, &at, &d))
            return kClipa_Format;
    }
    if (at + 2 > end)
        return kClipa_Format;
    std::memcpy(card->fCat, data + at, 2);
    at += 2;
    if (!first) {
        if (!ReadField(data, end, &at, &card->fIPID) || at + 4 > end)
            return kClipa_Format;
        std::memcpy(card->fSortID, data + at, 4);
        card->fSortIDLength = (card->fSortID[2] || card->fSortID[3]) ? 4 : (card->fSortID[0] || card->fSortID[1]) ? 2 : 0;
        at += 4;
        if (card->fMajor == '2') {
            if (at + 1 > end)
                return kClipa_Format;
            card->fDist = data[at++];
        }
        if (at + 1 > end)
            return kClipa_Format;
        card->fColour = data[at++];
    }
    if (at != length)
        return kClipa_Format;
    if (card->fURL.fLength == 0 && card->fData[0].fLength == 0 && card->fData[1].fLength == 0 &&
        card->fData[2].fLength == 0)
        return kClipa_Format;
    // The Data fields go out in base64; the others are written as they are.
    if (HoldsLineEnd(card->fURL.fData, card->fURL.fLength) || HoldsLineEnd(card->fIPID.fData, card->fIPID.fLength) ||
        HoldsLineEnd(card->fSortID, card->fSortIDLength))
        return kClipa_Format;
    return 0;
}

// Writes the text, or with a nil `out` only counts it.
int32_t WriteText(const TCard& card, char* out)
{
    int32_t n = 0;
    auto put = [&](const void* bytes, int32_t length) {
        if (out && length > 0)
            std::memcpy(out + n, bytes, size_t(length));
        n += length;
    };
    auto text = [&](const char* s) { put(s, int32_t(std::strlen(s))); };
    auto base64 = [&](const TSpan& span) {
        if (out)
            n += tova_format_base64(out + n, span.fData, span.fLength, nullptr, 0, nullptr);
        else
            n += tova_format_base64(nullptr, span.fData, span.fLength, nullptr, 0, nullptr);
    };
    const bool first = card.fMajor == '1' && card.fMinor == '0';
    char number[16];
    text("Clipa\r\nVersion: ");
    const char version[3] = {char(card.fMajor), '.', char(card.fMinor)};
    put(version, 3);
    text("\r\nType: SNIP\r\n");
    text("\r\nURL: ");
    put(card.fURL.fData, card.fURL.fLength);
    const char* keys[] = {"\r\nData1: ", "\r\nData2: ", "\r\nData3: "};
    for (int32_t i = 0; i < 3; ++i) {
        text(keys[i]);
        base64(card.fData[i]);
    }
    text("\r\nCat: ");
    std::snprintf(number, sizeof number, "%02X%02X", card.fCat[0], card.fCat[1]);
    text(number);
    if (!first) {
        text("\r\nIP-ID: ");
        put(card.fIPID.fData, card.fIPID.fLength);
        text("\r\nSort-ID: ");
        put(card.fSortID, card.fSortIDLength);
        if (card.fMajor == '2') {
            text("\r\nDist: ");
            std::snprintf(number, sizeof number, "%d", card.fDist);
            text(number);
        }
        text("\r\nColor-ID: ");
        std::snprintf(number, sizeof number, "%d", card.fColour);
        text(number);
    }
    text("\r\n\r\n");
    return n;
}

// The Cat text as a number: 0 for none, an empty or long text, or one
// with characters after its digits.
int32_t CatNumber(const TClipaText& cat)
{
    if (!cat.fText)
        return 0;
    int32_t from = 0, to = cat.fLength;
    while (from < to && std::isspace(uint8_t(cat.fText[from])))
        ++from;
    while (to > from && std::isspace(uint8_t(cat.fText[to - 1])))
        --to;
    if (to == from || to - from >= 5)
        return 0;
    char digits[8] = {};
    std::memcpy(digits, cat.fText + from, size_t(to - from));
    char* end = nullptr;
    const long value = std::strtol(digits, &end, 16);
    return end && *end == 0 ? int32_t(value) : 0;
}

}  // namespace

int32_t ClipaBinary_ToText(const uint8_t* data, int32_t length, char* output, int32_t outputSize,
                           int32_t* resultLength)
{
    if (!data || length <= 0 || !resultLength)
        return kClipa_BadArgument;
    if (length > kClipaBinary_MaxLength)
        return kClipa_TooLarge;
    if (length < 4)
        return kClipa_Format;
    TCard card{};
    const int32_t read = ReadCard(data, length, &card);
    if (read != 0)
        return read;
    const int32_t n = WriteText(card, nullptr);
    *resultLength = n;
    if (!output || outputSize == 0)
        return 0;
    if (outputSize < 0)
        return kClipa_BadArgument;
    std::memset(output, 0, size_t(outputSize));
    if (n + 1 > outputSize)
        return kClipa_BadArgument;
    (void)WriteText(card, output);
    output[n] = 0;
    return 0;
}

int32_t ClipaRecord_ToBinary(const TClipaRecord* record, uint8_t* output, int32_t* resultLength)
{
    if (!resultLength || !record)
        return kClipa_BadArgument;
    int32_t n = 0;
    auto put = [&](const void* bytes, int32_t length) {
        if (output && n + length <= kClipaBinary_MaxCardLength && length > 0)
            std::memcpy(output + n, bytes, size_t(length));
        n += length;
    };
    const uint8_t head[3] = {1, '1', '0'};
    put(head, 3);
    for (int32_t index = kClipaField_URL; index <= kClipaField_Data3; ++index) {
        const TClipaText& field = record->fFields[index];
        const int32_t length = field.fText ? field.fLength : 0;
        if (length < 0 || length > 0xFFFF)
            return kClipa_Format;
        const uint8_t size[2] = {uint8_t(length), uint8_t(length >> 8)};
        put(size, 2);
        put(field.fText, length);
    }
    const int32_t cat = CatNumber(record->fFields[kClipaField_Cat]);
    const uint8_t catBytes[2] = {uint8_t(cat >> 8), uint8_t(cat)};
    put(catBytes, 2);
    *resultLength = n;
    return n > kClipaBinary_MaxCardLength ? kClipa_TooLarge : 0;
}
