// "Text style" over a score with three styles of its own: deletions moving
// texts to style 0, added styles taking the selected texts, names asked
// again, the locked list and Cancel, each OK as one undo step; and the
// user's style library: loading, saving and a damaged file kept.

#include "IO/ZuzWriter.h"
#include "Mac/MacMFC/Paths.h"
#include "Resources/ResourceIds.h"
#include "Score/Measure.h"
#include "Score/Part.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "Score/TextChunk.h"
#include "UI/TextStylesDlg.h"
#include "UI/TextStylesLibDialog.h"
#include "Undo/Operation.h"

#include "../Score/View/EditingTestDocument.h"
#include "SymbolDialogTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFontDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tv {
namespace {

using namespace symboltest;

tagETextStyle TextStyleNamed(const char* pszName, LONG nHeight, COLORREF crColor = 0)
{
    // Starts from an all-zero record, so two calls with the same arguments give equal styles; the
    // load test relies on that to have its "User7" skipped.
    tagETextStyle style{};
    std::strncpy(style.szName, pszName, sizeof(style.szName) - 1);
    style.logFont.lfHeight = nHeight;
    std::strcpy(style.logFont.lfFaceName, "DejaVu Sans");
    style.crColor = crColor;
    return style;
}

// Answers the new-style name dialog with the names in turn, Cancel when
// they run out; keeps what the field held when each dialog opened.
class TextStyleNameAnswers {
public:
    // The callback can be called again for the same dialog, so m_pLast marks the one already
    // answered. Every path returns false, which keeps the driver watching for the next name
    // dialog.
    explicit TextStyleNameAnswers(std::deque<QString> names)
        : m_names(std::move(names)), m_driver([this](TVQtDialog* pDialog) {
              // Other forms, such as the styles dialog underneath, are left to their own step.
              if (pDialog->objectName() != "CTextStylesNewDlg" || pDialog == m_pLast)
                  return false;
              m_pLast = pDialog;
              auto* pEdit = pDialog->findChild<QLineEdit*>("lineEdit");
              shown.push_back(pEdit->text());
              if (m_names.empty()) {
                  ClickFormButton(pDialog, QDialogButtonBox::Cancel);
              } else {
                  pEdit->setText(m_names.front());
                  m_names.pop_front();
                  ClickFormButton(pDialog, QDialogButtonBox::Ok);
              }
              return false;
          })
    {
    }

    std::vector<QString> shown;

private:
    std::deque<QString> m_names;
    // QPointer becomes null when its dialog is destroyed, so a later dialog at the same address is
    // not taken for the old one.
    QPointer<TVQtDialog> m_pLast;
    // Declared last: the callback uses the members above, so they have to exist before the driver
    // and outlive it.
    ModalDriver m_driver;
};

// Accepts every font dialog at its font, counting them.
class TextStyleFontAnswers {
public:
    TextStyleFontAnswers()
        : m_driver([this](QFontDialog* pDialog) {
              if (pDialog == m_pLast)
                  return false;
              m_pLast = pDialog;
              ++nShown;
              pDialog->accept();
              return false;
          })
    {
    }

