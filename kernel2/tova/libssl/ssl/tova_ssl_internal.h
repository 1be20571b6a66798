// What the connection's parts share: logging and events, the buffers, the
// socket access, the record layers, the key derivations and the cipher
// states. Callers hold the connection's buffers locked (TSSLLockedBuffers).
#pragma once

#include "tova/libssl/ssl/tova_ssl.h"
#include "tova/libtova/memory/tova_memory.h"

#include <initializer_list>

namespace tova2 {

// ---- Alerts ------------------------------------------------------------------------------
enum : int32_t {
    TOVA_SSL3_ALERT_WARNING = 1,
    TOVA_SSL3_ALERT_FATAL = 2,
    TOVA_SSL3_AD_CLOSE_NOTIFY = 0,
    TOVA_SSL3_AD_UNEXPECTED_MESSAGE = 10,
    TOVA_SSL3_AD_BAD_RECORD_MAC = 20,
    TOVA_TLS1_AD_DECRYPTION_FAILED = 21,
    TOVA_TLS1_AD_RECORD_OVERFLOW = 22,
    TOVA_SSL3_AD_HANDSHAKE_FAILURE = 40,
    TOVA_TLS1_AD_INTERNAL_ERROR = 80,
};
// Record content types.
enum : int32_t {
    TOVA_SSL3_RT_CHANGE_CIPHER_SPEC = 20,
    TOVA_SSL3_RT_ALERT = 21,
    TOVA_SSL3_RT_HANDSHAKE = 22,
    TOVA_SSL3_RT_APPLICATION_DATA = 23,
};
// Connection events.
enum : int32_t {
    TOVA_SSL_EVENT_SOCKET = 0,
    TOVA_SSL_EVENT_DELETED = 1,
    TOVA_SSL_EVENT_STATE = 2,
    TOVA_SSL_EVENT_VERSION = 3,
    TOVA_SSL_EVENT_READ_CIPHER = 4,
    TOVA_SSL_EVENT_WRITE_CIPHER = 5,
    TOVA_SSL_EVENT_READ_SEQUENCE = 6,
    TOVA_SSL_EVENT_WRITE_SEQUENCE = 7,
    TOVA_SSL_EVENT_TIMER_START = 8,
    TOVA_SSL_EVENT_TIMER_STOP = 9,
    TOVA_SSL_EVENT_TIMER_EXPIRED = 10,
    TOVA_SSL_EVENT_RECORD_SENT = 11,
    TOVA_SSL_EVENT_RECORD_RECEIVED = 12,
};

// ---- Logging and events ------------------------------------------------------------------
void iTSSL_Log(TSSLLibrary* klass, const char* format, ...) __attribute__((format(printf, 2, 3)));
void iTSSL_Event(TSSL* self, int32_t kind, intptr_t a, intptr_t b);
void iTSSL_AlertEvent(TSSL* self);
// Moves to the state with its log line and event.
void iTSSL_SetState(TSSL* self, int32_t state);
const char* iTSSL_HostName(TSSL* self);
void iTSSL_RemoveSession(TSSL* self);

// Holds the connection's buffer storages locked while an operation runs.
class TSSLLockedBuffers {
public:
    explicit TSSLLockedBuffers(TSSL* self);
    ~TSSLLockedBuffers();
    TSSLLockedBuffers(const TSSLLockedBuffers&) = delete;
    TSSLLockedBuffers& operator=(const TSSLLockedBuffers&) = delete;

private:
    TSSL* fSelf;
};
void iTSSL_ResetBuf(TSSLBuf* buf);
tova_bool iTSSL_SharedStorage(const TSSL* self);
int32_t iTSSL_StorageSize(const TSSLBuf* buf);

// ---- Timers, sessions, the host's answers ----------------------------------------------
void iTSSL_StartTimer(TSSL* self, int32_t event);
void iTSSL_StopTimer(TSSL* self);
int32_t iTSSL_LoadSession(TSSL* self);
// The connection forgets the session it offered (id, resuming bit, accepted
// problems, server chain); the session store keeps it.
void iTSSL_DropSession(TSSL* self);
// Bytes of the class's random generator, under the class mutex.
tova_bool iTSSL_Random(TSSL* self, uint8_t* out, int32_t length);
// The server chain's problem bits (also kept in fProblems).
uint32_t iTSSL_VerifyServerCertList(TSSL* self);
// Asks about the problems not accepted before: -2 (waiting for the host or
// going on), or the failure.
int32_t iTSSL_ConfirmServerCert(TSSL* self);
int32_t iTSSL_SelectClientCert(TSSL* self);
// 0 with the signature (room for the key's modulus), -2 while the host
// signs, or the failure.
int32_t iTSSL_EncryptByPrivateKey(TSSL* self, const uint8_t* data, int32_t length, uint8_t* out_signature,
                                  int32_t* out_length);
int32_t iTSSL_SaveSession(TSSL* self);
// The connection's session in the record form every store shares (its
// chain left out), and a record's session into the connection, which then
// resumes it over the protocol bit (an SSL 2.0 key argument into the current
// cipher states too when asked).
void iTSSL_SessionToRecord(const TSSL* self, TSSLSessionRecord* record);
void iTSSL_SessionFromRecord(TSSL* self, const TSSLSessionRecord* record, uint32_t bit, tova_bool current_key_arg);
// The server took the offered session back.
void iTSSL_CountReuse(TSSL* self);
// The server's hello began a full handshake: the session store forgets the
// host's session (a build's own cache keeps it until the handshake saves).
void iTSSL_BeginFullHandshake(TSSL* self);
// The handshake's read use of the certificate database: 0, or -2 while it
// is opened for editing.
int32_t iTSSL_OpenCertDB(TSSL* self);
void iTSSL_CloseCertDB(TSSL* self);
// The client certificates to choose from (in fClientCandidates): 0, or -6.
int32_t iTSSL_MakeClientCertList(TSSL* self);

// ---- Socket access -------------------------------------------------------------------------
int32_t iTSSL_SocketWrite(TSSL* self, const uint8_t* bytes, int32_t length);
int32_t iTSSL_SocketRead(TSSL* self, uint8_t* buffer, int32_t length);
// Reads until the read buffer holds `want` bytes: 0, or the read's code.
int32_t iTSSL_ReadUpTo(TSSL* self, int32_t want);
// The name a log line gives a read's failure.
const char* iTSSL_ReadError(int32_t code);
// Sends the write buffer's sealed bytes from where the last call stopped:
// 0 when all went (the buffer reset), -2 for a partial send, or the error.
int32_t iTSSL_SendBuffered(TSSL* self);

// ---- Key derivation -------------------------------------------------------------------------
inline constexpr int32_t TOVA_TLS_PRF_MAX_SEED_SIZE = 80;
// 0; -1 for a label and seed over 80 bytes; -6 without memory.
int32_t iTLS_PRF(const uint8_t* secret, int32_t secret_length, const char* label, const uint8_t* seed,
                 int32_t seed_length, uint8_t* out, int32_t length);
void iTSSL3_MasterSecret(const uint8_t pre_master[48], const uint8_t client_random[32],
                         const uint8_t server_random[32], uint8_t out[48]);
void iTSSL3_KeyBlock(const uint8_t master[48], const uint8_t server_random[32], const uint8_t client_random[32],
                     uint8_t* out, int32_t length);
// State 21's derivation into the pending cipher states (the master secret too when
// not resuming): 0, or -6 when the PRF fails.
int32_t iTSSL_GenerateKey(TSSL* self);
// The TLS 1.0 Finished value: 0 or the PRF's failure.
int32_t iTLS_FinishedValue(TSSL* self, const char* label, uint8_t out[12]);

// ---- Cipher states ---------------------------------------------------------------------------
// Sets up the direction's cipher state (write non-zero: the write side)
// from its current cipher state: 0, or -1 when the symmetric context cannot be made.
int32_t iTSSL_SetupCipherState(TSSL* self, tova_bool write);
// The pending cipher state of the direction becomes current with sequence number 0
// and its cipher state is set up; an SSL 3.0/TLS failure sends internal_error.
int32_t iTSSL_ActivateCipher(TSSL* self, tova_bool write);
void iTSSL_FinalizeCipherStates(TSSL* self);
TSSLCipherState* iTSSL_LockCipher(TSSL* self, tova_bool write);
void iTSSL_UnlockCipher(TSSL* self, tova_bool write);

// ---- SSL 3.0/TLS record layer --------------------------------------------------------------
// Where the next message goes (the write buffer's fOffset); room for its bytes in out_room.
uint8_t* iTSSL3_BeginRecord(TSSL* self, int32_t* out_room);
// Seals the message of the write buffer as a record of the type; collect
// keeps it for a later send, else everything collected is sent.
int32_t iTSSL3_Send(TSSL* self, int32_t type, tova_bool collect);
int32_t iTSSL_RecvCiphertext(TSSL* self);
int32_t iTSSL_DecryptStreamCipherText(TSSL* self);
// One record of data transfer: 0 with plaintext in the read buffer, or a code.
int32_t iTSSL3_Read(TSSL* self);
// An alert the server sent (`who` names the reader in the logs): -110 for
// close_notify, else -109; the session is forgotten unless it was a warning
// close_notify.
int32_t iTSSL3_ReceivedAlert(TSSL* self, const uint8_t* alert, const char* who);
int32_t iTSSL3_Write(TSSL* self, const uint8_t* data, int32_t length);
void iTSSL_Renegotiate(TSSL* self);

// ---- SSL 2.0 record layer --------------------------------------------------------------------
// The offset a message of the length goes to in the write buffer.
int32_t iTSSL2_MessageOffset(TSSL* self, int32_t length);
int32_t iTSSL2_Send(TSSL* self);
int32_t iTSSL2_RecvRecord(TSSL* self);
int32_t iTSSL2_Write(TSSL* self, const uint8_t* data, int32_t length);

// The SSL 3.0/TLS handshake's step of states 2 to 29.
int32_t iTSSL3_HandleStep(TSSL* self);
// The SSL 2.0 handshake's step of states 32 to 51.
int32_t iTSSL2_HandleStep(TSSL* self);

// ---- SSL 2.0 handshake ---------------------------------------------------------------------
// The SSL 2.0 alert procedure (connection, error code, result): -2 with the
// ERROR message due, or -1 for a code SSL 2.0 has no message for.
int32_t iTSSL2_Alert(TSSL* self, int32_t code, int32_t result);
// State 38's key material into the pending cipher states, from the master key, the
// challenge and the connection id: 0, or -6 without memory.
int32_t iTSSL2_GenerateKey(TSSL* self);

// ---- Alert procedures of SSL 3.0 and TLS 1.0 (states 30 and 31) ---------------------------
int32_t iTSSL3_Alert(TSSL* self, int32_t description, int32_t result);
int32_t iTLS1_Alert(TSSL* self, int32_t description, int32_t result);
int32_t iTSSL3_Alert_Pack(TSSL* self);
int32_t iTSSL3_Alert_Send(TSSL* self);

}  // namespace tova2
