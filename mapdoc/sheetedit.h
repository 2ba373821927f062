#pragma once
#include <vector>

class CDrawObj;

// Marks the objects a modal property sheet edits for as long as it runs, so
// that remote commands on them wait for the sheet to end.
class CSheetEditScope {
public:
    explicit CSheetEditScope(std::vector<const CDrawObj*> objects);
    ~CSheetEditScope();
    CSheetEditScope(const CSheetEditScope&) = delete;
    CSheetEditScope& operator=(const CSheetEditScope&) = delete;

private:
    std::vector<const CDrawObj*> objects_;
};

bool IsEditedBySheet(const CDrawObj* object);
