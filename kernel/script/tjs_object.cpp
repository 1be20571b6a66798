/*
 * Keeps objects as records with linked property records, and carries reads, puts, deletes and
 * enumeration from a class's hook table to those records. A lookup goes through a hit cache, a
 * miss cache and then a key table, or bucket chains when that table could not be had; a shape
 * cache answers an object's class and prototype. Writers change the record first and then the
 * caches, since readers trust the caches without looking at the record. Members from built-in
 * tables are stored delayed and made on first read. A new object holds one GC lock for its maker.
 */
#include "script/tjs_object.h"

#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "script/tjs_builtin.h"
#include "script/tjs_engine_internal.h"
#include "script/tjs_func.h"
#include "script/tjs_gc.h"
#include "script/tjs_interp.h"
#include "script/tjs_regs.h"
#include "script/tjs_string.h"
#include "script/tjs_strproto.h"
#include "script/tjs_object_private.h"

using tjs_object_detail::CachedLookup;
using tjs_object_detail::WithHeldName;
using tjs_object_detail::WithName;

namespace {

using LockedObject = TJSLockedBlock<TJSObjectRecord>;
using LockedProperty = TJSLockedBlock<TJSPropertyRecord>;

// Out of line, as are the cached lookup's other slow steps: the lookups that
// hit then need no registers saved.
[[gnu::noinline]] uint32_t NoteNameHash(TJSNameHashEntry& entry, TJSFixed name)
{
    // A lent name was noted without a reference of the entry's own, so releasing it here would
    // take one that belongs to somebody else.
    if (!entry.fLent)
        TJSCore_FixedRelease(entry.fName);
    // The entry retains the name it notes: as long as it stands, the name's id cannot pass to
    // another text and be answered with this hash.
    entry = TJSNameHashEntry{TJSCore_FixedRetain(name), TJSCore_FixedHash(name), false};
    return entry.fHash;
}

[[gnu::always_inline]] inline uint32_t NameHash(TJSClass* cls, TJSFixed name)
{
    TJSNameHashEntry& entry = TJSClass_NameHashEntry(cls, name);
    return entry.fName == name ? entry.fHash : NoteNameHash(entry, name);
}

// One hash serves the index buckets, the hit cache and the miss cache, each masking off the low
// bits it needs. The owner's low six bits do not count: owners 64 and 127 both add 1, so the same
// name on either falls into the same bucket and the same cache slots.
[[gnu::always_inline]] inline uint32_t KeyHash(TJSClass* cls, TJSObject owner, TJSFixed name) { return NameHash(cls, name) ^ (owner >> 6); }

// A name's hash read without noting it: the names of records going away (an
// array's elements at its end) would only push out names still in use.
uint32_t PeekNameHash(TJSClass* cls, TJSFixed name)
{
    const TJSNameHashEntry& entry = TJSClass_NameHashEntry(cls, name);
    return entry.fName == name ? entry.fHash : TJSCore_FixedHash(name);
}

TJSClass* ClassOf(TJSThread* thr) { return thr->fClass; }

// The multiplication wraps at 32 bits and the top eight bits pick one of 256 slots, which spreads
// neighbouring ids: id 1 goes to slot 158 and id 2 to slot 60. Objects that share a slot push each
// other out.
TJSShapeEntry& ShapeEntry(TJSClass* cls, TJSObject obj) { return cls->fShapes[(obj * 2654435761u) >> 24]; }

// Copies what the record says now. The entry is not checked against the record again, so code that
// changes an object's class or prototype must call ForgetShape afterwards, and NoteAttributes must
// keep the read-only bit in step.
[[gnu::noinline]] const TJSShapeEntry& FillShape(TJSShapeEntry& entry, TJSObject obj)
{
    LockedObject o(obj);
    entry.fObject = obj;
    entry.fOps = o->fClass;
    entry.fPrototype = o->fPrototype;
    entry.fHeldReadOnly = (o->fFlags & kTJSObject_HeldReadOnly) != 0;
    return entry;
}

// Inline, with the fill out of line: every property access asks it first.
[[gnu::always_inline]] inline const TJSShapeEntry& Shape(TJSClass* cls, TJSObject obj)
{
    TJSShapeEntry& entry = ShapeEntry(cls, obj);
    return entry.fObject == obj ? entry : FillShape(entry, obj);
}

void ForgetShape(TJSClass* cls, TJSObject obj)
{
    // The slot may hold another object's shape by now; that one is still right and stays.
    TJSShapeEntry& entry = ShapeEntry(cls, obj);
    if (entry.fObject == obj)
        entry = TJSShapeEntry{};
}

// An object made by TJSObject_New has no class until TJSObject_SetClass. Asking for its hooks
// before that is a mistake the assertion catches; without assertions the object is treated as a
// plain one.
[[gnu::always_inline]] inline const TJSClassOps* OpsOf(TJSClass* cls, TJSObject obj)
{
    const TJSClassOps* ops = Shape(cls, obj).fOps;
    TJS_ASSERT(ops != nullptr);
    return ops ? ops : &kTJSPlainObjectClass;
}

// Once a property of owner is stored read-only, puts through chains that hold
// owner ask every object again (ChainMayRefuse).
void NoteAttributes(TJSClass* cls, TJSObject owner, uint32_t attrs)
{
    // Asking Shape here also brings the owner into its slot, which the direct write to the entry
    // below relies on.
    if (!(attrs & JS_ATTR_READONLY) || Shape(cls, owner).fHeldReadOnly)
        return;
    // The flag is not taken back when the property is deleted or released. That costs later puts a
    // walk of the chain but cannot give a wrong answer, whereas a missing flag would let a put
    // pass over a read-only property.
    LockedObject(owner)->fFlags |= kTJSObject_HeldReadOnly;
    ShapeEntry(cls, owner).fHeldReadOnly = true;
}

// Whether a read-only property may stand on obj's chain: false when every
// object that answers the question reads its own records and never held a
// read-only one, so that TJSObject_CanPut could answer only 0.
bool ChainMayRefuse(TJSClass* cls, TJSObject obj)
{
    // Objects without a read-only hook are passed over just as TJSObject_CanPut passes over them.
    // A hook other than the plain one may refuse for reasons no flag records, so meeting one is
    // already a yes.
    for (TJSObject o = obj; o; o = Shape(cls, o).fPrototype) {
        const TJSClassOps* ops = OpsOf(cls, o);
        if (!ops->fReadOnlyOwn)
            continue;
        // The flag speaks for the whole object, not for the name being put, so a yes here means
        // only that TJSObject_CanPut has to be asked.
        if (ops->fReadOnlyOwn != TJSObject_ReadOnlyOwn || Shape(cls, o).fHeldReadOnly)
            return true;
    }
    return false;
}

// The bucket head slot of a key, read or written with the index locked.
TJSBlock BucketHead(TJSClass* cls, uint32_t hash)
{
    // The head is copied out and the index unlocked before the caller locks a record. The mask
    // works as a remainder because the bucket count is a power of two.
    auto* heads = static_cast<TJSBlock*>(TJSCore_VBlockLock(cls->fIndex));
    const TJSBlock head = heads[hash & (kTJSIndexBuckets - 1)];
    TJSCore_VBlockUnlock(cls->fIndex);
    return head;
}

// The bucket's head `was` gives way to `head`.
void ReplaceBucketHead(TJSClass* cls, uint32_t hash, TJSBlock was, TJSBlock head)
{
    auto* heads = static_cast<TJSBlock*>(TJSCore_VBlockLock(cls->fIndex));
    TJSBlock& slot = heads[hash & (kTJSIndexBuckets - 1)];
    // A head other than the expected one is left alone where assertions are off: writing over it
    // would cut the records behind it out of their bucket.
    TJS_ASSERT(slot == was);
    if (slot == was)
        slot = head;
    TJSCore_VBlockUnlock(cls->fIndex);
}

// Makes a record the head of its bucket under one lock of the index; gives the old head.
TJSBlock PushBucketHead(TJSClass* cls, uint32_t hash, TJSBlock head)
{
    // Reading the old head and writing the new one in one step spares a second lock. The caller
    // must store the returned head in the new record's fChain, or the rest of the bucket is lost.
    auto* heads = static_cast<TJSBlock*>(TJSCore_VBlockLock(cls->fIndex));
    TJSBlock& slot = heads[hash & (kTJSIndexBuckets - 1)];
    const TJSBlock old = slot;
    slot = head;
    TJSCore_VBlockUnlock(cls->fIndex);
    return old;
}

// The key table's home slot of (owner, name); ids are small integers, so both
// are mixed in.
uint32_t KeySlot(const TJSClass* cls, TJSObject owner, TJSFixed name)
{
    const uint32_t h = (owner * 2654435761u) ^ (name * 2246822519u);
    // The shift binds tighter than the xor: the upper bits are folded into the lower ones before
    // the mask throws them away. The mask is the slot count less one, and the count starts at 1024
    // and doubles.
    return (h ^ h >> 15) & cls->fKeyMask;
}

// Probes slot after slot from the home slot, wrapping at the end, until the key or an empty slot
// turns up. It ends because ReserveKey leaves at least half of the slots empty. The table must
// exist; callers test fKeys first.
TJSKeySlot* FindKey(TJSClass* cls, TJSObject owner, TJSFixed name)
{
    for (uint32_t i = KeySlot(cls, owner, name);; i = (i + 1) & cls->fKeyMask) {
        TJSKeySlot& slot = cls->fKeys[i];
        if (!slot.fProperty)
            return nullptr;
        if (slot.fOwner == owner && slot.fName == name)
            return &slot;
    }
}

// After this a null fKeys sends FindProperty to the bucket chains, which are kept up to date
// beside the table for that case.
void DropKeys(TJSClass* cls)
{
    std::free(cls->fKeys);
    cls->fKeys = nullptr;
    cls->fKeyMask = 0;
    cls->fKeyCount = 0;
}

// Takes the first free slot from the key's home on and does not look for an equal key. The caller
// must have room reserved and know that the key is new; a double would leave one behind when the
// key is removed.
void PlaceKey(TJSClass* cls, const TJSKeySlot& key)
{
    uint32_t i = KeySlot(cls, key.fOwner, key.fName);
    while (cls->fKeys[i].fProperty)
        i = (i + 1) & cls->fKeyMask;
    cls->fKeys[i] = key;
    ++cls->fKeyCount;
}

// Keeps the table at most half full. A table that cannot be made or grown is
// given up for good, as it would miss the records added without it.
bool ReserveKey(TJSClass* cls)
{
    // A refused table stays refused: one begun again now would lack the records added meanwhile,
    // and FindProperty takes the table's no as final.
    if (cls->fKeysRefused)
        return false;
    const uint32_t slots = cls->fKeys ? cls->fKeyMask + 1 : 0;
    // The count includes the key about to be added. With 1024 slots the 512th key still fits, as 2
    // * 512 is 1024; the 513th needs 1026 and doubles the table to 2048. With no table yet, slots
    // is 0 and the first key makes one.
    if (2 * (cls->fKeyCount + 1) <= slots)
        return true;
    const uint32_t grown = slots ? 2 * slots : 1024;
    // Zeroed memory is a table of empty slots, since a slot counts as empty when its fProperty is
    // 0.
    auto* keys = static_cast<TJSKeySlot*>(std::calloc(grown, sizeof(TJSKeySlot)));
    if (!keys) {
        // The old table is freed too, though it is still intact: the record being added could not
        // go into it within the half-full rule. The lookups go over to the bucket chains.
        DropKeys(cls);
        cls->fKeysRefused = true;
        return false;
    }
    TJSKeySlot* old = cls->fKeys;
    // The new slots and mask must be in place before the keys move, as PlaceKey works out home
    // slots from them. The count starts again from 0 because PlaceKey counts each key it puts in.
    cls->fKeys = keys;
    cls->fKeyMask = grown - 1;
    cls->fKeyCount = 0;
    for (uint32_t i = 0; i < slots; ++i)
        if (old[i].fProperty)
            PlaceKey(cls, old[i]);
    std::free(old);
    return true;
}

void AddKey(TJSClass* cls, TJSObject owner, TJSFixed name, TJSBlock p)
{
    // A failed reservation is no error for the caller: the new record is already in its bucket
    // chain, where it will be found.
    if (ReserveKey(cls))
        PlaceKey(cls, TJSKeySlot{owner, name, p});
}

// Empties the slot of (owner, name) and moves later slots of its run back, so
// that no search stops early at the hole.
void RemoveKey(TJSClass* cls, TJSObject owner, TJSFixed name)
{
    // Without a table there is nothing to empty, and FindKey would read through a null pointer.
    if (!cls->fKeys)
        return;
    TJSKeySlot* found = FindKey(cls, owner, name);
    if (!found)
        return;
    uint32_t hole = uint32_t(found - cls->fKeys);
    // Example with 8 slots and keys of homes 5, 5 and 6 in slots 5, 6 and 7: emptying slot 5 moves
    // the second key to 5 and the third to 6, and slot 7 ends up as the hole. Left as it was, slot
    // 5 would stop the search for the second key at once.
    for (uint32_t j = (hole + 1) & cls->fKeyMask; cls->fKeys[j].fProperty; j = (j + 1) & cls->fKeyMask) {
        const uint32_t home = KeySlot(cls, cls->fKeys[j].fOwner, cls->fKeys[j].fName);
        // The slot may fill the hole when its home is not in (hole, j], cyclically.
        const bool between = hole <= j ? (hole < home && home <= j) : (hole < home || home <= j);
        if (!between) {
            cls->fKeys[hole] = cls->fKeys[j];
            hole = j;
        }
    }
    // Cleared after the moves, because the slot to be emptied is the last hole, not the one where
    // the key was found. The run ends there now.
    cls->fKeys[hole] = TJSKeySlot{};
    --cls->fKeyCount;
}

// The record of (owner, name) straight from the index: the writers' lookup.
TJSBlock FindProperty(TJSClass* cls, TJSObject owner, TJSFixed name)
{
    // While the table exists it holds the key of each indexed record, so a miss in it is final and
    // the chains are not walked.
    if (cls->fKeys) {
        const TJSKeySlot* key = FindKey(cls, owner, name);
        return key ? key->fProperty : 0;
    }
    // One record is locked at a time, and its successor is read before the lock goes. A deleted
    // record is found as well, both here and in the table; the callers test JS_ATTR_DELETED.
    for (TJSBlock p = BucketHead(cls, KeyHash(cls, owner, name)); p;) {
        LockedProperty record(p);
        if (record->fOwner == owner && record->fName == name)
            return p;
        p = record->fChain;
    }
    return 0;
}

[[gnu::always_inline]] inline TJSHitEntry& HitEntry(TJSClass* cls, TJSObject owner, TJSFixed name)
{
    // A pair has just one possible slot, so one comparison settles whether the cache holds it, and
    // clearing or refreshing that slot leaves no second copy behind.
    return cls->fHit[KeyHash(cls, owner, name) & (kTJSHitEntries - 1)];
}

TJSMissEntry& MissEntry(TJSClass* cls, TJSObject owner, TJSFixed name)
{
    // An entry here says that the index holds no record for the pair. Unlike a hit entry it owns a
    // reference to its name, so it has to be emptied through ClearMiss.
    return cls->fMiss[KeyHash(cls, owner, name) & (kTJSMissEntries - 1)];
}

// Copies the name and value without taking references: they are borrowed from the record. Whoever
// changes or frees the record must therefore bring the entry along before the old value is
// released.
void FillHit(TJSHitEntry& hit, TJSBlock p)
{
    LockedProperty record(p);
    hit.fOwner = record->fOwner;
    hit.fName = record->fName;
    hit.fProperty = p;
    hit.fAttributes = record->fAttributes;
    hit.fValue = record->fValue;
}

// After a writer changed the record: the hit entry follows it when it holds it.
void RefreshHit(TJSClass* cls, TJSBlock p, TJSObject owner, TJSFixed name)
{
    TJSHitEntry& hit = HitEntry(cls, owner, name);
    // The record is compared, not the pair, so a slot that another property has taken in the
    // meantime is left as it is.
    if (hit.fProperty == p)
        FillHit(hit, p);
}

// Owners fall into 256 groups, and each group has a 64-bit mask in which bit i stands for
// fMiss[i]. An owner going away visits the marked entries instead of the whole miss cache. The
// miss cache can have at most 64 entries for this to work.
uint64_t& MissSlotsOf(TJSClass* cls, TJSObject owner) { return cls->fMissSlotsOf[(owner * 2654435761u) >> 24]; }

// The bit in the group's mask stays set. TJSObject_ReleaseProperties drops such stale bits when it
// next walks the group.
void ClearMiss(TJSMissEntry& miss)
{
    TJSCore_FixedRelease(miss.fName);
    miss = TJSMissEntry{};
}

}  // namespace

