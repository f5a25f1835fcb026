#pragma once
// The "User Interface" page of the program's preferences: the interface
// language, the playback-window options, the score view's defaults, the
// start-up window and what follows a recognition. The language list is the
// page's own; the dialog takes the choice from it on OK and Apply.

#include "Mac/MacMFC/QtUI.h"
#include "Settings/PropertyPageFactory.h"

#include <QWidget>

#include <vector>

namespace tv {

class TVQtPropertiesUIPage : public QWidget, public TVQtFormWidgetBase, public IPropertiesLanguagePage {
public:
    // The language list offers the names in the given order.
    explicit TVQtPropertiesUIPage(const std::vector<CString>& languageNames, QWidget* pParent = nullptr);
    ~TVQtPropertiesUIPage() override;

    // The language list's current text.
    CString GetSelectedLanguage() const;
    // The entry of exactly that text becomes current; any other text leaves
    // the list as it was.
    void SelectLanguage(const CString& strName);

    CString GetSelectedLanguageName() const override { return GetSelectedLanguage(); }
    void SelectLanguageName(const CString& strName) override { SelectLanguage(strName); }
};

} // namespace tv
