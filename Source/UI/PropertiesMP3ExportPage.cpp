/*
 * Builds the widgets of a settings page for MP3 output and registers them under numeric control
 * ids. The form struct creates three combo boxes and a gain box in one grid and keeps their
 * pointers; the page's constructor then reads those pointers back and registers each one. No
 * entries or current values are set here.
 */
#include "UI/PropertiesMP3ExportPage.h"

#include "Mac/MacMFC/Wnd.h"
#include "UI/SettingsPages.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

namespace tv {
namespace {

const CPropertyFormMaker MP3_PAGE_MAKER("PropertiesMP3ExportPage");

struct tagPropertiesMP3ExportForm {
    QComboBox* comboBoxChanneling = nullptr;
    QComboBox* comboBoxBitrate = nullptr;
    QComboBox* comboBoxQuality = nullptr;
    QDoubleSpinBox* spinBoxGain = nullptr;

    void setupUi(QWidget* pForm)
    {
        MP3_PAGE_MAKER.Begin(pForm, 404, 292);
        auto* pLayout = new QVBoxLayout(pForm);
        QGroupBox* pGroup = MP3_PAGE_MAKER.Group(pForm, "groupBox", "MP3 Export");
        auto* pGrid = new QGridLayout(pGroup);
        int nRow = 0;
        // The tuples hold the addresses of the member pointers, so the loop can store each new
        // combo box in its own member. When it ends, nRow is 3, the row the volume controls take
        // below.
        for (const auto& [ppCombo, lpszName, lpszLabelName, lpszLabel] :
             {std::tuple{&comboBoxChanneling, "comboBoxChanneling", "labelChanneling", "Channeling"},
              std::tuple{&comboBoxBitrate, "comboBoxBitrate", "labelBitrate", "Bitrate"},
              std::tuple{&comboBoxQuality, "comboBoxQuality", "labelQuality", "Quality"}}) {
            *ppCombo = MP3_PAGE_MAKER.ChoiceRow(pGrid, nRow++, lpszLabelName, lpszLabel, lpszName);
        }
        pGrid->addItem(CPropertyFormMaker::RowSpacer(), 0, 1);
        pGrid->addWidget(MP3_PAGE_MAKER.Label(pGroup, "labelVolume", "Volume"), nRow, 0);
        spinBoxGain = new QDoubleSpinBox(pGroup);
        spinBoxGain->setObjectName("spinBoxGain");
        spinBoxGain->setDecimals(1);
        // The minimum stays at Qt's default of 0.0, so the box accepts 0.0 to 10.0. One decimal is
        // enough to show each 0.2 step exactly.
        spinBoxGain->setMaximum(10.0);
        spinBoxGain->setSingleStep(0.2);
        pGrid->addWidget(spinBoxGain, nRow, 2);
        pLayout->addWidget(pGroup);
        pLayout->addItem(CPropertyFormMaker::FootSpacer());
    }
};

using MP3ExportPageUI = TVQtDialogUIImpl<tagPropertiesMP3ExportForm>;

} // namespace

TVQtPropertiesMP3ExportPage::TVQtPropertiesMP3ExportPage(QWidget* pParent)
    : QWidget(pParent)
    , TVQtFormWidgetBase(new MP3ExportPageUI(), this)
{
    // The cast holds because the base was given a MP3ExportPageUI above; change both together.
    const tagPropertiesMP3ExportForm& form = static_cast<MP3ExportPageUI*>(ui())->form();
    RegisterDialogItem(form.comboBoxChanneling, 8368);
    RegisterDialogItem(form.comboBoxBitrate, 8369);
    RegisterDialogItem(form.comboBoxQuality, 8370);
    RegisterDialogItem(form.spinBoxGain, 8371);
}

TVQtPropertiesMP3ExportPage::~TVQtPropertiesMP3ExportPage() = default;

} // namespace tv