namespace {

// The cached lookup past a hit entry that did not hold (owner, name).
[[gnu::noinline]] TJSBlock LookupPastHit(TJSClass* cls, TJSHitEntry& hit, TJSObject owner, TJSFixed name,
                                         uint32_t* attrs, TJSValue* value)
{
    // The miss cache is asked before the index, so a name that is repeatedly absent, as on the
    // nearer objects of a prototype chain, costs no search.
    TJSMissEntry& miss = MissEntry(cls, owner, name);
    if (miss.fName && miss.fOwner == owner && miss.fName == name)
        return 0;
    const TJSBlock p = FindProperty(cls, owner, name);
    if (p) {
        // Whatever property held this slot is pushed out. Nothing needs releasing, as hit entries
        // hold no references.
        FillHit(hit, p);
        *attrs = hit.fAttributes;
        *value = hit.fValue;
        return p;
    }
    // Owners made one after another share a slot for a name (a recursion's
    // activations asked for a global's name): the entry's reference to the
    // name then stays as it is.
    if (miss.fName != name) {
        ClearMiss(miss);
        miss.fName = TJSCore_FixedRetain(name);
    }
    miss.fOwner = owner;
    // Marks the entry in the new owner's group. If it belonged to an owner of another group
    // before, that group keeps a stale bit, which costs it one look later.
    MissSlotsOf(cls, owner) |= uint64_t(1) << (&miss - cls->fMiss);
    return 0;
}

}  // namespace

// Reader's lookup: hit cache, miss cache, then the index. Gives the record (or
// nil) with a copy of its attributes and value.
TJSBlock tjs_object_detail::CachedLookup(TJSClass* cls, TJSObject owner, TJSFixed name, uint32_t* attrs, TJSValue* value)
{
    // A deleted record also comes back non-zero, with JS_ATTR_DELETED in attrs. When the answer is
    // 0, attrs and value are left untouched. The value carries no reference of its own, so a
    // caller that hands it on goes through TJSValue_Copy.
    TJSHitEntry& hit = HitEntry(cls, owner, name);
    if (hit.fProperty && hit.fOwner == owner && hit.fName == name) [[likely]] {
        *attrs = hit.fAttributes;
        *value = hit.fValue;
        return hit.fProperty;
    }
    return LookupPastHit(cls, hit, owner, name, attrs, value);
}

namespace {

// Stores a value the record then owns; the old value is the caller's to release.
void StoreValue(TJSClass* cls, TJSBlock p, const TJSValue* v, uint32_t attrs)
{
    // Owner and name are read under the record's lock because the steps after it need them once
    // the record is unlocked: the barrier locks the owner, and RefreshHit locks the record again.
    TJSObject owner;
    TJSFixed name;
    {
        LockedProperty record(p);
        record->fValue = *v;
        // The attributes are replaced as a whole. A caller that wants to keep the old ones reads
        // them first, as TJSObjObj_Get does.
        record->fAttributes = attrs;
        owner = record->fOwner;
        name = record->fName;
    }
    NoteAttributes(cls, owner, attrs);
    if (v->fKind == JS_PRM_OBJECT)
        TJSObject_WriteBarrier(cls, owner, TJSObject(v->fWord1));
    // Comes after the store, since it copies the record as it then stands. Without it reads would
    // go on giving the old value, which the caller is about to release.
    RefreshHit(cls, p, owner, name);
}

// The caller must have found no record for the name. On success the record takes over the value's
// reference; on failure 0 is returned before anything is linked, so TJSObjObj_Put may collect and
// try again with the same value.
TJSBlock AddProperty(TJSClass* cls, TJSObject owner, TJSFixed name, const TJSValue* v, uint32_t attrs)
{
    const TJSBlock p = TJSCore_BlockNew(int32_t(sizeof(TJSPropertyRecord)), kTJSCategory_JS);
    if (!p)
        return 0;
    TJSCoreHeld held;
    const uint32_t hash = KeyHash(cls, owner, name);
    {
        LockedProperty record(p);
        record->fOwner = owner;
        // The record holds its own reference to the name until TJSObject_ReleaseProperties gives
        // it back, so the caller may release its name after the call.
        record->fName = TJSCore_FixedRetain(name);
        record->fAttributes = attrs;
        record->fValue = *v;
        // The record becomes the bucket's head and the old head learns its predecessor. The back
        // link is what lets UnlinkFromIndex take a record out without walking the bucket.
        record->fChain = PushBucketHead(cls, hash, p);
        record->fChainPrev = 0;
        if (record->fChain)
            LockedProperty(record->fChain)->fChainPrev = p;
    }
    AddKey(cls, owner, name, p);
    TJSBlock last;
    {
        // New records go to the end of the owner's list, so enumeration gives names in the order
        // in which they were first added.
        LockedObject o(owner);
        last = o->fLastProperty;
        o->fLastProperty = p;
        if (!last)
            o->fFirstProperty = p;
    }
    if (last)
        LockedProperty(last)->fNext = p;
    NoteAttributes(cls, owner, attrs);
    TJSHitEntry& hit = HitEntry(cls, owner, name);
    if (hit.fOwner == owner && hit.fName == name)
        hit = TJSHitEntry{};
    // The lookup that came before this call may have noted the name as absent. If that entry
    // stayed, reads would miss the new property although the index has it.
    TJSMissEntry& miss = MissEntry(cls, owner, name);
    if (miss.fOwner == owner && miss.fName == name)
        ClearMiss(miss);
    if (v->fKind == JS_PRM_OBJECT)
        TJSObject_WriteBarrier(cls, owner, TJSObject(v->fWord1));
    return p;
}

// `next` and `prev` are p's bucket neighbours, which the caller read with the
// record: it leaves its bucket at once however deep it sits (an object's
// oldest properties sit deepest, and go first).
void UnlinkFromIndex(TJSClass* cls, TJSBlock p, TJSBlock next, TJSBlock prev, TJSObject owner, TJSFixed name,
                     uint32_t key_hash)
{
    // The key goes out of the table and the record out of its chain together: either of the two
    // may be the one that later lookups use.
    RemoveKey(cls, owner, name);
    // No predecessor means that the record is the bucket's head, so the head slot is what changes.
    // For that, key_hash must be the hash under which the record was added.
    if (prev) {
        LockedProperty(prev)->fChain = next;
    } else {
        ReplaceBucketHead(cls, key_hash, p, next);
    }
    if (next)
        LockedProperty(next)->fChainPrev = prev;
}

// The caller owns the name it gets: TJSObject_DefineConstructor releases it when done and takes 0
// for a lack of memory.
TJSFixed NameOf(const char* text, int32_t length) { return TJSCore_FixedNew(text, length, kTJSCategory_JS); }


// Decides whether a table entry is skipped in this context. Without a context the options count as
// 0, and only the class's older-built-ins flag can leave an entry out. The bits tested here lie
// above the three that TJSObject_DefineDelayedAs passes on, so they do not reach a property's
// attributes.
bool LeftOut(TJSThread* thr, const TJSMemberEntry* entry)
{
    const uint32_t options = thr->fContext ? thr->fContext->fOptions : 0;
    return ((entry->fAttributes & 0x80) && (options & kTJSOption_IntegerOnly)) ||
           ((entry->fAttributes & 0x100) && (options & kTJSOption_NoLegacy)) ||
           ((entry->fAttributes & kTJSMember_NewerOnly) && (thr->fClass->fFlags & kTJSClass_OlderBuiltins));
}

// A native function keeps a reference to its name in its native data.
void FinalizeNativeFunction(TJSClass* cls, TJSObject function)
{
    TJSNativeData data = TJSObject_GetNativeData(cls, function);
    TJSCore_FixedRelease(TJSFixed(data.fWord2));
    // The word is emptied with the release, so the function's native data does not go on naming a
    // reference it no longer has.
    data.fWord2 = 0;
    TJSObject_SetNativeData(cls, function, &data);
}

}  // namespace

