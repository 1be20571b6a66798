// Tree: linking, navigation, visits, depth-first traversal, walks and order.
#include "tova/libtova/coll/tova_coll_tree.h"

#include <cstddef>

namespace {

enum class Link : uint8_t { Prev, Next, Parent, FirstChild };

constexpr size_t LinkOffset(Link link)
{
    switch (link) {
    case Link::Prev: return offsetof(TTreeLinks, fPrev);
    case Link::Next: return offsetof(TTreeLinks, fNext);
    case Link::Parent: return offsetof(TTreeLinks, fParent);
    case Link::FirstChild: return offsetof(TTreeLinks, fFirstChild);
    }
    return 0;
}

// One link of an item, read through its own page lock (nil for a missing page).
// Linking reads and writes links by the handful, nearly all through a hold:
// the calls are made in place.
// Holders lie on 4-byte steps, so no pix has its lowest bit set: the parent
// link's lowest bit says whether the item is the root or below it (rooted).
// Asking that of an item is then one read, not a climb to the root.
constexpr tova_pix kRootedBit = 1;

// The link word as stored, the rooted bit included.
[[gnu::always_inline]] inline tova_pix GetWord(TTree* t, tova_pix pix, Link link)
{
    tova_pix v;
    if (const uint8_t* held = TVarBag_HeldAt(&t->fBag, pix)) {
        memcpy(&v, held + LinkOffset(link), sizeof(v));
        return v;
    }
    const uint8_t* holder = TVarBag_LockAt(&t->fBag, pix);
    if (!holder) return tova_pix_nil;
    memcpy(&v, holder + LinkOffset(link), sizeof(v));
    TVarBag_UnlockAt(&t->fBag, pix);
    return v;
}

[[gnu::always_inline]] inline void SetWord(TTree* t, tova_pix pix, Link link, tova_pix v)
{
    if (uint8_t* held = TVarBag_HeldAt(&t->fBag, pix)) {
        memcpy(held + LinkOffset(link), &v, sizeof(v));
        return;
    }
    uint8_t* holder = TVarBag_LockAt(&t->fBag, pix);
    if (!holder) return;
    memcpy(holder + LinkOffset(link), &v, sizeof(v));
    TVarBag_UnlockAt(&t->fBag, pix);
}

[[gnu::always_inline]] inline tova_pix Get(TTree* t, tova_pix pix, Link link)
{
    const tova_pix v = GetWord(t, pix, link);
    return link == Link::Parent ? v & ~kRootedBit : v;
}

// A new parent link keeps the item's rooted bit.
[[gnu::always_inline]] inline void Set(TTree* t, tova_pix pix, Link link, tova_pix v)
{
    SetWord(t, pix, link, link == Link::Parent ? v | (GetWord(t, pix, link) & kRootedBit) : v);
}

bool IsRooted(TTree* t, tova_pix pix) { return pix && (GetWord(t, pix, Link::Parent) & kRootedBit) != 0; }

// Sets the rooted bit of `top` and of everything below it; every item's bit
// is its parent's, so a subtree changes as a whole.
void MarkRooted(TTree* t, tova_pix top, bool rooted)
{
    if (!top || IsRooted(t, top) == rooted) return;
    tova_pix at = top;
    for (;;) {
        const tova_pix word = GetWord(t, at, Link::Parent);
        SetWord(t, at, Link::Parent, rooted ? word | kRootedBit : word & ~kRootedBit);
        if (const tova_pix child = Get(t, at, Link::FirstChild)) {
            at = child;
            continue;
        }
        while (at != top && !Get(t, at, Link::Next))
            at = Get(t, at, Link::Parent);
        if (at == top) return;
        at = Get(t, at, Link::Next);
    }
}

void SetUnlinked(uint8_t* holder, tova_pix self)
{
    const TTreeLinks links{self, tova_pix_nil, tova_pix_nil, tova_pix_nil};
    memcpy(holder, &links, sizeof(links));
}

tova_pix LinkOfHolder(const uint8_t* holder, Link link)
{
    tova_pix v;
    memcpy(&v, holder + LinkOffset(link), sizeof(v));
    return link == Link::Parent ? v & ~kRootedBit : v;
}

// Many items may have other ancestors now.
void NoteRegraft(TTree* self) { ++self->fRegrafts; }

// Only this item may have other ancestors now.
void NoteLeafLeft(TTree* self, tova_pix in_pix)
{
    ++self->fLeavesLeft;
    self->fLeftLeaf = in_pix;
}

tova_pix NewTreeItem(TTree* self, int32_t in_size, bool zero)
{
    void* holder = nullptr;
    const tova_pix pix = TVarBag_AllocHolder(&self->fBag, in_size, &holder);
    if (!pix) return pix;
    SetUnlinked(static_cast<uint8_t*>(holder), pix);
    if (zero) memset(static_cast<uint8_t*>(holder) + self->fBag.fHeaderSize, 0, size_t(in_size));
    TVarBag_Unlocate(&self->fBag, pix);
    return pix;
}

}  // namespace

