#pragma once
// The pagination of one part: its systems are gathered into layout lines
// as wide as a page allows, and the lines placed on pages as high as a page
// allows, page i taking the page list's next record. In continuous mode the
// first page is widened to hold every system and forced breaks do not
// count. The pages are rebuilt from nothing at every run.

#include "Mac/MacMFC/WinApi/WinDef.h"

#include <memory>
#include <vector>

namespace tv {

class CLayoutLine;
class CLayoutPage;
class CPart;
class CScore;
class CScorePageList;
class CSystem;

class CPaginator {
public:
    CPaginator(CPart* pPart, std::vector<CSystem*> systems, std::vector<std::unique_ptr<CLayoutPage>>& pages,
               CScorePageList& pageList, BOOL bContinuous);

    // Deletes the pages and fills them again; the score then lists the pages
    // of all parts again. Without a score there are no layout pools and the
    // part keeps no pages.
    void Run();

    // Whether the line ends before pNext (null after the last system): the
    // next system with those it keeps does not fit the usable width, unless
    // it is kept with the line's last system; or it starts with a forced
    // break and such breaks count.
    static BOOL IsLineComplete(const CLayoutLine& line, const CSystem* pNext, int nUsable, BOOL bBreaksCount);

private:
    // The width of one line of every system, with the first system's indents.
    int GetTotalWidth() const;
    // The first page: record 0 of the list, in continuous mode widened to
    // hold nTotal, with the heading spaces the part asks for.
    std::unique_ptr<CLayoutPage> MakeFirstPage(int nTotal);
    // The next record's page, appended and made current.
    void StartNextPage();
    // Each system joins the open line; a complete line goes on the current
    // page, or on a new one where it may take more systems first.
    void PlaceSystems(CScore& score);
    // The continuous page's height, then every line's offsets.
    void Finish();

    CPart* m_pPart;
    std::vector<CSystem*> m_systems;
    std::vector<std::unique_ptr<CLayoutPage>>& m_pages;
    CScorePageList& m_pageList;
    BOOL m_bContinuous;
    CLayoutPage* m_pPage = nullptr;
    int m_nUsable = 0;
};

} // namespace tv
