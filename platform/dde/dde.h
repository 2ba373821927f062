#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// The DDE management library's calls on the D-Bus session bus (see README).
// Everything runs on the user-interface thread: DdeInitialize there, after the
// QApplication exists; callbacks are called from its event loop.
//
// Handles are plain numbers. String handles keep the exact CP932 bytes they were
// made from; DdeCmpStringHandles compares without regard to ASCII case, stepping
// over double-byte characters. Conversation and data handles are never reused.

using HSZ = uint32_t;
using HCONV = uint32_t;
// A data handle, or a callback's result code (TRUE/FALSE, DDE_FACK, ...).
using HDDEDATA = uintptr_t;

using DdeCallback = std::function<HDDEDATA(uint32_t type, uint32_t fmt, HCONV conv, HSZ hsz1,
                                           HSZ hsz2, HDDEDATA data, uintptr_t data1,
                                           uintptr_t data2)>;

// Transaction types.
constexpr uint32_t XTYPF_NOBLOCK = 0x0002;
constexpr uint32_t XTYPF_NODATA = 0x0004;
constexpr uint32_t XTYPF_ACKREQ = 0x0008;
constexpr uint32_t XCLASS_MASK = 0xFC00;
constexpr uint32_t XCLASS_BOOL = 0x1000;
constexpr uint32_t XCLASS_DATA = 0x2000;
constexpr uint32_t XCLASS_FLAGS = 0x4000;
constexpr uint32_t XCLASS_NOTIFICATION = 0x8000;
constexpr uint32_t XTYP_ERROR = 0x0000 | XCLASS_NOTIFICATION | XTYPF_NOBLOCK;
constexpr uint32_t XTYP_ADVDATA = 0x0010 | XCLASS_FLAGS;
constexpr uint32_t XTYP_ADVREQ = 0x0020 | XCLASS_DATA | XTYPF_NOBLOCK;
constexpr uint32_t XTYP_ADVSTART = 0x0030 | XCLASS_BOOL;
constexpr uint32_t XTYP_ADVSTOP = 0x0040 | XCLASS_NOTIFICATION;
constexpr uint32_t XTYP_EXECUTE = 0x0050 | XCLASS_FLAGS;
constexpr uint32_t XTYP_CONNECT = 0x0060 | XCLASS_BOOL | XTYPF_NOBLOCK;
constexpr uint32_t XTYP_CONNECT_CONFIRM = 0x0070 | XCLASS_NOTIFICATION | XTYPF_NOBLOCK;
constexpr uint32_t XTYP_XACT_COMPLETE = 0x0080 | XCLASS_NOTIFICATION;
constexpr uint32_t XTYP_POKE = 0x0090 | XCLASS_FLAGS;
constexpr uint32_t XTYP_REGISTER = 0x00A0 | XCLASS_NOTIFICATION | XTYPF_NOBLOCK;
constexpr uint32_t XTYP_REQUEST = 0x00B0 | XCLASS_DATA;
constexpr uint32_t XTYP_DISCONNECT = 0x00C0 | XCLASS_NOTIFICATION | XTYPF_NOBLOCK;
constexpr uint32_t XTYP_UNREGISTER = 0x00D0 | XCLASS_NOTIFICATION | XTYPF_NOBLOCK;
constexpr uint32_t XTYP_MASK = 0x00F0;

// Acknowledgement flags (a callback's result for advise data, execute, poke).
constexpr HDDEDATA DDE_FACK = 0x8000;
constexpr HDDEDATA DDE_FBUSY = 0x4000;
constexpr HDDEDATA DDE_FNOTPROCESSED = 0x0000;

// DdeInitialize flags.
constexpr uint32_t APPCLASS_STANDARD = 0x00000000;
constexpr uint32_t APPCMD_CLIENTONLY = 0x00000010;
constexpr uint32_t CBF_FAIL_POKES = 0x00010000;
constexpr uint32_t CBF_SKIP_REGISTRATIONS = 0x00080000;
constexpr uint32_t CBF_SKIP_UNREGISTRATIONS = 0x00100000;

// DdeNameService commands.
constexpr uint32_t DNS_REGISTER = 0x0001;
constexpr uint32_t DNS_UNREGISTER = 0x0002;

// Clipboard format of DDE texts: CP932 with the NUL counted, at most 255 bytes plus NUL.
constexpr uint32_t DDE_CF_TEXT = 1;
constexpr uint32_t kDdeMaxTextBytes = 256;  // including the NUL
constexpr uint32_t kDdeMaxNameBytes = 255;  // a string handle's text
constexpr uint32_t CP_WINANSI = 1004;       // string handles are CP932 either way

// DdeClientTransaction's time-out for an asynchronous transaction.
constexpr uint32_t TIMEOUT_ASYNC = 0xFFFFFFFF;

