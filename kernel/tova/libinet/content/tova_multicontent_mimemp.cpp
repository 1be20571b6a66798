// Multipart-MIME multi-contents: parsing the source into items, finding and
// opening parts, pending load records and feeding them, and revival.
#include "tova/libinet/content/tova_multicontent_mimemp.h"

#include <climits>
#include <cstring>

#include "tova/libinet/content/tova_content.h"
#include "tova/libinet/tova_urlops.h"
#include "tova/libinet/tova_urlscheme.h"
#include "tova/libinet/util/tova_inet_util.h"
#include "tova/libtova/clib/tova_clib_slice.h"
#include "tova/libtova/string/tova_string.h"
#include "tova/libtova/tank/tova_memory.h"

namespace {

// Cuts a multipart source into a flat list of items, one per part, and serves each part as a
// content of its own. ParseAll feeds the source's bytes to the reader, whose tokens reach
// iTMIMEMPContent_HandleToken; that opens, extends and closes items, which hold offsets into the
// source, not copies of it. A request for a part not yet complete gets a pending item, and
// iTMIMEMPContent_Query later parses further, ties the pending spec to its part and feeds it the
// decoded body. Item data is copied out of the tree, changed and written back, so a stale copy
// must not be stored.
constexpr uint32_t kMemoryFrom = TOVA_MEMFROM_TCONTENT;
// The two header ids are passed to TContentSpec_FindHTTPHeader and also compared with what
// HeaderID gets from HTTPHeader_FindToken, so they have to agree with that table.
constexpr int32_t kHeaderContentLocation = 48;
constexpr int32_t kHeaderContentType = 51;
constexpr int32_t kMIMEFlagMultipart = 0x40;

// The cast relies on MIMEMPContent_New having passed the address of fBase inside a
// TMIMEMPContentClass, so fBase must stay the first field of that record.
TMIMEMPContentClass* ClassOf(TMIMEMPContent* self) { return reinterpret_cast<TMIMEMPContentClass*>(self->fBase.fClass); }
TTree* TreeOf(TMIMEMPContent* self) { return self->fBase.fClass->fTree; }
TContentClass* ContentClassOf(TMIMEMPContent* self) { return self->fBase.fClass->fContentClass; }
const URLSchemeInfo* RegistryOf(TMIMEMPContent* self) { return ContentClassOf(self)->fURLSchemeInfo; }

// The parse state shares fFlag with the BOUNDARY and NOMSGHEADER bits; compare only the masked
// value with a state.
int32_t State(const TMIMEMPContent* self) { return int32_t(self->fFlag & TOVA_MIMEMPCONT_STATE_MASK); }

// ---- Item data through copies ----------------------------------------------------------
template <typename Record>
Record ReadRecord(TTree* tree, tova_pix item)
{
    // Starts zeroed, so an item whose data cannot be locked reads as a record of zeros and not as
    // stack garbage.
    Record record{};
    if (const void* data = TTree_LockItem(tree, item))
        memcpy(&record, data, sizeof(record));
    TTree_UnlockItem(tree, item);
    return record;
}

// Replaces the whole record. A copy read before another method wrote the same item would undo that
// method's change, which is why QueryFeed reads the item again after iTMIMEMPContent_DeliverBody.
template <typename Record>
void WriteRecord(TTree* tree, tova_pix item, const Record& record)
{
    if (void* data = TTree_LockItem(tree, item))
        memcpy(data, &record, sizeof(record));
    TTree_UnlockItem(tree, item);
}

TMIMEMPContentItem ReadItem(TMIMEMPContent* self, tova_pix item)
{
    return ReadRecord<TMIMEMPContentItem>(TreeOf(self), item);
}
void WriteItem(TMIMEMPContent* self, tova_pix item, const TMIMEMPContentItem& data)
{
    WriteRecord(TreeOf(self), item, data);
}

// During parsing this is the part that header and body tokens belong to, as a new item is made at
// each delimiter.
tova_pix LastItem(TMIMEMPContent* self) { return TTree_LastChild(TreeOf(self), self->fBase.fItemListPix); }

// The caller does not own this URL; code that keeps it makes its own copy with FixedString_NewFS.
TURLString SourceURL(TMIMEMPContent* self) { return self->fSrcContent ? TContent_URL(self->fSrcContent) : tova_handle_nil; }

// A Content-Location made absolute against the source's URL into *out_url
// (nil when it names none); the result of the resolution. A part's URL is its
// page's origin, and file: pages may include and read local files: no
// location takes a document that came from elsewhere onto file:.
int32_t MakeLocation(TMIMEMPContent* self, const char* text, int32_t length, TURLString* out_url)
{
    *out_url = tova_handle_nil;
    const TURLString source = SourceURL(self);
    TURLString made = tova_handle_nil;
    int32_t scheme = -1;
    const int32_t result = URLString_MakeAbsoluteURL(source, text, length, RegistryOf(self), &made, &scheme);
    // For a source loaded over http:, a part's location with the file: scheme fails this test,
    // while the same location is accepted when the source is itself a file: document. A source
    // without a URL counts as not being file:.
    if (result == TOVA_E_OK && made &&
        (scheme != TOVA_URLSCHEME_FILE ||
         (source && URLSchemeInfo_FindIDOfURL(RegistryOf(self), source) == TOVA_URLSCHEME_FILE))) {
        *out_url = made;
        return result;
    }
    // A refused URL is dropped here although the result may still be TOVA_E_OK. Callers therefore
    // have to look at *out_url too, and treat nil as a part that names no location.
    if (made)
        TFixedString_Delete(made);
    return result;
}

// ---- Items -----------------------------------------------------------------------------
void iTMIMEMPContentItem_Initialize(TMIMEMPContent* self, TMIMEMPContentItem* item)
{
    memset(item, 0, sizeof(*item));
    TMultiContentItem_Initialize(&self->fBase, item);
    item->fLocation = tova_handle_nil;
    item->fContentID = tova_handle_nil;
    // UNREAD is kept apart from TOVA_MIMEID_UNKNOWN: after a Content-Type that could not be parsed
    // the type is UNKNOWN, and a second such field no longer changes it.
    item->fMIMEType = TOVA_MIMEMPCONTITEM_TYPE_UNREAD;
    // An offset of -1 means not seen yet, since 0 is a valid place in the source. The token
    // handler and the closing methods test off < 0 before they set a start.
    item->fHeader = {-1, -1};
    item->fBody = {-1, -1};
}

tova_pix NewItem(TMIMEMPContent* self, int32_t level)
{
    TMIMEMPContentItem item;
    iTMIMEMPContentItem_Initialize(self, &item);
    // The level is the tokenizer's depth when the part begins. iTMIMEMPContent_FinishLastItem and
    // MatchType compare it later to tell siblings from nested parts.
    item.fLevel = level;
    TovaMemoryFromScope from(kMemoryFrom);
    return TMultiContent_AddItem(&self->fBase, &item, int32_t(sizeof(item)), tova_false);
}

// The source's own Content-Location made absolute against its URL, else its URL.
TFixedString SourceLocation(TMIMEMPContent* self)
{
    // The result is a string the caller owns, or nil when the source has no URL or memory ran out;
    // EndHeader treats nil as a failure.
    const TURLString source = SourceURL(self);
    TContentSpec* spec = self->fSrcContent ? TContent_ContentSpec(self->fSrcContent) : nullptr;
    int32_t offset = 0;
    int32_t length = 0;
    if (spec && spec->fCoreSpec->fHeader &&
        TContentSpec_FindHTTPHeader(spec, nullptr, kHeaderContentLocation, &offset, &length) && length > 0) {
        TURLString made = tova_handle_nil;
        {
            // The offset found above counts from the start of the header text, which is locked
            // only while the location is resolved.
            TovaLocked<const char, TString> header(spec->fCoreSpec->fHeader);
            if (header.get())
                (void)MakeLocation(self, header.get() + offset, length, &made);
        }
        if (made)
            return made;
    }
    return source ? FixedString_NewFS(source) : tova_handle_nil;
}

// Ends the item's ranges at `end`, filling in what the part never sent. With a body that starts at
// 150 and a delimiter at 200 the body becomes {150, 50}; with no body seen it becomes {200, 0}. It
// does not mark the item complete, which is left to the callers.
void iTMIMEMPContent_CloseItem(TMIMEMPContent* self, tova_pix pix, int32_t end)
{
    TMIMEMPContentItem item = ReadItem(self, pix);
    if (!item.fLocation) {
        const TURLString source = SourceURL(self);
        item.fLocation = source ? FixedString_NewFS(source) : tova_handle_nil;
    }
    // The ranges of a complete item are final. Without this test a later delimiter of an enclosing
    // multipart would stretch the body of an inner part over bytes that are not its own.
    if (!(item.fFlag & TOVA_MIMEMPCONTITEM_FLAG_COMPLETE)) {
        if (item.fHeader.off < 0) {
            item.fHeader = {end, 0};
            item.fFlag |= TOVA_MIMEMPCONTITEM_FLAG_HEADER_DONE;
        }
        if (item.fBody.off < 0) {
            item.fBody.off = end;
            item.fFlag |= TOVA_MIMEMPCONTITEM_FLAG_BODY;
        }
        item.fBody.len = end - item.fBody.off;
    }
    WriteItem(self, pix, item);
}

// The last item closed at the end, with its data; nil when there is none.
tova_pix CloseLastItem(TMIMEMPContent* self, int32_t end, TMIMEMPContentItem* out_item)
{
    // Reads the item again after closing it, so the caller's copy holds the ranges just written
    // and can be stored without losing them.
    const tova_pix last = LastItem(self);
    if (last) {
        iTMIMEMPContent_CloseItem(self, last, end);
        *out_item = ReadItem(self, last);
    }
    return last;
}

// Runs when a delimiter or closing delimiter is met, before any new item is added, so that the
// last item is still the part that ends there.
void iTMIMEMPContent_FinishLastItem(TMIMEMPContent* self, int32_t end)
{
    TMIMEMPContentItem item;
    const tova_pix last = CloseLastItem(self, end, &item);
    if (!last)
        return;
    if (item.fFlag & TOVA_MIMEMPCONTITEM_FLAG_COMPLETE)
        return;
    // Equal depth means the delimiter belongs to the multipart that holds the item, so the part is
    // over. For an item of level 1, a delimiter at depth 1 completes it, while one at depth 2
    // shows that its body is a multipart and keeps it open. Only the first such item is recorded,
    // so fContainerPix names the outermost open container.
    if (TInetMsgTokenizer_Depth(&self->fTokenizer) == item.fLevel) {
        item.fFlag |= TOVA_MIMEMPCONTITEM_FLAG_COMPLETE;
        WriteItem(self, last, item);
    } else if (!self->fContainerPix) {
        // A nested multipart has started inside the part: it stays open
        // until that multipart closes.
        self->fContainerPix = last;
    }
}

// The first item from `from` backwards that is not complete, or nil. Parts
// complete for good, so the walk leaves each one it passed a link to what it
// found: a document nesting thousands of multiparts is closed in time linear
// in its parts, not in their square.
tova_pix OpenItemFrom(TMIMEMPContent* self, tova_pix from)
{
    // With items A, B, C, D where only A is open, a walk from D passes C and B and finds A; D, C
    // and B then all link to A, and the next walk from D takes one step. If A completes later the
    // links still hold, because the walk just goes on from A.
    TTree* tree = TreeOf(self);
    tova_pix at = from;
    while (at) {
        const TMIMEMPContentItem item = ReadItem(self, at);
        if (!(item.fFlag & TOVA_MIMEMPCONTITEM_FLAG_COMPLETE))
            break;
        // A link skips items already known to be complete; without one the walk moves back a
        // single item.
        at = item.fOpenBefore ? item.fOpenBefore : TTree_Prev(tree, at);
    }
    if (!at)
        return tova_pix_nil;
    // The second pass follows the same path as the first and shortens it. It ends at `at`, because
    // each step repeats one the first walk took.
    for (tova_pix passed = from; passed != at;) {
        TMIMEMPContentItem item = ReadItem(self, passed);
        // The next step has to be taken from the old link before that link is overwritten below.
        const tova_pix next = item.fOpenBefore ? item.fOpenBefore : TTree_Prev(tree, passed);
        if (item.fOpenBefore != at) {
            item.fOpenBefore = at;
            WriteItem(self, passed, item);
        }
        passed = next;
    }
    return at;
}

// Closes one container: the nearest item at or before `from` that is not complete. It returns the
// item to go on from, or nil once no container is left open. A closing delimiter calls it once;
// iTMIMEMPContent_FinishItems calls it until it returns nil.
tova_pix iTMIMEMPContent_CloseContainers(TMIMEMPContent* self, tova_pix from, int32_t end)
{
    if (!self->fContainerPix)
        return tova_pix_nil;
    TTree* tree = TreeOf(self);
    if (const tova_pix at = OpenItemFrom(self, from)) {
        TMIMEMPContentItem item = ReadItem(self, at);
        if (item.fBody.off < 0) {
            item.fBody.off = end;
            item.fFlag |= TOVA_MIMEMPCONTITEM_FLAG_BODY;
        }
        // The container's length was last set at its first nested delimiter; now it grows to take
        // in the whole nested multipart up to `end`.
        item.fBody.len = end - item.fBody.off;
        item.fFlag |= TOVA_MIMEMPCONTITEM_FLAG_COMPLETE;
        WriteItem(self, at, item);
        // fContainerPix is the outermost container, so closing that one means nothing before it is
        // open and the search can stop.
        if (at == self->fContainerPix)
            self->fContainerPix = tova_pix_nil;
        if (self->fContainerPix)
            return TTree_Prev(tree, at);
        return tova_pix_nil;
    }
    // Reached when a container is recorded but no open item lies at or before `from`. Clearing the
    // field lets later calls return at once.
    TOVA_ASSERT_MSG(self->fContainerPix == tova_pix_nil, "iself->fContainerPix == tova_pix_nil");
    self->fContainerPix = tova_pix_nil;
    return tova_pix_nil;
}

// Used when parsing finishes or fails. Unlike iTMIMEMPContent_FinishLastItem it completes the last
// item whatever the depth, since no more bytes will be parsed, and then completes the containers
// still open before it, all ending at `end`.
void iTMIMEMPContent_FinishItems(TMIMEMPContent* self, int32_t end)
{
    TMIMEMPContentItem item;
    const tova_pix last = CloseLastItem(self, end, &item);
    if (!last)
        return;
    item.fFlag |= TOVA_MIMEMPCONTITEM_FLAG_COMPLETE;
    WriteItem(self, last, item);
    // If the last item was itself the outermost container, no earlier one is open, and the loop
    // below ends on its first call.
    if (self->fContainerPix == last)
        self->fContainerPix = tova_pix_nil;
    for (tova_pix at = TTree_Prev(TreeOf(self), last); at;)
        at = iTMIMEMPContent_CloseContainers(self, at, end);
}

// ---- Header fields of a part -----------------------------------------------------------
// The text between a value's quotes, or the value.
TTextSlice Unquoted(TTextSlice value)
{
    // Needs two characters, so a lone quote is returned as it stands, while an empty pair of
    // quotes gives a length of 0. Backslash escapes inside the quotes are not undone.
    if (value.len >= 2 && value.s[0] == '"' && value.s[value.len - 1] == '"')
        return TTextSlice{value.s + 1, value.len - 2};
    return value;
}

uint32_t EncodingOf(TTextSlice value)
{
    // Only the first word counts: for "base64; x" the scan stops at the semicolon with n = 6. Any
    // other name, such as 7bit or binary, gives NONE, and the body is then copied unchanged.
    int32_t n = 0;
    while (n < value.len && value.s[n] != ' ' && value.s[n] != '\t' && value.s[n] != '\r' && value.s[n] != ';')
        ++n;
    if (tova_ss_istreq_cs(value.s, n, "base64"))
        return TOVA_MIMEMPCONTITEM_ENCODING_BASE64;
    if (tova_ss_istreq_cs(value.s, n, "quoted-printable"))
        return TOVA_MIMEMPCONTITEM_ENCODING_QP;
    return TOVA_MIMEMPCONTITEM_ENCODING_NONE;
}

// The header-name table's id of a field name, whose colon follows it in the
// field's text; -1 for a name outside the table.
int32_t HeaderID(TTextSlice name)
{
    if (name.len <= 0 || name.s[name.len] != ':')
        return -1;
    // The lookup is given the name together with its colon, so "Content-Type" is searched with a
    // length of 12 + 1 = 13.
    const THTTPHeaderToken* row = HTTPHeader_FindToken(name.s, name.len + 1);
    return row ? row->fToken.fID : -1;
}

// One header field of the item's header; false when memory ran out.
bool ReadField(TMIMEMPContent* self, TMIMEMPContentItem* item, TTextSlice name, TTextSlice value)
{
    // Fields are kept by the first usable one: a later Content-Location, Content-Type or
    // Content-ID does not replace a value already stored. Other field names are accepted and
    // ignored, as they remain in the raw header that QueryFeed copies.
    TovaMemoryFromScope from(kMemoryFrom);
    const int32_t id = HeaderID(name);
    if (id == kHeaderContentLocation) {
        if (item->fLocation)
            return true;
        TURLString made = tova_handle_nil;
        // Only lack of memory stops the parse. A location that is malformed or refused leaves
        // fLocation nil, so a later field may still set it, or else EndHeader falls back to the
        // source's location.
        if (MakeLocation(self, value.s, value.len, &made) == TOVA_E_NOMEM)
            return false;
        item->fLocation = made;
        return true;
    }
    if (id == kHeaderContentType) {
        if (item->fMIMEType == TOVA_MIMEMPCONTITEM_TYPE_UNREAD) {
            int32_t charset = -1;
            int32_t type = TOVA_MIMEID_UNKNOWN;
            if (!MIMEInfo_ParseContentType(ContentClassOf(self)->fMIMEInfo, value.s, value.len, &type, &charset))
                type = TOVA_MIMEID_UNKNOWN;
            item->fMIMEType = type;
        }
        return true;
    }
    if (tova_ss_istreq_cs(name.s, name.len, "content-id")) {
        if (!item->fContentID) {
            // The Content-ID is stored as written, angle brackets included; MatchLocation strips
            // them when it compares.
            item->fContentID = FixedString_NewSS(value.s, value.len);
            if (!item->fContentID)
                return false;
        }
        return true;
    }
    if (tova_ss_istreq_cs(name.s, name.len, "content-transfer-encoding")) {
        if (!(item->fFlag & TOVA_MIMEMPCONTITEM_ENCODING_MASK))
            item->fFlag |= EncodingOf(value);
        return true;
    }
    return true;
}

// The end of a part's header: every part has a location from here on.
bool EndHeader(TMIMEMPContent* self, TMIMEMPContentItem* item, int32_t end)
{
    // No field was seen, so the header is an empty range at the point where the body or the
    // header's end was met.
    if (item->fHeader.off < 0)
        item->fHeader = {end, 0};
    item->fFlag |= TOVA_MIMEMPCONTITEM_FLAG_HEADER_DONE;
    if (!item->fLocation) {
        TovaMemoryFromScope from(kMemoryFrom);
        // A part without a location of its own takes the document's, so asking for the document's
        // address can find that part.
        item->fLocation = SourceLocation(self);
        if (!item->fLocation)
            return false;
    }
    return true;
}

// ---- Building the parts ----------------------------------------------------------------
int32_t iTMIMEMPContent_HandleToken(TReaderHandler*, TReaderToken* base_token, void* user_data)
{
    auto* self = static_cast<TMIMEMPContent*>(user_data);
    const auto* token = reinterpret_cast<const TInetMsgToken*>(base_token);
    // Token text points into the reader's buffer, but items must outlive this call and the
    // source's bytes may move between calls. The handler therefore stores offsets: a token 40
    // bytes past the origin with fBaseOffset 1000 begins at 1040 in the source.
    const char* origin = reinterpret_cast<const char*>(TReaderInput_Ring(&self->fInput)->fBuffer);
    const int32_t offset = int32_t(token->fBase.fWhole.s - origin) + self->fInput.fBaseOffset;
    const int32_t end = offset + token->fBase.fWhole.len;
    switch (token->fBase.fType) {
    case TOVA_INETMSG_TOKEN_DELIMITER: {
        // The old part must be closed before the new item is added, as the closing works on the
        // last item. It ends at the delimiter's start, so the delimiter is not part of the body.
        iTMIMEMPContent_FinishLastItem(self, offset);
        return NewItem(self, TInetMsgTokenizer_Depth(&self->fTokenizer)) ? TOVA_HANDLER_OK : TOVA_HANDLER_NOMEM;
    }
    case TOVA_INETMSG_TOKEN_FIELD:
    case TOVA_INETMSG_TOKEN_LAST_FIELD: {
        tova_pix last = LastItem(self);
        if (!last) {
            // The source is a message whose own header comes first.
            TOVA_ASSERT(!(self->fFlag & TOVA_MIMEMPCONT_FLAG_NOMSGHEADER));
            last = NewItem(self, TInetMsgTokenizer_Depth(&self->fTokenizer));
            if (!last)
                return TOVA_HANDLER_NOMEM;
        }
        TMIMEMPContentItem item = ReadItem(self, last);
        if (item.fFlag & TOVA_MIMEMPCONTITEM_FLAG_HEADER_DONE)
            return TOVA_HANDLER_OK;  // a field line inside a body cannot change the part
        // The header starts at the first field and grows with each one. A field token between
        // others cannot leave a gap, because the length is measured from that first offset.
        if (item.fHeader.off < 0)
            item.fHeader.off = offset;
        item.fHeader.len = end - item.fHeader.off;
        bool ok = true;
        // The token that ends the header may be empty; it then carries no field but still has to
        // reach EndHeader below.
        if (token->fBase.fWhole.len > 0) {
            TInetHeaderScan scan{token->fBase.fWhole, {}, {}};
            if (tova_inet_next_header_field(&scan))
                ok = ReadField(self, &item, scan.fName, scan.fValue);
        }
        if (ok && token->fBase.fType == TOVA_INETMSG_TOKEN_LAST_FIELD)
            ok = EndHeader(self, &item, end);
        // Written back even on failure: strings made by ReadField or EndHeader are held by the
        // local copy until then, and only a stored item lets iTMIMEMPContent_TidyItem free them.
        WriteItem(self, last, item);
        return ok ? TOVA_HANDLER_OK : TOVA_HANDLER_NOMEM;
    }
    case TOVA_INETMSG_TOKEN_BODY: {
        tova_pix last = LastItem(self);
        // A part (or message) whose header block is empty sends no header
        // token: its header ends where its body starts.
        if (!last) {
            last = NewItem(self, TInetMsgTokenizer_Depth(&self->fTokenizer));
            if (!last)
                return TOVA_HANDLER_NOMEM;
        }
        TMIMEMPContentItem item = ReadItem(self, last);
        // Text after a nested multipart has closed still arrives with that multipart's last part
        // as the last item, which is complete; the text is not added to it.
        if (item.fFlag & TOVA_MIMEMPCONTITEM_FLAG_COMPLETE)
            return TOVA_HANDLER_OK;
        bool ok = true;
        if (!(item.fFlag & TOVA_MIMEMPCONTITEM_FLAG_HEADER_DONE))
            ok = EndHeader(self, &item, offset);
        // A long body comes in several tokens. Only the first one fixes where it starts; each one
        // then moves its end.
        if (item.fBody.off < 0) {
            // The body starts after the empty line that ended the header:
            // a part's token leaves it out of its text; a message's single
            // body brings it along.
            int32_t start = int32_t(token->fValue.s - origin) + self->fInput.fBaseOffset;
            if (self->fTokenizer.fState == TOVA_INETMSG_S_SINGLE_BODY) {
                // For a single body whose text begins at 300 with CR LF, the part's body starts at
                // 302; with LF alone it starts at 301.
                if (start + 1 < end && token->fValue.s[0] == '\r' && token->fValue.s[1] == '\n')
                    start += 2;
                else if (start < end && token->fValue.s[0] == '\n')
                    start += 1;
            }
            // Keeps the start within the token, so the length computed below is not negative.
            item.fBody.off = start < end ? start : end;
            item.fFlag |= TOVA_MIMEMPCONTITEM_FLAG_BODY;
        }
        item.fBody.len = end - item.fBody.off;
        WriteItem(self, last, item);
        return ok ? TOVA_HANDLER_OK : TOVA_HANDLER_NOMEM;
    }
    case TOVA_INETMSG_TOKEN_CLOSE: {
        // The last part ends where the closing delimiter starts, but the container around it ends
        // after that delimiter, which belongs to the container's own body. Hence `offset` here and
        // `end` in the next call.
        iTMIMEMPContent_FinishLastItem(self, offset);
        if (const tova_pix last = LastItem(self))
            (void)iTMIMEMPContent_CloseContainers(self, last, end);
        return TOVA_HANDLER_OK;
    }
    default:
        return TOVA_HANDLER_OK;
    }
}

// ---- Parsing ---------------------------------------------------------------------------
int32_t iTMIMEMPContent_ReadBoundary(TMIMEMPContent* self)
{
    // The response header may still be on its way; a content that ends
    // without one (the program's own writing included) is no document here.
    TContentSpec* spec = TContent_ContentSpec(self->fSrcContent);
    // WOULDBLOCK means only that no header is there yet; iTMIMEMPContent_Step turns it into a
    // failure once the source is done.
    if (!spec || !spec->fCoreSpec->fHeader)
        return TOVA_E_WOULDBLOCK;
    int32_t offset = 0;
    int32_t length = 0;
    // A header without a Content-Type fails the whole document, while a Content-Type without a
    // boundary parameter is accepted and read as a single message.
    if (!TContentSpec_FindHTTPHeader(spec, nullptr, kHeaderContentType, &offset, &length))
        return TOVA_E_NOTFOUND;
    TovaLocked<const char, TString> header(spec->fCoreSpec->fHeader);
    if (!header.get())
        return TOVA_E_NOTFOUND;
    TInetHeaderScan scan{{header.get() + offset, length}, {}, {}};
    bool pushed = false;
    while (tova_inet_next_header_param(&scan)) {
        if (!tova_ss_istreq_cs(scan.fName.s, scan.fName.len, "boundary"))
            continue;
        const TTextSlice value = Unquoted(scan.fValue);
        if (value.len <= 0)
            return TOVA_E_NOTFOUND;
        // Every boundary parameter is read, but only the first is pushed:
        // once the tokenizer reads the body, a second push would stand as
        // a multipart nested in the first part and swallow the rest.
        if (pushed)
            continue;
        TovaMemoryFromScope from(kMemoryFrom);
        // Puts the tokenizer inside the multipart from the start. The response header has already
        // taken the place of a message header, so it is skipped, and NOMSGHEADER records that no
        // field may come before the first delimiter.
        if (!TInetMsgTokenizer_PushBoundary(&self->fTokenizer, value.s, value.len))
            return TOVA_E_NOMEM;
        TInetMsgTokenizer_SkipHeader(&self->fTokenizer);
        self->fFlag |= TOVA_MIMEMPCONT_FLAG_NOMSGHEADER;
        pushed = true;
    }
    // Without a boundary parameter the source is a message with its own header.
    return TOVA_E_OK;
}

int32_t iTMIMEMPContent_Step(TMIMEMPContent* self)
{
    // The boundary has to be settled before the first byte is parsed, because it decides whether
    // the source opens with a message header or with a preamble. The flag keeps it from being
    // pushed again on later steps.
    if (!(self->fFlag & TOVA_MIMEMPCONT_FLAG_BOUNDARY)) {
        const int32_t read = iTMIMEMPContent_ReadBoundary(self);
        if (read == TOVA_E_WOULDBLOCK) {
            if (TContent_CheckDone(self->fSrcContent) & TOVA_CONTENT_DONE) {
                TOVA_ASSERT_MSG(tova_false, "iTContent_HasHTTPHeader(iself->fSrcContent)");
                return TOVA_MIMEMPCONT_STATE_FAILED;
            }
            return TOVA_MIMEMPCONT_STATE_WAITING;
        }
        if (read != TOVA_E_OK)
            return TOVA_MIMEMPCONT_STATE_FAILED;
        self->fFlag |= TOVA_MIMEMPCONT_FLAG_BOUNDARY;
    }
    const int32_t parsed = TReader_Parse(&self->fReader, &self->fInput, ClassOf(self)->fTimeSlice);
    // Any reader result not named below counts as a failure.
    int32_t state = TOVA_MIMEMPCONT_STATE_FAILED;
    // Both results leave the reader where it stopped; the next ParseAll goes on from there.
    if (parsed == TOVA_READER_CONTINUE || parsed == TOVA_READER_NEEDMORE)
        state = TOVA_MIMEMPCONT_STATE_WAITING;
    else if (parsed == TOVA_READER_DONE)
        state = TOVA_MIMEMPCONT_STATE_FINISHED;
    // After the end of input nothing more can arrive, so a waiting state would leave the pending
    // specs waiting for good.
    if (state == TOVA_MIMEMPCONT_STATE_WAITING && TReaderInput_HasEOF(&self->fInput)) {
        TOVA_ASSERT_MSG(tova_false, "!TReaderInput_HasEOF(&iself->fInput)");
        state = TOVA_MIMEMPCONT_STATE_FAILED;
    }
    return state;
}

int32_t ParseAll(TMIMEMPContent* self)
{
    // FINISHED and FAILED are final. Every query and open passes through here, so repeated calls
    // after the end cost nothing and cannot change the items.
    const int32_t state = State(self);
    if (state == TOVA_MIMEMPCONT_STATE_FINISHED || state == TOVA_MIMEMPCONT_STATE_FAILED)
        return state;
    TContent* source = self->fSrcContent;
    const bool done = (TContent_CheckDone(source) & TOVA_CONTENT_DONE) != 0;
    const int32_t length = TContent_Content(source) ? TContent_CurrentLength(source) : 0;
    // MIMEMPContent_New sets up the input with a null buffer, so a buffer that is not null shows
    // that an earlier call has given it bytes.
    const bool started = TReaderInput_Ring(&self->fInput)->fBuffer != nullptr;
    // With no bytes beyond those already given there is nothing to parse. A source that has just
    // finished goes on all the same, because the reader must be told of the end of input.
    if (state == TOVA_MIMEMPCONT_STATE_WAITING && started && length <= TReaderInput_Length(&self->fInput) && !done)
        return state;
    int32_t next;
    int32_t end;
    {
        // The source's bytes stay locked while the reader runs: items take
        // no memory that could move them, and the handler allocates only
        // small records.
        TovaLocked<const char, tova_vhandle> text(TContent_Content(source));
        // Stands in for the text of a source with no bytes yet. Passing null would make `started`
        // read false again on the next call and initialize the input a second time.
        static const char kNone = 0;
        const char* bytes = text.get() ? text.get() : &kNone;
        const int32_t have = text.get() ? length : 0;
        // The address can differ from the last call's, since the source is unlocked in between;
        // the update gives the reader the current one along with the new length.
        if (!started)
            TReaderInput_Initialize(&self->fInput, bytes, have, -1, done ? tova_true : tova_false);
        else
            TReaderInput_Update(&self->fInput, bytes, have, done ? tova_true : tova_false);
        TOVA_ASSERT_MSG(TReaderInput_Length(&self->fInput) <= have,
                        "TReaderInput_Length(&iself->fInput) <= TContent_CurrentLength(iself->fSrcContent)");
        next = iTMIMEMPContent_Step(self);
        // Computed as an offset in the source, like the token offsets, so that it can end items.
        end = self->fInput.fBaseOffset + TReaderInput_Length(&self->fInput);
        if (next == TOVA_MIMEMPCONT_STATE_FINISHED || next == TOVA_MIMEMPCONT_STATE_FAILED)
            iTMIMEMPContent_FinishItems(self, end);
    }
    // Replaces only the state bits; BOUNDARY and NOMSGHEADER must survive for the next step.
    self->fFlag = (self->fFlag & ~TOVA_MIMEMPCONT_STATE_MASK) | uint32_t(next);
    return next;
}

// ---- Finding parts ---------------------------------------------------------------------
int32_t MatchLocation(tova_pix, void* data, void* user)
{
    auto* arg = static_cast<TMIMEMPFindItemArg*>(user);
    TMIMEMPContentItem item;
    memcpy(&item, data, sizeof(item));
    if (arg->fType == TOVA_MIMEMP_FIARG_BY_URL)
        return item.fLocation && TURLString_CompareUU(arg->fRegistry, item.fLocation, arg->fURL, 0x7F) ? 1 : 0;
    if (!item.fContentID)
        return 0;
    TovaLocked<const char, TFixedString> id(item.fContentID);
    const char* text = id.get() ? id.get() + TOVA_FIXEDSTRING_TEXT : "";
    int32_t length = id.get() ? reinterpret_cast<const TFixedStringHeader*>(id.get())->fLength : 0;
    // A Content-ID is written in angle brackets; one that is not is matched
    // whole, and an empty one names nothing (a bare "cid:" is no reference).
    if (length >= 3 && text[0] == '<' && text[length - 1] == '>') {
        // "<a@b>" with length 5 becomes "a@b" with length 3, which is how a cid: reference writes
        // it.
        ++text;
        length -= 2;
    }
    // Bytes are compared as they stand, so upper and lower case differ.
    return length > 0 && length == arg->fLength && memcmp(text, arg->fText, size_t(length)) == 0 ? 1 : 0;
}

tova_pix iTMIMEMPContent_FindItemByLocation(TMIMEMPContent* self, tova_pix start, TURLString url,
                                            const URLSchemeInfo* registry)
{
    if (!url)
        return tova_pix_nil;
    // Has to live until the search is over, because arg.fText points into it.
    TURLStringText text(url);
    TMIMEMPFindItemArg arg{};
    arg.fURL = url;
    arg.fRegistry = registry;
    arg.fType = TOVA_MIMEMP_FIARG_BY_URL;
    // For "cid:x1" the search compares the Content-ID with "x1", length 2; any other URL is
    // compared with the parts' locations.
    if (text.Length() >= 4 && tova_ss_istreq_cs(text.Text(), 4, "cid:")) {
        arg.fType = TOVA_MIMEMP_FIARG_BY_CID;
        arg.fText = text.Text() + 4;
        arg.fLength = text.Length() - 4;
    }
    return TMultiContent_FindItem(&self->fBase, start, MatchLocation, &arg, tova_false);
}

int32_t MatchType(tova_pix, void* data, void* user)
{
    auto* arg = static_cast<TMIMEMPFindItemArg*>(user);
    TMIMEMPContentItem item;
    memcpy(&item, data, sizeof(item));
    // Items lie in document order, so the anchor's sub-parts are those that follow it until one of
    // its own level or less. With the anchor at level 1, a part at level 3 is passed over, one at
    // level 2 can match, and one at level 1 ends the search. Returning 1 stops the walk, and
    // fEnded tells that stop from a match.
    if (item.fLevel <= arg->fAnchorLevel) {
        arg->fEnded = tova_true;
        return 1;  // the anchor's own sub-parts have ended
    }
    return item.fLevel == arg->fLevel && item.fMIMEType == arg->fMIMEType ? 1 : 0;
}

tova_pix iTMIMEMPContent_FindItemByType(TMIMEMPContent* self, tova_pix anchor, int32_t type)
{
    if (type < 0)
        return tova_pix_nil;
    // Without an anchor its level stays 0, and the search covers parts at level 1.
    TMIMEMPFindItemArg arg{};
    arg.fType = TOVA_MIMEMP_FIARG_BY_TYPE;
    arg.fMIMEType = type;
    tova_pix start = tova_pix_nil;
    if (anchor) {
        arg.fAnchorLevel = ReadItem(self, anchor).fLevel;
        // Starts behind the anchor: the anchor's own level would end the search at once.
        start = TTree_Next(TreeOf(self), anchor);
        if (!start)
            return tova_pix_nil;
    }
    arg.fLevel = arg.fAnchorLevel + 1;
    const tova_pix found = TMultiContent_FindItem(&self->fBase, start, MatchType, &arg, tova_false);
    // When fEnded is set, `found` is the item that stopped the walk and not a match.
    return arg.fEnded ? tova_pix_nil : found;
}

// ---- Specs of parts --------------------------------------------------------------------
int32_t iTMIMEMPContent_Query(TMultiContent* multi, TContentSpec* spec);

// Gives the caller a reference to the part's spec, making the spec on first use. WOULDBLOCK comes
// back only for an incomplete part without a spec, and callers then hand out a pending item. A
// spec that is merely still waiting for bytes is returned with TOVA_E_OK.
int32_t iTMIMEMPContent_ItemSpec(TMIMEMPContent* self, tova_pix pix, TContentSpec** out_spec)
{
    *out_spec = nullptr;
    TMIMEMPContentItem item = ReadItem(self, pix);
    TContentSpec* spec = item.fContentSpec;
    if (spec) {
        TContentSpec_AddRef(spec);
    } else {
        if (!(item.fFlag & TOVA_MIMEMPCONTITEM_FLAG_COMPLETE))
            return TOVA_E_WOULDBLOCK;
        TovaMemoryFromScope from(kMemoryFrom);
        spec = ContentSpec_New(ContentClassOf(self), nullptr);
        if (!spec)
            return TOVA_E_NOMEM;
        TOVA_ASSERT(item.fLocation);
        const TURLString location = item.fLocation ? item.fLocation : SourceURL(self);
        const TURLString url = location ? FixedString_NewFS(location) : FixedString_NewSS("", 0);
        if (!url) {
            TContentSpec_Unref(spec, tova_false);
            return TOVA_E_NOMEM;
        }
        TContentSpec_SetURL(spec, url);
        spec->fProgressStage = 7;
        item.fContentSpec = spec;
        // The item must be stored before the query below, which looks the part up in the tree by
        // its spec.
        WriteItem(self, pix, item);
        TContentSpec_AddRef(spec);  // the item keeps one, the caller gets the other
    }
    const int32_t queried = iTMIMEMPContent_Query(&self->fBase, spec);
    // Only the caller's reference is given back. The item keeps the spec, so the next open of this
    // part gets the same one.
    if (queried != TOVA_E_OK && queried != TOVA_E_WOULDBLOCK) {
        TContentSpec_Unref(spec, tova_false);
        return queried;
    }
    *out_spec = spec;
    return TOVA_E_OK;
}

tova_pix iTMIMEMPContent_NewPendingItem(TMIMEMPContent* self, int32_t index, int32_t type, TFixedString url,
                                        tova_pix anchor)
{
    TContentSpec* spec = nullptr;
    if (TMultiContent_NewPendingSpec(&self->fBase, nullptr, &spec) != TOVA_E_OK)
        return tova_pix_nil;
    // iTMIMEMPContent_Query uses the index when it is not negative, else the URL, else the type,
    // so the fields not used are passed as -1 or nil.
    TMIMEMPPendingItem pending{spec, index, type, tova_handle_nil, anchor};
    TovaMemoryFromScope from(kMemoryFrom);
    if (url) {
        // Two copies are needed: one goes to the spec, whose URL is replaced once the part is
        // known, and the other stays in the record as the search key until
        // iTMIMEMPContent_TidyItem frees it.
        const TURLString spec_url = FixedString_NewFS(url);
        pending.fURL = FixedString_NewFS(url);
        if (!spec_url || !pending.fURL) {
            if (spec_url)
                TFixedString_Delete(spec_url);
            if (pending.fURL)
                TFixedString_Delete(pending.fURL);
            TContentSpec_Unref(spec, tova_false);
            return tova_pix_nil;
        }
        TContentSpec_SetURL(spec, spec_url);
    }
    // On success the stored item takes over the spec's reference and the URL; on failure both are
    // still held here and are let go.
    const tova_pix item = TMultiContent_AddItem(&self->fBase, &pending, int32_t(sizeof(pending)), tova_true);
    if (!item) {
        if (pending.fURL)
            TFixedString_Delete(pending.fURL);
        TContentSpec_Unref(spec, tova_false);
    }
    return item;
}

// Gives the load record the bytes of the part's body that it does not have yet.
int32_t iTMIMEMPContent_DeliverBody(TMIMEMPContent* self, tova_pix pix, TContentSpec* spec)
{
    TMIMEMPContentItem item = ReadItem(self, pix);
    const int32_t wanted = item.fBody.len - item.fDelivered;
    if (wanted <= 0)
        return TOVA_E_OK;
    int32_t room = 0;
    auto* buffer = static_cast<char*>(TContentSpec_GetWriteBuffer(spec, wanted, &room));
    if (!buffer || room <= 0) {
        // The write buffer is given back with 0 bytes on this path too, so that each
        // GetWriteBuffer is matched by a CommitWrite.
        TContentSpec_CommitWrite(spec, 0);
        return TOVA_E_NOMEM;
    }
    const bool complete = (item.fFlag & TOVA_MIMEMPCONTITEM_FLAG_COMPLETE) != 0;
    const uint32_t encoding = item.fFlag & TOVA_MIMEMPCONTITEM_ENCODING_MASK;
    int32_t produced = 0;
    bool cramped = false;  // bytes ready to go found no room
    {
        // The write buffer is locked already; locking the source moves nothing.
        TovaLocked<const char, tova_vhandle> text(TContent_Content(self->fSrcContent));
        if (!text.get()) {
            TContentSpec_CommitWrite(spec, 0);
            return TOVA_E_GENERIC;
        }
        const char* source = text.get() + item.fBody.off + item.fDelivered;
        if (encoding == TOVA_MIMEMPCONTITEM_ENCODING_NONE) {
            produced = wanted < room ? wanted : room;
            memcpy(buffer, source, size_t(produced));
            item.fDelivered += produced;
            cramped = produced < wanted;
        } else if (encoding == TOVA_MIMEMPCONTITEM_ENCODING_BASE64 || encoding == TOVA_MIMEMPCONTITEM_ENCODING_QP) {
            // With 100 bytes wanted and the last line break at byte 76, an incomplete part decodes
            // 76 bytes now and leaves 24 for a later call, as an escape or a base64 group could be
            // cut at the end.
            int32_t usable = wanted;
            if (!complete) {
                // Only whole lines while the part still arrives.
                while (usable > 0 && source[usable - 1] != '\n')
                    --usable;
            }
            int32_t used = 0;
            while (used < usable && produced < room) {
                int32_t made = 0;
                int32_t consumed = 0;
                const int32_t left = room - produced;
                if (encoding == TOVA_MIMEMPCONTITEM_ENCODING_BASE64) {
                    // Decoding never makes more bytes than it reads: give it
                    // as much as fits, cut after a line break where one is.
                    int32_t take = usable - used < left ? usable - used : left;
                    // With 100 bytes left to read and room for 50, the cut goes after the last
                    // line break in those 50. If there is none, 50 - 50 % 4 = 48 bytes are taken,
                    // which keeps groups of four characters together.
                    if (take < usable - used) {
                        int32_t cut = take;
                        while (cut > 0 && source[used + cut - 1] != '\n')
                            --cut;
                        take = cut > 0 ? cut : take - take % 4;
                    }
                    // Fewer than four bytes of room and no line break leave nothing to take; the
                    // loop ends and the rest counts as cramped.
                    if (take <= 0)
                        break;
                    consumed = tova_base64_decode_text(source + used, take, buffer + produced, &made);
                } else {
                    int32_t line = 0;
                    while (used + line < usable && source[used + line] != '\n')
                        ++line;
                    // The line break belongs to the line, so that the decoder can see a soft
                    // break.
                    if (used + line < usable)
                        ++line;
                    // The encoded length is used as the bound, since decoding quoted-printable
                    // does not make a line longer.
                    if (line > left)
                        break;  // the next call has room for it
                    consumed = tova_qp_decode_line(source + used, line, buffer + produced, &made);
                    // A line that does not end in CR LF (one of a file saved
                    // with LF alone, or a part's last line, whose break
                    // belongs to the boundary) still holds escapes.
                    if (consumed <= 0)
                        consumed = tova_qp_decode_text(source + used, line, buffer + produced, &made);
                }
                TOVA_ASSERT_MSG(made <= left, "buf.len >= len");
                if (consumed <= 0) {
                    // While the part still arrives, undecodable bytes are left where they are, and
                    // a later call tries again with more text. Only a complete part falls back to
                    // the raw bytes.
                    if (complete) {
                        // What cannot be decoded goes in as it is.
                        const int32_t rest = wanted - used < left ? wanted - used : left;
                        memcpy(buffer + produced, source + used, size_t(rest));
                        produced += rest;
                        used = wanted;
                    }
                    break;
                }
                used += consumed;
                produced += made < left ? made : left;
            }
            item.fDelivered += used;
            // Compared with `usable` and not `wanted`: an unfinished last line held back on
            // purpose is no lack of room.
            cramped = used < usable;
        }
    }
    TContentSpec_CommitWrite(spec, produced);
    WriteItem(self, pix, item);
    // Without a reader's window, room runs short only at the most a content
    // may keep in the tank; nothing would ask for the rest, so the load ends
    // here with what came, as a channel's does.
    if (cramped && spec->fWindowSize < 0)
        return TOVA_E_NOMEM;
    return TOVA_E_OK;
}

int32_t QueryFeed(TMIMEMPContent* self, TContentSpec* spec, int32_t state)
{
    // Only arrived items are searched. A spec still held by a pending item is not found, which
    // means its part has not come or has not been tied to it yet.
    tova_pix pix = TMultiContent_FindItemBySpec(&self->fBase, tova_pix_nil, spec, tova_false);
    if (!pix) {
        // While the source is still being parsed the part may yet appear; after that its absence
        // is final.
        if (state == TOVA_MIMEMPCONT_STATE_WAITING)
            return TOVA_E_WOULDBLOCK;
        if (ClassOf(self)->fOptions & TOVA_MIMEMPCONT_OPTION_REDIRECT_UNFOUND)
            TContentSpec_SetAttrFlag(spec, TOVA_CONTENTSPEC_ATTR_REDIRECT, tova_true);
        return TOVA_E_NOTFOUND;
    }
    TMIMEMPContentItem item = ReadItem(self, pix);
    // The header is copied once, after it is whole, from the part's range in the source; later
    // queries find it set and skip this.
    if ((item.fFlag & TOVA_MIMEMPCONTITEM_FLAG_HEADER_DONE) && !spec->fCoreSpec->fHeader) {
        TString header{};
        {
            TovaLocked<const char, tova_vhandle> text(TContent_Content(self->fSrcContent));
            TovaMemoryFromScope from(kMemoryFrom);
            header = text.get() ? String_NewSS(text.get() + item.fHeader.off, item.fHeader.len) : TString{};
        }
        if (!header)
            return TOVA_E_NOMEM;
        TContentCoreSpec_SetHeader(spec->fCoreSpec, header);
    }
    if ((item.fFlag & TOVA_MIMEMPCONTITEM_FLAG_BODY) && item.fBody.len - item.fDelivered > 0) {
        if (!TContentSpec_IsWriteOpen(spec))
            TContentSpec_BeginWrite(spec, -1);
        const int32_t delivered = iTMIMEMPContent_DeliverBody(self, pix, spec);
        if (delivered != TOVA_E_OK)
            return delivered;
        TContentSpec_SniffType(spec);
        // Picks up the fDelivered that iTMIMEMPContent_DeliverBody stored. With the old copy the
        // test below would see bytes still missing and leave the write open.
        item = ReadItem(self, pix);
    }
    // A part can be complete in the source while its bytes are not all delivered, when the write
    // buffer was short of room. The spec then stays open, and the next query sends the rest.
    if ((item.fFlag & TOVA_MIMEMPCONTITEM_FLAG_COMPLETE) && item.fDelivered >= item.fBody.len) {
        if (TContentSpec_IsWriteOpen(spec))
            TContentSpec_EndWrite(spec);
        // From here on iTMIMEMPContent_Query returns at once for this spec.
        TContentSpec_SetFlag(spec, TOVA_CONTENTSPEC_FLAG_COMPLETE, tova_true);
        TContentSpec_SniffType(spec);
        const int32_t type = spec->fCoreSpec->fContentType;
        if (!spec->fCoreSpec->fContent &&
            (type == TOVA_MIMEID_RFC822 ||
             MIMEInfo_IDTestFlags(ContentClassOf(self)->fMIMEInfo, type, kMIMEFlagMultipart))) {
            // An empty multipart still needs a body to be read as one.
            TContentSpec_BeginWrite(spec, 0);
            int32_t room = 0;
            (void)TContentSpec_GetWriteBuffer(spec, 0, &room);
            TContentSpec_CommitWrite(spec, 0);
            TContentSpec_EndWrite(spec);
        }
    }
    return TOVA_E_OK;
}

// Moves one spec forward as far as the source allows. Parsing comes first, then a pending spec is
// tied to its part if that has arrived, and then the part's header and body are fed. WOULDBLOCK
// asks for another call when more has come; any other error is stored in the spec.
int32_t iTMIMEMPContent_Query(TMultiContent* multi, TContentSpec* spec)
{
    TMIMEMPContent* self = TMIMEMPContent_Of(multi);
    if (spec->fFlag & TOVA_CONTENTSPEC_FLAG_COMPLETE)
        return TOVA_E_OK;
    const int32_t state = ParseAll(self);
    if (state == TOVA_MIMEMPCONT_STATE_FAILED)
        return TOVA_E_GENERIC;
    if (const tova_pix pending = TMultiContent_FindItemBySpec(multi, tova_pix_nil, spec, tova_true)) {
        const TMIMEMPPendingItem record = ReadRecord<TMIMEMPPendingItem>(TreeOf(self), pending);
        tova_pix part = tova_pix_nil;
        if (record.fIndex >= 0) {
            // The index was made absolute by TMIMEMPContent_OpenPart, so the anchor is not needed
            // here.
            part = TMultiContent_NthItem(multi, record.fIndex);
        } else if (record.fURL) {
            part = iTMIMEMPContent_FindItemByLocation(self, record.fAnchor, record.fURL, RegistryOf(self));
        } else {
            TOVA_ASSERT(record.fMIMEType >= 0);
            part = iTMIMEMPContent_FindItemByType(self, record.fAnchor, record.fMIMEType);
        }
        const TMIMEMPContentItem item = part ? ReadItem(self, part) : TMIMEMPContentItem{};
        // EndHeader sees to it that a part has a location, so one without is normally still in its
        // header, and the pending spec goes on waiting.
        if (part && item.fLocation) {
            if (item.fContentSpec) {
                // The part already serves a load record asked for under another
                // name; a part's bytes go to one load record only.
                if (state == TOVA_MIMEMPCONT_STATE_WAITING)
                    return TOVA_E_WOULDBLOCK;
            } else {
                // The copy is made before anything changes, so running out of memory leaves the
                // item pending as it was. From here the spec goes by the part's own location and
                // not by the name it was asked for.
                const TURLString url = FixedString_NewFS(item.fLocation);
                if (!url)
                    return TOVA_E_NOMEM;
                TContentSpec_SetURL(spec, url);
                // Must come before QueryFeed, which finds the part only once the spec is on the
                // arrived item.
                TMultiContent_SettlePendingItem(multi, pending, part);
            }
        }
    }
    const int32_t result = QueryFeed(self, spec, state);
    // An open write is ended before the error is set, so a failed load does not leave the spec
    // waiting for more bytes.
    if (result != TOVA_E_OK && result != TOVA_E_WOULDBLOCK) {
        if (TContentSpec_IsWriteOpen(spec))
            TContentSpec_EndWrite(spec);
        TContentSpec_SetErrorCode(spec, result);
    }
    return result;
}

// ---- The class procedures --------------------------------------------------------------
int32_t iTMIMEMPContent_Open(TMultiContent* multi, TContentRequest* request, TContentSpec** out_spec)
{
    *out_spec = nullptr;
    TMIMEMPContent* self = TMIMEMPContent_Of(multi);
    // Parses what has arrived before looking for the part, so a part that has just come in is
    // found directly.
    if (TMIMEMPContent_Progress(multi) == TOVA_MIMEMPCONT_STATE_FAILED || !request)
        return TOVA_E_GENERIC;
    // Requests made by location are answered only by classes that set SERVE_LOCATION.
    if (TContentRequest_By(request) == TOVA_CONTENT_BY_LOCATION &&
        !(ClassOf(self)->fOptions & TOVA_MIMEMPCONT_OPTION_SERVE_LOCATION))
        return TOVA_E_NOTFOUND;
    const URLSchemeInfo* registry = request->fClass ? request->fClass->fURLSchemeInfo : RegistryOf(self);
    if (const tova_pix part = iTMIMEMPContent_FindItemByLocation(self, tova_pix_nil, request->fURL, registry)) {
        const int32_t result = iTMIMEMPContent_ItemSpec(self, part, out_spec);
        // WOULDBLOCK means the part was found but is not complete and has no spec yet; it is
        // served through a pending item below, and the query ties the two together.
        if (result != TOVA_E_WOULDBLOCK)
            return result;
    }
    // No further part can appear, so a pending item would wait for nothing.
    if (State(self) == TOVA_MIMEMPCONT_STATE_FINISHED)
        return TOVA_E_NOTFOUND;
    // A second request for the same URL shares the pending item already there, and so the same
    // spec; a part's bytes go to one spec only.
    tova_pix pending = TMultiContent_FindItemByURL(multi, tova_pix_nil, request->fURL, tova_true);
    if (!pending)
        pending = iTMIMEMPContent_NewPendingItem(self, -1, -1, request->fURL, tova_pix_nil);
    if (!pending)
        return TOVA_E_NOMEM;
    TContentSpec* spec = TMultiContent_ItemSpec(multi, pending);
    // TMultiContent_ItemSpec takes no reference, so the caller's own is added here and the item
    // keeps its one.
    TContentSpec_AddRef(spec);
    *out_spec = spec;
    return TOVA_E_OK;
}

void iTMIMEMPContent_Tidy(TMultiContent* multi)
{
    TMIMEMPContent* self = TMIMEMPContent_Of(multi);
    // The input and the reader go before the source is let go, because the input points at the
    // source's bytes. The common fields go last, and the block itself is freed by
    // TMultiContent_Delete, which runs this procedure.
    TReaderInput_Finalize(&self->fInput);
    TReader_Tidy(&self->fReader);
    TReaderHandler_Tidy(&self->fHandler);
    TTokenizer_Tidy(&self->fTokenizer.fBase);
    if (self->fSrcContent)
        TContent_Delete(self->fSrcContent);
    self->fSrcContent = nullptr;
    TMultiContent_Tidy(multi);
}

void iTMIMEMPContent_TidyItem(TMultiContent*, void* item_data, tova_bool pending)
{
    // The two lists hold different records, so this flag decides how item_data is read; a wrong
    // value would free the wrong words as strings.
    if (pending) {
        TMIMEMPPendingItem record;
        memcpy(&record, item_data, sizeof(record));
        FixedString_Release(&record.fURL);
        memcpy(item_data, &record, sizeof(record));
        return;
    }
    TMIMEMPContentItem item;
    memcpy(&item, item_data, sizeof(item));
    if (item.fLocation)
        TFixedString_Delete(item.fLocation);
    if (item.fContentID)
        TFixedString_Delete(item.fContentID);
    // The cleared fields are written back so that the item no longer names strings that are gone.
    item.fLocation = tova_handle_nil;
    item.fContentID = tova_handle_nil;
    memcpy(item_data, &item, sizeof(item));
}

void iTMIMEMPContent_Abort(TMultiContent* multi)
{
    TMIMEMPContent* self = TMIMEMPContent_Of(multi);
    if (self->fSrcContent)
        TContent_Abort(self->fSrcContent);
}

int32_t iTMIMEMPContent_RootInfo(TMultiContent* multi, TMultiContentRootInfo* out_info)
{
    TOVA_ASSERT(out_info != nullptr);
    TMIMEMPContent* self = TMIMEMPContent_Of(multi);
    if (!out_info || !self->fSrcContent)
        return TOVA_E_NOTFOUND;
    // The source is the root document of its parts. The URL is lent and stays valid no longer than
    // the source does.
    out_info->fURL = TContent_URL(self->fSrcContent);
    out_info->fCertList = TContent_CertList(self->fSrcContent);
    return TOVA_E_OK;
}

// ---- Revival ---------------------------------------------------------------------------
// A reviver that takes over the request; nil when out of memory, the request then untouched.
TMultiContentReviver* MIMEMPReviver_New(TMultiContentReviverClass* klass, TContentRequest* request)
{
    TMIMEMPReviver* reviver;
    {
        TovaMemoryFromScope from(kMemoryFrom);
        reviver = static_cast<TMIMEMPReviver*>(tova_std_memory_zeroalloc(int32_t(sizeof(TMIMEMPReviver))));
    }
    if (!reviver)
        return nullptr;
    TMultiContentReviver_Initialize(&reviver->fBase, klass);
    TContentRequest_Move(&reviver->fRequest, request);
    return &reviver->fBase;
}

int32_t iTMIMEMPContent_NewReviver(TMultiContentReviverClass* klass, TMultiContent* multi,
                                   TMultiContentReviver** out_reviver)
{
    *out_reviver = nullptr;
    TMIMEMPContent* self = TMIMEMPContent_Of(multi);
    // A message part's own parts live only as long as the container that holds
    // it: there is no request that would bring them back alone.
    if (TContent_MultiContent(self->fSrcContent))
        return TOVA_E_INVAL;
    TContentRequest request;
    // A request equal to the one that loaded the source, with the same flags, so that reviving can
    // load it again.
    const int32_t made = TContentRequest_InitFromContent(&request, self->fSrcContent->fRequestFlag, self->fSrcContent);
    if (made != TOVA_E_OK)
        return made;
    // The request's clone of the source only names it; it must not keep the load alive.
    if (request.fSrcContent)
        TContent_Abort(request.fSrcContent);
    *out_reviver = MIMEMPReviver_New(klass, &request);
    if (!*out_reviver) {
        // The request was not moved into a reviver, so it is still this method's to tidy.
        TContentRequest_Tidy(&request);
        return TOVA_E_NOMEM;
    }
    return TOVA_E_OK;
}

tova_bool iTMIMEMPContent_ReviverEquals(const TMultiContentReviver* a, const TMultiContentReviver* b)
{
    return TContentRequest_IsEqual(&reinterpret_cast<const TMIMEMPReviver*>(a)->fRequest,
                                   &reinterpret_cast<const TMIMEMPReviver*>(b)->fRequest, 0);
}

int32_t iTMIMEMPContent_Revive(TMultiContentReviver* base, TMultiContent** out_multi)
{
    *out_multi = nullptr;
    auto* reviver = reinterpret_cast<TMIMEMPReviver*>(base);
    TContentClass* content_class = reviver->fRequest.fClass;
    if (!content_class)
        return TOVA_E_GENERIC;
    TContent* content = nullptr;
    // Loads the source again from the stored request, which stays in the reviver for another
    // revival.
    const int32_t opened = TContent_OpenRequest(content_class, &reviver->fRequest, &content);
    if (opened != TOVA_E_OK)
        return opened;
    auto* klass = reinterpret_cast<TMIMEMPContentClass*>(base->fClass->fMultiContentClass);
    TMultiContent* multi = MIMEMPContent_New(klass, content);
    // The multi-content made above holds a clone of its own, so this reference is dropped whether
    // or not it was made.
    TContent_Delete(content);
    if (!multi)
        return TOVA_E_NOMEM;
    *out_multi = multi;
    return TOVA_E_OK;
}

void iTMIMEMPContent_FreeReviver(TMultiContentReviver* base)
{
    // The request is all the reviver holds; the block itself is not freed here.
    TContentRequest_Tidy(&reinterpret_cast<TMIMEMPReviver*>(base)->fRequest);
}

void MIMEMPReviverClass_Initialize(TMultiContentReviverClass* klass, TMultiContentClass* multi_class)
{
    MultiContentReviverClass_Initialize(klass, multi_class);
    klass->fNew = iTMIMEMPContent_NewReviver;
    klass->fEquals = iTMIMEMPContent_ReviverEquals;
    klass->fRevive = iTMIMEMPContent_Revive;
    klass->fFree = iTMIMEMPContent_FreeReviver;
}

}  // namespace

