#pragma once
// One section of a score (a movement or piece of a recognised score, the
// whole of a new one), not an instrument. It carries its place in the
// score, its name and the four header parameters that the header dialog and
// the view set, its page formats and the scanned page images its systems
// came from. Reference list 0 holds the ids of its staves in order,
// list 1 those of its systems; both exist on every part that has been read
// or attached.

#include "Mac/MacMFC/String.h"
#include "Mac/MacMFC/WinApi/WinDef.h"
#include "Score/Direction.h"
#include "Score/PageImage.h"
#include "Score/ScoreObject.h"
#include "Score/ScorePageList.h"

#include <memory>
#include <vector>

namespace tv {

class CLayoutLine;
class CLayoutPage;
class CListCtrl;
class CLongChunkData;
class CMeasure;
struct CNewRirSettings;
struct CSystemTemplate;
class CObjectIdCounter;
class COperationManager;
class CPaintContext;
class CProgressInterface;
class CScore;
class CStaff;
class CSystem;
class CSystemManager;
class CZuzReader;
class CZuzWriter;
class ILayoutContext;

class ILyricDictionary;

// The application properties naming the instrument template (an index of
// the built-in list) each staff of a recognised part gets, by the part's
// count of regular staves: one, two, three or four.
constexpr UINT PROPERTY_RECOGNISED_SOLO_TEMPLATE = 1872;
constexpr UINT PROPERTY_RECOGNISED_DUO_TEMPLATES = 1873;
constexpr UINT PROPERTY_RECOGNISED_TRIO_TEMPLATES = 1875;
constexpr UINT PROPERTY_RECOGNISED_QUARTET_TEMPLATES = 1878;

// What "unify signatures" makes consistent, as its dialog chose.
struct tagUnifyScoreOptions {
    BOOL bKeySignatures = TRUE;
    BOOL bTimeSignatures = FALSE;
    BOOL bClefs = FALSE;
    BOOL bSpacing = FALSE;
    // 1: each staff keeps its first key; 0: within each system every staff
    // takes the topmost shown staff's key.
    int nKeyBasis = 1;
    // 1: the spacing of the part's first system; 0: of the active one.
    int nSpacingBasis = 0;
    // Clef deletions also take clefs that spanners or kept views use.
    BOOL bParseForChanges = FALSE;
};

class CPart : public CScoreObject {
public:
    static constexpr LONG TAG = MakeTag("part");

    // Index of the reference lists that hold staff and system ids.
    static constexpr size_t STAFF_ID_LIST = 0;
    static constexpr size_t SYSTEM_ID_LIST = 1;

    // Empty name, parameters 0, no score.
    explicit CPart(int nId);
    // The layout pages go first: their lines still read the systems.
    ~CPart() override;

    CScore* GetScore() const { return m_pScore; }
    // The plain pointer: set by the score that adopts the part, and by a
    // clone for the time it runs its post-load pass.
    void SetScore(CScore* pScore) { m_pScore = pScore; }
    // The reader's attachment: sets the score; a part without a system
    // manager gets one over the score's id counter, with one empty staff
    // and system slot per listed id.
    void AttachToScore(CScore* pScore);

    // Null until one of the Init functions made it.
    CSystemManager* GetSystemManager() const { return m_pSystemManager.get(); }
    // The spanner of the id in any staff of the part; null when none has it.
    CLongChunkData* FindSpannerById(int nId) const;
    // Sets the score and makes an empty system manager over the document's
    // id counter.
    void InitEmpty(CScore* pScore, CObjectIdCounter* pCounter);
    // The same with one staff and one system (CSystemManager::InitDefault).
    void InitDefault(CScore* pScore, CObjectIdCounter* pCounter);
    // Sets the score and makes a system manager over the score's id counter
    // with one staff and one system of the given ids
    // (CSystemManager::InitSingle).
    void InitForScore(CScore* pScore, int nStaffId, int nSystemId, int nMeasureId, int nLeftBarlineId,
                      int nRightBarlineId);

