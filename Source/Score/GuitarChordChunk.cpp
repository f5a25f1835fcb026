/*
 * Implements a chord symbol that sits in a measure, as a name plus fretboard diagram held in one
 * record. Layout, drawing and labels read that record together with settings from
 * GetDocumentProperties, falling back to built-in defaults when there is no owner. The display
 * kind, taken from the chunk's override or else the document, decides which parts get room. Edits
 * meant for undo go through ChangeChord or recorded operations, while SetName, ResetName and the
 * library matchers write the record directly. The matchers compare fret patterns first and then
 * take over an entry's name and diagram.
 */
#include "Score/GuitarChordChunk.h"

#include "IO/ZuzReader.h"
#include "IO/ZuzWriter.h"
#include "Mac/MacMFC/FieldText.h"
#include "Resources/ResourceIds.h"
#include "Score/ChordHarmony.h"
#include "Score/GuchLibrary.h"
#include "Score/Layout/DisplayItem.h"
#include "Score/Layout/DisplayItemPool.h"
#include "Score/Layout/HotSpotPool.h"
#include "Score/Measure.h"
#include "Score/Pagging/GuitarChordChunkDrawer.h"
#include "Score/Pagging/PaintContext.h"
#include "Score/ToolFlags.h"
#include "Settings/PropertiesOwner.h"
#include "Undo/MeasureChunkOperations.h"
#include "Undo/MeasureSymbolOperations.h"
#include "Undo/OperationManager.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tv {

namespace {

// Streams from this version on store the display override.
constexpr WORD ZUZ_VERSION_DISPLAY_OVERRIDE = 515;

constexpr UINT PROPERTY_NAME_COLOR = 8193;
constexpr UINT PROPERTY_DISPLAY_KIND = 8194;
constexpr UINT PROPERTY_LONG_NAMES = 8196;
constexpr UINT PROPERTY_NAME_FACE = 8197;
constexpr UINT PROPERTY_NAME_ITALIC = 8198;
constexpr UINT PROPERTY_NAME_BOLD = 8200;
constexpr UINT PROPERTY_NAME_SIZE = 8201;
constexpr UINT PROPERTY_SCALE = 8203;

constexpr int DISPLAY_NAME_ONLY = 2;
constexpr const char* CHORD_NAME_FACE = "Times New Roman";

constexpr BYTE ROOT_SHARP = 0x40;
constexpr BYTE ROOT_FLAT = 0x80;

// The factory lives in a function-local static, so it exists from the first call on, whichever
// code asks first. It starts empty, which ChooseLibraryChord checks before calling it.
GuitarChordDialogFactory& DialogFactory()
{
    static GuitarChordDialogFactory factory;
    return factory;
}

// A root or bass byte spelled as letter and accidentals. A letter number
// outside 1..7 gives no letter (0 a blank, as the label shows "no chord").
void AppendNote(std::string& text, BYTE note)
{
    // Indexed by letter number, the blank standing at 0: byte 0x85 has letter 5 and the flat bit,
    // giving Gb.
    static const char LETTERS[] = " CDEFGAB";
    const int nLetter = note & 0x3F;
    if (nLetter <= 7)
        text += LETTERS[nLetter];
    if ((note & ROOT_SHARP) != 0)
        text += '#';
    if ((note & ROOT_FLAT) != 0)
        text += 'b';
}

// Fret nibbles moved down so that the lowest fretted string is on fret 1;
// answers the position the diagram then starts at.
int NormalizeFrets(const CGuitarChunkData& data, signed char* pFrets, int nPosition)
{
    // With nibbles 3, 5, 5, 0 and position 5 the lowest is 3, so the array becomes 1, 3, 3, -2 and
    // the answer is 7. Unfretted strings are shifted too, which is why the array is signed; they
    // never count as the lowest.
    const int nStrings = data.GetStringCount();
    int nLowest = 0;
    for (int i = 0; i < nStrings; ++i) {
        pFrets[i] = static_cast<signed char>(data.strings[i] & 0x0F);
        if (pFrets[i] > 0 && (nLowest == 0 || pFrets[i] < nLowest))
            nLowest = pFrets[i];
    }
    if (nLowest == 0)
        return nPosition;
    for (int i = 0; i < nStrings; ++i)
        pFrets[i] = static_cast<signed char>(pFrets[i] - (nLowest - 1));
    return nPosition + nLowest - 1;
}

int CommonPrefix(const std::string& a, const std::string& b)
{
    const size_t n = std::min(a.size(), b.size());
    size_t i = 0;
    while (i < n && a[i] == b[i])
        ++i;
    return static_cast<int>(i);
}

// Runs the work on the GUI thread and waits for it; on the GUI thread
// itself (or without an application) directly, since posting there and
// waiting would never return.
void RunOnGuiThread(const std::function<void()>& work)
{
    QCoreApplication* pApp = QCoreApplication::instance();
    if (pApp == nullptr || QThread::currentThread() == pApp->thread()) {
        work();
        return;
    }
    // The call returns after the work has run, so a lambda may capture the caller's locals by
    // reference. The GUI thread must be processing events, or this wait does not end.
    QMetaObject::invokeMethod(pApp, work, Qt::BlockingQueuedConnection);
}

} // namespace

