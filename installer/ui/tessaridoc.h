#pragma once
#include <cstdint>
#include <string>

#include "installer/overviewbitmap.h"
#include "installer/sourceindex.h"
#include "platform/framework/document.h"

class CDC;

// The installer's document: the overview picture mapped from the system CD
// and the source map set's index with its mesh files open for reading. It
// is never stored or loaded from a file.
class CTessariDoc : public CDocument {
public:
    bool OnNewDocument() override;
    bool LoadContents(const std::string&) override { return true; }
    bool StoreContents(std::string* bytes) override
    {
        bytes->clear();
        return true;
    }
    void SetModifiedFlag(bool) override {}

    bool OpenOverviewBitmap(const std::string& path);
    bool PaintOverviewBitmap(CDC* dc, int x, int y, int width, int height, int num, int den, int srcX, int srcY) const
    {
        return overview_.Paint(dc, x, y, width, height, num, den, srcX, srcY);
    }
    int32_t GetOverviewWidth() const { return overview_.Width(); }
    int32_t GetOverviewHeight() const { return overview_.Height(); }
    bool HasOverview() const { return overview_.IsOpen(); }

    int ReadIndex(const std::string& path) { return source_.ReadIndex(path); }
    int64_t SumSizesInRect(const CRect& rect, int* count) const { return source_.SumSizesInRect(rect, count); }
    const CSourceIndex& Source() const { return source_; }

private:
    COverviewBitmap overview_;
    CSourceIndex source_;
};
