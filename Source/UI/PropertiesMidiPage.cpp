/*
 * Builds a settings page with two groups: a triangular table of instrument combo boxes, and a
 * two-column block of sixteen channels, each with a button and a colour swatch. The form struct
 * stores the widgets in arrays whose order fixes their control ids, since the constructor numbers
 * them by counting up from a base. The channel buttons are also connected to the dialog as
 * commands, under the same ids they are registered with.
 */
#include "UI/PropertiesMidiPage.h"

#include "Mac/MacMFC/Wnd.h"
#include "Settings/PropertyItem.h"
#include "UI/SettingsPages.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <array>

namespace tv {
namespace {

// First of ten consecutive ids, 1872 to 1881, given out in the order of the instruments array.
constexpr UINT MIDI_PAGE_FIRST_INSTRUMENT = 1872;
// The sixteen buttons take 1284 to 1299; each swatch takes its button's id plus
// PROPERTY_SECONDARY_CONTROL.
constexpr UINT MIDI_PAGE_FIRST_CHANNEL = 1284;
constexpr int MIDI_PAGE_CHANNELS = 16;
// Tied to the ten places in the instruments array (1 + 2 + 3 + 4) and to the four row headings; a
// larger value would run past both.
constexpr int MIDI_PAGE_INSTRUMENT_ROWS = 4;
// The grid rows of the channels of each half: rows 4 and 5 stay empty.
constexpr std::array<int, 8> MIDI_PAGE_CHANNEL_ROWS = {0, 1, 2, 3, 6, 7, 8, 9};

const CPropertyFormMaker MIDI_PAGE_MAKER("PropertiesMidiPage");

struct tagPropertiesMidiForm {
    // By staves per system, then staff: cb1part1staff, cb2part1staff,
    // cb2part2staff, ... cb4part4staff.
    std::array<QComboBox*, 10> instruments{};
    std::array<QPushButton*, MIDI_PAGE_CHANNELS> channelButtons{};
    std::array<QFrame*, MIDI_PAGE_CHANNELS> channelSwatches{};

