// Mail objects: the generic mail, its class and its two blocks.
#include "package/brek2/package/mail/tova_mail.h"

#include "tova/libtova/clib/tova_clib.h"

namespace tova2 {

namespace {

template <typename Record>
Record ReadHandle(tova_handle handle)
{
    Record record{};
    if (handle) {
        tova_mem_copy(&record, tova_std_handle_lock(handle), int32_t(sizeof record));
        tova_std_handle_unlock(handle);
    }
    return record;
}

template <typename Record>
void WriteHandle(tova_handle handle, const Record& record)
{
    tova_mem_copy(tova_std_handle_lock(handle), &record, int32_t(sizeof record));
    tova_std_handle_unlock(handle);
}

TTree* Arena(TMailClass* cls) { return &cls->fArena.fTree; }

// Both fragments of every header under the node given back; the node stays.
void ReleaseHeadersUnder(TMailClass* cls, tova_pix node)
{
    for (tova_pix h = TTree_FirstChild(Arena(cls), node); h; h = TTree_Next(Arena(cls), h)) {
        TMIMEHeader header = TMIMETree_Read<TMIMEHeader>(&cls->fArena, h);
        TMIMEFragment_Finalize(&header.fName);
        TMIMEFragment_Finalize(&header.fValue);
        TMIMETree_Write(&cls->fArena, h, header);
    }
}

}  // namespace

tova_bool TMailClass_Initialize(TMailClass* cls) { return MIMEData_Initialize(&cls->fArena); }

void TMailClass_Finalize(TMailClass* cls)
{
    MIMEData_Finalize(&cls->fArena);
    tova_mem_fill(cls, 0, int32_t(sizeof *cls));
}

TMailRecord TMail_Read(tova_handle mail) { return ReadHandle<TMailRecord>(mail); }

tova_handle TMail_New(TMailClass* cls)
{
    const tova_handle mail = tova_std_handle_zeroalloc(cls->fTemplate.fMailSize);
    if (!mail)
        return tova_handle_nil;
    TMailRecord record{};
    record.fClass = cls;
    WriteHandle(mail, record);
    if (cls->fTemplate.fMailInit && !cls->fTemplate.fMailInit(cls, mail)) {
        TMail_Delete(mail);
        return tova_handle_nil;
    }
    return mail;
}

void TMail_Delete(tova_handle mail)
{
    if (!mail)
        return;
    const TMailRecord record = TMail_Read(mail);
    TMailClass* cls = record.fClass;
    if (cls && cls->fTemplate.fMailFinalize)
        cls->fTemplate.fMailFinalize(cls, mail);
    TMailHeaders_Delete(record.fHeaders);
    TMailBody_Delete(record.fBody);
    tova_mem_fill(tova_std_handle_lock(mail), 0, int32_t(sizeof(TMailRecord)));
    tova_std_handle_unlock(mail);
    tova_std_handle_free(mail);
}

tova_handle TMailHeaders_New(TMailClass* cls)
{
    const tova_handle headers = tova_std_handle_zeroalloc(cls->fTemplate.fHeaderSize);
    if (!headers)
        return tova_handle_nil;
    TMailHeadersRecord record{};
    record.fClass = cls;
    record.fList = TTree_AddZeroNode(Arena(cls), 1);
    bool made = record.fList != tova_pix_nil;
    if (made && cls->fTemplate.fHeaderSlots >= 0) {
        record.fSlots = TTree_AddZeroNode(Arena(cls), 1);
        made = record.fSlots != tova_pix_nil;
        for (int32_t i = 0; made && i <= cls->fTemplate.fHeaderSlots; ++i) {
            const tova_pix slot = TTree_AddZeroNode(Arena(cls), 1);
            made = slot != tova_pix_nil;
            if (made)
                TTree_ChainChildBefore(Arena(cls), record.fSlots, tova_pix_nil, slot);
        }
    }
    if (!made) {
        // The nodes made so far go with their roots.
        if (record.fSlots)
            TTree_Remove(Arena(cls), record.fSlots);
        if (record.fList)
            TTree_Remove(Arena(cls), record.fList);
        tova_std_handle_free(headers);
        return tova_handle_nil;
    }
    WriteHandle(headers, record);
    if (cls->fTemplate.fHeaderInit)
        cls->fTemplate.fHeaderInit(cls, headers);
    return headers;
}

void TMailHeaders_Delete(tova_handle headers)
{
    if (!headers)
        return;
    const TMailHeadersRecord record = ReadHandle<TMailHeadersRecord>(headers);
    TMailClass* cls = record.fClass;
    if (cls) {
        if (cls->fTemplate.fHeaderFinalize)
            cls->fTemplate.fHeaderFinalize(cls, headers);
        if (record.fSlots) {
            for (tova_pix s = TTree_FirstChild(Arena(cls), record.fSlots); s; s = TTree_Next(Arena(cls), s))
                ReleaseHeadersUnder(cls, s);
            TTree_Remove(Arena(cls), record.fSlots);
        }
        if (record.fList) {
            ReleaseHeadersUnder(cls, record.fList);
            TTree_Remove(Arena(cls), record.fList);
        }
    }
    tova_std_handle_free(headers);
}

tova_pix TMailHeaders_FindByID(tova_handle headers, int32_t registry, int32_t index)
{
    const TMailHeadersRecord record = ReadHandle<TMailHeadersRecord>(headers);
    return record.fClass ? TMIMETree_FindHeaderByID(&record.fClass->fArena, record.fList, registry, index)
                         : tova_pix_nil;
}

tova_handle TMailBody_New(TMailClass* cls)
{
    const tova_handle body = tova_std_handle_zeroalloc(cls->fTemplate.fBodySize);
    if (!body)
        return tova_handle_nil;
    TMailBodyRecord record{};
    record.fClass = cls;
    WriteHandle(body, record);
    if (cls->fTemplate.fBodyInit)
        cls->fTemplate.fBodyInit(cls, body);
    return body;
}

void TMailBody_Delete(tova_handle body)
{
    if (!body)
        return;
    const TMailBodyRecord record = ReadHandle<TMailBodyRecord>(body);
    if (record.fClass && record.fClass->fTemplate.fBodyFinalize)
        record.fClass->fTemplate.fBodyFinalize(record.fClass, body);
    if ((record.fFlags & TOVA_MAILBODY_OWNS_DATA) && record.fData)
        tova_std_vhandle_free(record.fData);
    if ((record.fFlags & TOVA_MAILBODY_OWNS_MIME) && record.fMIME)
        TMIMEData_Delete(record.fMIME);
    tova_std_handle_free(body);
}

tova_bool TMailBody_SetData(tova_handle body, tova_vhandle data, int32_t length)
{
    TMailBodyRecord record = ReadHandle<TMailBodyRecord>(body);
    if ((record.fFlags & TOVA_MAILBODY_OWNS_DATA) && record.fData && record.fData != data)
        tova_std_vhandle_free(record.fData);
    record.fData = data;
    record.fLength = data ? length : 0;
    if (data)
        record.fFlags |= TOVA_MAILBODY_OWNS_DATA;
    else
        record.fFlags &= ~TOVA_MAILBODY_OWNS_DATA;
    WriteHandle(body, record);
    return tova_true;
}

const char* TMailBody_RefData(tova_handle body, int32_t* out_length)
{
    const TMailBodyRecord record = ReadHandle<TMailBodyRecord>(body);
    if (out_length)
        *out_length = 0;
    if (!(record.fFlags & TOVA_MAILBODY_OWNS_DATA) || !record.fData)
        return nullptr;
    if (out_length)
        *out_length = record.fLength;
    return static_cast<const char*>(tova_std_vhandle_lock(record.fData));
}

void TMailBody_UnrefData(tova_handle body)
{
    const TMailBodyRecord record = ReadHandle<TMailBodyRecord>(body);
    if ((record.fFlags & TOVA_MAILBODY_OWNS_DATA) && record.fData)
        tova_std_vhandle_unlock(record.fData);
}

}  // namespace tova2