// The hooks that work straight on property records. Other tables borrow them one by one, and the
// fast paths below compare against these very functions to see that a class behaves plainly.
const TJSClassOps kTJSPlainObjectClass = {
    "Object", "object", TJSObjObj_Get, TJSObjObj_Put, TJSObject_ReadOnlyOwn, TJSObjObj_Has,
    TJSObjObj_Delete, TJSObjObj_DefaultValue, TJSObjObj_Enumerate, nullptr, nullptr, nullptr, nullptr,
    0, nullptr, nullptr, nullptr, nullptr, nullptr, false, nullptr,
};

// Built-in methods are called only; constructors are constructed too.
const TJSClassOps kTJSNativeFunctionClass = {
    "Function", "function", TJSFunction_GetOwnNative, TJSObjObj_Put, TJSObject_ReadOnlyOwn,
    TJSFunction_HasOwnArguments, TJSObjObj_Delete, TJSObjObj_DefaultValue, TJSObjObj_Enumerate,
    FinalizeNativeFunction, nullptr, TJSFunction_CallNative, TJSFunction_HasInstance,
    1, nullptr, nullptr, nullptr, nullptr, nullptr, false, nullptr,
};

// Differs from the function table in its construct hook and its id. FinalizeNativeFunction must
// stay in both, as it gives back the name that TJSObject_NewNativeFunction retained.
const TJSClassOps kTJSNativeConstructorClass = {
    "Function", "function", TJSFunction_GetOwnNative, TJSObjObj_Put, TJSObject_ReadOnlyOwn,
    TJSFunction_HasOwnArguments, TJSObjObj_Delete, TJSObjObj_DefaultValue, TJSObjObj_Enumerate,
    FinalizeNativeFunction, TJSFunction_ConstructNative, TJSFunction_CallNative, TJSFunction_HasInstance,
    2, nullptr, nullptr, nullptr, nullptr, nullptr, false, nullptr,
};

// Wrapper objects store, test, delete and enumerate like plain objects; their name, id and
// own-property read are what sets them apart. The wrapped value sits in the object's fValue, put
// there by TJSObject_ToObject.
#define TJS_WRAPPER_CLASS(name, id, get)                                                                         \
    {                                                                                                          \
        name, "object", get, TJSObjObj_Put, TJSObject_ReadOnlyOwn, TJSObjObj_Has,           \
            TJSObjObj_Delete, TJSObjObj_DefaultValue, TJSObjObj_Enumerate, nullptr, nullptr, nullptr,  \
            nullptr, id, nullptr, nullptr, nullptr, nullptr, nullptr, false, nullptr,                          \
    }
const TJSClassOps kTJSNumberClass = TJS_WRAPPER_CLASS("Number", 3, TJSObjObj_Get);
const TJSClassOps kTJSBooleanClass = TJS_WRAPPER_CLASS("Boolean", 4, TJSObjObj_Get);
// String objects read their characters and length through the String built-in's hook.
const TJSClassOps kTJSStringClass = TJS_WRAPPER_CLASS("String", 5, TJSStrProto_GetOwn);
#undef TJS_WRAPPER_CLASS

// ---- Records ----------------------------------------------------------------------------
TJSObject TJSObject_New(TJSClass* cls, TJSContext* ctx, uint16_t gen)
{
    (void)ctx;
    // The object comes back without class or prototype. The caller has to set a class before
    // anything asks for its hooks.
    return TJSObject_NewOf(cls, gen, nullptr, 0);
}

// Makes an object record, links it at the front of the class's list and returns it with one GC
// lock that belongs to the caller, or 0 when memory is short even after a collection.
TJSObject TJSObject_NewOf(TJSClass* cls, uint16_t gen, const TJSClassOps* ops, TJSObject proto, uintptr_t user0)
{
    TJS_ASSERT(gen == TOVA_JSGC_GEN_TEMPORARY || gen == TOVA_JSGC_GEN_PERMANENT);
    bool collected = false;
    // Collects once the objects number more than twice the last survivors plus 256. With 1000
    // survivors that is from 2257 objects on, so the time spent collecting stays in proportion to
    // the objects that live, and a small heap is not collected all the time.
    if (cls->fCollect && cls->fObjectCount > 2 * cls->fSurvivors + 256) {
        cls->fCollect(cls);
        collected = true;
    }
    TJSObject obj = TJSCore_BlockNew(int32_t(sizeof(TJSObjectRecord)), kTJSCategory_JS);
    // Out of memory: collect and try once more, unless the collection above has just run and found
    // what there was to free.
    if (!obj && !collected && cls->fCollect) {
        cls->fCollect(cls);
        obj = TJSCore_BlockNew(int32_t(sizeof(TJSObjectRecord)), kTJSCategory_JS);
    }
    if (!obj)
        return 0;
    TJSCoreHeld held;
    // The prototype's generation before the new record is locked: the write
    // barrier of the prototype link is then kept in the same lock.
    const uint16_t proto_gen = proto ? LockedObject(proto)->fGeneration : uint16_t(TOVA_JSGC_GEN_NONE);
    {
        LockedObject o(obj);
        TJSValue_SetUndefined(&o->fValue);
        // The maker's lock. Nothing refers to the object yet, so this count is what keeps it
        // through a collection until it is stored somewhere.
        o->fGCLockCount = 1;
        o->fGeneration = gen;
        // A lower generation number is the younger one, and TOVA_JSGC_GEN_NONE stands for no
        // reference noted yet. The prototype is the one object the new record refers to, so its
        // generation is the starting value.
        o->fYoungest = proto_gen < TOVA_JSGC_GEN_NONE ? proto_gen : uint16_t(TOVA_JSGC_GEN_NONE);
        o->fNextObject = cls->fFirstObject;
        o->fClass = ops;
        o->fPrototype = proto;
        o->fUser[0] = user0;
    }
    // The new record's shape is known: its entry is filled, not looked up later.
    TJSShapeEntry& shape = ShapeEntry(cls, obj);
    // With a class given, the entry is complete: the object has no property, so its read-only bit
    // starts false. Without one, a shape left under the same id must go, or the object would seem
    // to have a class already.
    if (ops)
        shape = TJSShapeEntry{obj, proto, ops};
    else if (shape.fObject == obj)
        shape = TJSShapeEntry{};
    // The old head gets its back link, which DestroyTaken needs in order to take an object out of
    // the middle of the list.
    if (cls->fFirstObject)
        LockedObject(cls->fFirstObject)->fPrevObject = obj;
    cls->fFirstObject = obj;
    ++cls->fObjectCount;
    TJSClass_GCTrace(cls, obj, "new");
    return obj;
}

// A plain object without a prototype: inherited names such as toString are not found on it.
TJSObject TJSObject_NewInCategory(TJSThread* thr, uint16_t gen)
{
    return TJSObject_NewOf(thr->fClass, gen, &kTJSPlainObjectClass, 0);
}

TJSObject TJSObject_NewPlain(TJSThread* thr, uint16_t gen)
{
    // Without a context there is no prototype to give, and the object is made with none.
    const TJSObject proto = thr->fContext ? thr->fContext->fObjectPrototype : 0;
    return TJSObject_NewOf(thr->fClass, gen, &kTJSPlainObjectClass, proto);
}

// A hit entry names a record of its owner and sits in the slot of the
// record's (owner, name), so the walk below finds every entry the object has
// without visiting the hit cache.
void TJSObject_ReleaseProperties(TJSClass* cls, TJSObject obj)
{
    TJSCoreHeld held;
    // A slot whose entry left the group (emptied, or taken by an owner of
    // another group) is dropped from the group's mask on the way.
    uint64_t& slots = MissSlotsOf(cls, obj);
    // Takes the set bits from the lowest up: with a mask of binary 1010 it visits entries 1 and 3.
    // The loop runs on a copy because the mask itself is changed on the way.
    for (uint64_t left = slots; left; left &= left - 1) {
        const uint64_t bit = left & -left;
        TJSMissEntry& miss = cls->fMiss[std::countr_zero(left)];
        if (miss.fOwner == obj && miss.fName) {
            // The entry must go with its owner. It would hold on to the name, and a later object
            // given the same id would be told that the name is absent.
            ClearMiss(miss);
            slots &= ~bit;
        } else if (!miss.fName || &MissSlotsOf(cls, miss.fOwner) != &slots) {
            slots &= ~bit;
        }
    }
    TJSBlock p;
    {
        LockedObject o(obj);
        p = o->fFirstProperty;
        // The list is taken off the object before its records are freed, so the object does not
        // point at freed blocks while the loop runs.
        o->fFirstProperty = 0;
        o->fLastProperty = 0;
    }
    while (p) {
        TJSBlock next, chain, chain_prev;
        TJSFixed name;
        TJSValue value;
        {
            // All that the later steps need is copied out under one lock; the record is unlocked
            // again by the time its neighbours are changed and its block is freed.
            LockedProperty record(p);
            next = record->fNext;
            chain = record->fChain;
            chain_prev = record->fChainPrev;
            name = record->fName;
            value = record->fValue;
        }
        // After TJSObject_DropIndex the buckets, keys and hit entries are already empty. Unlinking
        // one by one would be wasted work and would not find the heads it expects.
        if (!cls->fIndexDropped) {
            const uint32_t key_hash = PeekNameHash(cls, name) ^ (obj >> 6);
            TJSHitEntry& hit = cls->fHit[key_hash & (kTJSHitEntries - 1)];
            // A hit entry left behind would go on answering with a freed record and a released
            // value.
            if (hit.fProperty == p)
                hit = TJSHitEntry{};
            UnlinkFromIndex(cls, p, chain, chain_prev, obj, name, key_hash);
        }
        // The references go last, when neither index nor cache leads to the record any more.
        TJSValue_Release(&value);
        TJSCore_FixedRelease(name);
        TJSCore_BlockFree(p);
        p = next;
    }
}

void TJSObject_DeleteProperties(TJSClass* cls, TJSObject obj)
{
    // Turns each live property into a deleted one and keeps the records, so a cursor that stands
    // on one can still go on from it. JS_ATTR_DONTDELETE is not asked here, unlike in
    // TJSObjObj_Delete.
    TJSValue undefined;
    TJSValue_SetUndefined(&undefined);
    for (TJSBlock p = LockedObject(obj)->fFirstProperty, next; p; p = next) {
        TJSValue old;
        bool live;
        {
            LockedProperty record(p);
            next = record->fNext;
            live = !(record->fAttributes & JS_ATTR_DELETED);
            old = record->fValue;
        }
        if (!live)
            continue;
        // The record and its hit entry show undefined before the old value is released, so neither
        // is left with a value that is gone.
        StoreValue(cls, p, &undefined, JS_ATTR_DELETED);
        TJSValue_Release(&old);
    }
}