    void setupUi(QWidget* pForm)
    {
        MIDI_PAGE_MAKER.Begin(pForm, 605, 549);
        auto* pLayout = new QVBoxLayout(pForm);

        QGroupBox* pDefaults = MIDI_PAGE_MAKER.Group(pForm, "groupBoxInstruments", "MIDI Instrument defaults");
        auto* pDefaultsGrid = new QGridLayout(pDefaults);
        pDefaultsGrid->setObjectName("gridLayoutInstruments");
        static constexpr const char* COLUMN_HEADS[] = {"Staves per system", "Top staff", "2nd staff", "3rd staff",
                                                       "4th staff"};
        static constexpr const char* ROW_HEADS[] = {"1 part / system", "2 parts / system", "3 parts / system",
                                                    "4 parts / system"};
        // The headings go in grid row 1 and the rows of combo boxes in 2 to 5, so grid row 0 stays
        // empty.
        for (int nColumn = 0; nColumn < 5; ++nColumn)
            pDefaultsGrid->addWidget(MIDI_PAGE_MAKER.Label(pDefaults, QString("labelColumn%1").arg(nColumn).toUtf8().constData(),
                                                           COLUMN_HEADS[nColumn]),
                                     1, nColumn);
        size_t nCombo = 0;
        for (int nStaves = 1; nStaves <= MIDI_PAGE_INSTRUMENT_ROWS; ++nStaves) {
            pDefaultsGrid->addWidget(
                MIDI_PAGE_MAKER.Label(pDefaults, QString("labelRow%1").arg(nStaves).toUtf8().constData(), ROW_HEADS[nStaves - 1]),
                nStaves + 1, 0);
            // A system of n staves gets n combo boxes, so the slot of a box is staves * (staves -
            // 1) / 2 + staff - 1. For example, cb3part2staff lands in slot 4 and is later
            // registered as 1876.
            for (int nStaff = 1; nStaff <= nStaves; ++nStaff) {
                QComboBox* pCombo = MIDI_PAGE_MAKER.Combo(
                    pDefaults, QString("cb%1part%2staff").arg(nStaves).arg(nStaff).toUtf8().constData());
                pCombo->setMinimumContentsLength(10);
                pDefaultsGrid->addWidget(pCombo, nStaves + 1, nStaff);
                instruments[nCombo++] = pCombo;
            }
        }
        pLayout->addWidget(pDefaults);

        QGroupBox* pColours = MIDI_PAGE_MAKER.Group(pForm, "groupBoxChannelColors", "Channel colors");
        auto* pColoursGrid = new QGridLayout(pColours);
        pColoursGrid->setObjectName("gridLayoutChannels");
        // These spacers lie between label and button in the left half (1), between the halves (4),
        // and between label and button in the right half (6).
        for (const int nColumn : {1, 4, 6})
            pColoursGrid->addItem(CPropertyFormMaker::RowSpacer(), 0, nColumn);
        for (int nChannel = 1; nChannel <= MIDI_PAGE_CHANNELS; ++nChannel) {
            // Channels 1 to 8 fill the left half and 9 to 16 the right, which starts five columns
            // further on. Channel 13 gives half 1 and index 4, hence grid row 6, with its label in
            // column 5, button in 7 and swatch in 8.
            const int nHalf = (nChannel - 1) / 8;
            const int nRow = MIDI_PAGE_CHANNEL_ROWS[static_cast<size_t>((nChannel - 1) % 8)];
            const int nLeft = nHalf * 5;
            // The number is filled in after the text is fetched, so one text with a placeholder
            // serves all sixteen labels.
            auto* pLabel = new QLabel(MIDI_PAGE_MAKER.Text("Channel %1").arg(nChannel), pColours);
            pLabel->setObjectName(QString("labelChannel%1").arg(nChannel));
            pColoursGrid->addWidget(pLabel, nRow, nLeft);
            QPushButton* pButton =
                MIDI_PAGE_MAKER.Button(pColours, QString("btnChannel%1").arg(nChannel).toUtf8().constData(), "Change");
            pColoursGrid->addWidget(pButton, nRow, nLeft + 2);
            QFrame* pSwatch =
                MakePropertySwatch(pColours, QString("colorChannel%1").arg(nChannel).toUtf8().constData(), 30, 20);
            pSwatch->setLineWidth(2);
            pColoursGrid->addWidget(pSwatch, nRow, nLeft + 3);
            channelButtons[static_cast<size_t>(nChannel - 1)] = pButton;
            channelSwatches[static_cast<size_t>(nChannel - 1)] = pSwatch;
        }
        pLayout->addWidget(pColours);
        pLayout->addItem(CPropertyFormMaker::FootSpacer());
    }
};

using MidiPageUI = TVQtDialogUIImpl<tagPropertiesMidiForm>;

} // namespace

TVQtPropertiesMidiPage::TVQtPropertiesMidiPage(CDialogPropertiesManager* pDialog, QWidget* pParent)
    : QWidget(pParent)
    , TVQtFormWidgetBase(new MidiPageUI(), this)
{
    const tagPropertiesMidiForm& form = static_cast<MidiPageUI*>(ui())->form();
    UINT nId = MIDI_PAGE_FIRST_INSTRUMENT;
    // Relies on the array being filled in creation order; reordering the loops in setupUi would
    // shift the ids.
    for (QComboBox* pCombo : form.instruments)
        RegisterDialogItem(pCombo, static_cast<int>(nId++));
    for (size_t i = 0; i < form.channelButtons.size(); ++i) {
        const UINT nChannelId = MIDI_PAGE_FIRST_CHANNEL + static_cast<UINT>(i);
        RegisterDialogItem(form.channelButtons[i], static_cast<int>(nChannelId));
        RegisterDialogItem(form.channelSwatches[i], static_cast<int>(nChannelId + PROPERTY_SECONDARY_CONTROL));
        ConnectPropertyCommand(form.channelButtons[i], pDialog, nChannelId);
    }
}

TVQtPropertiesMidiPage::~TVQtPropertiesMidiPage() = default;

} // namespace tv
