// A module loaded with dlopen that is the first in the process to define a
// 'one per process' symbol (binding STB_GNU_UNIQUE: inline variables, the
// statics of inline functions, many of the C++ library's internals) is marked
// by the system loader never to be unloaded: letting it go keeps it, and a
// reload runs the old code. libplat_sys.so, which every program loads at
// start, defines the C++ library's ones the modules pick up, so those bind
// to it. This test reads every loaded module's dynamic symbols and names each
// such symbol a module defines that libplat_sys.so does not.
#include <gtest/gtest.h>

#include <cxxabi.h>
#include <dlfcn.h>
#include <elf.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct UniqueSymbols {
    std::string fError;  // empty when the file was read
    std::set<std::string> fNames;
};

// The 'one per process' symbols a shared library defines, from its dynamic
// symbol table (the one the loader reads). Every offset is checked against
// the file: a file that is no 64-bit ELF library, or is cut short, is an
// error, never an empty set.
UniqueSymbols ReadUniqueSymbols(const std::string& path)
{
    UniqueSymbols result;
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto fits = [&](std::uint64_t offset, std::uint64_t size) {
        return offset <= file.size() && size <= file.size() - offset;
    };
    Elf64_Ehdr header;
    if (!fits(0, sizeof header)) {
        result.fError = "not an ELF file";
        return result;
    }
    std::memcpy(&header, file.data(), sizeof header);
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64 ||
        header.e_shentsize != sizeof(Elf64_Shdr) || !fits(header.e_shoff, std::uint64_t{header.e_shnum} * sizeof(Elf64_Shdr))) {
        result.fError = "not a 64-bit ELF file with section headers";
        return result;
    }
    const auto section = [&](std::size_t index) {
        Elf64_Shdr s;
        std::memcpy(&s, file.data() + header.e_shoff + index * sizeof s, sizeof s);
        return s;
    };
    for (std::size_t i = 0; i < header.e_shnum; ++i) {
        const Elf64_Shdr symbols = section(i);
        if (symbols.sh_type != SHT_DYNSYM)
            continue;
        if (symbols.sh_entsize != sizeof(Elf64_Sym) || !fits(symbols.sh_offset, symbols.sh_size) ||
            symbols.sh_link >= header.e_shnum) {
            result.fError = "damaged dynamic symbol table";
            return result;
        }
        const Elf64_Shdr names = section(symbols.sh_link);
        if (!fits(names.sh_offset, names.sh_size)) {
            result.fError = "damaged dynamic symbol names";
            return result;
        }
        for (std::uint64_t at = 0; at < symbols.sh_size / sizeof(Elf64_Sym); ++at) {
            Elf64_Sym symbol;
            std::memcpy(&symbol, file.data() + symbols.sh_offset + at * sizeof symbol, sizeof symbol);
            if (ELF64_ST_BIND(symbol.st_info) != STB_GNU_UNIQUE || symbol.st_shndx == SHN_UNDEF)
                continue;
            const char* first = file.data() + names.sh_offset + symbol.st_name;
            const char* end = file.data() + names.sh_offset + names.sh_size;
            const char* nul = symbol.st_name < names.sh_size ? static_cast<const char*>(std::memchr(first, 0, end - first)) : nullptr;
            if (!nul) {
                result.fError = "damaged dynamic symbol names";
                return result;
            }
            result.fNames.emplace(first, nul);
        }
        return result;
    }
    result.fError = "no dynamic symbol table";
    return result;
}

std::string Readable(const std::string& mangled)
{
    int status = 0;
    char* plain = abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status);
    std::string text = status == 0 && plain ? plain + (" (" + mangled + ")") : mangled;
    std::free(plain);
    return text;
}

// The module's 'one per process' symbols that libplat_sys.so does not define.
std::set<std::string> Pinning(const UniqueSymbols& module, const UniqueSymbols& platSys)
{
    std::set<std::string> pinning;
    for (const auto& name : module.fNames)
        if (!platSys.fNames.count(name))
            pinning.insert(name);
    return pinning;
}

std::vector<std::string> Split(const std::string& list)
{
    std::vector<std::string> parts;
    std::stringstream in(list);
    for (std::string part; std::getline(in, part, ':');)
        if (!part.empty())
            parts.push_back(part);
    return parts;
}

bool StillLoaded(const std::string& path)
{
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle)
        dlclose(handle);
    return handle != nullptr;
}

TEST(UniqueSymbols, EveryLoadedModuleDefinesOnlyWhatPlatSysDefines)
{
    const UniqueSymbols platSys = ReadUniqueSymbols(NX_PLAT_SYS);
    ASSERT_EQ(platSys.fError, "") << NX_PLAT_SYS;
    const std::vector<std::string> modules = Split(NX_LOADED_MODULES);
    ASSERT_FALSE(modules.empty());
    for (const auto& module : modules) {
        const UniqueSymbols symbols = ReadUniqueSymbols(module);
        EXPECT_EQ(symbols.fError, "") << module;
        for (const auto& name : Pinning(symbols, platSys))
            ADD_FAILURE() << module << " defines " << Readable(name)
                          << ", one per process and not defined by libplat_sys.so: once loaded it is never unloaded";
    }
}

