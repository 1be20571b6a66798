// Every collection, from initialisation to finalisation, under each failing allocation.
#include <functional>
#include <string>
#include <vector>

#include "tova/libtova/coll/tova_coll_array.h"
#include "tova/libtova/coll/tova_coll_bag.h"
#include "tova/libtova/coll/tova_coll_tree.h"
#include "tova/libtova/testing/tova_testing.h"

namespace {

// Runs eight small collection scenarios through TovaFailEachAllocation, which makes their
// allocations fail in turn. Each scenario is a lambda that keeps its collection in a local
// variable, so a repeated run starts afresh and shares nothing with the one before. It stops
// adding at the first refused step, finalises what was built so far and reports false. A table
// pairs the lambdas with names, so a failed expectation shows which collection it came from.
class CollectionMemoryTest : public TovaTankTest {};

// Each life fills enough items to need several pages and a grown page table,
// empties part of it and finalises; false when any step was refused.
TEST_F(CollectionMemoryTest, EveryLifeSurvivesEachFailedAllocation)
{
    const std::vector<std::pair<const char*, std::function<bool()>>> lives = {
        {"var bag",
         [] {
             TVarBag b;
             // A refused initialisation returns without finalising, so Initialize must itself give
             // back whatever it had taken. Once it succeeds, both outcomes pass through Finalize.
             if (!TVarBag_Initialize(&b)) return false;
             bool ok = true;
             // Testing ok in the condition ends the loop at the first refusal, which leaves
             // Finalize a partly filled bag.
             for (int i = 0; i < 12 && ok; ++i) ok = TVarBag_NewZeroItem(&b, 300) != tova_pix_nil;
             TVarBag_Finalize(&b);
             return ok;
         }},
        {"tree",
         [] {
             TTree t;
             if (!TTree_Initialize(&t)) return false;
             const tova_pix root = TTree_NewItem(&t, 500);
             bool ok = root != tova_pix_nil;
             if (ok) TTree_SetRoot(&t, root);
             for (int i = 0; i < 6 && ok; ++i) {
                 const tova_pix child = TTree_NewZeroItem(&t, 500);
                 ok = child != tova_pix_nil;
                 if (ok) TTree_ChainChildBefore(&t, root, tova_pix_nil, child);
             }
             // Reached only with the root and all six children in place, so a refusal here must
             // leave a populated tree that can still be finalised.
             if (ok) ok = TTree_DuplicateItem(&t, root) != tova_pix_nil;
             TTree_Finalize(&t);
             return ok;
         }},
        {"bag",
         [] {
             TBag b;
             if (!TBag_Initialize(&b, 200)) return false;
             bool ok = true;
             for (int i = 0; i < 20 && ok; ++i) ok = TBag_NewZeroItem(&b) != tova_pix_nil;
             TBag_Finalize(&b);
             return ok;
         }},
        {"spec list",
         [] {
             TList l;
             if (!TSpecList_Initialize(&l, 200)) return false;
             bool ok = true;
             for (int i = 0; i < 20 && ok; ++i) ok = TSpecList_AppendAfter(&l, tova_pix_nil, nullptr) != tova_pix_nil;
             TList_Finalize(&l);
             return ok;
         }},
        {"opaque list",
         [] {
             TList l;
             if (!TOpaqueList_Initialize(&l)) return false;
             bool ok = true;
             for (uint32_t i = 0; i < 300 && ok; ++i) ok = TOpaqueList_InsertBefore(&l, tova_pix_nil, i) != tova_pix_nil;
             TList_Finalize(&l);
             return ok;
         }},
        {"spec array",
         [] {
             TSpecArray a;
             if (!TSpecArray_Initialize(&a, 100)) return false;
             bool ok = true;
             // Success is an index of zero or more here, not a value other than tova_pix_nil.
             for (int i = 0; i < 40 && ok; ++i) ok = TSpecArray_Append(&a, nullptr) >= 0;
             TSpecArray_Finalize(&a);
             return ok;
         }},
        {"ranged array",
         [] {
             TRangedFastArray a;
             if (!TRangedFastArray_Initialize(&a, 200)) return false;
             bool ok = true;
             for (int i = 0; i < 30 && ok; ++i) {
                 ok = TFastArray_AppendOpaque(&a.fArray, uint32_t(i)) >= 0;
                 // Odd rounds drop the front element: i = 1 leaves one of two, and a full run ends
                 // with 15 of 30.
                 if (ok && i % 2) TRangedFastArray_RemoveFirst(&a);
             }
             TRangedFastArray_Finalize(&a);
             return ok;
         }},
        {"linear array",
         [] {
             TLinearArray a;
             if (!TLinearArray_Initialize(&a, 16, 32)) return false;
             // These 16 bytes match the first size given to Initialize; change both together.
             const uint8_t rec[16] = {};
             bool ok = true;
             for (int i = 0; i < 200 && ok; ++i) ok = TLinearArray_Append(&a, rec, 1) >= 0;
             TLinearArray_Finalize(&a);
             return ok;
         }},
    };
    for (const auto& [name, life] : lives) {
        SCOPED_TRACE(name);
        const int failures = TovaFailEachAllocation(life, nullptr, [] {});
        // Zero would mean that no allocation was refused, so the scenario would pass without
        // testing anything.
        EXPECT_GT(failures, 0);
    }
}

}  // namespace
