// Download descriptors of the operator downloaders: reading, records, building.
#include "tova/libxml/ddf/tova_ddfreader.h"

#include <climits>
#include <cstring>
#include <initializer_list>

#include "tova/libinet/tova_urlstring.h"
#include "tova/libtova/clib/tova_clib_ctype.h"
#include "tova/libtova/clib/tova_clib_format.h"
#include "tova/libtova/clib/tova_clib_slice.h"
#include "tova/libtova/reader/tova_xxmltokenizer.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libtova/tova_charset_ids.h"
#include "tova/libxml/sax/tova_sax.h"

namespace {

// ---- Rules ----

struct ValueRule {
    int32_t fElement;
    int32_t fMaxLength;
    bool fASCII;
};
constexpr ValueRule kValueRules[] = {
    {TOVA_PDEELEM_TYPE, 64, false},
    {TOVA_PDEELEM_SIZE, 16, false},
    {TOVA_PDEELEM_OFFSET, 16, false},
    {TOVA_PDEELEM_OBJECTURI, 1024, true},
    {TOVA_PDEELEM_NAME, 128, true},
    {TOVA_PDEELEM_CHECKSUM, 20, false},
    {TOVA_PDEELEM_COMPLETE, 5, false},
    {TOVA_PDEELEM_RATE, 5, false},
    {TOVA_PDEELEM_LASTPAGE, 4, false},
    {TOVA_PDEELEM_PAGE, 4, false},
    {TOVA_PDEELEM_ROTATION, 3, false},
    {TOVA_PDEELEM_NUMBER, 2, false},
    {TOVA_PDEELEM_CLASS, 2, false},
    {TOVA_PDEELEM_X, 10, false},
    {TOVA_PDEELEM_Y, 10, false},
    {TOVA_PDEELEM_ORIGIN, 11, false},
    {TOVA_PDEELEM_LASTMODIFIED, 128, false},
    {TOVA_PDEELEM_ETAG, 128, false},
    {TOVA_PDEELEM_TITLE, 128, false},
    {TOVA_PDEELEM_PARAMNAME, 128, false},
    {TOVA_PDEELEM_VALUE, 128, false},
    {TOVA_PDEELEM_VALUETYPE, 128, false},
    {TOVA_PDEELEM_DATE, 128, false},
    {TOVA_PDEELEM_RESPONSEMIMETYPE, 128, false},
    {TOVA_PDEELEM_IF_UNMODIFIED_SINCE, 128, false},
};
constexpr int32_t kRateMin = 1;
constexpr int32_t kRateMax = 1000;

struct StructureRule {
    int32_t fElement;
    int32_t fRequired[5];
    int32_t fCount;
};
constexpr StructureRule kStructureRules[] = {
    {TOVA_PDEELEM_MEDIA,
     {TOVA_PDEELEM_NAME, TOVA_PDEELEM_SIZE, TOVA_PDEELEM_OBJECTURI, TOVA_PDEELEM_TYPE, TOVA_PDEELEM_EXTENSION}, 5},
    {TOVA_PDEELEM_EXTENSION, {TOVA_PDEELEM_CHECKSUM}, 1},
    {TOVA_PDEELEM_BOOKMARK, {TOVA_PDEELEM_NUMBER, TOVA_PDEELEM_PAGE}, 2},
    {TOVA_PDEELEM_MARK, {TOVA_PDEELEM_NUMBER, TOVA_PDEELEM_PAGE, TOVA_PDEELEM_X, TOVA_PDEELEM_Y}, 4},
    {TOVA_PDEELEM_OBJECTPARAMINFO, {TOVA_PDEELEM_NUMBER}, 1},
    {TOVA_PDEELEM_XHEADER, {TOVA_PDEELEM_NUMBER}, 1},
};

// A record list, its record element and the numbers a record needs to read.
struct RecordList {
    int32_t fList;
    int32_t fListElement;
    int32_t fRecordElement;
};
constexpr RecordList kRecordLists[] = {
    {TOVA_DDF_LIST_MARKS, TOVA_PDEELEM_MARKS, TOVA_PDEELEM_MARK},
    {TOVA_DDF_LIST_BOOKMARKS, TOVA_PDEELEM_BOOKMARKS, TOVA_PDEELEM_BOOKMARK},
    {TOVA_DDF_LIST_PARAMS, TOVA_PDEELEM_OBJECTPARAMINFOS, TOVA_PDEELEM_OBJECTPARAMINFO},
    {TOVA_DDF_LIST_XHEADERS, TOVA_PDEELEM_XHEADERS, TOVA_PDEELEM_XHEADER},
};

const RecordList* ListOfRecord(int32_t element)
{
    for (const RecordList& list : kRecordLists)
        if (list.fRecordElement == element)
            return &list;
    return nullptr;
}

const char* const kOrigins[] = {"center", "lefttop", "righttop", "leftbottom", "rightbottom"};

// ---- Values ----

// The longest value that is ever read whole: numbers and the origin names.
constexpr int32_t kShortValue = 24;

// The element's value when it fits the buffer; false for a longer one.
bool CopyValue(TDDFTree* tree, tova_pix element, char* buffer, int32_t capacity, int32_t* out_length)
{
    int32_t length = 0;
    for (tova_pix c = TTree_FirstChild(&tree->fTree, element); c; c = TTree_Next(&tree->fTree, c)) {
        const TDDFItem item = TDDFTree_ReadItem(tree, c);
        if (item.fKind != TOVA_DDEXT_ITEM_TEXT || !item.fText)
            continue;
        const int32_t n = TString_Length(item.fText);
        if (n > capacity - length)
            return false;
        TovaLocked<const char, TString> text(item.fText);
        memcpy(buffer + length, text.get(), size_t(n));
        length += n;
    }
    *out_length = length;
    return true;
}

bool ReadNumberText(const char* text, int32_t length, int32_t* out_value)
{
    const char* rest = nullptr;
    int32_t rest_length = 0;
    tova_bool overflow = tova_false;
    const int32_t value = tova_ss_to_long(text, length, &rest, &rest_length, 10, &overflow);
    if (length == 0 || rest_length != 0 || overflow)
        return false;
    *out_value = value;
    return true;
}

// A number is the whole value read as a signed decimal.
bool ReadNumber(TDDFTree* tree, tova_pix element, int32_t* out_value)
{
    char buffer[kShortValue];
    int32_t length = 0;
    return element && CopyValue(tree, element, buffer, kShortValue, &length) &&
           ReadNumberText(buffer, length, out_value);
}

bool ReadChildNumber(TDDFTree* tree, tova_pix parent, int32_t element, int32_t* out_value)
{
    return ReadNumber(tree, TDDFTree_FindChildElement(tree, parent, element), out_value);
}

// The value is one of the texts: its index, or -1.
int32_t MatchValue(TDDFTree* tree, tova_pix element, const char* const* texts, int32_t count)
{
    char buffer[kShortValue];
    int32_t length = 0;
    if (!element || !CopyValue(tree, element, buffer, kShortValue, &length))
        return -1;
    for (int32_t i = 0; i < count; ++i)
        if (int32_t(strlen(texts[i])) == length && memcmp(texts[i], buffer, size_t(length)) == 0)
            return i;
    return -1;
}

bool BreaksValueRuleBytes(int32_t element, const char* text, int32_t length)
{
    for (const ValueRule& rule : kValueRules) {
        if (rule.fElement != element)
            continue;
        if (length > rule.fMaxLength)
            return true;
        if (rule.fASCII)
            for (int32_t i = 0; i < length; ++i)
                if (uint8_t(text[i]) > 0x7F)
                    return true;
        int32_t rate = 0;
        return element == TOVA_PDEELEM_RATE && ReadNumberText(text, length, &rate) &&
               (rate < kRateMin || rate > kRateMax);
    }
    return false;
}

bool HasValueRule(int32_t element)
{
    for (const ValueRule& rule : kValueRules)
        if (rule.fElement == element)
            return true;
    return false;
}

int32_t ValueLength(TDDFTree* tree, tova_pix element)
{
    int32_t length = 0;
    for (tova_pix c = TTree_FirstChild(&tree->fTree, element); c; c = TTree_Next(&tree->fTree, c)) {
        const TDDFItem item = TDDFTree_ReadItem(tree, c);
        if (item.fKind == TOVA_DDEXT_ITEM_TEXT && item.fText)
            length += TString_Length(item.fText);
    }
    return length;
}

// The element's texts against its value rule. No rule allows more than
// 1024 bytes, so a longer value breaks it without being copied.
bool BreaksValueRule(TDDFTree* tree, tova_pix element, int32_t token)
{
    if (!HasValueRule(token))
        return false;
    constexpr int32_t kLongestRule = 1024;
    char buffer[kLongestRule + 1];
    int32_t length = 0;
    return !CopyValue(tree, element, buffer, int32_t(sizeof buffer), &length) ||
           BreaksValueRuleBytes(token, buffer, length);
}

bool HasRequiredChildren(TDDFTree* tree, tova_pix element, int32_t token)
{
    for (const StructureRule& rule : kStructureRules) {
        if (rule.fElement != token)
            continue;
        for (int32_t i = 0; i < rule.fCount; ++i)
            if (!TDDFTree_FindChildElement(tree, element, rule.fRequired[i]))
                return false;
    }
    return true;
}

bool FollowsSameElement(TDDFTree* tree, tova_pix element, int32_t token)
{
    for (tova_pix s = TTree_Prev(&tree->fTree, element); s; s = TTree_Prev(&tree->fTree, s))
        if (TDDFTree_IsElement(tree, s, token))
            return true;
    return false;
}

// ---- Reading ----

struct Reading {
    TDDFTree* fTree;
    tova_pix fCurrent;
    TString fSkipping;  // the name of the unknown element being skipped, nil when none
    bool fNoMemory;
};

Reading& Of(TXMLContentHandler* handler) { return *static_cast<Reading*>(handler->fUserData); }

bool IsSkipped(const Reading& reading, const char* name, int32_t length)
{
    TovaLocked<const char, TString> skipped(reading.fSkipping);
    return TString_Length(reading.fSkipping) == length && memcmp(skipped.get(), name, size_t(length)) == 0;
}

int32_t OpenTag(TXMLContentHandler* handler, const char*, int32_t, const char*, int32_t, const char* name,
                int32_t length, TXMLAttributes*)
{
    Reading& reading = Of(handler);
    if (reading.fSkipping) {
        tovaDebugPrintfPeer("skip open tag: %.*s\n", length, name);
        return TOVA_SAX_OK;
    }
    const int32_t token = TDDFTree_ElementId(name, length);
    if (token < 0) {
        tovaDebugPrintfPeer("unknown open tag: %.*s\n", length, name);
        reading.fSkipping = String_NewSS(name, length);
        if (reading.fSkipping)
            return TOVA_SAX_OK;
    } else if (const tova_pix element = TDDFTree_NewElement(reading.fTree, reading.fCurrent, &kDDFElements[token])) {
        reading.fCurrent = element;
        return TOVA_SAX_OK;
    }
    reading.fNoMemory = true;
    return TOVA_SAX_NOMEM;
}

int32_t Characters(TXMLContentHandler* handler, const char* text, int32_t start, int32_t length)
{
    Reading& reading = Of(handler);
    if (reading.fSkipping) {
        tovaDebugPrintfPeer("skip chracters: %.*s\n", length, text + start);
        return TOVA_SAX_OK;
    }
    if (TDDFTree_AppendText(reading.fTree, reading.fCurrent, text + start, length))
        return TOVA_SAX_OK;
    reading.fNoMemory = true;
    return TOVA_SAX_NOMEM;
}

// The number of a record about to be dropped, 0 when it has none from 1 to 10.
int32_t DroppedNumber(TDDFTree* tree, tova_pix record)
{
    int32_t number = 0;
    return ReadChildNumber(tree, record, TOVA_PDEELEM_NUMBER, &number) && number >= 1 &&
                   number <= TOVA_DDEXT_NUMBER_MAXVALUE
               ? number
               : 0;
}

int32_t CloseTag(TXMLContentHandler* handler, const char*, int32_t, const char*, int32_t, const char* name,
                 int32_t length)
{
    Reading& reading = Of(handler);
    TDDFTree* tree = reading.fTree;
    if (reading.fSkipping) {
        if (IsSkipped(reading, name, length)) {
            tova_std_vhandle_free(reading.fSkipping);
            reading.fSkipping = tova_vhandle_nil;
        } else {
            tovaDebugPrintfPeer("skip close tag: %.*s\n", length, name);
        }
        return TOVA_SAX_OK;
    }
    const int32_t token = TDDFTree_ElementId(name, length);
    if (token < 0) {
        tovaDebugPrintfPeer("unknown close tag: %.*s\n", length, name);
        return TOVA_SAX_FATAL;
    }
    const tova_pix element = reading.fCurrent;
    const TDDFItem current = TDDFTree_ReadItem(tree, element);
    if (current.fKind != TOVA_DDEXT_ITEM_ELEMENT)
        return TOVA_SAX_FATAL;
    const tova_pix parent = TTree_Parent(&tree->fTree, element);
    // A broken value costs only its element, whatever the tag closes.
    if (BreaksValueRule(tree, element, current.fElement)) {
        reading.fCurrent = parent;
        TDDFTree_RemoveElement(tree, element);
        return TOVA_SAX_OK;
    }
    if (current.fElement != token)
        return TOVA_SAX_FATAL;
    const RecordList* list = ListOfRecord(token);
    if (!HasRequiredChildren(tree, element, token)) {
        if (!list)
            return TOVA_SAX_FATAL;
        if (const int32_t number = DroppedNumber(tree, element)) {
            const char byte = char(number);
            if (!TString_AppendSS(tree->fDropped[list->fList], &byte, 1)) {
                reading.fNoMemory = true;
                return TOVA_SAX_FATAL;
            }
        }
        reading.fCurrent = parent;
        TDDFTree_RemoveElement(tree, element);
        return TOVA_SAX_OK;
    }
    reading.fCurrent = parent;
    if (!list && FollowsSameElement(tree, element, token))
        TDDFTree_RemoveElement(tree, element);
    return TOVA_SAX_OK;
}

int32_t RunXMLReader(Reading* reading, const char* text, int32_t length)
{
    TXMLContentHandlerProcs procs;
    XMLContentHandler_Initialize(&procs);
    procs.fStartElement = OpenTag;
    procs.fEndElement = CloseTag;
    procs.fCharacters = Characters;
    TXMLContentHandler content;
    TXMLContentHandler_Init(&content, &procs, reading);
    const int32_t result = TextXMLReader_ParseText(&content, text, length, INT32_MAX);
    String_Release(&reading->fSkipping);
    return result;
}

bool SchemeIs(const TURLRange& scheme, const char* name)
{
    return tova_ss_istreq_ss(scheme.fText, scheme.fLength, name, int32_t(strlen(name)));
}

bool ObjectURIAllowed(TString uri, tova_bool allow_ext)
{
    TovaLocked<const char, TString> text(uri);
    TURLStringParts parts;
    URLString_Parse(text.get(), TString_Length(uri), &parts);
    const TURLRange& scheme = parts.fPart[TOVA_URLPART_SCHEME];
    if (scheme.fLength == 0 || parts.fPart[TOVA_URLPART_PATH].fLength == 0)
        return false;
    return SchemeIs(scheme, "http:") || SchemeIs(scheme, "https:") || (allow_ext && SchemeIs(scheme, "ext:"));
}

bool ChecksumHolds(const TDDFRecord& record)
{
    if (record.fSize == -1 || record.fChecksum == -1)
        return true;
    TovaLocked<const char, TString> name(record.fName);
    TovaLocked<const char, TString> uri(record.fObjectURI);
    return TDDF_Checksum(name.get(), TString_Length(record.fName), uri.get(), TString_Length(record.fObjectURI),
                         record.fSize) == record.fChecksum;
}

// The record element's number, when its required numbers read.
bool ReadRecordNumber(TDDFTree* tree, tova_pix record, int32_t token, int32_t* out_number)
{
    int32_t number = 0, field = 0;
    if (!ReadChildNumber(tree, record, TOVA_PDEELEM_NUMBER, &number))
        return false;
    if (token == TOVA_PDEELEM_BOOKMARK || token == TOVA_PDEELEM_MARK) {
        if (!ReadChildNumber(tree, record, TOVA_PDEELEM_PAGE, &field))
            return false;
        if (token == TOVA_PDEELEM_MARK &&
            (!ReadChildNumber(tree, record, TOVA_PDEELEM_X, &field) ||
             !ReadChildNumber(tree, record, TOVA_PDEELEM_Y, &field)))
            return false;
    }
    *out_number = number;
    return true;
}

tova_pix NewTextElement(TDDFTree* tree, tova_pix parent, int32_t token, const char* text, int32_t length)
{
    const tova_pix element = TDDFTree_NewElement(tree, parent, &kDDFElements[token]);
    if (!element || length == 0 || TDDFTree_AppendText(tree, element, text, length))
        return element;
    TDDFTree_RemoveElement(tree, element);
    return tova_pix_nil;
}

// The record's number child replaced by one of the new number, in its place.
bool SetRecordNumber(TDDFTree* tree, tova_pix record, int32_t number)
{
    const tova_pix old = TDDFTree_FindChildElement(tree, record, TOVA_PDEELEM_NUMBER);
    char digits[12];
    const tova_pix made = NewTextElement(tree, record, TOVA_PDEELEM_NUMBER, digits, tova_format_int(digits, number));
    if (!made)
        return false;
    TTree_Unchain(&tree->fTree, made);
    TTree_ChainChildBefore(&tree->fTree, record, old, made);
    TDDFTree_RemoveElement(tree, old);
    return true;
}

// The list numbered 1 to n without gaps: unreadable and repeated records
// dropped, the records above each dropped number moved down, and those
// above a gap left over removed.
int32_t Renumber(TDDFTree* tree, tova_pix media, const RecordList& kind)
{
    const tova_pix list = TDDFTree_FindChildElement(tree, media, kind.fListElement);
    if (!list)
        return TOVA_E_OK;
    constexpr int32_t kSlots = TOVA_DDEXT_NUMBER_MAXVALUE + 1;
    tova_pix read[kSlots] = {};  // by number as read
    for (tova_pix pix = TTree_FirstChild(&tree->fTree, list); pix;) {
        const tova_pix next = TTree_Next(&tree->fTree, pix);
        int32_t number = 0;
        if (TDDFTree_IsElement(tree, pix, kind.fRecordElement)) {
            if (!ReadRecordNumber(tree, pix, kind.fRecordElement, &number) || number < 1 ||
                number > TOVA_DDEXT_NUMBER_MAXVALUE || read[number])
                TDDFTree_RemoveElement(tree, pix);
            else
                read[number] = pix;
        }
        pix = next;
    }
    tova_pix slot[kSlots];
    memcpy(slot, read, sizeof slot);
    const TString dropped = tree->fDropped[kind.fList];
    const int32_t count = TString_Length(dropped);
    for (int32_t i = 0; i < count; ++i) {
        int32_t free_slot = 0;
        {
            TovaLocked<const char, TString> numbers(dropped);
            free_slot = numbers.get()[i];
        }
        if (slot[free_slot])
            continue;
        for (int32_t n = free_slot + 1; n < kSlots; ++n) {
            slot[n - 1] = slot[n];
            slot[n] = tova_pix_nil;
        }
    }
    int32_t gap = 1;
    while (gap < kSlots && slot[gap])
        ++gap;
    for (int32_t n = 1; n < kSlots; ++n) {
        if (!slot[n])
            continue;
        if (n > gap)
            TDDFTree_RemoveElement(tree, slot[n]);
        else if (slot[n] != read[n] && !SetRecordNumber(tree, slot[n], n))
            return TOVA_E_NOMEM;
    }
    return TOVA_E_OK;
}

void ClearTree(TDDFTree* tree)
{
    const tova_pix root = TTree_Root(&tree->fTree);
    while (const tova_pix child = TTree_FirstChild(&tree->fTree, root))
        TDDFTree_RemoveElement(tree, child);
    tree->fDroppedMarks = 0;
    tree->fDroppedBookmarks = 0;
    for (TString dropped : tree->fDropped)
        (void)TString_Delete(dropped, 0, TString_Length(dropped));
}

// ---- Records ----

// A copy of the element's value, nil when there is no element; false when
// memory runs out.
bool CopyText(TDDFTree* tree, tova_pix element, TString* out_text)
{
    *out_text = tova_vhandle_nil;
    if (!element)
        return true;
    *out_text = TDDFTree_ElementText(tree, element);
    return *out_text != tova_vhandle_nil;
}

int32_t ReadBookmark(TDDFTree* tree, tova_pix pix, TDDFBookmark* out)
{
    *out = TDDFBookmark{};
    if (!ReadChildNumber(tree, pix, TOVA_PDEELEM_NUMBER, &out->fNumber) ||
        !ReadChildNumber(tree, pix, TOVA_PDEELEM_PAGE, &out->fPage))
        return TOVA_E_NOTFOUND;
    if (!ReadChildNumber(tree, pix, TOVA_PDEELEM_X, &out->fX))
        out->fX = 0;
    if (!ReadChildNumber(tree, pix, TOVA_PDEELEM_Y, &out->fY))
        out->fY = 0;
    if (!ReadChildNumber(tree, pix, TOVA_PDEELEM_RATE, &out->fRate))
        out->fRate = 100;
    if (!ReadChildNumber(tree, pix, TOVA_PDEELEM_ROTATION, &out->fRotation) ||
        (out->fRotation != 0 && out->fRotation != 90 && out->fRotation != 180 && out->fRotation != 270))
        out->fRotation = 0;
    const int32_t origin = MatchValue(tree, TDDFTree_FindChildElement(tree, pix, TOVA_PDEELEM_ORIGIN), kOrigins,
                                      int32_t(sizeof kOrigins / sizeof kOrigins[0]));
    out->fOrigin = origin >= 0 ? origin : TOVA_DDF_ORIGIN_LEFTTOP;
    return TOVA_E_OK;
}

tova_pix ListOf(TDDFTree* tree, int32_t list_element)
{
    return TDDFTree_FindChildElement(tree, TDDFTree_FindMediaElement(tree), list_element);
}

int32_t HighestNumber(TDDFTree* tree, int32_t list_element, int32_t record_element)
{
    int32_t highest = 0;
    const tova_pix list = ListOf(tree, list_element);
    for (tova_pix pix = list ? TTree_FirstChild(&tree->fTree, list) : tova_pix_nil; pix;
         pix = TTree_Next(&tree->fTree, pix)) {
        int32_t number = 0;
        if (TDDFTree_IsElement(tree, pix, record_element) &&
            ReadChildNumber(tree, pix, TOVA_PDEELEM_NUMBER, &number) && number <= TOVA_DDEXT_NUMBER_MAXVALUE &&
            number > highest)
            highest = number;
    }
    return highest;
}

tova_pix FindRecord(TDDFTree* tree, int32_t list_element, int32_t record_element, int32_t number)
{
    const tova_pix list = ListOf(tree, list_element);
    for (tova_pix pix = list ? TTree_FirstChild(&tree->fTree, list) : tova_pix_nil; pix;
         pix = TTree_Next(&tree->fTree, pix)) {
        int32_t read = 0;
        if (TDDFTree_IsElement(tree, pix, record_element) &&
            ReadChildNumber(tree, pix, TOVA_PDEELEM_NUMBER, &read) && read == number)
            return pix;
    }
    return tova_pix_nil;
}

tova_pix ListElement(TDDFTree* tree, int32_t list_element)
{
    const tova_pix media = TDDFTree_MediaElement(tree);
    if (!media)
        return tova_pix_nil;
    const tova_pix list = TDDFTree_FindChildElement(tree, media, list_element);
    return list ? list : TDDFTree_NewElement(tree, media, &kDDFElements[list_element]);
}

int32_t AddRecord(TDDFTree* tree, int32_t list_element, int32_t record_element, const TDDFParam* record,
                  bool with_type, tova_pix* out_element)
{
    *out_element = tova_pix_nil;
    const tova_pix list = ListElement(tree, list_element);
    const tova_pix element = list ? TDDFTree_NewElement(tree, list, &kDDFElements[record_element]) : tova_pix_nil;
    if (!element)
        return TOVA_E_NOMEM;
    struct Field {
        int32_t fToken;
        const char* fText;
        int32_t fLength;
    };
    const Field fields[] = {{TOVA_PDEELEM_PARAMNAME, record->fParamName, record->fParamNameLength},
                            {TOVA_PDEELEM_VALUE, record->fValue, record->fValueLength},
                            {TOVA_PDEELEM_VALUETYPE, with_type ? record->fValueType : nullptr,
                             record->fValueTypeLength}};
    int32_t result = TDDFTree_AddNumberElement(tree, element, TOVA_PDEELEM_NUMBER, record->fNumber);
    for (const Field& field : fields)
        if (result == TOVA_E_OK && field.fText)
            result = TDDFTree_AddTextElement(tree, element, field.fToken, field.fText, field.fLength);
    if (result != TOVA_E_OK) {
        TDDFTree_RemoveElement(tree, element);
        return result;
    }
    *out_element = element;
    return TOVA_E_OK;
}

}  // namespace

