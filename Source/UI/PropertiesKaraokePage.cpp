/*
 * Builds a karaoke page with three colour roles, each in a light and a dark variant, and a group
 * of scrolling and text options. A constant table supplies names and ids for the colour rows;
 * setupUi creates both variants and the constructor registers them by the same index. The
 * constructor then hides the dark controls and the mode headings and collapses the space they
 * leave, so the user sees a single set of colours.
 */
#include "UI/PropertiesKaraokePage.h"

#include "Mac/MacMFC/Wnd.h"
#include "Settings/DialogPropertiesManager.h"
#include "Settings/PropertyItem.h"
#include "UI/SettingsPages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <iterator>

namespace tv {
namespace {

constexpr UINT KARAOKE_PAGE_SHOW_DASHES = 1448;
// The first of two consecutive ids: "Scroll lyrics" is registered as 1449 and "Scroll ball" as
// 1450, so 1450 must not be given to another control.
constexpr UINT KARAOKE_PAGE_SCROLLING = 1449;
constexpr UINT KARAOKE_PAGE_BALL_FREQUENCY = 1451;
constexpr UINT KARAOKE_PAGE_TEXT_SIZE = 1452;

// One colour role: its label, and the light and dark buttons, swatches and
// properties.
struct tagKaraokePageColor {
    const char* lpszLabel;
    const char* lpszLightButton;
    const char* lpszLightSwatch;
    // The light and dark ids come from separate number ranges (1445 to 1447 and 8385 to 8387), so
    // each role lists both.
    UINT nLightId;
    const char* lpszDarkButton;
    const char* lpszDarkSwatch;
    UINT nDarkId;
};

// Position decides the grid row, and the form's four arrays follow the same order. A further role
// needs only a further entry, provided its names and ids are unique.
constexpr tagKaraokePageColor KARAOKE_PAGE_COLORS[] = {
    {QT_TRANSLATE_NOOP("PropertiesKaraokePage", "Background"), "btnBackgroundLight", "colorBackgroundLight", 1445,
     "btnBackgroundDark", "colorBackgroundDark", 8385},
    {QT_TRANSLATE_NOOP("PropertiesKaraokePage", "Current lyrics"), "btnCurrentLyricsLight", "colorCurrentLyricsLight",
     1446, "btnCurrentLyricsDark", "colorCurrentLyricsDark", 8386},
    {QT_TRANSLATE_NOOP("PropertiesKaraokePage", "Lyric text"), "btnLyricTextLight", "colorLyricTextLight", 1447,
     "btnLyricTextDark", "colorLyricTextDark", 8387},
};

// Has to name the same context as the QT_TRANSLATE_NOOP marks in the table, or the role labels
// would not find their translations.
QString KaraokePageText(const char* lpszText)
{
    return QCoreApplication::translate("PropertiesKaraokePage", lpszText);
}

struct tagPropertiesKaraokeForm {
    // Sizes the four widget arrays and bounds both loops, so they cannot run past the table.
    static constexpr size_t COLORS = std::size(KARAOKE_PAGE_COLORS);

    QVBoxLayout* verticalLayout = nullptr;
    QGroupBox* groupBoxColors = nullptr;
    QGridLayout* gridLayoutColors = nullptr;
    QLabel* labelLightMode = nullptr;
    QLabel* labelDarkMode = nullptr;
    // Kept as a member, unlike the page's other spacers, because the constructor shrinks it later.
    // The grid layout owns it once it is added.
    QSpacerItem* darkSpacer = nullptr;
    QPushButton* lightButtons[COLORS] = {};
    QFrame* lightSwatches[COLORS] = {};
    QPushButton* darkButtons[COLORS] = {};
    QFrame* darkSwatches[COLORS] = {};
    QGroupBox* groupBoxOptions = nullptr;
    QGridLayout* gridLayoutOptions = nullptr;
    QCheckBox* chBoxShowDashes = nullptr;
    QLabel* label = nullptr;
    QComboBox* cbBallFrequency = nullptr;
    QRadioButton* radioBtnScrollLyrics = nullptr;
    QLabel* label_2 = nullptr;
    QComboBox* cbTextSize = nullptr;
    QRadioButton* radioBtnScrollBall = nullptr;

