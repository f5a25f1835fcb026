/*
 * Hands document updates on to the MIDI console; UpdateView goes through OnUpdate, and the
 * document is looked up anew on each call.
 */
#include "MIDI/Editor/MidiConsoleViewProxy.h"

#include "Mac/MacMFC/Document/Document.h"
#include "MIDI/MidiConsoleLink.h"
#include "Score/ScoreDocument.h"

namespace tv {

IMPLEMENT_DYNCREATE(CMidiConsoleViewProxy, CView)

void CMidiConsoleViewProxy::OnUpdate(CView*, LPARAM lHint, CObject* pHint)
{
    NotifyMidiConsole(dynamic_cast<CScoreDocument*>(GetDocument()), static_cast<int>(lHint), pHint);
}

CMidi* CMidiConsoleViewProxy::GetMidi() const
{
    // The cast gives null for a document of another type.
    auto* pDocument = dynamic_cast<CScoreDocument*>(GetDocument());
    return pDocument != nullptr ? pDocument->GetLinkedMidi() : nullptr;
}

void CMidiConsoleViewProxy::UpdateView(CView* pSender, LPARAM lHint, CObject* pHint)
{
    OnUpdate(pSender, lHint, pHint);
}

} // namespace tv
