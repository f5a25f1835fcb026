/*
 * Builds the channel table of the console: a fixed header row above a scrolling grid with one row
 * per strip. The form struct creates the widgets and layouts, and the widget class reaches them
 * through ChannelsForm. Callers open a row with InsertRow and fill it with AddCell; RemoveAllRows
 * empties the table. Header and grid are separate layouts, so widths travel both ways: header size
 * hints set the minimum column widths, and the laid-out cells of row 0 then fix the header widths.
 * The row count is shared by pointer with the scrolled widget, which paints the row stripes from
 * it.
 */
#include "MIDI/Editor/MidiConsoleChannelsWidget.h"

#include "Mac/MacMFC/AutoSizeScrollArea.h"
#include "MIDI/Editor/MCButton.h"
#include "UI/ImageStyleSheets.h"
#include "UI/Theme.h"

#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSpacerItem>
#include <QToolButton>
#include <QVBoxLayout>

#include <array>

namespace tv {

namespace {

QString ChannelsText(const char* lpszText)
{
    // The context string is the lookup key for every text of this form; where no translation is
    // found, Qt returns the source text itself.
    return QCoreApplication::translate("TVQtMidiConsoleChannelsWidget", lpszText);
}

// The widgets of the channel area; the header widgets in column order.
struct tagMidiConsoleChannelsForm {
    QVBoxLayout* verticalLayout = nullptr;
    QFrame* frame_4 = nullptr;
    QWidget* widgetHeader = nullptr;
    QHBoxLayout* headerLayout = nullptr;
    QLabel* labelTrack = nullptr;
    QLabel* labelVoice = nullptr;
    QFrame* framePartName = nullptr;
    QLabel* labelPartName = nullptr;
    QToolButton* btnPartName = nullptr;
    QLabel* labelChannel = nullptr;
    QFrame* framePort = nullptr;
    QLabel* labelPort = nullptr;
    QToolButton* btnPort = nullptr;
    QFrame* frameLock = nullptr;
    QLabel* labelLock = nullptr;
    QToolButton* btnLock = nullptr;
    QLabel* labelInstrument = nullptr;
    QLabel* labelMute = nullptr;
    QLabel* labelSolo = nullptr;
    QLabel* labelVolume = nullptr;
    QLabel* labelPan = nullptr;
    QLabel* labelTransposition = nullptr;
    QFrame* frame_3 = nullptr;
    TVQtAutoSizeScrollArea* scrollArea = nullptr;
    TVQtMidiConsoleChannelsScrollAreaWidget* scrollAreaWidgetContents = nullptr;
    QGridLayout* scrollLayout = nullptr;
    // Sits in the row below the last strip and soaks up spare height. InsertRow takes it out and
    // puts it back one row lower, so it must stay a valid pointer between those calls.
    QSpacerItem* spacer = nullptr;

    // The order here is the column numbering: GetHeaderWidget, SetColumnWidths and AlignHeader
    // index this array with grid column numbers, COLUMN_LOCK included. A new column needs its
    // entry at the matching place. Valid only once setupUi has created the widgets.
    std::array<QWidget*, TVQtMidiConsoleChannelsWidget::COLUMN_COUNT> Header() const
    {
        return {labelTrack,   labelVoice,      framePartName, labelChannel, framePort, frameLock,
                labelInstrument, labelMute, labelSolo,     labelVolume,  labelPan,  labelTransposition};
    }

