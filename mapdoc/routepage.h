#pragma once
#include <string>

#include "platform/base/geometry.h"
#include "platform/framework/propertypage.h"

// The route page "ﾙｰﾄｼｭﾐﾚｰｼｮﾝ": a base point and a planned speed turn the
// route into distances and travel times (to the next point, so far, the
// rest, in all); with "MAKESPEG" its file button exports the route's points
// as custom-information text lines.
class CRoutePage : public CPropertyPage {
public:
    enum {
        IDD = 288,
        IDC_BASE_POINT = 1189,
        IDC_SPEED = 1190,
        IDC_SPEED_SPIN = 1191,
        IDC_BASE_POINT_SPIN = 1192,
        IDC_NEXT = 1193,
        IDC_SOFAR = 1194,
        IDC_REST = 1195,
        IDC_TOTAL = 1196,
        IDC_EXPORT = 1287,
    };
    static constexpr int kMaxBasePoint = 1000;
    static constexpr int kMinSpeed = 1;
    static constexpr int kMaxSpeed = 350;

    CRoutePage();

    bool OnInitDialog() override;
    // A base point or speed out of range keeps the sheet open.
    bool OnApply() override;
    void OnOK() override;
    void DoDataExchange(CDataExchange* pDX) override;

    int m_speed = 1;         // km/h
    int m_pointCount = 0;
    const CPoint* m_pPoints = nullptr;  // not owned
    std::string m_nextText;
    std::string m_sofarText;
    std::string m_restText;
    std::string m_totalText;
    int m_basePoint = 0;
    int m_speedValue = 0;

protected:
    void CreateControls() override;

private:
    void OnChangeBasePoint();
    void OnChangeSpeed();
    void OnBasePointSpin();
    void OnSpeedSpin();
    void OnExport();
    // Takes the two fields when both are numbers in range, then shows the texts.
    void Recompute();
    void ShowTexts();

    bool m_bInitialised = false;
};
