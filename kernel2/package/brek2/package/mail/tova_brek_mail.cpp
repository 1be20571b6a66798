// The operator mail over the generic mail objects.
#include "package/brek2/package/mail/tova_brek_mail.h"

namespace tova2 {

namespace {

// Gives the generic mail a class whose headers are found by token id in the class's MIME tree.
// InitMail hangs a headers object and a body object on a new mail, and the header functions then
// go through Find to reach the class arena, the header list and the node. The body functions pass
// straight on to the mail's body object. The class has to be initialized before mails are made
// from it, since that is what installs InitMail.
tova_bool InitMail(TMailClass* cls, tova_handle mail)
{
    const tova_handle headers = TMailHeaders_New(cls);
    const tova_handle body = headers ? TMailBody_New(cls) : tova_handle_nil;
    if (!body) {
        TMailHeaders_Delete(headers);
        return tova_false;
    }
    TMailRecord record = TMail_Read(mail);
    record.fHeaders = headers;
    record.fBody = body;
    __builtin_memcpy(tova_std_handle_lock(mail), &record, sizeof record);
    tova_std_handle_unlock(mail);
    return tova_true;
}

void FinalizeMail(TMailClass*, tova_handle) {}

constexpr TMailClassTemplate kTemplate = {
    int32_t(sizeof(TMailRecord)),        InitMail, FinalizeMail, int32_t(sizeof(TMailHeadersRecord)), -1,
    nullptr,                             nullptr,  int32_t(sizeof(TMailBodyRecord)), nullptr,          nullptr,
};

// Where a header lives. A nil fClass means the mail has no class or no headers object, and a nil
// fHeader with the other two set means that this id is not in the list.
struct Place {
    TMailClass* fClass = nullptr;
    tova_pix fList = tova_pix_nil;
    tova_pix fHeader = tova_pix_nil;
};

Place Find(tova_handle mail, int32_t id)
{
    Place place;
    const TMailRecord record = TMail_Read(mail);
    if (!record.fClass || !record.fHeaders)
        return place;
    TMailHeadersRecord headers{};
    __builtin_memcpy(&headers, tova_std_handle_lock(record.fHeaders), sizeof headers);
    tova_std_handle_unlock(record.fHeaders);
    place.fClass = record.fClass;
    place.fList = headers.fList;
    place.fHeader = TMIMETree_FindHeaderByID(&record.fClass->fArena, headers.fList, TOVA_MIMEREG_BREKMAIL, id);
    return place;
}

}  // namespace

tova_bool TBREKMailClass_Initialize(TMailClass* cls)
{
    cls->fTemplate = kTemplate;
    return TMailClass_Initialize(cls);
}

void TBREKMailClass_Finalize(TMailClass* cls) { TMailClass_Finalize(cls); }

void TBREKMail_Delete(tova_handle mail) { TMail_Delete(mail); }

tova_bool TBREKMail_SetHeader(tova_handle mail, int32_t id, const char* bytes, int32_t length, tova_bool replace)
{
    const Place place = Find(mail, id);
    if (!place.fClass || !place.fList)
        return tova_false;
    // Without `replace` an existing value is left as it is and the call answers 0.
    if (place.fHeader && !replace)
        return tova_false;
    MIMEData* arena = &place.fClass->fArena;
    tova_pix node = place.fHeader;
    TMIMEHeader header{};
    if (node) {
        header = TMIMETree_Read<TMIMEHeader>(arena, node);
    } else {
        node = TTree_AddZeroNode(&arena->fTree, int32_t(sizeof(TMIMEHeader)));
        if (!node)
            return tova_false;
        TMIMEFragment_Set(&header.fName, TOVA_MIMEFRAG_TOKEN, TMIMEFragment_TokenData(TOVA_MIMEREG_BREKMAIL, id), 0,
                          tova_true);
    }
    // The value goes into the local copy of the header; the tree's node is written after it
    // succeeds.
    if (!TMIMEFragment_SetCopy(&header.fValue, bytes, length)) {
        // A new node that did not get its value is never listed.
        if (!place.fHeader)
            TTree_Remove(&arena->fTree, node);
        return tova_false;
    }
    TMIMETree_Write(arena, node, header);
    // A replaced node is still in the list, so it is taken out before it is chained again at the
    // end.
    if (TTree_IsChained(&arena->fTree, node))
        TTree_Unchain(&arena->fTree, node);
    TTree_ChainChildBefore(&arena->fTree, place.fList, tova_pix_nil, node);
    return tova_true;
}

const char* TBREKMail_RefHeader(tova_handle mail, int32_t id, int32_t mode, int32_t* out_length)
{
    const Place place = Find(mail, id);
    if (out_length)
        *out_length = 0;
    if (!place.fHeader)
        return nullptr;
    const TMIMEHeader header = TMIMETree_Read<TMIMEHeader>(&place.fClass->fArena, place.fHeader);
    return TMIMEFragment_Ref(&header.fValue, mode, out_length);
}

void TBREKMail_UnrefHeader(tova_handle mail, int32_t id, int32_t mode)
{
    // The header is looked up again by id, so it must not be replaced between the reference and
    // this call, or another value would be given back. The mode must be the one it was referenced
    // with.
    const Place place = Find(mail, id);
    if (!place.fHeader)
        return;
    const TMIMEHeader header = TMIMETree_Read<TMIMEHeader>(&place.fClass->fArena, place.fHeader);
    TMIMEFragment_Unref(&header.fValue, mode);
}

tova_bool TBREKMail_SetBody(tova_handle mail, tova_vhandle data, int32_t length)
{
    return TMailBody_SetData(TMail_Read(mail).fBody, data, length);
}

const char* TBREKMail_RefBody(tova_handle mail, int32_t, int32_t* out_length)
{
    return TMailBody_RefData(TMail_Read(mail).fBody, out_length);
}

void TBREKMail_UnrefBody(tova_handle mail, int32_t) { TMailBody_UnrefData(TMail_Read(mail).fBody); }

}  // namespace tova2
