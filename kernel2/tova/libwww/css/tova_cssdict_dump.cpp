// The rule dictionary's debug dump through the settings' message procedure.
#include "tova/libwww/css/tova_cssdict.h"

#include "tova/libwww/netdoc/tova_html_elements.h"

namespace tova2 {

namespace {

// Prints a whole rule dictionary as text lines through a printf-like message procedure.
// TCSSDict_Dump walks the hash buckets, and for each rule entry a Dumper goes down through
// selectors, compounds and simple selectors, then through declaration lists to declarations and
// values. Records refer to one another by bag handles, so each step copies a record out, prints it
// and follows the handle found in the copy. The tuple printer at the end needs no dictionary, so
// it also serves callers that hold only a tuple. The name tables are indexed by the constants'
// numeric values, so their order must follow those constants.
const char* const kTupleNames[] = {"EOL",    "ENUM",  "INTEGER", "FLOAT",       "BITFLAG",    "PIX",
                                   "COLOR",  "STRING", "URL",    "INTEGERPAIR", "FLOATPAIR", "CLIPRECT"};
// Indexed by a flag masked with TOVA_STYLE_UNITMASK. The two blank entries at the end fill the
// table to eight, so an index of three bits always lands on a string.
const char* const kUnitNames[] = {"PX", "EM", "EX", "PT", "%", "(none)", "", ""};
// Prints a number that has 8 fraction bits with two decimals, using integers only. For 384 (0x180)
// the whole part is 384 >> 8 = 1 and the fraction is 128 * 100 / 256 = 50, giving "1.50". The
// fraction is cut, not rounded: 255 gives 99. The format must take two integers and then the unit
// string.
void Fixed(TCSSMessageProc out, const char* format, int32_t v, const char* unit)
{
    out(format, v >> 8, (v & 0xFF) * 100 / 256, unit);
}

// Indexed by a simple selector's fType; Simple checks the type against the eight entries before it
// reads here.
const char* const kSimpleNames[] = {"none",         "#id",         "attr",        "attr equal",
                                    "attr include", "attr dash match", "attr pseudo", "attr pseudo func"};

// Holds the dictionary and the output procedure for one dump. Its methods loop along the "next"
// handles of a list and call one another only to go down a level, so a long list does not deepen
// the stack.
struct Dumper {
    TCSSDict* fDict;
    TCSSMessageProc fOut;

    // Copies a record out of the bag, so nothing stays located while the message procedure runs. A
    // size smaller than the record leaves the remaining fields zero, because the record is cleared
    // first.
    template <typename T>
    T Read(tova_pix item, int32_t size = int32_t(sizeof(T)))
    {
        T record{};
        TVarBag_CopyOut(&fDict->fBag, item, 0, size, &record);
        return record;
    }

    // Selector texts are held as references into the dictionary's shared text buffer. A text too
    // long for the 256 bytes here is printed cut short.
    void Text(const char* label, const TCSSTextRef& ref)
    {
        char text[256];
        TCSSDict_SelectorText(fDict, &ref, text, sizeof text);
        fOut("%s\"%s\"", label, text);
    }

    // The kind decides what the id means: for an XML subject it is a fixed-string handle, with 0
    // standing for any element; otherwise it is an HTML element number, with TOVA_CSS_ANY_ELEMENT
    // as the wildcard.
    void SelId(int32_t sel_id, uint16_t kind)
    {
        if (kind == TOVA_CSS_SEL_XML) {
            if (!sel_id) {
                fOut("  fSelId.fFS = *");
                return;
            }
            char name[256];
            const TFixedString s{uint32_t(sel_id)};
            const int32_t n = TFixedString_Length(s);
            const char* text = static_cast<const char*>(tova_std_handle_lock(s)) + TOVA_FIXED_STRING_HEADER;
            // The precision bounds the print by the string's own length, and at most 256
            // characters, so the text need not end in a NUL. The handle stays locked until the
            // print is done.
            fOut("  fSelId.fFS = %.*s", n < int32_t(sizeof name) ? n : int32_t(sizeof name), text);
            tova_std_handle_unlock(s);
            return;
        }
        // An element number that has no element info prints as "*", just like the wildcard.
        const TElementInfo* element = sel_id == TOVA_CSS_ANY_ELEMENT ? nullptr : HTMLElementInfo_Find(nullptr, sel_id);
        if (element) fOut("  fSelId.fTK   = %s (id %p)", element->fToken.fName, static_cast<const void*>(element));
        else fOut("  fSelId.fTK   = *");
    }

