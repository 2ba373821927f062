/*
 * Puts the public calls on top of the handle tables and the instance objects. A call finds its
 * instance by id, or by asking the instances which of them owns a conversation handle, turns
 * string handles into bytes and leaves the bus work to the instance. Failures that have an
 * instance to record them are mostly kept there until DdeGetLastError reads them. The maps are
 * process-wide and have no lock, so the calls rely on running on one thread.
 */
#include "platform/dde/dde.h"

#include "platform/dde/ddehandles.h"
#include "platform/dde/ddeinstance.h"
#include "platform/text/mbcs.h"

#include <QCoreApplication>
#include <QThread>
#include <algorithm>
#include <cstring>
#include <map>

using namespace dde_detail;

namespace {

// The map holds plain pointers: DdeInitialize creates the objects, DdeUninitialize takes them out
// and destroys them.
std::map<uint32_t, CDdeInstance*>& Instances()
{
    static std::map<uint32_t, CDdeInstance*> instances;
    return instances;
}

// Starts at 1, because 0 in *inst asks for a new instance and ConversationInstance returns 0 for
// an unknown handle.
uint32_t nextInstance = 1;

bool OnUiThread()
{
    return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}

}  // namespace

CDdeInstance* DdeFindInstance(uint32_t inst)
{
    auto it = Instances().find(inst);
    return it == Instances().end() ? nullptr : it->second;
}

// Conversation handles come from one counter shared by all instances, so at most one instance can
// own a given number. Null once the conversation has ended.
CDdeInstance* DdeFindConversationOwner(HCONV conv)
{
    for (const auto& [id, instance] : Instances())
        if (instance->OwnsConversation(conv))
            return instance;
    return nullptr;
}

CDdeInstance* DdeFindInstanceByUniqueName(const QString& uniqueName)
{
    for (const auto& [id, instance] : Instances())
        if (instance->UniqueName() == uniqueName)
            return instance;
    return nullptr;
}

uint32_t DdeInitialize(uint32_t* inst, DdeCallback callback, uint32_t flags, uint32_t)
{
    if (!inst || !callback)
        return DMLERR_INVALIDPARAMETER;
    if (!OnUiThread())
        return DMLERR_DLL_USAGE;
    // A non-zero id that no longer belongs to a live instance is accepted and overwritten with the
    // new id.
    if (*inst != 0 && DdeFindInstance(*inst))
        return DMLERR_DLL_USAGE;  // re-initialising an instance is not offered
    const uint32_t id = nextInstance++;
    auto* instance = new CDdeInstance(id, std::move(callback), flags);
    // The instance enters the map after Open succeeded, so a failed start leaves *inst unchanged
    // and no lookup can find the object.
    if (!instance->Open()) {
        delete instance;
        return DMLERR_SYS_ERROR;
    }
    Instances()[id] = instance;
    *inst = id;
    return DMLERR_NO_ERROR;
}

bool DdeUninitialize(uint32_t inst)
{
    CDdeInstance* instance = DdeFindInstance(inst);
    if (!instance)
        return false;
    Instances().erase(inst);
    instance->Close();
    // Called from this instance's own callback, the object still has frames on the stack that
    // touch its members, so deletion waits for the event loop. Close has already run by then, and
    // the destructor's second Close does nothing.
    if (instance->InCallback())
        instance->deleteLater();
    else
        delete instance;
    return true;
}

uint32_t DdeGetLastError(uint32_t inst)
{
    CDdeInstance* instance = DdeFindInstance(inst);
    if (!instance)
        return DMLERR_DLL_NOT_INITIALIZED;
    const uint32_t error = instance->LastError();
    // Reading clears the error: a second call in a row returns DMLERR_NO_ERROR.
    instance->SetError(DMLERR_NO_ERROR);
    return error;
}

HSZ DdeCreateStringHandle(uint32_t inst, std::string_view text, int)
{
    // The instance is merely checked for existence. The string table is shared, so the handle also
    // works with another live instance of this process.
    if (!DdeFindInstance(inst))
        return 0;
    return NewString(text);
}

bool DdeFreeStringHandle(uint32_t inst, HSZ hsz)
{
    return DdeFindInstance(inst) && ReleaseString(hsz);
}

bool DdeKeepStringHandle(uint32_t inst, HSZ hsz)
{
    return DdeFindInstance(inst) && AddStringRef(hsz);
}

uint32_t DdeQueryString(uint32_t inst, HSZ hsz, char* buffer, uint32_t max, int)
{
    const std::string* text = DdeFindInstance(inst) ? StringOf(hsz) : nullptr;
    if (!text) {
        if (buffer && max > 0)
            buffer[0] = '\0';
        return 0;
    }
    if (!buffer)
        return static_cast<uint32_t>(text->size());
    if (max == 0)
        return 0;
    // One byte is kept for the NUL. With two ASCII letters and one double-byte character (4 bytes)
    // and max 4, there is room for 3, so the split character is dropped and 2 is returned. With
    // max 1 the buffer becomes an empty string.
    const std::string cut = MbcsCut(*text, max - 1);
    std::memcpy(buffer, cut.data(), cut.size());
    buffer[cut.size()] = '\0';
    return static_cast<uint32_t>(cut.size());
}

std::string DdeQueryString(uint32_t inst, HSZ hsz)
{
    const std::string* text = DdeFindInstance(inst) ? StringOf(hsz) : nullptr;
    return text ? *text : std::string();
}