// The rule above is the loader's: the module it names stays loaded after it
// is let go, the one whose symbol libplat_sys.so defines goes.
TEST(UniqueSymbols, TheLoaderKeepsExactlyTheModulesTheCheckNames)
{
    const UniqueSymbols platSys = ReadUniqueSymbols(NX_PLAT_SYS);
    ASSERT_EQ(platSys.fError, "");
    struct Case {
        const char* fPath;
        const char* fFunction;
        std::set<std::string> fPinning;
    };
    // As in the programs, which link it: loaded before any module.
    ASSERT_NE(dlopen(NX_PLAT_SYS, RTLD_NOW | RTLD_GLOBAL), nullptr) << dlerror();
    const Case cases[] = {
        {NX_FIXTURE_OWN, "own_counter_bump", {"gOwnCounter"}},
        {NX_FIXTURE_WAITER, "waiter_wake", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fPath);
        const UniqueSymbols symbols = ReadUniqueSymbols(c.fPath);
        ASSERT_EQ(symbols.fError, "");
        // The waiter stand-in does define one: it binds to libplat_sys.so's.
        EXPECT_FALSE(symbols.fNames.empty());
        EXPECT_EQ(Pinning(symbols, platSys), c.fPinning);

        void* library = dlopen(c.fPath, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library, nullptr) << dlerror();
        if (std::string(c.fFunction) == "own_counter_bump")
            reinterpret_cast<int (*)()>(dlsym(library, c.fFunction))();
        else {
            std::atomic<int> value{0};
            reinterpret_cast<void (*)(std::atomic<int>*)>(dlsym(library, c.fFunction))(&value);
        }
        ASSERT_EQ(dlclose(library), 0) << dlerror();
        EXPECT_EQ(StillLoaded(c.fPath), !c.fPinning.empty());
    }
}

// The loader reads the dynamic symbols only, which a stripped module keeps.
TEST(UniqueSymbols, AStrippedModuleIsReadFromItsDynamicSymbols)
{
    const UniqueSymbols stripped = ReadUniqueSymbols(NX_FIXTURE_STRIPPED);
    EXPECT_EQ(stripped.fError, "");
    EXPECT_EQ(stripped.fNames, std::set<std::string>{"gOwnCounter"});
}

// A file that cannot be read whole is an error, never a module with nothing
// to report.
TEST(UniqueSymbols, AShortOrForeignFileIsAnError)
{
    std::ifstream in(NX_FIXTURE_OWN, std::ios::binary);
    const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(whole.size(), 64u);
    const auto folder = std::filesystem::temp_directory_path() / ("unique_symbols_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string cases[] = {"", whole.substr(0, 10), whole.substr(0, 64), whole.substr(0, whole.size() / 2),
                                 "#!/bin/sh\n" + std::string(100, ' ')};
    for (const auto& content : cases) {
        const auto path = (folder / "module.so").string();
        std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
        EXPECT_NE(ReadUniqueSymbols(path).fError, "") << content.size() << " bytes";
    }
    // Whole, but with the symbol table's link to its names, or a symbol's
    // name, pointing past the end.
    Elf64_Ehdr header;
    std::memcpy(&header, whole.data(), sizeof header);
    std::size_t dynsym = 0;
    for (std::size_t i = 0; i < header.e_shnum && !dynsym; ++i) {
        Elf64_Shdr s;
        std::memcpy(&s, whole.data() + header.e_shoff + i * sizeof s, sizeof s);
        if (s.sh_type == SHT_DYNSYM)
            dynsym = header.e_shoff + i * sizeof s;
    }
    ASSERT_NE(dynsym, 0u);
    Elf64_Shdr symbols;
    std::memcpy(&symbols, whole.data() + dynsym, sizeof symbols);
    std::string badLink = whole;
    const Elf64_Word farSection = 0xFFFF;
    std::memcpy(badLink.data() + dynsym + offsetof(Elf64_Shdr, sh_link), &farSection, sizeof farSection);
    std::string badNames = whole;
    for (std::uint64_t at = 0; at < symbols.sh_size / sizeof(Elf64_Sym); ++at) {
        const Elf64_Word farName = 0x7FFFFFFF;
        std::memcpy(badNames.data() + symbols.sh_offset + at * sizeof(Elf64_Sym) + offsetof(Elf64_Sym, st_name), &farName,
                    sizeof farName);
    }
    for (const auto& content : {badLink, badNames}) {
        const auto path = (folder / "module.so").string();
        std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
        EXPECT_NE(ReadUniqueSymbols(path).fError, "");
    }
    EXPECT_NE(ReadUniqueSymbols((folder / "absent.so").string()).fError, "");
    // An ELF file with no dynamic symbols is no loadable module either.
    EXPECT_NE(ReadUniqueSymbols(NX_FIXTURE_OBJECT).fError, "");
    std::filesystem::remove_all(folder);
}

}  // namespace
