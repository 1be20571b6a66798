// The member and event tables against the interface as it is declared.
#include "common/sk3atx_interface.h"
#include "control/control.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace sk3atx {
namespace {

// Both ends are included, so Range(4, 11) holds eight ids. A last below first gives an empty set.
std::set<int32_t> Range(int32_t first, int32_t last)
{
    std::set<int32_t> s;
    for (int32_t i = first; i <= last; ++i)
        s.insert(i);
    return s;
}

// A union: an id listed twice counts once. That is why the sizes are checked as well, since an
// overlap inside a family would make its set smaller than expected.
std::set<int32_t> Join(std::initializer_list<std::set<int32_t>> parts)
{
    std::set<int32_t> s;
    for (const auto& p : parts)
        s.insert(p.begin(), p.end());
    return s;
}

// Two rows with the same id and kind collapse into one entry here. The order test below is what
// catches such a duplicate.
std::set<int32_t> Of(Sk3MemberKind kind)
{
    std::set<int32_t> s;
    for (const Sk3Member& m : kSk3Members)
        if (m.kind == kind)
            s.insert(m.dispid);
    return s;
}

TEST(MemberTable, FamiliesHaveTheirDispIds)
{
    const auto lifecycle = std::set<int32_t>{1, 2, 3, 24, 174};
    const auto browsing = Join({Range(4, 11), Range(13, 23), {161, 162}, Range(167, 173)});
    const auto extension = Join({Range(176, 189), Range(245, 264), Range(266, 303)});
    const auto pdf = Join({Range(191, 244), {265}});
    const auto readWrite = Join({Range(25, 88), {153, 154, 155, 159, 163, 164, 175, 190}});
    const auto readOnly = Join({Range(89, 152), {156, 157, 158, 160, 165, 166}});
    // The ranges add up as 8 + 11 + 2 + 7 = 28, 14 + 20 + 38 = 72 and 54 + 1 = 55, so a mistyped
    // bound shows here before the tables are compared.
    EXPECT_EQ(browsing.size(), 28u);
    EXPECT_EQ(extension.size(), 72u);
    EXPECT_EQ(pdf.size(), 55u);

    EXPECT_EQ(Of(Sk3MemberKind::Method), Join({lifecycle, browsing, extension, pdf}));
    EXPECT_EQ(Of(Sk3MemberKind::PropertyPut), readWrite);
    // Every writable property must be readable too, so its id appears once under PropertyPut and
    // once under PropertyGet.
    EXPECT_EQ(Of(Sk3MemberKind::PropertyGet), Join({readWrite, readOnly}));

    auto all = Join({Of(Sk3MemberKind::Method), Of(Sk3MemberKind::PropertyGet)});
    // The families do not overlap: 160 methods, 72 writable and 70 read-only properties make 302
    // ids, exactly 1 to 303 without 12.
    EXPECT_EQ(all, Join({Range(1, 11), Range(13, 303)})) << "every DISPID from 1 to 303 but 12";
}

TEST(MemberTable, OrderIsTheVtableOrder)
{
    // Each row is compared with the one before it, and the order is strict. An id may repeat only
    // as a get directly followed by its put, so a repeated method, a put before its get or a third
    // row for one id fails.
    for (int i = 1; i < kSk3MemberCount; ++i) {
        const Sk3Member& a = kSk3Members[i - 1];
        const Sk3Member& b = kSk3Members[i];
        EXPECT_TRUE(a.dispid < b.dispid ||
                    (a.dispid == b.dispid && a.kind == Sk3MemberKind::PropertyGet && b.kind == Sk3MemberKind::PropertyPut))
            << a.name << " before " << b.name;
    }
}

// An expected table row. params has one letter for each parameter, so GetActiveXVersionInfo with
// six has six letters and a member without parameters has an empty string.
struct MemberRow {
    int32_t dispid;
    Sk3MemberKind kind;
    const char* name;
    const char* params;
};

// Members whose name or parameters are easy to get wrong.
TEST(MemberTable, NamesAndParameterTypes)
{
    const MemberRow rows[] = {
        {1, Sk3MemberKind::Method, "LoadKernel", "BL"},
        {22, Sk3MemberKind::Method, "SetBrowserDataSaveDirectory", "B"},
        {161, Sk3MemberKind::Method, "GetKeyIndicatorState", "VVVVV"},
        {167, Sk3MemberKind::Method, "SendKeyEvent", "UUU"},
        {174, Sk3MemberKind::Method, "GetActiveXVersionInfo", "VVVVVV"},
        {206, Sk3MemberKind::Method, "PDF_GetBookmarkData", "LVVVVVVV"},
        {262, Sk3MemberKind::Method, "NXHTMLExt_StartCapture", "W"},
        {263, Sk3MemberKind::Method, "NXHTMLExt_ScrollContent", "IV"},
        {290, Sk3MemberKind::Method, "NXHTMLExt_ActivateWindow", "L"},
        {296, Sk3MemberKind::Method, "NXHTMLExt_GetCurrentFocusInfo", "PV"},
        {303, Sk3MemberKind::Method, "NXHTMLExt_EndFlashInputTextUTF8", "QL"},
        {48, Sk3MemberKind::PropertyPut, "PrefUserAgent", "B"},
        {112, Sk3MemberKind::PropertyGet, "EffPrefUserAgent", "L"},
        {160, Sk3MemberKind::PropertyGet, "EffPrefProxyHost", "L"},
        {163, Sk3MemberKind::PropertyGet, "PrefUseUnderlinedFont", "L"},
        {175, Sk3MemberKind::PropertyPut, "NXHTMLExt_PrefFlashHeapSize", "L"},
        {279, Sk3MemberKind::Method, "RestartAnimations", ""},
    };
    for (const auto& row : rows) {
        // The kind is part of the lookup because a writable property has two rows under one id.
        const Sk3Member* m = Sk3FindMember(row.dispid, row.kind);
        ASSERT_NE(m, nullptr) << row.name;
        EXPECT_STREQ(m->name, row.name);
        EXPECT_STREQ(m->params, row.params) << row.name;
    }
    EXPECT_FALSE(Sk3FindMember(22, Sk3MemberKind::Method)->hasResult) << "the one method without lResult";
    // Ids of the properties whose parameter letter is B. The set applies to get and put rows
    // alike, so a new text property must be added here.
    const std::set<int32_t> textPrefs = {29, 47, 48, 72, 73, 154, 155, 159};
    for (const Sk3Member& m : kSk3Members) {
        if (m.kind == Sk3MemberKind::Method) {
            EXPECT_EQ(m.hasResult, m.dispid != 22) << m.name;
        } else if (std::strncmp(m.name, "EffPref", 7) != 0) {
            // EffPref properties are exempt from the text rule: PrefUserAgent has B, but its
            // counterpart EffPrefUserAgent has L.
            EXPECT_STREQ(m.params, textPrefs.count(m.dispid) ? "B" : "L") << m.name;
        }
    }
}

TEST(MemberTable, EveryMemberIsImplemented) { EXPECT_TRUE(EveryMemberBound()); }

TEST(EventTable, DispIdsSlotsAndAnswers)
{
    // Slot k raises the event with DISPID kDispIdOfSlot[k].
    const int32_t kDispIdOfSlot[48] = {1,  2,  3,  4,  5,  6,  7,  17, 8,  9,  10, 11, 12, 13, 15, 14,
                                       16, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 29, 28, 39, 40, 41,
                                       42, 43, 44, 45, 30, 31, 32, 33, 34, 35, 36, 37, 38, 46, 47, 48};
    // Slot order and id order drift apart, so neither can be computed from the other: slot 7
    // raises 17, slot 8 raises 8, and slots 14 and 15 raise 15 and 14. Each id from 1 to 48 occurs
    // once in the array.
    for (int slot = 0; slot < 48; ++slot) {
        const Sk3Event* e = Sk3EventOfSlot(slot);
        ASSERT_NE(e, nullptr) << "slot " << slot;
        EXPECT_EQ(e->dispid, kDispIdOfSlot[slot]) << "slot " << slot;
    }
    const std::set<int32_t> answering = {1, 2, 4, 5, 14, 18, 20, 34, 37};
    const std::set<int32_t> noArguments = {6, 31, 32, 33, 35, 46};
    for (const Sk3Event& e : kSk3Events) {
        // The comparison works both ways: a listed event without an answer fails, and so does an
        // answering event that is not listed. The next line treats empty argument strings alike.
        EXPECT_EQ(e.answer != Sk3EventAnswer::None, answering.count(e.dispid) == 1) << e.name;
        EXPECT_EQ(e.args[0] == '\0', noArguments.count(e.dispid) == 1) << e.name;
    }
    EXPECT_EQ(Sk3FindEvent(4)->answer, Sk3EventAnswer::Text);
    EXPECT_EQ(Sk3FindEvent(20)->answer, Sk3EventAnswer::Text);
    EXPECT_STREQ(Sk3FindEvent(5)->name, "NotifyCookieRecieveConfirm");
    EXPECT_STREQ(Sk3FindEvent(47)->name, "NXHTMLExt_NotifyBrowserCordinate");
    EXPECT_STREQ(Sk3FindEvent(18)->args, "AA") << "the answer slots go as address ids";
    EXPECT_STREQ(Sk3FindEvent(37)->args, "BA");
}

}  // namespace
}  // namespace sk3atx
