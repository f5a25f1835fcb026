// "Transpose": what the dialog opens with and how each kind of change keeps
// its own clef, key and "Part"; the thumbnail's glyphs as they are drawn;
// and the six remembered settings.

#include "Mac/MacMFC/Controls/SpinBox.h"
#include "Mac/MacMFC/GDI/DC.h"
#include "Resources/ResourceIds.h"
#include "Score/KeySignatureChunk.h"
#include "Score/Measure.h"
#include "Score/Pagging/ScoreContext.h"
#include "Score/Pagging/ScoreSelection.h"
#include "Score/Part.h"
#include "Score/System.h"
#include "Score/SystemManager.h"
#include "UI/ThumbKey.h"
#include "UI/TransposeDlg.h"
#include "Undo/Operation.h"
#include "Undo/OperationHistory.h"

#include "ScoreToolDocument.h"
#include "SymbolDialogTestSupport.h"

#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QRadioButton>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tv {
namespace {

using namespace symboltest;

// Loads a document and builds a score context over it at zoom 1.0, anew for each test. The context
// is given pointers into the document, so the document is declared first and destroyed last.
class TransposeDlgTest : public ::testing::Test {
protected:
    TransposeDlgTest()
    {
        apptest::PreparedApp();
        // An expectation and not an assertion, since GoogleTest's fatal assertions cannot be used
        // in a constructor.
        EXPECT_TRUE(document.bLoaded);
        context = std::make_unique<CScoreContext>(&document.score, &document.manager, nullptr);
        context->SetZoom(1.0);
        context->SyncWithScore();
    }

    // Goes through the context's current part on each call, so no test holds on to an older system
    // manager.
    CSystemManager* Systems() const { return context->GetCurrentPart()->GetSystemManager(); }