void TDDFRecord_Tidy(TDDFRecord* self)
{
    for (TString* text : {&self->fName, &self->fObjectURI, &self->fType, &self->fLastModified, &self->fETag,
                          &self->fDate, &self->fResponseMIMEType, &self->fIfUnmodifiedSince})
        String_Release(text);
}

void TDDFBookmark_Tidy(TDDFBookmark* self) { String_Release(&self->fTitle); }

int32_t TDDFTree_ReadDescriptor(TDDFTree* self, const char* text, int32_t length, tova_bool allow_ext)
{
    ClearTree(self);
    Reading reading{self, TTree_Root(&self->fTree), tova_vhandle_nil, false};
    const int32_t parsed = RunXMLReader(&reading, text, length);
    if (reading.fNoMemory || parsed == TOVA_XMLREADER_NOMEM)
        return TOVA_E_NOMEM;
    if (parsed == TOVA_XMLREADER_MORE)
        return -2;
    if (parsed != 0 && parsed != TOVA_XMLREADER_DONE)
        return -1;

    TDDFRecord record;
    const int32_t extracted = TDDFTree_ExtractRecord(self, &record);
    if (extracted == TOVA_E_NOMEM)
        return TOVA_E_NOMEM;
    if (extracted != TOVA_E_OK)
        return -1;
    const bool valid = ChecksumHolds(record) && ObjectURIAllowed(record.fObjectURI, allow_ext);
    TDDFRecord_Tidy(&record);
    if (!valid)
        return -1;

    const tova_pix media = TDDFTree_FindMediaElement(self);
    const tova_pix extension = TDDFTree_FindChildElement(self, media, TOVA_PDEELEM_EXTENSION);
    const tova_pix last_modified = TDDFTree_FindChildElement(self, extension, TOVA_PDEELEM_LASTMODIFIED);
    if (last_modified && ValueLength(self, last_modified) == 0)
        TDDFTree_RemoveElement(self, last_modified);
    for (const RecordList& list : kRecordLists)
        if (Renumber(self, media, list) != TOVA_E_OK)
            return TOVA_E_NOMEM;
    return TOVA_E_OK;
}