CGuitarChordChunk::CGuitarChordChunk(int nId) : CMeasureSimplePosChunk(nId, TAG, DEFAULT_PLACEMENT)
{
    m_data.shape = CGuitarChunkData::DEFAULT_SHAPE;
}

CGuitarChordChunk& CGuitarChordChunk::operator=(const CGuitarChordChunk& other)
{
    if (&other == this)
        return *this;
    SetPosition(other.GetPosition());
    StorePlacement(other.GetPlacement());
    SetHiddenFlag(other.IsHidden());
    m_nDisplayOverride = other.m_nDisplayOverride;
    m_data = other.m_data;
    m_pPropertyOwner = other.m_pPropertyOwner;
    m_dwEditorFlags = other.m_dwEditorFlags;
    m_nPreviewScale = other.m_nPreviewScale;
    return *this;
}

void CGuitarChordChunk::Read(CZuzReader& reader)
{
    CMeasureSimplePosChunk::Read(reader);
    m_data.Read(reader);
    // Reads in the order WriteBody writes. Older streams lack the byte, and 0 then means that the
    // document's display kind applies.
    m_nDisplayOverride = reader.GetVersion() >= ZUZ_VERSION_DISPLAY_OVERRIDE ? reader.ReadByte() : 0;
}

void CGuitarChordChunk::WriteBody(CZuzWriter& writer, BOOL bCopy)
{
    CMeasureSimplePosChunk::WriteBody(writer, bCopy);
    m_data.Write(writer);
    writer.WriteInt(m_nDisplayOverride, 1);
}

void CGuitarChordChunk::Draw(CPaintContext& context, CDisplayItem* pItem, int nFlags, int)
{
    if (pItem == nullptr || GetStaff() == nullptr)
        return;
    const int nColorFlags = nFlags | (IsSelected() ? CPaintContext::COLOR_SELECTED : 0);
    context.PushColor(nColorFlags, GetVoice(), 0);
    std::string label;
    GetDocumentLabel(label);
    const LOGFONT font = GetNameFont();
    CGuitarChordChunkDrawer drawer(&m_data, CString(label), &font, GetNameColor());
    drawer.SetScaleMode(CGuitarChordChunkDrawer::SCALE_SCORE);
    context.DrawGuitarChord(pItem->GetValue(), GetPlacement(), GetScale(), drawer, nColorFlags, GetDisplayKind());
    context.PopColors(1);
}

BOOL CGuitarChordChunk::Delete(COperationManager* pRecorder)
{
    if (pRecorder == nullptr || GetMeasure() == nullptr)
        return DeleteMeasureChunkDirectly(this);
    pRecorder->BeginOperation(IDS_DELETE_GUITAR_CHORD);
    // The change and placement steps come before the deletion because they work on a chord that is
    // still in its measure. When nothing is being recorded the chunk is simply removed, inside the
    // same BeginOperation and EndOperation pair.
    if (pRecorder->IsRecording()) {
        GuitarChordState empty;
        empty.data.shape = CGuitarChunkData::DEFAULT_SHAPE;
        pRecorder->RecordOperation(std::make_unique<COpGuitarChordChunkChange>(this, empty));
        SetPlacementUndoable(this, pRecorder, 0);
        pRecorder->RecordOperation(std::make_unique<COpMeasureChunkDel>(this));
    } else {
        DeleteMeasureChunkDirectly(this);
    }
    pRecorder->EndOperation();
    return TRUE;
}

