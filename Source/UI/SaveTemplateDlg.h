#pragma once
// "Save as template": the name under which the current setting is to be
// stored, typed or chosen from the existing names (which it replaces). The
// owner does the saving.

#include "Mac/MacMFC/Controls/Button.h"
#include "Mac/MacMFC/Controls/ComboBox.h"
#include "Mac/MacMFC/Dialog.h"

namespace tv {

class CSaveTemplateDlg : public CDialog {
public:
    static constexpr UINT IDD = 369;
    static constexpr int IDC_NAME = 2176;

    CSaveTemplateDlg();
    ~CSaveTemplateDlg() override;

    // Takes the name without blanks at its ends; a name of blanks only
    // keeps the dialog open.
    void OnOK() override;

    CButton m_okButton;
    // After IDOK: trimmed, never empty.
    CString m_strName;
    CComboBox m_combo;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    // Empties the combo and adds the names in order, selecting none.
    void FillNames(const std::vector<std::string>& names);
};

class CCustTabSaveTemplateDlg : public CSaveTemplateDlg {
public:
    BOOL OnInitDialog() override;
};

class CDrumSetSaveTemplateDlg : public CSaveTemplateDlg {
public:
    BOOL OnInitDialog() override;
};

// Saving rewrites a template file whole. When it held something that could
// not be read, the user is asked first: true to go on.
bool ConfirmTemplateFileReplace(bool bDamaged, const CString& strPath);
// Tells the user that the template file could not be written.
void ReportTemplateFileNotWritten(const CString& strPath);

} // namespace tv
