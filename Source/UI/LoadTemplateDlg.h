#pragma once
// "Select template to load": a list of template names to choose from. The
// base knows nothing of templates; each subclass fills the list from its
// own template list, where the caller looks the chosen name up.

#include "Mac/MacMFC/Controls/ComboBox.h"
#include "Mac/MacMFC/Dialog.h"
#include "Score/PercussionTemplates.h"
#include "Score/TabTemplates.h"

namespace tv {

class CLoadTemplateDlg : public CDialog {
public:
    static constexpr UINT IDD = 368;
    static constexpr int IDC_TEMPLATE = 2177;

    CLoadTemplateDlg();
    ~CLoadTemplateDlg() override;

    CComboBox m_combo;
    // After IDOK the combo's text; empty when the list was.
    CString m_strName;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    // Empties the combo, adds the names in order and selects the first.
    void FillNames(const std::vector<std::string>& names);
};

class CCustTabLoadTemplateDlg : public CLoadTemplateDlg {
public:
    BOOL OnInitDialog() override;

    TabTemplateList m_list;
};

class CDrumSetLoadTemplateDlg : public CLoadTemplateDlg {
public:
    BOOL OnInitDialog() override;

    DrumSetTemplateList m_list;
};

// The display names of a template list, in its order.
template <typename List>
std::vector<std::string> TemplateDisplayNames(const List& list)
{
    std::vector<std::string> names;
    names.reserve(list.templates.size());
    for (const auto& entry : list.templates)
        names.push_back(entry.first);
    return names;
}

} // namespace tv
