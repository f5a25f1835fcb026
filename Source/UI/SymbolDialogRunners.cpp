/*
 * Connects the score's editing hooks to the dialogs that serve them, by handing each hook the
 * address of a dialog class's function. The hooks' side can then open a dialog without knowing its
 * class.
 */
#include "UI/SymbolDialogRunners.h"

#include "Score/Pagging/InsertDialogHooks.h"
#include "Score/Pagging/PropertyDialogHooks.h"
#include "UI/AltEndRepDlg.h"
#include "UI/ArpeggioPropDlg.h"
#include "UI/BarlinePropertiesDlg.h"
#include "UI/DynaChunkPropDlg.h"
#include "UI/ExpressionDlg.h"
#include "UI/KeySignaturePropertiesDlg.h"
#include "UI/PalCustomDlg.h"
#include "UI/StemPropDlg.h"
#include "UI/TrillPropDlg.h"
#include "UI/TupletPropertiesDlg.h"

namespace tv {

void InstallSymbolDialogRunners()
{
    SetTupletDialogRunner(&CTupletPropertiesDlg::Run);
    SetEndingDialogRunner(&CAltEndRepDlg::Run);
    SetArpeggioDialogRunner(&CArpeggioPropDlg::Run);
    SetBarlineDialogRunner(&CBarlinePropertiesDlg::Run);
    SetKeySignatureDialogRunner(&CKeySignaturePropertiesDlg::Run);
    SetTimeSignatureDialogRunner(&CTimeSignaturePropertiesDlg::Run);
    SetTrillDialogRunner(&CTrillPropDlg::Run);
    SetMultiRestCountDialogRunner(&CPalCustomRestDlg::AskCount);
    // RunForSymbol is static, so its address is an ordinary function pointer; its signature must
    // stay the one the hook takes.
    SetStemPropertiesDialogRunner(&CStemPropDlg::RunForSymbol);
    SetValueDialogRunner(&CDynaChunkPropDlg::Run);
    SetExpressionDialogRunner(&CExpressionDlg::Run);
}

} // namespace tv
