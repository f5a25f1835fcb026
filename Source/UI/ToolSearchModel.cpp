/*
 * Builds the rows that the tool search completes from: a fixed table pairs keywords with command
 * ids, and the model turns each pair into one item. An item copies its command's prompt and tool
 * tip when it is made, but follows the command's action afterwards, so its enabled state keeps
 * changing with the program. Keywords stay in the source language in the table and are translated
 * when a model is constructed. Pictures take the opposite path: they come from the current theme
 * only when a view asks an item for its decoration, and are then kept for the item's life.
 */
#include "UI/ToolSearchModel.h"

#include "Mac/MacMFC/ActionManager.h"
#include "Mac/MacMFC/GDI/Bitmap.h"
#include "Resources/BitmapResourceTables.h"
#include "UI/Theme.h"

#include <QCoreApplication>
#include <QIcon>

namespace tv {
namespace {

// The palette pictures, in the square form of a standard palette button.
constexpr int TOOL_SEARCH_ICON_SET = 1;

// Collects the theme's pictures of a command into one QIcon with a normal and a disabled form. The
// result is a null icon when there is no theme or when neither state has a resource path, and
// data() passes that on as no decoration.
QIcon ToolSearchIcon(int nCommandId)
{
    QIcon icon;
    const CTheme* pTheme = GetCurrentTheme();
    if (pTheme == nullptr)
        return icon;
    // Adds one theme state to the icon under the given mode. The captures are references to
    // locals, so the lambda must not outlive this call.
    const auto addState = [&](int nState, QIcon::Mode mode) {
        // The lookup takes two steps: the theme gives a picture id for the command and state, and
        // the resource table gives the path of that id, which is what QIcon loads from.
        const int nIconId = pTheme->GetCommandIcon(nCommandId, nState, TOOL_SEARCH_ICON_SET, true);
        const QString strPath = LookUpBitmapResourcePath(nIconId, BITMAP_KIND_IMAGE).ToQString();
        // A state without a picture is left out. If only the disabled picture is absent, QIcon
        // derives a greyed one from the normal picture, so the row still looks disabled.
        if (strPath.isEmpty())
            return;
        // The default QSize gives no size hint. The same path goes in for Off and On, so a view
        // that draws a row as on shows the same picture.
        icon.addFile(strPath, QSize(), mode, QIcon::Off);
        icon.addFile(strPath, QSize(), mode, QIcon::On);
    };
    addState(THEME_STATE_NORMAL, QIcon::Normal);
    addState(THEME_STATE_DISABLED, QIcon::Disabled);
    return icon;
}

} // namespace

// Hands out a function-local static by reference: it is built once, on the first call, and lives
// until the program ends, so callers may keep the reference. Row n of a model comes from entry n,
// so the order here is also the order in which matches are listed.
const std::vector<tagToolSearchEntry>& GetToolSearchTable()
{
    // QT_TRANSLATE_NOOP yields the plain literal and only marks it for Qt's translation tools; the
    // model's constructor does the translating. The literal is therefore also the lookup key: a
    // changed wording no longer finds its entry in an existing translation and is then searched in
    // the source language. The context in each line must equal the one passed to translate(). A
    // command may be listed under several keywords: 16416 is both "palette accidental sharp" and
    // "palette note accidental sharp", and typing "note acc" reaches it only through the second.
    static const std::vector<tagToolSearchEntry> table = {
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette accidental sharp"), 16416},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette accidental sharp double"), 16417},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette accidental flat"), 16418},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette accidental flat double"), 16419},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette accidental natural"), 16420},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette accidental parethesis modifier"), 16421},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette articulation legato"), 16436},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette ex gruppetto"), 16548},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette articulation fermata"), 16439},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette articulation staccato"), 16434},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette articulation portato"), 16435},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette articulation accent"), 16437},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "articulation accent invert"), 16438},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette articulation trill"), 16440},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette articulation mordent"), 16441},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette articulation mordent invert"), 16442},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette articulation tremolo1"), 16443},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette articulation tremolo2"), 16444},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette articulation tremolo3"), 16445},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette articulation tremolo4"), 16446},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette articulation alttremolo1"), 16564},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette articulation alttremolo2"), 16565},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette articulation alttremolo3"), 16566},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette articulation alttremolo4"), 16567},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette articulation arpeggio"), 16556},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette articulation glissando"), 16557},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette barline simple"), 16456},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette barline double"), 16457},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette barline repeat left"), 16459},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette barline repeat right"), 16460},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette barline repeat double"), 16461},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette barline ending"), 16458},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette repeat alt open"), 16468},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette repeat alt close"), 16469},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette ex rep measure"), 16473},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette barline repeat da capo al segno"), 16465},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette barline repeat da capo al fine"), 16463},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette barline repeat ds al fine"), 16470},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette barline repeat da capo al coda"), 16462},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette barline repeat dal segno al coda"), 16464},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette barline repeat dc"), 16559},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette barline repeat ds"), 16560},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette barline repeat segno"), 16467},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette barline repeat fine"), 16466},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette ex rep coda"), 16471},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette rep to coda"), 16472},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette clef treble"), 16447},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette clef treble ottava alta"), 16452},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette clef treble ottava bassa"), 16453},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette clef bass"), 16448},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette clef bass ottava alta"), 16454},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette clef bass ottava bassa"), 16455},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette clef soprano"), 16578},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette clef mezzosoprano"), 16449},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette clef alto"), 16450},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette clef tenor"), 16451},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette dynamic harpins left"), 16504},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette dynamic harpins right"), 16505},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette dynamic cresc"), 16506},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette dynamic decresc"), 16507},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette dynamic ffff"), 16555},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette dynamic fff"), 16515},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette dynamic ff"), 16514},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette dynamic f"), 16513},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette dynamic mf"), 16512},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette dynamic fp"), 16558},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette dynamic mp"), 16511},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette dynamic p"), 16510},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette dynamic pp"), 16509},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette dynamic ppp"), 16508},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette dynamic pppp"), 16554},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette ex dyn sfp"), 16516},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette ex dyn sfz"), 16517},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette articulation expression"), 16563},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette ex pedal multi v"), 16534},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette ex pedal n"), 16535},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette ex pedal ped"), 16532},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette ex pedal aster"), 16533},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette ex bowing up"), 16549},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette ex bowing down"), 16550},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette signature key"), 16482},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette signature key sharp 1"), 16483},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette signature key sharp 2"), 16484},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette signature key sharp 3"), 16485},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette signature key sharp 4"), 16486},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette signature key sharp 5"), 16487},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette signature key sharp 6"), 16488},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette signature key sharp 7"), 16489},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette signature key flat 1"), 16490},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette signature key flat 2"), 16491},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette signature key flat 3"), 16492},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette signature key flat 4"), 16493},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette signature key flat 5"), 16494},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette signature key flat 6"), 16495},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette signature key flat 7"), 16496},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette note 2/1"), 16400},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette note 1/1"), 16401},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette note 1/2"), 16402},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette note 1/4"), 16403},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette note 1/8"), 16404},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette note 1/16"), 16405},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette note 1/32"), 16406},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette note 1/64"), 16407},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette note 1/128"), 16408},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette note cluster"), 16409},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette note tie"), 16414},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette note tie multi"), 16415},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette note dot"), 16432},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette note dot double"), 16433},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette note grace acciaccatura"), 16574},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette note grace appoggiatura"), 16575},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette note accidental sharp"), 16416},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette accidental sharp double"), 16417},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette note accidental flat"), 16418},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette accidental flat double"), 16419},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette note accidental natural"), 16420},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette note beam right"), 16410},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette note beam left"), 16412},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette note beam middle"), 16411},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette accidental parethesis modifier"), 16421},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette ex ottava alto"), 16546},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette ex ottava basso"), 16547},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette rest 2/1"), 16422},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette rest 1/1"), 16423},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette rest 1/2"), 16424},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette rest 1/4"), 16425},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette rest 1/8"), 16426},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette rest 1/16"), 16427},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette rest 1/32"), 16428},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette rest 1/64"), 16429},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette rest 1/128"), 16430},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette rest r/n"), 16431},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "ex tempo mark"), 16528},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette tempo lento"), 16518},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette tempo largo"), 16519},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette tempo adagio"), 16520},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette tempo andante"), 16521},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette tempo allegro"), 16522},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette tempo allegretto"), 16523},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette tempo presto"), 16524},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette tempo prestissimo"), 16525},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette tempo atempo"), 16562},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette ex tempo accel"), 16527},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette ex tempo decel"), 16552},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette ex tempo rit"), 16526},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette ex text"), 16529},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette ex lyric"), 16530},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "ex guitar chord"), 16531},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette rehearsal text"), 16577},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette ex breath"), 16551},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette time signature c"), 16474},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette time signature c/x"), 16475},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette time signature 2/2"), 16476},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette time signature 2/4"), 16477},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette time signature 3/4"), 16478},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette time signature 4/4"), 16479},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette time signature 3/8"), 16480},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette time signature 6/8"), 16481},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette time signature custom"), 16497},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette rhytmic group duplet 2/3"), 16498},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette rhytmic group triplet 3/2"), 16499},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette rhytmic group quartuplet 4/3"), 16500},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette rhytmic group quintuplet 5/4"), 16501},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette rhytmic group sextuplet 6/4"), 16502},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette rhytmic group septuplet 7/4"), 16561},
    {QT_TRANSLATE_NOOP("CToolSearchModel", "palette rhytmic group custom n/m"), 16503},
    };
    return table;
}

