#pragma once
// The in-place edit of a typed value (times, lengths, numbers, texts,
// bytes) over a cell of the event list. It holds its parameter, which must
// outlive it: a character the parameter does not take is refused with a
// beep, and leaving the edit with a value the parameter cannot take beeps
// and keeps the focus. The list box applies the value when the edit ends.

#include "Mac/MacMFC/Controls/Edit.h"

#include <QPointer>

class QEvent;

namespace tv {

class CMidiParam;
class LambdaEventFilter;

// Child, visible, border, tab stop, automatic horizontal scrolling.
constexpr DWORD MIDI_PARAM_EDIT_STYLE = 0x50810080;

class CMidiParamEdit : public CEdit {
    DECLARE_DYNAMIC(CMidiParamEdit)
public:
    // Without a parameter it behaves as a plain edit.
    explicit CMidiParamEdit(CMidiParam* pParam);
    ~CMidiParamEdit() override;

    // The edit in the parent's font, showing the parameter's text.
    BOOL CreateFor(const RECT& rect, CWnd* pParent, UINT nID);
    CMidiParam* GetParam() const { return m_pParam; }

    // The parameter reads the edit; on failure a beep and the focus back.
    void OnKillFocus(CWnd* pNewWnd) override;

private:
    CMidiParam* m_pParam;   // not owned
    QPointer<LambdaEventFilter> m_pFilter;
};

// Both editors: a beep, and the focus back to the widget once the event
// that took it is over.
void RefuseEditorValue(QWidget* pWidget);
// Whether a focus-out event hands the focus to another widget of the
// program: not to a popup, nor away with the window.
bool LeavesForAnotherWidget(const QEvent* pEvent);

} // namespace tv
