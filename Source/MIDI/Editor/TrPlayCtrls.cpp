/*
 * Builds and runs one row of the MIDI console, which shows one instrument of one track and passes
 * the user's actions on to OnControl. The constructor makes the widgets and binds a window object
 * to each; Init then places them in the grid, fills them, shows the instrument's values and
 * connects the signals, in that order. Live strips are chained in a global list, which the static
 * refresh functions walk to bring strips with a matching instrument up to date. Signals are
 * blocked while values are written, so a refresh does not come back as an edit.
 */
#include "MIDI/Editor/TrPlayCtrls.h"

#include "Mac/MacMFC/Controls/QtScrollBar.h"
#include "Mac/MacMFC/Controls/StyledComboBox.h"
#include "Mac/MacMFC/LambdaEventFilter.h"
#include "MIDI/Editor/MidiConsoleChannelsWidget.h"
#include "MIDI/Editor/TrPlDlg.h"
#include "MIDI/Midi.h"
#include "MIDI/MidiInstrument.h"
#include "MIDI/MidiOutPort.h"
#include "MIDI/MidiPart.h"
#include "MIDI/MidiPortTable.h"
#include "MIDI/MidiTrack.h"
#include "Resources/MidiNames.h"
#include "Score/InstrumentTemplateSet.h"
#include "Score/Part.h"
#include "Score/Score.h"
#include "Score/Staff.h"
#include "Score/SystemManager.h"
#include "UI/Theme.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

#include <algorithm>

namespace tv {

namespace {

// The naming scheme of the General MIDI drum names.
constexpr int STRIP_GM_DRUM_SCHEME = 8;
// Names are listed for numbers 0 to 127, so a row in the instrument list is the program number
// itself.
constexpr int STRIP_NAME_COUNT = 128;
constexpr int STRIP_CHANNEL_COUNT = 16;
constexpr int STRIP_FADER_MAXIMUM = 127;
constexpr int STRIP_BOX_MINIMUM_WIDTH = 35;

CTrPlayCtrls* g_pFirstStrip = nullptr;   // the strip list's head; GUI thread only

TVQtStyledComboBox* StripComboBox(QWidget* pParent, const char* lpszName, bool bFramed, int nMinimumWidth)
{
    auto* pBox = new TVQtStyledComboBox(pParent);
    pBox->setObjectName(lpszName);
    // The width is taken from the contents when the box is first shown, which is why Init fills
    // the lists before it calls show.
    pBox->setSizeAdjustPolicy(QComboBox::AdjustToContentsOnFirstShow);
    pBox->setFrame(bFramed);
    // A minimum width of 0 leaves the width to Qt.
    if (nMinimumWidth > 0)
        pBox->setMinimumWidth(nMinimumWidth);
    pBox->SetDrawArrow(false);
    return pBox;
}

// A fader with its value beside it.
QWidget* StripFader(QWidget* pParent, const char* lpszName, const char* lpszLayout, TVQtScrollBar*& pSlider,
                    const char* lpszSlider, QLabel*& pValue, const char* lpszValue, const char* lpszText,
                    int nValueWidth)
{
    // The slider and the label are children of this container, and the container is what enters
    // the grid. The two are handed back through the reference parameters so that the strip can
    // bind them as fields of their own.
    auto* pWidget = new QWidget(pParent);
    pWidget->setObjectName(lpszName);
    pWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* pLayout = new QHBoxLayout(pWidget);
    pLayout->setObjectName(lpszLayout);
    pLayout->setContentsMargins(0, 0, 0, 0);
    pSlider = new TVQtScrollBar(Qt::Horizontal, pWidget);
    pSlider->setObjectName(lpszSlider);
    pSlider->setMinimumSize(80, 0);
    pSlider->setMaximumSize(130, 16);
    pLayout->addWidget(pSlider);
    pValue = new QLabel(QString::fromLatin1(lpszText), pWidget);
    pValue->setObjectName(lpszValue);
    pValue->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    // A minimum width keeps the fader beside it from shifting as the number gains or loses a
    // digit.
    pValue->setMinimumWidth(nValueWidth);
    pLayout->addWidget(pValue);
    return pWidget;
}

// A window object forgets a widget that was deleted before it.
void StripForgetDeletedWidget(CWnd& wnd, const QPointer<QWidget>& pWidget)
{
    // The QPointer turns null when Qt deletes the widget. The window object's three pointers must
    // then be cleared, or its own clean-up would work on freed memory.
    if (!pWidget.isNull())
        return;
    wnd.m_hWnd = nullptr;
    wnd.m_pOwnWidget = nullptr;
    wnd.m_pOuterWidget = nullptr;
}

} // namespace

// The strip's widgets; they sit in the channels widget's grid once placed.
struct tagTrackStripForm {
    QLabel* labelTrack = nullptr;
    QPushButton* btnVoice = nullptr;
    // Bound to m_partNameStore: it holds the track's name but is hidden by the constructor and is
    // not placed in the grid.
    QLabel* labelPartName = nullptr;
    // With a score this box is the visible name field; without one lineEditPartName takes the same
    // column.
    TVQtStyledComboBox* cbPartName = nullptr;
    QLineEdit* lineEditPartName = nullptr;
    TVQtStyledComboBox* cbChan = nullptr;
    TVQtStyledComboBox* cbPort = nullptr;
    QCheckBox* checkBoxLock = nullptr;
    TVQtStyledComboBox* cbInstrument = nullptr;
    QCheckBox* checkBoxMute = nullptr;
    QCheckBox* checkBoxSolo = nullptr;
    // The containers of the two faders are placed and shown but are not in Fields, which lists the
    // slider and the label inside them.
    QWidget* widgetVolume = nullptr;
    TVQtScrollBar* sliderVolume = nullptr;
    QLabel* labelVolume = nullptr;
    QWidget* widgetPanorama = nullptr;
    TVQtScrollBar* sliderPan = nullptr;
    QLabel* labelPan = nullptr;
    TVQtStyledComboBox* cbTransp = nullptr;

