// The operator MIME reader: the standard classes' procedures with the
// operator tokenizer's line rules and the operator class names in messages.
#include "package/brek2/libbrek/tova_mime_fparser.h"

#include "package/tova/package/mime/tova_mime_nparser.h"

namespace tova2 {

namespace {

using Lock = struct ParserLock {
    // Locks the parser's handle for the guard's scope. A nil parser leaves fRecord null, and the
    // destructor then unlocks nothing.
    explicit ParserLock(TMIMEParser parser) : fParser(parser)
    {
        fRecord = parser ? static_cast<TMIMEParserRecord*>(tova_std_handle_lock(parser)) : nullptr;
    }
    ~ParserLock()
    {
        if (fRecord)
            tova_std_handle_unlock(fParser);
    }
    // Copying is deleted because a copied guard would unlock the same handle a second time.
    ParserLock(const ParserLock&) = delete;
    ParserLock& operator=(const ParserLock&) = delete;
    TMIMEParser fParser;
    TMIMEParserRecord* fRecord;
};

// Both variants carry the same class name and the same second flag; they differ in the first and
// third flags alone.
constexpr TMIMETokenizerVariant kVariant = {"iTBREKMIMETokenizer", tova_true, tova_true, tova_false};
// The first BREK05 handsets' reader: "X-" headers are cut like the others.
constexpr TMIMETokenizerVariant kOlderVariant = {"iTBREKMIMETokenizer", tova_false, tova_true, tova_true};

// A tree marked for the older reader gets no debug text from the procedures below, and in Progress
// it also gets different answers.
bool Quiet(const MIMEData* tree) { return MIMEData_IsOlderReader(tree); }

// The variant is chosen anew on each call from the tree behind the tokenizer's parser. A tokenizer
// with no parser yet takes kVariant.
int32_t iTBREKMIMETokenizer_Read(TMIMETokenizerRecord* self, int32_t state, const char* bytes, int32_t length,
                                 tova_bool end_of_data)
{
    const bool older = self->fParserPtr && MIMEData_IsOlderReader(self->fParserPtr->fTree);
    return TMIMETokenizer_ReadVariant(self, state, bytes, length, end_of_data, older ? &kOlderVariant : &kVariant);
}

// Checks the encoding before the standard maker sees it: 0 up to and including
// TOVA_MIMECODING_BASE64 passes, and -1 gives nil. A null self cannot be quiet, so its message is
// printed.
tova_pix iTBREKMIMEMaker_NewBody(TMIMEMakerRecord* self, tova_pix part, int32_t charset, int32_t encoding)
{
    if (encoding < 0 || encoding > TOVA_MIMECODING_BASE64) {
        if (!(self && Quiet(self->fTree)))
            tovaDebugPrintfPeer("iTBREKMIMEMaker_NewBody : Unsupported codec %d\n", int(encoding));
        return tova_pix_nil;
    }
    return iTNmlMIMEMaker.fNewBody(self, part, charset, encoding);
}

// Only source types 0 and 1 are passed on; any other answers false without touching the header
// here.
tova_bool iTBREKMIMEMaker_SetHeaderSrcSpecID(TMIMEMakerRecord* self, tova_pix header, int32_t which,
                                             int32_t registry, int32_t index)
{
    if (which != 0 && which != 1) {
        if (!(self && Quiet(self->fTree)))
            tovaDebugPrintfPeer("iTBREKMIMEMaker_SetHeaderSrcSpecID : no such src-type %d\n", int(which));
        return tova_false;
    }
    return iTNmlMIMEMaker.fSetHeaderSrcSpecID(self, header, which, registry, index);
}

// Hands the standard initializer the operator's maker and tokenizer, so that the two procedures
// above and the variant choice take effect.
tova_bool iTBREKMIMEParser_Initialize(TMIMEParserRecord* self, MIMEData* tree)
{
    return iTNmlMIMEParser_InitializeWith(self, tree, &iTBREKMIMEMaker, &iTBREKMIMETokenizer);
}

// Called for the unready, finished and error states alone, so the default case stands for the
// error state.
const char* StateName(int32_t state)
{
    switch (state) {
    case TOVA_MIMEParser_STATE_UNREADY: return "TOVA_MIMEParser_STATE_UNREADY";
    case TOVA_MIMEParser_STATE_FINISHED: return "TOVA_MIMEParser_STATE_FINISHED";
    default: return "TOVA_MIMEParser_STATE_ERROR";
    }
}

// Sorts out the states in which nothing can be read and leaves the reading itself to the standard
// run procedure.
int32_t iTBREKMIMEParser_Progress(TMIMEParserRecord* self)
{
    const int32_t state = self->fState;
    if (Quiet(self->fTree)) {
        // The older reader answers its stored error, and -1 in every state
        // that reads nothing, the finished one included.
        if (state == TOVA_MIMEParser_STATE_ERROR) return self->fError != 0 ? self->fError : TOVA_E_GENERIC;
        // READY to BODY, both included, may run. A finished older reader therefore answers
        // TOVA_E_GENERIC, where the other path answers TOVA_E_OK.
        if (state < TOVA_MIMEParser_STATE_READY || state > TOVA_MIMEParser_STATE_BODY) return TOVA_E_GENERIC;
        return iTNmlMIMEParser.fRun(self);
    }
    if (state == TOVA_MIMEParser_STATE_UNREADY || state == TOVA_MIMEParser_STATE_FINISHED ||
        state == TOVA_MIMEParser_STATE_ERROR) {
        tovaDebugPrintfPeer("iTBREKMIMEParser_Progress : current state was %d(%s)\n", int(state), StateName(state));
        // An error state with no stored error still has to answer a failure, so zero is replaced.
        if (state == TOVA_MIMEParser_STATE_ERROR)
            return self->fError != 0 ? self->fError : TOVA_E_GENERIC;
        return state == TOVA_MIMEParser_STATE_FINISHED ? TOVA_E_OK : TOVA_E_GENERIC;
    }
    // The named idle states have returned by now; what is caught here is a number outside the
    // known states.
    if (state > TOVA_MIMEParser_STATE_ERROR || state < 0) {
        tovaDebugPrintfPeer("iTBREKMIMEParser_Progress : unsupported state... %d\n", int(state));
        return TOVA_E_GENERIC;
    }
    return iTNmlMIMEParser.fRun(self);
}

// Starts from a copy of the standard table and replaces two entries, so the remaining procedures
// stay the standard ones.
TMIMEParserClass MakeParserClass()
{
    TMIMEParserClass cls = iTNmlMIMEParser;
    cls.fInitialize = iTBREKMIMEParser_Initialize;
    cls.fRun = iTBREKMIMEParser_Progress;
    return cls;
}

TMIMEMakerClass MakeMakerClass()
{
    TMIMEMakerClass cls = iTNmlMIMEMaker;
    cls.fNewBody = iTBREKMIMEMaker_NewBody;
    cls.fSetHeaderSrcSpecID = iTBREKMIMEMaker_SetHeaderSrcSpecID;
    return cls;
}

TMIMETokenizerClass MakeTokenizerClass()
{
    TMIMETokenizerClass cls = iTNmlMIMETokenizer;
    cls.fRead = iTBREKMIMETokenizer_Read;
    return cls;
}

}  // namespace

const TMIMEParserClass iTBREKMIMEParser = MakeParserClass();
const TMIMEMakerClass iTBREKMIMEMaker = MakeMakerClass();
const TMIMETokenizerClass iTBREKMIMETokenizer = MakeTokenizerClass();

TMIMEParser TBREKMIMEParser_New(MIMEData* tree, uint32_t options)
{
    return TMIMEParser_New(&iTBREKMIMEParser, tree, options);
}

tova_bool TBREKMIMEParser_SetSrc(TMIMEParser parser, const char* bytes, int32_t length, tova_bool complete)
{
    {
        // The inner block ends the lock before the standard SetSrc is given the handle. A nil
        // parser fails here too.
        Lock r(parser);
        if (!r.fRecord || !(r.fRecord->fOptions & TOVA_MIMEParser_OPTION_REFERENCE))
            return tova_false;
    }
    return TMIMEParser_SetSrc(parser, bytes, length, complete);
}

int32_t TBREKMIMEParser_Progress(TMIMEParser parser, int32_t* out_unread)
{
    const int32_t result = TMIMEParser_Progress(parser);
    if (out_unread) {
        Lock r(parser);
        // The buffer is looked at after the run, so the count is what this call left. With 10
        // bytes left and no end of data the answer is 10; in reference mode it is 0.
        const TMIMEBuffer& b = r.fRecord->fBuffer;
        *out_unread = 0;
        if (!(r.fRecord->fOptions & TOVA_MIMEParser_OPTION_REFERENCE) && !b.fEndOfData)
            *out_unread = b.fLength;
    }
    return result;
}

void TBREKMIMEParser_Delete(TMIMEParser parser) { TMIMEParser_Delete(parser); }

TMIMEData TBREKMIMEParser_TakeMIMEData(TMIMEParser parser) { return TMIMEParser_TakeMIMEData(parser); }

}  // namespace tova2
