#pragma once
#include <memory>
#include <string>
#include <vector>

#include "gpsdriver/driverhooks.h"
#include "gpsdriver/gpsrecord.h"
#include "gpsdriver/itempublisher.h"
#include "gpsdriver/mobilelist.h"
#include "gpsdriver/positiontexts.h"

// The driver without its windows: the units, the position publication and
// the executes of the position server.
class CGpsDriverCore {
public:
    CGpsDriverCore(ItemPublisher& publisher, DriverHooks& hooks);
    ~CGpsDriverCore();

    int model = 5;
    // The "MessageBind" texts of status codes 0 to 7.
    std::vector<std::string> statusTexts;
    CMobileList list;     // the driver's list
    CMobileList staging;  // units of a list the client is sending

    // An execute (or the advise start, code 1) with its own text.
    void OnDdeCommand(DdeCode code, const std::string& text);
    // A record the link delivered: a valid position is shifted where the
    // model needs it, matched, published, and set back into the record from
    // the shifted position. False when nothing was published.
    bool OnGpsData(int valid, GpsRecord& record);
    // Publishes the unit's latest point for the main program to move to.
    bool OnMoveToLatest(const CMobile* unit);

    // Inserts by number and appends the row.
    CMobile* AddMobile(std::unique_ptr<CMobile> unit);
    bool DeleteMobile(CMobile* unit);
    bool DeleteMobileById(int clientId);
    bool ChangeMobile(int clientId, const std::string& name, const std::string& phone);
    // Deletes every unit (and the staged ones).
    void DeleteAll();

    // "\Mobile.dat" of the driver's folder.
    static std::string MobileListPath();
    // What loading found.
    struct LoadResult {
        bool damaged = false;  // the file exists but did not read to its end
        std::string setAside;  // where the damaged file went ("" when it could not be moved)
    };
    // Empties the list and loads the file; the units read before any damage
    // stay. A damaged file is set aside before anything can overwrite it; one
    // that cannot be moved is never written again by this driver.
    LoadResult LoadMobileList();
    // Rewrites the file atomically; false (the old file kept) when it cannot.
    bool SaveMobileList() const;

private:
    ItemPublisher& publisher_;
    DriverHooks& hooks_;
    bool keepDamagedFile_ = false;
};