    // Everything is created as a child of the given widget, so Qt owns it and this struct holds
    // plain pointers. The volume and pan texts are placeholders until Init refreshes the strip.
    void setupUi(QWidget* pParent)
    {
        labelTrack = new QLabel(QStringLiteral("1"), pParent);
        labelTrack->setObjectName("labelTrack");
        labelTrack->setStyleSheet("background: transparent;");
        btnVoice = new QPushButton(QStringLiteral("..."), pParent);
        btnVoice->setObjectName("btnVoice");
        btnVoice->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        labelPartName = new QLabel(pParent);
        labelPartName->setObjectName("labelPartName");
        cbPartName = StripComboBox(pParent, "cbPartName", false, 0);
        cbPartName->SetDrawArrow(true);
        cbPartName->setEditable(true);
        cbPartName->addItem(QStringLiteral("1"));
        lineEditPartName = new QLineEdit(pParent);
        lineEditPartName->setObjectName("lineEditPartName");
        cbChan = StripComboBox(pParent, "cbChan", false, STRIP_BOX_MINIMUM_WIDTH);
        cbPort = StripComboBox(pParent, "cbPort", false, STRIP_BOX_MINIMUM_WIDTH);
        checkBoxLock = new QCheckBox(pParent);
        checkBoxLock->setObjectName("checkBoxLock");
        cbInstrument = StripComboBox(pParent, "cbInstrument", true, 0);
        checkBoxMute = new QCheckBox(pParent);
        checkBoxMute->setObjectName("checkBoxMute");
        checkBoxSolo = new QCheckBox(pParent);
        checkBoxSolo->setObjectName("checkBoxSolo");
        widgetVolume = StripFader(pParent, "widgetVolume", "horizontalLayout_2", sliderVolume, "sliderVolume",
                                  labelVolume, "labelVolume", "100", 26);
        widgetPanorama = StripFader(pParent, "widgetPanorama", "horizontalLayout_3", sliderPan, "sliderPan", labelPan,
                                    "labelPan", "-63", 22);
        cbTransp = StripComboBox(pParent, "cbTransp", true, STRIP_BOX_MINIMUM_WIDTH);
    }

    // The order is a contract: entry k here is bound to entry k of GetFieldWindow, gets the id
    // IDC_STRIP_FIRST + k and is refreshed as field kind k. Moving one entry alone would bind a
    // window object to the wrong widget; for example the name edit comes before the name box in
    // both lists.
    std::array<QWidget*, CTrPlayCtrls::FIELD_COUNT> Fields() const
    {
        return {labelTrack, btnVoice,     labelPartName, lineEditPartName, cbPartName, cbChan,
                cbPort,     checkBoxLock, cbInstrument,  checkBoxMute,     checkBoxSolo, sliderVolume,
                labelVolume, sliderPan,   labelPan,      cbTransp};
    }
};

CTrPlayCtrls::CTrPlayCtrls(int nRow, TVQtMidiConsoleChannelsWidget* pChannels)
    : m_pChannels(pChannels)
    , m_nRow(nRow)
    , m_pForm(std::make_unique<tagTrackStripForm>())
{
    m_pForm->setupUi(pChannels);
    // The strip goes in at the head, so the list runs from the newest strip to the oldest. The old
    // head needs its back link set before the head moves on.
    m_pNext = g_pFirstStrip;
    if (g_pFirstStrip != nullptr)
        g_pFirstStrip->m_pPrev = this;
    g_pFirstStrip = this;

    MakeEditTransparent(m_pForm->cbPartName);
    const auto fields = m_pForm->Fields();
    for (int k = 0; k < FIELD_COUNT; ++k) {
        // Kept as a QPointer, so the strip can tell later whether Qt has already deleted the
        // widget.
        m_fieldWidgets[static_cast<size_t>(k)] = fields[static_cast<size_t>(k)];
        RegisterDialogItem(fields[static_cast<size_t>(k)], IDC_STRIP_FIRST + k);
    }
    // The lock box only shows the flag: no click or key reaches it.
    auto* pLockFilter = new LambdaEventFilter(m_pForm->checkBoxLock);
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                                    QEvent::MouseButtonDblClick, QEvent::KeyPress, QEvent::KeyRelease})
        pLockFilter->AddHandler(type, [](QObject*, QEvent*) { return true; });
    m_pForm->checkBoxLock->installEventFilter(pLockFilter);
    // Has to follow the loop above, because it attaches the widgets stored there.
    BindWindows();
    m_pForm->labelPartName->hide();
}

