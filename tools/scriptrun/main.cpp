// scriptrun [--harness DIR] [--options N] FILE...
//
// Runs each script file in the engine, each in an engine of its own: first
// the harness files its front matter includes (assert.js and sta.js always,
// unless the test is "raw"), when --harness is given, then the file. A file
// passes when it runs to its end without an uncaught exception, or, when its
// front matter says "negative:", when it fails in that phase with that error.
// A file whose run takes more than 10 s of engine time fails as a time-out.
// One line per file, "PASS FILE" or "FAIL FILE: reason", then the counts.
// The exit status is 0 when every file passed, 1 when one failed, 2 for a
// command line it cannot use.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "script/tjs_engine_global.h"
#include "script/tjs_interp.h"
#include "script/tjs_math.h"
#include "script/tjs_regexp.h"
#include "script/tjs_string.h"
#include "script/tjs_strproto.h"
#include "tova/libtova/i18n/tova_charsetlib.h"
#include "tova/libtova/string/tova_fixedstring.h"
#include "tova/libtova/tank/tova_memory.h"

namespace {

constexpr int32_t kTimeOutMs = 10000;
constexpr int32_t kSliceMs = 50;

// What a test's front matter asks.
struct FrontMatter {
    std::vector<std::string> fIncludes;
    std::string fNegativePhase;  // "parse", "early", "runtime" or "resolution"; empty: none
    std::string fNegativeType;
    bool fRaw = false;
};

std::string Trim(const std::string& s)
{
    const size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos)
        return "";
    return s.substr(a, s.find_last_not_of(" \t\r") - a + 1);
}

// "[a.js, b.js]" or a following "- a.js" list.
void ReadList(const std::string& value, std::istringstream& lines, std::vector<std::string>* out)
{
    std::string v = Trim(value);
    if (!v.empty() && v.front() == '[') {
        v = v.substr(1, v.find(']') == std::string::npos ? std::string::npos : v.find(']') - 1);
        std::stringstream items(v);
        std::string item;
        while (std::getline(items, item, ','))
            if (!Trim(item).empty())
                out->push_back(Trim(item));
        return;
    }
    std::string line;
    std::streampos at = lines.tellg();
    while (std::getline(lines, line) && Trim(line).rfind("- ", 0) == 0) {
        out->push_back(Trim(Trim(line).substr(2)));
        at = lines.tellg();
    }
    lines.clear();
    lines.seekg(at);
}

FrontMatter ReadFrontMatter(const std::string& source)
{
    FrontMatter fm;
    const size_t start = source.find("/*---");
    const size_t end = start == std::string::npos ? start : source.find("---*/", start);
    if (end == std::string::npos)
        return fm;
    std::istringstream lines(source.substr(start + 5, end - start - 5));
    std::string line;
    bool in_negative = false;
    while (std::getline(lines, line)) {
        const bool indented = !line.empty() && (line[0] == ' ' || line[0] == '\t');
        const std::string t = Trim(line);
        const size_t colon = t.find(':');
        if (colon == std::string::npos)
            continue;
        const std::string key = t.substr(0, colon), value = Trim(t.substr(colon + 1));
        if (!indented)
            in_negative = key == "negative";
        if (in_negative && indented && key == "phase")
            fm.fNegativePhase = value;
        else if (in_negative && indented && key == "type")
            fm.fNegativeType = value;
        else if (!indented && key == "includes")
            ReadList(value, lines, &fm.fIncludes);
        else if (!indented && key == "flags") {
            std::vector<std::string> flags;
            ReadList(value, lines, &flags);
            for (const std::string& f : flags)
                fm.fRaw = fm.fRaw || f == "raw";
        }
    }
    return fm;
}

bool IsDirectory(const std::string& path)
{
    std::error_code error;
    return std::filesystem::is_directory(path, error);
}

// A directory opens as a stream too, and reads as an empty text, which would
// run as a script that passes.
bool ReadFile(const std::string& path, std::string* out)
{
    if (IsDirectory(path))
        return false;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream text;
    text << in.rdbuf();
    *out = text.str();
    return true;
}