int32_t TDDFTree_ExtractRecord(TDDFTree* self, TDDFRecord* out_record)
{
    TDDFRecord& r = *out_record;
    r = TDDFRecord{};
    const tova_pix media = TDDFTree_FindMediaElement(self);
    if (!media)
        return -1;
    const auto child = [&](tova_pix parent, int32_t token) { return TDDFTree_FindChildElement(self, parent, token); };
    const tova_pix extension = child(media, TOVA_PDEELEM_EXTENSION);
    const tova_pix offset = child(extension, TOVA_PDEELEM_OFFSET);
    if (!child(media, TOVA_PDEELEM_NAME) || !child(media, TOVA_PDEELEM_OBJECTURI) ||
        !child(media, TOVA_PDEELEM_TYPE) || !ReadNumber(self, child(media, TOVA_PDEELEM_SIZE), &r.fSize) ||
        !ReadNumber(self, child(extension, TOVA_PDEELEM_CHECKSUM), &r.fChecksum))
        return TOVA_E_NOTFOUND;
    if (offset && !ReadNumber(self, offset, &r.fOffset))
        return -1;
    if (!ReadNumber(self, child(extension, TOVA_PDEELEM_LASTPAGE), &r.fLastPage))
        r.fLastPage = 1;
    static const char* const kBooleans[] = {"false", "true"};
    r.fComplete = MatchValue(self, child(extension, TOVA_PDEELEM_COMPLETE), kBooleans, 2) != 0;
    const struct {
        TString* fOut;
        tova_pix fElement;
    } texts[] = {
        {&r.fName, child(media, TOVA_PDEELEM_NAME)},
        {&r.fObjectURI, child(media, TOVA_PDEELEM_OBJECTURI)},
        {&r.fType, child(media, TOVA_PDEELEM_TYPE)},
        {&r.fLastModified, child(extension, TOVA_PDEELEM_LASTMODIFIED)},
        {&r.fETag, child(extension, TOVA_PDEELEM_ETAG)},
        {&r.fDate, child(extension, TOVA_PDEELEM_DATE)},
        {&r.fResponseMIMEType, child(extension, TOVA_PDEELEM_RESPONSEMIMETYPE)},
        {&r.fIfUnmodifiedSince, child(extension, TOVA_PDEELEM_IF_UNMODIFIED_SINCE)},
    };
    for (const auto& text : texts) {
        if (!CopyText(self, text.fElement, text.fOut)) {
            TDDFRecord_Tidy(&r);
            return TOVA_E_NOMEM;
        }
    }
    return TOVA_E_OK;
}

