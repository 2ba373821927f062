#pragma once
#include "mapengine/dialogs/pickerpopup.h"
#include "platform/draw/bitmap.h"

// The pattern picker: patterns 0 to 11 in cells 1088 to 1099, four columns by three rows.
class CPatternPicker : public CPickerPopup {
public:
    explicit CPatternPicker(CWnd* parent = nullptr);

    void SetSelection(int pattern);
    int GetSelection() const { return m_selection; }

    int m_selection = 0;

protected:
    void CreateControls() override;
    void OnCellChosen(unsigned id) override { m_selection = static_cast<int>(id - kFirstCell); }
    void DrawCell(CDC& dc, unsigned id, const CRect& rect) override;

private:
    CBitmap m_patterns[12];
};

// The line picker: eight rows (1088 to 1095) of pen style and width.
class CLinePicker : public CPickerPopup {
public:
    struct Style {
        int penStyle;
        int width;
    };
    static const Style kStyles[8];

    explicit CLinePicker(CWnd* parent = nullptr);

    void SetSelection(int row);
    // Stores the row's pen style and width; the row.
    int GetSelection(int* penStyle, int* width) const;
    // The first row of that pair, 0 when none is.
    static int IndexOf(int penStyle, int width);

    int m_selection = 0;

protected:
    void CreateControls() override;
    void OnCellChosen(unsigned id) override { m_selection = static_cast<int>(id - kFirstCell); }
    void DrawCell(CDC& dc, unsigned id, const CRect& rect) override;
};
