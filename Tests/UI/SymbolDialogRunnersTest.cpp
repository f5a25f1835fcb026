#include "Score/Pagging/InsertDialogHooks.h"
#include "Score/Pagging/PropertyDialogHooks.h"

#include <gtest/gtest.h>

namespace tv {
namespace {

// Without a runner installed each symbol dialog answers Cancel and leaves
// the record as the opener filled it.
TEST(SymbolDialogRunners, AnswerCancelWhenUninstalled)
{
    SetTupletDialogRunner({});
    SetEndingDialogRunner({});
    SetArpeggioDialogRunner({});
    SetBarlineDialogRunner({});
    SetKeySignatureDialogRunner({});
    SetTimeSignatureDialogRunner({});
    SetTrillDialogRunner({});
    SetMultiRestCountDialogRunner({});

    tagTupletDialog tuplet{5, 4};
    EXPECT_EQ(RunTupletDialog(tuplet), IDCANCEL);
    EXPECT_EQ(tuplet.nActual, 5);
    DWORD dwEndings = 5;
    EXPECT_EQ(RunEndingDialog(dwEndings), IDCANCEL);
    EXPECT_EQ(dwEndings, 5u);
    tagArpeggioDialog arpeggio{50};
    EXPECT_EQ(RunArpeggioDialog(arpeggio), IDCANCEL);
    EXPECT_EQ(arpeggio.nValue, 50);
    tagBarlineDialog barline;
    barline.nRepeatIndex = 7;
    EXPECT_EQ(RunBarlineDialog(barline), IDCANCEL);
    EXPECT_EQ(barline.nRepeatIndex, 7);
    tagKeySignatureDialog key{4, true};
    EXPECT_EQ(RunKeySignatureDialog(key), IDCANCEL);
    EXPECT_EQ(key.nIndex, 4);
    tagTimeSignatureDialog meter{5, 4, false};
    EXPECT_EQ(RunTimeSignatureDialog(meter), IDCANCEL);
    EXPECT_EQ(meter.nNumerator, 5);
    tagTrillDialog trill{12};
    EXPECT_EQ(RunTrillDialog(trill), IDCANCEL);
    EXPECT_EQ(trill.nLevel, 12);
    int nCount = 9;
    EXPECT_EQ(RunMultiRestCountDialog(nCount), IDCANCEL);
    EXPECT_EQ(nCount, 9);
}

} // namespace
} // namespace tv
