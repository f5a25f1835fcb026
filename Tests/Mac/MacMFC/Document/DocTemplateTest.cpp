/*
 * Exercises document templates, the manager that holds them and the application calls that reach
 * them. A newline-separated string gives a template its names, filter and extensions, and these
 * decide how well a path matches, which template opens a file and what the save dialog offers.
 * Some tests keep a template local and ask it directly, while others hand it to the application
 * and go through the manager. Answers to dialogs and message boxes are queued in the fixture
 * before the call that needs them, and the fixture records what was shown for the checks
 * afterwards.
 */
#include "Mac/MacMFC/Document/DocTemplate.h"

#include "DocumentTestSupport.h"
#include "Mac/MacMFC/AfxState.h"
#include "Mac/MacMFC/Document/DocManager.h"
#include "Mac/MacMFC/Document/MultiDocTemplate.h"
#include "Mac/MacMFC/Document/MultiExtDocTemplate.h"
#include "Mac/MacMFC/MDIChildWnd.h"
#include "../../../TestWinApp.h"

#include <QStandardPaths>

#include <memory>
#include <string>

namespace tv {
namespace {

// The leading newline leaves the first field empty. The filter name shows two patterns while the
// extension field lists three, so a match on .midi can only come from the extension field.
constexpr const char* kMidiStrings =
    "\n Mid\nMid Document\nMIDI (*.mid;*.rmi)\n.mid;.midi;.rmi\nMid.Document\nMidi Document";

CTestWinApp& TemplateApp()
{
    return *CTestWinApp::Get();
}

// A template of test documents with the given document strings; resource
// 999 has none of its own.
template <class TEMPLATE = CMultiDocTemplate>
std::unique_ptr<TEMPLATE> MakeTemplate(const char* lpszDocStrings)
{
    auto pTemplate = std::make_unique<TEMPLATE>(999, RUNTIME_CLASS(CTestDoc), RUNTIME_CLASS(CMDIChildWnd),
                                                RUNTIME_CLASS(CTestView));
    // The strings are set on the finished object, so each test can choose its own fields without
    // needing a resource for them.
    pTemplate->m_strDocStrings = lpszDocStrings;
    return pTemplate;
}

// Walks the seven fields by index. The first is empty yet still counts as found, which sets it
// apart from index 7, where there is no field at all.
TEST_F(DocumentTest, TheDocumentStringsSplitIntoTheirFields)
{
    CMultiDocTemplate* pTemplate = AddZuzTemplate();
    const char* const fields[] = {"", "ZUZ", "ZUZ", "ZUZ Files (*.zuz)", ".zuz", "zuzfile", "ZUZ Score File"};
    for (int i = 0; i < 7; ++i) {
        // The old content shows that the call overwrites the string, even when the field is empty
        // as at index 0.
        CString strField("stale");
        EXPECT_TRUE(pTemplate->GetDocString(strField, static_cast<CDocTemplate::DocStringIndex>(i))) << i;
        EXPECT_EQ(strField, fields[i]) << i;
    }
    // One past the last field the call returns false and must also clear the string, so a caller
    // never keeps a previous value.
    CString strField("stale");
    EXPECT_FALSE(pTemplate->GetDocString(strField, static_cast<CDocTemplate::DocStringIndex>(7)));
    EXPECT_TRUE(strField.IsEmpty());
}

TEST_F(DocumentTest, MatchDocTypeRanksPathsByExtensionAndOpenDocuments)
{
    auto pZuz = MakeTemplate("\nZUZ\nZUZ\nZUZ Files (*.zuz)\n.zuz\nzuzfile\nZUZ Score File");
    auto pMidi = MakeTemplate<CMultiExtDocTemplate>(kMidiStrings);
    auto pPlain = MakeTemplate("\nPlain\nPlain");
    auto* pOpen = new CTestDoc;   // the template deletes it
    pOpen->m_strPathName = "/scores/Song.zuz";
    pZuz->AddDocument(pOpen);

    struct Case {
        CDocTemplate* pTemplate;
        const char* path;
        CDocTemplate::Confidence expected;
    };
    // For a single-extension template, a.ZUZ is native because case is ignored, and
    // /SCORES/song.ZUZ equals the open /scores/Song.zuz and so ranks as already open. The MIDI
    // template compares whole entries of its list: .rmi matches, but .mi, a mere beginning of
    // .midi, does not, and a.mid.bak counts by its last extension. A template without an extension
    // takes every path here as foreign.
    const Case cases[] = {
        {pZuz.get(), "/scores/a.zuz", CDocTemplate::yesAttemptNative},
        {pZuz.get(), "/scores/a.ZUZ", CDocTemplate::yesAttemptNative},
        {pZuz.get(), "/scores/a.mid", CDocTemplate::yesAttemptForeign},
        {pZuz.get(), "/scores/a", CDocTemplate::yesAttemptForeign},
        {pZuz.get(), "/sco.res/a", CDocTemplate::yesAttemptForeign},
        {pZuz.get(), "/SCORES/song.ZUZ", CDocTemplate::yesAlreadyOpen},
        {pMidi.get(), "/x/a.mid", CDocTemplate::yesAttemptNative},
        {pMidi.get(), "/x/a.MIDI", CDocTemplate::yesAttemptNative},
        {pMidi.get(), "/x/a.rmi", CDocTemplate::yesAttemptNative},
        {pMidi.get(), "/x/a.mi", CDocTemplate::yesAttemptForeign},
        {pMidi.get(), "/x/a.mid.bak", CDocTemplate::yesAttemptForeign},
        {pMidi.get(), "/x/a", CDocTemplate::yesAttemptForeign},
        {pMidi.get(), "/x/a.zuz", CDocTemplate::yesAttemptForeign},
        // A dot in a folder counts when the file name has none: ".b/c".
        {pMidi.get(), "a.b/c", CDocTemplate::yesAttemptForeign},
        {pMidi.get(), "/x/a.mid/c", CDocTemplate::yesAttemptForeign},
        {pPlain.get(), "/x/a.zuz", CDocTemplate::yesAttemptForeign},
        {pPlain.get(), "/x/a", CDocTemplate::yesAttemptForeign},
    };
    for (const Case& c : cases) {
        // Starting from a non-null pointer proves that MatchDocType resets it whenever no open
        // document matches.
        CDocument* pMatch = pOpen;
        EXPECT_EQ(c.pTemplate->MatchDocType(c.path, pMatch), c.expected) << c.path;
        EXPECT_EQ(pMatch, c.expected == CDocTemplate::yesAlreadyOpen ? pOpen : nullptr) << c.path;
    }
}

// The path of an open document outranks the extension: /x/song.MID would be native by its ending,
// but it equals the open /x/Song.mid apart from case.
TEST_F(DocumentTest, AMultiExtensionTemplateFindsItsOpenDocumentsFirst)
{
    auto pMidi = MakeTemplate<CMultiExtDocTemplate>(kMidiStrings);
    auto* pOpen = new CTestDoc;
    pOpen->m_strPathName = "/x/Song.mid";
    pMidi->AddDocument(pOpen);
    CDocument* pMatch = nullptr;
    EXPECT_EQ(pMidi->MatchDocType("/x/song.MID", pMatch), CDocTemplate::yesAlreadyOpen);
    EXPECT_EQ(pMatch, pOpen);
    // An untitled document has no path to match.
    pOpen->m_strPathName.Empty();
    // Both paths are empty now, so a plain comparison would call them equal. The pointer still
    // holds the document from the previous match and has to come back null.
    EXPECT_EQ(pMidi->MatchDocType("", pMatch), CDocTemplate::yesAttemptForeign);
    EXPECT_EQ(pMatch, nullptr);
}

// The MFC form is a run of name and pattern pairs, each part ended by a null character. The result
// keeps the names, drops the patterns and joins the names with two semicolons.
TEST(QtFilterFromMfcFilter, KeepsTheFilterNames)
{
    struct Case {
        std::string mfc;
        const char* qt;
    };
    // The explicit lengths keep the embedded nulls, at which a plain C string would end. The first
    // pair takes 17 + 1 + 5 + 1 = 24 characters, and the second adds 18 + 1 + 18 + 1 = 38, which
    // makes 62.
    const Case cases[] = {
        {"", ""},
        {std::string("ZUZ Files (*.zuz)\0*.zuz\0", 24), "ZUZ Files (*.zuz)"},
        {std::string("ZUZ Files (*.zuz)\0*.zuz\0MIDI (*.mid;*.rmi)\0*.mid;*.midi;*.rmi\0", 62),
         "ZUZ Files (*.zuz);;MIDI (*.mid;*.rmi)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QtFilterFromMfcFilter(c.mfc), c.qt) << c.qt;
}

// A template needs both a filter name and an extension to be offered: Nameless lacks the first and
// NoExt the second, so neither appears in the filter.
TEST_F(DocumentTest, TheSaveDialogOffersTheTemplatesThatHaveAFilter)
{
    AddZuzTemplate();
    // Released because the application's manager takes over the template; the raw pointer stays
    // usable for the second prompt.
    CMultiDocTemplate* pMidi = MakeTemplate(kMidiStrings).release();
    TemplateApp().AddDocTemplate(pMidi);
    TemplateApp().AddDocTemplate(MakeTemplate("\nNameless\nNameless\n\n.txt").release());
    TemplateApp().AddDocTemplate(MakeTemplate("\nNoExt\nNoExt\nText (*.txt)\n").release());

    const QString documents = QStandardPaths::standardLocations(QStandardPaths::DocumentsLocation).value(0);
    CString strName("score.zuz");
    // An empty answer stands for a cancelled dialog: the prompt returns false and clears the name
    // passed in.
    m_dialogAnswers = {CString()};
    EXPECT_FALSE(TemplateApp().DoPromptFileName(strName, AFX_IDS_SAVEFILE, 0x804, FALSE, nullptr));
    EXPECT_TRUE(strName.IsEmpty());
    ASSERT_EQ(m_dialogs.size(), 1u);
    EXPECT_EQ(m_dialogs[0].strFilter, "ZUZ Files (*.zuz);;MIDI (*.mid;*.rmi)");
    // A bare file name is proposed inside the documents folder.
    EXPECT_EQ(m_dialogs[0].strStartPath, CString(documents + "/score.zuz"));

    strName = "take";
    m_dialogAnswers = {CString("/scores/take.mid")};
    // Passing a template narrows the filter to that one, and the chosen path replaces the name.
    EXPECT_TRUE(TemplateApp().DoPromptFileName(strName, AFX_IDS_SAVEFILE, 0x804, FALSE, pMidi));
    EXPECT_EQ(strName, "/scores/take.mid");
    ASSERT_EQ(m_dialogs.size(), 2u);
    EXPECT_EQ(m_dialogs[1].strFilter, "MIDI (*.mid;*.rmi)");
}

// The ZUZ template is added first, and that order decides b.xml: both templates rate it foreign,
// and the earlier one wins the tie. a.MIDI goes to the second template, because a native match
// beats a foreign one.
TEST_F(DocumentTest, TheManagerOpensThroughTheBestFittingTemplate)
{
    CMultiDocTemplate* pZuz = AddZuzTemplate();
    CMultiDocTemplate* pMidi = MakeTemplate<CMultiExtDocTemplate>(kMidiStrings).release();
    TemplateApp().AddDocTemplate(pMidi);
    for (const char* name : {"a.MIDI", "b.xml", "c.zuz"})
        WriteDocumentFile(Path(name), 0, name);

    CDocument* pMidiDoc = TemplateApp().OpenDocumentFile(Path("a.MIDI").c_str());
    ASSERT_NE(pMidiDoc, nullptr);
    EXPECT_EQ(pMidiDoc->GetDocTemplate(), pMidi);
    CDocument* pOther = TemplateApp().OpenDocumentFile(Path("b.xml").c_str());
    ASSERT_NE(pOther, nullptr);
    EXPECT_EQ(pOther->GetDocTemplate(), pZuz);   // the first template takes foreign files
    CDocument* pZuzDoc = TemplateApp().OpenDocumentFile(Path("c.zuz").c_str());
    ASSERT_NE(pZuzDoc, nullptr);
    EXPECT_EQ(pZuzDoc->GetDocTemplate(), pZuz);
    EXPECT_EQ(OpenDocumentCount(), 3);

    // A null or empty path opens nothing at the application level, whereas a template given null
    // creates an untitled document.
    EXPECT_EQ(TemplateApp().OpenDocumentFile(nullptr), nullptr);
    EXPECT_EQ(TemplateApp().OpenDocumentFile(""), nullptr);
    EXPECT_EQ(OpenDocumentCount(), 3);
}

TEST_F(DocumentTest, DocumentsThatCannotBeMadeAreReported)
{
    // A template without document class, and one whose frames find no main
    // frame to live in.
    TemplateApp().AddDocTemplate(new CMultiDocTemplate(129, nullptr, RUNTIME_CLASS(CMDIChildWnd), RUNTIME_CLASS(CTestView)));
    CMultiDocTemplate* pTemplate = AddZuzTemplate();
    // The template without a document class was added first, so it is the one at the head of the
    // list.
    POSITION pos = TemplateApp().GetFirstDocTemplatePosition();
    CDocTemplate* pNoDocClass = TemplateApp().GetNextDocTemplate(pos);

    m_boxAnswers = {QMessageBox::Ok};
    EXPECT_EQ(pNoDocClass->OpenDocumentFile(nullptr), nullptr);

    // The main window is taken away only for this call and put back right after, as the frame
    // pointer belongs to the fixture.
    AfxGetModuleState()->m_pMainWnd = nullptr;
    m_boxAnswers.push_back(QMessageBox::Ok);
    EXPECT_EQ(pTemplate->OpenDocumentFile(nullptr), nullptr);
    AfxGetModuleState()->m_pMainWnd = m_pMainFrame.get();

    ASSERT_EQ(m_boxes.size(), 2u);
    for (const MessageBoxRecord& box : m_boxes)
        EXPECT_EQ(box.strText, "Failed to create an empty document.");
    EXPECT_EQ(TemplateApp().m_lastMessageBox.nIDHelp, AFX_IDP_FAILED_TO_CREATE_DOC);
    EXPECT_EQ(OpenDocumentCount(), 0);
    // A failed creation must not use up an untitled number.
    EXPECT_EQ(pTemplate->m_nUntitledCount, 0);
}

TEST_F(DocumentTest, TemplatesOfTheStaticRegistrationJoinTheApplication)
{
    // The application gives up its own manager so that InitApplication can install the static one.
    // The flag has to be set before the template is constructed, because the constructor then
    // registers it in the static list.
    TemplateApp().m_pDocManager.reset();
    CDocManager::bStaticInit = TRUE;
    auto pStatic = std::make_unique<CMultiDocTemplate>(129, RUNTIME_CLASS(CTestDoc), RUNTIME_CLASS(CMDIChildWnd),
                                                       RUNTIME_CLASS(CTestView));
    EXPECT_FALSE(pStatic->m_bAutoDelete);
    EXPECT_TRUE(pStatic->m_strDocStrings.IsEmpty());   // loaded when adopted
    ASSERT_NE(CDocManager::pStaticList, nullptr);
    ASSERT_NE(CDocManager::pStaticDocManager, nullptr);
    CDocManager* pStaticManager = CDocManager::pStaticDocManager;

    TemplateApp().InitApplication();
    EXPECT_FALSE(CDocManager::bStaticInit);
    EXPECT_EQ(CDocManager::pStaticList, nullptr);
    EXPECT_EQ(CDocManager::pStaticDocManager, nullptr);
    // The very same manager object moves over to the application, which owns it from here on.
    EXPECT_EQ(TemplateApp().m_pDocManager.get(), pStaticManager);
    POSITION pos = TemplateApp().GetFirstDocTemplatePosition();
    ASSERT_NE(pos, nullptr);
    EXPECT_EQ(TemplateApp().GetNextDocTemplate(pos), pStatic.get());
    EXPECT_EQ(pos, nullptr);
    EXPECT_FALSE(pStatic->m_strDocStrings.IsEmpty());

    // The manager leaves a template it does not own to its maker.
    TemplateApp().m_pDocManager.reset();
    // Reading the template after its manager is gone relies on the manager not having deleted it,
    // as m_bAutoDelete is false.
    EXPECT_EQ(pStatic->m_nIDResource, 129u);
}

// The first calls run with no template registered: there is nothing to save, so SaveAllModified
// succeeds.
TEST_F(DocumentTest, TheApplicationForwardsToItsManager)
{
    CTestWinApp& app = TemplateApp();
    EXPECT_EQ(app.GetFirstDocTemplatePosition(), nullptr);
    EXPECT_TRUE(app.SaveAllModified());
    EXPECT_FALSE(app.OnDDECommand(nullptr));
    app.CloseAllDocuments(FALSE);

    CMultiDocTemplate* pTemplate = AddZuzTemplate();
    auto* pFirst = dynamic_cast<CTestDoc*>(pTemplate->OpenDocumentFile(nullptr));
    auto* pSecond = dynamic_cast<CTestDoc*>(pTemplate->OpenDocumentFile(nullptr));
    ASSERT_NE(pFirst, nullptr);
    ASSERT_NE(pSecond, nullptr);
    EXPECT_FALSE(app.OnDDECommand(nullptr));

    // Documents get their idle call only in the round with count 0, once each.
    app.OnIdle(1);
    EXPECT_EQ(pFirst->m_nIdleCalls, 0);
    app.OnIdle(0);
    EXPECT_EQ(pFirst->m_nIdleCalls, 1);
    EXPECT_EQ(pSecond->m_nIdleCalls, 1);

    pSecond->SetModifiedFlag();
    // Only the second document is modified, so each SaveAllModified asks once. Cancel makes it
    // fail, while No lets it succeed without saving.
    m_boxAnswers = {QMessageBox::Cancel, QMessageBox::No};
    EXPECT_FALSE(app.SaveAllModified());
    EXPECT_TRUE(app.SaveAllModified());
    EXPECT_EQ(m_boxes.size(), 2u);

    app.CloseAllDocuments(FALSE);
    EXPECT_EQ(OpenDocumentCount(), 0);
    // The live count shows that the documents were destroyed, not just removed from their
    // template.
    EXPECT_EQ(CTestDoc::s_nLiveDocuments, 0);
}

} // namespace
} // namespace tv