// Sets the values to undefined and leaves names, attributes and records in place for the next use.
// With records at 0 or more, the object must have exactly that many; with a negative one, keep
// judges each record. Returns the number of records, or -1 when the object cannot be reused.
int32_t TJSObject_EmptyForReuse(TJSClass* cls, TJSObject obj, int32_t records, TJSRecordTest keep,
                                const void* arg)
{
    TJSCoreHeld held;
    TJSBlock p;
    {
        LockedObject o(obj);
        // A count other than 1 means that somebody besides the caller still holds the object, so
        // emptying it would change it under their hands.
        if (o->fGCLockCount != 1)
            return -1;
        p = o->fFirstProperty;
    }
    // One look at each record: a record found wrong on the way leaves the
    // ones before it emptied, which the caller frees with the object.
    int32_t count = 0;
    for (; p; ++count) {
        TJSValue old;
        TJSFixed name;
        TJSBlock next;
        {
            LockedProperty record(p);
            // With 2 expected, a third record fails here, when count has reached 2. An object with
            // a single record leaves the loop with count 1 and fails at the return.
            if (records < 0 ? !keep(arg, record->fName, record->fAttributes) : count == records)
                return -1;
            old = record->fValue;
            TJSValue_SetUndefined(&record->fValue);
            name = record->fName;
            next = record->fNext;
        }
        // The hit entry copies the value, so it follows the record.
        TJSHitEntry& hit = HitEntry(cls, obj, name);
        if (hit.fProperty == p)
            TJSValue_SetUndefined(&hit.fValue);
        TJSValue_Release(&old);
        p = next;
    }
    return records < 0 || count == records ? count : -1;
}

// For releasing all objects at once: call this, release them, then call TJSObject_EndDropAll. From
// here on no existing property can be found by name, so nothing may read or write properties in
// between.
void TJSObject_DropIndex(TJSClass* cls)
{
    memset(TJSCore_VBlockLock(cls->fIndex), 0, size_t(kTJSIndexBuckets) * sizeof(TJSBlock));
    TJSCore_VBlockUnlock(cls->fIndex);
    // The table keeps its memory and its mask; zeroed slots are empty ones, so it can be filled
    // again straight away.
    if (cls->fKeys)
        memset(cls->fKeys, 0, (size_t(cls->fKeyMask) + 1) * sizeof(TJSKeySlot));
    cls->fKeyCount = 0;
    // Cleared here in one go because TJSObject_ReleaseProperties skips the hit cache while the
    // flag is set. Miss entries are left to it, as they own references to their names.
    for (TJSHitEntry& hit : cls->fHit)
        hit = TJSHitEntry{};
    cls->fIndexDropped = true;
}

// New records are indexed as usual again. A record that lived through the drop would not be found
// by name any more.
void TJSObject_EndDropAll(TJSClass* cls) { cls->fIndexDropped = false; }

namespace {

// What a record going away still links to, taken under its lock.
struct TJSTakenLinks {
    // The neighbours in the class's list of objects. A 0 in fPrev means that the object was the
    // first.
    TJSObject fPrev;
    TJSObject fNext;
    // The record's reference to its scope, which passes to this struct and is given back by
    // DestroyTaken.
    TJSScope fScope;
    TJSValue fValue;
};

TJSTakenLinks TakeLinks(TJSObjectRecord* o)
{
    // An object that is still locked is in use by whoever holds the lock; callers bring the count
    // to 0 first.
    TJS_ASSERT(o->fGCLockCount == 0);
    const TJSTakenLinks links{o->fPrevObject, o->fNextObject, o->fScope, o->fValue};
    // The scope's reference has moved to the copy, so the record must not name it any more, or it
    // could be given back twice.
    o->fScope = 0;
    return links;
}

// Ends an object whose links have been taken. The properties go first, while the object's block is
// still there to be read; the block itself goes last.
void DestroyTaken(TJSClass* cls, TJSObject obj, TJSTakenLinks links)
{
    TJSCoreHeld held;
    TJSObject_ReleaseProperties(cls, obj);
    TJSValue_Release(&links.fValue);
    if (links.fScope)
        TJSScope_AddRef(links.fScope, -1);
    // Without a predecessor the class's first-object pointer is what has to move on to the next
    // object.
    if (links.fPrev)
        LockedObject(links.fPrev)->fNextObject = links.fNext;
    else
        cls->fFirstObject = links.fNext;
    if (links.fNext)
        LockedObject(links.fNext)->fPrevObject = links.fPrev;
    // The slot is found by id. If a later object got this id, a shape left here would lend it the
    // class and prototype of the old one.
    ForgetShape(cls, obj);
    TJSCore_BlockFree(obj);
    --cls->fObjectCount;
}

}  // namespace

// Does not run the class's finalizer. TJSObject_Free is the way to end an object whose class may
// have one.
void TJSObject_Destroy(TJSClass* cls, TJSObject obj)
{
    TJSTakenLinks links;
    {
        LockedObject o(obj);
        links = TakeLinks(o.fP);
    }
    DestroyTaken(cls, obj, links);
}

void TJSObject_Free(TJSClass* cls, TJSObject obj)
{
    // Without a finalizer the record is read once for both steps.
    const TJSClassOps* ops;
    TJSTakenLinks links;
    {
        LockedObject o(obj);
        ops = o->fClass;
        // The links may be taken at once only when no finalizer is to run, because a finalizer
        // still works on the whole record.
        if (!ops || !ops->fFinalize)
            links = TakeLinks(o.fP);
    }
    if (!ops || !ops->fFinalize) {
        DestroyTaken(cls, obj, links);
        return;
    }
    // Runs with the record unlocked, since a finalizer locks it itself to reach its native data.
    // The links are read after it, by TJSObject_Destroy.
    ops->fFinalize(cls, obj);
    TJSObject_Destroy(cls, obj);
}

void TJSObject_Neutralize(TJSClass* cls, TJSObject obj)
{
    // Cuts an object off from its class while leaving it alive: it is finalized now and becomes a
    // plain object without a prototype, so references to it stay valid. The plain class has no
    // finalizer, so freeing the object later does not run the old one again.
    const TJSClassOps* ops = LockedObject(obj)->fClass;
    if (ops && ops->fFinalize)
        ops->fFinalize(cls, obj);
    LockedObject o(obj);
    o->fPrototype = 0;
    o->fClass = &kTJSPlainObjectClass;
    ForgetShape(cls, obj);
}

// Changes the count by delta and returns the new one, or -1 for no object. Reaching 0 does not
// free anything here; the object then lives only as long as something else keeps it.
int32_t TJSObject_AddGCLock(TJSClass* cls, TJSObject obj, int32_t delta)
{
    if (!obj)
        return -1;
    TJSClass_GCTrace(cls, obj, delta >= 1 ? "gc lock" : "gc unlock");
    LockedObject o(obj);
    return o->fGCLockCount += delta;
}

// Gives up one lock and returns what is left. With free set, the last lock going also ends the
// object, so the caller must not use it after a 0.
int32_t TJSObject_Unlock(TJSClass* cls, TJSObject obj, bool free)
{
    if (!obj)
        return -1;
    int32_t left;
    bool taken = false;
    TJSTakenLinks links;
    {
        LockedObject o(obj);
        left = --o->fGCLockCount;
        // A class without a finalizer lets the links be taken under the lock already held.
        // Otherwise TJSObject_Free runs below and reads the record again.
        if (free && left == 0 && !(o->fClass && o->fClass->fFinalize)) {
            links = TakeLinks(o.fP);
            taken = true;
        }
    }
    if (taken)
        DestroyTaken(cls, obj, links);
    else if (free && left == 0)
        TJSObject_Free(cls, obj);
    return left;
}

void TJSObject_SetValue(TJSClass* cls, TJSObject obj, const TJSValue* v)
{
    // The record takes over the value's reference. What stood there before is overwritten without
    // a release; the callers here set the value on objects they have just made.
    LockedObject(obj)->fValue = *v;
    if (v->fKind == JS_PRM_OBJECT)
        TJSObject_WriteBarrier(cls, obj, TJSObject(v->fWord1));
}

// Hands out a bare copy. The object keeps the reference, so a caller that needs the value beyond
// the object's life must take its own.
void TJSObject_GetValue(TJSClass* cls, TJSObject obj, TJSValue* out)
{
    (void)cls;
    *out = LockedObject(obj)->fValue;
}

void TJSObject_SetPrototype(TJSClass* cls, TJSObject obj, TJSObject proto)
{
    // Only the direct link to itself is refused. A longer ring is for the caller to rule out, as
    // the walks along the chain stop only at an object without a prototype.
    TJS_ASSERT(proto != obj);
    if (proto == obj)
        return;
    LockedObject(obj)->fPrototype = proto;
    // Chain walks take the prototype from the shape, not from the record, so they would follow the
    // old link until the entry is dropped.
    ForgetShape(cls, obj);
    if (proto)
        TJSObject_WriteBarrier(cls, obj, proto);
}

TJSObject TJSObject_Prototype(TJSClass* cls, TJSObject obj) { return Shape(cls, obj).fPrototype; }

// Takes over the caller's reference to the scope and gives back the one to the scope before it.
void TJSObject_SetScope(TJSClass* cls, TJSObject obj, TJSScope scope)
{
    TJSScope old;
    {
        LockedObject o(obj);
        old = o->fScope;
        o->fScope = scope;
    }
    if (old)
        TJSScope_AddRef(old, -1);
    // The object now keeps all the objects on the scope list, so each of them is reported to the
    // barrier, not just the first.
    for (TJSScope cell = scope, next = 0; cell; cell = next) {
        TJSObject car;
        TJSScope_Split(cell, &car, &next);
        TJSObject_WriteBarrier(cls, obj, car);
    }
}

// No reference is added: the scope stays valid as long as the object keeps it.
TJSScope TJSObject_Scope(TJSClass* cls, TJSObject obj)
{
    (void)cls;
    return LockedObject(obj)->fScope;
}

TJSScope TJSObject_ValueAndScope(TJSClass* cls, TJSObject obj, TJSValue* value)
{
    (void)cls;
    // One lock gives value and scope as they belong together, and spares the second one that
    // separate calls would take.
    LockedObject o(obj);
    *value = o->fValue;
    return o->fScope;
}

void TJSObject_SetClass(TJSClass* cls, TJSObject obj, const TJSClassOps* ops)
{
    // The old class's finalizer is not run, so whatever it would have released must be dealt with
    // before the switch.
    LockedObject(obj)->fClass = ops;
    ForgetShape(cls, obj);
}

const TJSClassOps* TJSObject_Class(TJSClass* cls, TJSObject obj) { return OpsOf(cls, obj); }

void TJSObject_SetFlags(TJSClass* cls, TJSObject obj, uint8_t bits)
{
    (void)cls;
    // Bits can be set but not cleared this way. kTJSObject_HeldReadOnly must go through
    // NoteAttributes instead, because the shape cache keeps a copy of it.
    LockedObject(obj)->fFlags |= bits;
}

uint8_t TJSObject_IsMarked(TJSClass* cls, TJSObject obj)
{
    (void)cls;
    return LockedObject(obj)->fMark;
}

uint16_t TJSObject_Generation(TJSClass* cls, TJSObject obj)
{
    (void)cls;
    return LockedObject(obj)->fGeneration;
}

uint16_t TJSObject_YoungestReferenced(TJSClass* cls, TJSObject obj)
{
    (void)cls;
    return LockedObject(obj)->fYoungest;
}