int32_t TDDFTree_LatestBookmark(TDDFTree* self, TDDFBookmark* out_bookmark)
{
    *out_bookmark = TDDFBookmark{};
    const tova_pix list = ListOf(self, TOVA_PDEELEM_BOOKMARKS);
    tova_pix latest = tova_pix_nil;
    for (tova_pix pix = list ? TTree_FirstChild(&self->fTree, list) : tova_pix_nil; pix;
         pix = TTree_Next(&self->fTree, pix)) {
        TDDFBookmark bookmark;
        if (TDDFTree_IsElement(self, pix, TOVA_PDEELEM_BOOKMARK) && ReadBookmark(self, pix, &bookmark) == TOVA_E_OK &&
            (!latest || bookmark.fNumber > out_bookmark->fNumber)) {
            latest = pix;
            *out_bookmark = bookmark;
        }
    }
    if (!latest)
        return TOVA_E_NOTFOUND;
    if (!CopyText(self, TDDFTree_FindChildElement(self, latest, TOVA_PDEELEM_TITLE), &out_bookmark->fTitle))
        return TOVA_E_NOMEM;
    return TOVA_E_OK;
}

int32_t TDDFTree_HighestParamNumber(TDDFTree* self)
{
    return HighestNumber(self, TOVA_PDEELEM_OBJECTPARAMINFOS, TOVA_PDEELEM_OBJECTPARAMINFO);
}