// Bit 0 of the modifiers accepts whatever the tool. Otherwise removal needs the chord tool or tool
// id 0, the properties flags accept with no look at the id, and insertion takes id 0 only together
// with the select flag.
BOOL CGuitarChordChunk::AcceptsTool(CScoreContext*, DWORD dwToolFlags, int nToolId, DWORD dwModifiers)
{
    if ((dwModifiers & 1) != 0)
        return TRUE;
    if ((dwToolFlags & TOOL_FLAG_REMOVE) != 0 && (nToolId == TOOL_GUITAR_CHORD || nToolId == 0))
        return TRUE;
    if ((dwToolFlags & (TOOL_FLAG_PROPERTIES | TOOL_FLAG_PROPERTIES_DIALOG)) != 0)
        return TRUE;
    return (dwToolFlags & TOOL_FLAG_INSERT) != 0
           && (nToolId == TOOL_GUITAR_CHORD || ((dwToolFlags & TOOL_FLAG_SELECT) != 0 && nToolId == 0));
}

int CGuitarChordChunk::GetToolId() const
{
    return TOOL_GUITAR_CHORD;
}

void CGuitarChordChunk::LayoutInRow(IDisplayItemPool& pool, int nXOffset, int nWidth, std::vector<int>& rowItems)
{
    const CMeasure* pMeasure = GetMeasure();
    if (pMeasure == nullptr)
        return;
    const int nScale = GetScale();
    // s turns diagram points into layout units: at scale 100 it is about 28.35, so six strings
    // give W of about 2041 between the outer strings and M, one spacing wider, of about 2449.
    const double s = nScale * CGuitarChunkData::POINTS_PER_CENTIMETRE / 100;
    const double h = -GetIntProperty(PROPERTY_NAME_SIZE, 100) * 8 / 100.0;
    const double dHeight = std::ceil(std::fabs(h));
    std::string label;
    const int n = GetDocumentLabel(label);
    const int nStrings = m_data.GetStringCount();
    const int nFrets = m_data.GetFretCount();
    const double W = (nStrings - 1) * CGuitarChunkData::STRING_SPACING * s;
    const int nKind = GetDisplayKind();
    const double M = nStrings * CGuitarChunkData::STRING_SPACING * s;
    // Heights below are divided by half of nWidth; the floor of 1 keeps a zero width from dividing
    // by zero.
    const double dHalfGlyph = std::max(nWidth / 2.0, 1.0);

    // L and R are the reach to the left and right of the first string, and H the height in units
    // of dHalfGlyph. Kinds other than 0, 1 and 2 leave all three at 0, so the item has no width.
    double L = 0;
    double R = 0;
    int H = 0;
    double T = M;
    if (nKind == 0 || nKind == 1) {
        int nT = static_cast<int>(M);
        if (m_data.GetFirstFret() > 1)
            nT += 40;
        if (m_data.GetFirstFret() > 9)
            nT += 20;
        T = nT;
        // The name's width is estimated, not measured: at name size 100 dHeight is 8, so each
        // character counts 15 (15.2 cut to an integer) and a three-character label 45.
        const double F = nKind == 0 ? n * static_cast<int>(dHeight * 1.9) : 0;
        R = std::max(T, F / 2 + T / 2);
        L = std::max(CGuitarChunkData::STRING_SPACING * nScale * CGuitarChunkData::POINTS_PER_CENTIMETRE / 100,
                     F / 2 - W / 2);
        const int nDiagram = static_cast<int>(nFrets * 16 * s / dHalfGlyph);
        H = nKind == 1 ? 1 + nDiagram : static_cast<int>(dHeight * 3.7 / dHalfGlyph) + nDiagram + 1;
    } else if (nKind == DISPLAY_NAME_ONLY) {
        R = static_cast<int>(dHeight * 1.9 * CGuitarChunkData::POINTS_PER_CENTIMETRE * n) / 2;
        H = static_cast<int>(dHeight * 2.7 / dHalfGlyph);
        L = R - W / 2 + 20;
        R += T / 2;
    }
    // The position is a fraction of the measure's width in 1/32768 parts, so 16384 sets the anchor
    // halfway.
    const int x = nXOffset + pMeasure->GetLayoutLeft()
                  + static_cast<int>(pMeasure->GetLayoutWidth() * GetPosition() / 32768.0);
    const int p = GetPlacement();
    rowItems.push_back(pool.NewItem(this, static_cast<int>(x - W / 2 - L), static_cast<int>(x - W / 2 + R),
                                    p - GetStepsBelow() * 256, p + (H + GetStepsAbove()) * 256, x));
}

