// The console's track strips and their container: which strips a document
// gets and in which order, what each strip reads from the model, and how
// the channel area looks with them.

#include "../ConversionDocument.h"
#include "MidiEditorTestSupport.h"
#include "MIDI/Editor/MidiConsoleChannelsWidget.h"
#include "MIDI/Editor/TrPlDlg.h"
#include "MIDI/Editor/TrPlayCtrls.h"
#include "MIDI/MidiOutPort.h"
#include "MIDI/MidiPortTable.h"
#include "Score/InstrumentTemplateSet.h"
#include "UI/Theme.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tv {
namespace {

using midieditortest::MidiViewDocument;

// The mapper and three devices, "A" to "C"; B (slot 2) is switched off.
std::vector<CMidiOutPort> StripTestPorts()
{
    // The slot is the place in this list, one above the device number: A is slot 1, B slot 2 and C
    // slot 3.
    return {CMidiOutPort(CMidiOutPort::MAPPER_DEVICE, CString("MIDI Mapper")), CMidiOutPort(0, CString("Soundfont A")),
            CMidiOutPort(1, CString("Out B")), CMidiOutPort(2, CString("Out C"))};
}
// Bit n switches slot n on, so the value is binary 1010 and B's bit 2 is clear.
constexpr DWORD STRIP_TEST_MASK = (1u << 1) | (1u << 3);

// Three MIDI-only parts. The first part's track plays W (port B, which is
// off, channel 1); the second plays nothing; the third plays X (port C,
// channel 6), Z and Y (both port A, channel 3), used in that order.
class ThreePartStripDocument : public MidiViewDocument {
public:
    ThreePartStripDocument()
    {
        // The parts come first because the notes below go into their tracks.
        for (int p = 0; p < 3; ++p)
            midi_test::AddPartWithTrack(*this, 2);
        w = Instrument(2, 0);
        x = Instrument(3, 5);
        // Y and Z share port and channel, so only the order of use can separate them. Y is created
        // first but used last, which would expose a sort by creation.
        y = Instrument(1, 2);
        z = Instrument(1, 2);
        AddNote(midi.GetPart(0)->GetTrack(1), w, 0);
        // X is used first but has the higher port, so the strips must come out as Z, Y, X.
        for (CMidiInstrument* pInstrument : {x, z, y})
            AddNote(midi.GetPart(2)->GetTrack(1), pInstrument, 0);
    }

    // The document's instrument set owns the instrument; the pointer returned is good while the
    // document lives. Channels count from zero here and from one on the strips.
    CMidiInstrument* Instrument(int nPort, int nChannel)
    {
        CMidiInstrument* pInstrument =
            midi.GetInstrumentSet().AddExisting(std::make_unique<CMidiInstrument>(midi.NextObjectId()));
        pInstrument->SetPort(nPort);
        pInstrument->SetChannel(nChannel);
        pInstrument->SetChannelFixed(TRUE);
        return pInstrument;
    }

    void AddNote(CMidiTrack* pTrack, CMidiInstrument* pInstrument, int nTick)
    {
        // The event is stored relative to its bar, while PlaceNote takes the absolute tick: in a
        // bar starting at 480, tick 500 would be stored as 20. The note is created with length 0
        // and gets its 120 ticks from PlaceNote.
        CMidiMeasure* pMeasure = pTrack->GetMeasureAt(nTick, FALSE);
        auto* pNote = static_cast<CMidiNote*>(pMeasure->AddEvent(
            std::make_unique<CMidiNote>(midi.NextObjectId(), 60, 100, nTick - pMeasure->GetStartTick(), 0)));
        pNote->SetInstrument(pInstrument);
        pTrack->PlaceNote(pNote, nTick, 120);
    }