CTrPlayCtrls::~CTrPlayCtrls()
{
    // The grid's widgets outlive the strip.
    for (const QMetaObject::Connection& connection : m_connections)
        QObject::disconnect(connection);
    // A strip without a predecessor is the head, so the head itself moves on to the next strip;
    // otherwise the neighbours are joined to each other.
    if (m_pPrev != nullptr)
        m_pPrev->m_pNext = m_pNext;
    else
        g_pFirstStrip = m_pNext;
    if (m_pNext != nullptr)
        m_pNext->m_pPrev = m_pPrev;
    // The grid deletes what it holds; the widgets that never entered it (the
    // stored name, the unused name widget, the lock box without a score)
    // would stay behind in the channels widget on every rebuild.
    for (const QPointer<QWidget>& pWidget : m_fieldWidgets) {
        // A null pointer means the widget is already gone. Another parent means something else
        // holds it, as with the fader parts in their containers, so it is left alone.
        if (!pWidget.isNull() && pWidget->parentWidget() == m_pChannels)
            delete pWidget.data();
    }
    // Runs after the deletions, since the pointers of the widgets deleted just above turn null
    // only then.
    for (int k = 0; k < FIELD_COUNT; ++k)
        StripForgetDeletedWidget(*GetFieldWindow(k), m_fieldWidgets[static_cast<size_t>(k)]);
}

void CTrPlayCtrls::BindWindows()
{
    for (int k = 0; k < FIELD_COUNT; ++k)
        GetFieldWindow(k)->Attach(m_fieldWidgets[static_cast<size_t>(k)]);
}

// The index is not checked here: it must lie in 0 to FIELD_COUNT - 1. The addresses are of
// members, so they stay good as long as the strip lives.
CWnd* CTrPlayCtrls::GetFieldWindow(int nKind)
{
    const std::array<CWnd*, FIELD_COUNT> windows = {
        &m_trackNumber, &m_voice, &m_partNameStore, &m_partNameEdit, &m_partNameBox, &m_channel,
        &m_port,        &m_lock,  &m_instrumentBox, &m_mute,         &m_solo,        &m_volumeBar,
        &m_volumeText,  &m_panBar, &m_panText,      &m_transposition};
    return windows[static_cast<size_t>(nKind)];
}

QWidget* CTrPlayCtrls::GetFieldWidget(int nKind) const
{
    // Gives null for a kind out of range and also for a widget that has been deleted.
    return nKind >= 0 && nKind < FIELD_COUNT ? m_fieldWidgets[static_cast<size_t>(nKind)].data() : nullptr;
}

// Null until Init has set a track, and for a MIDI document without a score. That answer decides
// whether the strip shows the name box and the lock or just the plain name edit.
CScore* CTrPlayCtrls::GetScore() const
{
    const CMidi* pMidi = m_pTrack != nullptr ? m_pTrack->GetMidi() : nullptr;
    return pMidi != nullptr ? pMidi->GetScore() : nullptr;
}

// The vector is a snapshot in list order, newest strip first. The pointers are borrowed: one of
// them dangles as soon as its strip is deleted.
std::vector<CTrPlayCtrls*> CTrPlayCtrls::GetStripList()
{
    std::vector<CTrPlayCtrls*> strips;
    for (CTrPlayCtrls* pStrip = g_pFirstStrip; pStrip != nullptr; pStrip = pStrip->m_pNext)
        strips.push_back(pStrip);
    return strips;
}