void CGuitarChordChunk::AddHotSpots(IHotSpotPool& pool, std::vector<int>& rowSlots, const CLayoutCell* pCell)
{
    // The base class may add no slot. Comparing sizes keeps back() from touching an empty vector
    // or a slot that was there before.
    const size_t nBefore = rowSlots.size();
    CMeasureSimplePosChunk::AddHotSpots(pool, rowSlots, pCell);
    if (rowSlots.size() > nBefore)
        pool.SetWidth(rowSlots.back(),
                      static_cast<int>(m_data.GetStringCount() * CGuitarChunkData::STRING_SPACING * GetScale() / 100));
}

IPropertiesOwner* CGuitarChordChunk::GetDocumentProperties() const
{
    return GetMeasure() != nullptr ? CMeasureSimplePosChunk::GetDocumentProperties() : m_pPropertyOwner;
}

void CGuitarChordChunk::CopyToMeasure(CMeasure* pMeasure, COperationManager* pRecorder, CPasteAssociationsMap*,
                                      const CPasteOptions*, int nPositionOffset)
{
    if (pRecorder == nullptr || pMeasure == nullptr)
        return;
    // The id is drawn first because the insertion makes the chunk itself; the copy is then looked
    // up by that id and filled through further recorded steps. No operation is begun here, so that
    // is left to the caller.
    const int nId = pRecorder->NextObjectId();
    pRecorder->RecordOperation(
        std::make_unique<COpMeasureChunkIns>(pMeasure, TAG, nId, nPositionOffset + GetPosition(), 0));
    auto* pCopy = TagCast<CGuitarChordChunk>(pMeasure->FindChunkById(nId));
    if (pCopy == nullptr)
        return;
    pRecorder->RecordOperation(std::make_unique<COpGuitarChordChunkChange>(pCopy, GetState()));
    SetPlacementUndoable(pCopy, pRecorder, GetPlacement());
}

int CGuitarChordChunk::GetLabel(std::string& text, bool bLong) const
{
    text.clear();
    // A root of 0 still adds a blank, so the length answered is at least 1 even with no chord set.
    AppendNote(text, m_data.root);
    const std::string quality(FieldText(m_data.quality, sizeof(m_data.quality)));
    text += NormalizeChordQuality(quality.c_str(), bLong);
    text += FieldText(m_data.extension, sizeof(m_data.extension));
    text += FieldText(m_data.alterations, sizeof(m_data.alterations));
    if (m_data.bass != 0) {
        text += '/';
        AppendNote(text, m_data.bass);
    }
    return static_cast<int>(text.size());
}

int CGuitarChordChunk::GetDocumentLabel(std::string& text) const
{
    const IPropertiesOwner* pProperties = GetDocumentProperties();
    return GetLabel(text, pProperties == nullptr || pProperties->GetVisibleBoolOr(PROPERTY_LONG_NAMES, true));
}

BOOL CGuitarChordChunk::SetName(BYTE root, BYTE bass, const char* pszQuality, const char* pszExtension,
                                const char* pszAlterations)
{
    // Flags are gathered with |= so that each field is copied even after an earlier one has
    // changed. Null skips the quality lookup and reaches CopyChordNameField as null, which clears
    // the field.
    int nChanged = 0;
    if (m_data.root != root || m_data.bass != bass)
        nChanged = 1;
    m_data.root = root;
    m_data.bass = bass;
    const char* pszLong = pszQuality != nullptr ? NormalizeChordQuality(pszQuality, true) : nullptr;
    nChanged |= CopyChordNameField(m_data.quality, pszLong, sizeof(m_data.quality));
    nChanged |= CopyChordNameField(m_data.extension, pszExtension, sizeof(m_data.extension));
    nChanged |= CopyChordNameField(m_data.alterations, pszAlterations, sizeof(m_data.alterations));
    return nChanged;
}

BOOL CGuitarChordChunk::ResetName()
{
    const BOOL bChanged = m_data.root != 1 || m_data.bass != 0;
    m_data.root = 1;
    m_data.bass = 0;
    return bChanged;
}

