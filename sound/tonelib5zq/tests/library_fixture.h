// A test suite with the library attached once, its sound output pulled at
// the real-time pace with the samples dropped.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>

#include "sound/tonelib5zq/tl_api.h"

class AttachedLibraryTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        setenv("NEXASIM_AUDIO", "null", 1);
        ASSERT_TRUE(Tl_Attach(SoundLibraryQto5Entry(), NX_BIN_DIR "/Lib/tonelib5zq.so"));
    }
    static void TearDownTestSuite()
    {
        Tl_Detach();
        unsetenv("NEXASIM_AUDIO");
    }
};