// Goes by channel rather than by track: if two tracks play through the same channel, a change made
// on one strip shows on both. The list is global, so strips of other containers are reached too.
BOOL CTrPlayCtrls::RefreshInstrumentStrips(CMidiInstrument* pInstrument, int nFirst, int nLast)
{
    for (CTrPlayCtrls* pStrip = g_pFirstStrip; pStrip != nullptr; pStrip = pStrip->m_pNext) {
        // A strip that has not been through Init has no instrument and is passed over.
        if (pStrip->m_pInstrument != nullptr && pStrip->m_pInstrument->IsSameChannel(pInstrument))
            pStrip->Refresh(nFirst, nLast);
    }
    return TRUE;
}

// As RefreshInstrumentStrips, but narrowed to the strips of one track, for values that belong to
// the track and the channel together.
BOOL CTrPlayCtrls::RefreshTrackStrips(CMidiTrack* pTrack, CMidiInstrument* pInstrument, int nFirst, int nLast)
{
    for (CTrPlayCtrls* pStrip = g_pFirstStrip; pStrip != nullptr; pStrip = pStrip->m_pNext) {
        if (pStrip->m_pTrack == pTrack && pStrip->m_pInstrument != nullptr
            && pStrip->m_pInstrument->IsSameChannel(pInstrument))
            pStrip->Refresh(nFirst, nLast);
    }
    return TRUE;
}

// Track and instrument must not be null, since SetUpField uses both without a test. Meant to run
// once per strip: a second run would add the list entries again and overwrite the stored
// connections while the first ones were still live.
BOOL CTrPlayCtrls::Init(CMidiTrack* pTrack, CMidiInstrument* pInstrument, CTrPlDlg* pContainer)
{
    // Set before anything else, because GetScore reads the track and PlaceInGrid already depends
    // on its answer.
    m_pTrack = pTrack;
    m_pInstrument = pInstrument;
    m_pContainer = pContainer;
    PlaceInGrid();
    {
        // The blockers live to the end of this inner scope. Filling an empty combo box changes its
        // current text, which would otherwise be signalled.
        std::vector<std::unique_ptr<QSignalBlocker>> blockers;
        for (const QPointer<QWidget>& pWidget : m_fieldWidgets)
            blockers.push_back(std::make_unique<QSignalBlocker>(pWidget.data()));
        for (int k = 0; k < FIELD_COUNT; ++k)
            SetUpField(k);
    }
    // SetUpField leaves some fields without a value, such as the channel, the port and the number
    // texts; this pass over every kind supplies them.
    Refresh(0, FIELD_COUNT - 1);
    // Connected after all the filling, so that nothing written above reaches OnControl.
    ConnectSignals();
    const bool bScore = GetScore() != nullptr;
    // Qt keeps a child added to an already visible parent hidden until it is shown. The faders are
    // shown through their containers, whose children appear with them.
    for (QWidget* pWidget : {static_cast<QWidget*>(m_pForm->labelTrack), static_cast<QWidget*>(m_pForm->btnVoice),
                             bScore ? static_cast<QWidget*>(m_pForm->cbPartName)
                                    : static_cast<QWidget*>(m_pForm->lineEditPartName),
                             static_cast<QWidget*>(m_pForm->cbChan), static_cast<QWidget*>(m_pForm->cbPort),
                             static_cast<QWidget*>(m_pForm->cbInstrument), static_cast<QWidget*>(m_pForm->checkBoxMute),
                             static_cast<QWidget*>(m_pForm->checkBoxSolo), m_pForm->widgetVolume,
                             m_pForm->widgetPanorama, static_cast<QWidget*>(m_pForm->cbTransp)})
        pWidget->show();
    if (bScore)
        m_pForm->checkBoxLock->show();
    return TRUE;
}

// The row is inserted before its cells are added. Without a score the lock column gets no cell
// from this strip.
void CTrPlayCtrls::PlaceInGrid()
{
    const bool bScore = GetScore() != nullptr;
    TVQtMidiConsoleChannelsWidget& channels = *m_pChannels;
    channels.InsertRow(m_nRow);
    const tagTrackStripForm& form = *m_pForm;
    channels.AddCell(form.labelTrack, m_nRow, 0, Qt::AlignHCenter);
    channels.AddCell(form.btnVoice, m_nRow, 1, Qt::AlignHCenter);
    // Both name widgets are meant for column 2. The one not used is hidden and stays a direct
    // child of the channels widget, which is how the destructor finds and deletes it.
    QWidget* pPartName = bScore ? static_cast<QWidget*>(form.cbPartName) : form.lineEditPartName;
    QWidget* pOtherName = bScore ? static_cast<QWidget*>(form.lineEditPartName) : form.cbPartName;
    channels.AddCell(pPartName, m_nRow, 2, Qt::AlignHCenter);
    pOtherName->hide();
    channels.AddCell(form.cbChan, m_nRow, 3, Qt::AlignHCenter);
    channels.AddCell(form.cbPort, m_nRow, 4, Qt::AlignHCenter);
    if (bScore)
        channels.AddCell(form.checkBoxLock, m_nRow, TVQtMidiConsoleChannelsWidget::COLUMN_LOCK, Qt::AlignHCenter);
    channels.AddCell(form.cbInstrument, m_nRow, 6, Qt::AlignHCenter);
    channels.AddCell(form.checkBoxMute, m_nRow, 7, Qt::AlignHCenter);
    channels.AddCell(form.checkBoxSolo, m_nRow, 8, Qt::AlignHCenter);
    channels.AddCell(form.widgetVolume, m_nRow, 9, Qt::AlignLeft);
    channels.AddCell(form.widgetPanorama, m_nRow, 10, Qt::AlignLeft);
    channels.AddCell(form.cbTransp, m_nRow, 11, Qt::AlignHCenter);
}