int32_t TDDFTree_HighestXHeaderNumber(TDDFTree* self)
{
    return HighestNumber(self, TOVA_PDEELEM_XHEADERS, TOVA_PDEELEM_XHEADER);
}

tova_pix TDDFTree_FindParamRecord(TDDFTree* self, int32_t number)
{
    return FindRecord(self, TOVA_PDEELEM_OBJECTPARAMINFOS, TOVA_PDEELEM_OBJECTPARAMINFO, number);
}

tova_pix TDDFTree_FindXHeaderRecord(TDDFTree* self, int32_t number)
{
    return FindRecord(self, TOVA_PDEELEM_XHEADERS, TOVA_PDEELEM_XHEADER, number);
}

int32_t TDDFTree_AddTextElement(TDDFTree* self, tova_pix parent, int32_t element, const char* text, int32_t length)
{
    if (element < 0 || element >= TOVA_PDEELEM_COUNT || length < 0 || (length > 0 && !text) ||
        BreaksValueRuleBytes(element, text, length))
        return TOVA_E_INVAL;
    return NewTextElement(self, parent, element, text, length) ? TOVA_E_OK : TOVA_E_NOMEM;
}

int32_t TDDFTree_AddNumberElement(TDDFTree* self, tova_pix parent, int32_t element, int32_t value)
{
    switch (element) {
    case TOVA_PDEELEM_SIZE:
    case TOVA_PDEELEM_CHECKSUM:
    case TOVA_PDEELEM_OFFSET:
        if (value < 0)
            return TOVA_E_INVAL;
        break;
    case TOVA_PDEELEM_LASTPAGE:
    case TOVA_PDEELEM_NUMBER:
    case TOVA_PDEELEM_PAGE:
    case TOVA_PDEELEM_RATE:
    case TOVA_PDEELEM_CLASS:
        if (value < 1)
            return TOVA_E_INVAL;
        break;
    case TOVA_PDEELEM_ROTATION:
        if (value != 0 && value != 90 && value != 180 && value != 270)
            return TOVA_E_INVAL;
        break;
    default: break;
    }
    char digits[12];
    return TDDFTree_AddTextElement(self, parent, element, digits, tova_format_int(digits, value));
}

tova_pix TDDFTree_ParamList(TDDFTree* self) { return ListElement(self, TOVA_PDEELEM_OBJECTPARAMINFOS); }

tova_pix TDDFTree_XHeaderList(TDDFTree* self) { return ListElement(self, TOVA_PDEELEM_XHEADERS); }

int32_t TDDFTree_AddParamRecord(TDDFTree* self, const TDDFParam* record, tova_pix* out_element)
{
    return AddRecord(self, TOVA_PDEELEM_OBJECTPARAMINFOS, TOVA_PDEELEM_OBJECTPARAMINFO, record, true, out_element);
}

int32_t TDDFTree_AddXHeaderRecord(TDDFTree* self, const TDDFParam* record, tova_pix* out_element)
{
    return AddRecord(self, TOVA_PDEELEM_XHEADERS, TOVA_PDEELEM_XHEADER, record, false, out_element);
}