const char* TJSObject_ClassName(TJSClass* cls, TJSObject obj)
{
    const TJSClassOps* ops = OpsOf(cls, obj);
    // A hook may name the single object; when it is missing or gives null, the name from the class
    // table stands.
    const char* own = ops->fClassNameOf ? ops->fClassNameOf(cls, obj) : nullptr;
    return own ? own : ops->fClassName;
}

const char* TJSObject_TypeOfText(TJSClass* cls, TJSObject obj)
{
    const TJSClassOps* ops = OpsOf(cls, obj);
    if (const char* own = ops->fTypeOfOf ? ops->fTypeOfOf(cls, obj) : nullptr)
        return own;
    // An object can be undetectable through a flag for its whole class or through a hook asked for
    // this one. Either makes it report "undefined", but only when fTypeOfOf gave no text of its
    // own.
    const bool undetectable = ops->fUndetectable || (ops->fIsUndetectable && ops->fIsUndetectable(cls, obj));
    return undetectable ? "undefined" : ops->fTypeOf;
}

bool TJSObject_IsCallable(TJSClass* cls, TJSObject obj) { return obj && OpsOf(cls, obj)->fCall != nullptr; }

// Keeps in the parent the lowest, that is youngest, generation among the objects it has been
// given. Code that stores an object into another must report it here. The noted value only goes
// down: removing a child does not raise it.
void TJSObject_WriteBarrier(TJSClass* cls, TJSObject parent, TJSObject child)
{
    if (!parent || !child)
        return;
    // The child is read and unlocked before the parent is locked, so the two locks do not overlap
    // even when parent and child are the same object.
    const uint16_t gen = LockedObject(child)->fGeneration;
    {
        LockedObject p(parent);
        // The parent already refers to something as young, so there is nothing to write. An
        // example: with 1 noted, a child of generation 2 changes nothing, while a child of
        // generation 0 lowers it to 0.
        if (gen >= p->fYoungest)
            return;
        p->fYoungest = gen;
    }
    TJSClass_GCTrace(cls, parent, "write barrier parent");
    TJSClass_GCTrace(cls, child, "write barrier child");
}

void TJSObject_SetParent(TJSClass* cls, TJSObject obj, TJSObject parent)
{
    LockedObject(obj)->fParent = parent;
    TJSObject_WriteBarrier(cls, obj, parent);
}

TJSObject TJSObject_Parent(TJSClass* cls, TJSObject obj)
{
    (void)cls;
    return LockedObject(obj)->fParent;
}

void TJSObject_SetUserWord(TJSClass* cls, TJSObject obj, int32_t index, uintptr_t word)
{
    (void)cls;
    TJS_ASSERT(index >= 0 && index < 3);
    // An index outside 0 to 2 is ignored where assertions are off, instead of writing past the
    // array. The word is opaque here: when it holds an object, the caller must run the write
    // barrier itself.
    if (index >= 0 && index < 3)
        LockedObject(obj)->fUser[index] = word;
}

uintptr_t TJSObject_UserWord(TJSClass* cls, TJSObject obj, int32_t index)
{
    (void)cls;
    TJS_ASSERT(index >= 0 && index < 3);
    return index >= 0 && index < 3 ? LockedObject(obj)->fUser[index] : 0;
}

void TJSObject_SetUserField(TJSClass* cls, TJSObject obj, uint16_t field)
{
    (void)cls;
    LockedObject(obj)->fUserField = field;
}

uint16_t TJSObject_UserField(TJSClass* cls, TJSObject obj)
{
    (void)cls;
    return LockedObject(obj)->fUserField;
}

void TJSObject_SetNativeData(TJSClass* cls, TJSObject obj, const TJSNativeData* data)
{
    (void)cls;
    // Copies the struct as it is. References inside it, such as a native function's name, are for
    // the class's finalizer to give back.
    LockedObject(obj)->fNative = *data;
}

TJSNativeData TJSObject_GetNativeData(TJSClass* cls, TJSObject obj)
{
    (void)cls;
    return LockedObject(obj)->fNative;
}

TJSNativeData TJSObject_HoldNativeCall(TJSClass* cls, TJSObject obj, TJSValue* value)
{
    (void)cls;
    LockedObject o(obj);
    // The lock keeps the function alive while its native routine runs, even if the script drops
    // the last reference to it meanwhile. It is taken together with reading the data, and the
    // caller has to give it back.
    ++o->fGCLockCount;
    *value = o->fValue;
    return o->fNative;
}

void TJSObject_SetObjectFlags(TJSClass* cls, TJSObject obj, uint32_t flags)
{
    (void)cls;
    LockedObject(obj)->fObjectFlags = flags;
}

uint32_t TJSObject_ObjectFlags(TJSClass* cls, TJSObject obj)
{
    (void)cls;
    return LockedObject(obj)->fObjectFlags;
}

// Gives deleted records too; a caller that needs a live property has to look at the attributes.
TJSBlock TJSObject_FindProperty(TJSClass* cls, TJSObject obj, TJSFixed name) { return FindProperty(cls, obj, name); }

// Exchanges value and attributes while names and places stay. References just change places, so
// none is taken or released. No write barrier runs, which fits two records of one object: what it
// refers to stays the same.
void TJSProperty_SwapValues(TJSClass* cls, TJSBlock a, TJSBlock b)
{
    // One record given twice would be locked twice below, and there is nothing to exchange.
    if (a == b)
        return;
    TJSObject owner_a, owner_b;
    TJSFixed name_a, name_b;
    uint32_t attrs_a, attrs_b;
    {
        LockedProperty x(a);
        LockedProperty y(b);
        const TJSValue value = x->fValue;
        const uint32_t attrs = x->fAttributes;
        x->fValue = y->fValue;
        x->fAttributes = y->fAttributes;
        y->fValue = value;
        y->fAttributes = attrs;
        attrs_a = x->fAttributes;
        attrs_b = attrs;
        owner_a = x->fOwner;
        name_a = x->fName;
        owner_b = y->fOwner;
        name_b = y->fName;
    }
    // A read-only attribute may have come to an owner that held none before. Both notes are made
    // after the two records are unlocked.
    NoteAttributes(cls, owner_a, attrs_a);
    NoteAttributes(cls, owner_b, attrs_b);
    RefreshHit(cls, a, owner_a, name_a);
    RefreshHit(cls, b, owner_b, name_b);
}

// ---- Own properties ---------------------------------------------------------------------
bool TJSObjObj_Get(TJSThread* thr, TJSObject obj, TJSFixed name, TJSValue* out)
{
    TJSClass* cls = ClassOf(thr);
    uint32_t attrs = 0;
    TJSValue value;
    const TJSBlock p = CachedLookup(cls, obj, name, &attrs, &value);
    // out is set even when the property is absent, so a caller may release or read it either way.
    // A deleted record counts as absent.
    if (!p || (attrs & JS_ATTR_DELETED)) {
        TJSValue_SetUndefined(out);
        return false;
    }
    // Stored values are handed out as copies with their own reference; false from here means that
    // the copy failed, not that the name is absent.
    if (value.fKind != JS_PRM_DELAYOBJ)
        return TJSValue_Copy(&value, out);
    const auto* entry = static_cast<const TJSMemberEntry*>(value.fPointer);
    // A delayed member: its value points at the table entry, and the creator makes the object now.
    // On failure the record is left delayed, so a later read tries again.
    if (!entry->fCreator(thr, obj, name, entry, out)) {
        TJSValue_SetUndefined(out);
        TJSThread_SetMemoryError(thr);
        return false;
    }
    TJS_ASSERT(out->fKind == JS_PRM_OBJECT);
    // The record keeps the made object, so the next read finds it.
    const TJSBlock again = FindProperty(cls, obj, name);
    if (again) {
        // The attributes given at the definition stay: a member defined as not enumerable remains
        // so after it has been made.
        const uint32_t kept = LockedProperty(again)->fAttributes;
        StoreValue(cls, again, out, kept);
    }
    return true;
}

namespace {

bool Holds(const TJSHitEntry& hit, TJSObject owner, TJSFixed name)
{
    // An emptied entry has fProperty 0 and must not match, whatever its owner and name fields say.
    return hit.fProperty && hit.fOwner == owner && hit.fName == name;
}

// Classes whose read, test and store of an own property it has are the plain
// object's: the plain ones and the activation, which differs only for an
// "arguments" it does not have.
[[gnu::always_inline]] inline bool ReadsOwnPlainly(const TJSClassOps* ops)
{
    // Classes are told apart by their hook, so Number and Boolean objects qualify too, while
    // String objects do not: their read goes through TJSStrProto_GetOwn.
    return ops->fGetOwn == TJSObjObj_Get || ops == &kTJSActivationClass;
}
[[gnu::always_inline]] inline bool TestsOwnPlainly(const TJSClassOps* ops)
{
    return ops->fHasOwn == TJSObjObj_Has || ops == &kTJSActivationClass;
}
[[gnu::always_inline]] inline bool StoresOwnPlainly(const TJSClassOps* ops)
{
    return ops->fPutOwn == TJSObjObj_Put || ops == &kTJSActivationClass;
}

// The hit entry of an own property that is there (not deleted), nil when the
// cache does not hold one: the common read, test and store answered from it.
[[gnu::always_inline]] inline TJSHitEntry* OwnHit(TJSClass* cls, TJSObject owner, TJSFixed name)
{
    TJSHitEntry& hit = HitEntry(cls, owner, name);
    // Null means that the cache cannot tell, not that the property is absent; the caller then
    // takes the full way.
    return Holds(hit, owner, name) && !(hit.fAttributes & JS_ATTR_DELETED) ? &hit : nullptr;
}

// The store of copy (its reference passes) into obj's existing record p; the
// hit entry follows it when it holds p.
void StoreFound(TJSClass* cls, TJSHitEntry& hit, TJSBlock p, TJSObject obj, const TJSValue& copy, uint32_t attrs)
{
    TJSValue old;
    uint32_t kept;
    {
        LockedProperty record(p);
        old = record->fValue;
        // A live property keeps its own attributes whatever the caller passed, except that a store
        // over an accessor makes it a plain value. A deleted record is revived with the attributes
        // passed, as if newly added.
        kept = (record->fAttributes & JS_ATTR_DELETED) ? attrs : record->fAttributes & ~JS_ATTR_ACCESSOR;
        record->fValue = copy;
        record->fAttributes = kept;
    }
    NoteAttributes(cls, obj, kept);
    if (copy.fKind == JS_PRM_OBJECT)
        TJSObject_WriteBarrier(cls, obj, TJSObject(copy.fWord1));
    // The entry is written from values at hand, which saves locking the record again. It is
    // changed only if it holds this record, as the slot may belong to another property.
    if (hit.fProperty == p) {
        hit.fAttributes = kept;
        hit.fValue = copy;
    }
    // Released at the very end, when record and cache both show the new value. Because the copy
    // was made before, storing a property's own value back into it works.
    TJSValue_Release(&old);
}

// The stored value's own reference; false with the memory error set.
bool CopyToStore(TJSThread* thr, const TJSValue* v, TJSValue* copy)
{
    // A value that merely borrows a name may not be stored, since the record would outlive what it
    // borrows from.
    TJS_ASSERT(!TJSValue_IsBorrowedName(v));
    if (TJSValue_Copy(v, copy))
        return true;
    TJSThread_SetMemoryError(thr);
    return false;
}

}  // namespace

