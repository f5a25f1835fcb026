#pragma once
// The structure model: the initial structure table built from the open
// score documents with what each of its rows stands for, the records a
// committed table turns into, and the assembly of one new score document
// per document record. The sources never change: what is copied from them
// is copied inside an undo step of their own that is then cancelled. No
// widget here.

#include "Mac/MacMFC/List.h"
#include "Mac/MacMFC/Map.h"
#include "Mac/MacMFC/String.h"
#include "UI/ScrStrucTable.h"

#include <functional>
#include <vector>

namespace tv {

class CDocument;
class CPart;
class CProgressInterface;
class CScore;

// A list that grows in blocks of 10 and copies deeply.
template <class TYPE>
class CMyList : public CList<TYPE, const TYPE&> {
public:
    CMyList() : CList<TYPE, const TYPE&>(10) {}
    CMyList(const CMyList& other) : CMyList() { *this = other; }
    CMyList& operator=(const CMyList& other)
    {
        if (this != &other) {
            this->RemoveAll();
            for (POSITION pos = other.GetHeadPosition(); pos != nullptr;)
                this->AddTail(other.GetNext(pos));
        }
        return *this;
    }
};

// The records. Each int or document list has one entry per line of its
// row: -1 (null) for a line without a source.
struct CScrStrucVoice {
    int index = 0;
    int sourceVoice = -1;
    int sourceStaff = -1;
    int sourcePart = -1;
    CDocument* sourceDocument = nullptr;
    int reserved = -1;
};

struct CScrStrucPart {
    int index = 0;
    std::vector<int> sourceStaves;
    std::vector<int> sourceParts;
    std::vector<CDocument*> sourceDocuments;
    int reserved = -1;
    CMyList<CScrStrucVoice> voices;
    CString name;

    // The score of the first line's document, else of the first voice
    // record's document that has one; null when none has.
    CScore* GetSourceScore() const;
};

struct CScrStrucScorePart {
    int index = 0;
    std::vector<int> sourceParts;
    std::vector<CDocument*> sourceDocuments;
    CMyList<CScrStrucPart> parts;
    CString name;
};

struct CScrStrucDoc {
    int index = 0;
    CDocument* sourceDocument = nullptr;
    CMyList<CScrStrucScorePart> scoreParts;
    CString name;
};

// The initial table and what its rows stand for, for one command.
class CScrStrucSourceMap {
public:
    // Builds the committed table from the score template's open documents.
    explicit CScrStrucSourceMap(CScrStrucTable& committed);
    // The same from the given documents, in order.
    CScrStrucSourceMap(CScrStrucTable& committed, const std::vector<CDocument*>& documents);

    void Build(CScrStrucTable& committed, const std::vector<CDocument*>& documents);
    // One record per document row of the committed table; 1.
    int ToDocumentList(const CScrStrucTable& committed, CMyList<CScrStrucDoc>& list) const;
    // The index of the initial row of the id in the column, or -1.
    int IndexOfId(int nColumn, int nId) const;

    const CScrStrucTable& GetInitialTable() const { return m_initial; }
    // The open documents of the application's score template.
    static std::vector<CDocument*> OpenScoreDocuments();

private:
    // The initial row's parent id, or -1 when the row is not there.
    int InitialParent(int nColumn, int nId) const;
    CDocument* DocumentOf(int nDocumentRow) const;
    int MapValue(const CMap<int, int, int, int>& map, int nKey) const;

    CScrStrucTable m_initial;
    CMap<int, int, int, int> m_voiceMap;
    CMap<int, int, int, int> m_staffMap;
    CMap<int, int, int, int> m_partMap;
    CMap<int, int, CDocument*, CDocument*> m_documentMap;
};

// The structure a new document is being built from; one at a time, which
// construction publishes and destruction withdraws.
class CScoreStructure4 {
public:
    CScoreStructure4();
    virtual ~CScoreStructure4();
    CScoreStructure4(const CScoreStructure4&) = delete;
    CScoreStructure4& operator=(const CScoreStructure4&) = delete;

    // Null outside ApplyScoreStructure's run.
    static CScoreStructure4* GetCurrent();

    // The progress task: one new part per score part record in the target.
    bool BuildScore(CProgressInterface* pProgress);
    // The staff of one part record in the new part C, with its ossia staves,
    // its lines pasted one after the other.
    bool BuildStaff(CPart* pPart, CDocument* pDocument, const CScrStrucPart& record, CProgressInterface* pProgress,
                    const std::vector<int>& templateMap);

    int index = -1;
    CDocument* sourceDocument = nullptr;
    CMyList<CScrStrucScorePart> scoreParts;
    CString name;
    CDocument* target = nullptr;
};

// Runs newScoreFile once per document record, the structure holding that
// record; newScoreFile makes a score document whose OnNewDocument calls
// BuildDocumentFromStructure. Every source document is marked busy for the
// run. 1.
int ApplyScoreStructure(CScoreStructure4& structure, const CMyList<CScrStrucDoc>& list,
                        const std::function<void()>& newScoreFile);
// The new document's score built from the structure as a progress task;
// FALSE for a null structure or document, or a document without a score.
BOOL BuildDocumentFromStructure(CScoreStructure4* pStructure, CDocument* pDocument);

} // namespace tv