tova_bool TTree_Initialize(TTree* self)
{
    self->fRoot = tova_pix_nil;
    self->fChildless = tova_pix_nil;
    self->fChanges = 0;
    self->fRegrafts = 0;
    self->fLeavesLeft = 0;
    self->fLeftLeaf = tova_pix_nil;
    self->fDepthMark = {};
    TovaMemoryFromScope from(TOVA_MEMFROM_TTREE);
    return TVarBag_InitializeX(&self->fBag, int32_t(sizeof(TTreeLinks)));
}

void TTree_Finalize(TTree* self)
{
    TVarBag_Finalize(&self->fBag);
    self->fRoot = tova_pix_nil;
    self->fChildless = tova_pix_nil;
    ++self->fChanges;
    NoteRegraft(self);
}

void TTree_Clear(TTree* self)
{
    TVarBag_Clear(&self->fBag);
    self->fRoot = tova_pix_nil;
    self->fChildless = tova_pix_nil;
    ++self->fChanges;
    NoteRegraft(self);
}

tova_pix TTree_NewItem(TTree* self, int32_t in_size) { return NewTreeItem(self, in_size, false); }
tova_pix TTree_NewZeroItem(TTree* self, int32_t in_size) { return NewTreeItem(self, in_size, true); }

tova_pix TTree_DuplicateItem(TTree* self, tova_pix in_pix)
{
    if (!TOVA_COLL_CHECK_PIX(in_pix, "TTree_DuplicateItem")) return tova_pix_nil;
    const tova_pix copy = TVarBag_DuplicateItem(&self->fBag, in_pix);
    if (!copy) return copy;
    uint8_t* holder = static_cast<uint8_t*>(TVarBag_Locate(&self->fBag, copy));
    if (holder) {
        SetUnlinked(holder, copy);
        TVarBag_Unlocate(&self->fBag, copy);
    }
    return copy;
}

// A relink reads and writes links of a handful of items, mostly on the same
// pages: one hold for the whole of it.

namespace {

// Takes a chained item from its parent, its subtree's rooted bits left as
// they were: an item moved within the rooted part keeps them.
void Unlink(TTree* self, tova_pix in_pix, tova_pix p)
{
    ++self->fDetaches;
    if (Get(self, in_pix, Link::FirstChild)) NoteRegraft(self);
    else NoteLeafLeft(self, in_pix);
    const tova_pix prev = Get(self, in_pix, Link::Prev);
    const tova_pix next = Get(self, in_pix, Link::Next);
    if (Get(self, p, Link::FirstChild) == in_pix) Set(self, p, Link::FirstChild, next);
    else Set(self, prev, Link::Next, next);
    const tova_pix first = Get(self, p, Link::FirstChild);
    if (first) Set(self, next ? next : first, Link::Prev, prev);
    Set(self, in_pix, Link::Next, tova_pix_nil);
    Set(self, in_pix, Link::Prev, in_pix);
    Set(self, in_pix, Link::Parent, tova_pix_nil);
}

// An item just chained (or refused) is rooted when its parent is.
void SettleRooted(TTree* self, tova_pix in_pix)
{
    const tova_pix p = Get(self, in_pix, Link::Parent);
    MarkRooted(self, in_pix, in_pix == self->fRoot || (p && IsRooted(self, p)));
}

// Takes the item from where it is chained before it is chained anew.
void UnlinkToChain(TTree* self, tova_pix in_pix)
{
    if (const tova_pix p = Get(self, in_pix, Link::Parent)) {
        ++self->fChanges;
        Unlink(self, in_pix, p);
    }
}

void LinkChildAfter(TTree* self, tova_pix in_parent_pix, tova_pix in_after_this, tova_pix in_pix)
{
    const tova_pix first = Get(self, in_parent_pix, Link::FirstChild);
    if (!first) {
        TOVA_ASSERT(in_after_this == tova_pix_nil);
        Set(self, in_parent_pix, Link::FirstChild, in_pix);
        Set(self, in_pix, Link::Prev, in_pix);
        Set(self, in_pix, Link::Next, tova_pix_nil);
        Set(self, in_pix, Link::Parent, in_parent_pix);
        return;
    }
    const bool goes_first = in_after_this == tova_pix_nil;
    const tova_pix a = goes_first ? Get(self, first, Link::Prev) : in_after_this;
    if (Get(self, a, Link::Parent) != in_parent_pix) {
        TOVA_ASSERT(in_parent_pix == Get(self, a, Link::Parent));  // in_parent_pix == holder_prev->fParent
        return;
    }
    if (goes_first) Set(self, in_parent_pix, Link::FirstChild, in_pix);
    const tova_pix n = Get(self, a, Link::Next);
    if (n) {
        Set(self, in_pix, Link::Prev, a);
        Set(self, in_pix, Link::Next, n);
        Set(self, a, Link::Next, in_pix);
        Set(self, n, Link::Prev, in_pix);
    } else {
        Set(self, in_pix, Link::Prev, a);
        if (goes_first) {
            Set(self, in_pix, Link::Next, first);
            Set(self, first, Link::Prev, in_pix);
        } else {
            Set(self, in_pix, Link::Next, tova_pix_nil);
            Set(self, a, Link::Next, in_pix);
            Set(self, first, Link::Prev, in_pix);
        }
    }
    Set(self, in_pix, Link::Parent, in_parent_pix);
}

void LinkChildBefore(TTree* self, tova_pix in_parent_pix, tova_pix in_before_this, tova_pix in_pix)
{
    const tova_pix first = Get(self, in_parent_pix, Link::FirstChild);
    if (!first) {
        TOVA_ASSERT(in_before_this == tova_pix_nil);
        Set(self, in_parent_pix, Link::FirstChild, in_pix);
        Set(self, in_pix, Link::Prev, in_pix);
        Set(self, in_pix, Link::Next, tova_pix_nil);
        Set(self, in_pix, Link::Parent, in_parent_pix);
        return;
    }
    const bool goes_last = in_before_this == tova_pix_nil;
    const bool goes_first = in_before_this == first;
    const tova_pix b = goes_last ? first : in_before_this;
    if (Get(self, b, Link::Parent) != in_parent_pix) {
        TOVA_ASSERT(in_parent_pix == Get(self, b, Link::Parent));  // in_parent_pix == holder_next->fParent
        return;
    }
    if (goes_first) Set(self, in_parent_pix, Link::FirstChild, in_pix);
    const tova_pix l = Get(self, b, Link::Prev);
    Set(self, in_pix, Link::Prev, l);
    Set(self, b, Link::Prev, in_pix);
    if (goes_last) {
        Set(self, in_pix, Link::Next, tova_pix_nil);
        Set(self, l, Link::Next, in_pix);
    } else {
        Set(self, in_pix, Link::Next, b);
        if (!goes_first) Set(self, l, Link::Next, in_pix);
    }
    Set(self, in_pix, Link::Parent, in_parent_pix);
}

}  // namespace