    void Value(tova_pix item)
    {
        const TCSSValue v = Read<TCSSValue>(item);
        const TStyleTuple& t = v.fTuple;
        fOut("---- Rule Value ---- (%x)", item);
        const char* type = t.fType < 12 ? kTupleNames[t.fType] : "";
        fOut("  fType        = %s (%d)", type, t.fType);
        // An enumerated value is fully described by its name or number and ends here.
        // TOVA_STYLE_ENUM_ANON marks a tuple whose value lies in its typed part instead. Only
        // numbers below it index the name table; larger ones are printed bare.
        if (t.fEnum != TOVA_STYLE_ENUM_ANON) {
            if (t.fEnum < TOVA_STYLE_ENUM_ANON) fOut("  fEnum        = %s(%d)", cTova_Style_EnumNames[t.fEnum], t.fEnum);
            else fOut("  fEnum        = (%d)", t.fEnum);
            return;
        }
        TCSSDict_DumpTupleValue(&t, fOut);
    }

    void Declarations(tova_pix item)
    {
        for (; item;) {
            // Reads only the part before the value handle, because a declaration flagged as a
            // shorthand default has no value to show. The handle is fetched separately below, once
            // the flag has been checked.
            const TCSSDecl d = Read<TCSSDecl>(item, TOVA_CSS_DECL_SIZE_NO_VALUE);
            const TToken* name = TCSSProp_Token(d.fPropId);
            fOut("---- Rule Declaration  ---- (%x)", item);
            fOut("  fPropId      = %s (id %p)", name ? name->fName : "", static_cast<const void*>(name));
            fOut("  fSpecificity = %08x", d.fSpecificity);
            fOut("  fFlag        = %04x", d.fFlag);
            if (d.fFlag & TOVA_CSS_DECL_DEFAULT) {
                fOut("  CSS SHORTHAND DEFAULT VALUE");
            } else {
                tova_pix value = 0;
                TVarBag_CopyOut(&fDict->fBag, item, offsetof(TCSSDecl, fValue), sizeof value, &value);
                Value(value);
            }
            fOut("  fNextDecl   = %x", d.fNextDecl);
            item = d.fNextDecl;
        }
    }

    void DeclLists(tova_pix item)
    {
        for (; item;) {
            const TCSSDeclList l = Read<TCSSDeclList>(item);
            fOut("---- Rule Declaration List ---- (%x)", item);
            fOut("  fDecl        = %08x", l.fDecl);
            Declarations(l.fDecl);
            fOut("  fNextDeclList= %x", l.fNextDeclList);
            item = l.fNextDeclList;
        }
    }

