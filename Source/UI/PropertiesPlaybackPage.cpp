/*
 * Builds a settings page of four groups, with a combo box, check boxes and two sliders that each
 * have a value label, and registers the controls under fixed ids. The sliders also carry live
 * behaviour: a change of value is turned into a scroll call on the dialog, which is left to update
 * the label. That path finds the slider again by its id, so it depends on the registrations made
 * in the constructor.
 */
#include "UI/PropertiesPlaybackPage.h"

#include "Mac/MacMFC/Controls/ScrollBar.h"
#include "Mac/MacMFC/Wnd.h"
#include "Settings/DialogPropertiesManager.h"
#include "UI/SettingsPages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>

namespace tv {
namespace {

// Each slider's value label takes the next id up, 8325 here and 8327 for the velocity, so the two
// bases must stay at least two apart.
constexpr UINT PLAYBACK_PAGE_START_TIME = 8324;
constexpr UINT PLAYBACK_PAGE_VELOCITY = 8326;

const CPropertyFormMaker PLAYBACK_PAGE_MAKER("PropertiesPlaybackPage");

struct tagPropertiesPlaybackForm {
    QComboBox* comboBoxTimeSignature = nullptr;
    QCheckBox* checkBoxSwingPairs = nullptr;
    QCheckBox* checkBoxModifyRandomly = nullptr;
    QSlider* sliderStartTime = nullptr;
    QLabel* labelStartTime = nullptr;
    QSlider* sliderVelocity = nullptr;
    QLabel* labelVelocity = nullptr;
    QCheckBox* checkApplyDynamics = nullptr;

    // A row of the randomizer: its label, slider and value label.
    static void SliderRow(QGroupBox* pGroup, QGridLayout* pGrid, int nRow, const char* lpszText, QSlider*& pSlider,
                          const char* lpszSliderName, QLabel*& pValue, const char* lpszValueName,
                          const char* lpszValue)
    {
        // The row number also makes the label's object name, giving label_1 and label_2 for the
        // two sliders.
        pGrid->addWidget(
            PLAYBACK_PAGE_MAKER.Label(pGroup, QString("label_%1").arg(nRow).toUtf8().constData(), lpszText), nRow, 0);
        // No range is set, so the slider starts with Qt's default of 0 to 99 until other code
        // changes it.
        pSlider = new QSlider(Qt::Horizontal, pGroup);
        pSlider->setObjectName(lpszSliderName);
        pGrid->addWidget(pSlider, nRow, 1);
        pValue = PLAYBACK_PAGE_MAKER.Label(pGroup, lpszValueName, lpszValue);
        pGrid->addWidget(pValue, nRow, 2);
    }

