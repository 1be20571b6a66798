// Contents: the handler-answer and argument records.
#include "tova/libinet/content/tova_content_answer.h"

#include "tova/libinet/content/tova_content.h"
#include "tova/libinet/content/tova_contentclass.h"

// Asks a content's handler class for an answer and keeps it on the content, beside an argument
// record whose presence marks the answer as settled. TContent_AskHandler makes the two records,
// runs the class's procedure and then keeps both, only a blank answer, or neither, depending on
// the result. The other functions make, fill and free the records. A data block belongs to one
// answer outright while a name is shared by reference count, so the two setters let go of their
// old value differently.
tova_bool TContentAnswer_Initialize(TContentAnswer* answer)
{
    *answer = TContentAnswer{TOVA_CONTENT_ANSWER_NOT_ASKED, tova_handle_nil, tova_vhandle_nil, {0, 0}};
    return tova_true;
}

void TContentAnswer_Finalize(TContentAnswer* answer)
{
    // Going through the setters leaves both fields nil, so finalizing a second time releases
    // nothing twice.
    TContentAnswer_SetData(answer, tova_vhandle_nil);
    TContentAnswer_SetName(answer, tova_handle_nil);
}

TContentAnswer* TContentAnswer_New()
{
    TovaMemoryFromScope from(TOVA_MEMFROM_TCONTENT);
    auto* answer = static_cast<TContentAnswer*>(tova_std_memory_alloc(int32_t(sizeof(TContentAnswer))));
    if (answer) (void)TContentAnswer_Initialize(answer);
    return answer;
}

void TContentAnswer_Delete(TContentAnswer* answer)
{
    if (!answer) return;
    TContentAnswer_Finalize(answer);
    tova_std_memory_free(answer);
}

void TContentAnswer_SetData(TContentAnswer* answer, tova_vhandle data)
{
    // Setting the block already held must not free it, since the same handle is stored again
    // below.
    if (answer->fData && answer->fData != data) tova_std_vhandle_free(answer->fData);
    answer->fData = data;
}

void TContentAnswer_SetName(TContentAnswer* answer, TFixedString name)
{
    // The new reference first, so that a record given its own name again keeps it.
    if (name) (void)TFixedString_AddRefCount(name, 1);
    if (answer->fName) (void)TFixedString_AddRefCount(answer->fName, -1);
    answer->fName = name;
}

tova_bool TContentArgument_Initialize(TContentArgument* argument)
{
    (void)argument;
    return tova_true;
}

void TContentArgument_Finalize(TContentArgument* argument) { (void)argument; }

TContentArgument* TContentArgument_New()
{
    TovaMemoryFromScope from(TOVA_MEMFROM_TCONTENT);
    auto* argument = static_cast<TContentArgument*>(tova_std_memory_alloc(int32_t(sizeof(TContentArgument))));
    if (argument) {
        // Set here because TContentArgument_Initialize leaves the record untouched.
        argument->fValue = 0;
        (void)TContentArgument_Initialize(argument);
    }
    return argument;
}

void TContentArgument_Delete(TContentArgument* argument)
{
    if (!argument) return;
    TContentArgument_Finalize(argument);
    tova_std_memory_free(argument);
}

int32_t TContent_AskHandler(TContent* content, int32_t argument, const TContentAnswer** out_answer)
{
    if (out_answer) *out_answer = nullptr;
    // The argument is not compared: after an answer to 1, a request with 2 still gets the answer
    // to 1.
    if (content->fAnswer && content->fArgument) {
        if (out_answer) *out_answer = content->fAnswer;
        return content->fAnswer->fResult;
    }
    // An answer can stand here without an argument, left by an earlier request that found no
    // procedure.
    TContentAnswer_Delete(content->fAnswer);
    content->fAnswer = TContentAnswer_New();
    // No argument is made when the answer failed, so the one test below covers both allocations.
    content->fArgument = content->fAnswer ? TContentArgument_New() : nullptr;
    auto release = [&] {
        TContentAnswer_Delete(content->fAnswer);
        TContentArgument_Delete(content->fArgument);
        content->fAnswer = nullptr;
        content->fArgument = nullptr;
    };
    if (!content->fArgument) {
        release();
        return TOVA_E_NOMEM;
    }
    // Both records are in place while the procedure runs, so a nested request for this content
    // returns TOVA_CONTENT_ANSWER_NOT_ASKED instead of calling it again.
    content->fArgument->fValue = argument;
    const TContentClass* klass = content->fContentSpec ? content->fContentSpec->fClass : nullptr;
    const int32_t result = klass && klass->fAnswerProc
                               ? klass->fAnswerProc(klass->fAnswerData, content, argument, content->fAnswer)
                               : TOVA_CONTENT_ANSWER_NO_PROC;
    // Tested before the general failure case because this code is negative too (-14) and would
    // otherwise drop the answer record. A procedure may also return it itself.
    if (result == TOVA_CONTENT_ANSWER_NO_PROC) {
        // A fresh answer, so that what a procedure left half made is not kept;
        // without the argument the next request asks again.
        TContentAnswer_Finalize(content->fAnswer);
        (void)TContentAnswer_Initialize(content->fAnswer);
        TContentArgument_Delete(content->fArgument);
        content->fArgument = nullptr;
        return result;
    }
    if (result < 0) {
        release();
        return result;
    }
    // The returned code replaces whatever the procedure wrote into fResult.
    content->fAnswer->fResult = result;
    if (out_answer) *out_answer = content->fAnswer;
    return result;
}
