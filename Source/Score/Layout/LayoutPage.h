#pragma once
// One page of a part's paginated layout: a page record and the layout
// lines placed on it from top to bottom. Pages are rebuilt whenever the
// part is paginated; nothing of them is stored.

#include "Mac/MacMFC/WinApi/WinDef.h"
#include "Score/ScorePage.h"

#include <memory>
#include <vector>

namespace tv {

class CBitmap;
class CLayoutLine;
class CLayoutStaffRow;
class COperationManager;
class CPaintContext;
class CPart;
class CStaff;
class CString;
class CSystem;
class ILayoutContext;
class ILayoutSelection;

class CLayoutPage {
public:
    static constexpr int TITLE_SPACE = 4572;
    static constexpr int SUBTITLE_SPACE = 3048;
    // Document properties of the page decoration.
    static constexpr UINT PROPERTY_PAGE_NUMBERS = 8244;
    // Its values: "All pages", "Without first page", "None".
    static constexpr int PAGE_NUMBERS_ALL = 0;
    static constexpr int PAGE_NUMBERS_NOT_FIRST = 1;
    static constexpr int PAGE_NUMBERS_NONE = 2;
    static constexpr UINT PROPERTY_PAGE_NUMBER_X = 8245;
    static constexpr UINT PROPERTY_PAGE_NUMBER_Y = 8246;
    static constexpr UINT PROPERTY_FIRST_PAGE_NUMBER = 8300;
    // Application property "Show margins".
    static constexpr UINT PROPERTY_SHOW_MARGINS = 66;

    CLayoutPage(const tagScorePage& page, int nPageIndex, CPart* pPart);
    ~CLayoutPage();
    CLayoutPage(const CLayoutPage&) = delete;
    CLayoutPage& operator=(const CLayoutPage&) = delete;

    // Places the line unless the page has lines and it does not fit or
    // starts with a forced break; the first line is always placed (an
    // oversized one compressed). The page takes the line on success.
    BOOL AddLine(std::unique_ptr<CLayoutLine>& pLine);
    void FitHeightToFirstLine();
    SIZE GetSize() const;
    int GetUsableWidth() const;
    int GetUsableHeight() const;
    int GetLineTop(const CLayoutLine* pLine) const;

    // Navigation.
    int IndexOfLine(const CLayoutLine* pLine) const;
    BOOL IsFirstLine(const CLayoutLine* pLine) const;
    BOOL IsLastLine(const CLayoutLine* pLine) const;
    BOOL IsFirstPage() const;
    CLayoutLine* NextLine(const CLayoutLine* pLine, BOOL bCrossPages) const;
    CLayoutLine* PrevLine(const CLayoutLine* pLine, BOOL bCrossPages) const;
    CLayoutPage* GetNextPage() const;
    CLayoutPage* GetPrevPage() const;
    CLayoutLine* FindLineBySystemIndex(int i) const;
    CLayoutLine* FindLineByBarNumber(int n) const;
    CLayoutLine* FindLineOfSystem(const CSystem* pSystem) const;
    CLayoutStaffRow* FindNearestRow(POINT point, CPaintContext& context, CLayoutLine** ppLine) const;
    CLayoutStaffRow* HitTestRow(POINT point, CPaintContext& context, CLayoutLine** ppLine) const;
    BOOL GetPageImage(CString& strFile, int& nPage) const;
    CString GetFormatText() const;

    // Rubber-band selection over every row of the page; the rectangle in
    // document units, as the rows' left and top.
    void SelectMeasuresInRect(ILayoutSelection& selection, const RECT& rect) const;
    void SelectItemsInRect(ILayoutSelection& selection, const RECT& rect, DWORD dwToolFlags, int nToolId,
                           DWORD dwModifiers) const;
    // The staff's row runs "Delete staff" in every line whose first system
    // has an index not below nFirstSystem.
    void DeleteStaffRows(COperationManager* pRecorder, const CStaff* pStaff, int nFirstSystem);
    // Every line's columns take the parameters of a line start.
    void RestoreColumns(COperationManager* pRecorder);

    // Layout and drawing.
    void RegisterGeometry(CPaintContext& context);
    void LayoutRows(CPaintContext& context);
    void PrepareLines();
    void Draw(CPaintContext& context, ILayoutContext* pEditing, const RECT* pClip);
    void DrawImage(CPaintContext& context, CBitmap* pBitmap, const RECT* pClip);

    const tagScorePage& GetPageRecord() const { return m_page; }
    tagScorePage& GetPageRecord() { return m_page; }
    const std::vector<std::unique_ptr<CLayoutLine>>& GetLines() const { return m_lines; }
    int GetLineCount() const { return static_cast<int>(m_lines.size()); }
    CLayoutLine* GetFirstLine() const;
    CLayoutLine* GetLastLine() const;
    int GetUsedHeight() const { return m_nUsedHeight; }
    int GetPageIndex() const { return m_nPageIndex; }
    int GetScoreIndex() const { return m_nScoreIndex; }
    void SetScoreIndex(int nIndex) { m_nScoreIndex = nIndex; }
    CPart* GetPart() const { return m_pPart; }
    int GetTitleSpace() const { return m_nTitleSpace; }
    void SetTitleSpace(int nSpace) { m_nTitleSpace = nSpace; }
    int GetSubtitleSpace() const { return m_nSubtitleSpace; }
    void SetSubtitleSpace(int nSpace) { m_nSubtitleSpace = nSpace; }

private:
    // The first line whose first and last systems' keys bracket n.
    template <typename Key>
    CLayoutLine* FindLineBracketing(int n, Key key) const;
    // The margin frame, unless the paint goes into an image: in print
    // preview for fitted recognition pages, else by the application
    // setting.
    BOOL ShowsMargins(const ILayoutContext& editing) const;
    // A document int property of the score, nDefault where it is missing.
    int DocumentInt(UINT nId, int nDefault) const;
    void DrawPageNumber(CPaintContext& context);
    void DrawHeadings(CPaintContext& context);

    tagScorePage m_page;
    std::vector<std::unique_ptr<CLayoutLine>> m_lines;
    int m_nUsedHeight = 0;
    int m_nPageIndex;
    int m_nScoreIndex = -1;
    CPart* m_pPart;
    int m_nTitleSpace = 0;
    int m_nSubtitleSpace = 0;
};

} // namespace tv
