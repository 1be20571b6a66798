// A device's interfaces are built from the host records the front end gives:
// the host's words over the device's own defaults.
#include <gtest/gtest.h>

#include "browser_test_support.h"
#include "tova/libwww/browser/tova_browser_null.h"
#include "tova/libwww/browser/tova_browser_pane.h"

namespace {

// The address is only a label that the tests compare and do not follow. Mark(7) is 0x1007 and
// Mark(107) is 0x106B, so a host's word and a device's word in the same place can be told apart.
void* Mark(int n) { return reinterpret_cast<void*>(uintptr_t(0x1000 + n)); }

class DeviceInterfacesTest : public BrowserWithWindowTest {};

TEST_F(DeviceInterfacesTest, HostWordsReplaceDefaultsAndTheTablesBecomeTheDevicesInterfaces)
{
    TAWSInterface host{}, display{};
    TAWSEmbedInterface hostEmbed{}, embed{};
    // Word 7 is filled on both sides, word 68 by the host alone and word 0 by the device alone:
    // one case each for replacing, adding and keeping.
    host.fWords[7] = Mark(7);
    host.fWords[68] = Mark(68);
    display.fWords[0] = Mark(100);
    display.fWords[7] = Mark(107);
    hostEmbed.fWords[16] = Mark(16);
    embed.fWords[0] = Mark(200);
    embed.fWords[16] = Mark(216);
    ASSERT_EQ(TBrowser_SetDeviceHostRecords(&fBrowser, 1, &host, &hostEmbed), 1);
    ASSERT_EQ(TBrowser_InstallDeviceInterfaces(&fBrowser, 1, &display, &embed), 1);
    EXPECT_EQ(display.fWords[0], Mark(100));  // the host left it empty
    EXPECT_EQ(display.fWords[7], Mark(7));
    EXPECT_EQ(display.fWords[68], Mark(68));
    EXPECT_EQ(embed.fWords[0], Mark(200));
    EXPECT_EQ(embed.fWords[16], Mark(16));
    // The browser now holds the addresses of these locals, so the device's entries and its host
    // records are cleared before the test returns.
    EXPECT_EQ(TBrowser_DisplayInterfaceOf(&fBrowser, 1), &display);
    EXPECT_EQ(fBrowser.fAWSEmbed[1], &embed);
    (void)TBrowser_SetAWSInterfaceX(&fBrowser, 1, nullptr, nullptr);
    (void)TBrowser_SetDeviceHostRecords(&fBrowser, 1, nullptr, nullptr);
}

TEST_F(DeviceInterfacesTest, RefusedWithoutAHostDisplayRecordOrOutsideTheDevices)
{
    TAWSInterface host{}, display{};
    TAWSEmbedInterface hostEmbed{}, embed{};
    host.fWords[3] = Mark(3);
    struct Case {
        int32_t device;
        bool giveHost;
    } const cases[] = {{1, false}, {-1, true}, {3, true}};
    // Device 1 is in range but gets only an embed record, so the store succeeds and the install is
    // refused. Devices -1 and 3 lie outside 0 to 2, so even the store answers 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        const int32_t stored = TBrowser_SetDeviceHostRecords(&fBrowser, c.device, c.giveHost ? &host : nullptr,
                                                             &hostEmbed);
        EXPECT_EQ(stored, c.device >= 0 && c.device <= 2 ? 1 : 0);
        EXPECT_EQ(TBrowser_InstallDeviceInterfaces(&fBrowser, c.device, &display, &embed), 0);
        // A refused install leaves the word the host would have filled empty.
        EXPECT_EQ(display.fWords[3], nullptr);
    }
    EXPECT_EQ(TBrowser_DisplayInterfaceOf(&fBrowser, 1), nullptr);
    (void)TBrowser_SetDeviceHostRecords(&fBrowser, 1, nullptr, nullptr);
    EXPECT_EQ(TBrowser_SetDeviceHostRecords(&fBrowser, 0, nullptr, nullptr), 1);  // the screen is a device too
}

TEST_F(DeviceInterfacesTest, TheNullDeviceIsInstalledFromItsHostRecordsAndForgottenWithIt)
{
    TBrowserWindow* window = TBrowser_NewNullWindow(&fBrowser);
    ASSERT_NE(window, nullptr);
    // The display is looked through only while the window exists; after the delete the test reads
    // just the browser's own fields.
    const TBrowserNullDisplay* display = fBrowser.fNullDisplay;
    EXPECT_EQ(fBrowser.fDeviceHostDisplay[TOVA_AWS_DEVICE_NULL], &display->fHostDisplay);
    EXPECT_EQ(fBrowser.fDeviceHostEmbed[TOVA_AWS_DEVICE_NULL], &display->fHostEmbed);
    const TAWSInterface* installed = TBrowser_DisplayInterfaceOf(&fBrowser, TOVA_AWS_DEVICE_NULL);
    ASSERT_EQ(installed, &display->fDisplay);
    // Word 7 of the installed table holds the address of that table itself.
    EXPECT_EQ(installed->fWords[7], &display->fDisplay);
    EXPECT_NE(installed->fWords[kCoreAWS_GetPaneSize], nullptr);
    TBrowser_DeleteNullWindow(&fBrowser, window);
    EXPECT_EQ(fBrowser.fDeviceHostDisplay[TOVA_AWS_DEVICE_NULL], nullptr);
    EXPECT_EQ(fBrowser.fDeviceHostEmbed[TOVA_AWS_DEVICE_NULL], nullptr);
}

}  // namespace
