// Regular expressions: node container, node strings and work arrays.
#include "tova/libtova/regexp/tova_re_tree.h"

#include <cstring>

#include "tova/libtova/tank/tova_memory.h"

namespace {

// Allocates, links and frees the nodes of compiled expressions, along with the growing byte
// strings and work arrays. A node sits in two structures at once: the container's list of all
// nodes, joined by fAllPrev and fAllNext, and the tree of parent, sibling and first-child links.
// TRENode_New enters a node in the list only, and TRENode_AddFirst places it in a tree.
// TRegExp_InitializeTree has to run before the first node is made. Roots are shared by use count,
// and the last TRegExp_Release frees the whole tree.
void* REAlloc(int64_t size)
{
    if (size <= 0 || size > 0x7FFFFFFF)
        return nullptr;
    TovaMemoryFromScope from(TOVA_MEMFROM_REGEXP);
    return tova_std_memory_alloc(int32_t(size));
}

// Grows a block to the new size, keeping its bytes; nil leaves the old block as it was.
void* REGrow(void* old, int32_t old_size, int64_t new_size)
{
    void* grown = REAlloc(new_size);
    if (!grown)
        return nullptr;
    // The old block is freed only once its bytes are copied, and the data moves, so pointers into
    // the old block are stale after a successful growth.
    if (old) {
        memcpy(grown, old, size_t(old_size));
        tova_std_memory_free(old);
    }
    return grown;
}

// A growing block given back: nothing held, nothing counted.
template <class Data>
void FreeBlock(Data*& data, int32_t& count, int32_t& capacity)
{
    if (data)
        tova_std_memory_free(data);
    // Clearing the fields makes a second free do nothing and lets the same object grow again from
    // empty.
    data = nullptr;
    count = 0;
    capacity = 0;
}

}  // namespace

// ---- Byte strings ---------------------------------------------------------------------------
tova_bool TREBytes_Append(TREBytes* bytes, const uint8_t* data, int32_t length)
{
    if (length <= 0)
        return tova_true;
    // Added in 64 bits, because two 32-bit lengths can exceed the int32 range.
    int64_t need = int64_t(bytes->fLength) + length;
    if (need > bytes->fCapacity) {
        // Doubling keeps repeated small appends cheap. With 6 bytes held in a capacity of 8,
        // adding 5 needs 11 and grows to 16; adding 20 needs 26, more than 16, so it grows to
        // exactly 26.
        int64_t capacity = bytes->fCapacity < 8 ? 8 : int64_t(bytes->fCapacity) * 2;
        if (capacity < need)
            capacity = need;
        // When doubling passes the limit, the exact need is tried. If that is too large as well,
        // REAlloc refuses it and the string stays unchanged.
        if (capacity > 0x7FFFFFFF)
            capacity = need;
        void* grown = REGrow(bytes->fData, bytes->fLength, capacity);
        if (!grown)
            return tova_false;
        bytes->fData = static_cast<uint8_t*>(grown);
        bytes->fCapacity = int32_t(capacity);
    }
    memcpy(bytes->fData + bytes->fLength, data, size_t(length));
    bytes->fLength = int32_t(need);
    return tova_true;
}

void TREBytes_Free(TREBytes* bytes)
{
    FreeBlock(bytes->fData, bytes->fLength, bytes->fCapacity);
}

// ---- Classes --------------------------------------------------------------------------------
tova_bool TRegExpClass_AddRange(TRegExpClass* cls, tova_re_code low, tova_re_code high)
{
    // A range is stored as low then high, four bytes each with the highest first: a to z becomes
    // 00 00 00 61 00 00 00 7A.
    uint8_t pair[kTRERangeBytes];
    uint32_t lo = uint32_t(low), hi = uint32_t(high);
    for (int k = 0; k < 4; ++k) {
        pair[k] = uint8_t(lo >> (24 - 8 * k));
        pair[4 + k] = uint8_t(hi >> (24 - 8 * k));
    }
    return TREBytes_Append(&cls->fRanges, pair, kTRERangeBytes);
}

int32_t TRegExpClass_RangeCount(const TRegExpClass* cls) { return cls->fRanges.fLength / kTRERangeBytes; }

