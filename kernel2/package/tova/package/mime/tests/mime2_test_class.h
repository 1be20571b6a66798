// Test help: one MIME class over the test's memory.
#pragma once

#include "package/tova/package/mime/tova_mime_lib.h"
#include "tova/libtova/testing/tova2_testing.h"

namespace tova2 {

class Tova2MimeClassTest : public Tova2MemoryTest {
protected:
    void SetUp() override
    {
        Tova2MemoryTest::SetUp();
        ASSERT_TRUE(MIMEData_Initialize(&fClass));
    }
    void TearDown() override
    {
        MIMEData_Finalize(&fClass);
        Tova2MemoryTest::TearDown();
    }
    MIMEData fClass{};
};

}  // namespace tova2
