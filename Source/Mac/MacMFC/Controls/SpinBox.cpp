/*
 * A spin box that can swap its step directions and keeps a hidden line edit in step with its text,
 * so text written to that edit sets the value.
 */
#include "Mac/MacMFC/Controls/SpinBox.h"

#include "Mac/MacMFC/SignalBlocker.h"

#include <QLineEdit>

namespace tv {

TVQtSpinBox::TVQtSpinBox(QWidget* pParent) : QSpinBox(pParent), m_pMirror(new QLineEdit(this))
{
    m_pMirror->setMaximumSize(0, 0);
    m_pMirror->hide();
    connect(m_pMirror, &QLineEdit::textChanged, this, [this](const QString& text) { setValue(text.toInt(nullptr, 10)); });
    connect(this, &QSpinBox::textChanged, this, [this](const QString& text) {
        // Without the block, the mirror's textChanged would call setValue and could signal back
        // here.
        const TVQtSignalBlocker blocker({this});
        m_pMirror->setText(text);
    });
}

TVQtSpinBox::~TVQtSpinBox()
{
    delete m_pMirror;
}

void TVQtSpinBox::SetInverted(bool bInverted)
{
    m_bInverted = bInverted;
}

void TVQtSpinBox::stepBy(int steps)
{
    QSpinBox::stepBy(m_bInverted ? -steps : steps);
}

QAbstractSpinBox::StepEnabled TVQtSpinBox::stepEnabled() const
{
    if (!m_bInverted)
        return QSpinBox::stepEnabled();
    if (isReadOnly())
        return StepNone;
    if (wrapping())
        return StepUpEnabled | StepDownEnabled;
    // Stepping up subtracts when inverted, so the limits swap: at 10 in 0 to 10 only up is
    // enabled.
    StepEnabled enabled = StepNone;
    if (value() < maximum())
        enabled |= StepDownEnabled;
    if (value() > minimum())
        enabled |= StepUpEnabled;
    return enabled;
}

} // namespace tv
