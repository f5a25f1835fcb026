/*
 * Checks typed text at two moments: a key press hands its characters to the parameter one by one,
 * and losing the focus to another widget has the parameter read the whole edit. CreateFor puts
 * both checks on the edit's own widget as one event filter, which the destructor takes down.
 */
#include "MIDI/MidiParamEdit.h"

#include "Mac/MacMFC/LambdaEventFilter.h"
#include "Mac/MacMFC/WinApi/SystemServices.h"
#include "MIDI/MidiParam.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMetaObject>
#include <QWidget>

namespace tv {

IMPLEMENT_DYNAMIC(CMidiParamEdit, CEdit)

bool LeavesForAnotherWidget(const QEvent* pEvent)
{
    const Qt::FocusReason reason = static_cast<const QFocusEvent*>(pEvent)->reason();
    return reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason;
}

void RefuseEditorValue(QWidget* pWidget)
{
    MessageBeep(static_cast<UINT>(-1));
    // The focus change is still under way here, so the call back is queued; the QPointer covers a
    // widget destroyed before it runs.
    QPointer<QWidget> pTarget(pWidget);
    QMetaObject::invokeMethod(
        pWidget,
        [pTarget] {
            if (pTarget != nullptr)
                pTarget->setFocus(Qt::OtherFocusReason);
        },
        Qt::QueuedConnection);
}

CMidiParamEdit::CMidiParamEdit(CMidiParam* pParam) : m_pParam(pParam)
{
}

CMidiParamEdit::~CMidiParamEdit()
{
    // The handlers capture this, so the filter must not outlive the edit. The pointer is null when
    // the filter is already gone.
    delete m_pFilter.data();
}

BOOL CMidiParamEdit::CreateFor(const RECT& rect, CWnd* pParent, UINT nID)
{
    if (pParent == nullptr || !Create(MIDI_PARAM_EDIT_STYLE, rect, pParent, nID))
        return FALSE;
    if (pParent->GetFont() != nullptr)
        SetFont(pParent->GetFont());
    if (m_pParam == nullptr)
        return TRUE;
    SetWindowText(m_pParam->GetText());
    m_pFilter = new LambdaEventFilter(m_pOwnWidget);
    m_pFilter->AddHandler(QEvent::KeyPress, [this](QObject*, QEvent* pEvent) {
        // Keys without text, such as the arrows, skip the loop and reach the edit.
        for (const char32_t c : static_cast<QKeyEvent*>(pEvent)->text().toUcs4()) {
            if (!m_pParam->TakesChar(static_cast<UINT>(c))) {
                MessageBeep(static_cast<UINT>(-1));
                return true;
            }
        }
        return false;
    });
    m_pFilter->AddHandler(QEvent::FocusOut, [this](QObject*, QEvent* pEvent) {
        if (LeavesForAnotherWidget(pEvent))
            OnKillFocus(nullptr);
        return false;
    });
    m_pOwnWidget->installEventFilter(m_pFilter);
    return TRUE;
}

void CMidiParamEdit::OnKillFocus(CWnd*)
{
    if (m_pParam != nullptr && !m_pParam->ReadEditor(this))
        RefuseEditorValue(m_pOwnWidget);
}

} // namespace tv
