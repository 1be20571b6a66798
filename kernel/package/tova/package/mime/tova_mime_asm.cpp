// MIME tree assembly: parts, headers, parameters and bodies made and changed
// by index, for programs that compose messages instead of parsing them.
#include "package/tova/package/mime/tova_mime_asm.h"

namespace {

// Links a finished header item after the view's last child; returns its index.
int32_t AppendHeaderItem(const TMIMEHeaders* self, tova_pix item, const TMIMEHeader& record)
{
    // The length is read before linking, so it is the index the new item will have. The record is
    // written before the item is chained, so an item joins the list only once it is complete.
    const int32_t index = TMIMEHeaders_Length(self);
    TMIMETree_WriteItem(self->fTree, item, record);
    TTree_ChainChildBefore(&self->fTree->fTree, self->fRoot, tova_pix_nil, item);
    return index;
}

// Gives the part's body, making and attaching an empty one when it has none. A nil answer means
// that memory ran out, and the part is then left as it was.
tova_pix BodyOf(const TMIMEParts* self, tova_pix part, const char* who)
{
    tova_pix body = TMIMETree_Body(self->fTree, part);
    if (body) return body;
    body = TMIMETree_NewBody(self->fTree);
    if (!body) {
        tovaDebugPrintfPeer("%s : nomem.\n", who);
        return tova_pix_nil;
    }
    TMIMETree_SetBody(self->fTree, part, body);
    return body;
}

}  // namespace

// Gives a new message its single top part. It refuses when one exists, because further parts
// belong below that one and are added through TMIMEParts_AddPart.
tova_bool TMIMEData_AddRoot(TMIMEData data)
{
    MIMEData* tree = TMIMEData_MIMETree(data);
    const tova_pix root = TMIMEData_Root(data);
    if (!tree || !root) {
        tovaDebugPrintfPeer("TMIMEData 0x%08x is illegal entity.\n", unsigned(data.fId));
        return tova_false;
    }
    if (TTree_FirstChild(&tree->fTree, root)) {
        tovaDebugPrintfPeer("TMIMEData 0x%08x already has root.\n", unsigned(data.fId));
        return tova_false;
    }
    const tova_pix part = TMIMETree_NewPart(tree);
    if (!part) return tova_false;
    TTree_ChainChildAfter(&tree->fTree, root, tova_pix_nil, part);
    return tova_true;
}

int32_t TMIMEParts_AddPart(const TMIMEParts* self)
{
    TOVA_ASSERT_MSG(self->fRoot, "parent != tova_pix_nil");
    if (!self->fTree || !self->fRoot) return -1;
    const int32_t index = TMIMEParts_Length(self);
    const tova_pix part = TMIMETree_NewPart(self->fTree);
    if (!part) return -1;
    // A nil sibling means the end of the child list, which is why the count taken above is the new
    // part's index.
    TTree_ChainChildBefore(&self->fTree->fTree, self->fRoot, tova_pix_nil, part);
    return index;
}

void TMIMEParts_RemovePart(const TMIMEParts* self, int32_t index)
{
    const tova_pix part = TMIMEOpaque_Item(self, index);
    if (!part) return;
    // The release works through the part's item, so it has to come before the item is removed.
    // Parts after this one move down by one index.
    TMIMETree_ReleasePart(self->fTree, part);
    TTree_Remove(&self->fTree->fTree, part);
}

// The index in to is the one the part has after the move. For A B C D, moving 0 to 2 first
// unchains A, leaving B C D, then links it after item 1, which is C: the result is B C A D. Moving
// 3 to 1 links D after item 0 and gives A D B C.
tova_bool TMIMEParts_MovePart(const TMIMEParts* self, int32_t from, int32_t to)
{
    const int32_t count = TMIMEParts_Length(self);
    if (from < 0 || from >= count || to < 0 || to >= count) return tova_false;
    if (from == to) return tova_true;
    const tova_pix part = TMIMEOpaque_Item(self, from);
    // Unchaining comes first because to - 1 below is counted in the list without the part. Looked
    // up earlier, a move to a higher index would land one place short.
    TTree_Unchain(&self->fTree->fTree, part);
    if (to == 0) {
        TTree_ChainChildAfter(&self->fTree->fTree, self->fRoot, tova_pix_nil, part);
    } else {
        const tova_pix before = TMIMEOpaque_Item(self, to - 1);
        TOVA_ASSERT(before != tova_pix_nil);
        TTree_ChainChildAfter(&self->fTree->fTree, self->fRoot, before, part);
    }
    return tova_true;
}