    // Per staff of the system manager, in staff order: bits 0 to 3 for the
    // voices 1 to 4 that hold chunks.
    std::vector<WORD> GetUsedVoices() const;
    // Copy mark of the part, its systems and its staves.
    void SetCopyMark(BOOL bCopyMark) override;
    // Marked when any system or staff is; every one is asked.
    BOOL MarkFromSelection() override;
    // The 'part' body; staves and systems stay ids in the two lists.
    void Read(CZuzReader& reader) override;
    // The legacy reader's way to fill the pending lists.
    void AddPendingStaffId(int nId);
    void AddPendingSystemId(int nId);
    // A listed staff or system that names this part in turn goes to the
    // slot of its id's first place in the list; anything else is ignored.
    void LinkReference(CScoreObject* pObject, CLoadedObjects& load) override;
    // Bars renumbered and time signatures passed on.
    void PostLoad() override;
    // The systems, their barlines and the staves, then the part.
    void CollectInto(CScoreObjectList& objects) override;
    // The 'part' record, then those of its staves and its systems; copy
    // mode is passed on to them.
    void Write(CZuzWriter& writer, BOOL bCopy) const;
    // A deep copy made through an in-memory stream; its objects take ids
    // from the target score's counter. The copy is not in the target yet:
    // its score is null until the caller adds it. Null when the copy could
    // not be made.
    std::unique_ptr<CPart> Clone(CScore* pTargetScore) const;

    // Position in the score's part vector; the score keeps it current.
    int GetIndex() const { return m_nIndex; }
    void SetIndex(int nIndex) { m_nIndex = nIndex; }

    // Append to reference list 0 or 1, both lists made first; the reader
    // of old versions lists the contents this way.
    void AddStaffId(int nId);
    void AddSystemId(int nId);

    const CString& GetName() const { return m_strName; }
    // The name, recorded when the manager records, else stored directly;
    // likewise the other editing functions below.
    void SetName(COperationManager* pManager, const CString& strName);

    // 0 and 1: the header switches as 0 or 1; 2 and 3: the header
    // distances (1/360 mm); 0 for any other index.
    int GetParam(int nIndex) const;
    void SetParam(COperationManager* pManager, int nIndex, int nValue);

