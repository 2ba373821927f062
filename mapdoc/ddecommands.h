#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "mapdoc/custominfoindex.h"
#include "platform/base/geometry.h"

class CDrawObj;
class CMarker;

// Codes of the texts the control server hands the main frame.
enum DdeCommandCode {
    kDdeSearchResult = 0,
    kDdeDriverText = 1,
    kDdeMove = 11,
    kDdeScale = 12,
    kDdeRunMacro = 13,
    kDdeAdd = 14,
    kDdeDelete = 15,
    kDdeEdit = 16,
    kDdeMode = 17,
    kDdeSelect = 18,
    kDdeExit = 19,
    kDdeMarkup = 20,
    kDdeOtherItem = 999,
};

// Largest text a poke or advise carries, without its NUL.
constexpr size_t kDdeTextMax = 255;

// The data of a poke or advise as the interpreter takes it: up to the first
// NUL, at most kDdeTextMax bytes, never ending inside a CP932 character.
std::string CopyDdeText(std::string_view data);
// The code of a poke item, compared without regard to case.
int DdePokeCode(std::string_view item);
// A coordinate as "%d.%02d.%03d" (degrees, minutes, seconds in tenths).
std::string FormatDdeCoord(int32_t value);
// A point of an object matches when its anchor, each coordinate truncated
// toward zero to a multiple of 10, equals point.
bool DdeAnchorMatches(CPoint anchor, CPoint point);

// What the commands need of the main frame and its active map view.
class CDdeCommandHost {
public:
    virtual ~CDdeCommandHost() = default;
    virtual bool HasActiveView() const { return false; }
    // The marker's icon area invalidated in the active view.
    virtual void InvalidateMarker(const CMarker&) {}
    virtual void CenterOn(CPoint) {}
    // The main window restored and activated.
    virtual void ShowNormal() {}
    // A menu command sent to the main window.
    virtual void SendCommand(int) {}
    virtual void RefreshGroupCombo() {}
    virtual void RefreshCustomInfoList() {}
    // One object appended to the program-wide list.
    virtual void CustomInfoAdded(CDrawObj*) { RefreshCustomInfoList(); }
    virtual void UpdateAllDocumentViews() {}
    // The panel's group combo on the search results, the list refreshed,
    // the panel shown.
    virtual void ShowSearchResults() {}
    // SC_CLOSE posted to the main window.
    virtual void PostClose() {}
    // Taken out of the program-wide lists and every view's selection (not freed).
    virtual void RemoveObject(CDrawObj* object);
    // While a modal dialog runs, "exit" waits; so does a command on an object
    // a modal sheet is editing.
    virtual bool IsModalActive() const { return false; }
    virtual bool IsEditedBySheet(const CDrawObj*) const { return false; }
    // An execute sent to the database program without waiting, connecting
    // first when there is no conversation; false when it cannot be reached.
    virtual bool ExecuteAccess(const std::string&) { return false; }
};

// Values published to requests of the database program.
struct DdePublished {
    CPoint position;
    CPoint second;  // (0, 0): none pending
    std::string text;
    std::string action;
};

// The command interpreter of the control server: runs each text against
// the program-wide custom-information lists, groups and markers.
class CDdeCommands {
public:
    explicit CDdeCommands(CDdeCommandHost& host) : m_host(host) {}

    // One text with its code. A command that must wait for a modal dialog is
    // kept, and so is every command after it, until RunDeferred runs them.
    void OnDdeCommand(int code, std::string_view text);
    // Runs the kept commands in order while none has to wait.
    void RunDeferred();
    bool HasDeferred() const { return !m_deferred.empty(); }

    // The answer to a request item (case ignored), false for an unknown item.
    bool Request(std::string_view item, std::string* answer);

    // Publishes the values of an icon action of a database-linked group and
    // tells the database program ("KEEP" only keeps them for the next "MOVE").
    bool NotifyAccessAction(std::string_view action, const CPoint* point, const std::string* text,
                            const CPoint* second);
    // Sends the pending database command for a double-click at point.
    bool SendAccessCommand(CPoint point);

    DdePublished& Published() { return m_published; }
    const std::string& PendingCommand() const { return m_pendingCommand; }
    void SetPendingCommand(std::string command) { m_pendingCommand = std::move(command); }

private:
    struct Deferred {
        int code;
        std::string text;
    };
    bool MustWait(int code, const std::string& text) const;
    void Run(int code, const std::string& text);
    void SearchResult(const std::string& text);
    void ShowMarker(CMarker& marker, int iconResource, const std::string& label, CPoint point);
    void Add(const std::string& text);
    void Delete(const std::string& text);
    void Edit(const std::string& text);
    void Mode(const std::string& text);
    void Select(const std::string& text);
    void RemoveAndFree(CDrawObj* object);
    // The refreshes after a change; one object added alone is listed alone.
    void AfterChange(CDrawObj* added = nullptr);

    CDdeCommandHost& m_host;
    DdePublished m_published;
    std::string m_pendingCommand;
    std::deque<Deferred> m_deferred;
    CCustomInfoIndex m_places;  // anchors and names, for "add"
};
