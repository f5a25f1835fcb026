#pragma once
// A chord symbol in a measure (tag 'guch'): a chord name and an optional
// fretboard diagram, kept in one CGuitarChunkData record, placed by its
// staff position word.

#include "Mac/MacMFC/WinApi/WinGdi.h"
#include "Score/GuitarChunkData.h"
#include "Score/MeasureSimplePosChunk.h"
#include "Score/ObjectTags.h"

#include <functional>
#include <memory>
#include <string>

namespace tv {

class CGuchLibrary;

// The record and the display override, changed together by undo.
struct GuitarChordState {
    CGuitarChunkData data;
    int nDisplayOverride = 0;
    bool operator==(const GuitarChordState&) const = default;
};

class CGuitarChordChunk : public CMeasureSimplePosChunk {
public:
    static constexpr LONG TAG = TAG_CHORD_SYMBOL;
    // Two spaces above the top line of a five-line staff.
    static constexpr int DEFAULT_PLACEMENT = 0x08800C00;

    // Shape 0x65, everything else zero.
    explicit CGuitarChordChunk(int nId = 0);
    // Every member, the record, override, property owner and editor
    // fields included; the measure link stays.
    CGuitarChordChunk& operator=(const CGuitarChordChunk& other);

    // The positioned body, the record, then (from version 515) the display
    // override byte.
    void Read(CZuzReader& reader) override;
    void WriteBody(CZuzWriter& writer, BOOL bCopy) override;
    // Name and diagram through the chord drawer, as the display kind shows
    // them; nothing without a staff.
    void Draw(CPaintContext& context, CDisplayItem* pItem, int nFlags, int nMode) override;
    // One step "Delete guitar chord": the record reset, placement 0, then
    // the delete, so that undo brings all of it back.
    BOOL Delete(COperationManager* pRecorder) override;
    BOOL AcceptsTool(CScoreContext* pContext, DWORD dwToolFlags, int nToolId, DWORD dwModifiers) override;
    // "Guitar chord".
    int GetToolId() const override;
    // The diagram centred on the anchor, the name beside and above it, as
    // the display kind shows them.
    void LayoutInRow(IDisplayItemPool& pool, int nXOffset, int nWidth, std::vector<int>& rowItems) override;
    // The placement's hot spot, as wide as the diagram at the chord scale.
    void AddHotSpots(IHotSpotPool& pool, std::vector<int>& rowSlots, const CLayoutCell* pCell) override;
    // The measure's document; without a measure the chunk's own owner.
    IPropertiesOwner* GetDocumentProperties() const override;
    // A new chord at the offset position with this record, override and
    // placement.
    void CopyToMeasure(CMeasure* pMeasure, COperationManager* pRecorder, CPasteAssociationsMap* pPasteMap,
                       const CPasteOptions* pOptions, int nPositionOffset) override;

    int GetStepsAbove() const { return 2; }
    int GetStepsBelow() const { return 0; }

    // The label ("Gbm7b5/D") in the long or short quality spelling; answers
    // its length.
    int GetLabel(std::string& text, bool bLong) const;
    // In the document's spelling (long without a document).
    int GetDocumentLabel(std::string& text) const;
    // Null texts clear their field; the quality is stored in its long
    // spelling. Answers whether anything changed.
    BOOL SetName(BYTE root, BYTE bass, const char* pszQuality, const char* pszExtension,
                 const char* pszAlterations);
    // Root C, no bass; answers whether that changed anything.
    BOOL ResetName();

    // The document's chord scale in percent.
    int GetScale() const;
    // Keeps the preview percentage in 1..100; answers the document's scale.
    int SetPreviewScale(int nPercent);
    int GetPreviewScale() const { return m_nPreviewScale; }
    void SetEditorFlags(DWORD dwClear, DWORD dwSet) { m_dwEditorFlags = (m_dwEditorFlags & ~dwClear) | dwSet; }
    DWORD GetEditorFlags() const { return m_dwEditorFlags; }
    void SetPropertyOwner(IPropertiesOwner* pOwner) { m_pPropertyOwner = pOwner; }

    const CGuitarChunkData& GetData() const { return m_data; }
    CGuitarChunkData& Data() { return m_data; }
    int GetDisplayOverride() const { return m_nDisplayOverride; }
    void SetDisplayOverride(int nOverride) { m_nDisplayOverride = nOverride; }
    // The display kind in effect: the override minus 1, else the document's.
    int GetDisplayKind() const;
    GuitarChordState GetState() const { return {m_data, m_nDisplayOverride}; }
    // One step "Change guitar chord" with a recorder, else directly.
    void ChangeChord(COperationManager* pRecorder, const GuitarChordState& state);

    // Whether the other chord (a library entry) has this diagram, possibly
    // played further up the neck.
    BOOL HasSameShape(const CGuitarChordChunk& other) const;
    // The library chord of this diagram whose label shares the longest
    // prefix with the text gives this chunk its name and diagram.
    BOOL MatchLibraryByLabel(const CGuchLibrary& library, const std::string& text);
    // The first library chord of this diagram, preferring a sharp or flat
    // root as asked, gives this chunk its name and diagram.
    BOOL MatchLibraryByShape(const CGuchLibrary& library, BOOL bPreferSharp, BOOL bPreferFlat);
    // Finds the chord in the library, asking the user through the chord
    // dialog for mode 2, or for mode 1 when it is not there. Answers the
    // library index, or -1.
    int ChooseLibraryChord(COperationManager* pRecorder, int nMode);

private:
    // The direct twin of ChangeChord, for its atom.
    friend struct CMeasureSymbolValueAtoms;
    void SetState(const GuitarChordState& state);
    // Name, position byte and string words; the shape byte stays.
    void TakeNameAndDiagram(const CGuitarChunkData& entry);
    int GetIntProperty(UINT nId, int nDefault) const;
    // The chord name's font and colour from the document's settings.
    LOGFONT GetNameFont() const;
    COLORREF GetNameColor() const;

    int m_nDisplayOverride = 0;
    CGuitarChunkData m_data;
    IPropertiesOwner* m_pPropertyOwner = nullptr;
    DWORD m_dwEditorFlags = 0;
    int m_nPreviewScale = 100;
};

// Copies the text into a fixed field of nSize (at most 10) bytes, cut to
// nSize - 1 characters; a null text clears the field. Answers 1 when the
// field changed, else 0.
int CopyChordNameField(char* pField, const char* pszText, int nSize);

// The chord dialog as the score layer sees it; the user interface
// implements it.
class IGuitarChordDialog {
public:
    virtual ~IGuitarChordDialog() = default;
    // Takes the chunk as its working chord; FALSE when it cannot.
    virtual BOOL SetChord(const CGuitarChordChunk& chunk) = 0;
    // The loaded library; null when it does not load.
    virtual CGuchLibrary* GetLibrary() = 0;
    virtual CGuitarChordChunk& GetWorkingChord() = 0;
    // Makes the library entry the working chord and the chosen index.
    virtual void SelectLibraryChord(int nIndex) = 0;
    // Runs the dialog; TRUE when closed with OK.
    virtual BOOL DoModal() = 0;
    virtual int GetChosenIndex() const = 0;
};
using GuitarChordDialogFactory = std::function<std::unique_ptr<IGuitarChordDialog>()>;
// Installs the maker of chord dialogs; answers the one it replaces.
GuitarChordDialogFactory SetGuitarChordDialogFactory(GuitarChordDialogFactory factory);

} // namespace tv
