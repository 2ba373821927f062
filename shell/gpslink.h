#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "mapdoc/movingobjects.h"
#include "platform/dde/dde.h"

// What the driver link needs of the main frame.
class CGpsLinkHost {
public:
    virtual ~CGpsLinkHost() = default;
    // Whether a map window is the frame's active map view.
    virtual bool HasActiveView() const = 0;
    // The active view centres on a map point (the view's own refusal outside its map).
    virtual void CenterOn(int32_t x, int32_t y) = 0;
    // The active view's entry-warning test (it beeps inside a warning object).
    virtual void CheckEntryWarning(int32_t x, int32_t y) = 0;
    // The active view repaints an object's icon area where it is now.
    virtual void InvalidateObject(const CMarker& object) = 0;
    // The search marker was set: the views redraw it.
    virtual void SearchMarkerChanged() = 0;
    // The moving-object list view follows the live list: one object changed
    // or was appended.
    virtual void MovingObjectChanged(CMarker* object, bool appended) = 0;
    virtual bool AutoFollow() const = 0;
};

// Execute strings of the driver link.
namespace gpslink {
constexpr char kService[] = "GPS";
constexpr char kTopic[] = "Position";
constexpr char kItem[] = "gpinfo";
constexpr char kGiveMeList[] = "$GIVEMELIST";
constexpr uint32_t kExecuteTimeoutMs = 3000;

// Operations of SendToGpsDriver.
enum Operation { kDelete = 0, kAdd = 1, kChange = 2, kExtInfo = 3 };

// "$B$,n", "$M$,id,name,phone", "$E$", "$X$,id", "$A$,...", "$C$,...", "$P$,id".
std::string ListBeginText(int count);
std::string ListMemberText(const CMarker& object);
std::string OperationText(int operation, const CMarker& object);
}  // namespace gpslink

// The main program's side of the GPS driver link: the conversation with
// "GPS"/"Position", the hot advise loop on "gpinfo" with acknowledgement,
// the list reply to "$GIVEMELIST", the change executes, and each advised
// position turned into an update of the live list. It runs on the frame's
// DDE instance, whose callback hands it the advise data and disconnects.
class CGpsLink {
public:
    CGpsLink(CMarkerArray& live, CGpsLinkHost& host) : live_(live), host_(host) {}
    ~CGpsLink();
    CGpsLink(const CGpsLink&) = delete;
    CGpsLink& operator=(const CGpsLink&) = delete;

    // The DDE instance to converse on (0: none; the conversation is dropped).
    void Attach(uint32_t ddeInstance);
    uint32_t Instance() const { return inst_; }
    // Connects and starts the advise loop; 0 when the advise start went out,
    // -1 when no driver accepted. A new conversation replaces (and closes)
    // the old one; a failed connect keeps it.
    int Connect();
    // The callback's disconnect notice.
    void OnDisconnect(HCONV conv);
    // Ends the conversation (advise stopped first).
    void Disconnect();
    bool Connected() const { return conv_ != 0; }
    HCONV Conversation() const { return conv_; }

    // One text advised by the driver.
    void OnDriverText(std::string_view text);
    // Tells the driver of one change of the live list (nothing for an id no
    // live object has, or an unknown operation).
    void SendToGpsDriver(int operation, int32_t id);
    // A synchronous execute of the text with its NUL (3000 ms; result not
    // examined). Texts are cut to the link's 255 bytes at a character boundary.
    bool Execute(std::string_view text);

    // The live list's members or phones changed outside the link (the
    // dialog, the logs): the phone index is built anew when next needed.
    void InvalidateIndex() { indexValid_ = false; }

    // How many list requests were answered (for tests).
    int ListReplies() const { return listReplies_; }

    // Drivers the link starts: the first found in the program folder, then on PATH.
    static bool StartDriver();

private:
    void ShowPosition(int32_t x, int32_t y, std::string_view label);
    void SendList();
    CMarker* FindById(int32_t id) const;
    // The first unit (element 1 on) with that phone, or null.
    CMarker* FindUnit(const std::string& phone);
    bool IdTaken(int32_t id) const;

    CMarkerArray& live_;
    CGpsLinkHost& host_;
    uint32_t inst_ = 0;
    HCONV conv_ = 0;
    int listReplies_ = 0;
    // Phone to the position of the first unit that has it, so that a long
    // live list costs no search per position.
    std::unordered_map<std::string, size_t> byPhone_;
    size_t indexedSize_ = 0;
    bool indexValid_ = false;
};