    void setupUi(QWidget* pForm)
    {
        pForm->setObjectName("PropertiesKaraokePage");
        pForm->resize(582, 437);
        pForm->setWindowTitle(KaraokePageText("Form"));
        verticalLayout = new QVBoxLayout(pForm);
        verticalLayout->setObjectName("verticalLayout");

        groupBoxColors = new QGroupBox(KaraokePageText("Colors"), pForm);
        groupBoxColors->setObjectName("groupBoxColors");
        gridLayoutColors = new QGridLayout(groupBoxColors);
        gridLayoutColors->setObjectName("gridLayoutColors");
        labelLightMode = new QLabel(KaraokePageText("In light mode"), groupBoxColors);
        labelLightMode->setObjectName("labelLightMode");
        gridLayoutColors->addWidget(labelLightMode, 0, 2);
        labelDarkMode = new QLabel(KaraokePageText("In dark mode"), groupBoxColors);
        labelDarkMode->setObjectName("labelDarkMode");
        gridLayoutColors->addWidget(labelDarkMode, 0, 5);
        gridLayoutColors->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 1);
        // Sits in row 1 but stretches all of column 4, separating the light controls in columns 2
        // and 3 from the dark ones in 5 and 6.
        darkSpacer = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
        gridLayoutColors->addItem(darkSpacer, 1, 4);
        for (size_t i = 0; i < COLORS; ++i) {
            const tagKaraokePageColor& color = KARAOKE_PAGE_COLORS[i];
            // Row 0 holds the mode headings, so entry 0 goes to row 1 and "Lyric text", entry 2,
            // to row 3.
            const int nRow = static_cast<int>(i) + 1;
            gridLayoutColors->addWidget(new QLabel(KaraokePageText(color.lpszLabel), groupBoxColors), nRow, 0);
            lightButtons[i] = new QPushButton(KaraokePageText("Change"), groupBoxColors);
            lightButtons[i]->setObjectName(color.lpszLightButton);
            gridLayoutColors->addWidget(lightButtons[i], nRow, 2);
            lightSwatches[i] = MakePropertySwatch(groupBoxColors, color.lpszLightSwatch, 30, 20);
            gridLayoutColors->addWidget(lightSwatches[i], nRow, 3);
            darkButtons[i] = new QPushButton(KaraokePageText("Change"), groupBoxColors);
            darkButtons[i]->setObjectName(color.lpszDarkButton);
            gridLayoutColors->addWidget(darkButtons[i], nRow, 5);
            darkSwatches[i] = MakePropertySwatch(groupBoxColors, color.lpszDarkSwatch, 30, 20);
            gridLayoutColors->addWidget(darkSwatches[i], nRow, 6);
        }
        verticalLayout->addWidget(groupBoxColors);

        groupBoxOptions = new QGroupBox(KaraokePageText("Options"), pForm);
        groupBoxOptions->setObjectName("groupBoxOptions");
        gridLayoutOptions = new QGridLayout(groupBoxOptions);
        gridLayoutOptions->setObjectName("gridLayoutOptions");
        chBoxShowDashes = new QCheckBox(KaraokePageText("Show dashes and underlines"), groupBoxOptions);
        chBoxShowDashes->setObjectName("chBoxShowDashes");
        gridLayoutOptions->addWidget(chBoxShowDashes, 0, 0);
        gridLayoutOptions->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 1);
        label = new QLabel(KaraokePageText("Ball frequency"), groupBoxOptions);
        label->setObjectName("label");
        gridLayoutOptions->addWidget(label, 0, 2);
        cbBallFrequency = new QComboBox(groupBoxOptions);
        cbBallFrequency->setObjectName("cbBallFrequency");
        gridLayoutOptions->addWidget(cbBallFrequency, 0, 3);
        // This radio button and "Scroll ball" exclude each other because they share
        // groupBoxOptions as parent; giving one of them another parent would let both be checked.
        radioBtnScrollLyrics = new QRadioButton(KaraokePageText("Scroll lyrics"), groupBoxOptions);
        radioBtnScrollLyrics->setObjectName("radioBtnScrollLyrics");
        gridLayoutOptions->addWidget(radioBtnScrollLyrics, 1, 0);
        label_2 = new QLabel(KaraokePageText("Text size"), groupBoxOptions);
        label_2->setObjectName("label_2");
        gridLayoutOptions->addWidget(label_2, 1, 2);
        cbTextSize = new QComboBox(groupBoxOptions);
        cbTextSize->setObjectName("cbTextSize");
        gridLayoutOptions->addWidget(cbTextSize, 1, 3);
        radioBtnScrollBall = new QRadioButton(KaraokePageText("Scroll ball"), groupBoxOptions);
        radioBtnScrollBall->setObjectName("radioBtnScrollBall");
        gridLayoutOptions->addWidget(radioBtnScrollBall, 2, 0);
        verticalLayout->addWidget(groupBoxOptions);
        verticalLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    }
};

