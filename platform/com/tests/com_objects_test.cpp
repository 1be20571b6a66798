// Dispatch calls, connection points and the class registry.
#include "platform/com/class_registry.h"
#include "platform/com/connection.h"
#include "platform/com/dispatch.h"
#include "platform/com/server.h"
#include "platform/sys/debug.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace plat {
namespace {

// A dispatch object that records the calls it gets.
class Recorder final : public EventSinkBase {
public:
    Recorder() : EventSinkBase(IID_IUnknown) {}

    struct Call {
        DispId id;
        uint16_t flags;
        std::vector<Variant> args;  // as passed: reversed
        uint32_t named;
    };

    HResult GetIDOfName(const char16_t*, DispId* id) override
    {
        *id = DISPID_UNKNOWN;
        return DISP_E_UNKNOWNNAME;
    }
    HResult Invoke(DispId id, const Guid&, uint32_t, uint16_t flags, DispParams* params, Variant* result,
                   uint32_t*) override
    {
        Call c{id, flags, {}, params->namedArgCount};
        for (uint32_t i = 0; i < params->argCount; ++i)
            c.args.push_back(params->args[i]);
        calls.push_back(c);
        if (result)
            *result = VariantLong(answer);
        return S_OK;
    }

    std::vector<Call> calls;
    int32_t answer = 0;
};

TEST(Dispatch, ArgumentsArePassedInReverseOrder)
{
    auto* target = new Recorder;
    target->answer = 42;
    {
        DispatchArgs args{VariantLong(1), VariantText(u"two"), VariantLong(3)};
        EXPECT_EQ(args[1].vt, VT_BSTR);
        Variant result;
        ASSERT_EQ(args.invokeMethod(target, 7, &result), S_OK);
        EXPECT_EQ(result.vt, VT_I4);
        EXPECT_EQ(result.lVal, 42);
        ASSERT_EQ(target->calls.size(), 1u);
        const auto& c = target->calls[0];
        EXPECT_EQ(c.id, 7);
        EXPECT_EQ(c.flags, DISPATCH_METHOD);
        ASSERT_EQ(c.args.size(), 3u);
        EXPECT_EQ(c.args[0].lVal, 3) << "the last parameter comes first";
        EXPECT_EQ(BstrView(c.args[1].bstrVal), u"two");
        EXPECT_EQ(c.args[2].lVal, 1);
    }
    {
        DispatchArgs put{VariantLong(9)};
        ASSERT_EQ(put.invokePut(target, 25), S_OK);
        EXPECT_EQ(target->calls.back().flags, DISPATCH_PROPERTYPUT);
        EXPECT_EQ(target->calls.back().named, 1u);
    }
    target->Release();
}

// A connection point asks its sink for the events interface: the sink must
// hand itself out under that one, IUnknown and IDispatch, and no other.
TEST(EventSink, AnswersItsEventsInterfaceAndNoOther)
{
    constexpr Guid kEvents = MakeGuid("{D0FB52AC-D7F8-47C8-9FE8-686B2658CC6F}");
    constexpr Guid kOther = MakeGuid("{3F632E53-8BC5-490B-B5BE-25CE319A8A17}");
    auto* sink = new Recorder;
    sink->listenOn(kEvents);
    // What the sink hands out for `iid` (nullptr for nothing), the reference
    // it took given back.
    const auto handedOut = [sink](const Guid& iid) -> void* {
        void* out = reinterpret_cast<void*>(1);
        const HResult hr = sink->QueryInterface(iid, &out);
        EXPECT_EQ(hr, out ? S_OK : E_NOINTERFACE);
        EXPECT_EQ(sink->references(), out ? 2u : 1u);
        if (out)
            sink->Release();
        return out;
    };
    void* const self = static_cast<IDispatch*>(sink);
    EXPECT_EQ(handedOut(IID_IUnknown), self);
    EXPECT_EQ(handedOut(IID_IDispatch), self);
    EXPECT_EQ(handedOut(kEvents), self);
    EXPECT_EQ(handedOut(kOther), nullptr);
    EXPECT_EQ(handedOut(IID_IConnectionPointContainer), nullptr);
    DispId id = 7;
    EXPECT_EQ(sink->GetIDOfName(u"Anything", &id), DISP_E_UNKNOWNNAME);
    sink->Release();
}

class Owner final : public IUnknown {
public:
    HResult QueryInterface(const Guid&, void** out) override
    {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    uint32_t AddRef() override { return refs.add(); }
    uint32_t Release() override { return refs.drop(); }
    RefCount refs;
};

TEST(ConnectionPoint, AdviseFillsEmptyEntriesAndUnadviseLeavesThem)
{
    constexpr Guid kEvents = MakeGuid("{D0FB52AC-D7F8-47C8-9FE8-686B2658CC6F}");
    Owner owner;
    ConnectionPoint point(owner, kEvents);
    auto* a = new Recorder;
    auto* b = new Recorder;
    b->listenOn(kEvents);
    uint32_t ca = 0, cb = 0, cc = 0;
    ASSERT_EQ(point.Advise(a, &ca), S_OK);
    ASSERT_EQ(point.Advise(b, &cb), S_OK);
    EXPECT_NE(ca, 0u);
    EXPECT_NE(ca, cb);
    EXPECT_EQ(a->references(), 2u) << "the list holds a reference";
    ASSERT_EQ(point.size(), 2u);
    EXPECT_EQ(point.sinkAt(1).get(), b);

    ASSERT_EQ(point.Unadvise(ca), S_OK);
    EXPECT_EQ(point.Unadvise(ca), CONNECT_E_NOCONNECTION);
    EXPECT_EQ(point.Unadvise(0), CONNECT_E_NOCONNECTION);
    EXPECT_EQ(a->references(), 1u);
    EXPECT_EQ(point.size(), 2u) << "the entry stays, empty";
    EXPECT_FALSE(point.sinkAt(0));
    EXPECT_EQ(point.sinkAt(1).get(), b);

    ASSERT_EQ(point.Advise(a, &cc), S_OK);
    EXPECT_EQ(cc, ca) << "an empty entry is used again";
    EXPECT_EQ(point.sinkAt(0).get(), a);

    Guid iid;
    ASSERT_EQ(point.GetConnectionInterface(&iid), S_OK);
    EXPECT_EQ(iid, kEvents);

    Owner notADispatch;
    uint32_t cookie = 5;
    EXPECT_EQ(point.Advise(&notADispatch, &cookie), CONNECT_E_CANNOTCONNECT);
    EXPECT_EQ(cookie, 0u);
    point.clear();
    a->Release();
    b->Release();
}

TEST(RegistryTree, KeysAndValuesIgnoreCaseAndSurviveTheFileForm)
{
    RegistryTree t;
    ASSERT_TRUE(t.setValue("CLSID\\{F4583E03-0540-4022-84B3-DF1282F7F6C9}\\InprocServer32", "", "/lib/a b\\\"c\".so"));
    ASSERT_TRUE(t.setValue("CLSID\\{F4583E03-0540-4022-84B3-DF1282F7F6C9}\\InprocServer32", "ThreadingModel", "Apartment"));
    ASSERT_TRUE(t.createKey("CLSID\\{F4583E03-0540-4022-84B3-DF1282F7F6C9}\\Control"));
    ASSERT_TRUE(t.createKey("CLSID\\{00000000-0000-0000-0000-000000000001}"));
    EXPECT_FALSE(t.createKey(""));

    EXPECT_EQ(t.value("clsid\\{f4583e03-0540-4022-84b3-df1282f7f6c9}\\inprocserver32", "threadingmodel"), "Apartment");
    EXPECT_EQ(t.subkeys("CLSID"), (std::vector<std::string>{"{F4583E03-0540-4022-84B3-DF1282F7F6C9}",
                                                             "{00000000-0000-0000-0000-000000000001}"}));

    auto back = RegistryTree::parse(t.serialize());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->value("CLSID\\{F4583E03-0540-4022-84B3-DF1282F7F6C9}\\InprocServer32", ""), "/lib/a b\\\"c\".so");
    EXPECT_TRUE(back->keyExists("CLSID\\{F4583E03-0540-4022-84B3-DF1282F7F6C9}\\Control")) << "empty keys persist";
    EXPECT_EQ(back->serialize(), t.serialize());