void CTrPlayCtrls::SetFieldFont(CWnd& wnd)
{
    // Without a container, or with one that has no font, the window keeps the font it has.
    if (CFont* pFont = m_pContainer != nullptr ? m_pContainer->GetFont() : nullptr)
        wnd.SetFont(pFont);
}

// Called with TRUE for solo and FALSE for mute and lock: a greyed solo box looks like a normal
// one, while the other two take the disabled image. Without a theme no images are set.
void CTrPlayCtrls::SetCheckImages(CMCCheckBox& box, BOOL bGreyIsUp)
{
    const CTheme* pTheme = GetCurrentTheme();
    if (pTheme == nullptr)
        return;
    const auto icon = [&](int nState) { return pTheme->GetCommandIcon(ID_CONSOLE_OPTION_IMAGES, nState, 0, false); };
    box.SetUpDownImages(icon(THEME_STATE_NORMAL), icon(THEME_STATE_PRESSED), 0, 0, 0, 0);
    box.SetOverImages(icon(THEME_STATE_HOVER), 0, 0);
    box.SetGreyImages(bGreyIsUp ? icon(THEME_STATE_NORMAL) : icon(THEME_STATE_DISABLED), 0, 0);
}

void CTrPlayCtrls::AttachFader(CScrollBar& bar, CLScroll& fader, int nValue)
{
    fader.Attach(&bar);
    if (const CTheme* pTheme = GetCurrentTheme()) {
        const auto image = [&](int nPart) { return pTheme->GetSliderImage(ID_CONSOLE_FADER_IMAGES, nPart); };
        // Groove, handle up, down, over and grey.
        fader.SetImages(image(0), image(2), image(4), image(3), image(5));
    }
    // The range goes in before the position. A Qt slider starts with a range of 0 to 99 and holds
    // values inside it, so a volume of 100 set first would end up as 99.
    fader.SetRange(0, STRIP_FADER_MAXIMUM);
    fader.SetPos(nValue);
}