// Fills the item with what stays fixed for its life. The visible text and the searched text
// differ: the list shows the prompt, while CToolSearchWidget matches the typed letters against the
// keyword in Qt::UserRole. Prompt and tool tip are read once here, so an existing item does not
// pick up command strings that change later.
CToolSearchItem::CToolSearchItem(const QString& strKeyword, int nCommandId)
    : QStandardItem(GetCommandStrings(nCommandId).strPrompt.ToQString()), m_nCommandId(nCommandId)
{
    setToolTip(GetCommandStrings(nCommandId).strToolTip.ToQString());
    setData(strKeyword, Qt::UserRole);
    // CToolSearchWidget reads the id back from this role and ignores a row whose value is not a
    // number, so it must stay a plain int.
    setData(nCommandId, TOOL_SEARCH_COMMAND_ROLE);
    // Items are editable by default, and a view could then open an editor over the name.
    setEditable(false);
    TVQtAction* pAction = TVQtActionManager::Instance()->FindAction(nCommandId);
    // Without an action the row stays enabled, which is QStandardItem's default, and
    // m_actionChanged stays an empty connection. The search box looks the action up again when the
    // row is chosen, so an action registered after this point can still run, but its state is not
    // followed here.
    if (pAction == nullptr)
        return;
    // The signal below reports later changes only, so the present state has to be taken once
    // directly.
    setEnabled(pAction->isEnabled());
    // QAction::changed also fires for a new text or icon, so the lambda reads the state afresh
    // instead of toggling it. The context object is the action because an item is no QObject: Qt
    // drops the connection when the action dies, but not when the item does, and the destructor
    // has to see to that.
    m_actionChanged = QObject::connect(pAction, &QAction::changed, pAction,
                                       [this, pAction] { setEnabled(pAction->isEnabled()); });
}