void MIMEMPContentClass_Initialize(TMIMEMPContentClass* klass, TContentClass* content_class, TTree* tree,
                                   TContentChannelClass* channel_class)
{
    // The common setup runs first, so the procedures and type set below stand.
    MultiContentClass_Initialize(&klass->fBase, content_class, tree, channel_class);
    klass->fBase.fType = TOVA_MULTICONTENT_MULTIPART;
    klass->fBase.fOpenProc = iTMIMEMPContent_Open;
    klass->fBase.fTidyProc = iTMIMEMPContent_Tidy;
    klass->fBase.fItemTidyProc = iTMIMEMPContent_TidyItem;
    klass->fBase.fQueryProc = iTMIMEMPContent_Query;
    klass->fBase.fAbortProc = iTMIMEMPContent_Abort;
    klass->fBase.fRootInfoProc = iTMIMEMPContent_RootInfo;
    klass->fOptions = 0;
    // The largest slice lets a parse take in all the bytes at hand in one call; a smaller value
    // set later would spread the work over several.
    klass->fTimeSlice = INT_MAX;
    InetMsgTokenizerClass_Initialize(&klass->fTokenizerClass);
    TReaderHandlerClass_Init(&klass->fHandlerClass, iTMIMEMPContent_HandleToken);
    MIMEMPReviverClass_Initialize(&klass->fReviverClass, &klass->fBase);
    klass->fBase.fReviverClass = &klass->fReviverClass;
}

