/*
 * Holds three sets of picture ids for a button and shows the current set as a Qt style sheet on
 * the bound widget. The setters store ids and then call the virtual ApplyImageSet, so a check box
 * gets its own kind of sheet from the same storing code. Ids may be stored before a widget is
 * bound, but they show only when a later call applies them.
 */
#include "MIDI/Editor/MCButton.h"

#include "Mac/MacMFC/WinApi/ControlID.h"
#include "UI/ImageStyleSheets.h"

#include <QWidget>

namespace tv {

IMPLEMENT_DYNAMIC(CMCButton, CButton)
IMPLEMENT_DYNAMIC(CMCCheckBox, CMCButton)

BOOL CMCButton::SetUpDownImages(int nUp0, int nDown0, int nUp1, int nDown1, int nUp2, int nDown2)
{
    // The down ids must be in place first, because StoreImages builds the sheet from all four
    // kinds of picture.
    m_images[0].nDown = nDown0;
    m_images[1].nDown = nDown1;
    m_images[2].nDown = nDown2;
    return StoreImages(&tagImageSet::nUp, nUp0, nUp1, nUp2);
}

BOOL CMCButton::SetGreyImages(int nGrey0, int nGrey1, int nGrey2)
{
    return StoreImages(&tagImageSet::nGrey, nGrey0, nGrey1, nGrey2);
}

BOOL CMCButton::SetOverImages(int nOver0, int nOver1, int nOver2)
{
    return StoreImages(&tagImageSet::nOver, nOver0, nOver1, nOver2);
}

BOOL CMCButton::StoreImages(int tagImageSet::*pKind, int nSet0, int nSet1, int nSet2)
{
    m_images[0].*pKind = nSet0;
    m_images[1].*pKind = nSet1;
    m_images[2].*pKind = nSet2;
    // With set 1 current, only nSet1 shows now; the other two wait for SetImageSet.
    ApplyImageSet(m_nImageSet);
    return TRUE;
}

void CMCButton::SetImageSet(int nSet)
{
    if (nSet < 0 || nSet >= IMAGE_SET_COUNT || nSet == m_nImageSet)
        return;
    m_nImageSet = nSet;
    ApplyImageSet(nSet);
}

void CMCButton::ApplyImageSet(int nSet)
{
    const tagImageSet& images = GetImages(nSet);
    if (images.nUp == 0 || m_hWnd == nullptr)
        return;
    m_hWnd->setStyleSheet(BuildToolButtonImageStyleSheet(images.nUp, images.nDown, images.nOver, images.nGrey));
}

CMCCheckBox::CMCCheckBox()
{
    m_nKindTag = CONTROL_KIND_CHECK_BOX;
}

void CMCCheckBox::ApplyImageSet(int nSet)
{
    const tagImageSet& images = GetImages(nSet);
    if (images.nUp == 0 || m_hWnd == nullptr)
        return;
    m_hWnd->setStyleSheet(BuildCheckBoxStyleSheet(images.nUp, images.nDown, images.nOver, images.nGrey));
}

BOOL SubclassOwnerDrawButton(CMCButton& button, UINT nID, CWnd* pParent)
{
    // Binding runs the window's attach-controls hook.
    if (!button.SubclassDlgItem(nID, pParent))
        return FALSE;
    button.SetButtonStyle(button.GetButtonStyle() | BS_OWNERDRAW);
    return TRUE;
}

} // namespace tv
