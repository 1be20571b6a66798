// The scan library's system initialisation.
#include "zyn_system.h"

#include "zyn_config.h"
#include "zyn_file.h"
#include "zyn_index.h"
#include "zyn_module.h"
#include "zyn_sigdb.h"
#include "zyn_store.h"
#include "zyn_text.h"

namespace {

// The empty database that replaces a broken or discarded one.
constexpr char kDatabaseName[] = "0";
constexpr uint32_t kDatabaseBudget = 307200;
constexpr uint32_t kDatabaseBlockSize = 160;
constexpr uint32_t kDatabaseCapacity = 1800;

// The creator's handle of the store lock. A handle of this platform is an
// address, which the store's 32-bit word cannot hold, so the creator keeps
// it here; the other processes open the lock by its name.
ZynSemaphore* gStoreLock = nullptr;

struct Initialisation {
    ZynFileRef* database = nullptr;
    ZynFileRef* configFile = nullptr;
    ZynHandle config = 0;
    ZynHandle db = 0;

    ~Initialisation()
    {
        if (database)
            database->release(database);
        if (configFile)
            configFile->release(configFile);
    }
    // The store stays for whoever looks at it; its records must not keep
    // this process's file objects, which end here.
    int fail()
    {
        ZynConfig_BindFile(config, nullptr);
        if (db != 0) {
            ZynSigDB_Close(db);
            (void)ZynSigDB_BindFile(db, nullptr);
        }
        ZynSemaphoreClose(gStoreLock);
        gStoreLock = nullptr;
        return -1;
    }
};

bool CreateEmptyDatabase(ZynFileRef* ref)
{
    return ZynSigDB_Create(ref, kDatabaseName, kDatabaseBudget, kDatabaseBlockSize, kDatabaseCapacity) == 0;
}

bool EmptyModuleImage()
{
    ZynFile* file = ZynFileOpen("zyn.xlm", kZynFileRewrite);
    if (!file)
        return false;
    const bool cut = ZynFileTruncate(file, 0) == 0;
    return ZynFileClose(file) == 0 && cut;
}

// The module image read whole into a pool block of its length + 1, or 0.
ZynHandle LoadModuleImage()
{
    ZynFile* file = ZynFileOpen("zyn.xlm", kZynFileRead);
    if (!file)
        return 0;
    const uint32_t length = file->payloadSize;
    const ZynHandle image = length < 0xFFFFFFFFu ? ZynPoolAlloc(length + 1) : 0;
    auto* bytes = static_cast<uint8_t*>(ZynPoolPointer(image));
    const bool read = bytes && ZynFileRead(file, bytes, length) == static_cast<int64_t>(length);
    ZynFileClose(file);
    if (read && ZynModuleImage_Check(bytes, length) == 0) {
        bytes[length] = 0;
        return image;
    }
    if (read)
        ZynSetError(kZynErrorModuleImage);
    if (image != 0)
        ZynPoolFree(image);
    return 0;
}

bool InTransaction(ZynHandle config)
{
    const char* value;
    return ZynConfig_Get(config, kZynConfigDefault, "InTransaction", &value) == 0 && ZynTextToSigned(value) != 0;
}

}  // namespace

int ZynSystemInitialize()
{
    if (ZynStoreCreate() != 0)
        return -1;
    Initialisation init;
    ZynSemaphoreClose(gStoreLock);
    gStoreLock = ZynSemaphoreCreate(kZynStoreLockName);
    if (!gStoreLock || ZynSemaphoreRelease(gStoreLock) != 0)
        return init.fail();

    init.database = ZynFileRef_New("zyn.sdb");
    init.configFile = ZynFileRef_New("zyn.cfg");
    if (!init.database || !init.configFile)
        return init.fail();

    ZynHandle& config = init.config;
    config = ZynConfig_Load(init.configFile);
    if (config == 0) {
        // A broken file gives way to the defaults.
        config = ZynConfig_Load(nullptr);
        if (config == 0)
            return init.fail();
        ZynConfig_BindFile(config, init.configFile);
    }
    ZynSystemRecord* system = ZynStoreSystem();
    system->configuration = config;

    if (InTransaction(config)) {
        // An update was cut off: what it left is not to be trusted.
        if (!CreateEmptyDatabase(init.database) || !EmptyModuleImage())
            return init.fail();
        if (ZynConfig_Set(config, kZynConfigDefault, "NeedReset", "2") != 0 ||
            ZynConfig_Set(config, kZynConfigDefault, "InTransaction", "0") != 0) {
            return init.fail();
        }
    }

    ZynHandle& db = init.db;
    db = ZynSigDB_Load(init.database);
    if (db == 0) {
        if (!CreateEmptyDatabase(init.database) || (db = ZynSigDB_Load(init.database)) == 0 ||
            ZynConfig_Set(config, kZynConfigDefault, "NeedReset", "2") != 0) {
            return init.fail();
        }
    }
    system->signatureDatabase = db;

    if (ZynSigDB_BindFile(db, init.database) != 0 || ZynSigDB_Open(db, kZynSigDBWrite) != 0)
        return init.fail();
    // A failed build leaves no index, which every scan then reports.
    system->signatureIndex = ZynSigIndex_Build(db);
    ZynSigDB_Close(db);
    (void)ZynSigDB_BindFile(db, nullptr);

    system->moduleImage = LoadModuleImage();
    if (system->moduleImage == 0 && ZynConfig_Set(config, kZynConfigDefault, "NeedReset", "2") != 0)
        return init.fail();

    // The keys stay in the pool when the file cannot take them; they are
    // written at the next save of a bound configuration.
    (void)ZynConfig_EnsureDefaults(config);
    ZynConfig_BindFile(config, nullptr);
    return 0;
}
