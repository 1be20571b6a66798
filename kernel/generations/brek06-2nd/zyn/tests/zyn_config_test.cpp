// The configuration file: reading, writing, the defaults and the switches
// that the scanner reads.
#include "kernel/generations/brek06-2nd/zyn/zyn_config.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "kernel/generations/brek06-2nd/zyn/tests/zyn_fixture.h"

namespace {

using zyn::test::Bytes;
using zyn::test::StoreFile;
using zyn::test::Text;

// Keeps one file reference and at most one configuration per test. The tests drive the
// configuration through its functions and then check it from two sides: entries() walks the
// records in the pool, fileText() reads what was saved.
class ZynConfigTest : public zyn::test::ZynStoreTest {
protected:
    void SetUp() override
    {
        ZynStoreTest::SetUp();
        CreateStore();
        // The device defaults come from these variables, and several tests set them. Clearing them
        // here makes each test start from the fallback values "qel", "win32", "0" and "0",
        // whatever ran before.
        for (const char* name : {"ZYNMAKER", "ZYNMODEL", "ZYNSUBMODEL", "ZYNSOFTVER"})
            unsetenv(name);
        ref_ = ZynFileRef_New("zyn.cfg");
        ASSERT_NE(ref_, nullptr);
    }
    void TearDown() override
    {
        // Both objects are given back before the base class tears down. config_ is 0 when nothing
        // was loaded or the last load failed, so the free also runs with handle 0.
        ZynConfig_Free(config_);
        ref_->release(ref_);
        ZynStoreTest::TearDown();
    }
    // Loads `text` as the payload of "zyn.cfg".
    ZynHandle load(const std::string& text)
    {
        // A test may load several times. The previous configuration is freed first, since its
        // handle is lost once config_ is overwritten. After a failed load config_ is 0, so nothing
        // stale is freed later.
        ZynConfig_Free(config_);
        writeFile("zyn.cfg", StoreFile(Text(text)));
        config_ = ZynConfig_Load(ref_);
        return config_;
    }
    std::string fileText() const
    {
        // The payload ends where the header says; the file may go on.
        const Bytes file = readFile("zyn.cfg");
        // A stored file has a 12-byte header with the payload length at offset 8. Anything shorter
        // has no payload to show and gives an empty text.
        if (file.size() < 12)
            return "";
        return std::string(file.begin() + 12, file.begin() + 12 + zyn::test::Get32(file.data() + 8));
    }
    std::string get(const char* section, const char* key) const
    {
        const char* value = nullptr;
        return ZynConfig_Get(config_, section, key, &value) == 0 ? value : "<none>";
    }
    // Every section's keys in order, as "section/key=value".
    std::vector<std::string> entries() const
    {
        // Follows the handle chains, where 0 ends a list, so the result shows the stored order. A
        // section without keys adds nothing to the result; only the saved text can show it.
        std::vector<std::string> out;
        const auto* rec = static_cast<const ZynConfig*>(ZynPoolPointer(config_));
        for (ZynHandle s = rec->firstSection; s != 0;) {
            const auto* section = static_cast<const ZynConfigSection*>(ZynPoolPointer(s));
            const std::string name = static_cast<const char*>(ZynPoolPointer(section->name));
            for (ZynHandle k = section->firstKey; k != 0;) {
                const auto* key = static_cast<const ZynConfigKey*>(ZynPoolPointer(k));
                out.push_back(name + "/" + static_cast<const char*>(ZynPoolPointer(key->name)) + "=" +
                              static_cast<const char*>(ZynPoolPointer(key->value)));
                k = key->next;
            }
            s = section->next;
        }
        return out;
    }