// Does the work needed once per strip: fonts, images, list contents and starting values.
// RefreshField later writes just the values, so a list entry added here is not added twice, except
// for the part names, which are emptied and refilled each time.
void CTrPlayCtrls::SetUpField(int nKind)
{
    const bool bScore = GetScore() != nullptr;
    CString strText;
    switch (nKind) {
    case fieldTrack:
    case fieldVolumeText:
    case fieldPanText:
        SetFieldFont(*GetFieldWindow(nKind));
        break;
    case fieldVoice:
        SetFieldFont(m_voice);
        m_voice.SetChannelAndColor(0, 0);
        break;
    case fieldPartNameStore:
        SetFieldFont(m_partNameStore);
        m_partNameStore.SetWindowText(m_pTrack->GetName());
        break;
    case fieldPartNameEdit:
        if (!bScore) {
            SetFieldFont(m_partNameEdit);
            m_partNameEdit.SetWindowText(m_pTrack->GetName());
        }
        break;
    case fieldPartNameBox:
        if (bScore) {
            SetFieldFont(m_partNameBox);
            FillPartNameList();
            // A name that is not in the list gives -1, which leaves no row selected.
            m_partNameBox.SetCurSel(m_partNameBox.FindStringExact(-1, m_pTrack->GetName()));
        }
        break;
    case fieldChannel:
        SetFieldFont(m_channel);
        // The text counts from 1 but the row from 0, so a zero-based channel can be used as the
        // row directly: channel 9 selects row 9, which reads 10.
        for (int c = 1; c <= STRIP_CHANNEL_COUNT; ++c) {
            strText.Format("%2d", c);
            m_channel.AddString(strText);
        }
        break;
    case fieldPort: {
        const CMidiPortTable& table = CMidiPortTable::GetInstance();
        for (int nSlot = 0; nSlot < table.GetPortCount(); ++nSlot) {
            const CMidiOutPort* pPort = table.GetPort(nSlot);
            // Empty slots and slots with device -1 get no row, so row and slot number can differ.
            // The slot therefore goes into the item data, where RefreshPortList reads it.
            if (pPort == nullptr || pPort->GetDevice() == -1)
                continue;
            // Slot 1 becomes character 65, the letter A, and slot 2 becomes B.
            strText.Format("%c", static_cast<char>(nSlot + 64));
            const int nItem = m_port.AddString(strText);
            m_port.SetItemData(nItem, static_cast<DWORD_PTR>(nSlot));
            // A slot that is switched off keeps its row, merely disabled, so that it can be
            // enabled later without rebuilding the list.
            m_port.EnableItem(nItem, table.IsSlotEnabled(nSlot));
        }
        SetFieldFont(m_port);
        break;
    }
    case fieldLock:
        if (bScore) {
            SetCheckImages(m_lock, FALSE);
            SetFieldFont(m_lock);
            m_lock.SetCheck(m_pInstrument->IsChannelFixed() ? 1 : 0);
        } else {
            m_pForm->checkBoxLock->hide();
        }
        break;
    case fieldInstrument:
        FillInstrumentList();
        // The names were added from 0 upwards, so the program number is the row.
        m_instrumentBox.SetCurSel(m_pInstrument->GetCurrentProgram());
        break;
    case fieldMute:
        SetCheckImages(m_mute, FALSE);
        SetFieldFont(m_mute);
        m_mute.SetCheck(m_pInstrument->IsMuted() ? 1 : 0);
        break;
    case fieldSolo:
        SetCheckImages(m_solo, TRUE);
        SetFieldFont(m_solo);
        m_solo.SetCheck(m_pInstrument->IsSolo() ? 1 : 0);
        break;
    case fieldVolume:
        AttachFader(m_volumeBar, m_volume, m_pInstrument->GetVolume());
        break;
    case fieldPan:
        AttachFader(m_panBar, m_pan, m_pInstrument->GetPan());
        break;
    case fieldTransposition: {
        SetFieldFont(m_transposition);
        // Runs downwards, so the highest transposition is at the top and value n sits in row
        // TRANSPOSE_LIMIT - n: 0 is in row TRANSPOSE_LIMIT and +2 two rows above it.
        for (int n = TRANSPOSE_LIMIT; n >= -TRANSPOSE_LIMIT; --n) {
            strText.Format("%d", n);
            const int nItem = m_transposition.AddString(strText);
            m_transposition.SetItemData(nItem, static_cast<DWORD_PTR>(n));
        }
        const int nTranspose = m_pInstrument->GetTranspose();
        const bool bListed = nTranspose >= -TRANSPOSE_LIMIT && nTranspose <= TRANSPOSE_LIMIT;
        // A transposition outside the list shows the row of 0; the instrument's own value is not
        // changed.
        m_transposition.SetCurSel(bListed ? TRANSPOSE_LIMIT - nTranspose : TRANSPOSE_LIMIT);
        break;
    }
    default:
        break;
    }
}

// Updates the fields from nFirst to nLast, both included. The range is cut to the kinds that
// exist, so -5 to 1000 refreshes everything, and a first above the last refreshes nothing.
BOOL CTrPlayCtrls::Refresh(int nFirst, int nLast)
{
    std::vector<std::unique_ptr<QSignalBlocker>> blockers;
    // All fields are blocked, even for a short range. Each blocker restores the state it found, so
    // a refresh inside an outer block does not release that block early.
    for (const QPointer<QWidget>& pWidget : m_fieldWidgets)
        blockers.push_back(std::make_unique<QSignalBlocker>(pWidget.data()));
    for (int k = std::max(nFirst, 0); k <= std::min(nLast, FIELD_COUNT - 1); ++k)
        RefreshField(k);
    return TRUE;
}