int DdeCmpStringHandles(HSZ a, HSZ b)
{
    const std::string* ta = StringOf(a);
    const std::string* tb = StringOf(b);
    // With an unknown handle on either side the numbers decide, so 0 against 0 is equal and 0
    // sorts before a real handle.
    if (!ta || !tb)
        return a == b ? 0 : (a < b ? -1 : 1);
    const int c = MbcsCompareNoCase(*ta, *tb);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

HDDEDATA DdeCreateDataHandle(uint32_t inst, const void* source, uint32_t size, uint32_t offset,
                             HSZ item, uint32_t fmt, uint32_t)
{
    CDdeInstance* instance = DdeFindInstance(inst);
    if (!instance)
        return 0;
    // The source is placed behind offset zero bytes: offset 2 and size 3 give a block of 5 bytes.
    std::string bytes(offset, '\0');
    if (source && size)
        bytes.append(static_cast<const char*>(source), size);
    // The padding counts towards the limit: offset 250 with 7 bytes makes 257 and is refused.
    if (fmt == DDE_CF_TEXT && bytes.size() > kDdeMaxTextBytes) {
        instance->SetError(DMLERR_INVALIDPARAMETER);
        return 0;
    }
    return NewData(std::move(bytes), fmt, item);
}

uint32_t DdeGetData(HDDEDATA data, void* dest, uint32_t max, uint32_t offset)
{
    const DataBlock* block = DataOf(data);
    // An offset equal to the size passes this test and gives 0 bytes, the same result as an
    // unknown handle.
    if (!block || offset > block->bytes.size())
        return 0;
    const size_t available = block->bytes.size() - offset;
    if (!dest)
        return static_cast<uint32_t>(available);
    const size_t n = std::min<size_t>(available, max);
    std::memcpy(dest, block->bytes.data() + offset, n);
    return static_cast<uint32_t>(n);
}

bool DdeFreeDataHandle(HDDEDATA data)
{
    // Data handles have no reference count, so freeing one twice returns false the second time.
    return ReleaseData(data);
}

std::string DdeDataBytes(HDDEDATA data)
{
    const DataBlock* block = DataOf(data);
    return block ? block->bytes : std::string();
}

std::string DdeDataText(HDDEDATA data)
{
    std::string bytes = DdeDataBytes(data);
    const size_t nul = bytes.find('\0');
    if (nul != std::string::npos)
        bytes.resize(nul);
    return bytes;
}

HDDEDATA DdeNameService(uint32_t inst, HSZ service, HSZ, uint32_t cmd)
{
    CDdeInstance* instance = DdeFindInstance(inst);
    if (!instance)
        return 0;
    const std::string* name = StringOf(service);
    // Registering is tested first, so it wins when both command bits are set.
    if (cmd & DNS_REGISTER) {
        if (!name) {
            instance->SetError(DMLERR_INVALIDPARAMETER);
            return 0;
        }
        return instance->RegisterService(*name) ? 1 : 0;
    }
    if (cmd & DNS_UNREGISTER)
        return instance->UnregisterService(service ? name : nullptr) ? 1 : 0;
    return 1;
}

HCONV DdeConnect(uint32_t inst, HSZ service, HSZ topic, const void*)
{
    CDdeInstance* instance = DdeFindInstance(inst);
    if (!instance)
        return 0;
    const std::string* serviceText = StringOf(service);
    const std::string* topicText = StringOf(topic);
    if (!serviceText || !topicText) {
        instance->SetError(DMLERR_INVALIDPARAMETER);
        return 0;
    }
    return instance->ConnectTo(*serviceText, *topicText);
}

bool DdeDisconnect(HCONV conv)
{
    CDdeInstance* instance = DdeFindConversationOwner(conv);
    return instance && instance->Hangup(conv);
}

HDDEDATA DdeClientTransaction(const void* data, uint32_t size, HCONV conv, HSZ item, uint32_t fmt,
                              uint32_t type, uint32_t timeoutMs, uint32_t* result)
{
    if (result)
        *result = 0;
    CDdeInstance* instance = DdeFindConversationOwner(conv);
    if (!instance) {
        // An ended conversation has no owner any more, but its handle still leads to its instance,
        // so the error lands where the caller will look for it. For a number that was never handed
        // out the id is 0, no instance matches and no error is recorded.
        if (CDdeInstance* ended = DdeFindInstance(ConversationInstance(conv)))
            ended->SetError(DMLERR_NO_CONV_ESTABLISHED);
        return 0;
    }
    std::string bytes;
    if (data && size)
        bytes.assign(static_cast<const char*>(data), size);
    // An item handle that is 0 or unknown travels as an empty item name.
    const std::string* itemText = StringOf(item);
    return instance->Transact(conv, itemText ? *itemText : std::string(), fmt, type, bytes,
                              timeoutMs, result);
}

bool DdePostAdvise(uint32_t inst, HSZ topic, HSZ item)
{
    CDdeInstance* instance = DdeFindInstance(inst);
    const std::string* topicText = StringOf(topic);
    const std::string* itemText = StringOf(item);
    // An unknown handle fails here without setting the instance's last error.
    if (!instance || !topicText || !itemText)
        return false;
    return instance->PostAdvise(*topicText, *itemText);
}