// The item is allocated first and linked last. In between the record lives on the stack, so a
// failure has to finalize its fragments and remove the unlinked item here, and the list never
// shows a half-made header.
int32_t TMIMEHeaders_AddHeaderSS(const TMIMEHeaders* self, const char* name, int32_t name_length, const char* value,
                                 int32_t value_length, int32_t charset)
{
    TOVA_ASSERT(name);
    TOVA_ASSERT(name_length > 0);
    if (!name || name_length <= 0 || !self->fTree || !self->fRoot) return -1;
    const tova_pix item = TTree_NewZeroItem(&self->fTree->fTree, int32_t(sizeof(TMIMEHeader)));
    if (!item) return -1;
    TMIMEHeader h{};
    TMIMEHeader_Initialize(&h);
    bool ok = TMIMEFragment_SetSS(&h.fName, name, name_length);
    // A null or empty value isn't a failure: the header is added with the value that
    // TMIMEHeader_Initialize gave it.
    if (ok && value && value_length > 0) ok = TMIMEFragment_SetSS(&h.fValue, value, value_length);
    if (!ok) {
        TMIMEHeader_Finalize(&h);
        TTree_Remove(&self->fTree->fTree, item);
        return -1;
    }
    h.fCharset = charset;
    return AppendHeaderItem(self, item, h);
}

// The name is a registry and index pair instead of text. Storing the value is the one step that
// can fail after the item exists, so it is done first and the name is set last.
int32_t TMIMEHeaders_AddHeaderIS(const TMIMEHeaders* self, int32_t registry, int32_t index, const char* value,
                                 int32_t value_length, int32_t charset)
{
    if (!self->fTree || !self->fRoot) return -1;
    const tova_pix item = TTree_NewZeroItem(&self->fTree->fTree, int32_t(sizeof(TMIMEHeader)));
    if (!item) return -1;
    TMIMEHeader h{};
    TMIMEHeader_Initialize(&h);
    if (value && value_length >= 0 && !TMIMEFragment_SetSS(&h.fValue, value, value_length)) {
        TMIMEHeader_Finalize(&h);
        TTree_Remove(&self->fTree->fTree, item);
        return -1;
    }
    // Registry and index are cut to 16 bits each before they are packed. The last argument marks
    // the fragment as borrowed, since an id has nothing to free.
    TMIMEFragment_Set(&h.fName, TOVA_MIMEFRAG_SPECID, TMIMEFragment_SpecIDData(int16_t(registry), int16_t(index)), 0,
                      tova_true);
    h.fCharset = charset;
    return AppendHeaderItem(self, item, h);
}

// Name and value are both ids, so no step is checked for failure once the item is allocated, and
// no undo path is needed.
int32_t TMIMEHeaders_AddHeaderII(const TMIMEHeaders* self, int32_t registry, int32_t index, int32_t value_registry,
                                 int32_t value_index)
{
    if (!self->fTree || !self->fRoot) return -1;
    const tova_pix item = TTree_NewZeroItem(&self->fTree->fTree, int32_t(sizeof(TMIMEHeader)));
    if (!item) return -1;
    TMIMEHeader h{};
    TMIMEFragment_Set(&h.fName, TOVA_MIMEFRAG_SPECID, TMIMEFragment_SpecIDData(int16_t(registry), int16_t(index)), 0,
                      tova_true);
    TMIMEFragment_Set(&h.fValue, TOVA_MIMEFRAG_SPECID,
                      TMIMEFragment_SpecIDData(int16_t(value_registry), int16_t(value_index)), 0, tova_true);
    return AppendHeaderItem(self, item, h);
}

tova_bool TMIMEHeaders_SetValueSS(const TMIMEHeaders* self, int32_t index, const char* value, int32_t value_length,
                                  int32_t charset)
{
    const tova_pix item = TMIMEOpaque_Item(self, index);
    if (!item) return tova_false;
    // The item is read into a local copy; changes to h reach the tree only through
    // TMIMETree_WriteItem.
    TMIMEHeader h = TMIMETree_ReadItem<TMIMEHeader>(self->fTree, item);
    TMIMEFragment copy{};
    // The new value is built before the old one is finalized, so when this fails the old text is
    // still there.
    const tova_bool ok = TMIMEFragment_SetSS(&copy, value, value_length);
    if (ok) {
        TMIMEFragment_Finalize(&h.fValue);
        h.fValue = copy;
    }
    h.fCharset = charset;
    TMIMETree_WriteItem(self->fTree, item, h);
    return ok;
}

