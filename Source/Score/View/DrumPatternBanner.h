#pragma once
// The strip over the score of a drum pattern (a part of one percussion
// staff): "Open Map" opens the part's percussion map, "Save Pattern" saves
// the pattern, "Cancel" hides the strip. The two command buttons follow
// their commands' enabled state like menu entries.

#include "Mac/MacMFC/QtUI.h"

#include <QWidget>

class QAbstractButton;
class QPushButton;

namespace tv {

class CDrumPatternBanner : public QWidget, public TVQtFormWidgetBase {
public:
    // Builds the form on the banner: the three buttons spread evenly
    // across its width by four expanding spacers.
    explicit CDrumPatternBanner(QWidget* pParent);
    ~CDrumPatternBanner() override;

    QPushButton* GetOpenMapButton() const;
    QPushButton* GetSavePatternButton() const;
    QPushButton* GetCancelButton() const;
};

// A click on the button triggers the command's action, and the button is
// enabled as the action is, now and at every change of the action. A
// command without an action leaves the button disabled.
void BindButtonToCommand(QAbstractButton* pButton, int nCommand);

} // namespace tv
