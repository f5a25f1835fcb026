/*
 * Puts a strip with three buttons at the top of the score's viewport when the current part is a
 * single percussion staff. ShowDrumPatternBannerIfDrums checks the conditions, then
 * CreateDrumPatternBanner builds the widget, binds two buttons to command actions and stacks it in
 * a new layout. That layout doubles as the record that the viewport has had its banner, so nothing
 * else may install one there first.
 */
#include "Score/View/DrumPatternBanner.h"

#include "Mac/MacMFC/ActionManager.h"
#include "Resources/ResourceIds.h"
#include "Score/Part.h"
#include "Score/Pagging/ScoreContext.h"
#include "Score/Staff.h"
#include "Score/SystemManager.h"
#include "Score/View/Tonvia4View.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QGridLayout>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace tv {

namespace {

// The banner's form: spacer, Open Map, spacer, Save Pattern, spacer,
// Cancel, spacer along one grid row.
struct tagDrumPatternBannerForm {
    QGridLayout* gridLayout = nullptr;
    QPushButton* btnOpenMap = nullptr;
    QPushButton* btnSavePattern = nullptr;
    QPushButton* btnCancel = nullptr;

    void setupUi(QWidget* pForm)
    {
        if (pForm->objectName().isEmpty())
            pForm->setObjectName("CDrumPatternBanner");
        pForm->resize(459, 149);
        pForm->setAutoFillBackground(true);
        gridLayout = new QGridLayout(pForm);
        gridLayout->setObjectName("gridLayout");
        // The column alone decides where an item sits, so the calls below need not run from left
        // to right.
        const auto addSpacer = [this](int nColumn) {
            gridLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, nColumn, 1,
                                1);
        };
        const auto addButton = [this, pForm](const char* pszName, int nColumn) {
            auto* pButton = new QPushButton(pForm);
            pButton->setObjectName(pszName);
            gridLayout->addWidget(pButton, 0, nColumn, 1, 1);
            return pButton;
        };
        addSpacer(2);
        addSpacer(4);
        btnOpenMap = addButton("btnOpenMap", 1);
        addSpacer(0);
        btnSavePattern = addButton("btnSavePattern", 3);
        btnCancel = addButton("btnCancel", 5);
        addSpacer(6);
        pForm->setWindowTitle(QCoreApplication::translate("CDrumPatternBanner", "Form"));
        btnOpenMap->setText(QCoreApplication::translate("CDrumPatternBanner", "Open Map"));
        btnSavePattern->setText(QCoreApplication::translate("CDrumPatternBanner", "Save Pattern"));
        btnCancel->setText(QCoreApplication::translate("CDrumPatternBanner", "Cancel"));
        // Slots are matched by object name, so this has to follow the creation and naming of the
        // children.
        QMetaObject::connectSlotsByName(pForm);
    }
};

using DrumPatternBannerUI = TVQtDialogUIImpl<tagDrumPatternBannerForm>;

// The cast is unchecked: it holds because the banner's constructor passes a DrumPatternBannerUI to
// its base.
const tagDrumPatternBannerForm& BannerForm(const TVQtUI* pUI)
{
    return static_cast<const DrumPatternBannerUI*>(pUI)->form();
}

} // namespace

CDrumPatternBanner::CDrumPatternBanner(QWidget* pParent)
    : QWidget(pParent)
    , TVQtFormWidgetBase(new DrumPatternBannerUI(), this)
{
}

CDrumPatternBanner::~CDrumPatternBanner() = default;

QPushButton* CDrumPatternBanner::GetOpenMapButton() const
{
    return BannerForm(ui()).btnOpenMap;
}

QPushButton* CDrumPatternBanner::GetSavePatternButton() const
{
    return BannerForm(ui()).btnSavePattern;
}

QPushButton* CDrumPatternBanner::GetCancelButton() const
{
    return BannerForm(ui()).btnCancel;
}

void BindButtonToCommand(QAbstractButton* pButton, int nCommand)
{
    TVQtActionManager* pManager = TVQtActionManager::Instance();
    TVQtAction* pAction = pManager != nullptr ? pManager->FindAction(nCommand) : nullptr;
    // A missing manager and an unknown command both end here, with no connection made.
    if (pAction == nullptr) {
        pButton->setEnabled(false);
        return;
    }
    // The action is the context object, so the connection ends with it and the lambda cannot run
    // on a deleted action.
    QObject::connect(pButton, &QAbstractButton::clicked, pAction, [pAction] { pAction->trigger(); });
    // Here the button is the context, which ends the connection when the banner's buttons are
    // destroyed.
    QObject::connect(pAction, &QAction::changed, pButton,
                     [pButton, pAction] { pButton->setEnabled(pAction->isEnabled()); });
    // The signal reports only later changes, so the present state is copied once by hand.
    pButton->setEnabled(pAction->isEnabled());
}

CDrumPatternBanner* CTonvia4View::CreateDrumPatternBanner()
{
    auto* pArea = qobject_cast<QAbstractScrollArea*>(m_hWnd);
    if (pArea == nullptr)
        return nullptr;
    QWidget* pViewport = pArea->viewport();
    // Constructing the layout with the viewport as parent installs it there, which makes later
    // calls of ShowDrumPatternBannerIfDrums return early.
    auto* pLayout = new QVBoxLayout(pViewport);
    pLayout->setContentsMargins(0, 0, 0, 0);
    auto* pBanner = new CDrumPatternBanner(pViewport);
    BindButtonToCommand(pBanner->GetSavePatternButton(), static_cast<int>(ID_CREATE_DRUM_TRACK));
    BindButtonToCommand(pBanner->GetOpenMapButton(), static_cast<int>(ID_PERCUSSION_MAP));
    // Cancel only hides the banner; the layout stays, so the strip is not created again for this
    // viewport.
    QObject::connect(pBanner->GetCancelButton(), &QAbstractButton::clicked, pBanner, &QWidget::hide);
    pLayout->addWidget(pBanner);
    // The expanding spacer takes the spare height below and keeps the banner at the top.
    pLayout->addItem(new QSpacerItem(20, 20, QSizePolicy::Expanding, QSizePolicy::Expanding));
    return pBanner;
}

void CTonvia4View::ShowDrumPatternBannerIfDrums()
{
    const auto* pArea = qobject_cast<QAbstractScrollArea*>(m_hWnd);
    // One banner per score pane, however often the pane is set up.
    if (!IsScorePane() || pArea == nullptr || pArea->viewport()->layout() != nullptr)
        return;
    const CPart* pPart = m_pContext ? m_pContext->GetCurrentPart() : nullptr;
    const CSystemManager* pManager = pPart != nullptr ? pPart->GetSystemManager() : nullptr;
    // Exactly one staff is required before GetStaff(0) is reached, so the index is valid.
    // Returning here leaves no layout behind, so a later call can still add the banner.
    if (pManager == nullptr || pManager->GetStaffCount() != 1 || !pManager->GetStaff(0)->IsPercussion())
        return;
    if (CDrumPatternBanner* pBanner = CreateDrumPatternBanner())
        pBanner->show();
}

} // namespace tv
