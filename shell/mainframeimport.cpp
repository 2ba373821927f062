// The main frame's import of custom information.
#include "mapdoc/customimport.h"
#include "platform/framework/filedialog.h"
#include "platform/text/cp932.h"
#include "shell/mainframe.h"

// Asks for one file and hands its path to ImportCustomInfoFile. Cancelling the dialog or an
// Ignored result ends the run before the combo and the list are touched.
void CMainFrame::OnImportCustomInfo()
{
    UpdateAllDocumentViewsHint9();
    CFileDialog dlg(true, "cdb", "custom.cdb", OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST | OFN_LONGNAMES,
                    CP932("ｶｽﾀﾑ情報ﾌｧｲﾙ (*.cdb)| *.cdb| ﾌﾟﾚﾝﾅ2dbxﾌｧｲﾙ (*.dbx) | *.dbx|"
                          "ﾃｷｽﾄ形式ﾌｧｲﾙ (*.csv, *.txt) | *.csv; *.txt||"),
                    this);
    if (dlg.DoModal() != IDOK)
        return;
    const ImportResult result = ImportCustomInfoFile(dlg.GetPathName());
    if (result.status == ImportStatus::Ignored)
        return;
    // A failure does not return: combo, list and views are refreshed even then.
    if (result.status != ImportStatus::Done)
        AfxMessageBox(ImportFailureText(result.status), MB_ICONSTOP);
    RefreshGroupCombo();
    RefreshCustomInfoList();
    UpdateAllDocumentViewsHint(0, nullptr);
}
