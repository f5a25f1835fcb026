#pragma once
// Generated forms behind one interface: the set-up object of a form class
// (a designer form compiled by uic, or one written in code) builds its
// widgets on a given widget, and the widget that shows the form owns it.

#include <QWidget>

#include <memory>

class QDialogButtonBox;

namespace tv {

class TVQtUI {
public:
    virtual ~TVQtUI() = default;
    // Builds the form's widgets on the widget.
    virtual void setupUi(QWidget* pWidget) = 0;
};

class TVQtDialogUI : public TVQtUI {
public:
    // The form's button box, or null for a form without one.
    virtual QDialogButtonBox* buttonBox() const = 0;
};

// The set-up object of one form class. The form's own setupUi takes the
// widget class the form was designed on (QDialog, QWidget); a widget of
// another class gets nothing built. A form's button box is its member
// buttonBox, when it has one.
template <typename Form>
class TVQtDialogUIImpl : public TVQtDialogUI {
public:
    TVQtDialogUIImpl() : m_pForm(std::make_unique<Form>()) {}

    void setupUi(QWidget* pWidget) override { SetupOn(pWidget, &Form::setupUi); }

    QDialogButtonBox* buttonBox() const override
    {
        if constexpr (requires { m_pForm->buttonBox; })
            return m_pForm->buttonBox;
        else
            return nullptr;
    }

    Form& form() { return *m_pForm; }
    const Form& form() const { return *m_pForm; }

private:
    template <typename Widget>
    void SetupOn(QWidget* pWidget, void (Form::*pfnSetup)(Widget*))
    {
        if (auto* pTarget = qobject_cast<Widget*>(pWidget))
            ((*m_pForm).*pfnSetup)(pTarget);
    }

    std::unique_ptr<Form> m_pForm;
};

// The base of a widget that shows a form: it owns the form's set-up object
// and builds the form on the widget when constructed.
class TVQtFormWidgetBase {
public:
    // A null ui builds nothing.
    TVQtFormWidgetBase(TVQtUI* pUI, QWidget* pWidget);
    virtual ~TVQtFormWidgetBase();
    TVQtFormWidgetBase(const TVQtFormWidgetBase&) = delete;
    TVQtFormWidgetBase& operator=(const TVQtFormWidgetBase&) = delete;

    TVQtUI* ui() { return m_pUI.get(); }
    const TVQtUI* ui() const { return m_pUI.get(); }

private:
    std::unique_ptr<TVQtUI> m_pUI;
};

} // namespace tv