void CTrPlayCtrls::RefreshField(int nKind)
{
    // Before Init there is nothing to show, so a refresh does nothing.
    if (m_pTrack == nullptr || m_pInstrument == nullptr)
        return;
    const bool bScore = GetScore() != nullptr;
    CString strText;
    switch (nKind) {
    case fieldTrack: {
        const CMidiPart* pPart = m_pTrack->GetPart();
        const CMidi* pMidi = pPart != nullptr ? pPart->GetMidi() : nullptr;
        if (pMidi == nullptr)
            break;
        // With up to two parts the track index stands alone. With three, track 3 of the second
        // part reads 2:3, the part being counted from 1.
        if (pMidi->GetPartCount() <= 2)
            strText.Format("%d", m_pTrack->GetIndex());
        else
            strText.Format("%d:%d", pMidi->IndexOfPart(pPart) + 1, m_pTrack->GetIndex());
        m_trackNumber.SetWindowText(strText);
        break;
    }
    case fieldVoice:
        m_voice.SetColor(m_pInstrument->GetColor());
        m_voice.SetChannel(m_pInstrument->GetVoiceOrChannel());
        break;
    case fieldPartNameStore:
        m_partNameStore.SetWindowText(m_pTrack->GetName());
        break;
    case fieldPartNameEdit:
        if (!bScore)
            m_partNameEdit.SetWindowText(m_pTrack->GetName());
        break;
    case fieldPartNameBox:
        if (bScore) {
            // The list is built anew on each refresh, so staff names changed in the meantime
            // appear; filling it drops the selection, which is then looked up by the track's name.
            FillPartNameList();
            m_partNameBox.SetCurSel(m_partNameBox.FindStringExact(-1, m_pTrack->GetName()));
        }
        break;
    case fieldChannel:
        m_channel.SetCurSel(m_pInstrument->GetChannel());
        break;
    case fieldPort:
        RefreshPortList();
        break;
    case fieldLock:
        // Also runs without a score, where it sets a box that stays hidden.
        m_lock.SetCheck(m_pInstrument->IsChannelFixed() ? 1 : 0);
        break;
    case fieldInstrument:
        m_instrumentBox.SetCurSel(m_pInstrument->GetCurrentProgram());
        break;
    case fieldMute:
        m_mute.SetCheck(m_pInstrument->IsMuted() ? 1 : 0);
        break;
    case fieldSolo:
        m_solo.SetCheck(m_pInstrument->IsSolo() ? 1 : 0);
        break;
    case fieldVolume:
        // The fader and its number are separate kinds: a range that covers this one alone leaves
        // the old number on screen. The same holds for pan.
        m_volume.SetPos(m_pInstrument->GetVolume());
        break;
    case fieldVolumeText:
        strText.Format("%d", m_pInstrument->GetVolume());
        m_volumeText.SetWindowText(strText);
        break;
    case fieldPan:
        m_pan.SetPos(m_pInstrument->GetPan());
        break;
    case fieldPanText:
        // The fader works on the stored value, while the text counts from the centre: a pan equal
        // to PAN_CENTRE reads 0 and one step below it reads -1.
        strText.Format("%d", m_pInstrument->GetPan() - PAN_CENTRE);
        m_panText.SetWindowText(strText);
        break;
    case fieldTransposition: {
        // The item data is unsigned, so -3 was stored as a very large number; cutting both sides
        // to a signed char makes it -3 again and the comparison works. If no row matches, the
        // selection stays as it was.
        const auto nTranspose = static_cast<signed char>(m_pInstrument->GetTranspose());
        for (int i = 0; i < m_transposition.GetCount(); ++i) {
            if (static_cast<signed char>(m_transposition.GetItemData(i)) == nTranspose) {
                m_transposition.SetCurSel(i);
                break;
            }
        }
        break;
    }
    default:
        break;
    }
}

// One pass both updates which ports are usable and selects the instrument's row. If slot 1 is on,
// slot 2 is off and the instrument is on slot 2, row 1 matches but row 0 gets selected. With no
// usable port before it, the instrument's own row is selected although it is disabled. A port
// without a row leaves the selection alone.
void CTrPlayCtrls::RefreshPortList()
{
    const CMidiPortTable& table = CMidiPortTable::GetInstance();
    int nFirstEnabled = -1;
    for (int i = 0; i < m_port.GetCount(); ++i) {
        const int nSlot = static_cast<int>(m_port.GetItemData(i));
        // The table is asked again for the port itself, since the rows date from when the strip
        // was set up.
        const BOOL bEnabled = table.GetPort(nSlot) != nullptr && table.IsSlotEnabled(nSlot);
        m_port.EnableItem(i, bEnabled);
        if (nSlot == m_pInstrument->GetPort()) {
            // An instrument on a port that is off shows the first usable
            // port before it; the instrument itself stays where it is.
            m_port.SetCurSel(bEnabled || nFirstEnabled < 0 ? i : nFirstEnabled);
        }
        if (bEnabled && nFirstEnabled < 0)
            nFirstEnabled = i;
    }
}

// Percussion instruments list drum names in a fixed scheme, the others list instrument names in
// the scheme of the set that owns them, or scheme 0 without an owner. The selection is remembered
// as a row and put back, which works because the row is the program number under either naming.
void CTrPlayCtrls::FillInstrumentList()
{
    if (m_pInstrument == nullptr)
        return;
    const int nSelected = m_instrumentBox.GetCurSel();
    m_instrumentBox.ResetContent();
    const CMidiInstrumentSet* pSet = m_pInstrument->GetOwner();
    const int nScheme = pSet != nullptr ? pSet->GetProgramNaming() : 0;
    const BOOL bPercussion = m_pInstrument->IsPercussion();
    for (int n = 0; n < STRIP_NAME_COUNT; ++n)
        m_instrumentBox.AddString(bPercussion ? GetDrumName(n, STRIP_GM_DRUM_SCHEME) : GetInstrumentName(n, nScheme));
    if (nSelected >= 0)
        m_instrumentBox.SetCurSel(nSelected);
}