    ScoreToolDocument document;
    std::unique_ptr<CScoreContext> context;
};

TEST_F(TransposeDlgTest, EachKindKeepsItsClefKeyAndPart)
{
    // What a case does in the open dialog after the checks on its opening state. One case runs one
    // step, and each case gets a new dialog.
    enum Step { stepNone, stepKeyClefKey, stepPitch, stepVoice, stepScrollTop };
    struct Case {
        const char* pszName;
        int nFirstBar;   // of a selection, 0 for none
        int nLastBar;
        Step step;
    };
    const Case cases[] = {
        {"no selection", 0, 0, stepNone},          {"selection of bars 5 to 9", 5, 9, stepNone},
        {"key, clef, key", 0, 0, stepKeyClefKey}, {"pitch resets the part", 0, 0, stepPitch},
        {"voice only for pitch", 0, 0, stepVoice}, {"seven sharps", 0, 0, stepScrollTop},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        CScoreSelection selection;
        for (CSystem* pSystem : Systems()->GetSystems()) {
            // Both ends count, so 5 to 9 takes five bar numbers. Just the measure at index 0 of
            // each matching system goes into the selection.
            if (pSystem->GetBarNumber() >= c.nFirstBar && pSystem->GetBarNumber() <= c.nLastBar)
                selection.AddMeasure(pSystem->GetMeasure(0));
        }
        const BOOL bSelection = c.nFirstBar > 0;
        // Built here and not through CTransposeDlg::Run, so the steps can ask the dialog object
        // for its key and clef while the form is open.
        CTransposeDlg dlg(context.get(), bSelection ? &selection : nullptr, bSelection);
        dlg.InitFromScore(nullptr);
        const int nResult = RunSymbolDialog(dlg, "CTransposeDlg", [&](TVQtDialog* pDialog) {
            auto* pKeyRadio = FormWidget<QRadioButton>(pDialog, "radioButtonChangeKey");
            auto* pClefRadio = FormWidget<QRadioButton>(pDialog, "radioButtonChangeClef");
            auto* pPitchRadio = FormWidget<QRadioButton>(pDialog, "radioButtonChangePitch");
            auto* pScroll = FormWidget<QScrollBar>(pDialog, "scrollBar");
            auto* pPart = FormWidget<QComboBox>(pDialog, "comboBoxPart");
            auto* pVoice = FormWidget<QComboBox>(pDialog, "comboBoxPartVoice");
            EXPECT_TRUE(pKeyRadio->isChecked());
            // In Key mode the scroll bar holds the key with its sign turned round: value -2 is two
            // sharps, key 2, and value 1 is one flat, key -1.
            EXPECT_EQ(pScroll->minimum(), -7);
            EXPECT_EQ(pScroll->maximum(), 7);
            // One entry more than there are staves: index 0 comes ahead of the single parts and is
            // the opening choice.
            EXPECT_EQ(pPart->count(), Systems()->GetStaffCount() + 1);
            EXPECT_EQ(pPart->currentIndex(), 0);
            // BOOL is an integer type, so it is compared with FALSE to get a bool that matches
            // Qt's answer.
            EXPECT_EQ(FormWidget<QRadioButton>(pDialog, "radioButtonSelected")->isEnabled(), bSelection != FALSE);
            EXPECT_EQ(FormWidget<QRadioButton>(pDialog, "radioButtonSelected")->isChecked(), bSelection != FALSE);
            EXPECT_EQ(FormWidget<QRadioButton>(pDialog, "radioButtonEntire")->isChecked(), bSelection == FALSE);
            EXPECT_EQ(pPart->isEnabled(), bSelection == FALSE);
            // Without a selection the range runs over the whole score; with one it takes the
            // selection's first and last bar.
            const int nFirst = bSelection ? c.nFirstBar : Systems()->GetFirstBarNumber();
            const int nLast = bSelection ? c.nLastBar : Systems()->GetLastBarNumber();
            EXPECT_EQ(FormWidget<TVQtSpinBox>(pDialog, "spinBoxMeasureFrom")->value(), nFirst);
            EXPECT_EQ(FormWidget<TVQtSpinBox>(pDialog, "spinBoxMeasureThrough")->value(), nLast);
            switch (c.step) {
            case stepKeyClefKey:
                pScroll->triggerAction(QAbstractSlider::SliderSingleStepSub);
                pScroll->triggerAction(QAbstractSlider::SliderSingleStepSub);
                EXPECT_EQ(dlg.GetKey(), 2);   // the song is in C
                pPart->setCurrentIndex(1);
                pClefRadio->click();
                // In Clef mode the same scroll bar picks a clef, so its range changes and no
                // longer reaches below 0.
                EXPECT_EQ(pScroll->minimum(), 0);
                EXPECT_EQ(dlg.GetKey(), 0);   // the score's key shows
                // One step from position 0 goes from clef 1 to clef 2.
                pScroll->triggerAction(QAbstractSlider::SliderSingleStepAdd);
                EXPECT_EQ(dlg.GetClef(), 2);
                EXPECT_TRUE(FormWidget<TVQtSpinBox>(pDialog, "spinBoxNOctaves")->isEnabled());
                pKeyRadio->click();
                // The key chosen before the visit to Clef mode is back, and so is the scroll value
                // that belongs to it. The clef chosen meanwhile does not carry over: Key mode
                // shows clef 1 again.
                EXPECT_EQ(dlg.GetKey(), 2);
                EXPECT_EQ(pScroll->value(), -2);
                EXPECT_EQ(dlg.GetClef(), 1);
                // The part chosen in Key mode survives the trip through Clef mode, unlike in the
                // pitch step, where it goes back to entry 0.
                EXPECT_EQ(pPart->currentIndex(), 1);
                EXPECT_FALSE(FormWidget<TVQtSpinBox>(pDialog, "spinBoxNOctaves")->isEnabled());
                break;
            case stepPitch:
                pPart->setCurrentIndex(1);
                pPitchRadio->click();
                EXPECT_EQ(pPart->currentIndex(), 0);
                EXPECT_FALSE(pScroll->isEnabled());
                EXPECT_TRUE(FormWidget<TVQtSpinBox>(pDialog, "spinBoxNSteps")->isEnabled());
                break;
            case stepVoice:
                pPitchRadio->click();
                // The voice list needs both Pitch mode and a part other than entry 0: it is still
                // disabled after the first of these and opens with the second.
                EXPECT_FALSE(pVoice->isEnabled());
                pPart->setCurrentIndex(1);
                EXPECT_TRUE(pVoice->isEnabled());
                pVoice->setCurrentIndex(3);
                pKeyRadio->click();
                // Leaving Pitch mode puts the voice back to the first entry as well as disabling
                // the list, so no hidden choice of voice is left over.
                EXPECT_EQ(pVoice->currentIndex(), 0);
                EXPECT_FALSE(pVoice->isEnabled());
                break;
            case stepScrollTop:
                // Two steps more than the range allows from 0. The scroll bar stops at -7, which
                // is key 7 with seven sharps.
                for (int i = 0; i < 9; ++i)
                    pScroll->triggerAction(QAbstractSlider::SliderSingleStepSub);
                EXPECT_EQ(pScroll->value(), -7);
                EXPECT_EQ(FormWidget<QLabel>(pDialog, "labelMajor")->text(), QString("C# Major"));
                EXPECT_EQ(FormWidget<QLabel>(pDialog, "labelMinor")->text(), QString("A# Minor"));
                break;
            case stepNone:
                EXPECT_EQ(FormWidget<QLabel>(pDialog, "labelMajor")->text(), QString("C Major"));
                EXPECT_EQ(FormWidget<QLabel>(pDialog, "labelMinor")->text(), QString("A Minor"));
                break;
            }
            // Ends the modal dialog, which would otherwise keep the test waiting, and leaves the
            // score as it was for the next case.
            ClickFormButton(pDialog, QDialogButtonBox::Cancel);
        });
        EXPECT_EQ(nResult, IDCANCEL);
    }
}

TEST_F(TransposeDlgTest, TheEngineGetsTheKeyDifferenceAndTheMoveDirection)
{
    // Each case fills in values that its mode must ignore, such as octaves and half steps in Key
    // mode, so that a mix-up between modes changes the result.
    struct Case {
        const char* pszName;
        int nMode;
        int nKey;
        int nStartKey;
        int nDirection;
        int nOctaves;
        int nHalfSteps;
        int nAmount;
        int nSecond;
    };
    // Key mode gives the new key less the old one, -1 - 2 = -3, with the direction second. Clef
    // mode gives the clef code and then the octaves, held between -2 and 2, so -5 becomes -2.
    // Pitch mode gives the half steps, with -20 cut to -12, and the direction second.
    const Case cases[] = {
        {"two sharps to one flat", CTransposeDlg::MODE_KEY, -1, 2, 2, -5, 5, -3, 2},
        {"clef: the code and the octaves", CTransposeDlg::MODE_CLEF, 0, 0, 1, -5, 5, 2, -2},
        {"clef: five octaves up are two", CTransposeDlg::MODE_CLEF, 0, 0, 1, 5, 0, 2, 2},
        {"pitch: the half steps", CTransposeDlg::MODE_PITCH, 0, 0, -1, -5, 5, 5, -1},
        {"pitch: twenty half steps down are twelve", CTransposeDlg::MODE_PITCH, 0, 0, -1, 0, -20, -12, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        CTransposeDlg dlg(context.get(), nullptr, FALSE);
        // The fields are written directly and no form is opened; EngineAmount works from the
        // dialog object alone.
        dlg.m_nMode = c.nMode;
        dlg.m_nKey = c.nKey;
        // The same in every case, so the amount of 2 in the two Clef cases can be traced to this
        // code.
        dlg.m_nClef = 2;
        dlg.m_nOctaves = c.nOctaves;
        dlg.m_nHalfSteps = c.nHalfSteps;
        dlg.m_nDirection = c.nDirection;
        const auto [nAmount, nSecond] = CTransposeDlg::EngineAmount(dlg, c.nStartKey);
        EXPECT_EQ(nAmount, c.nAmount);
        EXPECT_EQ(nSecond, c.nSecond);
    }
}

TEST_F(TransposeDlgTest, OkTransposesInOneStepAndRemembersTheChoices)
{
    // Stored values the dialog starts from, by setting id: 784 packs the yes-or-no choices into
    // bits, 785 is the kind of change, 786 the direction, 787 the half steps, 788 the octaves and
    // 789 the strategy.
    SymbolDialogSettings settings({{784, 6}, {785, 0}, {786, 2}, {787, 0}, {788, 0}, {789, 0}});
    const int nResult = DriveSymbolDialog(
        "CTransposeDlg", [&] { return CTransposeDlg::Run(*context); }, [&](TVQtDialog* pDialog) {
            // Setting 785 held Clef: the dialog opens on Key all the same.
            EXPECT_TRUE(FormWidget<QRadioButton>(pDialog, "radioButtonChangeKey")->isChecked());
            // One flat, the notes closest.
            FormWidget<QScrollBar>(pDialog, "scrollBar")->triggerAction(QAbstractSlider::SliderSingleStepAdd);
            EXPECT_EQ(FormWidget<QLabel>(pDialog, "labelMajor")->text(), QString("F Major"));
            ClickFormButton(pDialog, QDialogButtonBox::Ok);
        });
    EXPECT_EQ(nResult, IDOK);
    // Read before the undo below, while the transposition is still the current step in the
    // history.
    const CMultiOperation* pStep = document.history.GetCurrentOperation();
    ASSERT_NE(pStep, nullptr);
    EXPECT_EQ(pStep->GetNameId(), IDS_TRANSPOSE);
    // The first and the last system stand for the whole range, since no selection was made.
    for (CSystem* pSystem : {Systems()->GetFirstSystem(), Systems()->GetLastSystem()}) {
        const CKeySignatureChunk* pKey = pSystem->GetMeasure(0)->GetKeySignature();
        ASSERT_NE(pKey, nullptr);
        EXPECT_EQ(pKey->GetKey(), -1);
    }
    // OK stores the mode that was used, so the 0 for Clef becomes 1 for Key. The direction and the
    // flags were not touched and keep their values.
    EXPECT_EQ(settings.Value(785), 1);
    EXPECT_EQ(settings.Value(786), 2);
    EXPECT_EQ(settings.Value(784), 6);
    // A single undo must take back the whole transposition.
    EXPECT_EQ(document.history.Undo(), 1);
    const CKeySignatureChunk* pKey = Systems()->GetFirstSystem()->GetMeasure(0)->GetKeySignature();
    // After the undo the measure may have no key signature chunk at all, which counts as key 0,
    // the C major the song began with.
    EXPECT_EQ(pKey != nullptr ? pKey->GetKey() : 0, 0);
}

// Answers the thumbnail's questions.
struct ThumbSource : IThumbKeySource {
    // The answers come straight from the fields below, so a case sets up its thumbnail by writing
    // them before it draws.
    int GetMode() override { return nMode; }
    int GetClef() override { return nClef; }
    int GetKey() override { return nKey; }
    int nMode = 1;
    int nClef = 1;
    int nKey = 0;
};

// Records the glyphs drawn: position, text and colour.
class ThumbRecordingDC : public CDC {
public:
    // Opens a painter on the image, so the image should be read after this object has gone.
    explicit ThumbRecordingDC(QImage& image) : CDC(nullptr, new QPainter(&image), nullptr) {}
    BOOL TextOut(int x, int y, const char* lpszString, int nCount) override
    {
        // The glyph is noted and not painted, so the pixel checks later see the staff alone. The
        // length comes from nCount, and a text colour other than 0, black, adds the word grey.
        glyphs.push_back(std::to_string(x) + "," + std::to_string(y) + " " + std::string(lpszString, nCount)
                         + (GetTextColor() == 0 ? "" : " grey"));
        return TRUE;
    }
    std::vector<std::string> glyphs;
};

TEST(ThumbKey, GlyphsStandWhereTheClefAndKeyPlaceThem)
{
    apptest::PreparedApp();
    // A 190 x 120 thumbnail: x0 = 2, y0 = 40, glyphs from y0 - 23 = 17.
    struct Case {
        const char* pszName;
        int nMode, nClef, nKey;
        std::vector<std::string> glyphs;
    };
    // The part that the mode cannot change is grey: the clef in mode 1, the key in mode 0. Staff
    // lines lie 10 pixels apart, so one staff step is 5. On the G clef the second sharp goes from
    // y -23 to -8, three steps down, and on the alto clef both sharps sit one step lower. Sharps
    // follow each other 12 pixels apart and flats 10.
    const Case cases[] = {
        {"seven sharps on the G clef",
         1,
         1,
         7,
         {"4,9 o grey", "34,-23 r", "46,-8 r", "58,-28 r", "70,-13 r", "82,2 r", "94,-18 r", "106,-3 r"}},
        {"a clef the table lacks reads as the G clef", 0, 10, 1, {"4,9 o", "34,-23 r grey"}},
        {"F clef with its mark below, three flats",
         0,
         9,
         -3,
         {"4,-11 p", "20,12 .", "40,7 t grey", "50,-8 t grey", "60,12 t grey"}},
        {"alto clef, two sharps", 1, 4, 2, {"4,-1 q grey", "38,-18 r", "50,-3 r"}},
        {"pitch draws no glyph", 2, 1, 3, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        ThumbSource source;
        source.nMode = c.nMode;
        source.nClef = c.nClef;
        source.nKey = c.nKey;
        CThumbKey thumb;
        thumb.SetSource(&source);
        QImage image(190, 120, QImage::Format_RGB32);
        std::vector<std::string> glyphs;
        {
            // The inner block ends the drawing before the pixels are read, so the glyph list has
            // to be copied out first.
            ThumbRecordingDC dc(image);
            thumb.Draw(&dc, CRect(0, 0, 190, 120));
            glyphs = dc.glyphs;
        }
        EXPECT_EQ(glyphs, c.glyphs);
        // The staff's lines cross the middle of the thumbnail, 10 pixels apart.
        if (c.nMode != 2) {
            // y 40 is the top line and y 80 the bottom one, while y 45 lies between two lines and
            // stays white. The mask drops the alpha byte, which is not zero in this image format.
            EXPECT_EQ(image.pixel(100, 40) & 0xFFFFFF, 0u);
            EXPECT_EQ(image.pixel(100, 80) & 0xFFFFFF, 0u);
            EXPECT_EQ(image.pixel(100, 45) & 0xFFFFFF, 0xFFFFFFu);
        }
    }
    EXPECT_EQ(CThumbKey::ScrollPositionOfClef(11), 0);
    // Position 2 is clef code 12, so positions and codes are different numbers and have to be
    // converted through these functions. Position 10 gives clef 1.
    EXPECT_EQ(CThumbKey::ClefOfScrollPosition(2), 12);
    EXPECT_EQ(CThumbKey::ClefOfScrollPosition(10), 1);
}

TEST(TransposeSettings, SavedFlagsAndValuesLoadBackWithTheStrategyCapped)
{
    // 784 holds 6, which is 0x2 and 0x4: the stems and symbols flags come out set and the
    // enharmonic one clear. The strategy of 5 is brought down to 1.
    SymbolDialogSettings settings({{784, 6}, {785, 1}, {786, 2}, {787, 0}, {788, 0}, {789, 5}});
    CTransposeSettings loaded;
    loaded.Load();
    EXPECT_EQ(loaded.nStrategy, 1);
    EXPECT_TRUE(loaded.bAdjustStems);
    EXPECT_TRUE(loaded.bTransposeSymbols);
    EXPECT_FALSE(loaded.bEnharmonic);

    // The flags are the reverse of those loaded above, so a bit that Save failed to clear or to
    // set would show in the sum of 0x19.
    CTransposeSettings saved;
    saved.nMode = 2;
    saved.nDirection = -1;
    saved.nHalfSteps = -7;
    saved.bEnharmonic = 1;
    saved.nOctaves = 2;
    saved.bAdjustStems = 0;
    saved.bTransposeSymbols = 0;
    saved.bAskChord = 1;
    saved.bMoveRests = 1;
    saved.nStrategy = 0;
    saved.Save();
    EXPECT_EQ(settings.Value(784), 0x1 | 0x8 | 0x10);
    EXPECT_EQ(settings.Value(785), 2);
    EXPECT_EQ(settings.Value(786), -1);
    EXPECT_EQ(settings.Value(787), -7);
    EXPECT_EQ(settings.Value(788), 2);
    EXPECT_EQ(settings.Value(789), 0);
    // A new object, so the values checked below can have come only from the settings.
    CTransposeSettings again;
    again.Load();
    EXPECT_EQ(again.nMode, 2);
    EXPECT_EQ(again.nHalfSteps, -7);
    EXPECT_TRUE(again.bEnharmonic && again.bAskChord && again.bMoveRests);
    EXPECT_FALSE(again.bAdjustStems || again.bTransposeSymbols);
}

} // namespace
} // namespace tv