// Stores an own property without asking whether it is read-only; that question belongs to
// TJSObject_PutProperty. Definitions rely on this to write over read-only members.
bool TJSObjObj_Put(TJSThread* thr, TJSObject obj, TJSFixed name, const TJSValue* v, uint32_t attrs)
{
    TJSClass* cls = ClassOf(thr);
    TJSValue copy;
    // The copy comes first, so that a lack of memory leaves the object as it was.
    if (!CopyToStore(thr, v, &copy))
        return false;
    // A record the hit cache holds is found without the index; the entry follows the store.
    TJSHitEntry& hit = HitEntry(cls, obj, name);
    const TJSBlock p = Holds(hit, obj, name) ? hit.fProperty : FindProperty(cls, obj, name);
    if (p) {
        StoreFound(cls, hit, p, obj, copy, attrs);
        return true;
    }
    bool added = AddProperty(cls, obj, name, &copy, attrs) != 0;
    // One collection and one more try. AddProperty has linked nothing when it fails, so the same
    // copy can be used again.
    if (!added && cls->fCollect) {
        cls->fCollect(cls);
        added = AddProperty(cls, obj, name, &copy, attrs) != 0;
    }
    if (!added) {
        // The copy's reference passes to the record on success, so it is released only here, where
        // no record took it.
        TJSValue_Release(&copy);
        TJSThread_SetMemoryError(thr);
        return false;
    }
    return true;
}

int32_t TJSObjObj_GetAttributes(TJSThread* thr, TJSObject obj, TJSFixed name, uint32_t* out)
{
    uint32_t attrs = 0;
    TJSValue value;
    const TJSBlock p = CachedLookup(ClassOf(thr), obj, name, &attrs, &value);
    // A deleted record is reported like a missing one, with out set to 0, so callers need not know
    // about JS_ATTR_DELETED.
    const bool absent = !p || (attrs & JS_ATTR_DELETED);
    *out = absent ? 0 : attrs;
    return absent ? kTJSProperty_Absent : 0;
}

int32_t TJSObject_ReadOnlyOwn(TJSThread* thr, TJSObject obj, TJSFixed name)
{
    uint32_t attrs;
    // Three answers: 0x10 when the object has no such property, 1 when it has a read-only one, 0
    // when it has one that may be written. TJSObject_CanPut goes on to the prototype only on 0x10.
    if (TJSObjObj_GetAttributes(thr, obj, name, &attrs) != 0)
        return 0x10;
    return (attrs & JS_ATTR_READONLY) ? 1 : 0;
}

bool TJSObjObj_Has(TJSThread* thr, TJSObject obj, TJSFixed name)
{
    uint32_t attrs = 0;
    TJSValue value;
    const TJSBlock p = CachedLookup(ClassOf(thr), obj, name, &attrs, &value);
    // A delayed member counts as present and is not made by this test; only a read makes it.
    return p && !(attrs & JS_ATTR_DELETED);
}

int32_t TJSObjObj_Update(TJSThread* thr, TJSObject obj, TJSFixed name, const TJSValue* v)
{
    // The class's own-update answer: no such property, 1 for stored, or 0 when the store failed.
    // The attributes passed on are 0 and do not matter, as the property is known to be live.
    if (!TJSObjObj_Has(thr, obj, name))
        return kTJSOwnUpdate_NoProperty;
    return TJSObjObj_Put(thr, obj, name, v, 0) ? 1 : 0;
}

bool TJSObjObj_Delete(TJSThread* thr, TJSObject obj, TJSFixed name)
{
    TJSClass* cls = ClassOf(thr);
    const TJSBlock p = FindProperty(cls, obj, name);
    // Absent or already deleted counts as success. False is left for a property that refuses
    // deletion through JS_ATTR_DONTDELETE.
    if (!p)
        return true;
    TJSValue old;
    {
        LockedProperty record(p);
        if (record->fAttributes & JS_ATTR_DELETED)
            return true;
        if (record->fAttributes & JS_ATTR_DONTDELETE)
            return false;
        old = record->fValue;
    }
    TJSValue undefined;
    TJSValue_SetUndefined(&undefined);
    // The record stays in the object's list, marked as deleted. An enumeration standing on it can
    // go on, and a later put revives it at its old place in the order.
    StoreValue(cls, p, &undefined, JS_ATTR_DELETED);
    TJSValue_Release(&old);
    return true;
}

bool TJSObjObj_DefaultValue(TJSThread* thr, TJSObject obj, int32_t hint, int32_t retry)
{
    const bool string_first = hint == 1;
    // Hint 1 tries toString first and then, on the retry, valueOf; any other hint goes the other
    // way round. For example hint 1 with retry 1 compares false with true and gives valueOf.
    const char* method = (retry == 0) == string_first ? "toString" : "valueOf";
    TJSValue member;
    TJSObject_GetCS(thr, obj, method, &member);
    // A member that is not a function gives no object, and the false returned tells the caller to
    // try the other method or give up.
    const TJSObject function = TJSValue_ToFunctionObject(&member);
    // The call's registers were set up by the conversion that asked.
    const bool started = function && thr->fValues && TJSFunction_Call(thr, obj, function, &thr->fFrame.fReg);
    // True means that the call was started, not that a value is there yet. The member's reference
    // is no longer needed once that is done.
    TJSValue_Release(&member);
    return started;
}

TJSFixed TJSObjObj_Enumerate(TJSThread* thr, TJSObject obj, TJSEnumCursor* cursor)
{
    const bool all = thr->fContext && (thr->fContext->fOptions & kTJSOption_Extended);
    // The cursor remembers the last record it gave, and the walk goes on from that one's
    // successor. This is why deleting a property must leave its record in the list.
    TJSBlock p = cursor->fLast ? LockedProperty(cursor->fLast)->fNext : LockedObject(obj)->fFirstProperty;
    while (p) {
        LockedProperty record(p);
        const uint32_t attrs = record->fAttributes;
        // In extended mode properties marked JS_ATTR_DONTENUM are given as well; deleted ones are
        // skipped in either mode.
        if (!(attrs & JS_ATTR_DELETED) && (all || !(attrs & JS_ATTR_DONTENUM))) {
            cursor->fLast = p;
            // The caller gets its own reference and has to release the name.
            return TJSCore_FixedRetain(record->fName);
        }
        p = record->fNext;
    }
    return 0;
}

// ---- Through the prototype chain --------------------------------------------------------
bool TJSObject_GetProperty(TJSThread* thr, TJSObject obj, TJSFixed name, TJSValue* out)
{
    const bool found = TJSObject_GetOrPair(thr, obj, name, out);
    // An accessor's pair is an internal object and must not reach the script as a value. This
    // reader runs no getter, so the property reads as undefined, though it still counts as found.
    // Callers that run getters use TJSObject_GetOrPair.
    if (found && TJSObject_PairOf(thr, out)) {
        TJSValue_Release(out);
        TJSValue_SetUndefined(out);
    }
    return found;
}

namespace {

// The walks out of line, so that the hit cache's answers need no registers saved.
[[gnu::noinline]] bool GetThroughChain(TJSThread* thr, TJSObject obj, TJSFixed name, TJSValue* out)
{
    for (TJSObject o = obj; o; o = TJSObject_Prototype(thr->fClass, o)) {
        const TJSClassOps* ops = OpsOf(thr->fClass, o);
        // A class without the read hook has no own properties to offer, and the walk goes on to
        // its prototype.
        if (ops->fGetOwn && ops->fGetOwn(thr, o, name, out))
            return true;
        // A false may also come from a delayed member that could not be made. Going on would then
        // give a prototype's value for a name that this object does have.
        if (TJSThread_HasMemoryError(thr))
            return false;
    }
    TJSValue_SetUndefined(out);
    return false;
}

[[gnu::noinline]] bool HasThroughChain(TJSThread* thr, TJSObject obj, TJSFixed name)
{
    for (TJSObject o = obj; o; o = TJSObject_Prototype(thr->fClass, o)) {
        const TJSClassOps* ops = OpsOf(thr->fClass, o);
        if (ops->fHasOwn && ops->fHasOwn(thr, o, name))
            return true;
    }
    return false;
}

}  // namespace

bool TJSObject_GetOrPair(TJSThread* thr, TJSObject obj, TJSFixed name, TJSValue* out)
{
    // An own property of a plain-reading class that the hit cache holds is read from it.
    if (ReadsOwnPlainly(OpsOf(thr->fClass, obj))) {
        const TJSHitEntry* hit = OwnHit(thr->fClass, obj, name);
        // A delayed member is in the cache as a table pointer, not as a usable value, so it takes
        // the walk, where TJSObjObj_Get makes the object.
        if (hit && hit->fValue.fKind != JS_PRM_DELAYOBJ)
            return TJSValue_Copy(&hit->fValue, out);
    }
    return GetThroughChain(thr, obj, name, out);
}

bool TJSObject_GetCS(TJSThread* thr, TJSObject obj, const char* name, TJSValue* out)
{
    // Set before the name is made, so that out holds a proper value even when there is no memory
    // for the name.
    TJSValue_SetUndefined(out);
    return WithName(thr, NameOf(name, int32_t(strlen(name))),
                    [&](TJSFixed n) { return TJSObject_GetProperty(thr, obj, n, out); });
}

bool TJSObject_GetIndex(TJSThread* thr, TJSObject obj, int32_t index, TJSValue* out)
{
    TJSValue_SetUndefined(out);
    // Holds the name of the index for the length of this function, so it has to stand outside the
    // lambda that uses it.
    const TJSIndexName name(thr->fClass, index);
    return WithHeldName(thr, name.Get(), [&](TJSFixed n) { return TJSObject_GetProperty(thr, obj, n, out); });
}

bool TJSObject_GetCached(TJSThread* thr, TJSObject obj, TJSFixed name, TJSValue* out)
{
    // Needs no cache of its own, as the hit cache sits in the lookup that all reads share.
    return TJSObject_GetProperty(thr, obj, name, out);
}

int32_t TJSObject_CanPut(TJSThread* thr, TJSObject obj, TJSFixed name)
{
    for (TJSObject o = obj; o; o = TJSObject_Prototype(thr->fClass, o)) {
        const TJSClassOps* ops = OpsOf(thr->fClass, o);
        if (!ops->fReadOnlyOwn)
            continue;
        const int32_t r = ops->fReadOnlyOwn(thr, o, name);
        // The nearest object that has the property decides. An own writable one gives 0 and ends
        // the walk, even if a prototype holds the same name read-only.
        if ((r & 0x11) != 0x10)
            return r;
    }
    return 0;
}

// Assigns as the script does: read-only check along the chain, then the class's update hook, then
// its put hook. Setters are not run here; TJSObject_PairForPut tells a caller whether there is
// one.
bool TJSObject_PutProperty(TJSThread* thr, TJSObject obj, TJSFixed name, const TJSValue* v)
{
    TJSClass* cls = thr->fClass;
    const TJSClassOps* ops = OpsOf(cls, obj);
    // An own property that is neither read-only nor deleted answers the
    // read-only question at once: no prototype is asked about a property its
    // object has. The hit cache holds the common store's record.
    bool writable = false;
    if (ops->fReadOnlyOwn == TJSObject_ReadOnlyOwn) {
        TJSHitEntry* hit = OwnHit(cls, obj, name);
        writable = hit && !(hit->fAttributes & JS_ATTR_READONLY);
        // The shortcut needs a class that stores plainly and has no update or get-attributes hook,
        // since it goes past all of these.
        if (writable && StoresOwnPlainly(ops) && !ops->fOwnPropertyUpdate && !ops->fGetAttributes) {
            TJSValue copy;
            if (!CopyToStore(thr, v, &copy))
                return false;
            // The 0 for the attributes is not used: OwnHit gave a live property, which keeps its
            // own.
            StoreFound(cls, *hit, hit->fProperty, obj, copy, 0);
            return true;
        }
    }
    // A refused put is dropped silently and still returns true, since false means failure.
    // Example: the object lacks the name and its prototype holds it read-only. The answers are
    // 0x10 and then 1, so nothing is stored.
    if (!writable && ChainMayRefuse(cls, obj) && (TJSObject_CanPut(thr, obj, name) & 0x11) == 1)
        return true;
    if (ops->fOwnPropertyUpdate) {
        const int32_t updated = ops->fOwnPropertyUpdate(thr, obj, name, v);
        // 1 is stored and 0 is failed, and both end the put. Other answers, such as
        // kTJSOwnUpdate_NoProperty, mean that the hook did not serve the name, and the put hook
        // gets its turn.
        if (updated == 1 || updated == 0)
            return updated == 1;
    }
    // A class without a put hook swallows the assignment like a read-only property does.
    if (!ops->fPutOwn)
        return true;
    // A class that answers get-attributes hears its answer back, found bit
    // and all: its put tells a property it serves from one it does not.
    uint32_t attrs = 0;
    if (ops->fGetAttributes) {
        const uint32_t got = ops->fGetAttributes(thr, obj, name);
        if (got & JS_ATTR_FOUND)
            attrs = got;
    }
    return ops->fPutOwn(thr, obj, name, v, attrs);
}

