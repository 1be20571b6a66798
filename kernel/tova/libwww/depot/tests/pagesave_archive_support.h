// The saved-page archive tests' fixture: items the writer borrows, the
// archive written through a buffer of a given size and read back in pieces.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "tova/libtova/testing/tova_testing.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/depot/tova_pagesave_archive.h"

using Bytes = std::string;

inline Bytes Word(int32_t v)
{
    Bytes b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[size_t(i)] = char(uint32_t(v) >> (8 * i));
    return b;
}

class PageSaveArchiveTest : public TovaTankTest {
protected:
    void SetUp() override
    {
        TovaTankTest::SetUp();
        FixedString_Initialize();
    }
    void TearDown() override
    {
        for (TBrowserPageSaveItem& item : fItems)
            TBrowserPageSaveItem_Tidy(&item, tova_true, tova_false);
        FixedString_Finalize();
        TovaTankTest::TearDown();
    }
    // An item the writer borrows: URL, an optional header and the body.
    void Add(const std::string& url, int32_t type, const std::string& body, const char* header = nullptr)
    {
        TBrowserPageSaveItem item;
        TBrowserPageSaveItem_Tidy(&item, tova_false, tova_true);
        item.fType = type;
        item.fURL = FixedString_NewSS(url.data(), int32_t(url.size()));
        item.fURLLength = int32_t(url.size());
        item.fContent = tova_std_vhandle_alloc(int32_t(body.size()));
        std::memcpy(tova_std_vhandle_lock(item.fContent), body.data(), body.size());
        tova_std_vhandle_unlock(item.fContent);
        item.fContentLength = int32_t(body.size());
        item.fEntityLength = int32_t(body.size());
        item.fTime = TTime{20000, 1234};
        item.fContentFlags = 0xFFFu;
        if (header) {
            item.fHeader = String_NewCS(header);
            item.fHeaderLength = int32_t(std::strlen(header));
            item.fHeaderAllocated = tova_true;
        }
        fItems.push_back(item);
    }
    void Borrow(TBrowserPageSaveInfo* info)
    {
        TBrowserPageSaveInfo_Initialize(info);
        info->fItem = fItems.data();
        info->fItems = int32_t(fItems.size());
    }
    static void Unborrow(TBrowserPageSaveInfo* info)
    {
        info->fItem = nullptr;
        info->fItems = 0;
        TBrowserPageSaveInfo_Finalize(info);
    }
    // The whole archive written through a buffer of `piece` bytes; the pieces' sizes in `sizes`.
    Bytes Write(int32_t piece, std::vector<int32_t>* sizes = nullptr)
    {
        TBrowserPageSaveInfo info;
        Borrow(&info);
        Bytes out;
        std::vector<char> buffer(static_cast<size_t>(piece));
        for (int i = 0; i < 10000; ++i) {
            const int32_t n = TBrowserPageSaveInfo_Serialize(&info, kPageSave_Part, buffer.data(), piece);
            if (sizes)
                sizes->push_back(n);
            if (n <= 0)
                break;
            out.append(buffer.data(), size_t(n));
        }
        Unborrow(&info);
        return out;
    }
    // Reads the archive offered in pieces of `piece` bytes (what was pending offered again with more).
    // An info initialised already (`initialised`) keeps what it was set up with.
    static int32_t Read(TBrowserPageSaveInfo* info, const Bytes& archive, size_t piece, bool initialised = false)
    {
        if (!initialised)
            TBrowserPageSaveInfo_Initialize(info);
        size_t at = 0, pending = 0;
        int32_t result = TOVA_E_WOULDBLOCK;
        while (at < archive.size()) {
            const size_t n = std::min(piece + pending, archive.size() - at);
            result = TBrowserPageSaveInfo_Deserialize(info, kPageSave_Part, archive.data() + at, int32_t(n));
            if (result == TOVA_E_WOULDBLOCK) {
                pending = n;
                if (at + n >= archive.size())
                    break;
                continue;
            }
            if (result < 0)
                return result;
            at += size_t(result);
            pending = 0;
        }
        // The last call ends the read: 0, or what the check of the read items answers.
        const int32_t end = TBrowserPageSaveInfo_Deserialize(info, kPageSave_Part, nullptr, 0);
        return end == 0 || (end < 0 && end != TOVA_E_WOULDBLOCK) ? end : result;
    }
    static std::string Text(TFixedString s)
    {
        const int32_t length = TFixedString_Length(s);
        TovaLocked<const char, TFixedString> text(s);
        return std::string(text.get() + TOVA_FIXEDSTRING_TEXT, size_t(length));
    }
    static std::string Body(const TBrowserPageSaveItem& item)
    {
        if (!item.fContent)
            return "(none)";
        TovaLocked<const char, tova_vhandle> body(item.fContent);
        return std::string(body.get(), size_t(item.fContentLength));
    }

    std::vector<TBrowserPageSaveItem> fItems;
};