// Errors (DdeGetLastError, DdeInitialize).
constexpr uint32_t DMLERR_NO_ERROR = 0;
constexpr uint32_t DMLERR_ADVACKTIMEOUT = 0x4000;
constexpr uint32_t DMLERR_BUSY = 0x4001;
constexpr uint32_t DMLERR_DATAACKTIMEOUT = 0x4002;
constexpr uint32_t DMLERR_DLL_NOT_INITIALIZED = 0x4003;
constexpr uint32_t DMLERR_DLL_USAGE = 0x4004;
constexpr uint32_t DMLERR_EXECACKTIMEOUT = 0x4005;
constexpr uint32_t DMLERR_INVALIDPARAMETER = 0x4006;
constexpr uint32_t DMLERR_NO_CONV_ESTABLISHED = 0x400A;
constexpr uint32_t DMLERR_NOTPROCESSED = 0x4009;
constexpr uint32_t DMLERR_POKEACKTIMEOUT = 0x400B;
constexpr uint32_t DMLERR_SERVER_DIED = 0x400E;
constexpr uint32_t DMLERR_SYS_ERROR = 0x400F;
constexpr uint32_t DMLERR_UNADVACKTIMEOUT = 0x4010;
constexpr uint32_t DMLERR_UNFOUND_QUEUE_ID = 0x4011;

// Instances. *inst receives the instance id; the result is DMLERR_NO_ERROR or an
// error (no session bus: DMLERR_SYS_ERROR).
uint32_t DdeInitialize(uint32_t* inst, DdeCallback callback, uint32_t flags, uint32_t reserved = 0);
bool DdeUninitialize(uint32_t inst);
uint32_t DdeGetLastError(uint32_t inst);

// String handles: CP932 bytes, at most 255. 0 for a text too long or an unknown instance.
HSZ DdeCreateStringHandle(uint32_t inst, std::string_view text, int codePage = CP_WINANSI);
bool DdeFreeStringHandle(uint32_t inst, HSZ hsz);
bool DdeKeepStringHandle(uint32_t inst, HSZ hsz);
// Copies at most max - 1 bytes (never ending inside a character) and a NUL into
// buffer; returns the bytes copied, or the full length when buffer is null.
uint32_t DdeQueryString(uint32_t inst, HSZ hsz, char* buffer, uint32_t max, int codePage = CP_WINANSI);
std::string DdeQueryString(uint32_t inst, HSZ hsz);
// 0 when equal without regard to ASCII case, -1 / 1 otherwise.
int DdeCmpStringHandles(HSZ a, HSZ b);

// Data handles. A handle returned from a callback belongs to the library after
// that; one given to a callback is valid until the callback returns; one
// returned by DdeClientTransaction is freed by the caller. CF_TEXT data over
// 256 bytes is refused.
HDDEDATA DdeCreateDataHandle(uint32_t inst, const void* source, uint32_t size, uint32_t offset,
                             HSZ item, uint32_t fmt, uint32_t cmd = 0);
// Copies at most max bytes from offset; returns the bytes copied, or the size when dest is null.
uint32_t DdeGetData(HDDEDATA data, void* dest, uint32_t max, uint32_t offset = 0);
bool DdeFreeDataHandle(HDDEDATA data);
// The bytes of a data handle; a CF_TEXT text up to (without) its NUL.
std::string DdeDataBytes(HDDEDATA data);
std::string DdeDataText(HDDEDATA data);

// Services: register or unregister (service 0 with DNS_UNREGISTER: all of them).
// Every other instance's callback gets XTYP_REGISTER / XTYP_UNREGISTER.
HDDEDATA DdeNameService(uint32_t inst, HSZ service, HSZ reserved, uint32_t cmd);

// Conversations. Connect asks every server of the service (services matched
// without regard to case) in the order they registered; the first whose callback
// accepts the exact service and topic wins. 0 when none does.
HCONV DdeConnect(uint32_t inst, HSZ service, HSZ topic, const void* context = nullptr);
bool DdeDisconnect(HCONV conv);

// Execute, poke, request, advise start / stop. Synchronous with timeoutMs (the
// result: a data handle for a request, TRUE for a positive acknowledgement, 0
// on failure: DdeGetLastError tells why; *result gets the acknowledgement
// flags), or TIMEOUT_ASYNC: TRUE at once, *result the transaction id, and the
// outcome arrives as XTYP_XACT_COMPLETE. A reply after the time-out is dropped.
// Execute data is a text (the NUL counted); CF_TEXT data over 256 bytes is refused.
HDDEDATA DdeClientTransaction(const void* data, uint32_t size, HCONV conv, HSZ item, uint32_t fmt,
                              uint32_t type, uint32_t timeoutMs, uint32_t* result);

// Asks the server's callback (XTYP_ADVREQ) for the data of every advise link on
// topic and item and sends it. Never blocks: a link whose last value is not yet
// acknowledged keeps only the newest value and sends it after the acknowledgement.
bool DdePostAdvise(uint32_t inst, HSZ topic, HSZ item);

// Work that a callback hands on to a window: posted work is PostCall
// (platform/base/postcall.h), run from the event loop after the callback has returned
// and its acknowledgement was sent; sent work is a direct call, done before.

namespace dde_detail {
// The user whose programs may reach this process's instances (this process's own
// user unless a test changes it).
void SetTrustedUid(uint32_t uid);
uint32_t TrustedUid();
}  // namespace dde_detail