    void setupUi(QWidget* pForm)
    {
        pForm->setObjectName("TVQtMidiConsoleChannelsWidget");
        pForm->setWindowTitle(ChannelsText("Form"));
        pForm->resize(812, 135);
        verticalLayout = new QVBoxLayout(pForm);
        verticalLayout->setObjectName("verticalLayout");
        verticalLayout->setSpacing(0);
        verticalLayout->setContentsMargins(0, 0, 0, 0);

        frame_4 = Line(pForm, "frame_4");
        verticalLayout->addWidget(frame_4);

        widgetHeader = new QWidget(pForm);
        widgetHeader->setObjectName("widgetHeader");
        headerLayout = new QHBoxLayout(widgetHeader);
        headerLayout->setObjectName("headerLayout");
        headerLayout->setSpacing(0);
        headerLayout->setContentsMargins(0, 0, 0, 0);
        labelTrack = HeaderLabel(widgetHeader, "labelTrack", "Track");
        labelVoice = HeaderLabel(widgetHeader, "labelVoice", "Voice");
        framePartName = ButtonFrame(widgetHeader, "framePartName", "horizontalLayout_7", 3, labelPartName,
                                    "labelPartName", "Part Name", btnPartName, "btnPartName");
        labelChannel = HeaderLabel(widgetHeader, "labelChannel", "Chan.");
        framePort = ButtonFrame(widgetHeader, "framePort", "horizontalLayout", 2, labelPort, "labelPort", "Port",
                                btnPort, "btnPort");
        frameLock = ButtonFrame(widgetHeader, "frameLock", "horizontalLayout_5", 2, labelLock, "labelLock", "Lock",
                                btnLock, "btnLock");
        labelInstrument = HeaderLabel(widgetHeader, "labelInstrument", "Instrument");
        labelMute = HeaderLabel(widgetHeader, "labelMute", "Mute");
        labelSolo = HeaderLabel(widgetHeader, "labelSolo", "Solo");
        labelVolume = HeaderLabel(widgetHeader, "labelVolume", "Volume");
        labelPan = HeaderLabel(widgetHeader, "labelPan", "Balance");
        labelTransposition = HeaderLabel(widgetHeader, "labelTransposition", "Transp.");
        for (QWidget* pHeader : Header()) {
            const bool bLabel = qobject_cast<QLabel*>(pHeader) != nullptr;
            // Labels are centred vertically at their own height, while the framed label-and-button
            // headers get no alignment and so fill the height of the row.
            headerLayout->addWidget(pHeader, 0, bLabel ? Qt::AlignVCenter : Qt::Alignment());
        }
        verticalLayout->addWidget(widgetHeader);

        frame_3 = Line(pForm, "frame_3");
        verticalLayout->addWidget(frame_3);

        scrollArea = new TVQtAutoSizeScrollArea(Qt::Vertical, pForm);
        scrollArea->setObjectName("scrollArea");
        scrollArea->setFrameShape(QFrame::NoFrame);
        // With the bar permanently visible, the viewport keeps its width when rows are added or
        // removed, so the columns don't shift under the header.
        scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scrollArea->setSizeAdjustPolicy(QAbstractScrollArea::AdjustIgnored);
        // The contents follow the viewport size; the expanding spacer in the grid then takes the
        // surplus height instead of the strips.
        scrollArea->setWidgetResizable(true);
        scrollArea->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        scrollAreaWidgetContents = new TVQtMidiConsoleChannelsScrollAreaWidget();
        scrollAreaWidgetContents->setObjectName("scrollAreaWidgetContents");
        scrollAreaWidgetContents->setGeometry(QRect(0, 0, 797, 83));
        scrollLayout = new QGridLayout(scrollAreaWidgetContents);
        scrollLayout->setObjectName("scrollLayout");
        // This gap is also what paintEvent reads to decide how far each cell's background reaches
        // beyond the cell.
        scrollLayout->setSpacing(3);
        scrollLayout->setContentsMargins(0, 0, 0, 0);
        spacer = new QSpacerItem(20, 0, QSizePolicy::Minimum, QSizePolicy::Expanding);
        scrollLayout->addItem(spacer, 0, 0, 1, 1);
        // The layout has to be installed on the contents before this call, as QScrollArea
        // requires. The contents were created without a parent; from here on the scroll area owns
        // them.
        scrollArea->setWidget(scrollAreaWidgetContents);
        verticalLayout->addWidget(scrollArea);
    }

    static QFrame* Line(QWidget* pParent, const char* lpszName)
    {
        auto* pLine = new QFrame(pParent);
        pLine->setObjectName(lpszName);
        pLine->setFrameShape(QFrame::HLine);
        pLine->setFrameShadow(QFrame::Plain);
        pLine->setLineWidth(2);
        // A plain frame draws its line in the foreground colour, which is what this style sheet
        // sets.
        pLine->setStyleSheet("color: grey;");
        return pLine;
    }

    static QLabel* HeaderLabel(QWidget* pParent, const char* lpszName, const char* lpszText)
    {
        auto* pLabel = new QLabel(ChannelsText(lpszText), pParent);
        pLabel->setObjectName(lpszName);
        // A fixed policy keeps the label at its size hint, which SetColumnWidths measures, until
        // AlignHeader gives it the width of its column.
        pLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        pLabel->setFrameShape(QFrame::NoFrame);
        pLabel->setAlignment(Qt::AlignCenter);
        return pLabel;
    }