    // The first system is indented by the value on the left, the others
    // not at all; no system keeps a right indent.
    void SetFirstSystemIndent(COperationManager* pManager, int nValue);
    // Layout length 2 of every measure; lengths 0 and 1 are kept.
    void SetMeasureLength2(COperationManager* pManager, int nValue);
    // The vertical gap of every system, and layout lengths 0 and 1 of every
    // measure (length 2 is kept).
    void SetSystemGapAndMeasureLengths(COperationManager* pManager, int nGap, int nLength0, int nLength1);
    // The part takes the page formats and templates, recorded when the
    // manager records. With bRelayout every line keeps its systems: their
    // widths are rescaled to the width the line has on the new pages.
    void SetPageTemplates(COperationManager* pManager, const CScorePageList& pages, BOOL bRelayout,
                          CProgressInterface* pProgress);
    // Every system with its measures, and the page templates, scaled by
    // the percentage.
    void ScaleLayout(COperationManager* pManager, int nPercent);
    // Every system's spacing pass (CSystem::UpdateSpacing).
    void UpdateSpacing(COperationManager* pManager);
    // The divisions of a quarter note that give every duration of every
    // staff a whole number: the least common multiple of the staves' own
    // (CStaff::CommonDivisions), 1 for a part without notes.
    int GetCommonDivisor() const;
    // A new part's share of a score made from the new-score settings: the
    // header switches and name, lines x bars-per-line bars in 4/4 common
    // time, one staff per entry of the line-up (instrument template and
    // bracket word), staff sizes, clefs and keys, the page list, and every
    // line's width spread over its bars. Records through the manager when
    // it records.
    void BuildFromSettings(COperationManager* pManager, const CNewRirSettings& settings,
                           const CSystemTemplate& lineUp, const CScorePageList& pageList);
    // Staff sizes from the settings and, with automatic clefs, a clef of
    // the settings in each staff's first measure; a key signature too,
    // except for the custom line-up.
    void SetupStavesFromSettings(COperationManager* pManager, const CNewRirSettings& settings);
    // Walking the layout lines from the system of index nFirst to nLast
    // (clamped to the last system): each line's usable width is divided
    // among up to nPerLine (at least 1) systems from its first, the layout
    // refreshed after each line.
    void SpreadSystemWidths(COperationManager* pManager, int nFirst, int nLast, int nPerLine);
    // Appends nCount lines of nPerLine (at least 1) systems at the part's
    // end, each taking the layout of the former last system with its
    // regular measures shown: the first system of a line is laid out alone,
    // and its laid-out width shared among the line's systems. Nothing
    // without a system to copy from.
    void AppendSystems(COperationManager* pManager, int nCount, int nPerLine);
    // Step "Create staff": a new staff of the kind at the index (clamped)
    // with a measure in every system, copying the reference staff's measure
    // parameters and first clef when one is given; its measures are hidden,
    // and with a reference its grouping flags are fitted to the neighbour on
    // the reference's side, written in a nested step "Change bracketing".
    // Recorded when the manager records. The new staff; null without a
    // system manager.
    CStaff* InsertStaff(COperationManager* pManager, int nIndex, int nKind, CStaff* pReference);
    // The body of CScore::DeletePart, inside the step the caller opened and
    // which it closes: the part is emptied down to one staff and one system,
    // its settings and those of the objects left are recorded, and the part
    // leaves the score. Without a recording manager the score drops the
    // part directly.
    void Delete(COperationManager* pManager);
    // Closes every bracket, brace and bar-join group the staves' flags leave
    // open, in the step "Change bracketing".
    void NormalizeStaffGrouping(COperationManager* pManager);
    // Joins the part of the next recognised page behind this one: its
    // image regions move past this part's page images, its page images and
    // page records are appended, and its staves and systems join this
    // part's (CSystemManager::AppendManager, staves paired from the bottom
    // with bAlignBottom). FALSE, nothing changed, when either part has no
    // system.
    BOOL AppendPart(CPart& other, BOOL bAlignBottom);
    // After the recognition clean-up of the system manager: instrument
    // templates from the application properties by the number of regular
    // staves (piano pairs panned apart, two staves braced), generic names
    // for more than four, guitar or bass for tablature staves, voices
    // reordered. Without undo.
    void SetupAfterRecognition(const ILyricDictionary* pDictionary, CProgressInterface* pProgress);
    // Step "Zivez Iraze" in six progress steps: repeated key signatures and
    // restated clefs go, then the key signatures, time signatures and clefs
    // are unified as the options ask, and with bSpacing every other system
    // takes the reference system's layout (none: no spacing change).
    void UnifyScore(COperationManager* pManager, CProgressInterface* pProgress, const tagUnifyScoreOptions& options,
                    const CSystem* pReference);
    // The score refreshes this part's layout.
    void InvalidateLayout();
    // Deletes the layout pages and breaks the systems into lines and pages
    // again; bContinuous lays them out as one line.
    void RefreshLayout(BOOL bContinuous);

    // The layout pages, valid until the next pagination. The page queries
    // answer null where there is no such page.
    const std::vector<std::unique_ptr<CLayoutPage>>& GetLayoutPages() const { return m_layoutPages; }
    int GetLayoutPageCount() const { return static_cast<int>(m_layoutPages.size()); }
    CLayoutPage* GetLayoutPage(int nIndex) const;
    CLayoutPage* GetFirstLayoutPage() const { return GetLayoutPage(0); }
    CLayoutPage* GetLastLayoutPage() const { return GetLayoutPage(GetLayoutPageCount() - 1); }
    // -1 when the page is not one of this part's.
    int IndexOfLayoutPage(const CLayoutPage* pPage) const;
    CLayoutPage* GetNeighbourPage(const CLayoutPage* pPage, Direction direction) const;
    CLayoutPage* GetNextLayoutPage(const CLayoutPage* pPage) const
    {
        return GetNeighbourPage(pPage, Direction::Next);
    }
    CLayoutPage* GetPrevLayoutPage(const CLayoutPage* pPage) const
    {
        return GetNeighbourPage(pPage, Direction::Previous);
    }
    // The first line of any page that holds the bar or the system.
    CLayoutLine* FindLineByBarNumber(int n) const;
    CLayoutLine* FindLineOfSystem(const CSystem* pSystem) const;
    // Every layout page, in order: its geometry registered with the
    // context, its rows laid out, the page drawn.
    void RegisterPageGeometry(CPaintContext& context);
    void LayoutPageRows(CPaintContext& context);
    void DrawPages(CPaintContext& context, ILayoutContext* pEditing, const RECT* pClip);