    void Simple(tova_pix item)
    {
        for (; item;) {
            const TCSSSimpleSelector s = Read<TCSSSimpleSelector>(item);
            fOut("---- Precise description Information of Selector ---- (%x)", item);
            fOut("  fType                      = %s", s.fType < 8 ? kSimpleNames[s.fType] : "");
            switch (s.fType) {
            case TOVA_CSS_SIMPLE_ID: Text("  fVal.fID.fIDStr            = ", s.fFirst); break;
            case TOVA_CSS_SIMPLE_ATTR:
            case TOVA_CSS_SIMPLE_ATTR_EQUAL:
            case TOVA_CSS_SIMPLE_ATTR_INCLUDE:
            case TOVA_CSS_SIMPLE_ATTR_DASH:
                Text("  fVal.fAttr.fAttrStr        = ", s.fFirst);
                if (s.fType != TOVA_CSS_SIMPLE_ATTR) Text("  fVal.fAttr.fValStr         = ", s.fSecond);
                break;
            case TOVA_CSS_SIMPLE_PSEUDO:
            case TOVA_CSS_SIMPLE_PSEUDO_FUNC: {
                // For both pseudo types the first reference holds a pseudo id in its offset field,
                // not a place in the text buffer, so it must not be passed to Text.
                const TCSSPseudoKeyword* pseudo = TCSSPseudo_ById(int32_t(s.fFirst.fOffset));
                const char* name = pseudo ? pseudo->fToken.fName : "";
                if (s.fType == TOVA_CSS_SIMPLE_PSEUDO) {
                    fOut("  fVal.fPseudo.fPseudoId     = %s (id %p)", name, static_cast<const void*>(pseudo));
                } else {
                    fOut("  fVal.fPseudoFunc.fPseudoId = %s (id %p)", name, static_cast<const void*>(pseudo));
                    Text("  fVal.fPseudoFunc.fArgStr   = ", s.fSecond);
                }
                break;
            }
            default: break;
            }
            fOut("  fNextPrecSelInfo            = %x", s.fNextPrecSelInfo);
            item = s.fNextPrecSelInfo;
        }
    }

    void Compounds(tova_pix item)
    {
        // The combinator belongs to the compound it is stored in and tells how that compound
        // relates to the one before it in the list, which starts at the subject.
        static const char* const kCombinators[] = {"none (descendant)", "+ (sibling)", "> (child)"};
        for (; item;) {
            const TCSSCompound c = Read<TCSSCompound>(item);
            fOut("---- Precise description of Selector ---- (%x)", item);
            SelId(c.fSelId, c.fKind);
            fOut("  fCombinator  = %s (%d)", c.fCombinator < 3 ? kCombinators[c.fCombinator] : "", c.fCombinator);
            fOut("  fPrecSelInfo = %x", c.fPrecSelInfo);
            fOut("  fNextPrecSel = %x", c.fNextPrecSel);
            Simple(c.fPrecSelInfo);
            item = c.fNextPrecSel;
        }
    }