// Cuts the link to the action, which may outlive the item: the lambda holds a raw this, and the
// action's next change would call setEnabled on a deleted item. Disconnecting does nothing when
// the item had no action or the action is already gone.
CToolSearchItem::~CToolSearchItem()
{
    QObject::disconnect(m_actionChanged);
}

// Serves the decoration from the item's own cache and everything else from the base class. A
// picture stored from outside with setIcon would therefore not be seen. Keyword matching asks for
// Qt::UserRole, so filtering the whole table loads no pictures; that happens only for rows whose
// decoration a view requests.
QVariant CToolSearchItem::data(int nRole) const
{
    if (nRole != Qt::DecorationRole)
        return QStandardItem::data(nRole);
    // The flag, not m_icon.isNull(), says that the picture was read, because a null icon is a
    // valid answer: a command without pictures would otherwise be looked up again at every paint.
    // Nothing clears the flag, so a row keeps the pictures, or the lack of them, that it found at
    // the first request; other pictures need a new model. Flag and icon are mutable because data()
    // is const.
    if (!m_bIconRead) {
        m_icon = ToolSearchIcon(m_nCommandId);
        m_bIconRead = true;
    }
    // An invalid QVariant tells the view that there is no decoration, whereas a null QIcon wrapped
    // in a QVariant is still a valid value and could be taken for a picture.
    return m_icon.isNull() ? QVariant() : QVariant(m_icon);
}

// Makes the whole list at once, with the keywords in the language installed at that moment.
// Translators have to be installed before, since existing rows are not translated again when the
// language changes.
CToolSearchModel::CToolSearchModel(QObject* pParent) : QStandardItemModel(pParent)
{
    // appendRow takes ownership of the items, so destroying the model runs their destructors and
    // with them the disconnects. Nothing is merged: the two keywords of 16416 give two rows with
    // the same prompt and pictures, and typing "sharp" in the source language lists both.
    for (const tagToolSearchEntry& entry : GetToolSearchTable())
        appendRow(new CToolSearchItem(QCoreApplication::translate("CToolSearchModel", entry.pszKeyword),
                                      entry.nCommandId));
}

} // namespace tv
