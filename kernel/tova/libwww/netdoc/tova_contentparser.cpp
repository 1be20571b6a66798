// Content parser: dispatch over the class record and the common operations.
#include "tova/libwww/netdoc/tova_contentparser.h"

#include <cstring>

#include "tova/libtova/clib/tova_clib_ctype.h"

void TContentParserClass_Init(TContentParserClass* cls, void* url_module, const void* formatter_class,
                              const void* sniffer_config, const TxxMLSchema* schema, int32_t* time_slice_pref)
{
    memset(cls, 0, sizeof(*cls));
    cls->fURLModule = url_module;
    cls->fFormatterClass = formatter_class;
    cls->fSnifferConfig = sniffer_config;
    cls->fSchema = schema;
    cls->fTimeSlicePref = time_slice_pref;
}

int32_t TContentParser_Progress(TContentParser* self)
{
    return self->fClass && self->fClass->fProgress ? self->fClass->fProgress(self) : 0;
}

void TContentParser_Stop(TContentParser* self)
{
    if (self->fClass && self->fClass->fStop)
        self->fClass->fStop(self);
}

int32_t TContentParser_Rewind(TContentParser* self)
{
    return self->fClass && self->fClass->fRewind ? self->fClass->fRewind(self) : TOVA_E_GENERIC;
}

int32_t TContentParser_BeginRange(TContentParser* self, tova_pix parent, uint32_t flags)
{
    return self->fClass && self->fClass->fBeginRange ? self->fClass->fBeginRange(self, parent, flags)
                                                     : TOVA_E_GENERIC;
}

void TContentParser_EndRange(TContentParser* self, int32_t result, tova_pix* out_last)
{
    if (self->fClass && self->fClass->fEndRange)
        self->fClass->fEndRange(self, result, out_last);
}

int32_t TContentParser_ScriptSource(TContentParser* self, void* script, TString* out_text, void** out_thread)
{
    return self->fClass && self->fClass->fScriptSource ? self->fClass->fScriptSource(self, script, out_text, out_thread)
                                                       : TOVA_E_GENERIC;
}

int32_t TContentParser_SourceOffset(TContentParser* self, const char* at)
{
    if (self->fExternalParsingContents != 0 || self->fInternalStart == nullptr || at < self->fInternalStart ||
        self->fOutline == nullptr)
        return -1;
    return self->fOutline->fSourceOffset + int32_t(at - self->fInternalStart);
}

tova_bool TContentParser_ChangeCharSet(TContentParser* self, int32_t charset)
{
    if (charset == -1)
        return tova_false;
    const int32_t current = self->fCharSetState.fCharSet;
    if (current >= 0) {
        if (charset == current)
            return tova_false;
        const int32_t langset = CharSetInfo_GetLangSet(charset);
        if (langset >= 0 && langset == CharSetInfo_GetLangSet(current))
            return tova_false;
    }
    TCharSetState_SetCharSet(&self->fCharSetState, charset);
    return tova_true;
}

void TContentParser_SetCharSetState(TContentParser* self, const TCharSetState* state)
{
    self->fCharSetState = *state;
}

const TxxMLInfo* TContentParser_MLInfo(TContentParser* self, int32_t ml)
{
    if (!self->fClass || !self->fClass->fSchema)
        return nullptr;
    return TxxMLSchema_Info(self->fClass->fSchema, ml);
}

tova_bool TContentParser_DetectML(TContentParser* self, const char* text, int32_t length, tova_bool by_namespace,
                                  const TxxMLInfo** out_info)
{
    *out_info = nullptr;
    if (!self->fClass || !self->fClass->fSchema)
        return tova_false;
    const int32_t ml = TxxMLSchema_DetectML(self->fClass->fSchema, text, length, by_namespace);
    *out_info = TxxMLSchema_Info(self->fClass->fSchema, ml);
    return ml != TOVA_xxML_UNKNOWN ? tova_true : tova_false;
}

