/*
 * Chooses the export format from the path and builds the whole file in memory before one atomic
 * write. ExportKindOf gives the kind that ExportCustomInfo then acts on.
 */
#include "mapdoc/customexport.h"

#include "mapdoc/customexchange.h"
#include "mapdoc/customtextfile.h"
#include "mapdoc/drawobj.h"
#include "mapdoc/iconobj.h"
#include "platform/base/files.h"

ExportKind ExportKindOf(const std::string& path, bool firstIsIcon)
{
    // Without this check size() - 4 would wrap for a short path and substr would throw.
    if (path.size() < 4)
        return ExportKind::None;
    const std::string ext = path.substr(path.size() - 4);
    if (ext == ".cdb" || ext == ".CDB")
        return ExportKind::Exchange;
    if (firstIsIcon && (ext == ".csv" || ext == ".CSV" || ext == ".txt" || ext == ".TXT"))
        return ExportKind::Text;
    return ExportKind::None;
}

std::string CustomTextFileBytes(const CObjectList& selection)
{
    std::string bytes = CustomTextHeader();
    for (POSITION pos = selection.GetHeadPosition(); pos;) {
        const auto* object = static_cast<const CDrawObj*>(selection.GetNext(pos));
        // Other kinds of object are skipped silently, so the file may hold fewer records than the
        // selection.
        if (object && object->GetKind() == kDrawIcon && object->IsKindOf(RUNTIME_CLASS(CIconObj)))
            bytes += IconTextRecord(*static_cast<const CIconObj*>(object));
    }
    return bytes;
}

bool ExportCustomInfo(const std::string& path, ExportKind kind, const CObjectList& selection)
{
    switch (kind) {
    case ExportKind::Exchange:
        return WriteFileAtomic(path, ExchangeFileBytes(theIconLib, theGroupTable, selection));
    case ExportKind::Text: return WriteFileAtomic(path, CustomTextFileBytes(selection));
    case ExportKind::None: break;
    }
    // With None nothing is written, and true means that no write failed.
    return true;
}
