#pragma once
#include <string>

#include "mapengine/dmsangle.h"
#include "platform/framework/dialog.h"

// The map redefinition wizard "地図定義ｳｨｻﾞｰﾄﾞ": a modeless window over the
// map in which the user clicks two reference points and types their
// longitude and latitude. Finishing or cancelling posts command 32790 to the
// main window; the owning document reads the result and destroys the window.
class CMapDefWizard : public CDialog {
public:
    enum {
        IDD = 131,
        IDC_P1_LON_DEG = 1006,  // degrees, minutes, seconds of P1 lon, P1 lat, P2 lon, P2 lat to 1017
        IDC_P2_LON_DEG = 1012,
        IDC_P1_TEXT = 1022,
        IDC_P2_TEXT = 1023,
        IDC_BACK = 1059,
        IDC_NEXT = 1060,
        IDC_PROMPT = 1061,
        IDC_P1_LON_SIGN = 1341,  // then P1 lat, P2 lon, P2 lat
    };
    static constexpr unsigned kFinishedCommand = 32790;

    explicit CMapDefWizard(const void* owner);

    // Creates the window with the main window as parent.
    bool Create();
    // A left click inside the map, in map pixels.
    void OnMapClick(int x, int y);
    void SetStep(int step);

    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void DoDataExchange(CDataExchange* pDX) override;

    const void* GetOwner() const { return m_pOwner; }
    // Whether the user finished or cancelled since the window was made.
    bool HasEnded() const { return m_bEnded; }

    int m_nResult = 0;  // 1 after "完了"
    int m_nSecondX = -1, m_nSecondY = -1;
    int m_nFirstX = -1, m_nFirstY = -1;
    DmsAngle m_angles[4];  // P1 longitude, P1 latitude, P2 longitude, P2 latitude
    std::string m_strFirstPoint;
    std::string m_strSecondPoint;
    std::string m_strPrompt;
    int m_nStep = 0;

protected:
    void CreateControls() override;

private:
    void OnNext();
    void OnBack();
    void ShowPrompt(const char* utf8);
    void Ended(int result);

    const void* m_pOwner;
    bool m_bEnded = false;
};
