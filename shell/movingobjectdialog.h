#pragma once
#include <cstdint>
#include <string>

#include "mapdoc/movingobjects.h"
#include "platform/framework/dialog.h"

// What the moving-object dialog asks of the main frame.
class CMovingObjectDialogHost {
public:
    virtual ~CMovingObjectDialogHost() = default;
    virtual void FillMovingObjectList() = 0;
    // Operation 0 delete, 1 add, 2 change, 3 extended information.
    virtual void SendToGpsDriver(int operation, int32_t id) = 0;
    // Selects an object of the shown list as the list view would (centring the map).
    virtual void SelectMovingObject(int index) = 0;
    virtual bool CenterActiveView(int32_t x, int32_t y) = 0;
    virtual void UpdateAllDocumentViews() = 0;
};

// "移動体情報": adds objects to the live list, edits names and phones of
// live units, deletes them, asks the driver for a unit's extended
// information, and steps through the objects of a list and the points of
// a track. The list may change while the dialog runs (the driver link
// appends units, the hourly work restarts tracks), so every handler reads
// the list and the track size anew.
class CMovingObjectDialog : public CDialog {
public:
    enum {
        IDD = 318,
        IDC_POSITION = 1318,
        IDC_NAME = 1310,
        IDC_PHONE = 1311,
        IDC_POINT = 1325,
        IDC_POINT_COUNT = 1327,
        IDC_FIX_TIME = 1316,
        IDC_RECV_TIME = 1320,
        IDC_FIX_STATE = 1329,
        IDC_STATUS = 1330,
        IDC_SPIN = 1326,
        IDC_EXT_INFO = 1324,
        IDC_PREV = 1313,
        IDC_NEXT = 1060,
        IDC_ADD = 1315,
        IDC_DELETE = 1319,
        IDC_EXIT = 1312,
        IDC_JUMP = 1317,
    };
    enum Mode { kAdd = 0, kLiveList = 1, kLogList = 2 };

    CMovingObjectDialog(CWnd* parent, CMovingObjectDialogHost& host);

    bool OnInitDialog() override;
    void OnCancel() override;
    void OnAdd();
    void OnDelete();
    void OnExit();
    void OnNext();
    void OnPrev();
    void OnExtInfo();
    // The spin moved by delta (+1 up, -1 down).
    void OnDeltaposTrackSpin(int delta);
    void ShowTrackPoint(int index);

    // A name cut to 50 bytes, never inside a character.
    static std::string CutName(const std::string& name);
    // Names and phones go into the driver's comma-separated texts.
    static bool AcceptableField(const std::string& text);

    int m_index = 0;
    CMarkerArray* m_pList = nullptr;
    int m_mode = kAdd;
    int m_nPoint = 0;
    int m_nPointCount = 0;

protected:
    void CreateControls() override;

private:
    CMarker* Current() const;
    int Count() const;
    void ShowObject();
    void ShowPositionText();
    void EnableEdits();
    void ReadEdits(std::string* name, std::string* phone) const;
    // Stores edited name and phone; false when they were refused.
    bool StoreEdits();
    // Adds the object of the fields; false when they were refused.
    bool AddFromFields();
    void Step(int delta);
    void ClearHighlight();

    CMovingObjectDialogHost& host_;
};