// The index must lie between 0 and TRegExpClass_RangeCount minus 1; it is not checked here.
void TRegExpClass_Range(const TRegExpClass* cls, int32_t index, tova_re_code* low, tova_re_code* high)
{
    const uint8_t* p = cls->fRanges.fData + int64_t(index) * kTRERangeBytes;
    // Unsigned halves keep a four-byte code with its top bit set, such as F0 9F 98 80, positive
    // when widened to tova_re_code.
    uint32_t lo = 0, hi = 0;
    for (int k = 0; k < 4; ++k) {
        lo = (lo << 8) | p[k];
        hi = (hi << 8) | p[4 + k];
    }
    *low = lo;
    *high = hi;
}

// ---- Nodes ----------------------------------------------------------------------------------
TRENode* TRENode_New(TRegExpTree* container, int32_t type)
{
    auto* node = static_cast<TRENode*>(REAlloc(sizeof(TRENode)));
    if (!node)
        return nullptr;
    // Zeroing leaves the links null, both strings empty and the use count at 0.
    memset(node, 0, sizeof(TRENode));
    node->fType = type;
    // Group numbers start at 0, so "no group" needs -1; the fixed length likewise starts as
    // unknown.
    node->fFirstGroup = -1;
    node->fFixedLength = -1;
    node->fAllNext = container->fFirst;
    if (container->fFirst)
        container->fFirst->fAllPrev = node;
    container->fFirst = node;
    container->fCount++;
    return node;
}

// The child goes in front, so children are added last to first: adding b and then a gives a, b. It
// must not be linked elsewhere, since its former neighbours are not updated.
void TRENode_AddFirst(TRENode* parent, TRENode* child)
{
    child->fParent = parent;
    child->fPrev = nullptr;
    child->fNext = parent->fFirstChild;
    if (parent->fFirstChild)
        parent->fFirstChild->fPrev = child;
    parent->fFirstChild = child;
}

// Takes the node out of its tree only. It keeps its own children and stays in the container's
// list, so it still has to be freed or linked again.
void TRENode_Unlink(TRENode* node)
{
    TRENode* parent = node->fParent;
    if (node->fPrev)
        node->fPrev->fNext = node->fNext;
    else if (parent)
        parent->fFirstChild = node->fNext;
    if (node->fNext)
        node->fNext->fPrev = node->fPrev;
    node->fParent = nullptr;
    node->fNext = nullptr;
    node->fPrev = nullptr;
}

void TRENode_Replace(TRENode* node, TRENode* replacement)
{
    // Has to come before the node's links are read: the replacement may be the node's own child or
    // its neighbour, and unlinking it can change those links.
    TRENode_Unlink(replacement);
    replacement->fParent = node->fParent;
    replacement->fPrev = node->fPrev;
    replacement->fNext = node->fNext;
    if (node->fPrev)
        node->fPrev->fNext = replacement;
    else if (node->fParent)
        node->fParent->fFirstChild = replacement;
    if (node->fNext)
        node->fNext->fPrev = replacement;
    // The replaced node ends up detached but alive, with any remaining children still attached;
    // freeing it is up to the caller.
    node->fParent = nullptr;
    node->fPrev = nullptr;
    node->fNext = nullptr;
}

namespace {

void FreeOne(TRegExpTree* container, TRENode* node)
{
    // Releases the strings and the list entry but does not follow or repair tree links;
    // TRENode_FreeTree does that before calling here.
    TREBytes_Free(&node->fBytes);
    TREBytes_Free(&node->fClass.fRanges);
    if (node->fAllPrev)
        node->fAllPrev->fAllNext = node->fAllNext;
    else
        container->fFirst = node->fAllNext;
    if (node->fAllNext)
        node->fAllNext->fAllPrev = node->fAllPrev;
    container->fCount--;
    tova_std_memory_free(node);
}

}  // namespace

