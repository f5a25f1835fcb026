#pragma once
// The settings dialog's page forms: start-up hands their makers to the
// dialog's page factory, and the pages share the few helpers below.

#include "Mac/MacMFC/String.h"
#include "Mac/MacMFC/WinApi/WinDef.h"

#include <QString>

#include <vector>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QFrame;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpacerItem;
class QWidget;

namespace tv {

class CDialogPropertiesManager;

// Registers a maker for every page form under its title id. The
// user-interface page offers the language names, in the given order.
void RegisterSettingsPages(const std::vector<CString>& languageNames);

// A click on the button runs the dialog's command of the property; nothing
// without a dialog.
void ConnectPropertyCommand(QAbstractButton* pButton, CDialogPropertiesManager* pDialog, UINT nId);
// A colour swatch of a page: a raised styled panel of the minimum size.
QFrame* MakePropertySwatch(QWidget* pParent, const char* lpszName, int nMinWidth, int nMinHeight);
// The line edit that holds a number's text for the exchange while a spin
// box beside it shows the number: of no size, never seen.
QLineEdit* MakeHiddenPropertyEdit(QWidget* pParent, const char* lpszName);

// The widgets of one page form, each with its object name and its text
// translated in the form's context.
class CPropertyFormMaker {
public:
    explicit CPropertyFormMaker(const char* lpszContext) : m_lpszContext(lpszContext) {}

    QString Text(const char* lpszText) const;
    // The form itself: object name (the context), title "Form", design size.
    void Begin(QWidget* pForm, int nWidth, int nHeight) const;
    QGroupBox* Group(QWidget* pParent, const char* lpszName, const char* lpszTitle) const;
    QLabel* Label(QWidget* pParent, const char* lpszName, const char* lpszText) const;
    QCheckBox* Check(QWidget* pParent, const char* lpszName, const char* lpszText) const;
    QComboBox* Combo(QWidget* pParent, const char* lpszName) const;
    QPushButton* Button(QWidget* pParent, const char* lpszName, const char* lpszText) const;
    // A labelled choice in a row of the grid: the label in column 0, the
    // combo box in column 2.
    QComboBox* ChoiceRow(QGridLayout* pGrid, int nRow, const char* lpszLabelName, const char* lpszLabel,
                         const char* lpszComboName) const;
    // The spacer between a row's label and its control.
    static QSpacerItem* RowSpacer(int nWidth = 40);
    // The spacer that closes a form at its foot.
    static QSpacerItem* FootSpacer(int nHeight = 40);

private:
    const char* m_lpszContext;
};

} // namespace tv