int CGuitarChordChunk::GetScale() const
{
    return GetIntProperty(PROPERTY_SCALE, 100);
}

int CGuitarChordChunk::SetPreviewScale(int nPercent)
{
    m_nPreviewScale = std::clamp(nPercent, 1, 100);
    return GetScale();
}

// Storing the kind plus 1 leaves 0 free for no override: override 1 forces kind 0, override 3 the
// name alone.
int CGuitarChordChunk::GetDisplayKind() const
{
    if (m_nDisplayOverride != 0)
        return m_nDisplayOverride - 1;
    return GetIntProperty(PROPERTY_DISPLAY_KIND, 0);
}

void CGuitarChordChunk::SetState(const GuitarChordState& state)
{
    m_data = state.data;
    m_nDisplayOverride = state.nDisplayOverride;
}

void CGuitarChordChunk::ChangeChord(COperationManager* pRecorder, const GuitarChordState& state)
{
    // An unplaced chord has no path to record: it is set directly.
    COpGuitarChordChunkChange::ChangeInStep(GetMeasure() != nullptr ? pRecorder : nullptr, IDS_CHANGE_GUITAR_CHORD,
                                            this, state);
}

BOOL CGuitarChordChunk::HasSameShape(const CGuitarChordChunk& other) const
{
    const int nStrings = m_data.GetStringCount();
    if (nStrings != other.m_data.GetStringCount())
        return FALSE;
    signed char mine[16];
    signed char theirs[16];
    // This chord counts from 0 and the entry from its first fret. With a lowest nibble of 1 in
    // both and the entry at fret 5, the starts are 0 and 5 and the patterns decide; an entry
    // starting lower is refused. Marks and barres are not compared.
    const int nMine = NormalizeFrets(m_data, mine, 0);
    const int nTheirs = NormalizeFrets(other.m_data, theirs, other.m_data.GetFirstFret());
    if (nTheirs < nMine)
        return FALSE;
    return std::equal(mine, mine + nStrings, theirs);
}

BOOL CGuitarChordChunk::MatchLibraryByLabel(const CGuchLibrary& library, const std::string& text)
{
    int nBest = 0;
    // The best entry is copied here and applied after the loop, since GetChord refills entry and
    // HasSameShape needs this chunk's own diagram until the search ends.
    CGuitarChunkData candidate;
    CGuitarChordChunk entry;
    for (int i = 0; i < library.GetCount(); ++i) {
        if (library.GetChord(i, entry) < 0 || !HasSameShape(entry))
            continue;
        int nCount = 0;
        for (bool bLong : {false, true}) {
            std::string label;
            // A label no longer than the best prefix cannot beat it, so it is not compared. Ties
            // keep the earlier entry.
            if (entry.GetLabel(label, bLong) > nBest)
                nCount = std::max(nCount, CommonPrefix(label, text));
        }
        if (nCount > nBest) {
            nBest = nCount;
            candidate = entry.m_data;
        }
    }
    if (nBest < 1)
        return FALSE;
    TakeNameAndDiagram(candidate);
    return TRUE;
}

BOOL CGuitarChordChunk::MatchLibraryByShape(const CGuchLibrary& library, BOOL bPreferSharp, BOOL bPreferFlat)
{
    bool bHaveFirst = false;
    CGuitarChordChunk entry;
    for (int i = 0; i < library.GetCount(); ++i) {
        if (library.GetChord(i, entry) < 0 || !HasSameShape(entry))
            continue;
        const bool bFlat = (entry.m_data.root & ROOT_FLAT) != 0;
        const bool bSharp = (entry.m_data.root & ROOT_SHARP) != 0;
        // The first match is taken provisionally while a preferred accidental is still sought. A
        // flat one does not set bHaveFirst, so the next match replaces it.
        if (!bHaveFirst || (bPreferFlat && bFlat) || (bPreferSharp && bSharp)) {
            TakeNameAndDiagram(entry.m_data);
            bHaveFirst = bHaveFirst || !bFlat;
        }
        const bool bDone = (!bPreferFlat && !bPreferSharp) || (bPreferFlat && bFlat) || (bPreferSharp && bSharp);
        if (bDone)
            return TRUE;
    }
    return FALSE;
}