    EXPECT_TRUE(t.deleteTree("Clsid\\{F4583E03-0540-4022-84B3-DF1282F7F6C9}"));
    EXPECT_FALSE(t.keyExists("CLSID\\{F4583E03-0540-4022-84B3-DF1282F7F6C9}\\Control"));
    EXPECT_TRUE(t.keyExists("CLSID"));
    EXPECT_FALSE(t.deleteTree("CLSID\\none"));

    EXPECT_FALSE(RegistryTree::parse("not a registry\n"));
    EXPECT_FALSE(RegistryTree::parse("NEXASIM CLASS REGISTRY 1\n@=\"value outside a key\"\n"));
    EXPECT_FALSE(RegistryTree::parse("NEXASIM CLASS REGISTRY 1\n[a]\n\"x\"=\"unterminated\n"));
}

// A key file may come with a downloaded skin: a key nested without end
// must neither exhaust the stack when the tree goes nor make a file that
// grows with the square of its depth when it is written back.
TEST(RegistryTree, KeysNestedBeyondTheDepthLimitAreRefused)
{
    const auto path = [](size_t depth) {
        std::string p = "k";
        for (size_t i = 1; i < depth; ++i)
            p += "\\k";
        return p;
    };
    RegistryTree t;
    EXPECT_TRUE(t.setValue(path(kRegistryKeyDepthLimit), "v", "deepest"));
    EXPECT_FALSE(t.createKey(path(kRegistryKeyDepthLimit + 1)));
    EXPECT_FALSE(t.setValue(path(kRegistryKeyDepthLimit + 1), "v", "x"));
    const auto back = RegistryTree::parse(t.serialize());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->value(path(kRegistryKeyDepthLimit), "v"), "deepest");