bool TJSObject_SetPropertyCS(TJSThread* thr, TJSObject obj, const char* name, const TJSValue* v)
{
    return WithName(thr, NameOf(name, int32_t(strlen(name))),
                    [&](TJSFixed n) { return TJSObject_PutProperty(thr, obj, n, v); });
}

bool TJSObject_DefineProperty(TJSThread* thr, TJSObject obj, const char* name, int32_t length, const TJSValue* v,
                              uint32_t attrs)
{
    // Goes straight to the record store, past the read-only check and the class's hooks. The
    // attributes take effect when the property is new or was deleted; a live one keeps those it
    // has.
    return WithName(thr, NameOf(name, length), [&](TJSFixed n) { return TJSObjObj_Put(thr, obj, n, v, attrs); });
}

bool TJSObject_PutStringProperty(TJSThread* thr, TJSObject obj, const char* name, int32_t length, const char* text,
                                 int32_t text_length, uint32_t attrs)
{
    TJSValue value;
    if (!TJSBuiltin_TextValue(thr, text, text_length, &value))
        return false;
    const bool put = TJSObject_DefineProperty(thr, obj, name, length, &value, attrs);
    // The property made its own copy, so the reference held here is given back whether or not the
    // put worked.
    TJSValue_Release(&value);
    return put;
}

int32_t TJSObject_GetAttributes(TJSThread* thr, TJSObject obj, TJSFixed name, uint32_t* out)
{
    const TJSClassOps* ops = OpsOf(thr->fClass, obj);
    // Without a hook the property records answer. With one, only the hook's found bit tells a
    // property without attributes from one that is absent.
    if (!ops->fGetAttributes)
        return TJSObjObj_GetAttributes(thr, obj, name, out);
    const uint32_t got = ops->fGetAttributes(thr, obj, name);
    *out = (got & JS_ATTR_FOUND) ? got : 0;
    return (got & JS_ATTR_FOUND) ? 0 : kTJSProperty_Absent;
}

bool TJSObject_PutIndex(TJSThread* thr, TJSObject obj, int32_t index, const TJSValue* v)
{
    const TJSIndexName name(thr->fClass, index);
    return WithHeldName(thr, name.Get(), [&](TJSFixed n) { return TJSObject_PutProperty(thr, obj, n, v); });
}

bool TJSObject_HasProperty(TJSThread* thr, TJSObject obj, TJSFixed name)
{
    // The cache can only shorten a yes. Without an entry the property may still be there, on this
    // object or on a prototype.
    if (TestsOwnPlainly(OpsOf(thr->fClass, obj)) && OwnHit(thr->fClass, obj, name))
        return true;
    return HasThroughChain(thr, obj, name);
}

bool TJSObject_HasOwnProperty(TJSThread* thr, TJSObject obj, TJSFixed name)
{
    const TJSClassOps* ops = OpsOf(thr->fClass, obj);
    return ops->fHasOwn && ops->fHasOwn(thr, obj, name);
}

bool TJSObject_DeleteProperty(TJSThread* thr, TJSObject obj, TJSFixed name)
{
    const TJSClassOps* ops = OpsOf(thr->fClass, obj);
    // A class without a delete hook reports success, although nothing was deleted.
    return !ops->fDeleteOwn || ops->fDeleteOwn(thr, obj, name);
}

bool TJSObject_DeleteIndex(TJSThread* thr, TJSObject obj, int32_t index)
{
    const TJSIndexName name(thr->fClass, index);
    return WithHeldName(thr, name.Get(), [&](TJSFixed n) { return TJSObject_DeleteProperty(thr, obj, n); });
}

bool TJSObject_DefaultValue(TJSThread* thr, TJSObject obj, int32_t hint, int32_t retry)
{
    const TJSClassOps* ops = OpsOf(thr->fClass, obj);
    return ops->fDefaultValue && ops->fDefaultValue(thr, obj, hint, retry);
}

// Gives the next name along the chain with a reference for the caller, or 0 at the end. start must
// be the object where the enumeration began, since it decides which names are hidden.
TJSFixed TJSObject_NextEnumName(TJSThread* thr, TJSObject start, TJSEnumCursor* cursor)
{
    while (cursor->fObject) {
        const TJSClassOps* ops = OpsOf(thr->fClass, cursor->fObject);
        // An object whose class changed on the way (the host disposed of it)
        // has no names left: its place in the cursor was the old class's.
        const bool changed = cursor->fLast && cursor->fOps != ops;
        cursor->fOps = ops;
        const TJSFixed name =
            ops->fEnumNextOwn && !changed ? ops->fEnumNextOwn(thr, cursor->fObject, cursor) : 0;
        if (!name) {
            // This object has no more names. fLast belongs to its own list and must be cleared
            // before the prototype is asked, or the walk would go on in the wrong object.
            cursor->fObject = TJSObject_Prototype(thr->fClass, cursor->fObject);
            cursor->fLast = 0;
            continue;
        }
        bool shadowed = false;
        // A name that a nearer object also has is left out, so it comes up just once. The nearer
        // property counts even if it is not enumerable itself, in which case the name does not
        // come up at all.
        for (TJSObject o = start; o && o != cursor->fObject; o = TJSObject_Prototype(thr->fClass, o)) {
            const TJSClassOps* nearer = OpsOf(thr->fClass, o);
            if (nearer->fHasOwn && nearer->fHasOwn(thr, o, name)) {
                shadowed = true;
                break;
            }
        }
        if (!shadowed)
            return name;
        TJSCore_FixedRelease(name);
    }
    return 0;
}

// ---- Accessors --------------------------------------------------------------------------
namespace {

void MarkPair(TJSClass* cls, TJSObject pair)
{
    // The getter and the setter sit in user words, which are opaque to the object code, so the
    // pair's class has to mark them through this hook.
    TJSObject_Mark(cls, TJSObject(TJSObject_UserWord(cls, pair, 0)));
    TJSObject_Mark(cls, TJSObject(TJSObject_UserWord(cls, pair, 1)));
}

}  // namespace

// A pair has no properties and cannot be called; the mark hook is its one behaviour.
// TJSObject_PairOf knows a pair by the address of this table.
const TJSClassOps kTJSAccessorPairClass = {
    "Object", "object", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, 0, nullptr, nullptr, nullptr, MarkPair, nullptr, false, nullptr,
};

TJSObject TJSObject_PairOf(TJSThread* thr, const TJSValue* v)
{
    TJSClass* cls = thr->fClass;
    // As long as no accessor has been defined in the class, the flag answers at once and reads
    // need not look up the value's class.
    if (!(cls->fFlags & kTJSClass_HasAccessors) || v->fKind != JS_PRM_OBJECT)
        return 0;
    const TJSObject obj = TJSObject(v->fWord1);
    return OpsOf(cls, obj) == &kTJSAccessorPairClass ? obj : 0;
}

TJSObject TJSObject_PairFunction(TJSThread* thr, TJSObject pair, bool setter)
{
    // Word 0 is the getter and word 1 the setter. A pair that was given only one of them has 0 in
    // the other.
    return TJSObject(TJSObject_UserWord(thr->fClass, pair, setter ? 1 : 0));
}

bool TJSObject_DefineAccessor(TJSThread* thr, TJSObject obj, TJSFixed name, TJSObject fn, bool setter)
{
    TJSClass* cls = thr->fClass;
    TJSObject pair = 0;
    if (const TJSBlock p = FindProperty(cls, obj, name)) {
        LockedProperty record(p);
        // A live accessor lends its pair, so a getter and a setter defined one after the other end
        // up together. A plain value or a deleted record needs a new pair.
        if ((record->fAttributes & (JS_ATTR_ACCESSOR | JS_ATTR_DELETED)) == JS_ATTR_ACCESSOR)
            pair = TJSObject(record->fValue.fWord1);
    }
    if (!pair) {
        pair = TJSObject_New(cls, thr->fContext, TOVA_JSGC_GEN_TEMPORARY);
        if (!pair) {
            TJSThread_SetMemoryError(thr);
            return false;
        }
        TJSObject_SetClass(cls, pair, &kTJSAccessorPairClass);
        // Set before the pair can be reached through a property; without the flag TJSObject_PairOf
        // would let the pair through as an ordinary value.
        cls->fFlags |= kTJSClass_HasAccessors;
        TJSValue v;
        TJSValue_SetObject(&v, cls, pair);
        const bool put = TJSObjObj_Put(thr, obj, name, &v, 0);
        // The property keeps the pair now, so the maker's lock can go.
        TJSObject_AddGCLock(cls, pair, -1);
        if (!put)
            return false;
        const TJSBlock p = FindProperty(cls, obj, name);
        TJSValue kept = LockedProperty(p)->fValue;
        // The put cannot set the accessor mark on a live record, since it keeps the old attributes
        // without it. So the same value is stored once more with the mark alone, which also drops
        // attributes such as read-only from the property that was there.
        StoreValue(cls, p, &kept, JS_ATTR_ACCESSOR);
    }
    // Only one word is written, so the other function of an existing pair stays.
    TJSObject_SetUserWord(cls, pair, setter ? 1 : 0, uintptr_t(fn));
    // Writing a user word tells the barrier nothing, so the new reference from pair to function is
    // reported here.
    TJSObject_WriteBarrier(cls, pair, fn);
    return true;
}

TJSObject TJSObject_PairForPut(TJSThread* thr, TJSObject obj, TJSFixed name)
{
    TJSClass* cls = thr->fClass;
    if (!(cls->fFlags & kTJSClass_HasAccessors))
        return 0;
    for (TJSObject o = obj; o; o = TJSObject_Prototype(cls, o)) {
        const TJSClassOps* ops = OpsOf(cls, o);
        // The nearest object that has the name decides. An own plain property hides a setter
        // further up, and the put then stores into the object.
        if (!ops->fHasOwn || !ops->fHasOwn(thr, o, name))
            continue;
        uint32_t attrs = 0;
        TJSValue value;
        const TJSBlock p = CachedLookup(cls, o, name, &attrs, &value);
        // A class may answer for a name that has no record, so p can be 0 here; such a name has no
        // setter.
        return p && (attrs & JS_ATTR_ACCESSOR) ? TJSObject(value.fWord1) : 0;
    }
    return 0;
}

// ---- Definitions ------------------------------------------------------------------------
bool TJSObject_DefineDelayed(TJSThread* thr, TJSObject obj, const TJSMemberEntry* entry)
{
    return WithName(thr, NameOf(entry->fName, entry->fNameLength),
                    [&](TJSFixed n) { return TJSObject_DefineDelayedAs(thr, obj, entry, n); });
}