    CScorePageList& GetPageList() { return m_pageList; }
    const CScorePageList& GetPageList() const { return m_pageList; }

    // Page images. A slot may be empty; slot i belongs to layout page i.
    int GetPageImageCount() const { return static_cast<int>(m_pageImages.size()); }
    // The entry of the slot; null for an empty slot or an index out of range.
    const tagPageImage* GetPageImage(int nIndex) const;
    // Grows the list to nIndex + 1 when needed (new slots empty) and
    // replaces the slot: an empty path leaves it empty and succeeds; any
    // other path makes an entry for that page of the file (from 0) and
    // loads it, looking in strFolder (the document's folder, may be empty)
    // for a file that has moved there. Answers whether the slot is usable.
    bool SetPageImage(int nIndex, const CString& strPath, int nPage, const CString& strFolder,
                      const CString& strDocumentPath);
    // false for an index out of range and for an empty slot.
    bool GetPageImageInfo(int nIndex, CString& strPath, int& nPage) const;
    // Every non-empty slot is loaded.
    bool AllPageImagesLoaded() const;
    // For every slot whose image is missing, tries the files of the user's
    // home folder and all folders below it that bear the image file's title
    // until one loads; a slot none loads keeps its path. false when the
    // progress object reports cancellation (it may be null) or when a slot
    // stays unloaded.
    bool FindMissingPageImages(CProgressInterface* pProgress);
    // One row per slot (path, page from 1, page count, part index, slot
    // index; an empty slot gives an empty path and zeros), then an empty
    // row for every layout page beyond the slots.
    void ListPageImages(CListCtrl* pList, int nPartIndex) const;
    // One empty bitmap slot per image slot.
    void MakeBitmapCache(PageBitmapCache& cache) const;
    // The slot's image scaled for a page of the size (units) at the zoom
    // (device pixels per 100 units). Null for an image that is not loaded,
    // with the "Image not found" message set; null and no message for an
    // empty slot.
    std::unique_ptr<CBitmap> MakePageBitmap(int nIndex, double dZoom, int nPageWidth, int nPageHeight,
                                            CString& strMessage) const;
    // Every layout page that the context placed and that meets the clip
    // rectangle (device units; null: every page) drawn with its page image
    // behind; a bitmap is made on first use and kept in the cache, a
    // missing image shows its message instead.
    void DrawPageImages(CPaintContext& context, const RECT* pClip, PageBitmapCache& cache) const;

private:
    // The direct twins of SetName and SetParam, for their atoms. ApplyParam
    // stores value != 0 for 0 and 1, the value for 2 and 3; other indices
    // change nothing.
    friend struct CPartStaffValueAtoms;
    void SetNameText(const CString& strName) { m_strName = strName; }
    void ApplyParam(int nIndex, int nValue);
    // Calls fn with every measure of every system.
    template <typename Fn>
    void ForEachMeasure(Fn fn) const;
    // A new system manager over the counter, sized from the two lists.
    void PrepareSystemManager(CObjectIdCounter* pCounter);

    CScore* m_pScore = nullptr;
    std::unique_ptr<CSystemManager> m_pSystemManager;
    int m_nIndex = 0;
    CString m_strName;
    BYTE m_bHeaderSwitch0 = 0;
    BYTE m_bHeaderSwitch1 = 0;
    int m_nHeaderDistance2 = 0;
    int m_nHeaderDistance3 = 0;
    CScorePageList m_pageList;
    std::vector<std::unique_ptr<tagPageImage>> m_pageImages;   // null: an empty slot
    std::vector<std::unique_ptr<CLayoutPage>> m_layoutPages;
};

} // namespace tv
