// A layout tree for the depot's event tests: numbered nodes with parents,
// kinds, element states and event targets, that records the default actions
// it was asked for and fails the test when dispatch touches a removed node.
#pragma once

#include <array>
#include <map>
#include <vector>

#include "tova/libtova/testing/tova_testing.h"
#include "tova/libwww/depot/tova_depot_listener.h"

struct FakeLayoutTree {
    struct Node {
        uintptr_t fParent = 0;
        int32_t fKind = TOVA_EVENTNODE_ELEMENT;
        uint16_t fState = 0;
        tova_pix fTarget = tova_pix_nil;
        bool fRemoved = false;
        bool fVisible = true;
    };
    std::map<uintptr_t, Node> fNodes;
    std::map<uintptr_t, TRect> fImageRects;  // where the page images of an element lie
    std::vector<TRect> fInvalidated;
    std::map<uintptr_t, TRect> fBounds;  // element bounds; an element without any would block
    std::map<uintptr_t, uint32_t> fFound;     // what the element's bounds met (TOVA_BOUNDS_FOUND_*)
    std::map<uintptr_t, uint32_t> fBoxFlags;  // the target bits of the element's box
    std::map<uintptr_t, TRect> fBlocks;       // the element's block box
    std::map<uintptr_t, std::array<int32_t, 4>> fImageSizes;  // natural and displayed sizes
    uintptr_t fRoot = 0;
    std::vector<int32_t> fDefaultActions;  // event types
    int32_t fDefaultAnswer = 1;
    TPageEventTree fProcs{};

    FakeLayoutTree()
    {
        fProcs.fUser = this;
        fProcs.fElementRoot = [](void* u) { return static_cast<FakeLayoutTree*>(u)->fRoot; };
        fProcs.fParent = [](void* u, uintptr_t n) { return static_cast<FakeLayoutTree*>(u)->At(n).fParent; };
        fProcs.fKind = [](void* u, uintptr_t n) { return static_cast<FakeLayoutTree*>(u)->At(n).fKind; };
        fProcs.fEventTarget = [](void* u, uintptr_t n) { return static_cast<FakeLayoutTree*>(u)->At(n).fTarget; };
        fProcs.fState = [](void* u, uintptr_t n) { return static_cast<FakeLayoutTree*>(u)->At(n).fState; };
        fProcs.fSetState = [](void* u, uintptr_t n, uint16_t s) { static_cast<FakeLayoutTree*>(u)->At(n).fState = s; };
        fProcs.fVisible = [](void* u, uintptr_t n) -> tova_bool {
            return static_cast<FakeLayoutTree*>(u)->At(n).fVisible ? tova_true : tova_false;
        };
        fProcs.fImageRect = [](void* u, uintptr_t element, int32_t, TRect* out) -> tova_bool {
            auto& rects = static_cast<FakeLayoutTree*>(u)->fImageRects;
            const auto it = rects.find(element);
            if (it == rects.end()) return tova_false;
            *out = it->second;
            return tova_true;
        };
        fProcs.fInvalidate = [](void* u, const TRect* r) { static_cast<FakeLayoutTree*>(u)->fInvalidated.push_back(*r); };
        fProcs.fElementBounds = [](void* u, uintptr_t element, TRect* out, int32_t* sx, int32_t* sy,
                                   uint32_t* found) -> int32_t {
            auto* t = static_cast<FakeLayoutTree*>(u);
            const auto it = t->fBounds.find(element);
            if (it == t->fBounds.end()) return TOVA_E_WOULDBLOCK;
            *out = it->second;
            *sx = it->second.fX;
            *sy = it->second.fY + it->second.fHeight;
            const auto f = t->fFound.find(element);
            *found = f == t->fFound.end() ? 0 : f->second;
            return 1;
        };
        fProcs.fBoxFlags = [](void* u, uintptr_t element) -> uint32_t {
            auto& flags = static_cast<FakeLayoutTree*>(u)->fBoxFlags;
            const auto it = flags.find(element);
            return it == flags.end() ? 0 : it->second;
        };
        fProcs.fImageSizes = [](void* u, uintptr_t element, int32_t out[4]) -> tova_bool {
            auto& sizes = static_cast<FakeLayoutTree*>(u)->fImageSizes;
            const auto it = sizes.find(element);
            if (it == sizes.end()) return tova_false;
            for (int32_t i = 0; i < 4; ++i) out[i] = it->second[size_t(i)];
            return tova_true;
        };
        fProcs.fBlockRect = [](void* u, uintptr_t element, TRect* out) -> tova_bool {
            auto& blocks = static_cast<FakeLayoutTree*>(u)->fBlocks;
            const auto it = blocks.find(element);
            if (it == blocks.end()) return tova_false;
            *out = it->second;
            return tova_true;
        };
        fProcs.fDefaultAction = [](void* u, TPageDepot*, TPageEventRecord* e) {
            auto* t = static_cast<FakeLayoutTree*>(u);
            t->fDefaultActions.push_back(e->fEventType->fID);
            return t->fDefaultAnswer;
        };
    }

    Node& At(uintptr_t n)
    {
        Node& node = fNodes[n];
        EXPECT_FALSE(node.fRemoved) << "dispatch reached removed node " << n;
        return node;
    }
    // Adds a node under the parent (0: the top); the first one is the root.
    void Add(uintptr_t n, uintptr_t parent, int32_t kind = TOVA_EVENTNODE_ELEMENT)
    {
        fNodes[n] = Node{parent, kind, 0, tova_pix_nil, false, true};
        if (!fRoot) fRoot = n;
    }
    // The depot dispatches along this tree: under the layout's root item (9),
    // from the element root (1), which the test adds.
    void Bind(TPageDepot* depot)
    {
        TPageDepot_SetEventTree(depot, &fProcs);
        Add(9, 0, TOVA_EVENTNODE_ROOT);
        fRoot = 1;
    }
    // The node's event target, made in the depot.
    tova_pix Target(TPageDepot* depot, uintptr_t node)
    {
        const tova_pix t = TPageDepot_NewEventTarget(depot, node, 0, 0);
        fNodes[node].fTarget = t;
        return t;
    }
    // The layout takes the subtree away and tells the depot first.
    void Remove(TPageDepot* depot, uintptr_t n)
    {
        TPageDepot_DetachEventsUnder(depot, n);
        for (auto& [id, node] : fNodes) {
            bool under = false;
            for (uintptr_t m = id; m && !under; m = fNodes[m].fParent) under = m == n;
            if (under) node.fRemoved = true;
        }
    }
};