int CGuitarChordChunk::ChooseLibraryChord(COperationManager* pRecorder, int nMode)
{
    int nResult = -1;
    RunOnGuiThread([&] {
        if (!DialogFactory())
            return;
        std::unique_ptr<IGuitarChordDialog> pDialog = DialogFactory()();
        if (pDialog == nullptr || !pDialog->SetChord(*this))
            return;
        CGuchLibrary* pLibrary = pDialog->GetLibrary();
        if (pLibrary == nullptr)
            return;
        const int nExact = pLibrary->FindChord(this);
        int nIndex = nExact >= 0 ? nExact : pLibrary->FindChordByName(this, 0);
        // A chord found by name alone is selected in the dialog, so that the working chord is that
        // library entry even if the dialog is never shown.
        if (nExact < 0 && nIndex >= 0)
            pDialog->SelectLibraryChord(nIndex);
        if (nMode == 2 || (nMode == 1 && nIndex < 0))
            nIndex = pDialog->DoModal() ? pDialog->GetChosenIndex() : -1;
        if (nExact < 0 && nIndex >= 0)
            ChangeChord(pRecorder, pDialog->GetWorkingChord().GetState());
        nResult = nIndex;
    });
    return nResult;
}

void CGuitarChordChunk::TakeNameAndDiagram(const CGuitarChunkData& entry)
{
    const BYTE shape = m_data.shape;
    m_data = entry;
    m_data.shape = shape;
}

int CGuitarChordChunk::GetIntProperty(UINT nId, int nDefault) const
{
    const IPropertiesOwner* pProperties = GetDocumentProperties();
    return pProperties != nullptr ? pProperties->GetVisibleIntOr(nId, nDefault) : nDefault;
}

LOGFONT CGuitarChordChunk::GetNameFont() const
{
    LOGFONT font;
    // Zeroing also supplies the terminator: strncpy writes at most LF_FACESIZE - 1 characters and
    // adds none to a longer face name.
    std::memset(&font, 0, sizeof(font));
    const IPropertiesOwner* pProperties = GetDocumentProperties();
    // The document's display setting sizes the name, whatever this chord
    // shows.
    const int nFactor = GetIntProperty(PROPERTY_DISPLAY_KIND, 0) == DISPLAY_NAME_ONLY ? -10 : -8;
    // A negative height asks for character height rather than cell height, as in Windows. Size 100
    // gives -10 for name only and -8 otherwise.
    font.lfHeight = GetIntProperty(PROPERTY_NAME_SIZE, 100) * nFactor / 100;
    if (pProperties == nullptr) {
        std::strncpy(font.lfFaceName, CHORD_NAME_FACE, LF_FACESIZE - 1);
        return font;
    }
    font.lfWeight = pProperties->GetVisibleBool(PROPERTY_NAME_BOLD) ? FW_BOLD : 0;
    font.lfItalic = pProperties->GetVisibleBool(PROPERTY_NAME_ITALIC) ? 1 : 0;
    std::strncpy(font.lfFaceName, pProperties->GetVisibleString(PROPERTY_NAME_FACE).GetString(), LF_FACESIZE - 1);
    return font;
}

COLORREF CGuitarChordChunk::GetNameColor() const
{
    const IPropertiesOwner* pProperties = GetDocumentProperties();
    return pProperties != nullptr ? pProperties->GetVisibleDword(PROPERTY_NAME_COLOR) : 0;
}

int CopyChordNameField(char* pField, const char* pszText, int nSize)
{
    nSize = std::clamp(nSize, 1, 10);
    if (pszText == nullptr) {
        if (std::all_of(pField, pField + nSize, [](char c) { return c == 0; }))
            return 0;
        std::fill(pField, pField + nSize, '\0');
        return 1;
    }
    // The text is cut and NUL-padded in scratch first, so the whole field can be compared: in a
    // 4-byte field sus4 becomes sus, and copying it again answers 0.
    char result[10] = {};
    std::strncpy(result, pszText, nSize - 1);
    if (std::memcmp(result, pField, nSize) == 0)
        return 0;
    std::memcpy(pField, result, nSize);
    return 1;
}

GuitarChordDialogFactory SetGuitarChordDialogFactory(GuitarChordDialogFactory factory)
{
    // After the swap the parameter holds the previous factory. Installing an empty one makes
    // ChooseLibraryChord answer -1.
    std::swap(DialogFactory(), factory);
    return factory;
}

} // namespace tv
