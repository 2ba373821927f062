/*
 * Applies the position server's commands to the unit list and turns parsed position records into
 * published texts. A record is matched to a unit by comparing its id with the phones in the list;
 * unmatched records are still published, without a name. The list owns the units and the hooks get
 * raw pointers, so UnitRemoving must run while a unit still exists. Loading also decides whether a
 * later save may write the file.
 */
#include "gpsdriver/gpsdrivercore.h"

#include <ctime>
#include <filesystem>

#include "gpsdriver/datumshift.h"
#include "gpsdriver/driversettings.h"
#include "gpsdriver/gpsparser.h"
#include "gpsdriver/mobilefile.h"
#include "gpsdriver/receivermodel.h"
#include "platform/base/files.h"
#include "platform/base/paths.h"

CGpsDriverCore::CGpsDriverCore(ItemPublisher& publisher, DriverHooks& hooks)
    : statusTexts{"-", "1", "2", "3", "4", "5", "6", "-"}, publisher_(publisher), hooks_(hooks)
{
}

CGpsDriverCore::~CGpsDriverCore() = default;

void CGpsDriverCore::OnDdeCommand(DdeCode code, const std::string& text)
{
    switch (code) {
    case kDdeConfig:
        hooks_.ShowConfig();
        break;
    case kDdeAdviseStart:
        publisher_.Publish(kGiveMeList);
        break;
    // A client sends its list as begin, members, end. Clearing here drops what an unfinished
    // transfer left behind.
    case kDdeBegin:
        staging.clear();
        break;
    case kDdeMember: {
        auto unit = std::make_unique<CMobile>();
        // Numbers run on after both lists: with 3 units listed and 2 staged, the next member gets
        // 6.
        unit->number = static_cast<uint16_t>(staging.size() + list.size() + 1);
        unit->clientId = ExecuteNumber(text, 1);
        unit->name = ExecuteText(text, 2);
        unit->phone = ExecuteText(text, 3);
        staging.push_back(std::move(unit));
        break;
    }
    case kDdeEnd:
        // The hooks must let go of the listed units before the commit changes the list.
        for (auto& old : list)
            hooks_.UnitRemoving(old.get());
        CommitStaging(staging, list);
        hooks_.RecalcSchedule();
        hooks_.ListChanged();
        break;
    case kDdeDelete:
        DeleteMobileById(ExecuteNumber(text, 1));
        break;
    case kDdeChange:
        ChangeMobile(ExecuteNumber(text, 1), ExecuteText(text, 2), ExecuteText(text, 3));
        break;
    case kDdeEdit:
        if (CMobile* unit = FindByClientId(list, ExecuteNumber(text, 1)))
            hooks_.EditMobile(unit);
        break;
    case kDdeAdd: {
        auto unit = std::make_unique<CMobile>();
        unit->number = static_cast<uint16_t>(list.size() + 1);
        unit->clientId = ExecuteNumber(text, 1);
        unit->name = ExecuteText(text, 2);
        unit->phone = ExecuteText(text, 3);
        AddMobile(std::move(unit));
        break;
    }
    case kDdeClose:
        hooks_.CloseDriver();
        break;
    }
}

bool CGpsDriverCore::OnGpsData(int valid, GpsRecord& record)
{
    // A record without a fix still passes here if its position is valid; it is published with fix
    // 0.
    if (record.waiting || !valid)
        return false;
    int32_t x = record.Longitude();
    int32_t y = record.Latitude();
    if (NeedsDatumShift(model, record.datum))
        ConvertDatum(x, y);
    int fix = record.noFix ? 0 : 1;
    // The test for an empty id keeps a plain receiver's record from being looked up as a phone.
    CMobile* unit = record.unitId.empty() ? nullptr : FindByPhone(list, record.unitId);
    if (unit) {
        // The record still holds the unshifted position at this point; x and y carry the shifted
        // one.
        unit->ReportPosition(record, x, y, statusTexts);
        publisher_.Publish(UnitPositionText(x, y, fix, unit->name, record));
    } else {
        publisher_.Publish(GpsDataText(x, y, fix));
    }
    // Writing back drops the last digit: 12843057 is kept as 35 degrees, 40 minutes, 30 seconds
    // and 5 tenths, which reads as 12843050.
    record.SetPosition(x, y);
    if (unit)
        hooks_.MobilePolled(unit);
    return true;
}

bool CGpsDriverCore::OnMoveToLatest(const CMobile* unit)
{
    const CTrackPoint* point = unit ? unit->GetLatestPoint() : nullptr;
    if (!point)
        return false;
    std::tm local{};
    // If the time cannot be converted, the text shows 00:00 and the position is still published.
    if (!LocalTime32(point->positioningTime, &local))
        local = std::tm{};
    publisher_.Publish(ShowUnitText(point->longitude, point->latitude, unit->name, local.tm_hour, local.tm_min));
    return true;
}

CMobile* CGpsDriverCore::AddMobile(std::unique_ptr<CMobile> unit)
{
    CMobile* added = InsertByNumber(list, std::move(unit));
    hooks_.AppendRow(added);
    hooks_.ListChanged();
    return added;
}

bool CGpsDriverCore::DeleteMobile(CMobile* unit)
{
    // Checked before any hook runs, so a pointer that is not in the list changes nothing.
    if (!Contains(list, unit))
        return false;
    hooks_.UnitRemoving(unit);
    DeleteAndRenumber(list, unit);
    // Removal renumbers the units, so the whole view is refilled, not just one row.
    hooks_.RefillList();
    hooks_.ListChanged();
    return true;
}

bool CGpsDriverCore::DeleteMobileById(int clientId)
{
    CMobile* unit = FindByClientId(list, clientId);
    return unit && DeleteMobile(unit);
}

bool CGpsDriverCore::ChangeMobile(int clientId, const std::string& name, const std::string& phone)
{
    CMobile* unit = FindByClientId(list, clientId);
    if (!unit)
        return false;
    unit->name = name;
    unit->phone = phone;
    hooks_.RecalcSchedule();
    hooks_.ListChanged();
    return true;
}

void CGpsDriverCore::DeleteAll()
{
    for (auto& unit : list)
        hooks_.UnitRemoving(unit.get());
    for (auto& unit : staging)
        hooks_.UnitRemoving(unit.get());
    list.clear();
    staging.clear();
}

std::string CGpsDriverCore::MobileListPath()
{
    return ResolvePathNoCase(JoinPath(DriverFolder(), "Mobile.dat"));
}

CGpsDriverCore::LoadResult CGpsDriverCore::LoadMobileList()
{
    DeleteAll();
    keepDamagedFile_ = false;
    LoadResult result;
    const std::string path = MobileListPath();
    std::error_code ec;
    // A file that does not exist is not damage: the result stays clear and the list empty.
    if (!std::filesystem::exists(path, ec) || LoadMobileFile(path, list))
        return result;
    result.damaged = true;
    result.setAside = SetAsideDamagedFile(path);
    // If the damaged file could not be moved, this flag makes SaveMobileList refuse until another
    // load clears it.
    keepDamagedFile_ = result.setAside.empty();
    return result;
}

bool CGpsDriverCore::SaveMobileList() const
{
    if (keepDamagedFile_)
        return false;
    const std::string path = MobileListPath();
    std::error_code ec;
    // An error here is not reported on its own; the caller sees only whether the file was saved.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    return SaveMobileFile(path, list);
}