namespace {

// A chain of either side, its items checked: the item leaves where it is, is
// linked next to the sibling given and takes its parent's rooted bit.
template <void (*LinkChild)(TTree*, tova_pix, tova_pix, tova_pix)>
void Rechain(TTree* self, tova_pix in_parent_pix, tova_pix in_sibling, tova_pix in_pix)
{
    // A parentless item with children brings its subtree under a new parent:
    // every item in it gets deeper. (One with a parent is unlinked first.)
    if (!Get(self, in_pix, Link::Parent) && Get(self, in_pix, Link::FirstChild)) NoteRegraft(self);
    UnlinkToChain(self, in_pix);
    LinkChild(self, in_parent_pix, in_sibling, in_pix);
    SettleRooted(self, in_pix);
}

void NoteChain(TTree* self)
{
    self->fChildless = tova_pix_nil;
    ++self->fChanges;
}

}  // namespace

void TTree_ChainChildAfter(TTree* self, tova_pix in_parent_pix, tova_pix in_after_this, tova_pix in_pix)
{
    const TTreeHold hold(self);
    NoteChain(self);
    if (TOVA_COLL_CHECK_PIX(in_parent_pix, "TTree_ChainChildAfter") &&
        TOVA_COLL_CHECK_PIX(in_pix, "TTree_ChainChildAfter"))
        Rechain<LinkChildAfter>(self, in_parent_pix, in_after_this, in_pix);
}

void TTree_ChainChildBefore(TTree* self, tova_pix in_parent_pix, tova_pix in_before_this, tova_pix in_pix)
{
    const TTreeHold hold(self);
    NoteChain(self);
    if (TOVA_COLL_CHECK_PIX(in_parent_pix, "TTree_ChainChildBefore") &&
        TOVA_COLL_CHECK_PIX(in_pix, "TTree_ChainChildBefore"))
        Rechain<LinkChildBefore>(self, in_parent_pix, in_before_this, in_pix);
}

void TTree_Unchain(TTree* self, tova_pix in_pix)
{
    const TTreeHold hold(self);
    if (!TOVA_COLL_CHECK_PIX(in_pix, "TTree_Unchain")) return;
    ++self->fChanges;
    const tova_pix p = Get(self, in_pix, Link::Parent);
    if (p) Unlink(self, in_pix, p);
    else if (in_pix == self->fRoot) self->fRoot = tova_pix_nil;
    MarkRooted(self, in_pix, false);
}

tova_bool TTree_IsRooted(TTree* self, tova_pix in_pix)
{
    if (!TOVA_COLL_CHECK_PIX(in_pix, "TTree_IsRooted")) return tova_false;
    return IsRooted(self, in_pix) ? tova_true : tova_false;
}