    CMidiInstrument* w = nullptr;
    CMidiInstrument* x = nullptr;
    CMidiInstrument* y = nullptr;
    CMidiInstrument* z = nullptr;
};

// A score of two parts, each of one named staff with a chord, and two
// instrument templates of the same name.
class TwoPartStripScoreDocument : public midi_test::ConversionDocument {
public:
    TwoPartStripScoreDocument()
    {
        for (const char* lpszName : {"Flute", "Cello"}) {
            CSystemManager& manager = AddPart(1, 2);
            manager.GetStaff(0)->SetNameText(lpszName);
            midi_test::Chord(manager.GetSystem(0)->GetMeasure(0), 0, 1, scoretest::QUARTER, {2});
        }
        CInstrumentTemplateSet& templates = score.GetInstrumentTemplates();
        // The count tells how many entries of the template array are in use, so it goes with the
        // two names set below.
        templates.count = 2;
        templates.templates[0].SetName("Oboe");
        templates.templates[1].SetName("Oboe");
        // Building comes last, when staves, chords and templates are all in place.
        Build();
    }
};

// A channels widget under a container, in the light theme, over the test
// port table.
class TrackStripTest : public ::testing::Test {
protected:
    // No strips exist yet: a test makes its own document and hands it to Rebuild.
    TrackStripTest()
        : m_pPreviousTheme(GetCurrentTheme())
    {
        SetCurrentTheme(&m_theme);
        m_pChannels = std::make_unique<TVQtMidiConsoleChannelsWidget>();
    }
    ~TrackStripTest() override
    {
        // A test's document is a local and is already gone here, so destroying the container must
        // not reach into its CMidi. The container still goes before the widget it is attached to.
        m_pContainer.reset();
        m_pChannels.reset();
        SetCurrentTheme(m_pPreviousTheme);
    }

    // The container keeps working on the given document, which must outlive its use in the test.
    // The reference returned is good until the next call.
    CTrPlDlg& Rebuild(CMidi* pMidi)
    {
        m_pContainer = std::make_unique<CTrPlDlg>(pMidi);
        m_pContainer->Attach(m_pChannels.get());
        m_pContainer->RebuildStrips();
        return *m_pContainer;
    }
    template <class Widget = QWidget>
    Widget* Cell(int nRow, int nColumn) const
    {
        // Null means either an empty cell or a widget of another class; tests use both meanings.
        QLayoutItem* pItem = m_pChannels->GetGrid()->itemAtPosition(nRow, nColumn);
        return pItem != nullptr ? qobject_cast<Widget*>(pItem->widget()) : nullptr;
    }
    std::string CellText(int nRow, int nColumn) const
    {
        if (auto* pLabel = Cell<QLabel>(nRow, nColumn))
            return pLabel->text().toStdString();
        if (auto* pButton = Cell<QPushButton>(nRow, nColumn))
            return pButton->text().toStdString();
        if (auto* pBox = Cell<QComboBox>(nRow, nColumn))
            return pBox->currentText().toStdString();
        // Reached for an empty cell or another widget class, such as the name edit; no expected
        // text equals it.
        return "?";
    }
    // Column 9 holds a composite widget, so the label is looked up by name inside it.
    QLabel* VolumeText(int nRow) const { return Cell(nRow, 9)->findChild<QLabel*>("labelVolume"); }