using KaraokePageUI = TVQtDialogUIImpl<tagPropertiesKaraokeForm>;

} // namespace

TVQtPropertiesKaraokePage::TVQtPropertiesKaraokePage(CDialogPropertiesManager* pDialog, QWidget* pParent)
    : QWidget(pParent)
    , TVQtFormWidgetBase(new KaraokePageUI(), this)
{
    // The cast depends on the initializer list having created a KaraokePageUI.
    tagPropertiesKaraokeForm& form = static_cast<KaraokePageUI*>(ui())->form();
    for (size_t i = 0; i < tagPropertiesKaraokeForm::COLORS; ++i) {
        const tagKaraokePageColor& color = KARAOKE_PAGE_COLORS[i];
        RegisterDialogItem(form.lightButtons[i], static_cast<int>(color.nLightId));
        RegisterDialogItem(form.lightSwatches[i], static_cast<int>(color.nLightId + PROPERTY_SECONDARY_CONTROL));
        // The dark controls are registered like the light ones even though they get hidden below,
        // so their properties stay bound to this page.
        RegisterDialogItem(form.darkButtons[i], static_cast<int>(color.nDarkId));
        RegisterDialogItem(form.darkSwatches[i], static_cast<int>(color.nDarkId + PROPERTY_SECONDARY_CONTROL));
        ConnectPropertyCommand(form.lightButtons[i], pDialog, color.nLightId);
        ConnectPropertyCommand(form.darkButtons[i], pDialog, color.nDarkId);
        // The dark-mode colours are kept, not shown.
        form.darkButtons[i]->hide();
        // A hidden widget takes no room in a Qt layout, so columns 5 and 6 close up by themselves.
        form.darkSwatches[i]->hide();
    }
    RegisterDialogItem(form.chBoxShowDashes, KARAOKE_PAGE_SHOW_DASHES);
    RegisterDialogItem(form.radioBtnScrollLyrics, KARAOKE_PAGE_SCROLLING);
    // Two ids for one choice; the offset of 1 marks the second option.
    RegisterDialogItem(form.radioBtnScrollBall, KARAOKE_PAGE_SCROLLING + 1);
    RegisterDialogItem(form.cbBallFrequency, KARAOKE_PAGE_BALL_FREQUENCY);
    RegisterDialogItem(form.cbTextSize, KARAOKE_PAGE_TEXT_SIZE);
    // With one set of colours in view, a heading that tells the modes apart has no purpose, so the
    // light one goes as well.
    form.labelLightMode->hide();
    form.labelDarkMode->hide();
    // Hiding the widgets does not affect a spacer, which would go on claiming its share of the
    // width. Zero size with the Ignored policy removes its minimum and preferred width.
    form.darkSpacer->changeSize(0, 0, QSizePolicy::Ignored, QSizePolicy::Ignored);
    // changeSize does not tell the layout that the item has changed; invalidating the grid
    // discards its cached sizes so that the new one is used.
    form.gridLayoutColors->invalidate();
}

// The form base is destroyed before QWidget, which then deletes the shown and hidden controls
// alike.
TVQtPropertiesKaraokePage::~TVQtPropertiesKaraokePage() = default;

} // namespace tv
