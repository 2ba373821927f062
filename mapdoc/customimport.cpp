/*
 * Reads a custom-information file chosen by its extension and feeds its objects to one merger.
 * ImportCustomInfoFile reads all the bytes first, passes them to the importer for the form, and
 * then updates the views and finishes the merger. Damage found on the way becomes a status, not an
 * exception for the caller.
 */
#include "mapdoc/customimport.h"

#include <memory>
#include <stdexcept>

#include "mapdoc/customexchange.h"
#include "mapdoc/custommerge.h"
#include "mapdoc/customtextfile.h"
#include "mapdoc/dbxfile.h"
#include "mapdoc/hints.h"
#include "mapdoc/iconobj.h"
#include "mapdoc/mapdochost.h"
#include "platform/base/files.h"
#include "platform/framework/document.h"
#include "platform/framework/winapp.h"
#include "platform/text/cp932.h"

namespace {

enum class Form { None, Exchange, Text, Past };

// Changes only A to Z, so the bytes of multibyte characters in a name stay intact.
std::string LowerAscii(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

Form FormOf(const std::string& path)
{
    // Without a slash rfind gives npos, and npos + 1 is 0, so the whole path is the name.
    const std::string name = path.substr(path.rfind('/') + 1);
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos)
        return Form::None;
    const std::string ext = LowerAscii(name.substr(dot));
    if (ext == ".cdb")
        return Form::Exchange;
    if (ext == ".txt" || ext == ".csv")
        return Form::Text;
    if (ext == ".dbx")
        return Form::Past;
    return Form::None;
}

std::string TitleOf(const std::string& path)
{
    std::string name = path.substr(path.rfind('/') + 1);
    // Only the last extension goes: "a.b.dbx" becomes "a.b". A name whose only dot comes first is
    // kept whole, so the title is not empty.
    if (const size_t dot = name.rfind('.'); dot != std::string::npos && dot > 0)
        name.resize(dot);
    return Utf8ToCp932(name);
}

// Every view lets go of its selection before replaced objects are freed.
void DropAllSelections()
{
    if (CWinApp* app = AfxGetApp())
        for (CDocument* doc : app->Documents())
            doc->UpdateAllViews(nullptr, kHintDropSelection, nullptr);
}

}  // namespace

int ImportCustomText(const std::string& bytes, CCustomInfoMerger& merger)
{
    CArchive ar(CArchive::load, bytes);
    int merged = 0;
    for (;;) {
        // The unique_ptr frees the icon on the end and skip paths; release() hands it over only
        // when it is merged.
        auto icon = std::make_unique<CIconObj>();
        const TextRecordRead read = ReadIconTextRecord(ar, icon.get());
        if (read == TextRecordRead::End)
            break;
        // An empty line is skipped; so is a record without both coordinates
        // (the header line reads so).
        if (read == TextRecordRead::Empty || icon->m_centre.x == 0 || icon->m_centre.y == 0)
            continue;
        merger.Merge(icon.release());
        ++merged;
    }
    return merged;
}

int ImportExchangeBytes(const std::string& bytes, CCustomInfoMerger& merger)
{
    CExchangeContents contents;
    // The whole file is loaded before the first merge, so damage found while loading leaves the
    // global tables untouched. In a text import, earlier records are already merged when a later
    // one fails.
    LoadExchangeFile(bytes, &contents);
    return MergeExchangeContents(contents, merger);
}

int ImportPastBytes(const std::string& bytes, const std::string& title, CCustomInfoMerger& merger)
{
    CPastFile file;
    file.LoadBytes(bytes, title);
    for (int i = 0; i < file.GetCount(); ++i)
        merger.Merge(file.CreateIconObj(i));
    return file.GetCount();
}

ImportResult ImportCustomInfoFile(const std::string& path)
{
    ImportResult result;
    const Form form = FormOf(path);
    if (form == Form::None)
        return result;
    std::string bytes;
    // Read before the merger exists, so a file that cannot be opened changes nothing.
    if (!ReadWholeFile(path, &bytes)) {
        result.status = ImportStatus::NotOpened;
        return result;
    }
    CCustomInfoMerger merger;
    result.status = ImportStatus::Done;
    try {
        switch (form) {
        case Form::Exchange: result.merged = ImportExchangeBytes(bytes, merger); break;
        case Form::Text: result.merged = ImportCustomText(bytes, merger); break;
        case Form::Past: result.merged = ImportPastBytes(bytes, TitleOf(path), merger); break;
        case Form::None: break;
        }
    } catch (const std::exception&) {
        result.status = ImportStatus::Damaged;
        // The importer threw before it could return its count, so the merger's own count is used.
        result.merged = merger.MergedCount();
    }
    // These steps also run after damage, since some objects may already be merged. Finish must
    // stay last, after the views have let go of their selections.
    DropAllSelections();
    TheMapDocHost().RefreshCustomInfoList();
    merger.Finish();
    return result;
}

// Gives an empty text for any status that is not a failure listed here.
std::string ImportFailureText(ImportStatus status)
{
    switch (status) {
    case ImportStatus::NotOpened: return CP932("ﾌｧｲﾙを開けません。");
    case ImportStatus::Damaged: return CP932("ﾌｧｲﾙが壊れているため、ｶｽﾀﾑ情報を取り込めません。");
    default: return {};
    }
}

std::string ExportFailureText(const std::string& path)
{
    return Utf8ToCp932(path) + CP932("\nにｶｽﾀﾑ情報を書き込めません。");
}