    void Selectors(tova_pix item)
    {
        for (; item;) {
            const TCSSSelector s = Read<TCSSSelector>(item);
            fOut("---- Selector ---- (%x)", item);
            fOut("  fSpecificity    = %08x", s.fSpecificity);
            fOut("  fPseudo\t        = %08x", s.fPseudo);
            fOut("  fPedigree       = %08x", s.fPedigree);
            fOut("  fPrecSel        = %x", s.fPrecSel);
            fOut("  fDeclList       = %x", s.fDeclList);
            fOut("  fNextSel        = %x", s.fNextSel);
            Compounds(s.fPrecSel);
            DeclLists(s.fDeclList);
            item = s.fNextSel;
        }
    }
};

}  // namespace

// Does nothing without a message procedure. The verbose switch affects only the lines of the rule
// entries; the nested records print their handles either way.
void TCSSDict_Dump(TCSSDict* dict, tova_bool verbose)
{
    if (!dict->fMessageProc) return;
    Dumper d{dict, dict->fMessageProc};
    d.fOut("---- Dict ----");
    d.fOut("  ---- Rule Entry ----");
    for (int32_t b = 0; b < TOVA_CSS_RULE_BUCKETS; ++b) {
        for (tova_pix item = dict->fRuleBuckets[b]; item;) {
            const TCSSRuleEntry e = d.Read<TCSSRuleEntry>(item);
            if (verbose) d.fOut("---- Entry ---- (%x)", item);
            else d.fOut("---- Entry ----");
            d.SelId(e.fSelId, e.fKind);
            if (verbose) {
                d.fOut("  fSel         = %x", e.fSel);
                d.fOut("  fHashNext    = %x", e.fHashNext);
            }
            d.Selectors(e.fSel);
            item = e.fHashNext;
        }
    }
}

// The typed value of a tuple (its enumeration byte TOVA_STYLE_ENUM_ANON).
void TCSSDict_DumpTupleValue(const TStyleTuple* tuple, TCSSMessageProc out)
{
    const TStyleTuple& t = *tuple;
    const char* unit = kUnitNames[t.fFlag & TOVA_STYLE_UNITMASK];
    // Read through the integer member whatever the type is. Number, flag and color cases print it
    // directly, while the string cases use it as a handle, where 0 means nil.
    const int32_t i = t.uObject.fInteger;
    switch (t.fType) {
    case TOVA_STYLE_TUPLE_INTEGER: out("  fInteger     = %d %s", i, unit); break;
    case TOVA_STYLE_TUPLE_FLOAT: Fixed(out, "  fFloat       = %d.%02d %s", i, unit); break;
    case TOVA_STYLE_TUPLE_BITFLAG: out("  fBitFlag     = 0x%x", i); break;
    case TOVA_STYLE_TUPLE_PIX: out("  fPix         = 0x%x", i); break;
    case TOVA_STYLE_TUPLE_COLOR: out("  fColor       = 0x%06x (COLOR)", i); break;
    case TOVA_STYLE_TUPLE_STRING:
    case TOVA_STYLE_TUPLE_URL: {
        const char* label = t.fType == TOVA_STYLE_TUPLE_STRING ? "  fString     = " : "  fURL        = ";
        if (!i) {
            out("%s(tova_nil)", label);
        } else if (t.fType == TOVA_STYLE_TUPLE_STRING) {
            // The two string types need different handling: a STRING is a fixed string whose
            // characters follow a header, while a URL is a TString locked through the vhandle
            // calls, with its text at the start.
            const TFixedString s{uint32_t(i)};
            const char* text = static_cast<const char*>(tova_std_handle_lock(s)) + TOVA_FIXED_STRING_HEADER;
            out("%s\"%.*s\"", label, TFixedString_Length(s), text);
            tova_std_handle_unlock(s);
        } else {
            const TString s{uint32_t(i)};
            const char* text = static_cast<const char*>(tova_std_vhandle_lock(s));
            out("%s\"%.*s\"", label, TString_Length(s), text);
            tova_std_vhandle_unlock(s);
        }
        break;
    }
    case TOVA_STYLE_TUPLE_INTEGERPAIR:
    case TOVA_STYLE_TUPLE_FLOATPAIR: {
        const auto& p = t.uObject.fPair;
        const char* ux = kUnitNames[p.fFlagX & TOVA_STYLE_UNITMASK];
        const char* uy = kUnitNames[p.fFlagY & TOVA_STYLE_UNITMASK];
        if (t.fType == TOVA_STYLE_TUPLE_INTEGERPAIR) {
            out("  fX           = %d %s", p.fX, ux);
            out("  fY           = %d %s", p.fY, uy);
        } else {
            Fixed(out, "  fX           = %d.%02d %s", p.fX, ux);
            Fixed(out, "  fY           = %d.%02d %s", p.fY, uy);
        }
        break;
    }
    case TOVA_STYLE_TUPLE_CLIPRECT: {
        static const char* const kSides[] = {"Top   ", "Right ", "Bottom", "Left  "};
        const auto& r = t.uObject.fRect;
        for (int32_t s = 0; s < 4; ++s) {
            const int32_t u = r.fUnit[s] & TOVA_STYLE_UNITMASK;
            // Percentages of a clip rectangle are stored as whole numbers, so they are not split
            // into whole and fraction as the other units are: 50 prints as "50 %", while 128 in
            // pixels prints as "0.50 PX".
            if (u == TOVA_STYLE_UNIT_PERCENT) out("  %s   = %d %%", kSides[s], r.fValue[s]);
            else out("  %s   = %d.%02d %s", kSides[s], r.fValue[s] >> 8, (r.fValue[s] & 0xFF) * 100 / 256,
                      kUnitNames[u]);
        }
        break;
    }
    // A tuple of type EOL or ENUM has no typed value and must not be passed in.
    default:
        TOVA_ASSERT(tova_false);
    }
}

// Answers an empty string for a type outside the table, so the result can be printed without a
// check.
const char* TCSSDict_TupleTypeName(int32_t type) { return type >= 0 && type < 12 ? kTupleNames[type] : ""; }

}  // namespace tova2