tova_bool TTree_IsChained(TTree* self, tova_pix in_pix)
{
    if (!TOVA_COLL_CHECK_PIX(in_pix, "TTree_IsChained")) return tova_false;
    return Get(self, in_pix, Link::Parent) != tova_pix_nil || in_pix == self->fRoot;
}

void TTree_SetRoot(TTree* self, tova_pix in_pix)
{
    if (!TOVA_COLL_CHECK_PIX(in_pix, "TTree_SetRoot")) return;
    const TTreeHold hold(self);
    if (self->fRoot) TTree_Unchain(self, self->fRoot);
    self->fRoot = in_pix;
    ++self->fChanges;
    MarkRooted(self, in_pix, true);
}

namespace {

// Frees a subtree bottom-up without recursion: descend to a leaf, free it
// (which makes its next sibling the first child), climb, repeat.
void RemoveSubtree(TTree* self, tova_pix top, TTreeTidyProc tidy, void* user)
{
    tova_pix cur = top;
    for (;;) {
        for (tova_pix child = Get(self, cur, Link::FirstChild); child; child = Get(self, cur, Link::FirstChild)) {
            cur = child;
        }
        const tova_pix own_parent = Get(self, cur, Link::Parent);
        const tova_pix parent = cur == top ? tova_pix_nil : own_parent;
        if (TTree_IsChained(self, cur)) TTree_Unchain(self, cur);
        // An unchain noted a leaf taken from its parent; one without a parent
        // is noted here, as its pix may name a new item.
        if (!own_parent) NoteLeafLeft(self, cur);
        if (tidy) tidy(self, cur, user);
        TVarBag_DeleteItem(&self->fBag, cur);
        if (cur == top || !parent) return;
        cur = parent;
    }
}

}  // namespace

void TTree_Remove(TTree* self, tova_pix in_pix)
{
    if (!TOVA_COLL_CHECK_PIX(in_pix, "TTree_Remove")) return;
    RemoveSubtree(self, in_pix, nullptr, nullptr);
}

void TTree_TidyRemove(TTree* self, tova_pix in_pix, TTreeTidyProc in_tidy, void* in_user)
{
    if (!TOVA_COLL_CHECK_PIX(in_pix, "TTree_TidyRemove")) return;
    RemoveSubtree(self, in_pix, in_tidy, in_user);
}

tova_pix TTree_Parent(TTree* self, tova_pix in_pix)
{
    if (!TOVA_COLL_CHECK_PIX(in_pix, "TTree_Parent")) return tova_pix_nil;
    return Get(self, in_pix, Link::Parent);
}

tova_pix TTree_FirstChild(TTree* self, tova_pix in_pix)
{
    if (!TOVA_COLL_CHECK_PIX(in_pix, "TTree_FirstChild")) return tova_pix_nil;
    if (in_pix == self->fChildless) return tova_pix_nil;
    const tova_pix first = Get(self, in_pix, Link::FirstChild);
    if (!first) self->fChildless = in_pix;
    return first;
}

tova_pix TTree_Next(TTree* self, tova_pix in_pix)
{
    if (!TOVA_COLL_CHECK_PIX(in_pix, "TTree_Next")) return tova_pix_nil;
    return Get(self, in_pix, Link::Next);
}

tova_pix TTree_Prev(TTree* self, tova_pix in_pix)
{
    if (!TOVA_COLL_CHECK_PIX(in_pix, "TTree_Prev")) return tova_pix_nil;
    const tova_pix p = Get(self, in_pix, Link::Parent);
    if (!p || Get(self, p, Link::FirstChild) == in_pix) return tova_pix_nil;
    return Get(self, in_pix, Link::Prev);
}

tova_pix TTree_LastChild(TTree* self, tova_pix in_pix)
{
    if (!TOVA_COLL_CHECK_PIX(in_pix, "TTree_LastChild")) return tova_pix_nil;
    const tova_pix first = Get(self, in_pix, Link::FirstChild);
    return first ? Get(self, first, Link::Prev) : tova_pix_nil;
}

tova_bool TTree_IsDescendant(TTree* self, tova_pix in_pix, tova_pix in_other)
{
    if (!TOVA_COLL_CHECK_PIX(in_pix, "TTree_IsDescendant")) return tova_false;
    for (tova_pix p = Get(self, in_pix, Link::Parent); p; p = Get(self, p, Link::Parent)) {
        if (p == in_other) return tova_true;
    }
    return tova_false;
}

tova_pix TTree_NextInOrder(TTree* self, tova_pix in_pix, tova_pix in_top)
{
    if (const tova_pix child = TTree_FirstChild(self, in_pix)) return child;
    return TTree_NextPastChildren(self, in_pix, in_top);
}

tova_pix TTree_NextPastChildren(TTree* self, tova_pix in_pix, tova_pix in_top)
{
    for (tova_pix at = in_pix; at && at != in_top; at = TTree_Parent(self, at)) {
        if (const tova_pix next = TTree_Next(self, at)) return next;
    }
    return tova_pix_nil;
}

