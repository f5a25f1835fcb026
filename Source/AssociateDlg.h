#pragma once
// "Associate Image Files": which page image each page of a score was
// recognised from. The caller fills the list of association records, one
// per page of every part; the user loads image files, gives their pages to
// score pages one after the other, or clears every link, and the caller
// writes the records back after OK.

#include "ImageEditor/PreviewWnd.h"
#include "Mac/MacMFC/Controls/ListBox.h"
#include "Mac/MacMFC/Controls/ListCtrl.h"
#include "Mac/MacMFC/Dialog.h"
#include "Mac/MacMFC/PtrList.h"
#include "Mac/MacMFC/String.h"

#include <memory>
#include <vector>

namespace tv {

class CScore;

// One association record: a score page (part and page index, from 0) and
// its image (file, page from 1, the file's page count). It is associated
// exactly when the page count is above 0.
struct CImgListItem {
    CString strPath;
    int nImagePage = 0;
    int nPageCount = 0;
    int nPartIndex = 0;
    int nPageIndex = 0;
};

// The records in order; the list owns them.
class CImgList : public CTypedPtrList<CPtrList, CImgListItem*> {
public:
    CImgList() = default;
    ~CImgList() override;
    CImgList(const CImgList&) = delete;
    CImgList& operator=(const CImgList&) = delete;

    void Add(const CString& strPath, int nImagePage, int nPageCount, int nPartIndex, int nPageIndex);
    void DeleteAll();
    // One record for every page of every part: the stored image of the
    // page, or none for a page without one (also beyond the image slots).
    void FillFromScore(const CScore& score);
};

class CAssociateDlg : public CDialog {
public:
    static constexpr UINT IDD = 207;
    static constexpr int IDC_PREVIEW = 1119;
    static constexpr int IDC_IMAGE_PAGES = 1120;
    static constexpr int IDC_SCORE_PAGES = 1121;
    static constexpr int IDC_LOAD_IMAGES = 1024;
    static constexpr int IDC_ASSOCIATE = 1025;
    static constexpr int IDC_DISASSOCIATE = 1026;
    static constexpr int IDC_SHOW_PREVIEW = 1040;
    // Application setting: the preview shows the chosen image page.
    static constexpr UINT PROPERTY_ASSOCIATE_PREVIEW = 96;

    explicit CAssociateDlg(CWnd* pParent = nullptr);
    ~CAssociateDlg() override;

    // A table row per record, row 0 selected.
    BOOL OnInitDialog() override;
    // The preview choice is kept only here.
    void OnOK() override;
    void OnCancel() override;
    void AttachControls() override;

    // The preview shows the current image page while "Preview" is checked.
    virtual void UpdatePreview();
    virtual void OnPreviewToggled();
    // Image files from the open dialog, their pages appended to the list.
    virtual void OnLoadImages();
    // The current image page goes to the selected score page; the next
    // image page and the next score page become current.
    virtual void OnAssociate();
    // Every score page loses its image.
    virtual void OnDisassociate();

    // The pages of one image file (a PDF through its TIFF) as list rows;
    // the number of pages added.
    int AddImageFile(const CString& strPath);
    // The "Associated Image" cell of a table row; nothing for a record
    // without pages.
    void SetRowText(int nRow, const CImgListItem& record);
    // Frees the records of the image-page rows; the row count.
    int FreeImagePages();

    // "page n", or "part p, page n" for a score of several parts.
    CString GetPageRowText(const CImgListItem& record) const;
    // The file name, with ", p. n" for a file of several pages.
    static CString GetAssociationText(const CImgListItem& record);

    CListCtrl m_table;
    CPreviewWnd m_preview;
    CListBox m_list;
    CImgList m_imageList;
    int m_nPartCount = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override;

private:
    CImgListItem* GetImagePageRecord(int nRow) const;
    // Removes the row and frees its record.
    void DeleteImagePage(int nRow);
    // The row becomes the table's only selected and its current row.
    void SelectTableRow(int nRow);

    // The records of the image-page rows; a row's data points at its own.
    std::vector<std::unique_ptr<CImgListItem>> m_imagePages;
};

// The score view's association command: the dialog over the score's pages;
// after OK every associated record is written back as the image of its
// page (an empty path empties the page's slot). True when it was written.
bool RunImageAssociation(CScore& score);

} // namespace tv