uint32_t NowMs()
{
    using namespace std::chrono;
    return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// The outcome of one source.
struct Outcome {
    enum Kind { kNormal, kSyntax, kThrow, kMemory, kTimeOut } fKind = kNormal;
    std::string fName;     // of the thrown error, or "SyntaxError"
    std::string fMessage;  // its message
};

// An engine instance with a context whose global object the sources share.
class Engine {
public:
    explicit Engine(uint32_t options)
    {
        fContext.fCharSet = kTJSCharSet_UTF8;
        fContext.fOptions = options;
        fSetup.fContext = &fContext;
        fSetup.fClass = fClass = TJSClass_New();
        fReady = fClass && Build();
    }
    ~Engine()
    {
        TJSThread_ClearResults(&fSetup);
        TJSClass_Delete(fClass);
    }
    bool Ready() const { return fReady; }

    Outcome Run(const std::string& source, uint32_t* used_ms)
    {
        Outcome out;
        TJSThread* thr = TJSThread_New(fClass, &fContext);
        if (!thr || !TJSThread_Start(thr)) {
            out.fKind = Outcome::kMemory;
            TJSThread_Finalize(thr);
            return out;
        }
        const TJSObject fobj = TJSFunction_Compile(thr, TOVA_JSGC_GEN_TEMPORARY, 0, source.data(),
                                                   int32_t(source.size()), 1, JS_CODETYPE_GLOBAL);
        if (!fobj) {
            out.fKind = TJSThread_HasMemoryError(thr) ? Outcome::kMemory : Outcome::kSyntax;
            out.fName = "SyntaxError";
            out.fMessage = Text(thr->fErrorMessage);
            if (thr->fErrorLine > 0)
                out.fMessage += " (line " + std::to_string(thr->fErrorLine) + ")";
            TJSThread_Finalize(thr);
            return out;
        }
        const bool invoked = TJSThread_CallFunction(thr, 0, fobj);
        TJSObject_AddGCLock(fClass, fobj, -1);
        int32_t r = invoked || TJSThread_IsActive(thr) ? kTJSSlice_WouldBlock : 0;
        while (r == kTJSSlice_WouldBlock || r == kTJSSlice_IOSleep) {
            if (*used_ms > uint32_t(kTimeOutMs)) {
                out.fKind = Outcome::kTimeOut;
                TJSThread_Finalize(thr);
                return out;
            }
            const uint32_t before = NowMs();
            r = TJSThread_RunSlice(thr, kSliceMs);
            *used_ms += NowMs() - before;
        }
        if (r == kTJSSlice_NoMemory || TJSThread_HasMemoryError(thr)) {
            out.fKind = Outcome::kMemory;
        } else if (thr->fCType == JS_C_THROW) {
            out.fKind = Outcome::kThrow;
            TJSValue v;
            TJSThread_CompletionValue(thr, &v);
            Describe(v, &out);
        }
        TJSThread_Finalize(thr);
        return out;
    }

private:
    // The engine's own global object, with every built-in.
    bool Build() { return TJSGlobal_Create(&fContext, &fSetup) != 0; }

    static std::string Text(TJSString s)
    {
        if (!s)
            return "";
        std::string text(TJSList_Lock(s), size_t(TJSList_Length(s)));
        TJSString_Unlock(s);
        return text;
    }

    std::string Member(TJSObject obj, const char* name, TJSValue* raw = nullptr)
    {
        TJSValue v;
        TJSObject_GetCS(&fSetup, obj, name, &v);
        std::string text = v.fKind == JS_PRM_STRING ? Text(TJSString(v.fWord1)) : "";
        if (raw)
            *raw = v;
        else
            TJSValue_Release(&v);
        return text;
    }

    // The thrown value's error name (its "name", else its constructor's
    // name) and message.
    void Describe(const TJSValue& v, Outcome* out)
    {
        if (v.fKind != JS_PRM_OBJECT) {
            const TJSString s = TJSValue_ToString(&v);
            out->fMessage = Text(s);
            if (s)
                TJSString_Release(s, -1);
            return;
        }
        const TJSObject obj = TJSObject(v.fWord1);
        out->fName = Member(obj, "name");
        out->fMessage = Member(obj, "message");
        TJSValue constructor;
        Member(obj, "constructor", &constructor);
        if (out->fName.empty() && constructor.fKind == JS_PRM_OBJECT &&
            TJSFunction_CodeTypeOf(fClass, TJSObject(constructor.fWord1)) != JS_CODETYPE_NATIVE) {
            const TJSFunction* code = TJSFunction_Code(fClass, TJSObject(constructor.fWord1));
            if (code && code->fName) {
                char name[128];
                const int32_t n = TJSCore_FixedCopy(code->fName, name, sizeof name);
                out->fName.assign(name, size_t(n < int32_t(sizeof name) ? n : int32_t(sizeof name)));
            }
        }
        TJSValue_Release(&constructor);
    }

    TJSContext fContext{};
    TJSThread fSetup{};
    TJSClass* fClass = nullptr;
    bool fReady = false;
};

std::string Describe(const Outcome& o)
{
    switch (o.fKind) {
    case Outcome::kSyntax: return "SyntaxError: " + o.fMessage;
    case Outcome::kThrow:
        return "uncaught " + (o.fName.empty() ? std::string("exception") : o.fName) +
               (o.fMessage.empty() ? "" : ": " + o.fMessage);
    case Outcome::kMemory:
        return "stopped with the memory error (memory ran out, a loop passed a million times, or calls nested "
               "more than 1024 deep)";
    case Outcome::kTimeOut: return "time-out: more than 10 s of engine time";
    default: return "ran to its end";
    }
}

// The tank and the core's strings and character sets, started for each file.
alignas(1024) uint8_t gArea[32 * 1024 * 1024];

bool StartCore()
{
    if (!tova_std_memory_initialize(gArea, int32_t(sizeof gArea)))
        return false;
    FixedString_Initialize();
    if (!CharSetLib_Initialize()) {
        FixedString_Finalize();
        tova_std_memory_finalize();
        return false;
    }
    return true;
}

void StopCore()
{
    CharSetLib_Finalize();
    FixedString_Finalize();
    tova_std_memory_finalize();
}

// "" when the file passes, else the reason.
std::string RunFile(const std::string& path, const std::string& harness, uint32_t options)
{
    std::string source;
    if (!ReadFile(path, &source))
        return IsDirectory(path) ? "a directory, not a script file" : "cannot read the file";
    const FrontMatter fm = ReadFrontMatter(source);
    std::vector<std::string> prelude;
    if (!harness.empty() && !fm.fRaw) {
        prelude = {"assert.js", "sta.js"};
        for (const std::string& inc : fm.fIncludes)
            if (inc != "assert.js" && inc != "sta.js")
                prelude.push_back(inc);
    }
    if (!StartCore())
        return "the engine's memory could not be set up";
    std::string reason;
    {
        Engine engine(options);
        uint32_t used = 0;
        if (!engine.Ready())
            reason = "the engine could not be set up";
        for (size_t i = 0; reason.empty() && i < prelude.size(); ++i) {
            std::string text;
            if (!ReadFile(harness + "/" + prelude[i], &text)) {
                reason = "cannot read the harness file " + prelude[i];
                break;
            }
            const Outcome o = engine.Run(text, &used);
            if (o.fKind != Outcome::kNormal)
                reason = "harness file " + prelude[i] + ": " + Describe(o);
        }
        if (reason.empty()) {
            const Outcome o = engine.Run(source, &used);
            const bool negative = !fm.fNegativePhase.empty();
            const bool parse_phase = fm.fNegativePhase == "parse" || fm.fNegativePhase == "early";
            if (!negative) {
                if (o.fKind != Outcome::kNormal)
                    reason = Describe(o);
            } else if (o.fKind == Outcome::kNormal) {
                reason = "expected " + fm.fNegativeType + " (" + fm.fNegativePhase + "), " + Describe(o);
            } else if ((o.fKind == Outcome::kSyntax) != parse_phase || o.fKind == Outcome::kMemory ||
                       o.fKind == Outcome::kTimeOut || o.fName != fm.fNegativeType) {
                reason = "expected " + fm.fNegativeType + " (" + fm.fNegativePhase + "), " + Describe(o);
            }
        }
    }
    StopCore();
    return reason;
}

int Usage()
{
    fprintf(stderr, "usage: scriptrun [--harness DIR] [--options N] FILE...\n"
                    "  runs each script file and prints PASS or FAIL for it, then the counts\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string harness;
    uint32_t options = 0;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--harness" && i + 1 < argc) {
            harness = argv[++i];
        } else if (arg == "--options" && i + 1 < argc) {
            char* end = nullptr;
            options = uint32_t(strtoul(argv[++i], &end, 0));
            if (!end || *end) {
                fprintf(stderr, "scriptrun: --options takes a number, not \"%s\"\n", argv[i]);
                return Usage();
            }
        } else if (arg.rfind("--", 0) == 0) {
            fprintf(stderr, "scriptrun: unknown option %s\n", arg.c_str());
            return Usage();
        } else {
            files.push_back(arg);
        }
    }
    if (files.empty())
        return Usage();
    int passed = 0, failed = 0;
    for (const std::string& file : files) {
        const std::string reason = RunFile(file, harness, options);
        if (reason.empty()) {
            printf("PASS %s\n", file.c_str());
            ++passed;
        } else {
            printf("FAIL %s: %s\n", file.c_str(), reason.c_str());
            ++failed;
        }
        fflush(stdout);
    }
    printf("%d passed, %d failed\n", passed, failed);
    return failed ? 1 : 0;
}
