#pragma once
// "Expression": the text of an expression mark, typed or picked from a
// glossary of musical terms in Italian, German, French and English, with
// the meaning of the text shown while it is typed. The glossary is read
// from ":/expressions.mdt" (CExpressionList); the language chosen is kept
// for the whole run.

#include "Mac/MacMFC/Controls/ComboBox.h"
#include "Mac/MacMFC/Controls/Static.h"
#include "Mac/MacMFC/Dialog.h"
#include "Mac/MacMFC/String.h"

#include <vector>

class QByteArray;

namespace tv {

// One glossary entry: the term as a score writes it and its meaning.
struct tagExpressionEntry {
    int nLanguage = 0;
    CString term;
    CString definition;
};

// The glossary in file order, duplicates kept. The file is Latin-1 text of
// lines: "@italian", "@german", "@french" and "@english" (any case) start a
// language, other lines are "term|definition" of the current one (Italian
// before the first header). Lines are trimmed; lines of three characters or
// fewer are dropped; a line without "|" is a definition with an empty term.
class CExpressionList {
public:
    static constexpr int LANGUAGE_ITALIAN = 0;
    static constexpr int LANGUAGE_GERMAN = 1;
    static constexpr int LANGUAGE_FRENCH = 2;
    static constexpr int LANGUAGE_ENGLISH = 3;
    static constexpr int LANGUAGE_COUNT = 4;

    // Replaces the list by the file's entries; an unreadable file leaves
    // the list empty and answers FALSE.
    BOOL Load(const CString& strPath);
    // Replaces the list by the entries of the file's bytes.
    void Parse(const QByteArray& bytes);

    const std::vector<tagExpressionEntry>& GetEntries() const { return m_entries; }
    // The meaning of the first entry whose term is the text, ASCII case
    // ignored, in any language; empty when there is none.
    CString GetDefinition(const CString& strText) const;
    // The language of that entry; Italian when there is none.
    int GetLanguage(const CString& strText) const;
    // The terms of one language, in file order.
    std::vector<CString> GetTerms(int nLanguage) const;

private:
    const tagExpressionEntry* Find(const CString& strText) const;

    std::vector<tagExpressionEntry> m_entries;
};

class CExpressionDlg : public CDialog {
public:
    static constexpr UINT IDD = 349;
    static constexpr int IDC_TEXT = 2036;
    static constexpr int IDC_ITALIAN = 1179;
    static constexpr int IDC_GERMAN = 1180;
    static constexpr int IDC_FRENCH = 1181;
    static constexpr int IDC_ENGLISH = 1182;
    static constexpr int IDC_DEFINITION = 2092;

    explicit CExpressionDlg(CWnd* pParent = nullptr);
    ~CExpressionDlg() override;

    // Runs the dialog over the expression's text; on OK the text holds the
    // answer.
    static int Run(CString& strText);

    // The language the radio buttons show, kept from one dialog to the next.
    static int GetChosenLanguage();
    static void SetChosenLanguage(int nLanguage);

    BOOL OnInitDialog() override;
    // The combo box offers the chosen language's terms; the text stays.
    virtual void OnLanguageChanged();
    // The meaning of the text, looked up in every language, is shown.
    virtual void OnTextChanged();
    virtual void OnTextSelected();

    CString m_strText;
    CString m_strDefinition;
    // The glossary's file; the built-in one unless a caller chooses another.
    CString m_strListPath = ":/expressions.mdt";
    CExpressionList m_list;
    CComboBox m_combo;
    CStatic m_definition;

protected:
    void DoDataExchange(CDataExchange* pDX) override;

private:
    void FillTerms();
};

} // namespace tv
