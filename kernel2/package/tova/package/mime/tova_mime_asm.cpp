// Building MIME trees by program.
#include "package/tova/package/mime/tova_mime_asm.h"

namespace tova2 {

// The part becomes the first child of the tree's root node, and there can be one such part: a
// second call fails. Both checks come before the allocation, so a refused call leaves the tree as
// it was.
tova_bool TMIMEData_AddRoot(TMIMEData data)
{
    MIMEData* tree = TMIMEData_Tree(data);
    const tova_pix root = TMIMEData_Root(data);
    if (tree == nullptr || !root) {
        tovaDebugPrintfPeer("TMIMEData 0x%08x is illegal entity.\n", unsigned(data.fId));
        return tova_false;
    }
    if (TTree_FirstChild(&tree->fTree, root)) {
        tovaDebugPrintfPeer("TMIMEData 0x%08x already has root.\n", unsigned(data.fId));
        return tova_false;
    }
    const tova_pix part = TMIMETree_NewPart(tree);
    if (!part) return tova_false;
    TTree_ChainChildBefore(&tree->fTree, root, tova_pix_nil, part);
    return tova_true;
}

// Returns the zero-based index of the new part, which the body functions below take, or -1 on
// failure.
int32_t TMIMEParts_AddPart(const TMIMEParts* parts)
{
    TOVA_ASSERT(parts && parts->fTree && parts->fRoot);
    if (parts == nullptr || parts->fTree == nullptr || !parts->fRoot) return -1;
    const tova_pix part = TMIMETree_NewPart(parts->fTree);
    if (!part) return -1;
    // Counted before the part is linked, so the count is the new part's own index: with two parts
    // present it is 2.
    const int32_t index = TMIMETree_CountChildren(parts->fTree, parts->fRoot, tova_false);
    TTree_ChainChildBefore(&parts->fTree->fTree, parts->fRoot, tova_pix_nil, part);
    return index;
}

namespace {

// A zeroed header node filled by `fill`, appended last; -1 when it cannot be made.
template <typename Fill>
int32_t AddHeader(const TMIMEHeaders* headers, Fill fill)
{
    TOVA_ASSERT(headers && headers->fTree && headers->fRoot);
    if (headers == nullptr || headers->fTree == nullptr || !headers->fRoot) return -1;
    MIMEData* tree = headers->fTree;
    const tova_pix node = TTree_AddZeroNode(&tree->fTree, int32_t(sizeof(TMIMEHeader)));
    if (!node) return -1;
    // The record is filled outside the tree and written once complete, so a half-filled header
    // never becomes visible.
    TMIMEHeader rec{};
    // A fill can fail midway, for example with the name copied and the value not. Both fragments
    // are finalized and the node, not yet linked, is removed.
    if (!fill(&rec)) {
        TMIMEFragment_Finalize(&rec.fName);
        TMIMEFragment_Finalize(&rec.fValue);
        TTree_Remove(&tree->fTree, node);
        return -1;
    }
    // From here the node holds the fragments, so the local record must not be finalized.
    TMIMETree_Write(tree, node, rec);
    const int32_t index = TMIMETree_CountChildren(tree, headers->fRoot, tova_false);
    TTree_ChainChildBefore(&tree->fTree, headers->fRoot, tova_pix_nil, node);
    return index;
}

// A null or empty value counts as success and leaves the value fragment zeroed; false means that a
// copy failed.
bool CopyValue(TMIMEHeader* rec, const char* value, int32_t value_length)
{
    return value == nullptr || value_length < 1 || TMIMEFragment_SetCopy(&rec->fValue, value, value_length);
}

}  // namespace

// The name is required, the value may be missing. Both are copied, so the caller keeps its own
// buffers.
int32_t TMIMEHeaders_AddHeaderSS(const TMIMEHeaders* headers, const char* name, int32_t name_length,
                                 const char* value, int32_t value_length, int32_t tag)
{
    TOVA_ASSERT(name && name_length > 0);
    if (name == nullptr || name_length < 1) return -1;
    return AddHeader(headers, [&](TMIMEHeader* rec) {
        rec->fTag = tag;
        return TMIMEFragment_SetCopy(&rec->fName, name, name_length) && CopyValue(rec, value, value_length);
    });
}

// The name is a registry token and needs no copy, so copying the value is the one step of the fill
// that can fail.
int32_t TMIMEHeaders_AddHeaderIS(const TMIMEHeaders* headers, int32_t name_registry, int32_t name_index,
                                 const char* value, int32_t value_length, int32_t tag)
{
    return AddHeader(headers, [&](TMIMEHeader* rec) {
        rec->fTag = tag;
        TMIMEFragment_Set(&rec->fName, TOVA_MIMEFRAG_TOKEN, TMIMEFragment_TokenData(name_registry, name_index), 0,
                          tova_true);
        return CopyValue(rec, value, value_length);
    });
}

// With two tokens the fill cannot fail, and the tag stays 0.
int32_t TMIMEHeaders_AddHeaderII(const TMIMEHeaders* headers, int32_t name_registry, int32_t name_index,
                                 int32_t value_registry, int32_t value_index)
{
    return AddHeader(headers, [&](TMIMEHeader* rec) {
        TMIMEFragment_Set(&rec->fName, TOVA_MIMEFRAG_TOKEN, TMIMEFragment_TokenData(name_registry, name_index), 0,
                          tova_true);
        TMIMEFragment_Set(&rec->fValue, TOVA_MIMEFRAG_TOKEN, TMIMEFragment_TokenData(value_registry, value_index),
                          0, tova_true);
        return true;
    });
}

// An existing body is reused and its fragment replaced; otherwise a new one is attached first. On
// false the data has not been taken over and stays with the caller.
tova_bool TMIMEParts_SetBodyFragment(const TMIMEParts* parts, int32_t index, int32_t type, uintptr_t data,
                                     int32_t length, int32_t encoding, tova_bool borrowed)
{
    const tova_pix part = TMIMEOpaque_Item(parts, index);
    if (!part) return tova_false;
    MIMEData* tree = parts->fTree;
    tova_pix body = TMIMETree_PartBody(tree, part);
    if (!body) {
        body = TMIMETree_NewBody(tree);
        if (!body) {
            tovaDebugPrintfPeer("TMIMEParts_SetBodyFragment : nomem.\n");
            return tova_false;
        }
        TMIMETree_SetBody(tree, part, body);
    }
    TMIMEBody rec = TMIMETree_Read<TMIMEBody>(tree, body);
    TMIMEFragment_Reset(&rec.fBody, type, data, length, borrowed);
    // The encoding sits in bits 8 to 15 and the other bits are kept: 0x0403 with encoding 1
    // becomes 0x0103.
    rec.fCoding = (rec.fCoding & ~0xFF00u) | ((uint32_t(encoding) & 0xFFu) << 8);
    TMIMETree_Write(tree, body, rec);
    return tova_true;
}

// Without copy the body points at the caller's bytes, which must outlive its use. With copy the
// tree owns a new string.
tova_bool TMIMEParts_NewBodySS(const TMIMEParts* parts, int32_t index, const char* bytes, int32_t length,
                               int32_t encoding, tova_bool copy)
{
    TOVA_ASSERT(length >= 0);
    // The index is checked before a string is allocated for it.
    if (length < 0 || !TMIMEOpaque_Item(parts, index)) return tova_false;
    if (!copy)
        return TMIMEParts_SetBodyFragment(parts, index, TOVA_MIMEFRAG_MEMORY, uintptr_t(bytes), length, encoding,
                                          tova_true);
    const TString s = String_NewSS(bytes, length);
    if (!s) {
        tovaDebugPrintfPeer("TMIMEParts_NewBodySS : nomem\n");
        return tova_false;
    }
    // The string passes to the body when this succeeds; on failure it still belongs here and is
    // freed.
    if (!TMIMEParts_SetBodyFragment(parts, index, TOVA_MIMEFRAG_STRING, s.fId, length, encoding, tova_false)) {
        tova_std_vhandle_free(s);
        return tova_false;
    }
    return tova_true;
}

}  // namespace tova2