    const std::string header = std::string(kClassRegistryMagic) + "\n[";
    EXPECT_FALSE(RegistryTree::parse(header + path(kRegistryKeyDepthLimit + 1) + "]\n"));
    EXPECT_FALSE(RegistryTree::parse(header + path(300000) + "]\n\"v\"=\"x\"\n"));
}

// Names are found by their folded spelling, not by a walk of their
// siblings: a file of a few megabytes was read in minutes before.
TEST(RegistryTree, AFileOfManyKeysAndValuesIsReadWhole)
{
    constexpr int kCount = 300000;
    std::string text = std::string(kClassRegistryMagic) + "\n[Wide]\n";
    for (int i = 0; i < kCount; ++i)
        text += "\"V" + std::to_string(i) + "\"=\"" + std::to_string(i) + "\"\n";
    for (int i = 0; i < kCount; ++i)
        text += "[Wide\\K" + std::to_string(i) + "]\n";
    text += "\"v7\"=\"again\"\n";
    const auto tree = RegistryTree::parse(text);
    ASSERT_TRUE(tree);
    EXPECT_EQ(tree->value("wide", "v0"), "0");
    EXPECT_EQ(tree->value("WIDE", "V299999"), "299999");
    EXPECT_EQ(tree->value("Wide\\k299999", "v7"), "again");
    EXPECT_EQ(tree->value("Wide", "V300000"), std::nullopt);
    const std::vector<std::string> keys = tree->subkeys("Wide");
    ASSERT_EQ(keys.size(), size_t{kCount});
    EXPECT_EQ(keys.back(), "K299999");
}

// Removing a value or a key leaves every other one found under its name.
TEST(RegistryTree, RemovalsKeepTheOthersFound)
{
    RegistryTree t;
    for (const char* name : {"a", "B", "c"}) {
        ASSERT_TRUE(t.setValue("K", name, name));
        ASSERT_TRUE(t.createKey(std::string("K\\") + name));
    }
    EXPECT_TRUE(t.deleteValue("k", "b"));
    EXPECT_FALSE(t.deleteValue("k", "b"));
    EXPECT_EQ(t.value("K", "a"), "a");
    EXPECT_EQ(t.value("K", "C"), "c");
    EXPECT_TRUE(t.setValue("K", "b", "new"));
    EXPECT_EQ(t.value("K", "B"), "new");
    EXPECT_TRUE(t.deleteTree("K\\A"));
    EXPECT_EQ(t.subkeys("K"), (std::vector<std::string>{"B", "c"}));
    EXPECT_TRUE(t.keyExists("k\\C"));
    EXPECT_TRUE(t.createKey("K\\a"));
    EXPECT_EQ(t.subkeys("K"), (std::vector<std::string>{"B", "c", "a"}));
}

// A file that is no regular file (a device, a pipe) is no store: it reads
// as a missing one, at once, instead of until the memory gives out.
TEST(RegistryFile, WhatIsNoRegularFileReadsAsNone)
{
    EXPECT_TRUE(RegistryFileRead("/dev/zero", kClassRegistryMagic).subkeys("").empty());
}

