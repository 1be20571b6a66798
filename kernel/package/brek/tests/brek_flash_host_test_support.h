// The animation player's host tests: a page of no local file, a movie as the
// class makes one, and the fixture of a started kernel whose root pane shows
// an HTML page and whose movies keep their shared objects in a folder of
// their own.
#pragma once

#include "sk3atx_host_test.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "application/win32/sk3atx/flash/sk3atx_FlashHost.h"
#include "application/win32/sk3atx/texts/sk3atx_Text.h"
#include "outside/flashlite3/flashlite3.h"
#include "outside/flashlite3/tests/swf_writer.h"
#include "package/brek/brek_operator_glue.h"
#include "package/brek/package/flash3/brek_flash3.h"
#include "package/brek/tova_brekanim.h"
#include "package/brek/tova_browser_brek.h"
#include "package/tova/package/libfl3/flash_glue.h"
#include "platform/gfx/gfx.h"
#include "platform/text/text.h"
#include "tova/libtova/guibase/tova_awsevent.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libtova/testing/tova_test_page_server.h"
#include "tova/libinet/content/tova_content.h"
#include "tova/libinet/content/tova_viruschecker.h"
#include "tova/libwww/browser/tova_browser_target.h"
#include "tova/libwww/depot/tova_page_depot.h"
#include "tova/libwww/depot/tova_page_depot_inclusion.h"
#include "tova/libwww/nsplugin/tova_nsplugin_npstream.h"
#include "tova/libwww/nsplugin/tova_nsplugin_instance.h"


namespace fs = std::filesystem;

// The pane shows a page of no local file while it lives: the operator's
// gates of the network apply to its movies.
struct NetworkPage {
    explicit NetworkPage(TBrowserPane* pane)
        : fPane(pane), fContent(pane->fPageContent), fURL(pane->fPage.fDocURL)
    {
        pane->fPageContent = nullptr;
        pane->fPage.fDocURL = 0;
    }
    ~NetworkPage()
    {
        fPane->fPageContent = fContent;
        fPane->fPage.fDocURL = fURL;
    }
    TBrowserPane* fPane;
    TContent* fContent;
    uint32_t fURL;
};

// An animation instance as the class makes one, with its operator and host
// records, its slot and a stand-in player, shown on the root pane's page.
struct Movie {
    TFlashLitePlugin fInstance{};
    TPageDepot fDepot{};
    BREK2GlueFlashRecord fHost{};
    std::vector<uint8_t> fHeap = std::vector<uint8_t>(1024);
    FLPlayer* fPlayer = nullptr;

    explicit Movie(TBrowserPane* pane)
    {
        fDepot.fPane = pane;
        fInstance.fDepot = pane ? &fDepot : nullptr;
        fInstance.fPlayerState = TOVA_FLASHLITE_STATE_PLAYING;
        EXPECT_EQ(TFlashLitePlugin_BREK_New(&fInstance), TOVA_E_OK);
        TFlashLitePlugin_BREK_SetHostRecord(&fInstance, &fHost);
        EXPECT_TRUE(BREK2Glue_StartSlot(&fInstance, GetGlueBrowserWindow(), 0, nullptr));
        fPlayer = FL_CreatePlayer(fHeap.data(), int32_t(fHeap.size()), &fInstance, nullptr, 0);
        fInstance.fPlayer = fPlayer;
    }
    ~Movie()
    {
        BREK2Glue_EndSlot(&fInstance);
        // A player the instance made again in place of this one (which it
        // ended then) is the instance's to end.
        if (fInstance.fPlayer && fInstance.fPlayer != fPlayer)
            TFlashLitePlugin_ReleasePlayer(&fInstance);
        else
            fPlayer->fInterface->fDestroy(fPlayer);
        TFlashLitePlugin_BREK_Delete(&fInstance);
    }
    TFlashLitePluginBREK* Record() { return TFlashLitePlugin_BREK_Record(&fInstance); }
    FLStandInState State() const { return FLStandIn_State(fPlayer); }
};

// A movie of version 7 whose metadata gives `type` the value.
inline swf_writer::Movie MovieOfType(const char* value)
{
    swf_writer::Movie m;
    m.fVersion = 7;
    m.fTags = {swf_writer::Metadata(std::string("<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#' "
                                                "xmlns:dc='http://purl.org/dc/elements/1.1/'><rdf:Description>"
                                                "<dc:type><rdf:Bag><rdf:li>") +
                                    value + "</rdf:li></rdf:Bag></dc:type></rdf:Description></rdf:RDF>"),
               swf_writer::ShowFrame(), swf_writer::End()};
    return m;
}

class FlashHostTest : public BrowserTest {
protected:
    void SetUp() override
    {
        setenv("NEXASIM_AUDIO", "null", 1);
        fFolder = fs::temp_directory_path() / TempName("nxso");
        fs::remove_all(fFolder);
        BREK2Glue_SetSharedObjectFolder(fFolder.c_str());
        BrowserTest::SetUp();
        ASSERT_TRUE(fStarted);
        // An HTML page on the root pane: its movies keep their shared objects.
        const fs::path page = fFolder.string() + ".html";
        std::ofstream(page) << "<html><body>movie</body></html>";
        host.Clear();
        SetLocation(("file://" + page.string()).c_str());
        for (int32_t round = 0; round < 50 && host.Of(9).empty(); ++round) BrowserTest_RunUntilIdle();
        fs::remove(page);
    }
    void TearDown() override
    {
        BREK2Glue_ClearSharedObjects();
        BrowserTest::TearDown();
        BREK2Glue_SetSharedObjectFolder(nullptr);
        fs::remove_all(fFolder);
    }
    TTerminalState& Terminal() { return GetBrowserWnd()->fTerminal; }

    fs::path fFolder;
};
