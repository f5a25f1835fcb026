// The score document reaches its MIDI views with the model's hints, and the
// application lends the MIDI editor its clipboard.

#include "AppTestSupport.h"
#include "MIDI/Editor/MidiScrView.h"
#include "MIDI/Midi.h"
#include "MIDI/MidiHint.h"
#include "MIDI/MidiPart.h"
#include "Tonvia4.h"
#include "Tonvia4Doc.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>
#include <vector>

namespace tv {
namespace {

// A MIDI view that keeps the hints it was given.
class HintRecordingMidiView : public CMidiScrView {
public:
    void OnUpdate(CView* /*pSender*/, LPARAM lHint, CObject* pHint) override
    {
        hints.emplace_back(static_cast<int>(lHint), pHint);
    }

    std::vector<std::pair<int, CObject*>> hints;
};

// A view of the document that is no MIDI view.
class CountingPlainView : public CView {
public:
    void OnDraw(CDC* /*pDC*/) override {}
    void OnUpdate(CView* /*pSender*/, LPARAM /*lHint*/, CObject* /*pHint*/) override { ++nUpdates; }

    int nUpdates = 0;
};

TEST(MidiViewUpdate, TheDocumentsMidiViewsButTheSenderTakeTheModelsHints)
{
    CTonvia4App& app = apptest::PreparedApp();
    app.SetFlag(APP_FLAG_NEW_MIDI);
    CTonvia4Doc document;
    document.m_bAutoDelete = FALSE;
    ASSERT_TRUE(document.OnNewDocument());
    HintRecordingMidiView sender;
    HintRecordingMidiView other;
    CountingPlainView plain;
    for (CView* pView : std::initializer_list<CView*>{&sender, &other, &plain})
        document.AddView(pView);

    CMidi* pMidi = document.GetMidi();
    CMidiPart* pPart = pMidi->GetPart(0);
    CMidiPartRemoveHint hint(CMidiHint::partRemoving, pPart, pPart->GetObjectId());
    document.UpdateMidiViews(&sender, hint.GetCode(), &hint);
    EXPECT_TRUE(sender.hints.empty());
    ASSERT_EQ(other.hints.size(), 1u);
    EXPECT_EQ(other.hints[0].first, CMidiHint::partRemoving);
    EXPECT_EQ(other.hints[0].second, static_cast<CObject*>(&hint));
    EXPECT_EQ(plain.nUpdates, 0);

    // The model's own hints arrive as well: removing the part.
    other.hints.clear();
    pMidi->RemovePart(pPart, TRUE);
    std::vector<int> codes;
    for (const auto& [nHint, pObject] : other.hints)
        codes.push_back(nHint);
    EXPECT_EQ(codes, std::vector<int>({CMidiHint::partRemoving, CMidiHint::partRemoved}));
    EXPECT_EQ(sender.hints.size(), 2u);

    for (CView* pView : std::initializer_list<CView*>{&sender, &other, &plain})
        document.RemoveView(pView);
}

TEST(MidiViewUpdate, TheApplicationLendsTheMidiEditorItsClipboard)
{
    CTonvia4App& app = apptest::PreparedApp();
    EXPECT_EQ(GetMidiEditorClipboard(), &app.GetMidiClipboard());
}

} // namespace
} // namespace tv
