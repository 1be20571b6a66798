// A fake host for the PDF glue library: every host slot, a sparse content store and a side-effect log.
//
// The slots count their calls; the memory peer can fail its Nth allocation; the
// content store serves a document from memory in 4096-byte blocks, holding only
// what the test lets it receive.
#pragma once

#include "common/docjoin_interface.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

struct FakeBlock {
    TScatterBlock fRecord{};
    std::vector<uint8_t> fData;
};

struct FakeScatter {
    std::vector<uint8_t> fSource;  // the whole document, received or not
    int32_t fLength = -1;          // what the store says of the length
    std::map<int32_t, FakeBlock*> fBlocks;
    std::vector<int32_t> fNoBlockRequests;
    bool fIdle = true;

    ~FakeScatter();
    // The whole document, its length said in full; nothing received yet.
    void Hold(std::vector<uint8_t> document)
    {
        fSource = std::move(document);
        fLength = static_cast<int32_t>(fSource.size());
    }
    // Receives the 4096-byte page holding the offset.
    void Receive(int32_t offset);
    void ReceiveAll();
    int32_t Held() const;
};

struct FakeHost {
    TPDFStubProcs fProcs{};
    std::map<int32_t, int32_t> fCalls;  // slot -> calls
    std::set<void*> fLive83;
    int32_t fAllocs83 = 0;
    int32_t fFailAt83 = 0;  // the Nth allocation of slot 83 fails (0: none)
    int32_t fMemoryInitResult = 1;
    std::set<void*> fLiveStrings;
    std::vector<std::string> fPrints;
    std::vector<std::string> fAsserts;
    std::vector<std::vector<TDocJoinWord>> fSideEffects;
    std::vector<std::string> fURIs;
    std::vector<std::string> fFontNames;  // the resources asked for, in order
    // The host's CID glyphs: whether it draws "Adobe"-"Japan1" (for every
    // host made while set), its outline mode, the sizes asked of it, a box
    // width other than the size, the fonts released.
    static bool sRendersCID;
    int32_t fOutlineMode = 0;
    std::vector<std::pair<int32_t, int32_t>> fGlyphSizes;
    int32_t fGlyphBoxWidth = 0;
    std::vector<int32_t> fReleasedFonts;
    std::set<int32_t> fGlyphIds;
    // Resources the host holds in memory (slot 74) and as files (slots 80, 62).
    std::map<std::string, std::string> fResources;
    std::map<std::string, std::string> fResourceFiles;
    std::vector<int32_t> fFileModes;
    // The coverage the fake host draws at a cell position: distinct per place.
    static uint8_t Coverage(int32_t x, int32_t y) { return static_cast<uint8_t>(1 + (x * 3 + y * 17) % 250); }
    TDocJoinPageViewState* fViewStateAnswer = nullptr;
    uint32_t fClock = 0;
    // What the host does on a password request: 0 nothing, else called.
    void (*fOnPassword)(FakeHost* host, int32_t attempts) = nullptr;
    TDocJoin* fHandle = nullptr;
    // The pixel map the glue draws into, 32-bit XRGB.
    std::vector<uint32_t> fPixels;
    int32_t fPixelsW = 0, fPixelsH = 0;

    FakeHost();
    ~FakeHost();
    void Install();
    // Nulls the slots the library never calls, so that a call would crash.
    void NullUnusedSlots();
    TDocJoin* NewHandle();
    // Runs the kit, receiving every range asked for, until nothing is pending.
    void Pump(FakeScatter* content, int32_t rounds = 400);
    std::vector<std::vector<TDocJoinWord>> Kind(int32_t kind) const;
    int32_t CountOf(int32_t kind, int32_t detail) const;
};

FakeHost* FakeHost_Current();
// Builds a range list for a test and frees it.
TScatterRangeList* FakeRangeList_New();
std::vector<TScatterRange> FakeRangeList_Items(TScatterRangeList* list);
void FakeRangeList_Delete(TScatterRangeList* list);
// The UTF-16 text of a counted string.
std::u16string CountedUTF16(const void* s);
std::string CountedBytes(const void* s);
std::vector<uint8_t> ReadFile(const std::string& path);
// The path of a fixture the build made (docjoin/tests/make_fixtures.py).
std::string Fixture(const char* name);
bool HaveFixture(const char* name);
