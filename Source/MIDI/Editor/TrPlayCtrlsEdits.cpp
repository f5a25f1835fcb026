// The track strip's edits: what a change of each field does to the model,
// the score, the undo history and the engine.
#include "MIDI/Editor/TrPlayCtrls.h"

#include "Mac/MacMFC/AfxFunctions.h"
#include "Mac/MacMFC/Document/Document.h"
#include "MIDI/Midi.h"
#include "MIDI/MidiInstrument.h"
#include "MIDI/MidiPortTable.h"
#include "MIDI/MidiTrack.h"
#include "Resources/ResourceIds.h"
#include "Score/InstrumentTemplateSet.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/ScoreDocument.h"
#include "Score/Staff.h"
#include "Score/SystemManager.h"
#include "UI/TVColorDlg.h"
#include "Undo/OperationManager.h"

#include <QSignalBlocker>
#include <QWidget>

namespace tv {

namespace {

// Turns a user's change in one strip field into changes of the instrument, the staff, the score's
// templates and the undo history, and of the engine's sound. OnControl is the entry: it drops
// events of a strip without track or instrument and hands the rest to one handler per field.
// Handlers read the new value from the widget, or from the fader position passed in, change the
// model, and then have the strips re-read the affected fields. Document and operation manager are
// looked up through the track's MIDI object at each use, so a strip keeps no pointer to them.
// Volume, pan, mute and solo all write controller events at tick 0.
constexpr int STRIP_CONTROLLER_VOLUME = 7;
constexpr int STRIP_CONTROLLER_PAN = 10;
constexpr int STRIP_VOICE_COUNT = 4;

// A level of 0-127 as a controller's 14-bit value.
int StripControllerValue(int nValue)
{
    // The level fills the upper seven bits and the lower seven stay zero: 64 becomes 8192, 127
    // becomes 16256. The mask keeps the result within 14 bits, so 128 would wrap to 0.
    return (nValue & 0x7F) << 7;
}

CString StripWindowText(const CWnd& wnd)
{
    CString strText;
    wnd.GetWindowText(strText);
    return strText;
}

} // namespace

CScoreDocument* CTrPlayCtrls::GetDocument() const
{
    // Each link of the chain may be missing; a null track or MIDI object gives null, which the
    // callers test instead of the links.
    CMidi* pMidi = m_pTrack != nullptr ? m_pTrack->GetMidi() : nullptr;
    return pMidi != nullptr ? pMidi->GetDocument() : nullptr;
}

COperationManager* CTrPlayCtrls::GetOperationManager() const
{
    CScoreDocument* pDocument = GetDocument();
    return pDocument != nullptr ? pDocument->GetOperationManager() : nullptr;
}

void CTrPlayCtrls::UpdateDocumentViews() const
{
    // A dynamic_cast of null yields null, so a strip without a document passes through here
    // without effect. The null sender means that no view is left out of the update.
    if (auto* pDocument = dynamic_cast<CDocument*>(GetDocument()))
        pDocument->UpdateAllViews(nullptr);
}

void CTrPlayCtrls::MarkDocumentModified() const
{
    if (auto* pDocument = dynamic_cast<CDocument*>(GetDocument()))
        pDocument->SetModifiedFlag(TRUE);
}

BOOL CTrPlayCtrls::RecordController(int nTick, int nController, int nValue14)
{
    COperationManager* pManager = GetOperationManager();
    // The manager was fetched before this test, which is fine for a strip without a track because
    // the lookup itself copes with null. Callers use FALSE to leave the model's level or mute
    // state unchanged.
    if (m_pInstrument == nullptr || m_pTrack == nullptr || m_pTrack->GetMidi() == nullptr || pManager == nullptr)
        return FALSE;
    m_pInstrument->ChangeControllerAt(pManager, nTick, nController, nValue14);
    return TRUE;
}

BOOL CTrPlayCtrls::OnControl(int nKind, int nCode, int nValue, BOOL)
{
    // The handlers below dereference both pointers without testing them again, so they must be
    // reached through this check.
    if (m_pInstrument == nullptr || m_pTrack == nullptr)
        return TRUE;
    switch (nKind) {
    case fieldVoice:
        OnVoiceColor();
        break;
    case fieldPartNameEdit:
        // Other codes from the edit field are ignored, so the name is not applied on every
        // notification.
        if (nCode == 512)
            OnPartNameEdit();
        break;
    case fieldPartNameBox:
        // Either code applies the name. If both arrive for one choice, the second finds the text
        // equal to the refreshed name store and does nothing.
        if (nCode == 4 || nCode == 9)
            OnPartNameBox();
        break;
    case fieldChannel:
    case fieldPort:
        OnChannelOrPort(nKind);
        break;
    case fieldInstrument:
        OnInstrument();
        break;
    case fieldMute:
        OnMute();
        break;
    case fieldSolo:
        OnSolo();
        break;
    case fieldVolume:
    case fieldPan:
        OnFader(nKind, nValue);
        break;
    case fieldTransposition:
        if (nCode == 1)
            OnTransposition();
        break;
    // The track number, the name store, the lock and the two level texts have no case and change
    // nothing here.
    default:
        break;
    }
    return TRUE;
}

void CTrPlayCtrls::OnVoiceColor()
{
    CScore* pScore = GetScore();
    CStaff* pStaff = m_pInstrument->GetStaff();
    if (pScore == nullptr || pStaff == nullptr || !CMidiInstrument::IsPartColorMode()) {
        AfxMessageBox(IDS_VOICE_COLOR_PART_MODE_ONLY, MB_ICONERROR);
        return;
    }
    const DWORD crOld = m_pInstrument->GetColor();
    CTVColorDlg dialog(crOld);
    if (dialog.DoModal() != IDOK || dialog.GetColor() == crOld)
        return;
    CInstrumentTemplateSet& templates = pScore->GetInstrumentTemplates();
    const int nTemplate = pStaff->GetTemplateIndex();
    if (nTemplate < 0 || nTemplate >= templates.count)
        return;
    // The colour goes into the score's template that the staff refers to, not into this
    // instrument. Other staves may refer to the same template, hence the refresh of the voice
    // field in all strips.
    templates.templates[nTemplate].colour = dialog.GetColor();
    MarkDocumentModified();
    UpdateDocumentViews();
    RefreshInstrumentStrips(nullptr, fieldVoice, fieldVoice);
}

void CTrPlayCtrls::OnPartNameEdit()
{
    const CString strText = StripWindowText(m_partNameEdit);
    COperationManager* pManager = GetOperationManager();
    // The store holds the name last read from the model. Comparing with it keeps an unchanged text
    // from opening an empty undo step; the comparison is case-sensitive, so a change of case alone
    // counts as a rename.
    if (strText == StripWindowText(m_partNameStore) || m_pTrack->GetMidi() == nullptr || pManager == nullptr)
        return;
    pManager->BeginOperation(IDS_CHANGE_STAFF_NAME);
    m_pTrack->Rename(pManager, strText);
    pManager->EndOperation();
    RefreshInstrumentStrips(nullptr, fieldPartNameStore, fieldPartNameBox);
    UpdateDocumentViews();
}

void CTrPlayCtrls::OnPartNameBox()
{
    const CString strText = StripWindowText(m_partNameBox);
    if (strText == StripWindowText(m_partNameStore))
        return;
    ApplyPartName(strText);
    // The range runs on to the instrument field because applying a template or another staff's
    // settings changes programs as well as the name.
    RefreshInstrumentStrips(nullptr, fieldPartNameStore, fieldInstrument);
    UpdateDocumentViews();
}

void CTrPlayCtrls::ApplyPartName(const CString& strName)
{
    CStaff* pStaff = m_pTrack->GetStaff();
    COperationManager* pManager = GetOperationManager();
    CScore* pScore = GetScore();
    if (pStaff == nullptr || m_pTrack->GetMidi() == nullptr || pManager == nullptr || pScore == nullptr)
        return;
    CString strApplied = strName;
    const CInstrumentTemplateSet& templates = pScore->GetInstrumentTemplates();
    int nMatch = -1;
    // The first match in template order wins and upper and lower case are equal. Templates are
    // tried before staves, so a name found in both takes the template's settings.
    for (int t = 0; t < templates.count && nMatch < 0; ++t) {
        if (strName.CompareNoCase(templates.templates[t].name) == 0)
            nMatch = t;
    }
    pManager->BeginOperation(IDS_CHANGE_STAFF_NAME);
    if (nMatch >= 0) {
        // The template's spelling replaces the typed one: with a template "Flute", typing "flute"
        // names the track "Flute".
        strApplied = templates.templates[nMatch].name;
        pStaff->SetTemplate(pManager, nMatch);
        for (int v = 0; v < STRIP_VOICE_COUNT; ++v) {
            pStaff->SetVoiceParam(pManager, v, templates.templates[nMatch].program);
            // Transposition back to the staff's, the current program
            // forgotten; neither is recorded.
            if (CMidiInstrument* pVoice = pStaff->GetVoiceInstrument(v)) {
                tagVoiceInstrumentSettings settings = pVoice->GetVoiceSettings();
                settings.transpose = tagVoiceInstrumentSettings::TEMPLATE_TRANSPOSE;
                pVoice->TakeVoiceSettings(settings);
            }
        }
    } else {
        CStaff* pFound = nullptr;
        for (int p = 0; p < pScore->GetPartCount() && pFound == nullptr; ++p) {
            const CSystemManager* pSystems = pScore->GetPart(p)->GetSystemManager();
            for (int s = 0; pSystems != nullptr && s < pSystems->GetStaffCount() && pFound == nullptr; ++s) {
                CStaff* pOther = pSystems->GetStaff(s);
                // Only a staff with a name of its own can match, though the comparison uses
                // GetName. The search goes part by part and stops at the first hit.
                if (pOther != nullptr && !pOther->GetOwnName().IsEmpty() && pOther->GetName().CompareNoCase(strName) == 0)
                    pFound = pOther;
            }
        }
        // Without a matching staff this loop does not run and the name is simply taken as typed.
        // With one, the four voice programs go through the operation manager, while the
        // transposition is set directly, without it.
        for (int v = 0; pFound != nullptr && v < STRIP_VOICE_COUNT; ++v) {
            pStaff->SetVoiceParam(pManager, v, pFound->GetVoiceProgram(v));
            CMidiInstrument* pOwn = pStaff->GetVoiceInstrument(v);
            CMidiInstrument* pOther = pFound->GetVoiceInstrument(v);
            if (pOwn != nullptr && pOther != nullptr)
                pOwn->SetTranspose(pOther->GetTranspose());
        }
    }
    // The rename belongs inside the same operation as the template and program changes, so that
    // one undo takes back the name together with them.
    m_pTrack->Rename(pManager, strApplied);
    pManager->EndOperation();
}

void CTrPlayCtrls::OnChannelOrPort(int nKind)
{
    int nPort = m_pInstrument->GetPort();
    int nChannel = m_pInstrument->GetChannel();
    if (nKind == fieldChannel) {
        // The list position is the channel number itself, whereas the port list keeps its port
        // number in the item data. A negative position means nothing is selected. The value not
        // being edited keeps the instrument's current setting.
        nChannel = m_channel.GetCurSel();
        if (nChannel < 0 || nChannel == m_pInstrument->GetChannel())
            return;
    } else {
        const int nItem = m_port.GetCurSel();
        if (nItem < 0)
            return;
        nPort = static_cast<int>(m_port.GetItemData(nItem));
        if (nPort == m_pInstrument->GetPort())
            return;
    }
    // Must be read before the move, since the new channel or port can turn the instrument into
    // percussion or back, and the list then has to switch between program and drum names.
    const BOOL bWasPercussion = m_pInstrument->IsPercussion();
    CMidiPortTable::GetInstance().MoveInstrument(m_pInstrument, nPort, nChannel);
    // Saved with the document, though no undo step.
    MarkDocumentModified();
    UpdateDocumentViews();
    RefreshTrackStrips(m_pTrack, m_pInstrument, fieldPartNameStore, fieldTransposition);
    if (m_pInstrument->IsPercussion() != bWasPercussion) {
        // Refilling the box could otherwise emit its change signal and come back through OnControl
        // as a program chosen by the user.
        const QSignalBlocker blocker(m_instrumentBox.m_hWnd);
        FillInstrumentList();
    }
    // What a solo silences depends on its port and channel, so moving the soloed instrument can
    // change the mute display of any strip.
    if (m_pInstrument->IsSolo())
        RefreshInstrumentStrips(nullptr, fieldMute, fieldSolo);
}

void CTrPlayCtrls::OnInstrument()
{
    const int nProgram = m_instrumentBox.GetCurSel();
    CMidi* pMidi = m_pTrack->GetMidi();
    if (nProgram < 0 || pMidi == nullptr)
        return;
    m_pInstrument->ChangeProgram(GetOperationManager(), nProgram);
    // The engine is touched only during playback. Sounding notes are stopped first, then the setup
    // is sent with the new program.
    if (pMidi->IsPlaying()) {
        m_pInstrument->SetCurrentProgram(nProgram);
        m_pInstrument->AllNotesOff();
        m_pInstrument->SendSetup();
    }
    RefreshInstrumentStrips(m_pInstrument, fieldChannel, fieldInstrument);
    UpdateDocumentViews();
}

void CTrPlayCtrls::OnMute()
{
    // Writes the unchanged volume at tick 0 as the undoable part of the edit. If that cannot be
    // recorded, the mute state is left as it was.
    if (!RecordController(0, STRIP_CONTROLLER_VOLUME, StripControllerValue(m_pInstrument->GetVolume())))
        return;
    const BOOL bMuted = m_mute.IsChecked();
    m_pInstrument->SetMute(bMuted);
    CMidiInstrumentSet* pSet = m_pInstrument->GetOwner();
    if (pSet != nullptr && pSet->GetSolo() != nullptr) {
        // The solo turns into mutes of everything off its port and channel.
        const CMidiInstrument* pFormerSolo = pSet->GetSolo();
        // Port and channel are saved before the solo is cleared. An instrument is muted if either
        // differs: with a solo on port 0, channel 3, one on port 1, channel 3 is muted, one on
        // port 0, channel 3 is not.
        const int nSoloPort = pFormerSolo->GetPort();
        const int nSoloChannel = pFormerSolo->GetChannel();
        pSet->SetSolo(nullptr);
        for (int i = 0; i < pSet->GetCount(); ++i) {
            CMidiInstrument* pOther = pSet->GetInstrument(i);
            if (pOther->GetEventUseCount() > 0 && (pOther->GetPort() != nSoloPort || pOther->GetChannel() != nSoloChannel))
                pOther->SetMute(TRUE);
        }
        // The loop may just have muted this instrument too. Without setting the user's choice
        // again, unmuting a strip outside the former solo would leave it muted.
        m_pInstrument->SetMute(bMuted);
    }
    const CMidi* pMidi = m_pTrack->GetMidi();
    if (pSet != nullptr && pMidi != nullptr && pMidi->IsPlaying()) {
        for (int i = 0; i < pSet->GetCount(); ++i) {
            const CMidiInstrument* pOther = pSet->GetInstrument(i);
            if (pOther->GetEventUseCount() > 0 && pOther->IsMuted()) {
                // Notes already sounding would ring on after the mute, so they are stopped before
                // the channel's new state is sent.
                pOther->AllNotesOff();
                pOther->SendChannelFlags();
            }
        }
        if (!m_pInstrument->IsMuted())
            m_pInstrument->SendSetup();
    }
    RefreshInstrumentStrips(nullptr, fieldMute, fieldSolo);
}

void CTrPlayCtrls::OnSolo()
{
    const BOOL bSolo = m_solo.IsChecked();
    m_pInstrument->SetSolo(bSolo);
    for (CTrPlayCtrls* pStrip : GetStripList()) {
        // Strips on the soloed instrument's own channel are passed over; the others get their
        // current volume written at tick 0.
        if (pStrip->m_pInstrument == nullptr || pStrip->m_pInstrument->IsSameChannel(m_pInstrument))
            continue;
        COperationManager* pManager = pStrip->GetOperationManager();
        if (pStrip->GetDocument() == nullptr || pManager == nullptr)
            break;
        pStrip->m_pInstrument->ChangeControllerAt(pManager, 0, STRIP_CONTROLLER_VOLUME,
                                                  StripControllerValue(pStrip->m_pInstrument->GetVolume()));
    }
    const CMidiInstrumentSet* pSet = m_pInstrument->GetOwner();
    const CMidi* pMidi = m_pTrack->GetMidi();
    if (pSet != nullptr && pMidi != nullptr && pMidi->IsPlaying()) {
        for (int i = 0; i < pSet->GetCount(); ++i) {
            const CMidiInstrument* pOther = pSet->GetInstrument(i);
            if (pOther->GetEventUseCount() == 0)
                continue;
            if (pOther->IsMuted()) {
                pOther->AllNotesOff();
                pOther->SendChannelFlags();
            } else if (!bSolo) {
                // Ending a solo makes other instruments audible again, so their setup is sent
                // anew. When a solo begins, those still audible need nothing.
                pOther->SendSetup();
            }
        }
    }
    if (!m_pInstrument->IsMuted())
        m_pInstrument->SendSetup();
    RefreshInstrumentStrips(nullptr, fieldMute, fieldSolo);
}

void CTrPlayCtrls::OnFader(int nKind, int nValue)
{
    const bool bVolume = nKind == fieldVolume;
    (bVolume ? m_volume : m_pan).SetPos(nValue);
    CString strText;
    // Pan is shown relative to the centre: 0 reads -64, 64 reads 0 and 127 reads 63. Volume is
    // shown as it is.
    strText.Format("%d", bVolume ? nValue : nValue - PAN_CENTRE);
    (bVolume ? m_volumeText : m_panText).SetWindowText(strText);
    if (RecordController(0, bVolume ? STRIP_CONTROLLER_VOLUME : STRIP_CONTROLLER_PAN, StripControllerValue(nValue))) {
        if (bVolume)
            m_pInstrument->SetVolume(nValue);
        else
            m_pInstrument->SetPan(nValue);
        m_pInstrument->SendSetup();
        // Relies on each level text following its fader in FieldKind: 11 and 12 for volume, 13 and
        // 14 for pan.
        RefreshInstrumentStrips(m_pInstrument, nKind, nKind + 1);
    }
    UpdateDocumentViews();
}

void CTrPlayCtrls::OnTransposition()
{
    const int nItem = m_transposition.GetCurSel();
    if (nItem < 0)
        return;
    const int nBefore = m_pInstrument->GetTranspose();
    // Item data is unsigned, so a negative step comes back as a large number; the cast keeps the
    // low byte and restores the sign, 0xFD giving -3. The range of 24 either way fits a signed
    // char.
    m_pInstrument->SetTranspose(static_cast<signed char>(m_transposition.GetItemData(nItem)));
    const CMidi* pMidi = m_pTrack->GetMidi();
    if (pMidi != nullptr && pMidi->IsPlaying()) {
        // Sounding notes were started at the old pitch, so they are ended before playback goes on
        // with the new transposition.
        m_pInstrument->AllNotesOff();
        m_pInstrument->SendSetup();
    }
    RefreshInstrumentStrips(m_pInstrument, fieldTransposition, fieldTransposition);
    // Saved with the document, though no undo step.
    if (m_pInstrument->GetTranspose() != nBefore)
        MarkDocumentModified();
}

} // namespace tv