// Offers the names of the score's staves first and the template names after them. The selection is
// lost on the way, so callers set it again afterwards.
void CTrPlayCtrls::FillPartNameList()
{
    const CScore* pScore = GetScore();
    if (pScore == nullptr)
        return;
    m_partNameBox.ResetContent();
    for (int p = 0; p < pScore->GetPartCount(); ++p) {
        const CSystemManager* pManager = pScore->GetPart(p)->GetSystemManager();
        // The manager is tested in the loop condition, so a part without one adds no names.
        for (int s = 0; pManager != nullptr && s < pManager->GetStaffCount(); ++s) {
            const CStaff* pStaff = pManager->GetStaff(s);
            if (pStaff == nullptr || pStaff->GetOwnName().IsEmpty())
                continue;
            const CString strName = pStaff->GetName();
            // Several staves can share one name, which is listed once. The templates below are
            // added without this test, and a lookup from the start then meets the staff's entry
            // first.
            if (m_partNameBox.FindStringExact(-1, strName) < 0)
                m_partNameBox.AddString(strName);
        }
    }
    const CInstrumentTemplateSet& templates = pScore->GetInstrumentTemplates();
    for (int t = 0; t < templates.count; ++t)
        m_partNameBox.AddString(templates.templates[t].name);
}

// Routes each widget's signal to OnControl together with its field kind and a code for the action.
// The lock box has no connection, since it does not take input.
void CTrPlayCtrls::ConnectSignals()
{
    const tagTrackStripForm& form = *m_pForm;
    // Drops the signal's own argument, which Qt allows a slot to ignore, and passes 0 as the
    // value; OnControl has to read the new state from the control.
    const auto control = [this](int nKind, int nCode) {
        return [this, nKind, nCode] { OnControl(nKind, nCode, 0, TRUE); };
    };
    // The faders are the exception: their new position travels along as the value.
    const auto fader = [this](int nKind) { return [this, nKind](int nValue) { OnControl(nKind, 4, nValue, TRUE); }; };
    // The lambdas hold this but are connected without a context object, so Qt would not drop them
    // when the strip goes. The handles are kept for the destructor to disconnect. The check boxes
    // use clicked, which setting the state from code does not emit.
    m_connections = {
        QObject::connect(form.btnVoice, &QPushButton::clicked, control(fieldVoice, 0)),
        QObject::connect(form.lineEditPartName, &QLineEdit::textChanged, control(fieldPartNameEdit, 512)),
        QObject::connect(form.cbPartName, &QComboBox::editTextChanged, control(fieldPartNameBox, 5)),
        QObject::connect(form.cbPartName, &QComboBox::currentTextChanged,
                         [this](const QString& strText) {
                             // An empty text, as after the list has been cleared, is not taken as
                             // a choice of name.
                             if (strText.isEmpty())
                                 return;
                             {
                                 // The chosen name is copied into the hidden edit. Unblocked, that
                                 // edit's textChanged would send a second OnControl call for the
                                 // same action, as fieldPartNameEdit.
                                 const QSignalBlocker blocker(m_pForm->lineEditPartName);
                                 m_pForm->lineEditPartName->setText(strText);
                             }
                             OnControl(fieldPartNameBox, 9, 0, TRUE);
                         }),
        QObject::connect(form.cbChan, &QComboBox::currentTextChanged, control(fieldChannel, 9)),
        QObject::connect(form.cbPort, &QComboBox::currentTextChanged, control(fieldPort, 9)),
        QObject::connect(form.cbInstrument, &QComboBox::currentTextChanged, control(fieldInstrument, 9)),
        QObject::connect(form.checkBoxMute, &QCheckBox::clicked, control(fieldMute, 0)),
        QObject::connect(form.checkBoxSolo, &QCheckBox::clicked, control(fieldSolo, 0)),
        QObject::connect(form.sliderVolume, &QAbstractSlider::valueChanged, fader(fieldVolume)),
        QObject::connect(form.sliderPan, &QAbstractSlider::valueChanged, fader(fieldPan)),
        QObject::connect(form.cbTransp, &QComboBox::currentTextChanged, control(fieldTransposition, 1))};
}

// Greys or frees the box and stores nothing; the container keeps the flag and sets it again on
// strips made later.
void CTrPlayCtrls::SetTransposeLocked(BOOL bLock)
{
    m_transposition.EnableWindow(!bLock);
}

} // namespace tv
