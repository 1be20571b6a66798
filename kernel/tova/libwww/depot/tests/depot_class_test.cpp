// Page depot class record: defaults, the decoder registry and the page extension.
#include "tova/libwww/depot/tests/depot_test_support.h"

namespace {

using DepotClassTest = DepotTest;

// Checks the class record that page depots share: its defaults, its fixed table of sixteen
// decoders, and its single extension. The extension tests register kExtension, a table of stub
// callbacks, whose calls are counted in an ExtensionLog reached through gExtension. Where a depot
// is to use the extension, it is added to the class first, then the class is bound to the depot
// again and the depot started. Lookups, progress steps and tidying then show when the stubs are
// reached.
TEST_F(DepotClassTest, StartsWithItsDefaults)
{
    EXPECT_EQ(fClass.fFlag, 0x140u) << "the default options and the descendant restyle";
    EXPECT_EQ(fClass.fImageDecodeBudget, INT_MAX);
    EXPECT_EQ(fClass.fDecoderCount, 0);
    const int32_t values[7] = {-1, -1, 0, 0, -1, -1, -1};
    for (int32_t i = 0; i < 7; ++i) EXPECT_EQ(fClass.fImageValues[i], values[i]);
    for (int32_t w : fClass.fFocusRingWidths) EXPECT_EQ(w, 1);
    for (const TPageDepotDecoderEntry& e : fClass.fDecoders) EXPECT_EQ(e.fMimeType, TOVA_DEPOTCLASS_FREE_DECODER);
    EXPECT_EQ(fClass.fURLCheckProc, &TPageDepot_BuiltInURLCheck);
    EXPECT_EQ(fClass.fContentRequestProc, &FakeOpen);  // set before the class, kept by it
    // The argument works as an off switch: 1 removes the built-in check and 0 puts it back.
    TPageDepotClass_SetURLCheck(&fClass, 1);
    EXPECT_EQ(fClass.fURLCheckProc, nullptr);
    TPageDepotClass_SetURLCheck(&fClass, 0);
    EXPECT_EQ(fClass.fURLCheckProc, &TPageDepot_BuiltInURLCheck);
}

TEST_F(DepotClassTest, SeventeenthDecoderIsRefusedAndLookupTakesTheFirstMatch)
{
    TImageDecoderClass decoders[17]{};
    EXPECT_EQ(ImageDecoderTable_Find(&fClass, 16), nullptr);
    // Types 100 to 115 fill all sixteen slots, so type 115 must later lead to decoders[15].
    for (int32_t i = 0; i < 16; ++i) EXPECT_EQ(TPageDepotClass_RegisterDecoder(&fClass, 100 + i, &decoders[i]), 1);
    // The refusal must leave the table as it was: the count stays 16 and type 200 is not found.
    EXPECT_EQ(TPageDepotClass_RegisterDecoder(&fClass, 200, &decoders[16]), 0);
    EXPECT_EQ(fClass.fDecoderCount, 16);
    EXPECT_EQ(ImageDecoderTable_Find(&fClass, 200), nullptr);
    ASSERT_NE(ImageDecoderTable_Find(&fClass, 115), nullptr);
    EXPECT_EQ(ImageDecoderTable_Find(&fClass, 115)->fDecoderClass, &decoders[15]);
    EXPECT_EQ(ImageDecoderTable_Find(&fClass, 16), nullptr);  // image/pjpeg was never registered
}

// The counters record calls to the stubs; the two switches choose what ExtSetUp and ExtActivate
// answer.
struct ExtensionLog {
    int32_t fSetUps = 0;
    int32_t fProgress = 0;
    int32_t fTidies = 0;
    bool fRefuse = false;
    bool fActivate = true;
};
// Some stubs get no pointer to the fixture, so they share this one. It must be set before any stub
// that uses it runs.
ExtensionLog* gExtension = nullptr;

tova_bool ExtSetUp(const TPageDepotExtension*, void*)
{
    ++gExtension->fSetUps;
    return gExtension->fRefuse ? tova_false : tova_true;
}
int32_t ExtProgress(TPageDepot*, TPageDepotExtensionSlot*, void*)
{
    ++gExtension->fProgress;
    return 250;
}
tova_bool ExtActivate(TPageDepot*, TPageDepotExtensionSlot*) { return gExtension->fActivate ? tova_true : tova_false; }
void ExtTidy(TPageDepot*, TPageDepotExtensionSlot*) { ++gExtension->fTidies; }
int32_t ExtWake() { return 40; }

// Filled by position, so the entries must keep the order of the struct's members; a shifted entry
// would put a stub in another callback's place.
constexpr TPageDepotExtension kExtension = {ExtSetUp, nullptr,     nullptr, nullptr, nullptr, nullptr, nullptr,
                                            ExtWake,  nullptr,     ExtProgress, nullptr, ExtActivate, ExtTidy};

class DepotExtensionTest : public DepotTest {
protected:
    void SetUp() override
    {
        DepotTest::SetUp();
        gExtension = &fLog;
    }
    void TearDown() override
    {
        // The pointer is cleared only after the base has finished, because tidying a depot with an
        // active slot calls ExtTidy, which writes through it.
        DepotTest::TearDown();
        gExtension = nullptr;
    }
    ExtensionLog fLog;
};

TEST_F(DepotExtensionTest, RefusedSetUpLeavesNoExtensionAndNoSlot)
{
    // Set before the extension is added, since AddExtension is what calls ExtSetUp.
    fLog.fRefuse = true;
    EXPECT_EQ(TPageDepotClass_AddExtension(&fClass, &kExtension, nullptr), 0);
    EXPECT_EQ(fClass.fExtensionCount, 0);
    Start();
    for (int32_t type : {0, 1, 21}) EXPECT_EQ(TPageDepot_FindExtension(&fDepot, type, tova_false), nullptr);
    EXPECT_EQ(TPageDepot_ExtensionProgress(&fDepot, nullptr), INT_MAX);
    EXPECT_EQ(TPageDepotClass_NextWake(&fClass), INT_MAX);
}

TEST_F(DepotExtensionTest, OneExtensionServesEveryDepotWhileEnabled)
{
    ASSERT_EQ(TPageDepotClass_AddExtension(&fClass, &kExtension, nullptr), 1);
    EXPECT_EQ(TPageDepotClass_AddExtension(&fClass, &kExtension, nullptr), 0);  // a second is refused
    TPageDepot_BindClass(&fDepot, &fClass, fPane);
    Start();
    // Passing tova_true also activates the slot through ExtActivate; the slot returned is the one
    // inside the depot, not a new object.
    TPageDepotExtensionSlot* slot = TPageDepot_FindExtension(&fDepot, 21, tova_true);
    ASSERT_EQ(slot, &fDepot.fExtension);
    EXPECT_EQ(slot->fActive, 1);
    EXPECT_EQ(TPageDepotClass_NextWake(&fClass), 40);
    EXPECT_EQ(TPageDepot_Progress(&fDepot, 0), 250);
    EXPECT_EQ(TPageDepot_Progress(&fDepot, 1), INT_MAX);  // quick steps leave extensions out
    // Still one after two progress calls, so the quick step did not reach the stub.
    EXPECT_EQ(fLog.fProgress, 1);

    fPane->fPage.fOptions = 0x800;  // scripts off in this pane
    EXPECT_EQ(TPageDepot_FindExtension(&fDepot, 21, tova_false), nullptr);
    // The pane's option is put back first, so the next failed lookup can only come from disabling
    // the extension.
    fPane->fPage.fOptions = 0;
    TPageDepotClass_EnableExtension(&fClass, &kExtension, 0);
    EXPECT_EQ(TPageDepot_FindExtension(&fDepot, 21, tova_false), nullptr);
    EXPECT_EQ(TPageDepotClass_NextWake(&fClass), INT_MAX);

    // Disabling hides the slot from lookups but leaves it active, so tidying still reaches
    // ExtTidy.
    TPageDepot_Tidy(&fDepot, 0);
    EXPECT_EQ(fLog.fTidies, 1);  // the active slot was tidied and made inactive
    EXPECT_EQ(fDepot.fExtension.fActive, 0);
}

TEST_F(DepotExtensionTest, ActivationThatFailsFindsNoSlot)
{
    fLog.fActivate = false;
    ASSERT_EQ(TPageDepotClass_AddExtension(&fClass, &kExtension, nullptr), 1);
    TPageDepot_BindClass(&fDepot, &fClass, fPane);
    Start();
    // A lookup that asks for activation fails with it, while the plain lookup below still finds
    // the inactive slot.
    EXPECT_EQ(TPageDepot_FindExtension(&fDepot, 0, tova_true), nullptr);
    EXPECT_EQ(TPageDepot_FindExtension(&fDepot, 0, tova_false), &fDepot.fExtension);
}

}  // namespace
