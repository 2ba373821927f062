#include "gpsdriver/gpsdrivercore.h"

#include <ctime>

#include "gpsdriver/datumshift.h"
#include "gpsdriver/gpsparser.h"
#include "gpsdriver/mobilefile.h"
#include "gpsdriver/receivermodel.h"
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
    case kDdeBegin:
        staging.clear();
        break;
    case kDdeMember: {
        auto unit = std::make_unique<CMobile>();
        unit->number = static_cast<uint16_t>(staging.size() + list.size() + 1);
        unit->clientId = ExecuteNumber(text, 1);
        unit->name = ExecuteText(text, 2);
        unit->phone = ExecuteText(text, 3);
        staging.push_back(std::move(unit));
        break;
    }
    case kDdeEnd:
        for (auto& old : list)
            hooks_.UnitRemoving(old.get());
        CommitStaging(staging, list);
        hooks_.RecalcSchedule();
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
    if (record.waiting || !valid)
        return false;
    int32_t x = record.Longitude();
    int32_t y = record.Latitude();
    if (NeedsDatumShift(model, record.datum))
        ConvertDatum(x, y);
    int fix = record.noFix ? 0 : 1;
    CMobile* unit = record.unitId.empty() ? nullptr : FindByPhone(list, record.unitId);
    if (unit) {
        unit->ReportPosition(record, x, y, statusTexts);
        publisher_.Publish(UnitPositionText(x, y, fix, unit->name, record));
    } else {
        publisher_.Publish(GpsDataText(x, y, fix));
    }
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
    if (!LocalTime32(point->positioningTime, &local))
        local = std::tm{};
    publisher_.Publish(ShowUnitText(point->longitude, point->latitude, unit->name, local.tm_hour, local.tm_min));
    return true;
}

CMobile* CGpsDriverCore::AddMobile(std::unique_ptr<CMobile> unit)
{
    CMobile* added = InsertByNumber(list, std::move(unit));
    hooks_.AppendRow(added);
    return added;
}

bool CGpsDriverCore::DeleteMobile(CMobile* unit)
{
    if (!Contains(list, unit))
        return false;
    hooks_.UnitRemoving(unit);
    DeleteAndRenumber(list, unit);
    hooks_.RefillList();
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
    return ResolvePathNoCase(JoinPath(WindowsFolder(), "Mobile.dat"));
}

void CGpsDriverCore::LoadMobileList()
{
    DeleteAll();
    LoadMobileFile(MobileListPath(), list);
}

bool CGpsDriverCore::SaveMobileList() const
{
    return SaveMobileFile(MobileListPath(), list);
}