int32_t TTree_Depth(TTree* self, tova_pix in_pix)
{
    int32_t depth = 0;
    if (!in_pix) return 0;
    for (tova_pix p = Get(self, in_pix, Link::Parent); p; p = Get(self, p, Link::Parent)) ++depth;
    return depth;
}

namespace {

// The order of two different children of one parent, found by a walk out
// from the first both ways at once: it ends at the nearer of them.
int32_t SiblingOrder(TTree* self, tova_pix parent, tova_pix in_pix1, tova_pix in_pix2)
{
    const tova_pix first = Get(self, parent, Link::FirstChild);
    tova_pix ahead = in_pix1, back = in_pix1;
    while (ahead || back) {
        if (ahead && (ahead = Get(self, ahead, Link::Next)) == in_pix2) return TOVA_TREE_ORDER_FIRST;
        if (back && (back = back == first ? tova_pix_nil : Get(self, back, Link::Prev)) == in_pix2)
            return TOVA_TREE_ORDER_SECOND;
    }
    return TOVA_TREE_ORDER_SECOND;
}

// The order when one of the two holds the other: the holder's entry comes
// before everything inside it and its exit after.
int32_t HolderOrder(bool first_holds, int32_t in_dir1, int32_t in_dir2)
{
    if (first_holds) return in_dir1 == TOVA_UP ? TOVA_TREE_ORDER_SECOND : TOVA_TREE_ORDER_FIRST;
    return in_dir2 == TOVA_DOWN ? TOVA_TREE_ORDER_SECOND : TOVA_TREE_ORDER_FIRST;
}

// Ancestors of each side a near pair is looked for among.
constexpr int32_t kNearSteps = 16;

// One side's climb: the item and its ancestors, up[0] the item. Fewer than
// kNearSteps + 1 of them when it reached an item without a parent.
struct Climb {
    tova_pix up[kNearSteps + 1];
    int32_t n;
};

// The order of a near pair, found by climbing from both a step at a time
// until one side's climb meets the other's: an element and one of its
// ancestors, or two cousins, cost their distance rather than their depth.
// TOVA_TREE_ORDER_NONE when the two do not meet within kNearSteps; the
// climbs are then left for the walk by depths.
int32_t NearOrder(TTree* self, Climb& c1, int32_t in_dir1, Climb& c2, int32_t in_dir2)
{
    tova_pix* const up1 = c1.up;
    tova_pix* const up2 = c2.up;
    int32_t& n1 = c1.n;
    int32_t& n2 = c2.n;
    // Where the climbs met: the common point is up1[i] == up2[j].
    auto met = [&](int32_t i, int32_t j) {
        if (i == 0) return HolderOrder(true, in_dir1, in_dir2);
        if (j == 0) return HolderOrder(false, in_dir1, in_dir2);
        return SiblingOrder(self, up1[i], up1[i - 1], up2[j - 1]);
    };
    // One step up one side: false once it cannot climb on or has met the
    // other's climb (then `met_at` holds the steps of side 1 and side 2).
    bool joined = false;
    int32_t met_at[2] = {0, 0};
    auto step = [&](tova_pix* up, int32_t& n, const tova_pix* other, int32_t other_n, int32_t side) {
        const tova_pix p = n <= kNearSteps ? Get(self, up[n - 1], Link::Parent) : tova_pix_nil;
        if (p == tova_pix_nil) return false;
        up[n] = p;
        for (int32_t k = 0; k < other_n; ++k)
            if (other[k] == p) {
                met_at[side] = n;
                met_at[1 - side] = k;
                joined = true;
                return false;
            }
        ++n;
        return true;
    };
    bool climbing1 = true, climbing2 = true;
    while ((climbing1 || climbing2) && !joined) {
        if (climbing1) climbing1 = step(up1, n1, up2, n2, 0);
        if (climbing2 && !joined) climbing2 = step(up2, n2, up1, n1, 1);
    }
    return joined ? met(met_at[0], met_at[1]) : TOVA_TREE_ORDER_NONE;
}

// Where one side of a far pair stands: its depth, and an ancestor of known
// depth (fAbove, nil when none) from which an ancestor no deeper is climbed to.
struct Reach {
    tova_pix fItem;
    int32_t fDepth;
    tova_pix fAbove;
    int32_t fAboveDepth;
};

// The side's depth, from its climb when that reached the top, else from the
// depth mark when the climb passed the marked item, else by climbing on.
Reach ReachOf(TTree* self, const Climb& c)
{
    if (c.n <= kNearSteps) return {c.up[0], c.n - 1, tova_pix_nil, 0};
    if (const tova_pix marked = self->fDepthMark.fItem; TTree_AncestorsHold(self, marked, self->fDepthMark.fWhen))
        for (int32_t k = 0; k < c.n; ++k)
            if (c.up[k] == marked)
                return {c.up[0], self->fDepthMark.fDepth + k, self->fDepthMark.fAbove, self->fDepthMark.fAboveDepth};
    return {c.up[0], c.n - 1 + TTree_Depth(self, c.up[c.n - 1]), tova_pix_nil, 0};
}

// The side's ancestor at `depth`, no deeper than the side.
tova_pix AncestorAt(TTree* self, const Reach& r, int32_t depth)
{
    const bool from_above = r.fAbove && depth <= r.fAboveDepth;
    tova_pix at = from_above ? r.fAbove : r.fItem;
    for (int32_t d = from_above ? r.fAboveDepth : r.fDepth; d > depth; --d) at = Get(self, at, Link::Parent);
    return at;
}

}  // namespace