    void setupUi(QWidget* pForm)
    {
        PLAYBACK_PAGE_MAKER.Begin(pForm, 951, 575);
        auto* pLayout = new QVBoxLayout(pForm);

        QGroupBox* pTime = PLAYBACK_PAGE_MAKER.Group(pForm, "groupBoxTimeSignature", "Time Signature");
        auto* pTimeLayout = new QHBoxLayout(pTime);
        pTimeLayout->addWidget(PLAYBACK_PAGE_MAKER.Label(pTime, "labelTimeSignature", "Lock to Time Signature:"));
        comboBoxTimeSignature = PLAYBACK_PAGE_MAKER.Combo(pTime, "comboBoxTimeSignature");
        pTimeLayout->addWidget(comboBoxTimeSignature);
        pLayout->addWidget(pTime);

        QGroupBox* pSwing = PLAYBACK_PAGE_MAKER.Group(pForm, "groupBoxSwing", "Swing");
        auto* pSwingLayout = new QHBoxLayout(pSwing);
        checkBoxSwingPairs = PLAYBACK_PAGE_MAKER.Check(pSwing, "checkBoxSwingPairs", "Swing pairs of beamed notes");
        pSwingLayout->addWidget(checkBoxSwingPairs);
        pLayout->addWidget(pSwing);

        QGroupBox* pRandom = PLAYBACK_PAGE_MAKER.Group(pForm, "groupBoxRandomizer", "Randomizer");
        auto* pRandomGrid = new QGridLayout(pRandom);
        checkBoxModifyRandomly =
            PLAYBACK_PAGE_MAKER.Check(pRandom, "checkBoxModifyRandomly", "Modify start time and velocity randomly");
        pRandomGrid->addWidget(checkBoxModifyRandomly, 0, 0);
        // Row 0 holds the check box, so the sliders start at row 1. The texts "5%" and "15%" are
        // only what the labels show at first; the sliders are not moved to match them here.
        SliderRow(pRandom, pRandomGrid, 1, "Start time:", sliderStartTime, "sliderStartTime", labelStartTime,
                  "labelStartTime", "5%");
        SliderRow(pRandom, pRandomGrid, 2, "Velocity:", sliderVelocity, "sliderVelocity", labelVelocity,
                  "labelVelocity", "15%");
        pLayout->addWidget(pRandom);

        QGroupBox* pDynamics = PLAYBACK_PAGE_MAKER.Group(pForm, "groupBoxDynamics", "Dynamics");
        auto* pDynamicsLayout = new QVBoxLayout(pDynamics);
        checkApplyDynamics =
            PLAYBACK_PAGE_MAKER.Check(pDynamics, "checkApplyDynamics", "Apply all dynamics to Active Staffline only");
        pDynamicsLayout->addWidget(checkApplyDynamics);
        pLayout->addWidget(pDynamics);
        pLayout->addItem(CPropertyFormMaker::FootSpacer());
    }
};

using PlaybackPageUI = TVQtDialogUIImpl<tagPropertiesPlaybackForm>;

// Every move of the slider, dragged or set, shows at once in its value
// label through the dialog's own label routine.
void ConnectPlaybackPageLabel(QSlider* pSlider, CDialogPropertiesManager* pDialog, UINT nId)
{
    // Without a dialog there is nothing to format the value, so the slider is left unconnected and
    // its label keeps its text.
    if (pDialog == nullptr)
        return;
    // With the slider as context object, Qt drops the connection when the slider is destroyed. The
    // dialog is captured as a bare pointer, so it has to stay alive for as long as the slider can
    // change. Qt emits valueChanged only when the value really differs, so setting the current
    // value again does not refresh the label.
    QObject::connect(pSlider, &QSlider::valueChanged, pSlider, [pDialog, nId](int nValue) {
        // The control is looked up at each change, not when connecting. If the id yields nothing,
        // or something other than a CSliderCtrl, the cast gives null and the change is ignored.
        if (auto* pControl = dynamic_cast<CSliderCtrl*>(pDialog->GetDlgItem(static_cast<int>(nId))))
            pDialog->OnHScroll(SB_THUMBTRACK, static_cast<UINT>(nValue), pControl);
    });
}

} // namespace

TVQtPropertiesPlaybackPage::TVQtPropertiesPlaybackPage(CDialogPropertiesManager* pDialog, QWidget* pParent)
    : QWidget(pParent)
    , TVQtFormWidgetBase(new PlaybackPageUI(), this)
{
    const tagPropertiesPlaybackForm& form = static_cast<PlaybackPageUI*>(ui())->form();
    RegisterDialogItem(form.comboBoxTimeSignature, 8321);
    RegisterDialogItem(form.checkBoxSwingPairs, 8322);
    RegisterDialogItem(form.checkBoxModifyRandomly, 8323);
    // The id given here must be the one passed to ConnectPlaybackPageLabel, or the lookup would
    // not reach this slider.
    RegisterDialogItem(form.sliderStartTime, PLAYBACK_PAGE_START_TIME);
    RegisterDialogItem(form.labelStartTime, PLAYBACK_PAGE_START_TIME + 1);
    ConnectPlaybackPageLabel(form.sliderStartTime, pDialog, PLAYBACK_PAGE_START_TIME);
    RegisterDialogItem(form.sliderVelocity, PLAYBACK_PAGE_VELOCITY);
    RegisterDialogItem(form.labelVelocity, PLAYBACK_PAGE_VELOCITY + 1);
    ConnectPlaybackPageLabel(form.sliderVelocity, pDialog, PLAYBACK_PAGE_VELOCITY);
    RegisterDialogItem(form.checkApplyDynamics, 8388);
}

TVQtPropertiesPlaybackPage::~TVQtPropertiesPlaybackPage() = default;

} // namespace tv
