// Service routines: page-environment cells, content decoder deletion and the
// parse step of scratch documents.
#include "tova/libjs/tova_js_thread.h"
#include "tova/libtova/custom/tova_services.h"
#include "tova/libtova/testing/tova_testing.h"

namespace {

class ServicesTest : public TovaTankTest {};

int gFinalized = 0;
int32_t CountFinalize(TStreamInflate* self)
{
    EXPECT_EQ(self->fType, TOVA_INFLATE_NONE);
    ++gFinalized;
    return 0;
}

TEST_F(ServicesTest, PageEnvRefCell)
{
    TPageEnv env{};
    TPageEnvRef cell = nullptr;
    EXPECT_EQ(TPageEnvRef_Initialize(&cell, &env), &cell);
    EXPECT_EQ(cell, &env);
    TPageEnvRef_Finalize(&cell);
    EXPECT_EQ(cell, &env);
}

TEST_F(ServicesTest, StreamInflateDeleteFinalizesEvenWithoutEncoding)
{
    auto* inflate = static_cast<TStreamInflate*>(tova_std_memory_zeroalloc(sizeof(TStreamInflate) + 64));
    ASSERT_NE(inflate, nullptr);
    inflate->fFinalizeProc = CountFinalize;
    gFinalized = 0;
    TStreamInflate_Delete(inflate);  // the leak check sees the block freed
    EXPECT_EQ(gFinalized, 1);
}

TEST_F(ServicesTest, StepParse)
{
    TWWWApplication app{};
    TDummyDocument* doc = TDummyDocument_New(&app);
    ASSERT_NE(doc, nullptr);
    int32_t delay = 250;
    EXPECT_EQ(TDummyDocument_StepParse(doc, &delay), 1);  // no net document yet
    EXPECT_EQ(delay, 250);
    ASSERT_EQ(TDummyDocument_Open(doc, nullptr, nullptr, 0), 0);
    EXPECT_EQ(TDummyDocument_StepParse(doc, &delay), 1);
    TDummyDocument_Delete(doc);
}

TEST_F(ServicesTest, FlashLiteUserDataNeedsARegisteredClass)
{
    // No plug-in class can be registered before the plug-in host exists.
    EXPECT_EQ(TBrowser_SetFlashLiteClassUserData(nullptr, 0x1234), 0);
}

TEST_F(ServicesTest, ScriptClassStartsWithAnEmptyThreadList)
{
    TJSClass cls;
    cls.fThreadFirst = reinterpret_cast<TJSThread*>(&cls);
    cls.fResumeThread = reinterpret_cast<TJSThread*>(&cls);
    TJSThread_InitializeClass(&cls);
    EXPECT_EQ(TJSThread_First(&cls), nullptr);
    EXPECT_EQ(cls.fResumeThread, nullptr);
}

}  // namespace
