#pragma once

class CMobile;

// What the driver's windows do when the headless driver changes something.
// Every call has a do-nothing default, so a test or a window takes only
// what it shows.
class DriverHooks {
public:
    virtual ~DriverHooks() = default;
    // "Config": show the window, its settings area expanded.
    virtual void ShowConfig() {}
    // Edit the unit as the list window's edit command does.
    virtual void EditMobile(CMobile*) {}
    // Give every unit its next call time and refill the list window.
    virtual void RecalcSchedule() {}
    // Delete every row of the list window and add one per unit.
    virtual void RefillList() {}
    // Append the unit's row without re-sorting.
    virtual void AppendRow(CMobile*) {}
    // The unit is about to be deleted: drop every reference to it.
    virtual void UnitRemoving(CMobile*) {}
    // The unit reported a position (the list window moves the schedule on).
    virtual void MobilePolled(CMobile*) {}
    // The driver's list changed (a unit added, deleted, edited or renumbered,
    // or a new list committed): the list file is to be rewritten.
    virtual void ListChanged() {}
    // Close the window and end, saving settings and list.
    virtual void CloseDriver() {}
};
