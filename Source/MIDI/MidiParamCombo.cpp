/*
 * Edits one CMidiParam through a drop-down list placed in the parent window. CreateFor fills the
 * list from the parameter and hooks selection, keys and focus loss. Picking an entry, Return and a
 * focus loss that counts as leaving all go through ReadAndNotify, which lets the parameter read
 * the control and then posts WM_MIDI_PARAM_CHANGED to the parent. Apply is not called here, so
 * until then only the parameter holds the new value. The colour variant adds a font-based field
 * height and colour swatches.
 */
#include "MIDI/MidiParamCombo.h"

#include "Mac/MacMFC/GDI/GdiObject.h"
#include "Mac/MacMFC/LambdaEventFilter.h"
#include "Mac/MacMFC/TaskEvent.h"
#include "Mac/MacMFC/WinApi/SystemServices.h"
#include "MIDI/MidiParam.h"
#include "MIDI/MidiParamEdit.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QKeyEvent>

#include <cstdlib>

namespace tv {

IMPLEMENT_DYNAMIC(CMidiParamCombo, CComboBox)
IMPLEMENT_DYNAMIC(CMidiColorParamCombo, CMidiParamCombo)

CMidiParamCombo::CMidiParamCombo(CMidiParam* pParam) : m_pParam(pParam)
{
}

CMidiParamCombo::~CMidiParamCombo()
{
    // The filter's handlers capture this, so it must not outlive the object.
    delete m_pFilter.data();
}

BOOL CMidiParamCombo::CreateFor(const RECT& rect, CWnd* pParent, UINT nID)
{
    if (pParent == nullptr || !Create(MIDI_PARAM_LIST_STYLE, rect, pParent, nID))
        return FALSE;
    if (pParent->GetFont() != nullptr)
        SetFont(pParent->GetFont());
    if (m_pParam == nullptr)
        return TRUE;
    m_pParam->FillList(*this);
    SetCurSel(m_pParam->GetCurSelIndex());
    auto* pCombo = static_cast<QComboBox*>(m_pOwnWidget);
    // Qt emits activated only for a user's choice, even of the same entry, so SetCurSel does not
    // trigger a notification.
    QObject::connect(pCombo, &QComboBox::activated, pCombo, [this](int) { OnSelChange(); });
    m_pFilter = new LambdaEventFilter(pCombo);
    const auto key = [this](QObject*, QEvent* pEvent) { return HandleKey(pEvent); };
    m_pFilter->AddHandler(QEvent::KeyPress, key);
    m_pFilter->AddHandler(QEvent::KeyRelease, key);
    m_pFilter->AddHandler(QEvent::FocusOut, [this](QObject*, QEvent* pEvent) {
        if (LeavesForAnotherWidget(pEvent))
            OnKillFocus(nullptr);
        return false;
    });
    pCombo->installEventFilter(m_pFilter);
    return TRUE;
}

bool CMidiParamCombo::HandleKey(QEvent* pEvent)
{
    auto* pKey = static_cast<QKeyEvent*>(pEvent);
    const bool bPress = pEvent->type() == QEvent::KeyPress;
    switch (pKey->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (bPress)
            ReadAndNotify();
        // The release is swallowed along with the press, so the combo box sees neither.
        return true;
    case Qt::Key_Escape:
        if (bPress) {
            // Reloads the event's value, dropping one that was read but not applied.
            m_pParam->Refresh();
            SetCurSel(m_pParam->GetCurSelIndex());
        }
        return true;
    default:
        break;
    }
    if (!bPress)
        return false;
    // Keys without text, such as the arrows, skip the loop and reach the combo box.
    for (const char32_t c : pKey->text().toUcs4()) {
        if (!m_pParam->TakesChar(static_cast<UINT>(c))) {
            MessageBeep(static_cast<UINT>(-1));
            return true;
        }
    }
    return false;
}

BOOL CMidiParamCombo::ReadAndNotify()
{
    if (m_pParam == nullptr || !m_pParam->ReadEditor(this))
        return FALSE;
    PostParamChanged();
    return TRUE;
}

void CMidiParamCombo::PostParamChanged()
{
    if (GetParent() == nullptr || GetParent()->m_hWnd == nullptr)
        return;
    // The parent may be gone by the time the task runs.
    QPointer<QObject> pParentWidget(GetParent()->m_hWnd);
    // A local copy keeps this out of the task, which may run after the combo is destroyed.
    CMidiParam* pParam = m_pParam;
    PostTask([pParentWidget, pParam] {
        if (pParentWidget == nullptr)
            return;
        if (CWnd* pParent = CWnd::FromHandle(pParentWidget.data()))
            pParent->WindowProc(WM_MIDI_PARAM_CHANGED, 0, reinterpret_cast<LPARAM>(pParam));
    });
}

void CMidiParamCombo::OnKillFocus(CWnd*)
{
    if (m_pParam != nullptr && !ReadAndNotify())
        RefuseEditorValue(m_pOwnWidget);
}

void CMidiParamCombo::OnSelChange()
{
    ReadAndNotify();
}

int CMidiColorParamCombo::FieldHeightForFont(int nFontHeight)
{
    // Heights of 16, 18 and 24 give fields of 15, 17 and 20.
    if (nFontHeight <= 16)
        return 15;
    return nFontHeight <= 19 ? 17 : 20;
}

BOOL CMidiColorParamCombo::CreateFor(const RECT& rect, CWnd* pParent, UINT nID)
{
    if (pParent == nullptr)
        return FALSE;
    int nFontHeight = 0;
    // lfHeight is negative when it gives a character height: -13 counts as 13.
    if (pParent->GetFont() != nullptr)
        nFontHeight = std::abs(static_cast<int>(pParent->GetFont()->GetRecord().lfHeight));
    else if (pParent->m_hWnd != nullptr)
        nFontHeight = QFontMetrics(pParent->m_hWnd->font()).height();
    RECT field = rect;
    // The caller's bottom edge is ignored; the font alone sets the height.
    field.bottom = field.top + FieldHeightForFont(nFontHeight);
    if (!CMidiParamCombo::CreateFor(field, pParent, nID))
        return FALSE;
    auto* pCombo = static_cast<QComboBox*>(m_pOwnWidget);
    for (int i = 0; i < GetCount(); ++i) {
        const DWORD_PTR color = GetItemData(i);
        if (color != static_cast<DWORD_PTR>(CB_ERR))
            pCombo->setItemData(i, ColorFromColorRef(static_cast<COLORREF>(color)), Qt::DecorationRole);
    }
    return TRUE;
}

} // namespace tv