int32_t TTree_CompareOrder(TTree* self, tova_pix in_pix1, int32_t in_dir1, tova_pix in_pix2, int32_t in_dir2)
{
    TOVA_ASSERT(in_pix1 != tova_pix_nil || in_pix2 != tova_pix_nil);
    if (in_pix1 == in_pix2 && in_dir1 == in_dir2) return TOVA_TREE_ORDER_SAME;
    if (!in_pix1 || !in_pix2) return TOVA_TREE_ORDER_NONE;
    if (in_pix1 == in_pix2) return HolderOrder(true, in_dir1, in_dir2);
    // A record placed among those made before it asks about its sibling, an
    // element about its parent or a cousin: near pairs of a deeply nested
    // tree are ordered without each walking up to the root.
    Climb c1{{in_pix1}, 1}, c2{{in_pix2}, 1};
    if (const int32_t near = NearOrder(self, c1, in_dir1, c2, in_dir2); near != TOVA_TREE_ORDER_NONE) return near;
    const Reach r1 = ReachOf(self, c1), r2 = ReachOf(self, c2);
    const int32_t d1 = r1.fDepth;
    const int32_t d2 = r2.fDepth;
    tova_pix a1 = d1 > d2 ? AncestorAt(self, r1, d2) : in_pix1;
    tova_pix a2 = d2 > d1 ? AncestorAt(self, r2, d1) : in_pix2;
    if (d1 != d2) {
        const bool first_deeper = d1 > d2;
        self->fDepthMark = {first_deeper ? in_pix1 : in_pix2, first_deeper ? d1 : d2, first_deeper ? a1 : a2,
                            first_deeper ? d2 : d1, TTree_Ancestry(self)};
    }
    if (a1 == a2) return HolderOrder(d1 <= d2, in_dir1, in_dir2);
    for (;;) {
        const tova_pix p1 = Get(self, a1, Link::Parent);
        const tova_pix p2 = Get(self, a2, Link::Parent);
        if (p1 == p2) {
            if (!p1) return TOVA_TREE_ORDER_NONE;  // two different roots
            break;
        }
        if (!p1 || !p2) return TOVA_TREE_ORDER_NONE;
        a1 = p1;
        a2 = p2;
    }
    return SiblingOrder(self, Get(self, a1, Link::Parent), a1, a2);
}

tova_bool TTree_Walk(TTree* self, int32_t in_mode, tova_pix in_start, TTreeWalkProc in_proc, void* in_user,
                     tova_pix* out_found)
{
    tova_pix found = tova_pix_nil;
    if (out_found) *out_found = tova_pix_nil;
    if (!in_proc) return tova_false;
    const tova_pix start = in_start ? in_start : self->fRoot;
    if (!start) return tova_false;
    if (in_mode == TOVA_TREE_WALK_ANCESTORS) {
        for (tova_pix item = start; item && item != self->fRoot; item = Get(self, item, Link::Parent)) {
            void* data = TVarBag_LockItem(&self->fBag, item);
            const int32_t r = in_proc(self, item, TOVA_UP, data, in_user);
            TVarBag_UnlockItem(&self->fBag, item);
            if (r != 0) {
                found = item;
                break;
            }
        }
    } else {
        TTreeTraverse t;
        TTreeTraverse_Initialize(&t, start, TOVA_DOWN);
        while (!TTreeTraverse_IsDone(&t, start, TOVA_UP)) {
            tova_pix item = tova_pix_nil;
            int32_t dir = TOVA_DOWN;
            TTreeTraverse_Next(&t, self, &item, &dir);
            if (!item) break;
            if (in_mode == TOVA_TREE_WALK_DOWN && dir != TOVA_DOWN) continue;
            int32_t r;
            if (in_mode == TOVA_TREE_WALK_NODATA) {
                r = in_proc(self, item, dir, nullptr, in_user);
            } else {
                void* data = TVarBag_LockItem(&self->fBag, item);
                r = in_proc(self, item, dir, data, in_user);
                TVarBag_UnlockItem(&self->fBag, item);
            }
            if (r == 1) {
                found = item;
                break;
            }
            if (r == 2) t.fDirection = TOVA_UP;
        }
    }
    if (out_found) *out_found = found;
    return found != tova_pix_nil;
}