    // Returns the frame, which is the header widget of the column, and stores the label and button
    // inside it through the two reference parameters, so that the form's own fields are filled in
    // the same call.
    static QFrame* ButtonFrame(QWidget* pParent, const char* lpszName, const char* lpszLayout, int nSpacing,
                               QLabel*& pLabel, const char* lpszLabel, const char* lpszText, QToolButton*& pButton,
                               const char* lpszButton)
    {
        auto* pFrame = new QFrame(pParent);
        pFrame->setObjectName(lpszName);
        auto* pLayout = new QHBoxLayout(pFrame);
        pLayout->setObjectName(lpszLayout);
        pLayout->setSpacing(nSpacing);
        pLayout->setContentsMargins(0, 0, 0, 0);
        pLabel = new QLabel(ChannelsText(lpszText), pFrame);
        pLabel->setObjectName(lpszLabel);
        pLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        pLabel->setAlignment(Qt::AlignCenter);
        pLayout->addWidget(pLabel);
        pButton = new QToolButton(pFrame);
        pButton->setObjectName(lpszButton);
        pButton->setMinimumSize(26, 18);
        pLayout->addWidget(pButton, 0, Qt::AlignLeft | Qt::AlignVCenter);
        return pFrame;
    }
};

using MidiConsoleChannelsUI = TVQtDialogUIImpl<tagMidiConsoleChannelsForm>;

// The cast holds only because the constructor hands exactly this UI type to the form base. The
// reference points into the UI object, so it must not outlive the widget.
const tagMidiConsoleChannelsForm& ChannelsForm(const TVQtMidiConsoleChannelsWidget& widget)
{
    return static_cast<const MidiConsoleChannelsUI*>(widget.ui())->form();
}

// The header button's pictures from the theme's command icons.
void SetHeaderButtonImages(QToolButton* pButton, int nFamily)
{
    // Without a current theme the button keeps its default look. Otherwise the four state pictures
    // go into one style sheet, and Qt switches between them by button state.
    const CTheme* pTheme = GetCurrentTheme();
    if (pTheme == nullptr)
        return;
    const auto icon = [&](int nState) { return pTheme->GetCommandIcon(nFamily, nState, 0, false); };
    pButton->setStyleSheet(BuildToolButtonImageStyleSheet(icon(THEME_STATE_NORMAL), icon(THEME_STATE_PRESSED),
                                                          icon(THEME_STATE_HOVER), icon(THEME_STATE_DISABLED)));
}

} // namespace

TVQtMidiConsoleChannelsScrollAreaWidget::TVQtMidiConsoleChannelsScrollAreaWidget(QWidget* pParent)
    : QWidget(pParent)
{
    // The stripe colours are read once, at construction; without a theme the members keep their
    // initial values.
    if (const CTheme* pTheme = GetCurrentTheme()) {
        m_evenRow = pTheme->GetColor(THEME_ROW_EVEN);
        m_oddRow = pTheme->GetColor(THEME_ROW_ODD);
    }
}

QSize TVQtMidiConsoleChannelsScrollAreaWidget::sizeHint() const
{
    QSize size = QWidget::sizeHint();
    // An empty table asks for no height at all, whatever the grid would report. The count pointer
    // is null until the channels widget has called SetRowCount, and that is treated like zero
    // rows.
    if (m_pRowCount == nullptr || *m_pRowCount == 0)
        size.setHeight(0);
    return size;
}

void TVQtMidiConsoleChannelsScrollAreaWidget::paintEvent(QPaintEvent* pEvent)
{
    auto* pGrid = qobject_cast<QGridLayout*>(layout());
    if (pGrid != nullptr && m_pRowCount != nullptr) {
        QPainter painter(this);
        // Each cell is painted half a gap larger on every side. The division drops the remainder:
        // a spacing of 3 gives 1, so neighbouring cells grow by 2 pixels together and a 1-pixel
        // line stays unpainted between them.
        const int nGrowX = pGrid->horizontalSpacing() / 2;
        const int nGrowY = pGrid->verticalSpacing() / 2;
        for (int i = 0; i < *m_pRowCount; ++i) {
            for (int j = 0; j < TVQtMidiConsoleChannelsWidget::COLUMN_COUNT; ++j) {
                // The rectangle comes from the grid and not from a widget, so columns without a
                // widget in this row are striped as well. Row 0 takes the even colour, row 1 the
                // odd one.
                const QRect cell = pGrid->cellRect(i, j).adjusted(-nGrowX, -nGrowY, nGrowX, nGrowY);
                painter.fillRect(cell, i % 2 == 0 ? m_evenRow : m_oddRow);
            }
        }
    }
    QWidget::paintEvent(pEvent);
}

TVQtMidiConsoleChannelsWidget::TVQtMidiConsoleChannelsWidget(QWidget* pParent)
    : QWidget(pParent)
    , TVQtFormWidgetBase(new MidiConsoleChannelsUI(), this)
{
    // The form's widgets are used from here on, so the form base must have built them by the time
    // this body runs.
    const tagMidiConsoleChannelsForm& form = ChannelsForm(*this);
    SetHeaderButtonImages(form.btnPartName, ID_CONSOLE_SETTINGS_IMAGES);
    SetHeaderButtonImages(form.btnPort, ID_CONSOLE_SETTINGS_IMAGES);
    SetHeaderButtonImages(form.btnLock, ID_CONSOLE_LOCK_IMAGES);
    // Measured after the button pictures are set, because a style sheet can change the size hints
    // the widths are taken from.
    SetColumnWidths(true);
    // Passes the address, not the value: painting and size hint then see each change of the row
    // count without being told.
    form.scrollAreaWidgetContents->SetRowCount(&m_nRowCount);
}

void TVQtMidiConsoleChannelsWidget::SetColumnWidths(bool bShowLock)
{
    const tagMidiConsoleChannelsForm& form = ChannelsForm(*this);
    const auto header = form.Header();
    for (int i = 0; i < COLUMN_COUNT; ++i) {
        const int nWidth = header[static_cast<size_t>(i)]->sizeHint().width();
        // Only the minimum of the lock column drops to 0 when it isn't shown. Widgets still
        // visible in that column keep it open, and its header isn't hidden here.
        form.scrollLayout->setColumnMinimumWidth(i, i != COLUMN_LOCK || bShowLock ? nWidth : 0);
    }
}

void TVQtMidiConsoleChannelsWidget::AlignHeader()
{
    // Without rows there are no cells to measure, so the header keeps the widths it has.
    if (m_nRowCount == 0)
        return;
    const tagMidiConsoleChannelsForm& form = ChannelsForm(*this);
    const auto header = form.Header();
    for (int i = 0; i < COLUMN_COUNT; ++i) {
        // Row 0 stands for the whole column, since a grid column has one width. A column with no
        // item in row 0 is skipped and its header left alone. If a column was stretched to 60
        // pixels while its label needs 40, the label is fixed at 60.
        if (form.scrollLayout->itemAtPosition(0, i) != nullptr)
            header[static_cast<size_t>(i)]->setFixedWidth(form.scrollLayout->cellRect(0, i).width());
    }
}

// Opens an empty row at nRow and moves the rows from there on down by one; nRow equal to the row
// count appends. Other values out of range change nothing. The caller fills the new row with
// AddCell.
void TVQtMidiConsoleChannelsWidget::InsertRow(int nRow)
{
    if (nRow < 0 || nRow > m_nRowCount)
        return;
    const tagMidiConsoleChannelsForm& form = ChannelsForm(*this);
    QGridLayout* pGrid = form.scrollLayout;
    // removeItem doesn't delete the spacer, so it can be added again below. It has to leave first,
    // because it occupies the very row that the last strip moves into.
    pGrid->removeItem(form.spacer);
    // Runs from the bottom up so that each target row is already vacated. With 3 rows and nRow 1,
    // row 2 moves to 3, then row 1 to 2, and row 1 is left empty.
    for (int r = m_nRowCount - 1; r >= nRow; --r) {
        for (int c = 0; c < COLUMN_COUNT; ++c) {
            QLayoutItem* pItem = pGrid->itemAtPosition(r, c);
            QWidget* pWidget = pItem != nullptr ? pItem->widget() : nullptr;
            if (pWidget == nullptr)
                continue;
            // Must be read before removeWidget, which deletes the layout item; pItem is dangling
            // afterwards.
            const Qt::Alignment alignment = pItem->alignment();
            pGrid->removeWidget(pWidget);
            pGrid->addWidget(pWidget, r + 1, c, alignment);
        }
    }
    // Rows above already have this minimum, so only the new last index needs it. Going from 2 to 3
    // rows sets it on row 2, and the spacer then goes to row 3.
    pGrid->setRowMinimumHeight(m_nRowCount, ROW_MINIMUM_HEIGHT);
    ++m_nRowCount;
    pGrid->addItem(form.spacer, m_nRowCount, 0, 1, 1);
}

void TVQtMidiConsoleChannelsWidget::AddCell(QWidget* pWidget, int nRow, int nColumn, Qt::Alignment alignment)
{
    // The row must have been opened by InsertRow. A refused widget is simply not placed: it isn't
    // deleted, and the caller gets no sign of it.
    if (pWidget == nullptr || nRow < 0 || nRow >= m_nRowCount || nColumn < 0 || nColumn >= COLUMN_COUNT)
        return;
    ChannelsForm(*this).scrollLayout->addWidget(pWidget, nRow, nColumn, alignment);
}

// Deletes the cell widgets at once, so pointers to them are dangling afterwards, and it must not
// run inside an event handler of one of them. The spacer stays where it is until the next
// InsertRow moves it.
void TVQtMidiConsoleChannelsWidget::RemoveAllRows()
{
    QGridLayout* pGrid = ChannelsForm(*this).scrollLayout;
    for (int r = 0; r < m_nRowCount; ++r) {
        for (int c = 0; c < COLUMN_COUNT; ++c) {
            QLayoutItem* pItem = pGrid->itemAtPosition(r, c);
            if (QWidget* pWidget = pItem != nullptr ? pItem->widget() : nullptr) {
                // Taken out of the grid first, which frees pItem; the widget pointer was fetched
                // before that and remains valid for the delete.
                pGrid->removeWidget(pWidget);
                delete pWidget;
            }
        }
        // An emptied row takes no room until a strip fills it again.
        pGrid->setRowMinimumHeight(r, 0);
    }
    m_nRowCount = 0;
}

void TVQtMidiConsoleChannelsWidget::UpdateScrollGeometry()
{
    // Tells the enclosing layout to ask the scroll area for its size again. InsertRow and
    // RemoveAllRows don't do this themselves, so it belongs after a batch of row changes.
    ChannelsForm(*this).scrollArea->updateGeometry();
}

QGridLayout* TVQtMidiConsoleChannelsWidget::GetGrid() const
{
    // Widgets added directly to this grid bypass the range check of AddCell, and rows added this
    // way aren't counted, so they are neither striped nor cleared.
    return ChannelsForm(*this).scrollLayout;
}

TVQtMidiConsoleChannelsScrollAreaWidget* TVQtMidiConsoleChannelsWidget::GetScrollAreaWidget() const
{
    return ChannelsForm(*this).scrollAreaWidgetContents;
}

QWidget* TVQtMidiConsoleChannelsWidget::GetHeaderWidget(int nColumn) const
{
    // An unknown column gives null, so callers with a computed index have to check the result.
    if (nColumn < 0 || nColumn >= COLUMN_COUNT)
        return nullptr;
    return ChannelsForm(*this).Header()[static_cast<size_t>(nColumn)];
}

QToolButton* TVQtMidiConsoleChannelsWidget::GetPartNameButton() const
{
    return ChannelsForm(*this).btnPartName;
}

QToolButton* TVQtMidiConsoleChannelsWidget::GetPortButton() const
{
    return ChannelsForm(*this).btnPort;
}

QToolButton* TVQtMidiConsoleChannelsWidget::GetLockButton() const
{
    return ChannelsForm(*this).btnLock;
}

QLabel* TVQtMidiConsoleChannelsWidget::GetChannelLabel() const
{
    return ChannelsForm(*this).labelChannel;
}

QLabel* TVQtMidiConsoleChannelsWidget::GetMuteLabel() const
{
    return ChannelsForm(*this).labelMute;
}

void TVQtMidiConsoleChannelsWidget::resizeEvent(QResizeEvent* pEvent)
{
    AlignHeader();
    QWidget::resizeEvent(pEvent);
}

void TVQtMidiConsoleChannelsWidget::showEvent(QShowEvent* pEvent)
{
    // Aligns on show as well, so the header also matches rows that were filled while the widget
    // was hidden and no resize followed.
    AlignHeader();
    QWidget::showEvent(pEvent);
}

} // namespace tv
