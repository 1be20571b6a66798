// The library as a server: registration, creation by class id, unloading, version information.
#include "common/version_info.h"
#include "common/version_record.h"
#include "control/tests/control_fixture.h"
#include "platform/com/class_registry.h"
#include "platform/com/server.h"
#include "platform/sys/library.h"
#include "platform/sys/path.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

namespace sk3atx {
namespace {

// Gives each test a class registry file of its own, named after the process id, so test processes
// running side by side do not see each other's registrations.
class Server : public testing::Test {
protected:
    void SetUp() override
    {
        file_ = std::filesystem::path(test::kFolder) / ("classes_" + std::to_string(::getpid()) + ".reg");
        // A file left by an earlier process with the same id would make the class look registered
        // from the start.
        std::filesystem::remove(file_);
        plat::SetClassRegistryPath(file_.string());
        // A path that cannot be converted becomes empty and stops the test here, instead of
        // failing later in comparisons that are harder to read.
        systemPath_ = plat::SystemPathFromNative(SK3ATX_TEST_CONTROL_LIBRARY).value_or("");
        ASSERT_FALSE(systemPath_.empty());
    }
    void TearDown() override
    {
        plat::SetClassRegistryPath({});
        std::filesystem::remove(file_);
    }
    static std::string ClassKey() { return std::string("CLSID\\") + kSk3ClassIdText; }