tova_bool TMIMEHeaders_SetValueII(const TMIMEHeaders* self, int32_t index, int32_t registry, int32_t value_index)
{
    const tova_pix item = TMIMEOpaque_Item(self, index);
    if (!item) return tova_false;
    TMIMEHeader h = TMIMETree_ReadItem<TMIMEHeader>(self->fTree, item);
    TMIMEFragment_Reset(&h.fValue, TOVA_MIMEFRAG_SPECID,
                        TMIMEFragment_SpecIDData(int16_t(registry), int16_t(value_index)), 0, tova_true);
    TMIMETree_WriteItem(self->fTree, item, h);
    return tova_true;
}

void TMIMEHeaders_RemoveHeader(const TMIMEHeaders* self, int32_t index)
{
    const tova_pix item = TMIMEOpaque_Item(self, index);
    if (!item) return;
    TMIMETree_ReleaseHeader(self->fTree, item);
    TTree_Remove(&self->fTree->fTree, item);
}

void TMIMEHeaders_RemoveParam(const TMIMEHeaders* self, int32_t index)
{
    const tova_pix item = TMIMEOpaque_Item(self, index);
    if (!item) return;
    // A parameter is stored as a TMIMEHeader record of its own, so finalizing that record releases
    // its name and value before the item goes.
    TMIMEHeader h = TMIMETree_ReadItem<TMIMEHeader>(self->fTree, item);
    TMIMEHeader_Finalize(&h);
    TTree_Remove(&self->fTree->fTree, item);
}

// The NewBody functions below end here. data is a pointer or a handle id according to type, and
// borrowed says whether freeing it stays with the caller. On false nothing was stored, so the
// caller still owns what it passed.
tova_bool TMIMEParts_SetBodyData(const TMIMEParts* self, int32_t index, int32_t type, uintptr_t data, int32_t length,
                                 int32_t codec, tova_bool borrowed)
{
    const tova_pix part = TMIMEOpaque_Item(self, index);
    if (!part) return tova_false;
    const tova_pix body = BodyOf(self, part, "TMIMEParts_SetBodyFragment");
    if (!body) return tova_false;
    TMIMEBody b = TMIMETree_ReadItem<TMIMEBody>(self->fTree, body);
    // Content set a second time replaces the first, which is freed when owned.
    TMIMEFragment_Reset(&b.fContent, type, data, length, borrowed);
    // Bits 8 to 15 of the flags hold the codec. With flags 0x0203 and codec 1, the mask leaves
    // 0x0003 and the result is 0x0103; the other bits stay.
    b.fFlags = (b.fFlags & ~0xFF00u) | ((uint32_t(codec) & 0xFFu) << 8);
    TMIMETree_WriteItem(self->fTree, body, b);
    return tova_true;
}

tova_bool TMIMEParts_NewBodySS(const TMIMEParts* self, int32_t index, const char* text, int32_t length, int32_t codec,
                               tova_bool copy)
{
    TOVA_ASSERT_MSG(text, "in_data");
    TOVA_ASSERT_MSG(length >= 0, "in_len >= 0");
    if (!text || length < 0) return tova_false;
    // Without a copy the body points at the caller's text, which has to outlive the body; it is
    // marked borrowed so that it isn't freed with it.
    if (!copy)
        return TMIMEParts_SetBodyData(self, index, TOVA_MIMEFRAG_MEMORY, reinterpret_cast<uintptr_t>(text), length,
                                      codec, tova_true);
    TString s = String_NewSS(text, length);
    if (!s) {
        tovaDebugPrintfPeer("TMIMEParts_NewBodySS : nomem\n");
        return tova_false;
    }
    // The body owns the string only if it was stored. Otherwise, for example when the index finds
    // no part, it is freed here or it would leak.
    if (!TMIMEParts_SetBodyData(self, index, TOVA_MIMEFRAG_STRING, s.fId, length, codec, tova_false)) {
        tova_std_vhandle_free(s);
        return tova_false;
    }
    return tova_true;
}