    int nShown = 0;

private:
    QPointer<QFontDialog> m_pLast;
    // Last for the same reason as in the name helper: its callback uses m_pLast and nShown.
    ModalDriverOf<QFontDialog> m_driver;
};

// A score with styles 6 to 8 of its own and five texts of styles 7, 8, 2,
// 6 and 0, and no style library.
class TextStylesScore {
public:
    TextStylesScore()
    {
        apptest::PreparedApp();
        QDir().mkpath(PathInAppDataDir("").ToQString());
        // A library left by an earlier run would change what the load and save tests find.
        QFile::remove(LibraryPath());
        EXPECT_TRUE(document.bLoaded);
        CETextStyleMgr& styles = document.score.GetTextStyles();
        // Cutting the table to the standard styles puts the three added ones at indexes 6, 7 and
        // 8, the numbers that the texts and expected results use.
        styles.SetSize(STANDARD_TEXT_STYLE_COUNT);
        for (const char* pszName : {"User6", "User7", "User8"})
            styles.Add(TextStyleNamed(pszName, -20));
        CMeasure* pMeasure = document.score.GetPart(0)->GetSystemManager()->GetSystem(0)->GetMeasure(0);
        for (int i = 0; i < 5; ++i) {
            // The measure takes ownership; texts keeps plain pointers, usable only as long as the
            // chunks live in the document.
            auto* pText = static_cast<CTextChunk*>(
                pMeasure->AdoptChunk(std::make_unique<CTextChunk>(document.GetObjectIdCounter().Next())));
            pText->SetStyle(nullptr, TEXT_KINDS[i]);
            texts.push_back(pText);
        }
    }
    ~TextStylesScore() { QFile::remove(LibraryPath()); }

    static QString LibraryPath() { return PathInAppDataDir(TEXT_STYLE_LIBRARY_FILE).ToQString(); }

    std::vector<int> Kinds() const
    {
        // Results come in the order of TEXT_KINDS, so position i is the same text before and after
        // a command.
        std::vector<int> kinds;
        for (const CTextChunk* pText : texts)
            kinds.push_back(pText->GetText().GetKind());
        return kinds;
    }

    std::vector<BYTE> Snapshot() const
    {
        // Serialising the style table and the first part lets one byte comparison find a change in
        // either. Other parts of the score are not covered.
        CZuzWriter writer(CString(""));
        document.score.GetTextStyles().WriteZuz(writer);
        document.score.GetPart(0)->Write(writer, FALSE);
        return std::vector<BYTE>(writer.GetBuffer(), writer.GetBuffer() + writer.GetPosition());
    }

    // Runs the command from the style with the lock; the step works on
    // the shown form and ends it.
    int RunStyles(int nStyle, BOOL bLocked, const std::function<void(TVQtDialog*)>& step)
    {
        // The command blocks until the form closes. It returns the index of the current style
        // after OK and -1 after Cancel.
        return DriveSymbolDialog(
            "CTextStylesDlg",
            [&] { return CTextStylesCommand(document.score, &document.manager).Run(nStyle, bLocked); }, step);
    }