// ---- Visits --------------------------------------------------------------------------------

namespace {

void ClearVisit(TTreeVisit* v)
{
    v->fIndex = tova_pix_nil;
    v->fHandle = tova_handle_nil;
    v->fItemHolder = nullptr;
}

}  // namespace

tova_bool TTree_BeginVisit(TTree* self, tova_pix in_pix, TTreeVisit* io_visit)
{
    ClearVisit(io_visit);
    tova_pix pix = in_pix;
    if (!TOVA_COLL_CHECK_PIX(in_pix, "TTree_BeginVisit")) pix = self->fRoot;
    if (!pix) return tova_false;
    tova_handle page;
    uint8_t* holder = TovaColl_LockAt(&self->fBag.fNode, pix, &page);
    if (!holder) return tova_false;
    io_visit->fIndex = pix;
    io_visit->fHandle = page;
    io_visit->fItemHolder = holder;
    TovaColl_Notify(TOVA_COLL_EV_ITEM_LOCK, &self->fBag.fNode, pix, +1);
    return tova_true;
}

void TTree_EndVisit(TTree* self, TTreeVisit* io_visit)
{
    if (io_visit->fHandle) {
        tova_std_handle_unlock(io_visit->fHandle);
        TovaColl_Notify(TOVA_COLL_EV_ITEM_LOCK, &self->fBag.fNode, io_visit->fIndex, -1);
    }
    ClearVisit(io_visit);
}

void* TTree_VisitAt(TTree* self, tova_pix in_pix, TTreeVisit* io_visit)
{
    if (!TOVA_COLL_CHECK_PIX(in_pix, "TTree_VisitAt")) return nullptr;
    uint8_t* holder = TovaColl_VisitMove(&self->fBag.fNode, in_pix, io_visit);
    return holder ? holder + self->fBag.fHeaderSize : nullptr;
}

void* TTree_VisitRoot(TTree* self, TTreeVisit* io_visit)
{
    return self->fRoot ? TTree_VisitAt(self, self->fRoot, io_visit) : nullptr;
}

namespace {

void* VisitLink(TTree* self, TTreeVisit* v, Link link)
{
    if (!v->fItemHolder) return nullptr;
    const tova_pix target = LinkOfHolder(v->fItemHolder, link);
    return target ? TTree_VisitAt(self, target, v) : nullptr;
}

}  // namespace

void* TTree_VisitNext(TTree* self, TTreeVisit* io_visit) { return VisitLink(self, io_visit, Link::Next); }
void* TTree_VisitParent(TTree* self, TTreeVisit* io_visit) { return VisitLink(self, io_visit, Link::Parent); }
void* TTree_VisitFirstChild(TTree* self, TTreeVisit* io_visit) { return VisitLink(self, io_visit, Link::FirstChild); }

void* TTree_VisitPrev(TTree* self, TTreeVisit* io_visit)
{
    if (!io_visit->fItemHolder) return nullptr;
    const tova_pix prev = TTree_Prev(self, io_visit->fIndex);
    return prev ? TTree_VisitAt(self, prev, io_visit) : nullptr;
}

void* TTree_VisitLastChild(TTree* self, TTreeVisit* io_visit)
{
    if (!io_visit->fItemHolder) return nullptr;
    const tova_pix last = TTree_LastChild(self, io_visit->fIndex);
    return last ? TTree_VisitAt(self, last, io_visit) : nullptr;
}

// ---- Traversal ------------------------------------------------------------------------------

void TTreeTraverse_Initialize(TTreeTraverse* self, tova_pix in_start, int32_t in_direction)
{
    self->fPix = in_start;
    self->fDirection = int16_t(in_direction);
    self->fVisited = 0;
}

tova_bool TTreeTraverse_IsDone(const TTreeTraverse* self, tova_pix in_pix, int32_t in_direction)
{
    return self->fVisited && self->fPix == in_pix && self->fDirection == in_direction;
}

namespace {

int32_t Step(TTreeTraverse* self, TTree* tree, tova_pix* out_pix, int32_t* out_direction, bool forward,
             const char* message)
{
    int32_t level = 0;
    if (!self->fPix) {
        tovaDebugAssertFailPeer("self->fPix != tova_pix_nil", __FILE__, __LINE__, nullptr, message);
    } else if (!self->fVisited) {
        self->fVisited = 1;
    } else if (self->fDirection == TOVA_DOWN) {
        const tova_pix child = forward ? Get(tree, self->fPix, Link::FirstChild) : TTree_LastChild(tree, self->fPix);
        if (child) {
            self->fPix = child;
            level = 1;
        } else {
            self->fDirection = TOVA_UP;
        }
    } else {
        const tova_pix sibling = forward ? Get(tree, self->fPix, Link::Next) : TTree_Prev(tree, self->fPix);
        if (sibling) {
            self->fPix = sibling;
            self->fDirection = TOVA_DOWN;
        } else {
            self->fPix = Get(tree, self->fPix, Link::Parent);
            level = -1;
            if (!self->fPix) {
                tovaDebugAssertFailPeer("self->fPix != tova_pix_nil", __FILE__, __LINE__, nullptr, message);
            }
        }
    }
    if (out_pix) *out_pix = self->fPix;
    if (out_direction) *out_direction = self->fDirection;
    return level;
}

}  // namespace