bool TJSObject_DefineDelayedAs(TJSThread* thr, TJSObject obj, const TJSMemberEntry* entry, TJSFixed name)
{
    TJSValue delayed{};
    delayed.fKind = JS_PRM_DELAYOBJ;
    // The record points at the table entry itself, which must therefore live as long as the
    // property can be read. The cast only fits the field's type: TJSObjObj_Get reads the entry
    // back as const.
    delayed.fPointer = const_cast<TJSMemberEntry*>(entry);
    // Keeps the three low bits, which are the property's attributes; the others steer the
    // definition and have no meaning in a record.
    return WithHeldName(thr, name, [&](TJSFixed n) { return TJSObjObj_Put(thr, obj, n, &delayed, entry->fAttributes & 7); });
}

// Makes a function object around a native routine and returns it with the maker's lock. ops must
// be a table with FinalizeNativeFunction, which gives back the name retained here.
TJSObject TJSObject_NewNativeFunction(TJSThread* thr, uint16_t gen, const TJSClassOps* ops, TJSNative routine,
                                      int32_t arg_count, TJSFixed name)
{
    TJSClass* cls = thr->fClass;
    const TJSObject function = TJSObject_New(cls, thr->fContext, gen);
    if (!function)
        return 0;
    TJSObject_SetClass(cls, function, ops);
    if (thr->fContext && thr->fContext->fFunctionPrototype)
        TJSObject_SetPrototype(cls, function, thr->fContext->fFunctionPrototype);
    TJSValue code{};
    code.fKind = JS_PRM_CCODE;
    TJSObject_SetValue(cls, function, &code);
    // The argument count, the routine and a retained name. The finalizer looks for the name in
    // fWord2, so the order of these fields matters.
    const TJSNativeData data = {uint32_t(arg_count), reinterpret_cast<uintptr_t>(routine),
                                uintptr_t(TJSCore_FixedRetain(name))};
    TJSObject_SetNativeData(cls, function, &data);
    TJSValue length;
    TJSValue_SetInt(&length, arg_count);
    if (!WithName(thr, NameOf("length", 6), [&](TJSFixed n) { return TJSObjObj_Put(thr, function, n, &length, 7); })) {
        // The lock goes first because an object may only be freed with a count of 0. Freeing runs
        // the finalizer, which also gives the name back.
        TJSObject_AddGCLock(cls, function, -1);
        TJSObject_Free(cls, function);
        return 0;
    }
    return function;
}

bool TJSObject_DefineMethods(TJSThread* thr, TJSObject obj, const TJSMemberEntry* table, int32_t count)
{
    // Stops at the first entry that cannot be defined; those before it stay on the object. An
    // entry left out in this context is skipped and is no failure.
    for (int32_t i = 0; i < count; ++i)
        if (!LeftOut(thr, &table[i]) && !TJSObject_DefineDelayed(thr, obj, &table[i]))
            return false;
    return true;
}

namespace {

TJSObject NewNativeFunction(TJSThread* thr, const TJSClassOps* ops, TJSNative routine, int32_t arg_count,
                            TJSFixed name)
{
    // Built-in functions belong to the permanent generation, while objects such as accessor pairs
    // start in the temporary one.
    return TJSObject_NewNativeFunction(thr, TOVA_JSGC_GEN_PERMANENT, ops, routine, arg_count, name);
}

// A made object goes to the property that keeps it, which is its root from
// now on, so the maker's lock is given up.
bool HandOver(TJSThread* thr, TJSObject made, TJSValue* out)
{
    // From here until TJSObjObj_Get has stored the object nothing holds it, so no step in between
    // may allocate an object and set off a collection.
    TJSObject_AddGCLock(thr->fClass, made, -1);
    TJSValue_SetObject(out, thr->fClass, made);
    return true;
}

// A creator that could not finish frees what it made: nothing refers to it,
// and the member stays delayed for the next read.
bool Discard(TJSThread* thr, TJSObject made)
{
    // Unlocked first, as TakeLinks expects a count of 0.
    TJSObject_AddGCLock(thr->fClass, made, -1);
    TJSObject_Free(thr->fClass, made);
    return false;
}

// The wrapper's prototype: the context's slot, filled from the global's
// constructor when it was made after the slot was read.
TJSObject PrototypeFor(TJSThread* thr, int32_t kind)
{
    if (!thr->fContext)
        return 0;
    if (kind == JS_PRM_BOOL)
        return TJSContext_PrototypeOf(thr, "Boolean", 7, JS_CONTEXT_BOOLEAN_PROTOTYPE);
    if (kind == JS_PRM_STRING || kind == JS_PRM_RAWSTRING)
        return TJSContext_PrototypeOf(thr, "String", 6, JS_CONTEXT_STRING_PROTOTYPE);
    // Numbers of all kinds come here, as booleans and both string kinds have been dealt with
    // above.
    return TJSContext_PrototypeOf(thr, "Number", 6, JS_CONTEXT_NUMBER_PROTOTYPE);
}

}  // namespace

bool TJSObject_CreateNativeMember(TJSThread* thr, TJSObject obj, TJSFixed name, const TJSMemberEntry* entry,
                                  TJSValue* out)
{
    (void)obj;
    // The function takes the property's name, so it carries the name under which it was defined. A
    // false here becomes a memory error in TJSObjObj_Get.
    const TJSObject function = NewNativeFunction(thr, &kTJSNativeFunctionClass, entry->fRoutine, entry->fArgCount, name);
    return function && HandOver(thr, function, out);
}

bool TJSObject_CreateMadeMember(TJSThread* thr, TJSObject obj, TJSFixed name, const TJSMemberEntry* entry,
                                TJSValue* out)
{
    (void)name;
    TJS_ASSERT(entry->fMaker);
    // The maker must return its object with the lock from its making, because HandOver gives one
    // up.
    const TJSObject made = entry->fMaker(thr, obj);
    return made && HandOver(thr, made, out);
}

bool TJSObject_CreatePrototypeMember(TJSThread* thr, TJSObject obj, TJSFixed name, const TJSMemberEntry* entry,
                                     TJSValue* out)
{
    (void)name;
    (void)entry;
    const TJSObject proto = TJSObject_NewPlain(thr, TOVA_JSGC_GEN_PERMANENT);
    if (!proto)
        return false;
    TJSValue function;
    // obj is the constructor whose prototype is being read; the new object points back at it
    // through "constructor", which is kept out of enumeration.
    TJSValue_SetObject(&function, thr->fClass, obj);
    const bool ok = WithName(thr, NameOf("constructor", 11),
                             [&](TJSFixed n) { return TJSObjObj_Put(thr, proto, n, &function, JS_ATTR_DONTENUM); });
    return ok ? HandOver(thr, proto, out) : Discard(thr, proto);
}

TJSObject TJSObject_ToObject(TJSThread* thr, uint16_t gen, const TJSValue* v)
{
    TJSClass* cls = thr->fClass;
    const TJSClassOps* ops = nullptr;
    if (TJSValue_IsNumber(v))
        ops = &kTJSNumberClass;
    else if (v->fKind == JS_PRM_BOOL)
        ops = &kTJSBooleanClass;
    else if (v->fKind == JS_PRM_STRING || v->fKind == JS_PRM_RAWSTRING)
        ops = &kTJSStringClass;
    else if (v->fKind == JS_PRM_OBJECT) {
        // The caller gets one lock in either case: a wrapper is born with it, and an object that
        // is passed through gets one here. So the caller can give it back without knowing which it
        // was.
        TJSObject_AddGCLock(cls, TJSObject(v->fWord1), 1);
        return TJSObject(v->fWord1);
    } else if (v->fKind == JS_PRM_UNDEFINED || v->fKind == JS_PRM_NULL) {
        // undefined and null have no object form: a type error naming the value is raised, and 0
        // tells the caller to stop.
        TJSThread_RaiseErrorMessage(thr, kTJSError_Type, TJSClass_Message(thr->fClass, kTJSMessage_NoObject),
                                    reinterpret_cast<uintptr_t>(v->fKind == JS_PRM_NULL ? "null" : "undefined"));
        return 0;
    } else {
        TJS_ASSERT(!"a value that converts to an object");
        return 0;
    }
    TJSValue own;
    // Copied before the wrapper is made, so a failed copy leaves no half-made object. If the
    // wrapper then fails, the copy has to be released.
    if (!TJSValue_Copy(v, &own)) {
        TJSThread_SetMemoryError(thr);
        return 0;
    }
    const TJSObject wrapper = TJSObject_New(cls, thr->fContext, gen);
    if (!wrapper) {
        TJSValue_Release(&own);
        TJSThread_SetMemoryError(thr);
        return 0;
    }
    TJSObject_SetClass(cls, wrapper, ops);
    if (const TJSObject proto = PrototypeFor(thr, v->fKind))
        TJSObject_SetPrototype(cls, wrapper, proto);
    // The copy's reference passes to the wrapper, so it is not released here.
    TJSObject_SetValue(cls, wrapper, &own);
    return wrapper;
}

namespace {

// In extended mode a constructor carries a read-only "version".
bool PutVersion(TJSThread* thr, TJSObject constructor)
{
    // Nothing to do outside extended mode, which counts as success.
    if (!thr->fContext || !(thr->fContext->fOptions & kTJSOption_Extended))
        return true;
    const TJSString s = TJSString_NewCS("1.1.1.1");
    if (!s) {
        TJSThread_SetMemoryError(thr);
        return false;
    }
    TJSValue version;
    TJSValue_SetString(&version, s, 7);
    const bool ok = WithName(thr, NameOf("version", 7), [&](TJSFixed n) {
        return TJSObjObj_Put(thr, constructor, n, &version, JS_ATTR_READONLY);
    });
    // The property holds its own copy, so the reference from making the text is given back on
    // either outcome.
    TJSValue_Release(&version);
    return ok;
}

}  // namespace

bool TJSObject_CreateConstructorMember(TJSThread* thr, TJSObject obj, TJSFixed name, const TJSMemberEntry* entry,
                                       TJSValue* out)
{
    (void)obj;
    const TJSObject constructor =
        NewNativeFunction(thr, &kTJSNativeConstructorClass, entry->fRoutine, entry->fArgCount, name);
    if (!constructor)
        return false;
    // If the version cannot be put, the constructor is freed and the member stays delayed.
    return PutVersion(thr, constructor) ? HandOver(thr, constructor, out) : Discard(thr, constructor);
}

TJSObject TJSObject_DefineConstructor(TJSThread* thr, TJSObject global, const TJSConstructorEntry* entry)
{
    TJSClass* cls = thr->fClass;
    const TJSFixed name = NameOf(entry->fName, entry->fNameLength);
    if (!name) {
        TJSThread_SetMemoryError(thr);
        return 0;
    }
    const TJSObject constructor =
        NewNativeFunction(thr, &kTJSNativeConstructorClass, entry->fConstruct, entry->fArgCount, name);
    if (!constructor) {
        TJSCore_FixedRelease(name);
        TJSThread_SetMemoryError(thr);
        return 0;
    }
    TJSValue value;
    TJSValue_SetObject(&value, cls, constructor);
    bool ok = TJSObjObj_Put(thr, global, name, &value, entry->fAttributes);
    // The function and the global's property each retained the name, so the reference from making
    // it can go, whether or not the put worked.
    TJSCore_FixedRelease(name);
    ok = ok && PutVersion(thr, constructor);
    // The prototype is stored delayed and made when it is first read. It comes before the install
    // hook, so that hook may already read it.
    if (ok && entry->fPrototype)
        ok = TJSObject_DefineDelayed(thr, constructor, entry->fPrototype);
    if (ok && entry->fInstall)
        ok = entry->fInstall(thr, constructor);
    // The global's property keeps it from now on.
    TJSObject_AddGCLock(cls, constructor, -1);
    // The returned constructor carries no lock for the caller: it lives through the global's
    // property. After a 0 the property may already be there, as a later step can fail once the put
    // has worked.
    return ok ? constructor : 0;
}