void MIMEMPContentClass_Finalize(TMIMEMPContentClass* klass)
{
    // Taken down in the reverse order of the setup.
    TReaderHandlerClass_Finalize(&klass->fHandlerClass);
    InetMsgTokenizerClass_Finalize(&klass->fTokenizerClass);
    MultiContentClass_Finalize(&klass->fBase);
}

TMultiContent* MIMEMPContent_New(TMIMEMPContentClass* klass, TContent* content)
{
    if (!content)
        return nullptr;
    // A part's nested multipart was cut into the same items, but a message
    // part's body is only bytes there: its own parts are read afresh.
    if (TContent_IsMultiContentType(content, TOVA_MULTICONTENT_MULTIPART) &&
        TContent_ContentType(content) != TOVA_MIMEID_RFC822)
        return TMultiContent_AddRef(TContent_MultiContent(content));
    TMIMEMPContent* self;
    {
        // Zeroed memory matters: the tree pixes, flags and handles not set below start as 0.
        TovaMemoryFromScope from(kMemoryFrom);
        self = static_cast<TMIMEMPContent*>(tova_std_memory_zeroalloc(int32_t(sizeof(TMIMEMPContent))));
    }
    if (!self)
        return nullptr;
    if (!TMultiContent_Initialize(&self->fBase, &klass->fBase)) {
        tova_std_memory_free(self);
        return nullptr;
    }
    self->fFlag = 0;
    self->fContainerPix = tova_pix_nil;
    {
        TovaMemoryFromScope from(kMemoryFrom);
        // The multi-content keeps its own clone, so the caller may delete its content right after
        // this call, as iTMIMEMPContent_Revive does.
        self->fSrcContent = TContent_Clone(content);
    }
    if (!self->fSrcContent || !TTokenizer_Init(&self->fTokenizer.fBase, &klass->fTokenizerClass.fBase)) {
        if (self->fSrcContent)
            TContent_Delete(self->fSrcContent);
        // Undone by hand and not with TMultiContent_Delete, whose tidy procedure would also tear
        // down the reader, handler and input, which are not set up yet.
        self->fBase.fRefCount = 0;
        TMultiContent_Tidy(&self->fBase);
        tova_std_memory_free(self);
        return nullptr;
    }
    TReaderHandler_Init(&self->fHandler, &klass->fHandlerClass);
    // `self` is the user data that the reader passes to iTMIMEMPContent_HandleToken.
    TReader_Init(&self->fReader, &self->fTokenizer.fBase, &self->fHandler, self);
    // The null buffer tells ParseAll that no bytes have been given yet; the real text is set there
    // on the first call.
    TReaderInput_Initialize(&self->fInput, nullptr, 0, -1, tova_false);
    return &self->fBase;
}

