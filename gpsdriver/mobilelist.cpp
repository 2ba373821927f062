/*
 * Searches, orders and replaces units in a list that owns them, so the pointers handed out are
 * borrowed and end with their unit. Searches run in list order and the first match wins.
 */
#include "gpsdriver/mobilelist.h"

#include <algorithm>

CMobile* FindByPhone(const CMobileList& list, std::string_view id)
{
    for (const auto& unit : list)
        if (unit->phone == id)
            return unit.get();
    return nullptr;
}

CMobile* FindByClientId(const CMobileList& list, int clientId)
{
    for (const auto& unit : list)
        if (unit->clientId == clientId)
            return unit.get();
    return nullptr;
}

bool Contains(const CMobileList& list, const CMobile* unit)
{
    // Only addresses are compared; unit is not dereferenced.
    return std::any_of(list.begin(), list.end(), [unit](const auto& u) { return u.get() == unit; });
}

CMobile* InsertByNumber(CMobileList& list, std::unique_ptr<CMobile> unit)
{
    // The strict comparison puts a unit behind those with an equal number. The list must already
    // ascend for the result to ascend.
    auto at = std::find_if(list.begin(), list.end(), [&](const auto& u) { return u->number > unit->number; });
    return list.insert(at, std::move(unit))->get();
}

bool DeleteAndRenumber(CMobileList& list, const CMobile* unit)
{
    auto at = std::find_if(list.begin(), list.end(), [unit](const auto& u) { return u.get() == unit; });
    if (at == list.end())
        return false;
    // Taken before erase() destroys the unit. Deleting 2 from 1, 2, 3, 4 leaves 1, 2, 3.
    uint16_t number = (*at)->number;
    list.erase(at);
    for (auto& u : list)
        if (u->number > number)
            --u->number;
    return true;
}

void CommitStaging(CMobileList& staged, CMobileList& list)
{
    for (auto& unit : staged) {
        for (const auto& old : list) {
            // A unit without a match keeps its staged values. clientId is not copied, so the
            // staged one stands.
            if (old->name == unit->name && old->phone == unit->phone) {
                unit->number = old->number;
                unit->statusText = old->statusText;
                unit->fixedCallTime = old->fixedCallTime;
                unit->noPolling = old->noPolling;
                break;
            }
        }
    }
    list = std::move(staged);
    staged.clear();
}