tova_bool TMIMEParts_NewBodyPtr(const TMIMEParts* self, int32_t index, void* block, int32_t length, int32_t codec,
                                tova_bool borrowed)
{
    TOVA_ASSERT_MSG(block, "in_ptr");
    if (!block) return tova_false;
    return TMIMEParts_SetBodyData(self, index, TOVA_MIMEFRAG_MEMORY, reinterpret_cast<uintptr_t>(block), length,
                                  codec, borrowed);
}

tova_bool TMIMEParts_NewBodyV(const TMIMEParts* self, int32_t index, tova_vhandle handle, int32_t length,
                              int32_t codec, tova_bool borrowed)
{
    TOVA_ASSERT_MSG(handle, "in_v");
    if (!handle) return tova_false;
    return TMIMEParts_SetBodyData(self, index, TOVA_MIMEFRAG_VHANDLE, handle.fId, length, codec, borrowed);
}

tova_bool TMIMEParts_NewBodyString(const TMIMEParts* self, int32_t index, TString string, int32_t codec,
                                   tova_bool borrowed)
{
    TOVA_ASSERT_MSG(string, "in_str");
    if (!string) return tova_false;
    return TMIMEParts_SetBodyData(self, index, TOVA_MIMEFRAG_STRING, string.fId, TString_Length(string), codec,
                                  borrowed);
}

tova_bool TMIMEParts_NewBodyStream(const TMIMEParts* self, int32_t index, THStream stream, int32_t codec,
                                   tova_bool borrowed)
{
    TOVA_ASSERT_MSG(stream, "in_stream");
    if (!stream) return tova_false;
    // The length is what the stream has available at this moment and is fixed in the body; data
    // that arrives later isn't counted. A negative answer is refused.
    const int32_t len = THStream_Available(stream);
    TOVA_ASSERT(len >= 0);
    if (len < 0) return tova_false;
    return TMIMEParts_SetBodyData(self, index, TOVA_MIMEFRAG_STREAM, stream.fId, len, codec, borrowed);
}

tova_bool TMIMEParts_SetBodyFragment(const TMIMEParts* self, int32_t index, TMIMEFragment* fragment, tova_bool keep)
{
    TOVA_ASSERT_MSG(fragment, "in_frag");
    if (!fragment) return tova_false;
    const tova_pix part = TMIMEOpaque_Item(self, index);
    if (!part) return tova_false;
    const tova_pix body = BodyOf(self, part, "TMIMEParts_SetBodyFragment");
    if (!body) return tova_false;
    TMIMEBody b = TMIMETree_ReadItem<TMIMEBody>(self->fTree, body);
    // Frees the content the body had before. It has to run before the assignment, which would
    // overwrite the body's only record of it.
    TMIMEBody_Finalize(&b);
    TMIMEBody_Initialize(&b);
    b.fContent = *fragment;
    // Clearing the borrowed flag in the body's copy makes the body the owner, so it will free the
    // content.
    if (!keep) b.fContent.fWord &= ~TOVA_MIMEFRAG_BORROWED;
    else fragment->fWord &= ~TOVA_MIMEFRAG_BORROWED;
    TMIMETree_WriteItem(self->fTree, body, b);
    return tova_true;
}

void TMIMEParts_RemoveBody(const TMIMEParts* self, int32_t index)
{
    const tova_pix part = TMIMEOpaque_Item(self, index);
    if (!part) return;
    const tova_pix body = TMIMETree_Body(self->fTree, part);
    if (!body) return;
    TMIMEBody b = TMIMETree_ReadItem<TMIMEBody>(self->fTree, body);
    TMIMEBody_Finalize(&b);
    TTree_Remove(&self->fTree->fTree, body);
    // The part's link is cleared along with the item, or the part would go on pointing at a
    // removed item and BodyOf would hand it out.
    TMIMETree_SetBody(self->fTree, part, tova_pix_nil);
}

int32_t TMIMEParts_GetBodyEncode(const TMIMEParts* self, int32_t index)
{
    tovaDebugPrintfPeer("TMIMEParts_GetBodyEncode(0x%08x, %d) : not implemented yet.\n", unsigned(uintptr_t(self)),
                        index);
    return -1;
}

THStream TMIMEParts_GetBodyStream(const TMIMEParts* self, int32_t index)
{
    tovaDebugPrintfPeer("TMIMEParts_GetBodyStream(0x%08x, %d) : not implemented yet.\n", unsigned(uintptr_t(self)),
                        index);
    return tova_handle_nil;
}
