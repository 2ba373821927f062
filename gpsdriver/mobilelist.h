#pragma once
#include <memory>
#include <string_view>
#include <vector>

#include "gpsdriver/mobile.h"

// A list of units in list order. The list owns its units; moving a unit to
// another list moves its ownership.
using CMobileList = std::vector<std::unique_ptr<CMobile>>;

// The first unit whose phone number equals id byte for byte, or null.
CMobile* FindByPhone(const CMobileList& list, std::string_view id);
CMobile* FindByClientId(const CMobileList& list, int clientId);
bool Contains(const CMobileList& list, const CMobile* unit);
// Inserts before the first unit with a larger number (at the end when none).
CMobile* InsertByNumber(CMobileList& list, std::unique_ptr<CMobile> unit);
// Removes and deletes the unit; every unit with a larger number moves down by 1.
bool DeleteAndRenumber(CMobileList& list, const CMobile* unit);
// The staged units become the list: each keeps number, status text, fixed
// call time and no-polling flag of the first old unit with its name and
// phone; the old units are deleted and the staging list emptied.
void CommitStaging(CMobileList& staged, CMobileList& list);
