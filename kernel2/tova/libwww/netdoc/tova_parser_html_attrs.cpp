// The attribute collector of the HTML parsers and the media wrapper page.
#include "tova/libtova/memory/tova_memory.h"
#include "tova/libtova/util/tova_www_util.h"
#include "tova/libwww/netdoc/tova_parser_html.h"

#include "kernel/generation.h"

namespace tova2 {

namespace {

// Collects the attributes of one element while an HTML parser reads its tag, and builds the markup
// page a media wrapper parses in place of its content. Scan splits the tag text and passes each
// accepted name to Add, which rejects known names already marked in a bit set; ToList then turns
// the entries into an outline list, and Clear readies the collector for reuse. Init must come
// first. The wrapper's begin step writes a small page around the content's address, and its resume
// step feeds that text to the ordinary HTML parser until it is used up.
bool Seen(const TAttrCollector* c, int32_t token) { return (c->fSeen[token >> 5] >> (token & 31)) & 1u; }
void Mark(TAttrCollector* c, int32_t token, bool on)
{
    if (on)
        c->fSeen[token >> 5] |= 1u << (token & 31);
    else
        c->fSeen[token >> 5] &= ~(1u << (token & 31));
}

// Makes room for one more entry by doubling, so the room goes 0, 8, 16, 32. When memory runs out
// the old array stays in place and the collector is still usable.
bool Grow(TAttrCollector* c)
{
    if (c->fCount < c->fRoom)
        return true;
    const int32_t room = c->fRoom ? c->fRoom * 2 : 8;
    auto* entries = static_cast<TAttrCollectorEntry*>(
        tova_std_memory_alloc(size_t(room) * sizeof(TAttrCollectorEntry)));
    if (!entries)
        return false;
    // The entries move as they are and the old array is freed without tidying its names, because
    // the copies now hold whatever those names held.
    for (int32_t i = 0; i < c->fCount; ++i)
        entries[i] = c->fEntries[i];
    if (c->fEntries)
        tova_std_memory_free(c->fEntries);
    c->fEntries = entries;
    c->fRoom = room;
    return true;
}

const TToken* LookUp(const TAttrCollector* c, const char* name, int32_t length)
{
    // A schema with its own lookup replaces the HTML table altogether: a name it does not know is
    // not tried there again.
    if (c->fSchema && c->fSchema->fAttrLookup)
        return c->fSchema->fAttrLookup(nullptr, -1, name, length);
    return HTMLAttributeInfo_Find(name, length);
}

}  // namespace

// Meant for a collector that holds nothing: the old fields are overwritten, so an array still in
// it would be lost, not freed.
void TAttrCollector_Init(TAttrCollector* collector, const void* procs, const TXXMLSchemaEntry* schema,
                         TTextHTMLParser* parser)
{
    *collector = TAttrCollector{};
    collector->fProcs = procs;
    collector->fSchema = schema;
    collector->fParser = parser;
}

// With a name, length_or_token is the name's length; without one it is an HTML token id. Returns
// the index of the new entry, -1 for a repeated known attribute or an unknown token, or
// TOVA_E_NOMEM.
int32_t TAttrCollector_Add(TAttrCollector* collector, const char* name, int32_t length_or_token, const char* value,
                           int32_t value_length)
{
    const TToken* entry = name ? LookUp(collector, name, length_or_token)
                               : HTMLAttributeInfo_Find(nullptr, length_or_token);
    // The first of two equal known attributes wins: of id=x id=y, x stays. Names without a table
    // entry have no bit, so repeats of them are stored as well.
    if (entry && Seen(collector, entry->fID))
        return -1;
    if (!name && !entry)
        return -1;
    if (!Grow(collector))
        return TOVA_E_NOMEM;
    TAttrCollectorEntry* slot = &collector->fEntries[collector->fCount];
    // The name is set up before the bit is marked and the count raised, so a failure here leaves
    // no half-made entry visible.
    const tova_bool ok = entry ? TAttrName_InitKnown(&slot->fName, cTova_LangHTML, entry)
                               : TAttrName_InitText(&slot->fName, cTova_LangAnonymous, name, length_or_token);
    if (!ok)
        return TOVA_E_NOMEM;
    if (entry)
        Mark(collector, entry->fID, true);
    else
        collector->fHasTextNames = tova_true;
    // Only the pointer is kept. The text it points into must stay in place until ToList or the
    // last Find has read it.
    slot->fValue = value;
    slot->fLength = value ? value_length : 0;
    return collector->fCount++;
}

// When name is given, token carries its length. Returns the entry's index, -1 when the bit set
// already rules the token out, or -2 when the walk finds nothing.
int32_t TAttrCollector_Find(TAttrCollector* collector, const char* name, int32_t token, const char** out_value,
                            int32_t* out_length)
{
    // The range test must come before Seen, which uses token >> 5 as an index: 1023 gives word 31,
    // the last one allowed.
    if (!name && (token < 0 || token >= 1024 || !Seen(collector, token)))
        return -1;
    for (int32_t i = 0; i < collector->fCount; ++i) {
        TAttrCollectorEntry* e = &collector->fEntries[i];
        // RemoveAt leaves unset names behind, which must not match.
        if (!TAttrName_IsSet(&e->fName))
            continue;
        const TToken* entry = TAttrName_Entry(&e->fName);
        bool match;
        if (!name) {
            match = entry && entry->fID == token;
        } else {
            match = TAttrName_Matches(&e->fName, name, token, -1, cTova_LangHTML) != 0;
        }
        if (match) {
            if (out_value)
                *out_value = e->fValue;
            if (out_length)
                *out_length = e->fLength;
            return i;
        }
    }
    return -2;
}

// Empties the entry but keeps its slot, so the indexes Add gave for other entries stay right. The
// same attribute can then be added again, at the end.
void TAttrCollector_RemoveAt(TAttrCollector* collector, int32_t index)
{
    if (index < 0 || index >= collector->fCount)
        return;
    TAttrCollectorEntry* e = &collector->fEntries[index];
    // The token id is read from the name, so the bit has to be cleared before the name is tidied.
    if (const TToken* entry = TAttrName_Entry(&e->fName))
        Mark(collector, entry->fID, false);
    TAttrName_Tidy(&e->fName);
    e->fName = TAttrName{};
}

// Returns false only when memory runs out. A repeated attribute makes Add return -1, which is
// passed over here.
tova_bool TAttrCollector_Scan(TAttrCollector* collector, const TElementInfo* element, const char* text,
                              int32_t length, int32_t)
{
    if (!text || length <= 0)
        return tova_true;
    const int32_t id = element->fToken.fID;
    // These elements keep names that no table knows, stored as text names; for other elements such
    // names are dropped.
    const bool keeps_unknown =
        id == TOVA_TOKEN_HTEL_applet || id == TOVA_TOKEN_HTEL_embed || id == TOVA_TOKEN_HTEL_object;
    const bool namespaces = collector->fParser && (collector->fParser->fFlag & TOVA_HTML_PARSER_FLAG_NAMESPACES);
    TWWWAttrScan scan;
    WWWUtil_AttrScanBegin(text, length, &scan);
    while (WWWUtil_AttrScanNext(&scan)) {
        if (scan.fNameLength <= 0)
            continue;
        if (namespaces) {
            // Declarations are no attributes; a prefixed name is looked up
            // by its local part, which this kernel's languages share.
            if ((scan.fNameLength == 5 && tova_ss_equal_ss(scan.fName, 5, "xmlns", 5)) ||
                (scan.fNameLength > 6 && tova_ss_equal_ss(scan.fName, 6, "xmlns:", 6)))
                continue;
            // Cuts at the first colon only: v:shape, length 7, becomes shape, length 5, and a:b:c
            // becomes b:c.
            for (int32_t i = 0; i < scan.fNameLength; ++i)
                if (scan.fName[i] == ':') {
                    scan.fName += i + 1;
                    scan.fNameLength -= i + 1;
                    break;
                }
        }
        if (!keeps_unknown && !LookUp(collector, scan.fName, scan.fNameLength))
            continue;
        if (TAttrCollector_Add(collector, scan.fName, scan.fNameLength, scan.fValue, scan.fValueLength) ==
            TOVA_E_NOMEM)
            return tova_false;
    }
    return tova_true;
}

// No attributes is a success with a nil list, so callers must judge failure by the return value
// and not by the list.
tova_bool TAttrCollector_ToList(TAttrCollector* collector, TPageOutline* outline, tova_pix* out_list)
{
    *out_list = tova_pix_nil;
    // Removed entries are left out of the count, so the list is made for exactly the names set
    // below.
    int32_t n = 0;
    for (int32_t i = 0; i < collector->fCount; ++i)
        if (TAttrName_IsSet(&collector->fEntries[i].fName))
            ++n;
    if (n == 0)
        return tova_true;
    const tova_pix list = TAttrList_New(outline, n);
    if (!list)
        return tova_false;
    for (int32_t i = 0; i < collector->fCount; ++i) {
        const TAttrCollectorEntry* e = &collector->fEntries[i];
        if (!TAttrName_IsSet(&e->fName))
            continue;
        if (!TAttrList_SetAt(list, outline, &e->fName, e->fValue, e->fLength, tova_false, -1)) {
            // The half-filled list is released and out_list stays nil.
            TAttrList_Tidy(outline, list);
            return tova_false;
        }
    }
    *out_list = list;
    return tova_true;
}

// With keep_array the next element reuses the allocation. The last call must pass false, or the
// array is never freed. The schema and parser set by Init remain.
void TAttrCollector_Clear(TAttrCollector* collector, tova_bool keep_array)
{
    for (int32_t i = 0; i < collector->fCount; ++i)
        TAttrName_Tidy(&collector->fEntries[i].fName);
    collector->fCount = 0;
    collector->fHasTextNames = tova_false;
    for (uint32_t& word : collector->fSeen)
        word = 0;
    if (!keep_array && collector->fEntries) {
        tova_std_memory_free(collector->fEntries);
        collector->fEntries = nullptr;
        collector->fRoom = 0;
    }
}

// ---- Media wrapper ---------------------------------------------------------------------

namespace {

// The address with every apostrophe written as "%27", so it cannot end the attribute.
bool AppendURL(TString text, TStringEditor* editor, const char* url, int32_t length)
{
    // For example, a'b goes in as a%27b, three characters becoming five.
    for (int32_t i = 0; i < length; ++i) {
        const bool ok = url[i] == '\'' ? TStringEditor_InsertSS(text, editor, "%27", 3) != 0
                                       : TStringEditor_InsertChar(text, editor, uint8_t(url[i])) != 0;
        if (!ok)
            return false;
    }
    return true;
}

bool AppendCS(TString string, TStringEditor* editor, const char* text)
{
    return TStringEditor_InsertCS(string, editor, text) != 0;
}

// Parses the next stretch of the wrapper text. If 80 of 120 characters are consumed, it asks to be
// called again and then goes on with the last 40.
int32_t WrapperStep(TTextHTMLParser* self)
{
    if (!self->fWrapperText)
        return TOVA_HTML_CONTINUE_FAIL;
    const int32_t total = TString_Length(self->fWrapperText);
    // The pointer is good only while the string is locked, so it is fetched anew on each step and
    // only the offset is kept.
    const char* text = static_cast<const char*>(tova_std_vhandle_lock(self->fWrapperText));
    const int32_t consumed = TTextHTMLParser_Step(self, text + self->fWrapperParsed, total - self->fWrapperParsed,
                                                  tova_true);
    tova_std_vhandle_unlock(self->fWrapperText);
    if (consumed < 0)
        return TOVA_HTML_CONTINUE_FAIL;
    self->fWrapperParsed += consumed;
    if (self->fWrapperParsed < total)
        return TOVA_HTML_CONTINUE_MORE;
    TTextHTMLParser_EndDocument(self);
    return TOVA_HTML_CONTINUE_DONE;
}

void WrapperTidy(TTextHTMLParser* self) { TTextHTMLParser_Reset(self); }

bool IsImageType(const char* mime)
{
    // Only the first six characters count, so image/png is compared as image/. A shorter type
    // passes its own length, so nothing past its end is read.
    return mime && tova_ss_iequal_ss(mime, tova_strlen(mime) < 6 ? tova_strlen(mime) : 6, "image/", 6);
}

}  // namespace

// The caller owns the returned string. Any failed insertion ends the chain, and the string is
// freed after its editor is closed.
TString MediaWrapperParser_MakeText(tova_bool image, const char* mime, int32_t mime_length, const char* url,
                                    int32_t url_length)
{
    TString text = String_NewSS(nullptr, 0);
    if (!text)
        return tova_vhandle_nil;
    TStringEditor editor;
    TStringEditor_Open(text, &editor);
    bool ok;
    if (image) {
        ok = AppendCS(text, &editor, "<img src='") && AppendURL(text, &editor, url, url_length) && AppendCS(text, &editor, "'>");
    } else {
        ok = AppendCS(text, &editor, "<body scroll=no marginwidth=0 marginheight=0><object width=100% height=100% type='") &&
             TStringEditor_InsertSS(text, &editor, mime, mime_length) && AppendCS(text, &editor, "' data='") &&
             AppendURL(text, &editor, url, url_length) && AppendCS(text, &editor, "'></object>");
    }
    TStringEditor_Close(text, &editor);
    if (!ok) {
        tova_std_vhandle_free(text);
        return tova_vhandle_nil;
    }
    return text;
}

tova_bool MediaWrapperParser_Begin(TTextHTMLParser* self, const TTextHTMLParserClass* cls, TNetworkDocument* doc,
                                   TContent* content, tova_bool restart)
{
    if (!TTextHTMLParser_Begin(self, cls, doc, content, restart))
        return tova_false;
    const char* mime =
        content ? MIMEInfo_IDToCS(TContentSpec_MIMEInfo(content->fSpec), TContent_ContentType(content)) : "";
    const bool image = IsImageType(mime);
    // The page shows the content by its address, the URL of its load.
    const TFixedString address = content ? TContent_URL(content) : tova_handle_nil;
    // The address stays locked until the text is made, since MakeText reads the characters
    // straight from the block. Without content, both type and address are empty and the object
    // form is used.
    const auto* url = address ? static_cast<const TFixedStringBlock*>(tova_std_handle_lock(address)) : nullptr;
    self->fWrapperText =
        MediaWrapperParser_MakeText(image, mime, tova_strlen(mime), url ? url->fText : "", url ? url->fLength : 0);
    if (address)
        tova_std_handle_unlock(address);
    if (!self->fWrapperText) {
        WrapperTidy(self);
        return tova_false;
    }
    const THTMLPane* pane = doc->fPane;
    // The content is aborted only if the class asks for it with bit 0x1, the pane does not load
    // this kind, and the kernel generation does not keep it.
    if ((cls->fWrapperWord & 0x1) && content && !(image ? pane->fLoadImages : pane->fLoadObjects) &&
        !Kernel_Generation().fParserKeepsContent)
        TContent_Abort(content);
    return tova_true;
}

void MediaWrapperParser_SetupClass(TTextHTMLParserClass* cls)
{
    // The base setup has to run first, or it would overwrite the procs set below. With
    // fWrapperWord at 0, Begin never aborts the content until a class sets the bit.
    TextHTMLParser_SetupClass(cls);
    cls->fBegin = MediaWrapperParser_Begin;
    cls->fResume = WrapperStep;
    cls->fReset = WrapperTidy;
    cls->fMakeElement = nullptr;
    cls->fWrapperWord = 0;
}

}  // namespace tova2