    static void SelectStyleRow(TVQtDialog* pDialog, const char* pszName)
    {
        auto* pList = FormWidget<QListWidget>(pDialog, "listWidget");
        const auto found = pList->findItems(pszName, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << pszName;
        pList->setCurrentItem(found.front());
    }

    static constexpr int TEXT_KINDS[5] = {7, 8, 2, 6, 0};
    viewtest::EditingTestDocument document;
    std::vector<CTextChunk*> texts;
};

class TextStylesTest : public ::testing::Test, public TextStylesScore {};

TEST_F(TextStylesTest, OkRecordsOneStepThatMovesTextsAndReplacesTheTable)
{
    enum Step { stepDeleteTwice, stepAddWithSelection, stepLyricAskedAgain, stepLongName, stepDeleteStandard };
    // 62 letters, a two-byte letter across byte 63, and more.
    const QString longName = QString(62, 'a') + QString::fromUtf8("\xC3\xA9") + "bbbbbb";
    // A cut at 63 bytes would leave half of the two-byte letter, so the whole letter goes and the
    // 62 before it remain. The cases keep a pointer into this string, so it has to live as long as
    // they do.
    const std::string cutName(62, 'a');
    struct Case {
        const char* pszName;
        Step step;
        std::vector<int> selected;   // texts selected in the score
        int nResult;
        std::vector<int> kinds;
        int nTableSize;
        const char* pszLastName;   // of the table's last record
        size_t nMessages;
    };
    // An added style gets index 9, the size of the table before. With texts 2 and 4 selected,
    // kinds 7 8 2 6 0 become 7 8 9 6 9; with none selected they stay.
    const Case cases[] = {
        // After the two deletions "User6" is current again: its index.
        {"delete 7, then the style from 8", stepDeleteTwice, {}, 6, {0, 0, 2, 6, 0}, 9, "User8", 2},
        {"add with texts selected", stepAddWithSelection, {2, 4}, 9, {7, 8, 9, 6, 9}, 10, "Fancy", 0},
        {"\"lyric\" asked again", stepLyricAskedAgain, {}, 9, {7, 8, 2, 6, 0}, 10, "Chorus", 0},
        {"a long name cut on a character", stepLongName, {}, 9, {7, 8, 2, 6, 0}, 10, cutName.c_str(), 0},
        {"a standard style is refused", stepDeleteStandard, {}, 1, {7, 8, 2, 6, 0}, 9, "User8", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        TextStylesScore test;
        for (int i : c.selected)
            test.texts[static_cast<size_t>(i)]->Select();
        const std::vector<BYTE> before = test.Snapshot();
        apptest::ScriptedMessageBoxes boxes;
        TextStyleFontAnswers fonts;
        // "lyric" is refused next to the standard "Lyric", so a change of case does not make a
        // name new, and a second answer is needed. The deletion cases leave "Fancy" unused.
        TextStyleNameAnswers names(c.step == stepLyricAskedAgain ? std::deque<QString>{"lyric", "Chorus"}
                                   : c.step == stepLongName      ? std::deque<QString>{longName}
                                                                 : std::deque<QString>{"Fancy"});
        const int nResult = test.RunStyles(0, FALSE, [&](TVQtDialog* pDialog) {
            auto* pDelete = FormWidget<QPushButton>(pDialog, "btnDeleteStyle");
            auto* pSave = FormWidget<QPushButton>(pDialog, "btnSaveStyle");
            // The form opens on style 0, a standard style, for which both buttons are off.
            EXPECT_FALSE(pDelete->isEnabled());
            EXPECT_FALSE(pSave->isEnabled());
            switch (c.step) {
            case stepDeleteTwice:
                SelectStyleRow(pDialog, "User7");
                EXPECT_TRUE(pDelete->isEnabled());
                EXPECT_TRUE(pSave->isEnabled());
                pDelete->click();
                SelectStyleRow(pDialog, "User8");
                pDelete->click();
                SelectStyleRow(pDialog, "User6");
                break;
            case stepAddWithSelection:
            case stepLyricAskedAgain:
            case stepLongName:
                FormWidget<QPushButton>(pDialog, "btnAddStyle")->click();
                // The added style becomes the current row, which is why Run() then returns its
                // index.
                EXPECT_EQ(FormWidget<QListWidget>(pDialog, "listWidget")->currentItem()->text(),
                          QString(c.pszLastName));
                break;
            case stepDeleteStandard:
                SelectStyleRow(pDialog, "Lyric");
                // click() does nothing on a disabled button. Enabling it by force reaches the
                // handler, which has to refuse with a message on its own.
                pDelete->setEnabled(true);
                pDelete->click();
                break;
            }
            ClickFormButton(pDialog, QDialogButtonBox::Ok);
        });
        EXPECT_EQ(nResult, c.nResult);
        EXPECT_EQ(test.Kinds(), c.kinds);
        const CETextStyleMgr& styles = test.document.score.GetTextStyles();
        EXPECT_EQ(styles.GetSize(), c.nTableSize);
        EXPECT_STREQ(styles.GetStyle(styles.GetSize() - 1).szName, c.pszLastName);
        EXPECT_EQ(boxes.Texts().size(), c.nMessages);
        if (c.step == stepLyricAskedAgain) {
            // The first dialog opens empty, the second with the refused name, ready to be edited.
            EXPECT_EQ(names.shown, (std::vector<QString>{"", "lyric"}));
        }
        // One font dialog per added style, even when its name was asked twice; deleting asks for
        // none.
        EXPECT_EQ(fonts.nShown, c.step == stepDeleteTwice || c.step == stepDeleteStandard ? 0 : 1);
        // OK records a step in every case, even after the refused deletion that left texts and
        // table as they were.
        ASSERT_NE(test.document.history.GetCurrentOperation(), nullptr);
        EXPECT_EQ(test.document.history.GetCurrentOperation()->GetNameId(), IDS_CHANGE_TEXT_STYLES);
        EXPECT_EQ(test.document.history.Undo(), 1);
        // Undo() ran once, so that single step has to bring back both the table and the kinds of
        // the texts.
        EXPECT_EQ(test.Snapshot(), before);
    }
}

TEST_F(TextStylesTest, CancelAndTheLockedListChangeNothingOfTheirOwn)
{
    const std::vector<BYTE> before = Snapshot();
    apptest::ScriptedMessageBoxes boxes;
    const int nCancelled = RunStyles(0, FALSE, [&](TVQtDialog* pDialog) {
        // A click on a row makes its style the current one.
        auto* pList = FormWidget<QListWidget>(pDialog, "listWidget");
        const QRect row = pList->visualItemRect(pList->findItems("User7", Qt::MatchExactly).front());
        // Item rectangles are in viewport coordinates, so the click goes to the viewport. It takes
        // the mouse path that SelectStyleRow() skips.
        QTest::mouseClick(pList->viewport(), Qt::LeftButton, {}, row.center());
        auto* pDelete = FormWidget<QPushButton>(pDialog, "btnDeleteStyle");
        EXPECT_TRUE(pDelete->isEnabled());
        // The deletion is a change inside the form and reaches the score only with OK, so after
        // Cancel there is nothing to undo and no step is recorded.
        pDelete->click();
        ASSERT_EQ(boxes.Texts().size(), 1u);
        EXPECT_TRUE(boxes.Texts()[0].contains("'User7'"));
        ClickFormButton(pDialog, QDialogButtonBox::Cancel);
    });
    EXPECT_EQ(nCancelled, -1);
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(document.history.GetCurrentOperation(), nullptr);

    const int nLocked = RunStyles(8, TRUE, [&](TVQtDialog* pDialog) {
        EXPECT_FALSE(FormWidget<QListWidget>(pDialog, "listWidget")->isEnabled());
        EXPECT_FALSE(FormWidget<QPushButton>(pDialog, "btnAddStyle")->isEnabled());
        EXPECT_FALSE(FormWidget<QPushButton>(pDialog, "btnDeleteStyle")->isEnabled());
        // Saving writes to the user's library and not to the score, so the lock leaves it
        // available.
        EXPECT_TRUE(FormWidget<QPushButton>(pDialog, "btnSaveStyle")->isEnabled());
        ClickFormButton(pDialog, QDialogButtonBox::Ok);
    });
    EXPECT_EQ(nLocked, 8);
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(TextStylesTest, LoadStylesSkipsAnEqualStyleAndKeepsTheCurrentOneWhenLocked)
{
    {
        // The inner block ends this object's life before the dialog runs, so the dialog finds the
        // styles in the stored library.
        CETextStyleLib library;
        library.Add(TextStyleNamed("User7", -20));   // equal to the score's
        library.Add(TextStyleNamed("Library", -24, 0x0000FF));
    }
    ModalDriver picker([](TVQtDialog* pDialog) {
        // Any form but the picker is passed over with false; true after OK ends this driver's
        // work.
        if (pDialog->objectName() != "CTextStylesLibDialog")
            return false;
        auto* pList = pDialog->findChild<QListWidget*>("listWidget");
        EXPECT_EQ(pList->count(), 2);
        // selectAll() needs a mode that allows several rows at once.
        pList->setSelectionMode(QAbstractItemView::MultiSelection);
        pList->selectAll();
        ClickFormButton(pDialog, QDialogButtonBox::Ok);
        return true;
    });
    const int nResult = RunStyles(7, TRUE, [&](TVQtDialog* pDialog) {
        // The click opens the picker and returns only when the driver above has closed it, so the
        // list can be counted right after.
        FormWidget<QPushButton>(pDialog, "btnLoadStyles")->click();
        auto* pList = FormWidget<QListWidget>(pDialog, "listWidget");
        // Nine styles plus "Library"; the equal "User7" adds no row.
        EXPECT_EQ(pList->count(), 10);
        EXPECT_EQ(pList->currentItem()->text(), QString("User7"));
        ClickFormButton(pDialog, QDialogButtonBox::Ok);
    });
    EXPECT_EQ(nResult, 7);
    const CETextStyleMgr& styles = document.score.GetTextStyles();
    ASSERT_EQ(styles.GetSize(), 10);
    EXPECT_STREQ(styles.GetStyle(9).szName, "Library");
    EXPECT_EQ(styles.GetStyle(9).crColor, 0x0000FFu);
}

TEST_F(TextStylesTest, SaveStyleAnsweredNoAndADamagedLibrary)
{
    {
        CETextStyleLib library;
        // Height -30 against the score's -20: same name, other content, so saving "User7" has to
        // ask.
        library.Add(TextStyleNamed("User7", -30));
    }
    QFile file(LibraryPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray stored = file.readAll();
    file.close();
    {
        // The name is there: No leaves the library as it was.
        apptest::ScriptedMessageBoxes boxes([](QMessageBox&) { return int(QMessageBox::No); });
        RunStyles(7, FALSE, [&](TVQtDialog* pDialog) {
            FormWidget<QPushButton>(pDialog, "btnSaveStyle")->click();
            ClickFormButton(pDialog, QDialogButtonBox::Cancel);
        });
        ASSERT_EQ(boxes.Texts().size(), 1u);
        EXPECT_TRUE(boxes.Texts()[0].contains("User7"));
        EXPECT_EQ(boxes.Captions()[0], QString("Text style exists"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), stored);
        file.close();
    }
    // A library that ends inside a record is the user's: kept byte for
    // byte unless the user agrees to lose what could not be read.
    const QByteArray damaged = stored + QByteArray("partial");
    // The file is written anew for each answer, since agreeing replaces it. "User8" is not in the
    // library, so its name raises no question of its own.
    for (const bool bAgree : {false, true}) {
        SCOPED_TRACE(bAgree ? "agreed" : "kept");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(damaged);
        file.close();
        apptest::ScriptedMessageBoxes boxes(
            [bAgree](QMessageBox&) { return int(bAgree ? QMessageBox::Yes : QMessageBox::No); });
        RunStyles(8, FALSE, [&](TVQtDialog* pDialog) {
            // The library is written at this click, not at OK, so the Cancel that follows does not
            // take the save back.
            FormWidget<QPushButton>(pDialog, "btnSaveStyle")->click();
            ClickFormButton(pDialog, QDialogButtonBox::Cancel);
        });
        ASSERT_GE(boxes.Texts().size(), 1u);
        EXPECT_TRUE(boxes.Texts()[0].contains(TEXT_STYLE_LIBRARY_FILE));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray after = file.readAll();
        file.close();
        if (bAgree) {
            // Eight bytes of header and records of 356 bytes: the readable "User7" and the new
            // "User8" remain, 720 bytes in all, and the seven bytes of "partial" are gone.
            EXPECT_EQ(after.size(), 8 + 2 * 356);
            // The second record starts at 8 + 356 = 364, and a record begins with its name.
            EXPECT_EQ(QByteArray(after.constData() + 8 + 356, 5), QByteArray("User8"));
        } else {
            EXPECT_EQ(after, damaged);
        }
    }
}

} // namespace
} // namespace tv