void TRENode_FreeTree(TRegExpTree* container, TRENode* node)
{
    if (!node)
        return;
    // Detaching first keeps the parent and siblings from pointing at freed memory.
    TRENode_Unlink(node);
    // Post-order without a stack: free leaves first, climbing by parent links.
    TRENode* cur = node;
    for (;;) {
        // Goes down to a leaf each round. For a node with children A, holding A1, and B, the order
        // of freeing is A1, A, B, node.
        while (cur->fFirstChild)
            cur = cur->fFirstChild;
        if (cur == node) {
            FreeOne(container, cur);
            return;
        }
        TRENode* parent = cur->fParent;
        // The next sibling becomes the first child, so the parent loses one child per round and
        // counts as a leaf once none are left. The links are read before FreeOne because cur is
        // gone afterwards.
        parent->fFirstChild = cur->fNext;
        if (cur->fNext)
            cur->fNext->fPrev = nullptr;
        FreeOne(container, cur);
        cur = parent;
    }
}

// ---- Work arrays ---------------------------------------------------------------------------
void TREArray_Init(TREArray* array, int32_t item_size)
{
    array->fData = nullptr;
    array->fItems = 0;
    array->fCapacity = 0;
    array->fItemSize = item_size;
}

void TREArray_Free(TREArray* array)
{
    FreeBlock(array->fData, array->fItems, array->fCapacity);
}

void* TREArray_Push(TREArray* array)
{
    if (array->fItems >= array->fCapacity) {
        int64_t capacity = array->fCapacity < 16 ? 16 : int64_t(array->fCapacity) * 2;
        int64_t bytes = capacity * array->fItemSize;
        // If doubling would pass the byte limit, the array grows by a single item, and REAlloc
        // refuses the size if even that is too much.
        if (bytes > 0x7FFFFFFF) {
            capacity = array->fCapacity + 1;
            bytes = capacity * array->fItemSize;
        }
        void* grown = REGrow(array->fData, int32_t(int64_t(array->fCapacity) * array->fItemSize), bytes);
        if (!grown)
            return nullptr;
        array->fData = static_cast<uint8_t*>(grown);
        array->fCapacity = int32_t(capacity);
    }
    // The new slot is not cleared, so the caller fills it. The pointer holds only until a later
    // push moves the block.
    return TREArray_At(array, array->fItems++);
}

// ---- Container and life of a compiled expression -----------------------------------------------
tova_bool TRegExp_InitializeTree(TRegExpTree* container)
{
    container->fFirst = nullptr;
    container->fCount = 0;
    return tova_true;
}

void TRegExp_FinalizeTree(TRegExpTree* container)
{
    // Frees every node still listed, whatever its use count, so roots from this container must not
    // be used afterwards. The order does not matter because FreeOne ignores tree links.
    while (container->fFirst)
        FreeOne(container, container->fFirst);
}

void TRegExp_SetFlags(TRegExpTree*, tova_re_node root, int32_t flags)
{
    // Flags belong to the root; null and other node types are ignored.
    if (root && root->fType == TOVA_RETYPE_ROOT)
        root->fFlags = flags;
}

int32_t TRegExp_Flags(TRegExpTree*, tova_re_node root)
{
    return (root && root->fType == TOVA_RETYPE_ROOT) ? root->fFlags : 0;
}

int32_t TRegExp_ParenCount(TRegExpTree*, tova_re_node root)
{
    return (root && root->fType == TOVA_RETYPE_ROOT) ? root->fGroupCount : 0;
}

void TRegExp_AddRef(TRegExpTree*, tova_re_node root)
{
    if (root && root->fType == TOVA_RETYPE_ROOT)
        root->fUseCount++;
}

void TRegExp_Release(TRegExpTree* container, tova_re_node node)
{
    if (!node)
        return;
    // Nodes other than a root carry no use count, so they are freed at once with everything below
    // them.
    if (node->fType != TOVA_RETYPE_ROOT) {
        TRENode_FreeTree(container, node);
        return;
    }
    TOVA_ASSERT(node->fUseCount > 0);
    // Where the assertion is compiled out, a root without uses is left alone, so the count never
    // drops below zero.
    if (node->fUseCount <= 0)
        return;
    if (--node->fUseCount == 0)
        TRENode_FreeTree(container, node);
}

int32_t TRegExp_TreeType(TRegExpTree*, tova_re_node node) { return node ? node->fType : -1; }

int32_t TRegExpParenQ_ParenQType(TRegExpTree*, tova_re_node node)
{
    // fIndex is returned only for this node type; null and other nodes give 0.
    return (node && node->fType == TOVA_RETYPE_PARENQ) ? node->fIndex : 0;
}