    ZynFileRef* ref_ = nullptr;
    ZynHandle config_ = 0;
};

TEST_F(ZynConfigTest, ReadsSectionsAndKeysInFileOrder)
{
    // "k=" and 509 characters make exactly 511, the longest piece read as one line. In the first
    // long case the leftover "\r\n" is a blank line and is skipped; in the second the leftover
    // "x=1" becomes a key of its own.
    const std::string v509(509, 'v');
    // Keys before any header belong to "default". A line splits at its first "=", so " a = b=c "
    // gives key "a" and value "b=c". A lone "\n" ends a line, names are case-sensitive, and a last
    // line without a line end is dropped. Reopening a section continues the existing one, and a
    // repeated key replaces the value in place: k=1 and then k=3 leaves one k with 3.
    const struct {
        std::string text;
        std::vector<std::string> entries;
    } cases[] = {
        {"ScanEnable = 0\r\n", {"default/ScanEnable=0"}},
        {"[ \tmain ]\r\nk=v\r\n", {"main/k=v"}},
        {"# a\r\n; b\r\n\r\n \t\r\n  [s]after\r\n a = b=c \r\n", {"s/a=b=c"}},
        {"k=v\nK=w\r\r\n", {"default/k=v", "default/K=w"}},
        {"k=1\r\n[s]\r\nx=2\r\n[default]\r\nk=3\r\n", {"default/k=3", "s/x=2"}},
        {"k=v\r\nlast=unended", {"default/k=v"}},
        {"=\r\n", {"default/="}},
        {"", {}},
        // A line is cut after 511 characters; the rest is the next line.
        {"k=" + v509 + "\r\n", {"default/k=" + v509}},
        {"k=" + v509 + "x=1\r\n", {"default/k=" + v509, "default/x=1"}},
    };
    for (const auto& c : cases) {
        ASSERT_NE(load(c.text), 0u) << c.text << std::hex << ZynGetError();
        EXPECT_EQ(entries(), c.entries) << c.text;
    }
}

TEST_F(ZynConfigTest, ABrokenLineFailsTheWholeLoad)
{
    // The third text is 522 characters long. The first 511 still form a valid key, but the
    // remaining 11 "v" have no "=" and fail as a line of their own.
    const std::vector<std::string> texts = {"[main]\r\nno equals sign\r\n", "[main\r\nk=v\r\n",
                                            "k=" + std::string(520, 'v') + "\r\n"};
    for (const std::string& text : texts) {
        // Clearing the error first proves that the syntax error below comes from this load and not
        // from the text before it.
        ZynSetError(0);
        EXPECT_EQ(load(text), 0u) << text;
        EXPECT_EQ(ZynGetError(), kZynErrorConfigSyntax) << text;
    }
    EXPECT_EQ(ZynConfig_Load(nullptr) != 0, true) << "no file is an empty configuration";
}

TEST_F(ZynConfigTest, AMissingFileOrHeaderFailsTheLoad)
{
    // Nothing has been written yet, so this is the missing file. Both loads bypass load(), which
    // would write a file with a proper header.
    EXPECT_EQ(ZynConfig_Load(ref_), 0u);
    writeFile("zyn.cfg", Text("k=v\r\n"));
    EXPECT_EQ(ZynConfig_Load(ref_), 0u);
    EXPECT_EQ(ZynGetError(), kZynErrorFileHeader);
}

TEST_F(ZynConfigTest, GetTellsAMissingSectionFromAMissingKey)
{
    ASSERT_NE(load("[main]\r\nk=v\r\n"), 0u);
    const char* value = nullptr;
    EXPECT_EQ(ZynConfig_Get(config_, "main", "k", &value), 0);
    EXPECT_STREQ(value, "v");
    // "Main" and "K" differ from the stored names only in case. Both fail with -1, and only the
    // error code says which level was missing.
    EXPECT_EQ(ZynConfig_Get(config_, "Main", "k", &value), -1);
    EXPECT_EQ(ZynGetError(), kZynErrorNoSection);
    EXPECT_EQ(ZynConfig_Get(config_, "main", "K", &value), -1);
    EXPECT_EQ(ZynGetError(), kZynErrorNoKey);
}

TEST_F(ZynConfigTest, SaveWritesCrLfLinesOnlyWhenChanged)
{
    ASSERT_NE(load("[main]\r\nk = v\r\n"), 0u);
    // The file is swapped behind the configuration's back. If the marker text is still there after
    // a successful save, the save wrote nothing.
    writeFile("zyn.cfg", StoreFile(Text("untouched")));
    EXPECT_EQ(ZynConfig_Save(config_), 0);
    EXPECT_EQ(fileText(), "untouched") << "as read, nothing is written";

    ASSERT_EQ(ZynConfig_Set(config_, "main", "k", "w"), 0);
    ASSERT_EQ(ZynConfig_Set(config_, "main", "n", ""), 0);
    ASSERT_EQ(ZynConfig_Set(config_, "default", "ScanEnable", "0"), 0);
    EXPECT_EQ(ZynConfig_Save(config_), 0);
    // The whole payload is replaced, not extended. The spaces around "=" are gone, an empty value
    // is kept as "n=", and "default" comes last because it was created last.
    EXPECT_EQ(fileText(), "[main]\r\nk=w\r\nn=\r\n[default]\r\nScanEnable=0\r\n");

    writeFile("zyn.cfg", StoreFile(Text("untouched")));
    EXPECT_EQ(ZynConfig_Save(config_), 0);
    EXPECT_EQ(fileText(), "untouched") << "a save clears the changed flag";

    ASSERT_EQ(ZynConfig_Set(config_, "main", "k", "x"), 0);
    // A save without a file succeeds but must leave the changed flag set. Otherwise the save after
    // binding the file again would skip the write and lose k=x.
    ZynConfig_BindFile(config_, nullptr);
    EXPECT_EQ(ZynConfig_Save(config_), 0);
    EXPECT_EQ(fileText(), "untouched") << "an unbound configuration keeps its keys";
    ZynConfig_BindFile(config_, ref_);
    EXPECT_EQ(ZynConfig_Save(config_), 0);
    EXPECT_EQ(get("main", "k"), "x");
    EXPECT_EQ(fileText(), "[main]\r\nk=x\r\nn=\r\n[default]\r\nScanEnable=0\r\n");
}

TEST_F(ZynConfigTest, ALineTooLongToReadBackFailsTheSaveAndKeepsTheFile)
{
    // Read back, a cut line would lose its end and run into the next one.
    const std::string value(kZynConfigLineLimit - 2, 'v');
    for (const auto& [key, fits] : {std::tuple{std::string("k"), true}, std::tuple{std::string("kk"), false}}) {
        ASSERT_NE(load(""), 0u);
        ASSERT_EQ(ZynConfig_Set(config_, "s", key.c_str(), value.substr(0, value.size() - 2).c_str()), 0);
        // A key after the long line shows whether the line end survived: if the line were cut on
        // reading, "next" would not come back as a separate key.
        ASSERT_EQ(ZynConfig_Set(config_, "s", "next", "1"), 0);
        EXPECT_EQ(ZynConfig_Save(config_), fits ? 0 : -1) << key;
        if (fits) {
            ASSERT_NE(load(fileText()), 0u);
            EXPECT_EQ(get("s", "next"), "1");
        } else {
            EXPECT_EQ(ZynGetError(), kZynErrorFileWrite);
            // load("") has just written an empty payload. Finding it unchanged shows that the
            // failed save did not leave even the section header behind.
            EXPECT_EQ(fileText(), "") << "the file as it was";
        }
    }
}

TEST_F(ZynConfigTest, AShortWriteFailsTheSave)
{
    // The setting is already active during the load, which must still succeed. Only the save runs
    // into it, and has to report that instead of returning 0.
    setenv("AL_ZYNFSMAX", "zyn.cfg:10", 1);
    ASSERT_NE(load(""), 0u);
    ASSERT_EQ(ZynConfig_Set(config_, "default", "ScanEnable", "1"), 0);
    EXPECT_EQ(ZynConfig_Save(config_), -1);
    EXPECT_EQ(ZynGetError(), kZynErrorFileWrite);
}

TEST_F(ZynConfigTest, DefaultsFillAnEmptyConfigurationInOrder)
{
    ASSERT_NE(load(""), 0u);
    ASSERT_EQ(ZynConfig_EnsureDefaults(config_), 0);
    // The UpdateURL entry is built from the configuration itself, so this list checks only its
    // position. Its value is checked separately below.
    const std::vector<std::string> want = {
        "default/Maker=qel",    "default/Model=win32",      "default/SubModel=0",
        "default/SoftVer=0",    "default/ScanEnable=1",     "default/UpdateURL=" + get("default", "UpdateURL"),
        "default/VerZYN=2",     "default/VerENG=1",         "default/VerXLM=0",
        "default/VerSDB=0",     "default/IdDomain=00000001:0FFFFFFF", "default/LastUpdate=0",
        "default/SmsScanEnable=1",
    };
    EXPECT_EQ(entries(), want);
    const std::string url = get("default", "UpdateURL");
    EXPECT_EQ(url.rfind("http://", 0), 0u) << url;
    EXPECT_NE(url.find(":20304/pmfupdate"), std::string::npos) << url;
    EXPECT_EQ(fileText().rfind("[default]\r\nMaker=qel\r\n", 0), 0u) << "and saved";
}

TEST_F(ZynConfigTest, DefaultsKeepWhatIsThereAndMarkAnotherSoftware)
{
    setenv("ZYNMAKER", "(nil)", 1);
    setenv("ZYNMODEL", "m123456789012345678", 1);
    setenv("ZYNSOFTVER", "2", 1);
    // In the second case the stored SoftVer 1 differs from the device's 2. VerXLM=7 goes back to 0
    // in its old place, the missing versions are added, and NeedReset=1 follows them. ScanEnable=0
    // is the user's setting and stays, and SoftVer itself stays 1.
    const struct {
        std::string text;
        std::vector<std::string> some;
    } cases[] = {
        // No "SoftVer": the device is written, and nothing is to reset.
        {"",
         {"default/Maker=", "default/Model=m12345678901234", "default/SubModel=0", "default/SoftVer=2",
          "default/ScanEnable=1"}},
        // Another software: "NeedReset" after the versions; the device keys stay.
        {"SoftVer=1\r\nScanEnable=0\r\nVerXLM=7\r\n",
         {"default/SoftVer=1", "default/ScanEnable=0", "default/VerXLM=0", "default/UpdateURL=" + std::string(),
          "default/VerZYN=2", "default/VerENG=1", "default/VerSDB=0", "default/NeedReset=1",
          "default/IdDomain=00000001:0FFFFFFF"}},
    };
    for (const auto& c : cases) {
        ASSERT_NE(load(c.text), 0u);
        ASSERT_EQ(ZynConfig_EnsureDefaults(config_), 0);
        std::vector<std::string> got = entries();
        for (std::string& e : got) {
            if (e.rfind("default/UpdateURL=", 0) == 0)
                e = "default/UpdateURL=";
        }
        // Only the first entries are compared. The minimum keeps resize from padding a list that
        // is too short with empty strings.
        got.resize(std::min(got.size(), c.some.size()));
        const std::vector<std::string>& head = got;
        EXPECT_EQ(head, c.some) << c.text;
        EXPECT_EQ(get("default", "NeedReset"), c.text.empty() ? "<none>" : "1") << c.text;
    }
    // config_ still holds the second case, whose text had a SoftVer but no Maker.
    EXPECT_EQ(get("default", "Maker"), "<none>") << "an existing SoftVer leaves the device keys alone";
}

TEST_F(ZynConfigTest, SetDeviceReplacesOnlyWhatDiffers)
{
    ASSERT_NE(load("Model=old\r\nMaker=qel\r\n"), 0u);
    ZynDevice device;
    ZynDevice_Read(&device);
    ASSERT_EQ(ZynConfig_SetDevice(config_, &device, true), 0);
    // Model is changed in place and so stays ahead of Maker; the two missing keys are added at the
    // end. No save is called here, so the file text below shows that SetDevice wrote it.
    EXPECT_EQ(entries(), (std::vector<std::string>{"default/Model=win32", "default/Maker=qel", "default/SubModel=0",
                                                   "default/SoftVer=0"}));
    EXPECT_EQ(fileText(), "[default]\r\nModel=win32\r\nMaker=qel\r\nSubModel=0\r\nSoftVer=0\r\n");
}

TEST_F(ZynConfigTest, TheSwitchesTurnOffTheirScanTypes)
{
    // Scan types 1 and 2 follow ScanEnable, type 8 follows SmsScanEnable. A missing key means on,
    // "00" is off just like "0", and "2" is on. Only the "default" section counts.
    const struct {
        std::string text;
        bool content;
        bool sms;
    } cases[] = {
        {"", true, true},
        {"ScanEnable=0\r\n", false, true},
        {"SmsScanEnable=0\r\n", true, false},
        {"ScanEnable=00\r\nSmsScanEnable=2\r\n", false, true},
        {"[other]\r\nScanEnable=0\r\n", true, true},
    };
    for (const auto& c : cases) {
        ASSERT_NE(load(c.text), 0u);
        EXPECT_EQ(ZynConfig_ScanEnabled(config_, 1), c.content) << c.text;
        EXPECT_EQ(ZynConfig_ScanEnabled(config_, 2), c.content) << c.text;
        EXPECT_EQ(ZynConfig_ScanEnabled(config_, 8), c.sms) << c.text;
    }
}

TEST_F(ZynConfigTest, AFreedConfigurationGivesThePoolBack)
{
    const uint32_t before = zyn::test::Get32(ZynGlobals().pool + kZynPoolFreeBytesOffset);
    ASSERT_NE(load("[a]\r\nk=v\r\n[b]\r\nx=y\r\n"), 0u);
    // Replacing "v" with a longer value must also give back the old string, or the count below
    // would come out lower.
    ASSERT_EQ(ZynConfig_Set(config_, "a", "k", "longer value"), 0);
    ZynConfig_Free(config_);
    // The handle is already freed; load() and TearDown would otherwise free it a second time.
    config_ = 0;
    EXPECT_EQ(zyn::test::Get32(ZynGlobals().pool + kZynPoolFreeBytesOffset), before);
    EXPECT_EQ(load("[a]\r\nbroken\r\n"), 0u);
    EXPECT_EQ(zyn::test::Get32(ZynGlobals().pool + kZynPoolFreeBytesOffset), before) << "a failed load too";
}

TEST_F(ZynConfigTest, ALoadShortOfPoolMemoryFailsAndLeavesNothing)
{
    const std::string text = "[a]\r\nk=v\r\nk=w\r\n[b]\r\nx=y\r\n";
    writeFile("zyn.cfg", StoreFile(Text(text)));
    const uint32_t all = zyn::test::Get32(ZynGlobals().pool + kZynPoolFreeBytesOffset);
    for (uint32_t room = 0; room < 4096; room += 4) {
        // The blocker takes its size plus 8 bytes from the free count, so exactly `room` bytes
        // remain. Growing the room by 4 makes the load run out at successively later allocations
        // until it fits.
        const ZynHandle blocker = ZynPoolAlloc(all - room - 8);
        ASSERT_NE(blocker, 0u);
        config_ = ZynConfig_Load(ref_);
        if (config_ != 0) {
            EXPECT_EQ(entries(), (std::vector<std::string>{"a/k=w", "b/x=y"}));
            ZynPoolFree(blocker);
            return;
        }
        EXPECT_EQ(ZynGetError(), kZynErrorNoMemory) << room;
        // Checked while the blocker is still held: a failed load must have returned every piece it
        // had already built.
        EXPECT_EQ(zyn::test::Get32(ZynGlobals().pool + kZynPoolFreeBytesOffset), room) << room;
        ZynPoolFree(blocker);
    }
    FAIL() << "never loaded";
}

TEST_F(ZynConfigTest, ASetShortOfPoolMemoryChangesNothing)
{
    ASSERT_NE(load("[s]\r\nk=v\r\n"), 0u);
    const uint32_t all = zyn::test::Get32(ZynGlobals().pool + kZynPoolFreeBytesOffset);
    for (uint32_t room = 0; room < 1024; room += 4) {
        const ZynHandle blocker = ZynPoolAlloc(all - room - 8);
        ASSERT_NE(blocker, 0u);
        const int set = ZynConfig_Set(config_, "t", "new", "value");
        // Read before the blocker is freed, because it must equal `room` exactly. The new key also
        // needs a new section "t", so a failure halfway has to undo the section too.
        const uint32_t left = zyn::test::Get32(ZynGlobals().pool + kZynPoolFreeBytesOffset);
        ZynPoolFree(blocker);
        if (set == 0) {
            EXPECT_EQ(entries(), (std::vector<std::string>{"s/k=v", "t/new=value"}));
            return;
        }
        EXPECT_EQ(set, -1);
        EXPECT_EQ(ZynGetError(), kZynErrorNoMemory) << room;
        EXPECT_EQ(left, room) << room;
        // A section "t" left behind and marked as a change would appear in the file as a "[t]"
        // line.
        ASSERT_EQ(ZynConfig_Save(config_), 0);
        EXPECT_EQ(fileText(), "[s]\r\nk=v\r\n") << "nothing changed, nothing to write: " << room;
    }
    FAIL() << "never set";
}

TEST_F(ZynConfigTest, ASectionHeaderAloneKeepsItsPlace)
{
    ASSERT_NE(load("[a]\r\n[b]\r\nk=v\r\n[a]\r\n[c]\r\n"), 0u);
    // A save writes only after a change, so one value is altered to get the text. The second "[a]"
    // joins the first, and "[a]" and "[c]" are written although they have no keys.
    ASSERT_EQ(ZynConfig_Set(config_, "b", "k", "w"), 0);
    ASSERT_EQ(ZynConfig_Save(config_), 0);
    EXPECT_EQ(fileText(), "[a]\r\n[b]\r\nk=w\r\n[c]\r\n");
}

TEST_F(ZynConfigTest, TheDeviceComesFromTheEnvironment)
{
    ZynDevice device;
    ZynDevice_Read(&device);
    EXPECT_STREQ(device.maker, "qel");
    EXPECT_STREQ(device.model, "win32");
    EXPECT_STREQ(device.subModel, "0");
    EXPECT_STREQ(device.softVer, "0");
    setenv("ZYNMAKER", "makerNAME", 1);
    // "(nil)" counts as an empty text. A variable that is set but empty also stays empty; the
    // fallback is used only when the variable is not set.
    setenv("ZYNMODEL", "(nil)", 1);
    setenv("ZYNSUBMODEL", "s234567890123456", 1);
    setenv("ZYNSOFTVER", "", 1);
    ZynDevice_Read(&device);
    EXPECT_STREQ(device.maker, "makerNA") << "7 characters";
    EXPECT_STREQ(device.model, "");
    EXPECT_STREQ(device.subModel, "s23456789012345") << "15 characters";
    EXPECT_STREQ(device.softVer, "");
}

}  // namespace
