#pragma once
// Asked when a score's page image is not where the score says: search for
// it, open the association dialog, or open the score without it. The
// dialog only answers; the score document acts on the choice.

#include "Mac/MacMFC/Dialog.h"

namespace tv {

class CImageAssociateNotFoundDlg : public CDialog {
public:
    enum Choice { choiceSearch = 0, choiceAssociate = 1, choiceIgnore = 2 };

    explicit CImageAssociateNotFoundDlg(CWnd* pParent = nullptr);
    ~CImageAssociateNotFoundDlg() override;

    int GetChoice() const { return m_nChoice; }
    // Reads the checked button of the group; none checked keeps the choice.
    void OnOK() override;

private:
    int m_nChoice = choiceIgnore;
};

} // namespace tv