    std::filesystem::path file_;
    std::string systemPath_;
};

TEST_F(Server, RegistrationWritesTheScriptAndUnregistrationRemovesIt)
{
    ASSERT_EQ(plat::RegisterServer(SK3ATX_TEST_CONTROL_LIBRARY), plat::S_OK);
    const plat::RegistryTree once = plat::ClassRegistryRead();
    // COM finds the server through the default value of InprocServer32, so it must be the system
    // path of the very library that was registered.
    EXPECT_EQ(once.value(ClassKey() + "\\InprocServer32", ""), systemPath_);
    EXPECT_EQ(once.value(ClassKey() + "\\InprocServer32", "ThreadingModel"), "Apartment");
    EXPECT_TRUE(once.keyExists(ClassKey() + "\\Control"));
    EXPECT_TRUE(once.keyExists(ClassKey() + "\\Programmable"));
    EXPECT_EQ(once.value(ClassKey() + "\\MiscStatus\\1", ""), "131473");
    EXPECT_EQ(once.value(ClassKey() + "\\ToolboxBitmap32", ""), systemPath_ + ", 102");
    EXPECT_EQ(once.value(ClassKey() + "\\TypeLib", ""), "{F3EF64ED-61BB-43cd-813A-B5E4081FA926}");
    EXPECT_EQ(once.value("SK3ATX.SK3ATXCtrl_NXHTML\\CurVer", ""), "SK3ATX.SK3ATXCtrl_NXHTML.1");
    EXPECT_EQ(once.value("SK3ATX.SK3ATXCtrl_NXHTML.1\\CLSID", ""), kSk3ClassIdText);
    EXPECT_TRUE(once.keyExists(std::string("TypeLib\\") + kSk3TypeLibraryIdText + "\\1.0\\0\\win32"));

    ASSERT_EQ(plat::RegisterServer(SK3ATX_TEST_CONTROL_LIBRARY), plat::S_OK);
    // Comparing the whole serialized tree also catches a second registration that adds keys or
    // alters values the checks above do not read.
    EXPECT_EQ(plat::ClassRegistryRead().serialize(), once.serialize()) << "registering twice leaves one copy";

    ASSERT_EQ(plat::UnregisterServer(SK3ATX_TEST_CONTROL_LIBRARY), plat::S_OK);
    const plat::RegistryTree gone = plat::ClassRegistryRead();
    EXPECT_FALSE(gone.keyExists(ClassKey()));
    EXPECT_FALSE(gone.keyExists("SK3ATX.SK3ATXCtrl_NXHTML"));
    // Other classes register below the same root, so unregistering may take away only the server's
    // own keys.
    EXPECT_TRUE(gone.keyExists("CLSID")) << "never removed";
}

TEST_F(Server, CreationByClassIdAndUnloading)
{
    void* out = nullptr;
    // The registry file is still empty, so the class id leads nowhere until the registration
    // below.
    EXPECT_EQ(plat::CreateInstance(kClassId, plat::IID_IDispatch, &out), plat::REGDB_E_CLASSNOTREG);
    ASSERT_EQ(plat::RegisterServer(SK3ATX_TEST_CONTROL_LIBRARY), plat::S_OK);

    // Declared before the control, so it is destroyed after it, and the library's code is still
    // mapped when the control is released. It also gives the test direct access to the two server
    // entry points.
    plat::Library lib;
    ASSERT_TRUE(lib.load(SK3ATX_TEST_CONTROL_LIBRARY));
    auto canUnload = lib.function<plat::ServerCanUnloadNow>(plat::kServerCanUnloadNow);
    auto getClassObject = lib.function<plat::ServerGetClassObject>(plat::kServerGetClassObject);
    ASSERT_TRUE(canUnload && getClassObject);
    // An interface id stands in for a class id the server does not offer. The refused request must
    // not count as a use, so the library can still be unloaded afterwards.
    EXPECT_EQ(getClassObject(&plat::IID_IDispatch, &plat::IID_IClassFactory, &out), plat::CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(canUnload(), plat::S_OK);

    plat::ComPtr<plat::IDispatch> control;
    ASSERT_EQ(plat::CreateInstance(kClassId, kInterfaceId, control.putVoid()), plat::S_OK);
    ASSERT_TRUE(control);
    EXPECT_EQ(canUnload(), plat::S_FALSE) << "a control is alive";
    auto points = control.as<plat::IConnectionPointContainer>(plat::IID_IConnectionPointContainer);
    EXPECT_TRUE(points);
    // This is a second reference to the same control. If it were kept, control.reset() below would
    // not destroy the control and the final canUnload would still answer S_FALSE.
    points.reset();

    // The delivered library carries no version record: the registered path,
    // four zeros and no product name.
    plat::Variant v[6];
    // The six results come back through references to the variants: path, product name, then the
    // four parts of the version.
    EXPECT_EQ(test::Call(control.get(), "GetActiveXVersionInfo",
                         {plat::VariantRef(&v[0]), plat::VariantRef(&v[1]), plat::VariantRef(&v[2]),
                          plat::VariantRef(&v[3]), plat::VariantRef(&v[4]), plat::VariantRef(&v[5])}),
              SK3ATX_S_OK);
    EXPECT_EQ(plat::BstrToAnsi(v[0].bstrVal), systemPath_);
    // A missing product name is still a string variant, of length zero, so a caller can read it
    // without first checking for an empty variant.
    EXPECT_EQ(v[1].vt, plat::VT_BSTR);
    EXPECT_EQ(plat::BstrLen(v[1].bstrVal), 0u);
    for (int i = 2; i < 6; ++i) {
        EXPECT_EQ(v[i].vt, plat::VT_I4);
        EXPECT_EQ(v[i].lVal, 0);
    }
    // Strings returned through out parameters belong to the caller, who has to free them.
    for (auto& x : v)
        plat::VariantClear(x);

    control.reset();
    EXPECT_EQ(canUnload(), plat::S_OK);
}

TEST_F(Server, TheServerLookupNeedsTheControlKeyAndAnExistingFile)
{
    std::string path;
    // The id is formatted in lower case while the registry key comes from kSk3ClassIdText, so the
    // lookups below also test that case is ignored.
    const std::string lower = FormatClassIdText(kClassId);
    EXPECT_EQ(lower, "{f4583e03-0540-4022-84b3-df1282f7f6c9}");
    // From here each step changes one condition: first a server path without the Control key, then
    // the key added, then a path to a file that does not exist. Only the middle state finds the
    // server.
    ASSERT_TRUE(plat::ClassRegistryUpdate([&](plat::RegistryTree& t) {
        return t.setValue(ClassKey() + "\\InprocServer32", "", systemPath_);
    }));
    EXPECT_FALSE(FindInprocServerPath(lower, path)) << "no Control subkey";
    ASSERT_TRUE(plat::ClassRegistryUpdate([&](plat::RegistryTree& t) { return t.createKey(ClassKey() + "\\Control"); }));
    ASSERT_TRUE(FindInprocServerPath(lower, path)) << "the upper-case key matches";
    EXPECT_EQ(path, systemPath_);
    ASSERT_TRUE(plat::ClassRegistryUpdate([&](plat::RegistryTree& t) {
        return t.setValue(ClassKey() + "\\InprocServer32", "", "C:\\no\\such\\file.so");
    }));
    EXPECT_FALSE(FindInprocServerPath(lower, path));
}

TEST(VersionInfo, ReadsTheRecordOfALibraryFile)
{
    const std::string kernel = plat::SystemPathFromNative(std::string(test::kFolder) + "/fake_kernel_172.so").value();
    const CSK3FileVersionInfo info(kernel.c_str());
    EXPECT_EQ(info.GetFileVersionText(), "1.2.3.4");
    EXPECT_EQ(info.GetFileVersionShortText(), "1.2");
    EXPECT_EQ(info.GetFileVersionPart(3), 3);
    EXPECT_EQ(info.GetProductVersionText(), "1.2.0.0");
    EXPECT_EQ(info.GetProductName(), "Fake kernel");
    EXPECT_EQ(info.GetCompanyName(), "QarTalvex");
    // The test kernel's record has no Comments string, and a missing string reads as empty.
    EXPECT_EQ(info.GetComments(), "");

    const CSK3FileVersionInfo none(plat::SystemPathFromNative(SK3ATX_TEST_CONTROL_LIBRARY).value().c_str());
    // A library without a record reads the same as a missing file below, so this text cannot tell
    // the two apart.
    EXPECT_EQ(none.GetFileVersionText(), "0.0.0.0");
    EXPECT_EQ(none.GetProductName(), "");
    const CSK3FileVersionInfo missing("C:\\no\\such\\file.so");
    EXPECT_EQ(missing.GetFileVersionText(), "0.0.0.0");
}

TEST(VersionInfo, QueriesOfARecordWithoutTranslation)
{
    static constexpr TNxVersionString strings[] = {{"ProductName", "x"}, {"Comments", "\x01hidden"}};
    static constexpr TNxVersionDescription d = {{5, 6, 7, 8}, {0, 0, 0, 0}, false, 0, 0, strings, 2};
    // The record is built at compile time, so a malformed one stops the build at the static_assert
    // instead of failing a test.
    constexpr TNxVersionRecord r = NxMakeVersionRecord(d);
    static_assert(NxVersionRecordValid(r));
    const void* value = nullptr;
    uint32_t length = 0;
    ASSERT_TRUE(NxVerQueryValue(r.bytes, sizeof r.bytes, "\\", &value, &length));
    // The root query gives the VS_FIXEDFILEINFO block, thirteen 32-bit fields or 52 bytes.
    EXPECT_EQ(length, 52u);
    EXPECT_FALSE(NxVerQueryValue(r.bytes, sizeof r.bytes, "\\VarFileInfo\\Translation", &value, &length));
    // The strings were supplied, but without a translation they cannot be reached, not even under
    // a table name of zeros.
    EXPECT_FALSE(NxVerQueryValue(r.bytes, sizeof r.bytes, "\\StringFileInfo\\00000000\\ProductName", &value, &length));

    static constexpr TNxVersionDescription t = {{1, 0, 0, 0}, {0, 0, 0, 0}, true, 0x0411, 932, strings, 2};
    constexpr TNxVersionRecord rt = NxMakeVersionRecord(t);
    // The table name is the language and the code page as four hex digits each: 0x0411, then 932,
    // which is 03A4. The key is written in lower case to show that case does not matter.
    ASSERT_TRUE(NxVerQueryValue(rt.bytes, sizeof rt.bytes, "\\StringFileInfo\\041103A4\\productname", &value, &length));
    EXPECT_STREQ(static_cast<const char*>(value), "x");
    // The length counts the closing NUL, so "x" gives 2.
    EXPECT_EQ(length, 2u);
    // Another language gets no fallback to the one table that exists.
    EXPECT_FALSE(NxVerQueryValue(rt.bytes, sizeof rt.bytes, "\\StringFileInfo\\04090000\\ProductName", &value, &length));
    // A truncated block is refused, not read past its end.
    EXPECT_FALSE(NxVerQueryValue(rt.bytes, 80, "\\StringFileInfo\\041103A4\\Comments", &value, &length));
}

TEST(ByteBuffer, RangesAreClampedToTheSize)
{
    CSK3ByteBuffer b;
    b.SetSize(4, 0xAA);
    EXPECT_EQ(b.GetAt(3), 0xAA);
    EXPECT_EQ(b.GetAt(4), 0) << "0 beyond the end";
    // Writing past the end neither fails nor grows the buffer: the Mid result of 3 further down
    // shows the size is still 4.
    b.SetAt(9, 1);
    // In 32 bits 2 + 0xFFFFFFFF wraps to 1, so an end computed that way would lie before the start
    // and nothing would be filled.
    b.Fill(2, 0xFFFFFFFF, 0x11);  // the end overflows: clamped to the size
    EXPECT_EQ(b.GetAt(1), 0xAA);
    EXPECT_EQ(b.GetAt(3), 0x11);
    // Only one byte fits from position 3, so x is written and the rest is dropped.
    b.CopyIn(3, "xyz", 3);
    EXPECT_EQ(b.GetAt(3), 'x');
    // From position 1 three of the four bytes remain, however many are asked for. A start beyond
    // the end gives an empty buffer.
    EXPECT_EQ(b.Mid(1, 100).GetSize(), 3u);
    EXPECT_EQ(b.Mid(7, 1).GetSize(), 0u);
    b.DropLeading(3);
    EXPECT_EQ(b.GetSize(), 1u);
    b.AssignText("ab");
    EXPECT_EQ(b.GetSize(), 3u) << "with its NUL";
    // Joining keeps the inner NUL: 3 + 3 bytes, which is the literal together with its own closing
    // NUL.
    EXPECT_TRUE(b + b == CSK3ByteBuffer("ab\0ab", 6));

    std::vector<uint8_t> archive;
    b.Store(archive);
    // Four bytes for the size come before the three bytes of content.
    EXPECT_EQ(archive.size(), 7u);
    size_t pos = 0;
    CSK3ByteBuffer back;
    ASSERT_TRUE(back.Load(archive, pos));
    EXPECT_TRUE(back == b);
    archive.pop_back();
    // Reading has to begin at the stored size again. It still announces three bytes, but only two
    // are left after the pop.
    pos = 0;
    EXPECT_FALSE(back.Load(archive, pos)) << "fewer bytes than announced";
}

}  // namespace
}  // namespace sk3atx
