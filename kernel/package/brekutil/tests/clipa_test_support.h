// The card tests' fixture: a card record over the host's card procedures,
// with the picture procedure the test names.
#pragma once

#include <gtest/gtest.h>

#include "package/brek/brek_clipa.h"
#include "sk3atx_host_test.h"

class ClipaRecordTest : public BrowserTest {
protected:
    explicit ClipaRecordTest(TClipaImageProc pictures) : fPictures(pictures) {}
    void SetUp() override
    {
        BrowserTest::SetUp();
        fProcs = *ClipaHost_Procs();
        fProcs.fImageProc = fPictures;
        fRecord = ClipaRecord_New(&fProcs);
        ASSERT_NE(fRecord, nullptr);
    }
    void TearDown() override
    {
        ClipaRecord_Delete(fRecord);
        BrowserTest::TearDown();
    }
    TClipaProcs fProcs{};
    TClipaRecord* fRecord = nullptr;

private:
    TClipaImageProc fPictures;
};
