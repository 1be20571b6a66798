// The binary XML reader: the WBXML tokenizer's tokens dispatched as the XML
// reader's events, names and values asked of the token resolver and
// converted into the output character set.
#include "tova/libxml/wbxml/tova_wbxmlreader.h"

#include "tova/libtova/i18n/tova_charset_transcode.h"
#include "tova/libtova/memory/tova_memory.h"

namespace tova2 {

namespace {

// Appended to cTova_EngineProperties to form the full property name; IsResolverProperty compares
// against both parts, so a change here changes what owners must pass.
constexpr char kResolverProperty[] = "wbxml-resolver";
// Bytes available for one converted character in AppendEntity; a conversion needing more is
// reported as a bad entity, so it cannot overrun the stack array.
constexpr int32_t kEntityRoom = 24;

// XML reader error numbers the dispatch reports.
enum : int32_t {
    // Passed as the error number of a TOVA_XMLERR_RULE report. Handlers may see these values, so
    // renumbering them is visible outside.
    kErrorBadIndex = 39,
    kErrorBadAttribute = 41,
    kErrorNoElement = 42,
    kErrorBadToken = 43,
    kErrorBadEntity = 67,
    kErrorNoPublicID = 75,
};

// The cast relies on the XML reader base being the first member of TBinaryXMLReader. The class
// procs below receive the base pointer and come back through here.
TBinaryXMLReader* Self(TXMLReader* reader) { return reinterpret_cast<TBinaryXMLReader*>(reader); }

// ---- Buffers ---------------------------------------------------------------------------

tova_bool Reserve(TWBXMLBuffer* buffer, int32_t more)
{
    // Written as a subtraction so the test itself cannot overflow. It also bounds the doubling
    // below: from 64 the capacity reaches at most 0x40000000, which still fits an int32_t.
    if (more > 0x3FFFFFFF - buffer->fLength)
        return tova_false;
    const int32_t needed = buffer->fLength + more;
    if (needed <= buffer->fCapacity)
        return tova_true;
    int32_t capacity = buffer->fCapacity > 0 ? buffer->fCapacity : 64;
    // With a capacity of 64 and 150 bytes needed this goes 64, 128, 256. Doubling keeps many small
    // appends from reallocating each time.
    while (capacity < needed)
        capacity *= 2;
    // The result goes to a separate pointer because a failed realloc leaves the old block alive;
    // the buffer then still owns it and FreeBuffer can release it. On success the block may have
    // moved, so callers keep offsets into a buffer, not pointers.
    char* grown = static_cast<char*>(tova_std_memory_realloc(buffer->fBytes, capacity));
    if (grown == nullptr)
        return tova_false;
    buffer->fBytes = grown;
    buffer->fCapacity = capacity;
    return tova_true;
}

// Empty text succeeds without touching the buffer, so fBytes can still be null after a successful
// call on a fresh buffer. `text` must not point into the same buffer, since Reserve may move it.
tova_bool Append(TWBXMLBuffer* buffer, const char* text, int32_t length)
{
    if (length <= 0)
        return tova_true;
    if (!Reserve(buffer, length))
        return tova_false;
    tova_mem_copy(buffer->fBytes + buffer->fLength, text, length);
    buffer->fLength += length;
    return tova_true;
}

// Resets the struct to zeros as well, so a second call frees only a null pointer and the buffer
// can be filled again.
void FreeBuffer(TWBXMLBuffer* buffer)
{
    tova_std_memory_free(buffer->fBytes);
    *buffer = TWBXMLBuffer{};
}

// Appends text of `from` converted into the output set; false out of memory.
tova_bool AppendConverted(TBinaryXMLReader* self, TWBXMLBuffer* buffer, const char* text, int32_t length, int32_t from)
{
    const int32_t to = self->fOutCharSet;
    if (length <= 0)
        return tova_true;
    // An unknown set on either side, or equal sets, means there is nothing to convert, and the
    // bytes are copied unchanged.
    if (from < 0 || to < 0 || from == to)
        return Append(buffer, text, length);
    int32_t used = length;
    // The first call, with a null output, only measures. The second writes into exactly the room
    // reserved. `used` is passed by address, so it is set back to the full length before the
    // second call.
    const int32_t needed = CharSet_TranscodeSS(nullptr, text, &used, to, from);
    if (needed == TOVA_I18N_E_NOMEM)
        return tova_false;
    if (needed < 0)
        return Append(buffer, text, length);  // no route between the sets: the bytes as they are
    if (!Reserve(buffer, needed))
        return tova_false;
    used = length;
    const int32_t written = CharSet_TranscodeSS(buffer->fBytes + buffer->fLength, text, &used, to, from);
    // fLength has not moved yet, so whatever the failed conversion wrote is overwritten by the raw
    // copy. Only lack of memory is an error here.
    if (written < 0)
        return written == TOVA_I18N_E_NOMEM ? tova_false : Append(buffer, text, length);
    buffer->fLength += written;
    return tova_true;
}

// ---- Handler calls ---------------------------------------------------------------------

// A handler's answer as a dispatch result.
int32_t Answer(int32_t handler_result)
{
    // Answers 0 to 2 all let the parse go on, 3 means out of memory, and anything else stops the
    // document as a fatal dispatch.
    switch (handler_result) {
    case 0:
    case 1:
    case 2:
        return TOVA_SINK_TAKEN;
    case 3:
        return TOVA_SINK_NOMEM;
    default:
        return TOVA_WBXML_DISPATCH_FATAL;
    }
}

// Null when no content handler is set. Callers test this result, and then the single proc, before
// each call, so a handler may leave procs out.
const TXMLContentHandlerClass* Content(TBinaryXMLReader* self)
{
    return self->fBase.fContent ? self->fBase.fContent->fClass : nullptr;
}
// Dereferences fContent without a test, so call it only after Content has returned non-null.
void* ContentUser(TBinaryXMLReader* self) { return self->fBase.fContent->fUser; }

// Passes `result` through, so a caller can report and leave in one return statement.
int32_t Report(TBinaryXMLReader* self, int32_t level, int32_t kind, const char* name, int32_t number, int32_t result)
{
    TXMLReader_ReportError(&self->fBase, level, kind, name, number);
    return result;
}
// For broken documents: the number goes to the error report, and the returned result makes
// SinkToken record the failure and BinaryParse mark the reader failed.
int32_t Fatal(TBinaryXMLReader* self, int32_t number)
{
    return Report(self, TOVA_XMLLEVEL_FATAL, TOVA_XMLERR_RULE, nullptr, number, TOVA_WBXML_DISPATCH_FATAL);
}
// Only the report has warning level. The result is the same as Fatal's, so a name or value the
// resolver cannot supply ends the parse too.
int32_t Warning(TBinaryXMLReader* self, const char* constraint)
{
    return Report(self, TOVA_XMLLEVEL_WARNING, TOVA_XMLERR_VC, constraint, 0, TOVA_WBXML_DISPATCH_FATAL);
}

// The resolver's text of a call, appended in the output set.
tova_bool AppendResult(TBinaryXMLReader* self, TWBXMLBuffer* buffer, const char* text, int32_t length, int32_t charset)
{
    // A resolver that leaves the result set at -1 is taken to have answered in the output set, as
    // MakeArg told it in fOutCharSet; the text is then copied without conversion.
    return AppendConverted(self, buffer, text, length, charset < 0 ? self->fOutCharSet : charset);
}

// The caller must pass the returned argument to TWBXMLTokenResolverArg_Tidy once a resolver proc
// has seen it, because the proc may have left owned results in it.
TWBXMLTokenResolverArg MakeArg(TBinaryXMLReader* self, int32_t code, int32_t page)
{
    TWBXMLTokenResolverArg arg;
    TWBXMLTokenResolverArg_Init(&arg);
    arg.fCode = code;
    arg.fPage = page;
    arg.fOutCharSet = self->fOutCharSet;
    return arg;
}

// Null when no resolver is set. Each use tests both this and the single proc it needs.
const TWBXMLTokenResolverClass* Resolver(TBinaryXMLReader* self)
{
    return self->fResolver ? self->fResolver->fClass : nullptr;
}

// A string of the string table, appended in the output set: 0, or a dispatch result.
int32_t AppendTableString(TBinaryXMLReader* self, TWBXMLBuffer* buffer, int32_t index)
{
    const char* text = nullptr;
    int32_t length = 0;
    if (!TWBXMLTokenizer_LookupString(&self->fTokenizer, index, &text, &length))
        return Fatal(self, kErrorBadIndex);
    // The table's block stays locked while the text is copied out of it.
    const tova_bool ok = AppendConverted(self, buffer, text, length, self->fDocCharSet);
    // Runs whether or not the append worked, so the lock is released on the out-of-memory path
    // too.
    TWBXMLTokenizer_UnlockString(&self->fTokenizer);
    return ok ? TOVA_SINK_TAKEN : TOVA_SINK_NOMEM;
}

// A character code in the output set.
int32_t AppendEntity(TBinaryXMLReader* self, TWBXMLBuffer* buffer, int32_t code)
{
    // Spells the code as four UCS-4 bytes, highest first: 0x20AC becomes 00 00 20 AC, which in
    // UTF-8 comes out as the three bytes E2 82 AC.
    const char ucs4[4] = {char(uint32_t(code) >> 24), char(uint32_t(code) >> 16), char(uint32_t(code) >> 8),
                          char(code)};
    // With no known output set the character still needs some encoding, so UTF-8 is used.
    const int32_t to = self->fOutCharSet < 0 ? TOVA_CHARSET_UTF_8 : self->fOutCharSet;
    char out[kEntityRoom];
    int32_t used = 4;
    const int32_t needed = CharSet_TranscodeSS(nullptr, ucs4, &used, to, TOVA_CHARSET_UCS_4);
    if (needed == TOVA_I18N_E_NOMEM)
        return TOVA_SINK_NOMEM;
    // Covers a set that cannot hold the character, a result larger than `out`, and codes that are
    // negative as int32_t. Memory failure was sorted out before this, so it is not reported as a
    // document error.
    if (needed <= 0 || needed > kEntityRoom || code < 0)
        return Fatal(self, kErrorBadEntity);
    used = 4;
    const int32_t written = CharSet_TranscodeSS(out, ucs4, &used, to, TOVA_CHARSET_UCS_4);
    // `used` must come back as 4: a conversion that did not take the whole character counts as a
    // bad entity.
    if (written <= 0 || used != 4)
        return Fatal(self, kErrorBadEntity);
    return Append(buffer, out, written) ? TOVA_SINK_TAKEN : TOVA_SINK_NOMEM;
}

// The text of one value token into `buffer`: 0, or a dispatch result.
int32_t AppendValueToken(TBinaryXMLReader* self, TWBXMLBuffer* buffer, const TWBXMLToken& t)
{
    // May be null; string, table and entity tokens do not need a resolver, only attribute values
    // and extensions do.
    const TWBXMLTokenResolverClass* resolver = Resolver(self);
    switch (t.fBase.fID) {
    case TOVA_WBXML_TOKEN_ATTR_VALUE: {
        // The argument order is code, then page, while the token holds the page in fValue1 and the
        // code in fValue2.
        TWBXMLTokenResolverArg arg = MakeArg(self, t.fValue2, t.fValue1);
        if (!resolver || !resolver->fAttrValue || !resolver->fAttrValue(self->fResolver, &arg)) {
            TWBXMLTokenResolverArg_Tidy(&arg);
            return Warning(self, "AttrValType");
        }
        // The converted copy is made before Tidy, which may free the resolver's result.
        const tova_bool ok = AppendResult(self, buffer, arg.fResult, arg.fResultLength, arg.fResultCharSet);
        TWBXMLTokenResolverArg_Tidy(&arg);
        return ok ? TOVA_SINK_TAKEN : TOVA_SINK_NOMEM;
    }
    case TOVA_WBXML_TOKEN_STR_I:
        return AppendConverted(self, buffer, t.fData, t.fDataLength, self->fDocCharSet) ? TOVA_SINK_TAKEN
                                                                                         : TOVA_SINK_NOMEM;
    case TOVA_WBXML_TOKEN_STR_T:
        return AppendTableString(self, buffer, t.fValue1);
    case TOVA_WBXML_TOKEN_ENTITY:
        return AppendEntity(self, buffer, t.fValue1);
    case TOVA_WBXML_TOKEN_EXT_I:
    case TOVA_WBXML_TOKEN_EXT_T:
    case TOVA_WBXML_TOKEN_EXT: {
        // Extensions carry no code, so 0 is passed; the resolver tells them apart by fExtNumber (0
        // to 2) and by the page.
        TWBXMLTokenResolverArg arg = MakeArg(self, 0, t.fValue1);
        arg.fExtNumber = t.fValue2;
        TWBXMLBuffer table{};
        if (t.fBase.fID == TOVA_WBXML_TOKEN_EXT_T) {
            // Only the EXT_T form refers to the string table, so its text is copied out first and
            // converted to the output set. The inline forms hand over the token's own bytes,
            // unconverted, in the document's set.
            const int32_t r = AppendTableString(self, &table, t.fIndex);
            if (r != TOVA_SINK_TAKEN) {
                FreeBuffer(&table);
                return r;
            }
            arg.fExtData = table.fBytes;
            arg.fExtDataLength = table.fLength;
        } else {
            arg.fExtData = t.fData;
            arg.fExtDataLength = t.fDataLength;
        }
        // Without an extension proc the attribute fails with no report. Content extensions differ:
        // ContentExtension answers TOVA_SINK_GO_ON in that case.
        int32_t r = resolver && resolver->fAttrExtension ? resolver->fAttrExtension(self->fResolver, &arg)
                                                         : TOVA_WBXML_DISPATCH_FATAL;
        if (r == 0 && !AppendResult(self, buffer, arg.fResult, arg.fResultLength, arg.fResultCharSet))
            r = TOVA_SINK_NOMEM;
        // The result may point into fExtData, so `table` is freed only after AppendResult has
        // copied the text.
        TWBXMLTokenResolverArg_Tidy(&arg);
        FreeBuffer(&table);
        return r;
    }
    // Opaque data inside an attribute value adds no text, and the walk goes on with the next
    // token.
    case TOVA_WBXML_TOKEN_OPAQUE:
        return TOVA_SINK_TAKEN;
    default:
        return Fatal(self, kErrorBadAttribute);
    }
}

// ---- Attributes ------------------------------------------------------------------------

struct AttrSpan {
    // Offsets into the shared text buffer, not pointers, because that buffer may move while later
    // attributes are appended. The value follows its name directly, with no separator.
    int32_t fNameOffset;
    int32_t fNameLength;
    int32_t fValueOffset;
    int32_t fValueLength;
};

// Walks attribute tokens: calls `take` with each name and value, both in
// `text`. 0, or a dispatch result.
template <class Take>
int32_t WalkAttributes(TBinaryXMLReader* self, const char* data, int32_t length, int32_t page, TWBXMLBuffer* text,
                       Take&& take)
{
    // `page` is a by-value parameter that ReadAttrToken updates at each SWITCH_PAGE, so a switch
    // holds for the rest of this list and does not reach the caller.
    tova_slice cursor = {data, length};
    const TWBXMLTokenResolverClass* resolver = Resolver(self);
    bool open = false;
    AttrSpan span{};
    while (cursor.len > 0) {
        TWBXMLToken t{};
        // The tokenizer delivered the list as complete, so a token cut short here is malformed
        // data, not a reason to wait for more input.
        if (TWBXMLTokenizer_ReadAttrToken(&self->fTokenizer, &cursor, &page, &t) != TOVA_TKNZ_OK)
            return Fatal(self, kErrorBadAttribute);
        const int32_t id = t.fBase.fID;
        if (id == TOVA_WBXML_TOKEN_ATTR_START || id == TOVA_WBXML_TOKEN_LITERAL_ATTR) {
            // An attribute has no end mark of its own: the next start closes it. Its value length
            // is known only now, so `take` runs here, before the new name is appended.
            if (open) {
                span.fValueLength = text->fLength - span.fValueOffset;
                const int32_t r = take(span);
                if (r != TOVA_SINK_TAKEN)
                    return r;
            }
            open = true;
            span = AttrSpan{text->fLength, 0, 0, 0};
            // A literal name comes from the string table and brings no value text, so the value
            // starts out empty right after the name.
            if (id == TOVA_WBXML_TOKEN_LITERAL_ATTR) {
                const int32_t r = AppendTableString(self, text, t.fValue2);
                if (r != TOVA_SINK_TAKEN)
                    return r;
                span.fNameLength = text->fLength - span.fNameOffset;
                span.fValueOffset = text->fLength;
                continue;
            }
            TWBXMLTokenResolverArg arg = MakeArg(self, t.fValue2, t.fValue1);
            if (!resolver || !resolver->fAttrStart || !resolver->fAttrStart(self->fResolver, &arg)) {
                TWBXMLTokenResolverArg_Tidy(&arg);
                return Warning(self, "AttrValType");
            }
            // One start code can give the name and the beginning of the value. With name "id",
            // value start "x" and then an inline string "12", the text is "idx12": name at 0 for 2
            // bytes, value at 2 for 3 bytes.
            tova_bool ok = AppendResult(self, text, arg.fResult, arg.fResultLength, arg.fResultCharSet);
            span.fNameLength = text->fLength - span.fNameOffset;
            span.fValueOffset = text->fLength;
            ok = ok && AppendResult(self, text, arg.fResult2, arg.fResult2Length, arg.fResult2CharSet);
            TWBXMLTokenResolverArg_Tidy(&arg);
            if (!ok)
                return TOVA_SINK_NOMEM;
            continue;
        }
        // A value token before any attribute start has nothing to belong to.
        if (!open)
            return Fatal(self, kErrorBadAttribute);
        const int32_t r = AppendValueToken(self, text, t);
        if (r != TOVA_SINK_TAKEN)
            return r;
    }
    // The last attribute has no following start to close it, so it is handed over here. An empty
    // list calls `take` not at all.
    if (open) {
        span.fValueLength = text->fLength - span.fValueOffset;
        return take(span);
    }
    return TOVA_SINK_TAKEN;
}

// Works on a zeroed record and leaves one behind, so Tag can call it after BuildAttributes has
// found no attributes or has already freed a partial record.
void FreeAttributes(TXMLAttributes* attributes)
{
    TXMLAttributes_EndRead(attributes);
    tova_std_memory_free(attributes->fEntries);
    if (attributes->fText)
        tova_std_vhandle_free(attributes->fText);
    *attributes = TXMLAttributes{};
}

// The tag's attributes as the XML reader's record: 0, or a dispatch result.
int32_t BuildAttributes(TBinaryXMLReader* self, const TWBXMLToken& tag, TXMLAttributes* out)
{
    *out = TXMLAttributes{};
    // Shared scratch, emptied for each tag. Names and values of the whole list collect here; only
    // the length is reset, so the allocation is reused.
    TWBXMLBuffer* text = &self->fAttrValue;
    text->fLength = 0;
    TWBXMLBuffer spans{};
    // The high 16 bits of fValue2 are the attribute page at the start of the list: 0x00020001
    // means attribute page 2 and tag page 1.
    int32_t r = WalkAttributes(self, tag.fData, tag.fDataLength, tag.fValue2 >> 16, text, [&](const AttrSpan& span) {
        // Read afresh on each call, because the Append below may have moved the block of spans.
        const auto* seen = reinterpret_cast<const AttrSpan*>(spans.fBytes);
        for (int32_t i = 0; i < spans.fLength / int32_t(sizeof(AttrSpan)); ++i) {
            // Names are compared as converted text, so a literal attribute and a coded one that
            // resolve to the same name count as duplicates. Each new name is checked against all
            // earlier ones, which is quadratic in the number of attributes.
            if (seen[i].fNameLength == span.fNameLength &&
                tova_mem_compare(text->fBytes + seen[i].fNameOffset, text->fBytes + span.fNameOffset,
                                 span.fNameLength) == 0)
                return Report(self, TOVA_XMLLEVEL_ERROR, TOVA_XMLERR_WFC, "UniqueAttSpec", 0,
                              TOVA_WBXML_DISPATCH_ATTRIBUTE);
        }
        return Append(&spans, reinterpret_cast<const char*>(&span), int32_t(sizeof span)) ? int32_t(TOVA_SINK_TAKEN)
                                                                                            : int32_t(TOVA_SINK_NOMEM);
    });
    // The byte buffer is used as an array: each span is four int32_t, so 48 bytes mean three
    // attributes.
    const int32_t count = spans.fLength / int32_t(sizeof(AttrSpan));
    if (r == TOVA_SINK_TAKEN && count > 0) {
        out->fEntries =
            static_cast<TXMLAttribute*>(tova_std_memory_zeroalloc(count * int32_t(sizeof(TXMLAttribute))));
        out->fText = String_NewSS(text->fBytes, text->fLength);
        // The two allocations are tested together; FreeAttributes releases whichever one
        // succeeded.
        if (!out->fEntries || !out->fText) {
            FreeAttributes(out);
            r = TOVA_SINK_NOMEM;
        } else {
            const auto* seen = reinterpret_cast<const AttrSpan*>(spans.fBytes);
            for (int32_t i = 0; i < count; ++i) {
                TXMLAttribute& a = out->fEntries[i];
                // Names are not split into prefix and local part, so both pairs of fields describe
                // the whole name.
                a.fQNameOffset = a.fLocalOffset = seen[i].fNameOffset;
                a.fQNameLength = a.fLocalLength = seen[i].fNameLength;
                a.fValueOffset = seen[i].fValueOffset;
                a.fValueLength = seen[i].fValueLength;
            }
            out->fCount = count;
        }
    }
    FreeBuffer(&spans);
    return r;
}

// ---- Events ----------------------------------------------------------------------------

int32_t Characters(TBinaryXMLReader* self, const char* text, int32_t length)
{
    const TXMLContentHandlerClass* content = Content(self);
    // Empty text produces no event, which also keeps a null buffer pointer from reaching the
    // handler.
    if (!content || !content->fCharacters || length <= 0)
        return TOVA_SINK_TAKEN;
    return Answer(content->fCharacters(ContentUser(self), text, 0, length));
}

// Called for an END token and by Tag for an element without content; both pop the name that Tag
// pushed.
int32_t EndElement(TBinaryXMLReader* self)
{
    if (self->fDepth <= 0)
        return Fatal(self, kErrorNoElement);
    // Popped before the handler runs. From here this function owns the handle and deletes it
    // below, and BinaryTidy, which frees only the first fDepth entries, will not free it again.
    const TFixedString name = self->fElements[--self->fDepth];
    const auto* block = static_cast<const TFixedStringBlock*>(tova_std_handle_lock(name));
    int32_t r = TOVA_SINK_TAKEN;
    const TXMLContentHandlerClass* content = Content(self);
    // The same name is passed as local and as qualified name, with a zero handle in the first
    // place. The block stays locked during the call because the handler gets pointers into it.
    if (content && content->fEndElement)
        r = Answer(content->fEndElement(ContentUser(self), TFixedString{0}, block->fText, block->fLength,
                                        block->fText, block->fLength));
    tova_std_handle_unlock(name);
    TFixedString_Delete(name);
    // Closing the outermost element ends the document. fEnded makes BinaryParse answer
    // TOVA_XMLREADER_ENDED from then on.
    if (r == TOVA_SINK_TAKEN && self->fDepth == 0) {
        self->fEnded = tova_true;
        if (content && content->fEndDocument)
            r = Answer(content->fEndDocument(ContentUser(self)));
    }
    return r;
}

int32_t Header(TBinaryXMLReader* self)
{
    // Must come before any name or value is converted: strings are read in fDocCharSet, and
    // MakeArg passes fOutCharSet to the resolver. If the owner chose no output set, the document's
    // own set is used and its strings go through unconverted.
    self->fDocCharSet = self->fTokenizer.fCharSet;
    if (self->fOutCharSet < 0)
        self->fOutCharSet = self->fDocCharSet;
    const TXMLContentHandlerClass* content = Content(self);
    if (content && content->fStartDocument) {
        const int32_t r = Answer(content->fStartDocument(ContentUser(self)));
        if (r != TOVA_SINK_TAKEN)
            return r;
    }
    // The resolver chooses its code tables by the public identifier, so a document without one
    // cannot be read. The start-document event has already gone out at this point.
    if (self->fTokenizer.fPublicID == tova_handle_nil)
        return Fatal(self, kErrorNoPublicID);
    const TWBXMLTokenResolverClass* resolver = Resolver(self);
    // The resolver may refuse a document type it does not know, and that ends the parse.
    if (!resolver || !resolver->fBeginDocument ||
        !resolver->fBeginDocument(self->fResolver, self->fTokenizer.fPublicID))
        return Warning(self, "RootElementType");
    return TOVA_SINK_TAKEN;
}

int32_t Tag(TBinaryXMLReader* self, const TWBXMLToken& t)
{
    TWBXMLBuffer* name = &self->fElementName;
    name->fLength = 0;
    if (t.fBase.fID == TOVA_WBXML_TOKEN_LITERAL_TAG) {
        const int32_t r = AppendTableString(self, name, t.fValue1);
        if (r != TOVA_SINK_TAKEN)
            return r;
    } else {
        const TWBXMLTokenResolverClass* resolver = Resolver(self);
        // Only the low 16 bits are the tag page; the high half belongs to the attributes.
        TWBXMLTokenResolverArg arg = MakeArg(self, t.fValue1, t.fValue2 & 0xFFFF);
        if (!resolver || !resolver->fTagName || !resolver->fTagName(self->fResolver, &arg)) {
            TWBXMLTokenResolverArg_Tidy(&arg);
            return Warning(self, "ElementValid");
        }
        const tova_bool ok = AppendResult(self, name, arg.fResult, arg.fResultLength, arg.fResultCharSet);
        TWBXMLTokenResolverArg_Tidy(&arg);
        if (!ok)
            return TOVA_SINK_NOMEM;
    }
    // The stack grows 8, 16, 32 and so on. If realloc fails, the old array is still in fElements
    // and BinaryTidy frees it.
    if (self->fDepth == self->fElementRoom) {
        const int32_t room = self->fElementRoom > 0 ? self->fElementRoom * 2 : 8;
        auto* grown = static_cast<TFixedString*>(
            tova_std_memory_realloc(self->fElements, room * int32_t(sizeof(TFixedString))));
        if (grown == nullptr)
            return TOVA_SINK_NOMEM;
        self->fElements = grown;
        self->fElementRoom = room;
    }
    // An empty table string can leave the name buffer without a block, hence the "" in place of a
    // null pointer.
    const TFixedString fixed = FixedString_NewSS(name->fBytes ? name->fBytes : "", name->fLength);
    if (fixed == tova_handle_nil)
        return TOVA_SINK_NOMEM;
    // Pushed before the attributes are built, so if anything below fails the handle is already on
    // the stack and BinaryTidy deletes it.
    self->fElements[self->fDepth++] = fixed;
    TXMLAttributes attributes{};
    int32_t r = BuildAttributes(self, t, &attributes);
    const TXMLContentHandlerClass* content = Content(self);
    if (r == TOVA_SINK_TAKEN && content && content->fStartElement) {
        const auto* block = static_cast<const TFixedStringBlock*>(tova_std_handle_lock(fixed));
        r = Answer(content->fStartElement(ContentUser(self), TFixedString{0}, block->fText, block->fLength,
                                          block->fText, block->fLength, &attributes));
        tova_std_handle_unlock(fixed);
    }
    // The record lives only for the start event; a handler must copy what it wants to keep.
    FreeAttributes(&attributes);
    // A tag without content has no END token, so its end event is sent from here. For an empty
    // root this also ends the document.
    if (r == TOVA_SINK_TAKEN && !t.fHasContent)
        r = EndElement(self);
    return r;
}

// Encoded like an attribute list with a single entry, so WalkAttributes does the work: the entry's
// name becomes the target and its value the data.
int32_t ProcessingInstruction(TBinaryXMLReader* self, const TWBXMLToken& t)
{
    TWBXMLBuffer* text = &self->fAttrValue;
    text->fLength = 0;
    AttrSpan pi{};
    int32_t count = 0;
    int32_t r = WalkAttributes(self, t.fData, t.fDataLength, t.fValue1, text, [&](const AttrSpan& span) {
        pi = span;
        // A second entry is malformed and stops the walk. An empty list leaves count at 0, and the
        // instruction passes without an event.
        return ++count > 1 ? Fatal(self, kErrorBadAttribute) : int32_t(TOVA_SINK_TAKEN);
    });
    if (r != TOVA_SINK_TAKEN)
        return r;
    const TXMLContentHandlerClass* content = Content(self);
    if (count == 1 && content && content->fProcessingInstruction)
        r = Answer(content->fProcessingInstruction(ContentUser(self), text->fBytes + pi.fNameOffset, pi.fNameLength,
                                                   text->fBytes + pi.fValueOffset, pi.fValueLength));
    return r;
}

int32_t ContentExtension(TBinaryXMLReader* self, const TWBXMLToken& t)
{
    // With no proc for it the token is declined, not failed; SinkToken does not record
    // TOVA_SINK_GO_ON as an error.
    const TWBXMLTokenResolverClass* resolver = Resolver(self);
    if (!resolver || !resolver->fContentExtension)
        return TOVA_SINK_GO_ON;
    TWBXMLTokenResolverArg arg = MakeArg(self, 0, t.fValue1);
    arg.fExtNumber = t.fValue2;
    TWBXMLBuffer table{};
    int32_t r = TOVA_SINK_TAKEN;
    if (t.fBase.fID == TOVA_WBXML_TOKEN_EXT_T) {
        r = AppendTableString(self, &table, t.fIndex);
        arg.fExtData = table.fBytes;
        arg.fExtDataLength = table.fLength;
    } else {
        arg.fExtData = t.fData;
        arg.fExtDataLength = t.fDataLength;
    }
    // Skipped when the table lookup failed, so the resolver does not see an argument without its
    // string. The proc also receives the reader itself, and its answer is used directly as the
    // dispatch result.
    if (r == TOVA_SINK_TAKEN)
        r = resolver->fContentExtension(self->fResolver, self, &arg);
    TWBXMLTokenResolverArg_Tidy(&arg);
    FreeBuffer(&table);
    return r;
}

int32_t Dispatch(TBinaryXMLReader* self, const TWBXMLToken& t)
{
    switch (t.fBase.fID) {
    case TOVA_WBXML_TOKEN_HEADER:
        return Header(self);
    case TOVA_WBXML_TOKEN_TAG:
    case TOVA_WBXML_TOKEN_LITERAL_TAG:
        return Tag(self, t);
    case TOVA_WBXML_TOKEN_END:
        return EndElement(self);
    case TOVA_WBXML_TOKEN_STR_I:
    case TOVA_WBXML_TOKEN_STR_T:
    case TOVA_WBXML_TOKEN_ENTITY: {
        // fAttrName serves as scratch for character data. It is separate from the buffers used for
        // tags, and each string or entity token gives its own characters event, without joining
        // neighbours.
        TWBXMLBuffer* text = &self->fAttrName;
        text->fLength = 0;
        const int32_t r = AppendValueToken(self, text, t);
        return r == TOVA_SINK_TAKEN ? Characters(self, text->fBytes, text->fLength) : r;
    }
    case TOVA_WBXML_TOKEN_PI:
        return ProcessingInstruction(self, t);
    case TOVA_WBXML_TOKEN_EXT_I:
    case TOVA_WBXML_TOKEN_EXT_T:
    case TOVA_WBXML_TOKEN_EXT:
        return ContentExtension(self, t);
    // Opaque blocks in content are accepted and dropped; the handler is not told.
    case TOVA_WBXML_TOKEN_OPAQUE:
        return TOVA_SINK_TAKEN;
    default:
        return Fatal(self, kErrorBadToken);
    }
}

// The link from the framework back to this reader: TReader_ReadInput pulls tokens from the
// tokenizer and hands each one here. `user_data` is the reader given to TReader_Initialize, and
// the token cast needs fBase to stay first in TWBXMLToken.
int32_t SinkToken(TTokenSink*, TReaderToken* token, void* user_data)
{
    auto* self = static_cast<TBinaryXMLReader*>(user_data);
    token->fCharSet = self->fTokenizer.fCharSet;
    const int32_t r = Dispatch(self, *reinterpret_cast<const TWBXMLToken*>(token));
    // Kept because the framework's own return code does not tell BinaryParse why the sink stopped;
    // it reads fDispatch to tell a bad document from other failures.
    if (r != TOVA_SINK_TAKEN && r != TOVA_SINK_GO_ON)
        self->fDispatch = r;
    return r;
}

const TTokenSinkProcs cSinkProcs = {SinkToken};

// May be called repeatedly as bytes arrive. A failed reader stays failed and an ended one stays
// ended, whatever input follows.
int32_t BinaryParse(TXMLReader* reader, TXMLReaderInput* input, int32_t limit)
{
    TBinaryXMLReader* self = Self(reader);
    if (reader->fFailed)
        return TOVA_XMLREADER_MALFORMED;
    if (self->fEnded)
        return TOVA_XMLREADER_ENDED;
    // The same block, grown or unchanged, is extended and keeps its read state. A different or
    // shorter block is set up anew, starting at the caller's position.
    if (self->fInput.fData != input->fData || self->fInput.fLength > input->fLength) {
        TReaderInput_Setup(&self->fInput, input->fData, input->fLength, -1, input->fEnd);
        self->fInput.fPosition = input->fPosition;
    } else {
        TReaderInput_Extend(&self->fInput, input->fData, input->fLength, input->fEnd);
    }
    const int32_t r = TReader_ReadInput(&self->fReader, &self->fInput, limit);
    // Copied back on every outcome, so the caller knows how far the bytes were read.
    input->fPosition = self->fInput.fPosition;
    // Tested before the result code: running out of input after the root has closed is a normal
    // end, not the truncated document reported below.
    if (self->fEnded)
        return TOVA_XMLREADER_ENDED;
    switch (r) {
    case TOVA_READER_CONSUMED:
        return TOVA_XMLREADER_MORE;
    case TOVA_READER_END:
        // The bytes ended with elements open, or before the header.
        return TXMLReader_FatalError(reader, TOVA_XMLERR_RULE, nullptr, 1);
    case TOVA_READER_NOMEM:
        return TOVA_XMLREADER_NOMEM;
    default:
        // Document errors set fFailed, which blocks later calls. They were already reported during
        // dispatch, apart from refused extensions, so no report is made here.
        if (self->fDispatch == TOVA_WBXML_DISPATCH_FATAL || self->fDispatch == TOVA_WBXML_DISPATCH_ATTRIBUTE) {
            reader->fFailed = tova_true;
            return TOVA_XMLREADER_MALFORMED;
        }
        return TOVA_XMLREADER_FAILED;
    }
}

void BinaryTidy(TXMLReader* reader)
{
    TBinaryXMLReader* self = Self(reader);
    // A null class marks a tokenizer that was not initialized, as when TBinaryXMLReader_Init fails
    // halfway. Clearing it afterwards keeps a repeated call from tidying it twice.
    if (self->fTokenizer.fBase.fClass)
        TTokenizer_CallTidy(&self->fTokenizer.fBase);
    self->fTokenizer.fBase.fClass = nullptr;
    // Names are left on the stack when parsing stopped inside open elements; finished elements
    // were deleted by EndElement.
    for (int32_t i = 0; i < self->fDepth; ++i)
        TFixedString_Delete(self->fElements[i]);
    tova_std_memory_free(self->fElements);
    self->fElements = nullptr;
    self->fDepth = self->fElementRoom = 0;
    FreeBuffer(&self->fElementName);
    FreeBuffer(&self->fAttrName);
    FreeBuffer(&self->fAttrValue);
}

bool IsResolverProperty(const char* uri, int32_t length)
{
    const int32_t base = tova_strlen(cTova_EngineProperties);
    const int32_t name = tova_strlen(kResolverProperty);
    // The exact length is checked first, so neither comparison reads past `uri`. With a prefix of
    // n bytes only a name of n + 14 bytes can match.
    return length == base + name && tova_mem_compare(uri, cTova_EngineProperties, base) == 0 &&
           tova_mem_compare(uri + base, kResolverProperty, name) == 0;
}

int32_t BinarySetProperty(TXMLReader* reader, const char* uri, int32_t length, void** io_value)
{
    if (!IsResolverProperty(uri, length))
        return TOVA_XMLFEATURE_UNKNOWN_NAME;
    // Only the pointer is stored and BinaryTidy does not release it, so the resolver must outlive
    // the parsing. Setting null removes it, and Header then refuses the document.
    Self(reader)->fResolver = static_cast<TWBXMLTokenResolver*>(*io_value);
    return TOVA_XMLFEATURE_OK;
}

int32_t BinaryGetProperty(TXMLReader* reader, const char* uri, int32_t length, void** io_value)
{
    if (!IsResolverProperty(uri, length))
        return TOVA_XMLFEATURE_UNKNOWN_NAME;
    *io_value = Self(reader)->fResolver;
    return TOVA_XMLFEATURE_OK;
}

}  // namespace

// ---- Resolver --------------------------------------------------------------------------

void TWBXMLTokenResolverArg_Init(TWBXMLTokenResolverArg* arg)
{
    *arg = TWBXMLTokenResolverArg{};
    // -1 means the output set to AppendResult, so a resolver answering in that set need not fill
    // these in.
    arg->fResultCharSet = -1;
    arg->fResult2CharSet = -1;
}

// Owned results go to tova_std_memory_free, so a resolver that sets the flags must allocate from
// the matching allocator. Pointers and flags are cleared, which makes a second call do nothing.
void TWBXMLTokenResolverArg_Tidy(TWBXMLTokenResolverArg* arg)
{
    if (arg->fOwnsResult)
        tova_std_memory_free(const_cast<char*>(arg->fResult));
    if (arg->fOwnsResult2)
        tova_std_memory_free(const_cast<char*>(arg->fResult2));
    arg->fResult = arg->fResult2 = nullptr;
    arg->fOwnsResult = arg->fOwnsResult2 = 0;
}

// Leaves all procs null. An owner fills in what it supports, but fBeginDocument is required by
// Header, and coded tags and attributes need their procs as well.
void WBXMLTokenResolver_Initialize(TWBXMLTokenResolverClass* cls) { *cls = TWBXMLTokenResolverClass{}; }

tova_bool TWBXMLTokenResolver_Init(TWBXMLTokenResolver* resolver, const TWBXMLTokenResolverClass* cls,
                                   void* user_data)
{
    // Class and user data are stored as pointers and must stay valid as long as the resolver is
    // used.
    resolver->fClass = cls;
    resolver->fUserData = user_data;
    return tova_true;
}

void TWBXMLTokenResolver_Tidy(TWBXMLTokenResolver* resolver)
{
    if (resolver->fClass && resolver->fClass->fTidy)
        resolver->fClass->fTidy(resolver);
}

// ---- Reader ----------------------------------------------------------------------------

const TTokenizerClass* BinaryXMLReader_Initialize(TBinaryXMLReaderClass* cls, const TTokenizerClass* tokenizer_class)
{
    // Readers of this class get parse and tidy from here and the two property procs below, which
    // is how an owner attaches its resolver.
    XMLReaderClass_Init(&cls->fBase, BinaryTidy, BinaryParse);
    cls->fBase.fSetProperty = BinarySetProperty;
    cls->fBase.fGetProperty = BinaryGetProperty;
    cls->fTokenizerClass = tokenizer_class;
    return tokenizer_class;
}

// After this TBinaryXMLReader_Init refuses the class, since it requires a tokenizer class.
void BinaryXMLReader_Finalize(TBinaryXMLReaderClass* cls) { cls->fTokenizerClass = nullptr; }

tova_bool TBinaryXMLReader_Init(TBinaryXMLReader* reader, const TBinaryXMLReaderClass* cls, void* user)
{
    *reader = TBinaryXMLReader{};
    if (!cls->fTokenizerClass || !TXMLReader_InitBase(&reader->fBase, &cls->fBase, user))
        return tova_false;
    // -1 marks both sets as unknown until Header fills them. An owner wanting another output set
    // must choose it after Init and before the header is parsed.
    reader->fDocCharSet = -1;
    reader->fOutCharSet = -1;
    const tova_bool buffers =
        Reserve(&reader->fElementName, 64) && Reserve(&reader->fAttrName, 256) && Reserve(&reader->fAttrValue, 64);
    // Nothing is left behind on failure: the class pointer is nulled so BinaryTidy skips the
    // tokenizer, the buffers that were reserved are freed, and then the base is finalized.
    if (!buffers || !TTokenizer_Initialize(&reader->fTokenizer.fBase, cls->fTokenizerClass)) {
        reader->fTokenizer.fBase.fClass = nullptr;
        BinaryTidy(&reader->fBase);
        TXMLReader_Finalize(&reader->fBase);
        return tova_false;
    }
    reader->fSink.fProcs = &cSinkProcs;
    // The framework gets pointers to members of this struct and to the struct itself, so a reader
    // must not be copied or moved after Init.
    TReader_Initialize(&reader->fReader, &reader->fTokenizer.fBase, &reader->fSink, reader);
    TReaderInput_Setup(&reader->fInput, nullptr, 0, -1, tova_false);
    const int32_t base = tova_strlen(cTova_EngineFeatures);
    char feature[160];
    // The name is built in a fixed array: a prefix of up to 154 bytes fits, a longer one makes
    // Init fail after tidying the reader.
    if (base + 6 > int32_t(sizeof feature)) {
        TXMLReader_Tidy(&reader->fBase);
        return tova_false;
    }
    tova_mem_copy(feature, cTova_EngineFeatures, base);
    tova_mem_copy(feature + base, "wbxml", 5);
    // The length is passed explicitly, as no terminator is written after "wbxml".
    TXMLReader_SetFeature(&reader->fBase, feature, base + 5, 1);
    return tova_true;
}

}  // namespace tova2