int32_t TMIMEMPContent_Progress(TMultiContent* multi) { return ParseAll(TMIMEMPContent_Of(multi)); }

int32_t TMIMEMPContent_OpenPart(TMultiContent* multi, TContent* content, int32_t index, int32_t type,
                                TFixedString url, TContent** out_content)
{
    *out_content = nullptr;
    TMIMEMPContent* self = TMIMEMPContent_Of(multi);
    const bool by_index = index >= 0;
    const bool by_url = url != tova_handle_nil;
    const bool by_type = type >= 0;
    // At least one key is needed and all three together are refused. When two are given, the index
    // goes before the URL and the URL before the type, in the same order as iTMIMEMPContent_Query
    // reads a pending item.
    if ((!by_index && !by_url && !by_type) || (by_index && by_url && by_type))
        return TOVA_E_INVAL;
    (void)TMIMEMPContent_Progress(multi);
    TContentSpec* given = content ? TContent_ContentSpec(content) : nullptr;
    // The anchor is the part that `content` shows, found by its spec; it stays nil when there is
    // no content or its spec is not on an arrived item.
    const tova_pix anchor = given ? TMultiContent_FindItemBySpec(multi, tova_pix_nil, given, tova_false) : tova_pix_nil;
    tova_pix part = tova_pix_nil;
    int32_t position = -1;
    if (by_index) {
        // Index 0 is the first item after the anchor: with the anchor at position 2 it gives
        // position 3, and without an anchor position 0. The sum is stored in a pending item as an
        // absolute position.
        position = (anchor ? TMultiContent_ItemIndex(multi, anchor) + 1 : 0) + index;
        part = TMultiContent_NthItem(multi, position);
    } else if (by_url) {
        part = iTMIMEMPContent_FindItemByLocation(self, anchor, url, RegistryOf(self));
    } else {
        part = iTMIMEMPContent_FindItemByType(self, anchor, type);
    }
    TContentSpec* spec = nullptr;
    if (part) {
        const int32_t result = iTMIMEMPContent_ItemSpec(self, part, &spec);
        if (result != TOVA_E_OK && result != TOVA_E_WOULDBLOCK)
            return result;
    }
    tova_pix pending = tova_pix_nil;
    // No part yet, or one that is not complete: a pending item carries the same search, so that
    // the query can repeat it when more has been parsed.
    if (!spec) {
        pending = iTMIMEMPContent_NewPendingItem(self, position, by_index ? -1 : type,
                                                 by_index ? tova_handle_nil : url, anchor);
        if (!pending)
            return TOVA_E_NOMEM;
        spec = TMultiContent_ItemSpec(multi, pending);
        spec->fCoreSpec->fContentType = TOVA_MULTICONTENT_PLACEHOLDER_TYPE;
        // One reference stays with the pending item; this one is for the new content.
        TContentSpec_AddRef(spec);
    }
    TContent* made;
    {
        TovaMemoryFromScope from(kMemoryFrom);
        made = Content_New(ContentClassOf(self), nullptr);
    }
    // Without memory for the content, a pending item made for it goes again.
    auto fail = [&]() -> int32_t {
        TContentSpec_Unref(spec, tova_false);
        // Only an item made in this call is removed; a spec taken from an arrived part stays on
        // its item.
        if (pending)
            TMultiContent_RemoveItem(multi, pending);
        return TOVA_E_NOMEM;
    };
    if (!made)
        return fail();
    if (content) {
        made->fRequestFlag = content->fRequestFlag;
        if (content->fFragment && !TContent_SetFragment(made, content->fFragment, content->fFragmentCharSet)) {
            // The spec is not attached to the content yet, so deleting the content leaves its
            // reference alone and fail() can drop it once.
            TContent_Delete(made);
            return fail();
        }
    }
    // The content takes over the reference, so no path below may call fail().
    made->fContentSpec = spec;
    TContent_SetMultiContent(made, multi);
    *out_content = made;
    return TOVA_E_OK;
}

tova_pix TMIMEMPContent_FindPart(TMultiContent* multi, TURLString url)
{
    TMIMEMPContent* self = TMIMEMPContent_Of(multi);
    (void)TMIMEMPContent_Progress(multi);
    // Searches arrived parts only and makes no pending item, so nil may also mean that the part
    // has not come yet.
    return iTMIMEMPContent_FindItemByLocation(self, tova_pix_nil, url, RegistryOf(self));
}

TMIMEMPContentItem TMIMEMPContent_ReadItem(TMultiContent* multi, tova_pix item)
{
    // The copy's strings and spec still belong to the item; the caller must not release them, nor
    // use them after the item is removed.
    return ReadItem(TMIMEMPContent_Of(multi), item);
}
