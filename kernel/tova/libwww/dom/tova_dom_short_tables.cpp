// DOM bindings: the shorter token tables of the BREK08-2nd handsets.
//
// Each table is the full table's rows in their order, less the rows it
// drops, so that a lookup by index walks the kept rows only; a changed row
// keeps the full row's token, and with it the routine's own data, under its
// own name, flags, interfaces or argument count.
#include "tova/libwww/dom/tova_dom_short_tables.h"

#include <array>
#include <cstring>
#include <span>

#include "tova/libwww/dom/tova_dom0_method.h"
#include "tova/libwww/dom/tova_dom0_module.h"
#include "tova/libwww/dom/tova_dom1_attrs.h"
#include "tova/libwww/dom/tova_dom1_method.h"
#include "tova/libwww/dom/tova_dom1_nodeattr.h"
#include "tova/libwww/dom/tova_dom1_reflect.h"

namespace {

constexpr int32_t kMaxRows = 256;
constexpr int32_t kMaxList = 8;

bool Named(const char* row, const char* name, int32_t length)
{
    return int32_t(std::strlen(row)) == length && std::memcmp(row, name, size_t(length)) == 0;
}

// The level-1 domain of these handsets cannot be narrowed: a write leaves it.
int32_t ReadOnlyDomain(TJSThread* thr, TDOMBind* bind, TJSObject obj, int32_t interface_id,
                       const TDOMAttrRecord* record, TJSValue* v, int32_t mode)
{
    if (!v || mode != TOVA_DOM_MODE_READ)
        return 1;
    TDOMAttrHandler full = nullptr;
    const TDOMAttrRecord* row = TDOM1_AttrLookup(record->fName, int32_t(std::strlen(record->fName)), &full);
    return row && full ? full(thr, bind, obj, interface_id, row, v, mode) : 0;
}

// hspace and vspace are the element's attribute texts here, not numbers.
int32_t StringAttr(TJSThread* thr, TDOMBind* bind, TJSObject obj, int32_t interface_id,
                   const TDOMAttrRecord* record, TJSValue* v, int32_t mode)
{
    TDOMAttr_TraceFamily(thr, interface_id, record, "DOM1_RWAttr_DOMString_attr");
    return DOM1_RWAttr_DOMString_attr(thr, bind, obj, interface_id, record, v, mode);
}

struct RowChange {
    const char* fName;        // the name scripts use on these handsets
    const char* fFullName;    // the full table's row it comes from
    uint32_t fFlags;          // 0: the full row's
    TDOMAttrHandler fHandler; // nil: the full row's
    int32_t fArgCount;        // a method's; -1 the full row's
    int32_t fOnly[kMaxList];  // the interfaces that alone carry it (0 ends; none: the full row's)
    int32_t fAlso[kMaxList];  // interfaces that carry it besides
    int32_t fWithout[kMaxList];
};

struct ShortTable {
    const TDOMIfModule* fFull;
    bool fMethods;
    bool fDropClassRows;  // the window's interface-name rows
    std::span<const char* const> fDropped;
    std::span<const RowChange> fChanges;
};

constexpr const char* kDropped0Attrs[] = {
    "appMinorVersion", "browserLanguage", "cookieEnabled", "cpuClass",   "external", "frameElement",
    "skyloom",         "onLine",          "oscpu",         "product",    "productSub", "scrollX",
    "scrollY",         "systemLanguage",  "userLanguage",  "vendor",     "vendorSub",
};
constexpr const char* kDropped0Methods[] = {
    "AddFavorite", "disableExternalCapture", "enableExternalCapture", "genEnrollReq",      "handleEvent", "keyGen",
    "parseFromString", "releaseEvent",       "routeEvent",            "serializeToString", "version",
};
constexpr const char* kDropped1Attrs[] = {
    "activeElement", "characterSet", "children",      "compatMode",  "contentDocument", "contentWindow",
    "document",      "internalSubset", "oncontextmenu", "onmousewheel", "ownerElement",  "textContent",
};
constexpr const char* kDropped1Methods[] = {
    "contains",          "createAttributeNS",    "createDocument",        "createDocumentType",
    "createElementNS",   "getAdjacentText",      "getAttributeNS",        "getAttributeNodeNS",
    "getBoxObjectFor",   "getElementsByTagNameNS", "getNamedItemNS",      "hasAttributeNS",
    "hasFocus",          "importNode",           "insertAdjacentElement", "insertAdjacentHTML",
    "insertAdjacentText", "isSupported",         "removeAttributeNS",     "removeNamedItemNS",
    "replaceAdjacentText", "setAttributeNS",     "setAttributeNodeNS",    "setNamedItemNS",
};

constexpr RowChange kChanges0Methods[] = {
    {"signText", "signText", 0, nullptr, 4, {}, {}, {}},
};
constexpr RowChange kChanges1Attrs[] = {
    {"domain", "domain", 0x0A, ReadOnlyDomain, -1, {}, {}, {}},
    {"hspace", "hspace", 0x09, StringAttr, -1, {}, {}, {}},
    {"vspace", "vspace", 0x09, StringAttr, -1, {}, {}, {}},
    {"lowSrc", "lowsrc", 0, nullptr, -1, {}, {}, {}},
    {"clientHeight", "clientHeight", 0, nullptr, -1, {TOVA_DOM1_IF_HTMLBODYELEMENT}, {}, {}},
    {"clientWidth", "clientWidth", 0, nullptr, -1, {TOVA_DOM1_IF_HTMLBODYELEMENT}, {}, {}},
    {"onload", "onload", 0, nullptr, -1, {}, {}, {TOVA_DOM1_IF_HTMLIFRAMEELEMENT}},
    {"publicId", "publicId", 0, nullptr, -1, {269, 270}, {}, {}},
    {"systemId", "systemId", 0, nullptr, -1, {269, 270}, {}, {}},
};
constexpr int32_t kFocusable[kMaxList] = {TOVA_DOM1_IF_HTMLSELECTELEMENT, TOVA_DOM1_IF_HTMLINPUTELEMENT,
                                          TOVA_DOM1_IF_HTMLTEXTAREAELEMENT, TOVA_DOM1_IF_HTMLBUTTONELEMENT,
                                          TOVA_DOM1_IF_HTMLANCHORELEMENT, TOVA_DOM1_IF_HTMLAREAELEMENT};
constexpr RowChange kChanges1Methods[] = {
    {"blur", "blur", 0, nullptr, -1, {kFocusable[0], kFocusable[1], kFocusable[2], kFocusable[3], kFocusable[4],
                                      kFocusable[5]}, {}, {}},
    {"focus", "focus", 0, nullptr, -1, {kFocusable[0], kFocusable[1], kFocusable[2], kFocusable[3], kFocusable[4],
                                        kFocusable[5]}, {}, {}},
    {"click", "click", 0, nullptr, -1, {}, {TOVA_DOM1_IF_HTMLANCHORELEMENT, TOVA_DOM1_IF_HTMLAREAELEMENT}, {}},
    {"getElementById", "getElementById", 0, nullptr, -1, {TOVA_DOM1_IF_HTMLDOCUMENT}, {}, {}},
};

const ShortTable kTables[] = {
    {&kTDOM0Module, false, true, kDropped0Attrs, {}},
    {&kTDOM0Module, true, false, kDropped0Methods, kChanges0Methods},
    {&kTDOM1Module, false, false, kDropped1Attrs, kChanges1Attrs},
    {&kTDOM1Module, true, false, kDropped1Methods, kChanges1Methods},
};
constexpr int32_t kClassRowFlags = 0x21;  // the full level-0 table's interface-name rows

// A full row by index or name, with its routine.
struct FullRow {
    const void* fRecord = nullptr;
    const char* fName = nullptr;
    uint32_t fFlags = 0;
    TDOMAttrHandler fHandler = nullptr;
    TJSNative fRoutine = nullptr;
};
FullRow Full(const ShortTable& table, const char* name, int32_t length)
{
    FullRow row;
    if (table.fMethods) {
        const TDOMMethodRecord* r = table.fFull->fMethodLookup(table.fFull, name, length, &row.fRoutine);
        if (r)
            row = {r, r->fName, 0, nullptr, row.fRoutine};
    } else {
        const TDOMAttrRecord* r = table.fFull->fAttrLookup(table.fFull, name, length, &row.fHandler);
        if (r)
            row = {r, r->fName, r->fFlags, row.fHandler, nullptr};
    }
    return row;
}

struct Made {
    int16_t fKept[kMaxRows];         // the full table's index of each kept row
    int16_t fPlace[kMaxRows];        // the kept index of each full row, -1 dropped
    int16_t fChange[kMaxRows];       // the change of each full row, -1 none
    const void* fFirst;              // the full table's first record
    int32_t fCount;
    std::array<uint32_t, 3> fMasks[kMaxList];
    TDOMAttrRecord fAttrs[kMaxList];
    TDOMMethodRecord fMethods[kMaxList];
};

void SetBit(std::array<uint32_t, 3>& mask, int32_t interface_id, bool on)
{
    const int32_t index = DOMIF_GetIndex(interface_id);
    const uint32_t bit = 1u << (index & 31);
    uint32_t& word = mask[size_t(index >> 5)];
    word = on ? word | bit : word & ~bit;
}

// In place: the changed records point into the masks beside them.
void Make(const ShortTable& table, Made& m)
{
    const int32_t words = table.fFull == &kTDOM1Module ? 3 : 1;
    m.fFirst = Full(table, nullptr, 0).fRecord;
    for (int32_t i = 0; i < kMaxRows; ++i) {
        m.fPlace[i] = -1;
        m.fChange[i] = -1;
    }
    for (int32_t i = 0; i < kMaxRows; ++i) {
        const FullRow row = Full(table, nullptr, i);
        if (!row.fRecord)
            break;
        bool dropped = table.fDropClassRows && row.fFlags == kClassRowFlags;
        for (const char* name : table.fDropped)
            dropped = dropped || std::strcmp(name, row.fName) == 0;
        if (dropped)
            continue;
        m.fPlace[i] = int16_t(m.fCount);
        m.fKept[m.fCount++] = int16_t(i);
    }
    for (size_t c = 0; c < table.fChanges.size(); ++c) {
        const RowChange& change = table.fChanges[c];
        const FullRow row = Full(table, change.fFullName, int32_t(std::strlen(change.fFullName)));
        if (!row.fRecord)
            continue;
        const int32_t index = table.fMethods
                                  ? int32_t(static_cast<const TDOMMethodRecord*>(row.fRecord) -
                                            static_cast<const TDOMMethodRecord*>(m.fFirst))
                                  : int32_t(static_cast<const TDOMAttrRecord*>(row.fRecord) -
                                            static_cast<const TDOMAttrRecord*>(m.fFirst));
        m.fChange[index] = int16_t(c);
        const uint32_t* full_mask = table.fMethods ? static_cast<const TDOMMethodRecord*>(row.fRecord)->fInterfaces
                                                   : static_cast<const TDOMAttrRecord*>(row.fRecord)->fInterfaces;
        std::array<uint32_t, 3>& mask = m.fMasks[c];
        if (change.fOnly[0] == 0)
            for (int32_t w = 0; w < words; ++w)
                mask[size_t(w)] = full_mask[w];
        for (const int32_t id : change.fOnly)
            if (id)
                SetBit(mask, id, true);
        for (const int32_t id : change.fAlso)
            if (id)
                SetBit(mask, id, true);
        for (const int32_t id : change.fWithout)
            if (id)
                SetBit(mask, id, false);
        if (table.fMethods) {
            TDOMMethodRecord r = *static_cast<const TDOMMethodRecord*>(row.fRecord);
            r.fName = change.fName;
            r.fInterfaces = mask.data();
            if (change.fArgCount >= 0)
                r.fArgCount = change.fArgCount;
            m.fMethods[c] = r;
        } else {
            TDOMAttrRecord r = *static_cast<const TDOMAttrRecord*>(row.fRecord);
            r.fName = change.fName;
            r.fInterfaces = mask.data();
            if (change.fFlags)
                r.fFlags = change.fFlags;
            m.fAttrs[c] = r;
        }
    }
}

const Made& MadeOf(int32_t which)
{
    static std::array<Made, std::size(kTables)> made{};
    static const bool ready = [] {
        for (size_t i = 0; i < made.size(); ++i)
            Make(kTables[i], made[i]);
        return true;
    }();
    (void)ready;
    return made[size_t(which)];
}

// The kept row of a name, or of a kept index (with a nil name); its record,
// and the routine through the out slot.
const void* Lookup(int32_t which, const char* name, int32_t length, TDOMAttrHandler* out_handler,
                   TJSNative* out_routine)
{
    const ShortTable& table = kTables[which];
    const Made& m = MadeOf(which);
    if (name) {
        // A renamed row answers to its new name only.
        for (size_t c = 0; c < table.fChanges.size(); ++c) {
            const RowChange& change = table.fChanges[c];
            if (std::strcmp(change.fName, change.fFullName) == 0)
                continue;
            if (Named(change.fName, name, length)) {
                name = change.fFullName;
                length = int32_t(std::strlen(name));
                break;
            }
            if (Named(change.fFullName, name, length))
                return nullptr;
        }
    } else if (length < 0 || length >= m.fCount) {
        return nullptr;
    } else {
        length = m.fKept[length];
    }
    const FullRow row = Full(table, name, length);
    if (!row.fRecord)
        return nullptr;
    const int32_t index = table.fMethods ? int32_t(static_cast<const TDOMMethodRecord*>(row.fRecord) -
                                                   static_cast<const TDOMMethodRecord*>(m.fFirst))
                                         : int32_t(static_cast<const TDOMAttrRecord*>(row.fRecord) -
                                                   static_cast<const TDOMAttrRecord*>(m.fFirst));
    if (index < 0 || index >= kMaxRows || m.fPlace[index] < 0)
        return nullptr;
    const int32_t change = m.fChange[index];
    if (table.fMethods) {
        *out_routine = row.fRoutine;
        return change < 0 ? row.fRecord : &m.fMethods[change];
    }
    *out_handler = change >= 0 && table.fChanges[size_t(change)].fHandler ? table.fChanges[size_t(change)].fHandler
                                                                          : row.fHandler;
    return change < 0 ? row.fRecord : &m.fAttrs[change];
}

template <int32_t Which>
const TDOMAttrRecord* AttrLookup(const TDOMIfModule*, const char* name, int32_t length, TDOMAttrHandler* out_handler)
{
    TJSNative unused = nullptr;
    return static_cast<const TDOMAttrRecord*>(Lookup(Which, name, length, out_handler, &unused));
}

template <int32_t Which>
const TDOMMethodRecord* MethodLookup(const TDOMIfModule*, const char* name, int32_t length, TJSNative* out_routine)
{
    TDOMAttrHandler unused = nullptr;
    return static_cast<const TDOMMethodRecord*>(Lookup(Which, name, length, &unused, out_routine));
}

constexpr const char* kNavigatorTexts[][2] = {
    {"appCodeName", "Mozilla"}, {"appName", "Talvex FullBrowser"}, {"appVersion", "4.08"},
    {"language", "ja-JP"},      {"platform", "BREK"},
};

}  // namespace

const TDOMIfModule* TDOMShortTables_Module(int32_t module)
{
    // Made on first use: the full modules' records are other files' data.
    static const TDOMIfModule level0 = {MethodLookup<1>,    AttrLookup<0>,
                                        kTDOM0Module.fIsMember,  kTDOM0Module.fInfo,
                                        kTDOM0Module.fInterfaceCount, kTDOM0Module.fNames};
    static const TDOMIfModule level1 = {MethodLookup<3>,    AttrLookup<2>,
                                        kTDOM1Module.fIsMember,  kTDOM1Module.fInfo,
                                        kTDOM1Module.fInterfaceCount, kTDOM1Module.fNames};
    return module == 0 ? &level0 : module == 1 ? &level1 : nullptr;
}

const char* TDOMShortTables_NavigatorText(const char* name)
{
    for (const auto& row : kNavigatorTexts)
        if (std::strcmp(row[0], name) == 0)
            return row[1];
    return nullptr;
}