    CLightTheme m_theme;
    CTheme* m_pPreviousTheme;
    CMidiPortTable m_ports{StripTestPorts(), STRIP_TEST_MASK};
    std::unique_ptr<TVQtMidiConsoleChannelsWidget> m_pChannels;
    std::unique_ptr<CTrPlDlg> m_pContainer;
};

TEST_F(TrackStripTest, AMidiDocumentOfThreePartsNumbersItsStripsByPartAndTrack)
{
    ThreePartStripDocument doc;
    CTrPlDlg& container = Rebuild(&doc.midi);
    // One strip for each instrument a track uses: one for the first part, none for the silent
    // second and three for the third.
    ASSERT_EQ(container.GetStrips().size(), 4u);
    EXPECT_EQ(m_pChannels->GetRowCount(), 4);
    EXPECT_EQ(m_pChannels->GetScrollAreaWidget()->findChildren<QLabel*>("labelTrack").size(), 4);
    // W, then the third part's track: Z and Y (equal, in the order of first
    // use), then X on the higher port.
    const CMidiInstrument* order[] = {doc.w, doc.z, doc.y, doc.x};
    struct Row {
        const char* lpszTrack;
        const char* lpszVoice;
        const char* lpszChannel;
        const char* lpszPort;
    };
    // The track text is the part counted from one and the track, so part index 2 gives 3:1.
    // Channel 0 shows as 1, padded to two places. W reads A although it is set to B, because B is
    // off.
    const Row rows[] = {{"1:1", " 1", " 1", "A"}, {"3:1", " 3", " 3", "A"}, {"3:1", " 3", " 3", "A"},
                        {"3:1", " 6", " 6", "C"}};
    for (int r = 0; r < 4; ++r) {
        SCOPED_TRACE("row " + std::to_string(r));
        // Z and Y show the same texts, so only the pointers prove their order.
        EXPECT_EQ(container.GetStrips()[static_cast<size_t>(r)]->GetInstrument(), order[r]);
        EXPECT_EQ(container.GetStrips()[static_cast<size_t>(r)]->GetRow(), r);
        EXPECT_EQ(CellText(r, 0), rows[r].lpszTrack);
        EXPECT_EQ(CellText(r, 1), rows[r].lpszVoice);
        EXPECT_EQ(CellText(r, 3), rows[r].lpszChannel);
        EXPECT_EQ(CellText(r, 4), rows[r].lpszPort);
        // The document sets no volume, pan or transposition, so these are the values of a new
        // instrument.
        EXPECT_EQ(VolumeText(r)->text().toStdString(), "100");
        EXPECT_EQ(Cell(r, 10)->findChild<QLabel*>("labelPan")->text().toStdString(), "0");
        EXPECT_EQ(CellText(r, 11), "0");
        // Without a score: the name edit, and no lock box.
        EXPECT_EQ(Cell(r, 2), Cell<QLineEdit>(r, 2));
        EXPECT_EQ(Cell(r, TVQtMidiConsoleChannelsWidget::COLUMN_LOCK), nullptr);
    }
}

TEST_F(TrackStripTest, ThePortListSkipsTheMapperAndGreysPortsThatAreOff)
{
    ThreePartStripDocument doc;
    Rebuild(&doc.midi);
    auto* pPorts = Cell<QComboBox>(0, 4);
    ASSERT_NE(pPorts, nullptr);
    // Four ports less the mapper.
    ASSERT_EQ(pPorts->count(), 3);
    auto* pModel = qobject_cast<QStandardItemModel*>(pPorts->model());
    // Whether an entry is enabled is a property of the model's item, which the combo box itself
    // does not offer.
    ASSERT_NE(pModel, nullptr);
    const char* const letters[] = {"A", "B", "C"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(letters[i]);
        EXPECT_EQ(pPorts->itemText(i).toStdString(), letters[i]);
        // The entry carries its port slot, one above its index since the mapper is left out: B is
        // index 1 and slot 2.
        EXPECT_EQ(pPorts->itemData(i).toInt(), i + 1);
        EXPECT_EQ(pModel->item(i)->isEnabled(), i != 1);
    }
    // W sits on B, which is off: the box shows A, and W stays on B.
    EXPECT_EQ(pPorts->currentIndex(), 0);
    // Showing a substitute must not write back to the model, or opening the console would move the
    // instrument to another port.
    EXPECT_EQ(doc.w->GetPort(), 2);
}

TEST_F(TrackStripTest, RefreshesReachTheStripsOfAPortAndChannelOrAll)
{
    ThreePartStripDocument doc;
    Rebuild(&doc.midi);
    // Setting the model does not touch the strips; every label still reads 100 until a refresh
    // reaches it. The rows are W, Z, Y, X.
    doc.z->SetVolume(90);
    doc.y->SetVolume(30);
    doc.x->SetVolume(40);
    doc.w->SetVolume(50);
    const auto texts = [&] {
        std::string text;
        for (int r = 0; r < 4; ++r)
            text += VolumeText(r)->text().toStdString() + " ";
        return text;
    };
    // The two numbers are the first and last field kind, both included. Z is on port 1, channel 2,
    // and so is Y, so rows 1 and 2 both change while W and X keep 100.
    CTrPlayCtrls::RefreshInstrumentStrips(doc.z, 12, 12);
    EXPECT_EQ(texts(), "100 90 30 100 ");
    CTrPlayCtrls::RefreshTrackStrips(doc.midi.GetPart(2)->GetTrack(1), doc.x, 11, 12);
    // Only X on that track has port 3 and channel 5, so row 3 alone is added.
    EXPECT_EQ(texts(), "100 90 30 40 ");
    // Kind 16 and beyond are no fields.
    CTrPlayCtrls::RefreshInstrumentStrips(nullptr, 12, 16);
    // A null instrument addresses all strips, which at last brings W to 50.
    EXPECT_EQ(texts(), "50 90 30 40 ");
    auto* pFader = Cell(1, 9)->findChild<QAbstractSlider*>("sliderVolume");
    // The fader is a field of its own below kind 12, and Z's strip has been refreshed only from 12
    // up, so it still stands at 100 beside a text of 90.
    EXPECT_EQ(pFader->value(), 100);
    // Kinds 0 to 15 cover the whole strip.
    CTrPlayCtrls::RefreshInstrumentStrips(nullptr, 0, 15);
    EXPECT_EQ(pFader->value(), 90);
}

TEST_F(TrackStripTest, ATranspositionOutsideTheListLeavesTheSelection)
{
    ThreePartStripDocument doc;
    CTrPlDlg& container = Rebuild(&doc.midi);
    CTrPlayCtrls& strip = *container.GetStrips()[1];
    auto* pBox = Cell<QComboBox>(1, 11);
    // From 24 down to -24 with zero is 49 entries, and the index is 24 less the transposition: 5
    // is at 19, -24 at 48.
    ASSERT_EQ(pBox->count(), 49);
    EXPECT_EQ(pBox->itemText(0).toStdString(), "24");
    EXPECT_EQ(pBox->itemText(48).toStdString(), "-24");
    struct Case {
        int nTranspose;
        const char* lpszShown;
    };
    // The order of the cases matters, since a value outside the list shows what the case before it
    // selected: 30 leaves 5, and -25 leaves -24.
    for (const Case& c : {Case{5, "5"}, Case{30, "5"}, Case{-24, "-24"}, Case{-25, "-24"}, Case{0, "0"}}) {
        SCOPED_TRACE(c.nTranspose);
        doc.z->SetTranspose(c.nTranspose);
        strip.Refresh(CTrPlayCtrls::fieldTransposition, CTrPlayCtrls::fieldTransposition);
        EXPECT_EQ(pBox->currentText().toStdString(), c.lpszShown);
    }
}

TEST_F(TrackStripTest, RefreshingWritesWithTheWidgetsSignalsBlocked)
{
    ThreePartStripDocument doc;
    CTrPlDlg& container = Rebuild(&doc.midi);
    auto* pChannel = Cell<QComboBox>(1, 3);
    auto* pFader = Cell(1, 9)->findChild<QAbstractSlider*>("sliderVolume");
    // Moving a fader by its signal records an undo step, so a refresh that let signals through
    // would turn merely showing a value into an edit.
    int nSignals = 0;
    QObject::connect(pChannel, &QComboBox::currentIndexChanged, [&] { ++nSignals; });
    QObject::connect(pFader, &QAbstractSlider::valueChanged, [&] { ++nSignals; });
    // Both values differ from the ones shown, 2 to 7 and 100 to 12, so an unblocked write would be
    // counted.
    doc.z->SetChannel(7);
    doc.z->SetVolume(12);
    container.GetStrips()[1]->Refresh(0, 15);
    EXPECT_EQ(pChannel->currentText().toStdString(), " 8");
    EXPECT_EQ(pFader->value(), 12);
    EXPECT_EQ(nSignals, 0);
}

TEST_F(TrackStripTest, AScoreDocumentShowsTheNameBoxAndALockBoxThatRefusesInput)
{
    TwoPartStripScoreDocument doc;
    CTrPlDlg& container = Rebuild(&doc.midi);
    ASSERT_EQ(container.GetStrips().size(), 2u);
    // The mouse clicks below need real geometry, so the widget is shown and its layout events are
    // run first.
    m_pChannels->resize(1100, 300);
    m_pChannels->show();
    QApplication::processEvents();
    const char* const names[] = {"Flute", "Cello"};
    for (int r = 0; r < 2; ++r) {
        SCOPED_TRACE(names[r]);
        // A score's strips show the track text without a part number, so both rows read the same.
        EXPECT_EQ(CellText(r, 0), "1");
        auto* pNames = Cell<QComboBox>(r, 2);
        ASSERT_NE(pNames, nullptr);
        QStringList items;
        for (int i = 0; i < pNames->count(); ++i)
            items << pNames->itemText(i);
        // The staff names come first, then the templates; the two of equal name are both kept.
        EXPECT_EQ(items.join(",").toStdString(), "Flute,Cello,Oboe,Oboe");
        EXPECT_EQ(pNames->currentText().toStdString(), names[r]);
        ASSERT_NE(Cell<QCheckBox>(r, TVQtMidiConsoleChannelsWidget::COLUMN_LOCK), nullptr);
    }
    // The name edits are still created for a score, but stay hidden behind the name boxes.
    for (QLineEdit* pEdit : m_pChannels->findChildren<QLineEdit*>("lineEditPartName"))
        EXPECT_TRUE(pEdit->isHidden());

    auto* pLock = Cell<QCheckBox>(0, TVQtMidiConsoleChannelsWidget::COLUMN_LOCK);
    auto* pMute = Cell<QCheckBox>(0, 7);
    // The starting state is noted instead of assumed, as the test is about change only.
    const bool bLocked = pLock->isChecked();
    QTest::mouseClick(pLock, Qt::LeftButton);
    pLock->setFocus();
    QTest::keyClick(pLock, Qt::Key_Space);
    EXPECT_EQ(pLock->isChecked(), bLocked);
    // The same click reaches an ordinary box.
    QTest::mouseClick(pMute, Qt::LeftButton);
    EXPECT_TRUE(pMute->isChecked());
}

TEST_F(TrackStripTest, StaffVoicesComeFirstInPartStaffAndVoiceOrder)
{
    midi_test::ConversionDocument doc;
    // The first part has two staves and the second one, which gives neighbours that differ in
    // voice, in staff and in part.
    CSystemManager& first = doc.AddPart(2, 1);
    CSystemManager& second = doc.AddPart(1, 1);
    // The voices have their MIDI instruments only after the build, so they are fetched below it.
    doc.Build();
    CMidiInstrument* a0 = first.GetStaff(0)->GetVoiceInstrument(0);
    CMidiInstrument* a0v1 = first.GetStaff(0)->GetVoiceInstrument(1);
    CMidiInstrument* a1 = first.GetStaff(1)->GetVoiceInstrument(0);
    CMidiInstrument* b0 = second.GetStaff(0)->GetVoiceInstrument(0);
    // Makes an instrument that belongs to no staff voice, so that only port and channel can place
    // it.
    auto freeInstrument = [&](int nPort, int nChannel) {
        CMidiInstrument* pInstrument =
            doc.midi.GetInstrumentSet().AddExisting(std::make_unique<CMidiInstrument>(doc.midi.NextObjectId()));
        pInstrument->SetPort(nPort);
        pInstrument->SetChannel(nChannel);
        return pInstrument;
    };
    // The digits in the names are port and channel: free12 is port 1, channel 2, and free12b has
    // the same pair.
    CMidiInstrument* free12 = freeInstrument(1, 2);
    CMidiInstrument* free15 = freeInstrument(1, 5);
    CMidiInstrument* free20 = freeInstrument(2, 0);
    CMidiInstrument* free12b = freeInstrument(1, 2);
    for (CMidiInstrument* pInstrument : {a0, a0v1, a1, b0})
        ASSERT_NE(pInstrument, nullptr);
    struct Case {
        const char* lpszName;
        CMidiInstrument* a;
        CMidiInstrument* b;
        bool bBefore;
    };
    // A higher rank decides before a lower one: a0v1 precedes a1 because the staff outweighs the
    // voice, and free15 precedes free20 because port 1 outweighs channel 5. Equal instruments give
    // false both ways, as a sort's comparison must, which leaves their order to the sequence they
    // came in.
    const Case cases[] = {
        {"lower voice on one staff", a0, a0v1, true},   {"higher voice on one staff", a0v1, a0, false},
        {"lower staff of a part", a0v1, a1, true},      {"higher staff of a part", a1, a0, false},
        {"lower part", a1, b0, true},                   {"higher part", b0, a0, false},
        {"staff before free", b0, free12, true},        {"free after staff", free12, a0, false},
        {"lower channel", free12, free15, true},        {"lower port", free15, free20, true},
        {"higher port", free20, free12, false},         {"equal free", free12, free12b, false},
        {"equal free, swapped", free12b, free12, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lpszName);
        EXPECT_EQ(CTrPlDlg::StripOrder(c.a, c.b), c.bBefore);
    }
}

TEST_F(TrackStripTest, ARebuildReplacesTheStripsAndAnEmptyDocumentLeavesAnEmptyGrid)
{
    ThreePartStripDocument doc;
    CTrPlDlg& container = Rebuild(&doc.midi);
    // A second rebuild must drop the old strips first; otherwise eight would be counted here.
    container.RebuildStrips();
    EXPECT_EQ(container.GetStrips().size(), 4u);
    // The strip list is shared by the whole class and is what the static refreshes rely on, so it
    // has to follow each rebuild.
    EXPECT_EQ(CTrPlayCtrls::GetStripList().size(), 4u);
    // The name boxes a MIDI document does not use go with their strips.
    const auto unplaced = [&](const char* lpszName) {
        // Widgets placed in the grid belong to the scroll area's contents, so the direct children
        // of this name are those that were never placed.
        return m_pChannels->findChildren<QWidget*>(lpszName, Qt::FindDirectChildrenOnly).size();
    };
    EXPECT_EQ(unplaced("cbPartName"), 4);
    EXPECT_EQ(unplaced("labelPartName"), 4);
    EXPECT_EQ(m_pChannels->GetScrollAreaWidget()->findChildren<QLabel*>("labelTrack").size(), 4);

    MidiViewDocument empty;
    container.SetMidi(&empty.midi);
    // SetMidi only exchanges the document; the old strips stay until the rebuild.
    EXPECT_EQ(container.GetStrips().size(), 4u);
    container.RebuildStrips();
    EXPECT_TRUE(container.GetStrips().empty());
    EXPECT_TRUE(CTrPlayCtrls::GetStripList().empty());
    EXPECT_EQ(unplaced("cbPartName"), 0);
    EXPECT_EQ(unplaced("checkBoxLock"), 0);
    EXPECT_EQ(m_pChannels->GetRowCount(), 0);
    // Pending layout events run before the contents' size is read.
    QApplication::processEvents();
    EXPECT_TRUE(m_pChannels->GetScrollAreaWidget()->findChildren<QLabel*>("labelTrack").isEmpty());
    // No row height or margin may remain from the four removed rows.
    EXPECT_EQ(m_pChannels->GetScrollAreaWidget()->sizeHint().height(), 0);

    container.SetMidi(&doc.midi);
    container.RebuildStrips();
    // OnDestroy has to empty the shared list by itself, while the container object still exists.
    container.OnDestroy();
    EXPECT_TRUE(CTrPlayCtrls::GetStripList().empty());
}

TEST_F(TrackStripTest, TheTranspositionLockDisablesTheBoxesUntilItIsReleased)
{
    ThreePartStripDocument doc;
    CTrPlDlg& container = Rebuild(&doc.midi);
    // One digit for each row, so a single comparison shows which boxes are enabled.
    const auto enabled = [&] {
        std::string text;
        for (int r = 0; r < 4; ++r)
            text += Cell(r, 11)->isEnabled() ? "1" : "0";
        return text;
    };
    EXPECT_EQ(enabled(), "1111");
    container.SetTransposeLock(TRUE);
    EXPECT_EQ(enabled(), "0000");
    // The container keeps the lock and applies it to newly made strips; a lock held only by the
    // boxes would be lost here.
    container.RebuildStrips();
    EXPECT_EQ(enabled(), "0000");
    // Releasing acts on the existing strips at once, without a rebuild.
    container.SetTransposeLock(FALSE);
    EXPECT_EQ(enabled(), "1111");
    EXPECT_FALSE(container.GetTransposeLock());
}

TEST_F(TrackStripTest, TheChannelAreaPaintsAlternatingRowsTheVoiceColourAndTheBoxImages)
{
    ThreePartStripDocument doc;
    Rebuild(&doc.midi);
    m_pChannels->resize(1100, 300);
    m_pChannels->show();
    QApplication::processEvents();
    QWidget* pContents = m_pChannels->GetScrollAreaWidget();
    const QImage image = pContents->grab().toImage();
    const QGridLayout& grid = *m_pChannels->GetGrid();
    // The grabbed image is in device pixels: at a ratio of 2, the point (10, 5) is read at (20,
    // 10).
    const auto pixel = [&](QPoint point) { return image.pixelColor(point * image.devicePixelRatio()); };
    // The first cell's top left corner, which no strip widget covers.
    EXPECT_EQ(pixel(grid.cellRect(0, 0).topLeft() + QPoint(0, 1)), m_theme.GetColor(THEME_ROW_EVEN));
    EXPECT_EQ(pixel(grid.cellRect(1, 0).topLeft() + QPoint(0, 1)), m_theme.GetColor(THEME_ROW_ODD));
    // Row 2 has the even colour again, and in column 5, so the stripe runs across the row and not
    // just behind its first cell.
    EXPECT_EQ(pixel(grid.cellRect(2, 5).topLeft() + QPoint(0, 1)), m_theme.GetColor(THEME_ROW_EVEN));

    auto* pVoice = Cell<QPushButton>(3, 1);
    // The colour has red in its lowest byte, then green, then blue, so 0x0000FF is pure red; it is
    // taken apart below for QColor.
    const DWORD crVoice = doc.x->GetColor();
    EXPECT_EQ(pixel(pVoice->geometry().topLeft() + QPoint(1, 1)).rgb(),
              QColor(crVoice & 0xFF, (crVoice >> 8) & 0xFF, (crVoice >> 16) & 0xFF).rgb());

    // The mute box draws its picture: ink that is not the row's colour.
    const QRect mute = Cell(0, 7)->geometry();
    int nInk = 0;
    // A QRect's bottom and right are its last row and column, so both loops include them. The
    // geometry is relative to the contents widget, the same origin as the image.
    for (int y = mute.top(); y <= mute.bottom(); ++y) {
        for (int x = mute.left(); x <= mute.right(); ++x)
            nInk += pixel(QPoint(x, y)) != m_theme.GetColor(THEME_ROW_EVEN) ? 1 : 0;
    }
    // A lower bound and not an exact count, so the test proves that a picture is drawn without
    // fixing its pixels.
    EXPECT_GT(nInk, 20);
}

} // namespace
} // namespace tv