int32_t TTreeTraverse_Next(TTreeTraverse* self, TTree* in_tree, tova_pix* out_pix, int32_t* out_direction)
{
    return Step(self, in_tree, out_pix, out_direction, true, "TTreeTraverse_Next(): Invalid pix.");
}

int32_t TTreeTraverse_Prev(TTreeTraverse* self, TTree* in_tree, tova_pix* out_pix, int32_t* out_direction)
{
    return Step(self, in_tree, out_pix, out_direction, false, "TTreeTraverse_Prev(): Invalid pix.");
}

void TTreeTraverse_SkipChildren(TTreeTraverse* self)
{
    TOVA_ASSERT(self->fDirection == TOVA_DOWN && self->fVisited);
    self->fDirection = TOVA_UP;
    self->fVisited = 0;
}

void TTreeTraverse_ResumeAtParent(TTreeTraverse* self, tova_pix in_parent)
{
    TOVA_ASSERT(self->fDirection == TOVA_UP && self->fVisited && in_parent != tova_pix_nil);
    self->fPix = in_parent;
    self->fDirection = TOVA_UP;
    self->fVisited = 0;
}

void TTreeTraverse_LastVisited(const TTreeTraverse* self, tova_pix* out_pix, int32_t* out_direction)
{
    const bool not_stepped = !self->fVisited && self->fDirection == TOVA_DOWN;
    if (out_pix) *out_pix = not_stepped ? tova_pix_nil : self->fPix;
    if (out_direction) *out_direction = self->fDirection;
}

// ---- Traversal visit -------------------------------------------------------------------------

void TTreeTraverseVisit_Initialize(TTreeTraverseVisit* self, TTree* in_tree, tova_pix in_pix, int32_t in_direction)
{
    self->fTree = in_tree;
    TTreeTraverse_Initialize(&self->fTraverse, in_pix, in_direction);
    ClearVisit(&self->fVisit);
    if (!TOVA_COLL_CHECK_PIX(in_pix, "TTreeTraverseVisit_Initialize")) return;
    TTree_BeginVisit(in_tree, in_pix, &self->fVisit);
}

void TTreeTraverseVisit_Finalize(TTreeTraverseVisit* self) { TTree_EndVisit(self->fTree, &self->fVisit); }

tova_bool TTreeTraverseVisit_Visited(TTreeTraverseVisit* self, tova_pix in_pix, int32_t in_direction)
{
    if (!TOVA_COLL_CHECK_PIX(in_pix, "TTreeTraverseVisit_Visited")) return tova_false;
    return TTreeTraverse_IsDone(&self->fTraverse, in_pix, in_direction);
}

int32_t TTreeTraverseVisit_Next(TTreeTraverseVisit* self, tova_pix* out_pix, int32_t* out_direction, void** out_data)
{
    tova_pix pix = tova_pix_nil;
    int32_t dir = TOVA_DOWN;
    const int32_t level = TTreeTraverse_Next(&self->fTraverse, self->fTree, &pix, &dir);
    void* data = nullptr;
    if (TOVA_COLL_CHECK_PIX(pix, "TTreeTraverseVisit_Next")) data = TTree_VisitAt(self->fTree, pix, &self->fVisit);
    if (out_pix) *out_pix = pix;
    if (out_direction) *out_direction = dir;
    if (out_data) *out_data = data;
    return level;
}

void TTreeTraverseVisit_LastVisited(TTreeTraverseVisit* self, tova_pix* out_pix, int32_t* out_direction,
                                    void** out_data)
{
    tova_pix pix = tova_pix_nil;
    int32_t dir = TOVA_DOWN;
    TTreeTraverse_LastVisited(&self->fTraverse, &pix, &dir);
    void* data = nullptr;
    if (TOVA_COLL_CHECK_PIX(pix, "TTreeTraverseVisit_LastVisited")) {
        data = TTree_VisitAt(self->fTree, pix, &self->fVisit);
    }
    if (out_pix) *out_pix = pix;
    if (out_direction) *out_direction = dir;
    if (out_data) *out_data = data;
}

void TTreeTraverseVisit_SkipChildren(TTreeTraverseVisit* self) { TTreeTraverse_SkipChildren(&self->fTraverse); }

void TTreeTraverseVisit_ResumeAtParent(TTreeTraverseVisit* self, tova_pix in_parent)
{
    TTreeTraverse_ResumeAtParent(&self->fTraverse, in_parent);
}