TEST(ClassRegistry, UpdatesReachTheFileAndCreationReadsIt)
{
    const auto dir = std::filesystem::temp_directory_path() / ("plat_com_registry_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    SetClassRegistryPath((dir / "classes.reg").string());

    constexpr Guid kClass = MakeGuid("{AE0D8503-1E6F-4395-8DC8-B7BB97067267}");
    void* out = reinterpret_cast<void*>(1);
    EXPECT_EQ(CreateInstance(kClass, IID_IUnknown, &out), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(out, nullptr);

    ASSERT_TRUE(ClassRegistryUpdate([&](RegistryTree& t) {
        return t.setValue(ClassKeyPath(kClass) + "\\InprocServer32", "", (dir / "missing.so").string());
    }));
    EXPECT_EQ(ClassRegistryRead().value(ClassKeyPath(kClass) + "\\InprocServer32", ""), (dir / "missing.so").string());
    EXPECT_EQ(CreateInstance(kClass, IID_IUnknown, &out), CO_E_DLLNOTFOUND);
    EXPECT_EQ(RegisterServer((dir / "missing.so").string()), CO_E_DLLNOTFOUND);

    ASSERT_TRUE(ClassRegistryUpdate([&](RegistryTree& t) { return t.deleteTree(ClassKeyPath(kClass)); }));
    EXPECT_EQ(CreateInstance(kClass, IID_IUnknown, &out), REGDB_E_CLASSNOTREG);

    SetClassRegistryPath({});
    std::filesystem::remove_all(dir);
}

// A write the file system refuses (here: past the process's file size limit,
// as on a full disk) is logged with the file's name and leaves no copy behind.
TEST(RegistryFile, AWriteThatFailsIsLoggedAndLeavesNoHalfWrittenCopy)
{
    const auto dir = std::filesystem::temp_directory_path() / ("plat_com_full_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "settings.reg").string();
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::string logged;
        SetDebugSink([&](std::string_view text) { logged += text; });
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{1024, 1024};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const bool written = RegistryFileUpdate(path, "NEXASIM TEST 1", "nexasim.test.full", [](RegistryTree& t) {
            return t.setValue("Big", "v", std::string(64 * 1024, 'x'));
        });
        int code = written ? 1 : 0;
        if (std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()) != 0)
            code |= 2;
        if (logged.find(path) == std::string::npos)
            code |= 4;
        ::_exit(code);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: reported written, 2: a copy was left, 4: nothing logged";
    std::filesystem::remove_all(dir);
}

// An update writes over nothing the file held: lines a text editor ended
// with CR LF are the same lines, and a file that cannot be read (cut short,
// mistyped by hand) is kept beside the new one, not lost under it.
TEST(RegistryFile, AnUpdateWritesOverNothingTheFileHeld)
{
    constexpr std::string_view kMagic = "NEXASIM TEST 1";
    const auto dir = std::filesystem::temp_directory_path() / ("plat_com_keep_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "settings.reg").string();
    const auto write = [&path](const std::string& text) { std::ofstream(path, std::ios::binary) << text; };
    const auto read = [](const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    const auto update = [&] {
        return RegistryFileUpdate(path, kMagic, "nexasim.test.keep",
                                  [](RegistryTree& t) { return t.setValue("Section", "new", "1"); });
    };

    write("NEXASIM TEST 1\r\n[Section]\r\n\"own\"=\"kept\"\r\n");
    EXPECT_EQ(RegistryFileRead(path, kMagic).value("Section", "own"), "kept");
    ASSERT_TRUE(update());
    EXPECT_EQ(RegistryFileRead(path, kMagic).value("Section", "own"), "kept");
    EXPECT_EQ(RegistryFileRead(path, kMagic).value("Section", "new"), "1");
    EXPECT_FALSE(std::filesystem::exists(path + ".damaged"));

    for (const std::string damaged : {"NEXASIM TEST 1\n[Section]\n\"own\"=\"ke", "NEXASIM TEST 1\n[Section\n\"own\"=\"kept\"\n"}) {
        write(damaged);
        std::string logged;
        const DebugSink before = SetDebugSink([&logged](std::string_view text) { logged += text; });
        const bool written = update();
        (void)SetDebugSink(before);
        EXPECT_TRUE(written);
        EXPECT_EQ(read(path + ".damaged"), damaged) << "the damaged file is kept whole";
        EXPECT_EQ(RegistryFileRead(path, kMagic).value("Section", "new"), "1");
        EXPECT_NE(logged.find(path + ".damaged"), std::string::npos) << logged;
        std::filesystem::remove(path + ".damaged");
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace plat