int32_t TContentParser_CreateElement(TContentParser* self, const char* name, int32_t length, uint32_t flags,
                                     tova_pix* out_item)
{
    *out_item = tova_pix_nil;
    if (!self->fClass || !self->fClass->fCreateElement || name == nullptr || length <= 0)
        return TOVA_E_INVAL;
    const uint8_t first = uint8_t(name[0]);
    const bool starts_name = (tova_ctype_table[first] & 0x3) != 0 || first == ':' || first == '_' || first >= 0x80;
    if (!starts_name)
        return TOVA_E_INVAL;
    return self->fClass->fCreateElement(self, name, length, flags, out_item);
}

void TContentParser_SetOutputMode(TContentParser* self, int32_t mode, int32_t default_mode)
{
    if (mode == 0)
        mode = default_mode;
    TPageOutline* outline = self->fOutline;
    if (!outline)
        return;
    switch (mode) {
    case 1:
        TPageOutline_SetDocMode(outline, tova_false, tova_true);
        break;
    case 2:
        TPageOutline_SetDocMode(outline, tova_false, tova_false);
        break;
    case 3:
        TPageOutline_SetDocMode(outline, tova_true, tova_false);
        break;
    default:
        TOVA_ASSERT(mode >= 1 && mode <= 3);
        break;
    }
}

void TContentParser_ApplyCharSet(TContentParser* self)
{
    TPageOutline* outline = self->fOutline;
    if (!outline || (outline->fFlag & TOVA_OUTLINE_DOCTREEREADY))
        return;
    TOVA_ASSERT(self->fCharSetState.fCharSet >= 0);
    if (self->fCharSetState.fCharSet < 0)
        return;
    outline->fCharSet = self->fCharSetState.fCharSet;
    outline->fArchCharSet = TCharSetState_ArchCharSet(&self->fCharSetState);
    outline->fFlag |= TOVA_OUTLINE_DOCTREEREADY;
}

int32_t TContentParser_Parse(TContentParser* self, const char* data, int32_t length, const char* internal_start,
                             int32_t charset, tova_bool range, int32_t* out_consumed)
{
    if (!self->fClass || !self->fClass->fParse) {
        *out_consumed = -1;
        return TOVA_E_GENERIC;
    }
    const bool own_content = self->fExternalParsingContents == 0;
    if (own_content) {
        // A start outside the data would turn every later source offset into nonsense.
        TOVA_ASSERT(internal_start >= data && internal_start <= data + length);
        if (internal_start < data || internal_start > data + length)
            internal_start = data;
        self->fInternalStart = internal_start;
    }
    if (self->fOutline && self->fOutline->fCharSet < 0 && self->fCharSetState.fCharSet >= 0)
        TContentParser_ApplyCharSet(self);
    int32_t consumed = 0;
    const int32_t result = self->fClass->fParse(self, data, length, charset, range, &consumed);
    *out_consumed = consumed;
    if (own_content && self->fOutline) {
        const int32_t beyond = consumed - int32_t(internal_start - data);
        if (beyond > 0)
            self->fOutline->fSourceOffset += beyond;
    }
    return result;
}

namespace {

const TxxMLSchemaEntry* EntryOf(TContentParser* self, const TxxMLInfo* owner)
{
    const TxxMLSchemaEntry* entry = nullptr;
    if (owner) {
        if (self->fClass && self->fClass->fMLInfo)
            entry = self->fClass->fMLInfo(self, owner->fxxMLID, owner->fEntry);
        else
            entry = owner->fEntry;
    }
    return entry ? entry : self->fDefaultMLInfo;
}

}  // namespace

const void* TContentParser_ElementInfo(TContentParser* self, const TxxMLInfo* owner, const char* name, int32_t length)
{
    const TxxMLSchemaEntry* entry = EntryOf(self, owner);
    return entry && entry->fElementLookup ? entry->fElementLookup(name, length) : nullptr;
}

const void* TContentParser_AttributeInfo(TContentParser* self, const TxxMLInfo* owner, const char*, int32_t,
                                         const char* name, int32_t length)
{
    const TxxMLSchemaEntry* entry = EntryOf(self, owner);
    return entry && entry->fAttrLookup ? entry->fAttrLookup(nullptr, -2, name, length) : nullptr;
}
