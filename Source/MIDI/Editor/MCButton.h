#pragma once
// The MIDI console's image buttons and check boxes: up to three sets of
// pictures (up, down, grey, over), one of them shown at a time through the
// widget's style sheet. They drive a widget of the console's form and paint
// nothing of their own.

#include "Mac/MacMFC/Controls/Button.h"

#include <array>

namespace tv {

// The picture families of the console's controls in the theme's tables.
constexpr int ID_CONSOLE_OPTION_IMAGES = 647968;     // the strips' mute, solo and lock boxes
constexpr int ID_CONSOLE_SETTINGS_IMAGES = 647970;   // the part-name and port header buttons
constexpr int ID_CONSOLE_LOCK_IMAGES = 647988;       // the lock header button
constexpr UINT ID_CONSOLE_FADER_IMAGES = 647997;     // the strips' faders, a slider family

class CMCButton : public CButton {
    DECLARE_DYNAMIC(CMCButton)
public:
    static constexpr int IMAGE_SET_COUNT = 3;

    CMCButton() = default;

    // The up and down ids of sets 0, 1 and 2; the current set is applied. 1.
    BOOL SetUpDownImages(int nUp0, int nDown0, int nUp1, int nDown1, int nUp2, int nDown2);
    // The grey (disabled) ids of the three sets; applied as above. 1.
    BOOL SetGreyImages(int nGrey0, int nGrey1, int nGrey2);
    // The over (hover) ids of the three sets; applied as above. 1.
    BOOL SetOverImages(int nOver0, int nOver1, int nOver2);
    // Ignores a set outside 0-2 and the current set.
    void SetImageSet(int nSet);
    int GetImageSet() const { return m_nImageSet; }
    // The set's pictures as the widget's style sheet; a set without an up
    // picture leaves the sheet as it is.
    virtual void ApplyImageSet(int nSet);

protected:
    // Icon-table ids; 0 is no picture.
    struct tagImageSet {
        int nUp = 0;
        int nDown = 0;
        int nGrey = 0;
        int nOver = 0;
    };

    const tagImageSet& GetImages(int nSet) const { return m_images[static_cast<size_t>(nSet)]; }

private:
    // One kind of picture of the three sets; the current set is applied. 1.
    BOOL StoreImages(int tagImageSet::*pKind, int nSet0, int nSet1, int nSet2);

    std::array<tagImageSet, IMAGE_SET_COUNT> m_images{};
    int m_nImageSet = 0;
};

// The same for a check box: the pictures go to its indicator.
class CMCCheckBox : public CMCButton {
    DECLARE_DYNAMIC(CMCCheckBox)
public:
    // Stands for check boxes ('CBox') until it is bound.
    CMCCheckBox();

    void ApplyImageSet(int nSet) override;
};

// Binds the button to the parent's item of that control id and makes it
// owner-drawn; 0 when the parent has no such item, else 1.
BOOL SubclassOwnerDrawButton(CMCButton& button, UINT nID, CWnd* pParent);

} // namespace tv
