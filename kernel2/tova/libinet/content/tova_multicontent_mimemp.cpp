// MIME multipart contents: the parts of a multipart message as the items of
// a multi-content (see tova_multicontent.h). The message is parsed by the
// MIME library as its body arrives; a part becomes an item once the part
// after it has begun or the message has ended, with its body decoded.
#include "tova/libinet/content/tova_multicontent.h"

#include <cstring>

#include "package/tova/package/mime/tova_mime_nparser.h"
#include "package/tova/package/mime/tova_mime_token.h"
#include "tova/libtova/memory/tova_memory.h"

namespace tova2 {

namespace {

// The parse: the library's tree class, its parser, and how far the item walk got.
struct Parse {
    // The parts whose fPart values the items keep live in this tree, so it stays until DropParse
    // even after the parser has finished.
    MIMEData fTree;
    TMIMEParser fParser;
    int32_t fResult;  // the parser's last answer: -2 more, 0 finished, else failed
};

// The cast relies on fBase being the first member of TMIMEMultipartContent, and on the hooks being
// called only for multi-contents of this class.
TMIMEMultipartContent* MultipartOf(TMultiContent* multi) { return reinterpret_cast<TMIMEMultipartContent*>(multi); }

// Returns a copy, so the tree lock is gone on return. The load and strings in the copy are
// borrowed from the item: a caller that keeps one takes its own reference, as MultipartOpen does.
TMIMEMultipartItem ReadItem(TMultiContent* multi, tova_pix item)
{
    TMIMEMultipartItem rec{};
    TTree* tree = multi->fClass->fTree;
    std::memcpy(&rec, TTree_LockItem(tree, item), sizeof rec);
    TTree_UnlockItem(tree, item);
    return rec;
}

// Overwrites the whole record without releasing what the item held before, so the caller deals
// with the old strings and load first.
void WriteItem(TMultiContent* multi, tova_pix item, const TMIMEMultipartItem& rec)
{
    TTree* tree = multi->fClass->fTree;
    std::memcpy(TTree_LockItem(tree, item), &rec, sizeof rec);
    TTree_UnlockItem(tree, item);
}

// The text of a header's value (or of a parameter): tokens by their registered text.
const char* ValueText(MIMEData* tree, tova_pix header, int32_t* out_length, bool* out_held)
{
    *out_held = false;
    *out_length = 0;
    if (!header)
        return nullptr;
    int32_t registry = 0, index = 0;
    // A registered token's text belongs to the token table and needs no release, so out_held stays
    // false here. Only text taken from the header's fragment below is held.
    if (TMIMETree_GetHeaderToken(tree, header, 1, &registry, &index))
        return TMIMEToken_Text(registry, index, out_length);
    const TMIMEHeader rec = TMIMETree_Read<TMIMEHeader>(tree, header);
    const char* text = TMIMEFragment_Ref(&rec.fValue, 0, out_length);
    *out_held = text != nullptr;
    return text;
}

// Pairs with ValueText and takes its out_held answer. For a nil header, a token or a value without
// text that is false, and nothing is read or released; the text must not be used afterwards.
void ReleaseValue(MIMEData* tree, tova_pix header, bool held)
{
    if (!held)
        return;
    const TMIMEHeader rec = TMIMETree_Read<TMIMEHeader>(tree, header);
    TMIMEFragment_Unref(&rec.fValue, 0);
}

tova_pix PartHeader(MIMEData* tree, tova_pix part, const char* name)
{
    return TMIMETree_FindHeader(tree, TMIMETree_PartHeaderList(tree, part), name, int32_t(std::strlen(name)));
}

// The message's boundary and "start" once its header is read: the root URI
// from "start" ("cid:" and the value without its first and last character).
void ReadMessageHeader(TMIMEMultipartContent* self, MIMEData* tree, tova_pix message)
{
    // The bit makes this a one-time step, though TMIMEMultipartContent_Progress calls it on each
    // pass that finds a message.
    if (self->fState & TOVA_MIMEMP_BOUNDARY_KNOWN)
        return;
    const tova_pix type = TMIMETree_FindPartHeader(tree, message, TOVA_MIMEREG_NAME, TOVA_MIMENAME_CONTENT_TYPE);
    // Without a content type header in the tree the bit stays clear, so the next pass looks again.
    if (!type)
        return;
    self->fState |= TOVA_MIMEMP_BOUNDARY_KNOWN;
    const tova_pix start = TMIMETree_FindHeader(tree, type, "start", 5);
    int32_t length = 0;
    bool held = false;
    const char* value = ValueText(tree, start, &length, &held);
    // A value of up to two characters would leave nothing between the brackets. For "<a@b>",
    // length is 5: 7 bytes are allocated, "cid:" fills the first 4 and the 3 bytes "a@b" follow,
    // which is the form CidMatches compares with.
    if (value && length > 2 && !self->fRootURI) {
        char* text = static_cast<char*>(tova_std_memory_alloc(length + 2));
        if (text) {
            std::memcpy(text, "cid:", 4);
            std::memcpy(text + 4, value + 1, size_t(length - 2));
            self->fRootURI = FixedString_NewSS(text, length + 2);
            tova_std_memory_free(text);
        }
    }
    ReleaseValue(tree, start, held);
}

// The scheme compares without regard to case, so "CID:x" counts too; a URL shorter than 4
// characters does not.
bool IsCid(TURLString url)
{
    const TURLStringText text(url);
    return text.Length() >= 4 && tova_ss_iequal_ss(text.Text(), 4, "cid:", 4);
}

// Writes the part's decoded body beyond what the load holds; a complete part
// also closes the load and makes it done with the part's type. False without
// memory (the load's error then).
bool Deliver(TContentSpec* spec, MIMEData* tree, tova_pix part, bool complete)
{
    int32_t length = 0;
    const char* body = TMIMETree_RefBodyByPart(tree, part, 0, &length, nullptr, nullptr);
    // What the load already holds is the resume point, so repeated calls for a growing part never
    // write a byte twice. With 100 bytes held and 140 decoded, wanted is 40 and the copy starts at
    // body + 100.
    const int32_t have = spec->fCore->fCurrentLength;
    bool ok = true;
    // The second condition is for a complete part with an empty body: the load is still opened for
    // writing, with wanted 0, so that it is closed below like one with data.
    if (length > have || (complete && !TContentSpec_IsWriteOpen(spec) && have == 0)) {
        if (!TContentSpec_IsWriteOpen(spec))
            TContentSpec_OpenWrite(spec, -1);
        const int32_t wanted = length > have ? length - have : 0;
        int32_t room = 0;
        char* buffer = TContentSpec_WriteBuffer(spec, wanted, &room);
        ok = buffer && room >= wanted;
        if (ok && wanted > 0)
            std::memcpy(buffer, body + have, size_t(wanted));
        // The commit runs on failure too, with 0 bytes, so the write buffer asked for above is
        // always answered by a commit.
        TContentSpec_CommitWrite(spec, ok ? wanted : 0);
    }
    if (body)
        TMIMETree_UnrefBodyByPart(tree, part, 0);
    if (!ok) {
        TContentSpec_StoreError(spec, TOVA_E_NOMEM);
        return false;
    }
    // A part still arriving leaves the load open for writing and not done; a later call adds the
    // rest.
    if (!complete)
        return true;
    // The load is closed and its type set before it is marked done, since MultipartItemProgress
    // takes the done flag as the end of the work.
    if (TContentSpec_IsWriteOpen(spec))
        TContentSpec_CloseWrite(spec);
    const int32_t type = TMIMETree_PartContentType(tree, part);
    // A negative answer means no usable type for the part, which then counts as plain text.
    spec->fCore->fMIMEType = type >= 0 ? type : TOVA_MIME_TEXT_PLAIN;
    spec->fFlags |= TOVA_SPEC_TYPE_KNOWN | TOVA_SPEC_DONE;
    spec->fSource = TOVA_SPEC_SOURCE_ENGINE;
    return true;
}

// The part's "Content-Location" made absolute (nil none); false without memory.
bool PartURL(TMIMEMultipartContent* self, MIMEData* tree, tova_pix part, TURLString* out_url)
{
    *out_url = tova_handle_nil;
    int32_t length = 0;
    bool held = false;
    const tova_pix location = PartHeader(tree, part, "Content-Location");
    const char* value = ValueText(tree, location, &length, &held);
    bool ok = true;
    if (value && length > 0) {
        // A root that is no base (a "cid:" one) leaves the message's own URL as the base.
        const URLSchemeInfo* schemes = self->fBase.fClass->fHub->fSchemes;
        const bool root_is_base = self->fRootURI && !IsCid(self->fRootURI);
        const TURLString base = root_is_base ? self->fRootURI : TContent_URL(self->fSource);
        // Only lack of memory is a failure. A location that cannot be made absolute for another
        // reason does not stop the part from becoming an item.
        ok = URLString_MakeAbsoluteURL(base, value, length, schemes, out_url, nullptr) != TOVA_E_NOMEM;
    }
    ReleaseValue(tree, location, held);
    return ok;
}

// The pending load of the URL taking the whole part, or a new done load of it; nil without memory.
TContentSpec* PartSpec(TMIMEMultipartContent* self, MIMEData* tree, tova_pix part, TURLString url)
{
    TMultiContent* multi = &self->fBase;
    // Only loads asked for by the part's Content-Location are found here. One asked for by a
    // "cid:" URL matching the Content-ID is filled later, by MultipartItemProgress.
    const tova_pix pending = url ? TMultiContent_FindItemByURL(multi, url, tova_true) : tova_pix_nil;
    TContentSpec* spec = pending ? TMultiContent_ItemSpec(multi, pending) : nullptr;
    // This reference is the one returned to the caller. It also keeps the pending load alive when
    // its pending item is deleted below. Contents already opened on that load then see it finish,
    // with no second copy of the body.
    if (spec)
        TContentSpec_ChangeRefCount(spec, 1, tova_false);
    else if (!(spec = ContentSpec_Create(multi->fClass->fHub, nullptr)))
        return nullptr;
    if (!spec->fURL && url)
        TContentSpec_StoreURL(spec, url);
    // On failure only the reference taken above is dropped: a new load loses its only one, while a
    // pending load keeps that of its item.
    if (!Deliver(spec, tree, part, true)) {
        TContentSpec_ChangeRefCount(spec, -1, tova_false);
        return nullptr;
    }
    // The pending item goes only after the delivery has succeeded, so a failure leaves it in the
    // pending list.
    if (pending)
        TMultiContent_DeleteItem(multi, pending);
    return spec;
}

// An item for a part that is complete; false without memory.
bool AddPart(TMIMEMultipartContent* self, MIMEData* tree, tova_pix part)
{
    TMultiContent* multi = &self->fBase;
    // The record gathers what the new item will own. Until TMultiContent_AddItem succeeds, this
    // function owns the URL, the Content-ID and the load reference, and the failure path at the
    // end gives back those that were made.
    TMIMEMultipartItem rec{nullptr, tova_handle_nil, tova_handle_nil, part};
    bool ok = PartURL(self, tree, part, &rec.fURL);
    int32_t length = 0;
    bool held = false;
    const tova_pix id = PartHeader(tree, part, "Content-ID");
    const char* value = ValueText(tree, id, &length, &held);
    if (ok && value && length > 0)
        ok = (rec.fContentID = FixedString_NewSS(value, length)) != tova_handle_nil;
    ReleaseValue(tree, id, held);
    // Without a "start" parameter the first part to become an item is the root: its own URL if it
    // has one, else the URL of the message. The count must still be 0, so later parts never change
    // the root.
    if (ok && !self->fRootURI && multi->fItemCount == 0) {
        const TURLString root = rec.fURL ? rec.fURL : TContent_URL(self->fSource);
        self->fRootURI = root ? FixedString_NewFS(root) : tova_handle_nil;
    }
    if (ok)
        ok = (rec.fSpec = PartSpec(self, tree, part, rec.fURL)) != nullptr;
    if (ok && TMultiContent_AddItem(multi, &rec, int32_t(sizeof rec), tova_false))
        return true;
    if (rec.fSpec)
        TContentSpec_ChangeRefCount(rec.fSpec, -1, tova_false);
    if (rec.fURL)
        TFixedString_Delete(rec.fURL);
    if (rec.fContentID)
        TFixedString_Delete(rec.fContentID);
    return false;
}

// AddParts walks the whole parse again on each pass; this check keeps a part from becoming a
// second item. It is a linear search through the item list.
bool KnownPart(TMultiContent* multi, tova_pix part)
{
    TTree* tree = multi->fClass->fTree;
    for (tova_pix item = TTree_FirstChild(tree, multi->fItems); item; item = TTree_Next(tree, item))
        if (ReadItem(multi, item).fPart == part)
            return true;
    return false;
}

// A pending load of the part that is still arriving gets what has been decoded of it.
bool DeliverArriving(TMIMEMultipartContent* self, MIMEData* tree, tova_pix part)
{
    // With no load waiting there is nobody to feed, so the URL work is skipped; the part is
    // delivered as a whole once it is complete.
    if (!self->fBase.fPendingCount)
        return true;
    TURLString url = tova_handle_nil;
    if (!PartURL(self, tree, part, &url))
        return false;
    const tova_pix pending = url ? TMultiContent_FindItemByURL(&self->fBase, url, tova_true) : tova_pix_nil;
    TContentSpec* spec = pending ? TMultiContent_ItemSpec(&self->fBase, pending) : nullptr;
    // No matching pending load counts as success; false means lack of memory and makes the whole
    // multi-content fail.
    const bool ok = !spec || Deliver(spec, tree, part, false);
    if (url)
        TFixedString_Delete(url);
    return ok;
}

// Items for the leaf parts that are complete: followed by another part or in
// a finished message; the one still arriving feeds the load waiting for it.
bool AddParts(TMIMEMultipartContent* self, MIMEData* tree, tova_pix parent, bool finished)
{
    TTree* parts = &tree->fTree;
    for (tova_pix part = TTree_FirstChild(parts, parent); part; part = TTree_Next(parts, part)) {
        // With parts A, B and C in the tree and the message still arriving, A and B are complete
        // because a part follows them. C has no successor and stays incomplete until the parser
        // has finished.
        const bool complete = finished || TTree_Next(parts, part);
        if (TTree_FirstChild(parts, part)) {
            // A container is not an item itself, only its leaves are. Its own completeness is
            // passed down as `finished`, so the last leaf of a nested multipart is complete as
            // soon as a part follows the container.
            if (!AddParts(self, tree, part, complete))
                return false;
        } else if (KnownPart(&self->fBase, part)) {
            continue;
        } else if (!(complete ? AddPart(self, tree, part) : DeliverArriving(self, tree, part))) {
            return false;
        }
    }
    return true;
}

// Replaces only the low two bits, so the boundary and link navigation bits survive. The state is
// final: TMIMEMultipartContent_Progress returns it at once from then on.
uint32_t Fail(TMIMEMultipartContent* self)
{
    self->fState = (self->fState & ~3u) | TOVA_MIMEMP_FAILED;
    return TOVA_MIMEMP_FAILED;
}

bool SourceLoading(const TMIMEMultipartContent* self) { return !TContent_CheckDone(self->fSource); }

tova_bool CidMatches(TURLString url, TFixedString id)
{
    if (!url || !id)
        return tova_false;
    const TURLStringText u(url);
    const int32_t id_length = TFixedString_Length(id);
    if (!IsCid(url) || id_length < 2)
        return tova_false;
    const auto* block = static_cast<const TFixedStringBlock*>(tova_std_handle_lock(id));
    // The URL loses its 4 characters of "cid:" and the ID its two brackets. "cid:a@b" (7) and
    // "<a@b>" (5) both leave 3 characters, which must then match byte for byte, case included.
    const tova_bool equal = u.Length() - 4 == id_length - 2 &&
                            std::memcmp(u.Text() + 4, block->fText + 1, size_t(id_length - 2)) == 0;
    tova_std_handle_unlock(id);
    return equal;
}

// An item answers by its location or by its Content-ID, whichever matches. The first match in list
// order wins, so of two parts with the same URL the earlier one is served.
tova_pix FindItem(TMultiContent* multi, TURLString url)
{
    TTree* tree = multi->fClass->fTree;
    for (tova_pix item = TTree_FirstChild(tree, multi->fItems); item; item = TTree_Next(tree, item)) {
        const TMIMEMultipartItem rec = ReadItem(multi, item);
        if ((rec.fURL && url && TURLString_CompareUS(rec.fURL, url, 63)) || CidMatches(url, rec.fContentID))
            return item;
    }
    return tova_pix_nil;
}

int32_t MultipartOpen(TMultiContent* multi, TContentRequest* request, TContentSpec** out_spec)
{
    *out_spec = nullptr;
    TMIMEMultipartContent* self = MultipartOf(multi);
    // The parse is advanced first, so that parts which have arrived since the last call can be
    // found. After a failure even parts that already became items are no longer opened.
    if (TMIMEMultipartContent_Progress(self) == TOVA_MIMEMP_FAILED)
        return TOVA_E_GENERIC;
    // While the source is loading, a URL without an item may belong to a part still to come, so
    // the request is left to the multi-content. Once the source is done the same miss is final.
    const int32_t later = SourceLoading(self) ? TOVA_MULTICONTENT_NOT_HANDLED : TOVA_E_NOTFOUND;
    if (request && (request->fFlags & TOVA_CONTENT_BY_MASK) == TOVA_CONTENT_BY_LINK &&
        !(self->fState & TOVA_MIMEMP_LINK_NAVIGATION))
        return TOVA_E_NOTFOUND;
    // No request at all means the root part. Its URI may still be unknown, which counts as a miss
    // like an unknown URL.
    const TURLString url = request ? request->fURL : self->fRootURI;
    if (!url)
        return later;
    const tova_pix item = FindItem(multi, url);
    if (!item)
        return later;
    TContentSpec* spec = ReadItem(multi, item).fSpec;
    if (!spec)
        return TOVA_MULTICONTENT_NOT_HANDLED;
    // The item keeps its own reference; this one goes to the caller.
    TContentSpec_ChangeRefCount(spec, 1, tova_false);
    *out_spec = spec;
    return TOVA_E_OK;
}

int32_t MultipartItemProgress(TMultiContent* multi, TContentSpec* spec)
{
    TMIMEMultipartContent* self = MultipartOf(multi);
    if (spec->fFlags & TOVA_SPEC_DONE)
        return 0;
    if (TMIMEMultipartContent_Progress(self) == TOVA_MIMEMP_FAILED)
        return TOVA_E_GENERIC;
    // A load asked for without a URL becomes a load of the root as soon as the root is known.
    // Changing its type makes this happen once; until then the caller is told to keep waiting.
    if (spec->fCore->fMIMEType == TOVA_MIME_PLACEHOLDER) {
        if (!self->fRootURI)
            return TOVA_MULTICONTENT_NOT_HANDLED;
        TContentSpec_StoreURL(spec, self->fRootURI);
        spec->fCore->fMIMEType = TOVA_MIME_UNDECIDED;
    }
    // A part found since takes over the pending load when it became an item.
    if (spec->fFlags & TOVA_SPEC_DONE)
        return 0;
    // This reaches pending loads that PartSpec could not match by location, such as the former
    // placeholder or one asked for by a "cid:" URL. They get a copy of the found item's body and
    // its type.
    const tova_pix item = spec->fURL ? FindItem(multi, spec->fURL) : tova_pix_nil;
    if (item) {
        TContentSpec* found = ReadItem(multi, item).fSpec;
        const char* bytes = nullptr;
        int32_t length = 0;
        // The found load's body stays locked only for the copy, and it is unlocked before the
        // result is checked so that the error return leaves no lock behind.
        if (found && TContentCoreSpec_LockBody(found->fCore, &bytes, &length)) {
            const bool appended = TContentSpec_AppendData(spec, bytes, length);
            TContentCoreSpec_UnlockBody(found->fCore);
            if (!appended)
                return TOVA_E_NOMEM;
        }
        if (TContentSpec_IsWriteOpen(spec))
            TContentSpec_CloseWrite(spec);
        spec->fCore->fMIMEType = found ? found->fCore->fMIMEType : TOVA_MIME_TEXT_PLAIN;
        spec->fFlags |= TOVA_SPEC_TYPE_KNOWN | TOVA_SPEC_DONE;
        return 0;
    }
    return SourceLoading(self) ? TOVA_MULTICONTENT_NOT_HANDLED : TOVA_E_NOTFOUND;
}

// Frees the two strings the item owns and writes the cleared handles back, so that the tree holds
// no dangling ones. The load reference is not dropped here.
void MultipartReleaseItem(TMultiContent* multi, tova_pix item)
{
    TMIMEMultipartItem rec = ReadItem(multi, item);
    if (rec.fURL)
        TFixedString_Delete(rec.fURL);
    if (rec.fContentID)
        TFixedString_Delete(rec.fContentID);
    rec.fURL = rec.fContentID = tova_handle_nil;
    WriteItem(multi, item, rec);
}

void DropParse(TMIMEMultipartContent* self)
{
    auto* parse = static_cast<Parse*>(self->fParse);
    if (!parse)
        return;
    // The parser was created on fTree, so it is deleted before the tree is finalized.
    if (parse->fParser)
        TMIMEParser_Delete(parse->fParser);
    MIMEData_Finalize(&parse->fTree);
    tova_std_memory_free(parse);
    self->fParse = nullptr;
}

void MultipartFinalize(TMultiContent* multi)
{
    TMIMEMultipartContent* self = MultipartOf(multi);
    // The items go first: deleting them runs the class's hooks, which expect the rest of the
    // record to be intact. The record itself is not freed here but by TMultiContent_Release after
    // this hook.
    TMultiContent_Finalize(multi);
    DropParse(self);
    TContent_Release(self->fSource);
    self->fSource = nullptr;
    if (self->fRootURI)
        TFixedString_Delete(self->fRootURI);
    self->fRootURI = tova_handle_nil;
}

// ---- Revivers -----------------------------------------------------------------------------

int32_t MakeReviver(TMultiContent* multi, TMultiContentReviver** out_reviver)
{
    *out_reviver = nullptr;
    const TContent* source = MultipartOf(multi)->fSource;
    // A reviver loads the source again from its request alone. A source that itself came out of a
    // multi-content is refused.
    if (source->fMultiContent)
        return TOVA_E_INVAL;
    auto* reviver = static_cast<TMIMEMultipartReviver*>(tova_std_memory_zeroalloc(int32_t(sizeof(TMIMEMultipartReviver))));
    if (!reviver)
        return TOVA_E_NOMEM;
    if (TContentRequest_InitByContent(&reviver->fRequest, 0, const_cast<TContent*>(source)) != TOVA_E_OK) {
        tova_std_memory_free(reviver);
        return TOVA_E_NOMEM;
    }
    // The head points at the table inside the class record, and Revive finds the hub through it,
    // so the class must outlive its revivers. The count of 1 is the caller's reference.
    reviver->fHead = TMultiContentReviver{&multi->fClass->fOwnRevivers, 1};
    *out_reviver = &reviver->fHead;
    return TOVA_E_OK;
}

// Both revivers must come from this kind's table, since the casts do not check it.
tova_bool RevivesSame(const TMultiContentReviver* a, const TMultiContentReviver* b)
{
    return TContentRequest_IsSame(&reinterpret_cast<const TMIMEMultipartReviver*>(a)->fRequest,
                                  &reinterpret_cast<const TMIMEMultipartReviver*>(b)->fRequest, 0);
}

int32_t Revive(TMultiContentReviver* head, TMultiContent** out_multi)
{
    *out_multi = nullptr;
    auto* reviver = reinterpret_cast<TMIMEMultipartReviver*>(head);
    TMultiContentClass* cls = head->fTable->fClass;
    TContent* source = nullptr;
    const int32_t opened = TContent_OpenForRequest(cls->fHub, &reviver->fRequest, &source);
    if (opened != TOVA_E_OK)
        return opened;
    TMIMEMultipartContent* multi = TMIMEMultipartContent_New(cls, source);
    // The new multi-content holds its own duplicate of the source, so the opened one is released
    // whether or not the creation succeeded.
    TContent_Release(source);
    if (!multi)
        return TOVA_E_NOMEM;
    *out_multi = &multi->fBase;
    return TOVA_E_OK;
}

void FinalizeReviver(TMultiContentReviver* head)
{
    TContentRequest_Clear(&reinterpret_cast<TMIMEMultipartReviver*>(head)->fRequest);
}

}  // namespace

void TMIMEMultipartContentClass_Init(TMultiContentClass* cls, TContentHub* hub, TTree* tree,
                                     TMultiContentChannel* channel)
{
    TMultiContentClass_Init(cls, hub, tree, channel);
    cls->fKind = TOVA_MULTICONTENT_KIND_MIME_MULTIPART;
    cls->fOpen = MultipartOpen;
    cls->fFinalize = MultipartFinalize;
    cls->fReleaseItem = MultipartReleaseItem;
    cls->fItemProgress = MultipartItemProgress;
    cls->fWord = 0x7FFFFFFF;
    // The table lies inside the class and carries its address, so the class record must not be
    // moved or copied after this.
    cls->fOwnRevivers = TMultiContentReviverTable{cls, MakeReviver, RevivesSame, Revive, FinalizeReviver};
    cls->fRevivers = &cls->fOwnRevivers;
}

TMIMEMultipartContent* TMIMEMultipartContent_New(TMultiContentClass* cls, const TContent* source)
{
    auto* self = static_cast<TMIMEMultipartContent*>(tova_std_memory_zeroalloc(int32_t(sizeof(TMIMEMultipartContent))));
    if (!self)
        return nullptr;
    if (!TMultiContent_Init(&self->fBase, cls)) {
        tova_std_memory_free(self);
        return nullptr;
    }
    self->fState = TOVA_MIMEMP_WAITING;
    // No body length equals -1, so the first call to Progress gets past the check for news even
    // when 0 bytes have arrived.
    self->fGiven = -1;
    self->fSource = TContent_Duplicate(source);
    if (!self->fSource) {
        TMultiContent_Release(&self->fBase);
        return nullptr;
    }
    return self;
}

// Moves the parse as far as the arrived bytes allow and turns finished parts into items. It does
// not block: the open and item progress hooks call it each time they need an answer, and done and
// failed are final.
int32_t TMIMEMultipartContent_Progress(TMIMEMultipartContent* self)
{
    const uint32_t state = self->fState & 3u;
    if (state == TOVA_MIMEMP_DONE || state == TOVA_MIMEMP_FAILED)
        return int32_t(state);
    const bool source_done = TContent_CheckDone(self->fSource);
    const int32_t arrived = TContent_CurrentLength(self->fSource);
    // Nothing can have changed without new bytes, the end of the source or another pending count.
    // With 4096 bytes given, 4096 arrived and one pending load seen and present, the call ends
    // here. A new pending load gets through, because the part now arriving may already have data
    // for it.
    if (arrived == self->fGiven && !source_done && self->fBase.fPendingCount == self->fPendingSeen)
        return TOVA_MIMEMP_WAITING;
    auto* parse = static_cast<Parse*>(self->fParse);
    if (!parse) {
        parse = static_cast<Parse*>(tova_std_memory_zeroalloc(int32_t(sizeof(Parse))));
        if (!parse)
            return int32_t(Fail(self));
        // The parse belongs to the multi-content from here on, so MultipartFinalize frees it when
        // the setup below fails as well.
        self->fParse = parse;
        if (!MIMEData_Initialize(&parse->fTree) ||
            !(parse->fParser = TMIMEParser_New(&iTNmlMIMEParser, &parse->fTree,
                                               TOVA_MIMEParser_OPTION_REFERENCE | TOVA_MIMEParser_OPTION_DECODE))) {
            return int32_t(Fail(self));
        }
        // -2 is the working answer the read loop tests for; the zeroed record would read as
        // finished and the parser would never run.
        parse->fResult = -2;
    }
    TContentCoreSpec* core = self->fSource->fSpec->fCore;
    const char* bytes = nullptr;
    int32_t length = 0;
    if (!TContentCoreSpec_LockBody(core, &bytes, &length)) {
        // A body that cannot be locked may only be not there yet while the source is loading;
        // after its end no more will come.
        if (source_done)
            return int32_t(Fail(self));
        return TOVA_MIMEMP_WAITING;
    }
    // Records the length actually locked, not the one asked for earlier, since this is what the
    // parser is given.
    self->fGiven = length;
    // The body stays locked while the parse reads it and while its parts become items.
    (void)TMIMEParser_SetSrc(parse->fParser, bytes, length, source_done);
    // Until it finishes, fails, or reads no further in what has arrived.
    for (int32_t read = -1, stalls = 0; parse->fResult == -2 && stalls < 4;) {
        parse->fResult = TMIMEParser_Progress(parse->fParser);
        auto* record = static_cast<const TMIMEParserRecord*>(tova_std_handle_lock(parse->fParser));
        const int32_t now = record->fReadPosition;
        tova_std_handle_unlock(parse->fParser);
        // One call without movement does not prove that the parser is stuck, so four repeats in a
        // row are needed. If it stops at position 500, the call that reaches 500 sets stalls to 0
        // and the next four raise it to 4, which ends the loop.
        stalls = now == read ? stalls + 1 : 0;
        read = now;
    }
    uint32_t result = TOVA_MIMEMP_WAITING;
    const TMIMEData data = TMIMEParser_Result(parse->fParser);
    if (parse->fResult != -2 && parse->fResult != 0) {
        result = Fail(self);
    } else if (data) {
        MIMEData* tree = TMIMEData_Tree(data);
        const tova_pix message = TTree_FirstChild(&tree->fTree, TMIMEData_Root(data));
        // The header is read before the parts, so that a "start" parameter sets the root before
        // AddPart falls back to the first part.
        if (message)
            ReadMessageHeader(self, tree, message);
        // The parser's own finish decides whether the last part is complete. If the source has
        // ended but the parser still wants more, the message is cut short and the result is a
        // failure.
        const bool finished = parse->fResult == 0;
        if (message && !AddParts(self, tree, message, finished))
            result = Fail(self);
        else if (finished)
            result = TOVA_MIMEMP_DONE;
        else if (source_done)
            result = Fail(self);
    } else if (source_done) {
        result = Fail(self);
    }
    TContentCoreSpec_UnlockBody(core);
    // Taken after the parts were added, because PartSpec removes the pending items it serves; an
    // earlier count would look like a change on the next call.
    self->fPendingSeen = self->fBase.fPendingCount;
    self->fState = (self->fState & ~3u) | result;
    return int32_t(result);
}

}  // namespace tova2
