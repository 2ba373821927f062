/*
 * Builds a DDE instance, its two string handles and its service registration in that order and
 * undoes them, with a nonzero inst_ marking it as running.
 */
#include "platform/dde/ddeservice.h"

bool CDdeService::Start(DdeCallback callback, uint32_t flags, std::string_view service, std::string_view topic)
{
    if (inst_)
        return true;
    uint32_t inst = 0;
    if (DdeInitialize(&inst, std::move(callback), flags) != DMLERR_NO_ERROR)
        return false;
    inst_ = inst;
    service_ = DdeCreateStringHandle(inst_, service);
    topic_ = DdeCreateStringHandle(inst_, topic);
    if (!service_ || !topic_ || !DdeNameService(inst_, service_, 0, DNS_REGISTER)) {
        // Stop copes with a half-built start: a zero service_ skips the unregistration.
        Stop();
        return false;
    }
    return true;
}

void CDdeService::Stop()
{
    if (!inst_)
        return;
    if (service_)
        DdeNameService(inst_, service_, 0, DNS_UNREGISTER);
    DdeFreeStringHandle(inst_, service_);
    DdeFreeStringHandle(inst_, topic_);
    DdeUninitialize(inst_);
    inst_ = 0;
    service_ = topic_ = 0;
}
