// The score document's own settings and their pages in the settings dialog.
#include "Tonvia4Doc.h"

#include "Mac/MacMFC/FontFamilyList.h"
#include "Mac/MacMFC/Rect.h"
#include "Resources/ResourceIds.h"
#include "Resources/StringTable.h"
#include "Settings/PropertyItem.h"

#include <QCoreApplication>

#include <list>
#include <vector>

namespace tv {
namespace {

constexpr const char* kTimesNewRoman = "Times New Roman";
constexpr UINT PROPERTY_TEXT_STYLES_BUTTON = 8292;
constexpr UINT ID_TEXT_STYLES = 33212;
constexpr UINT PROPERTY_LAST_MEASURE_NUMBERS = 8299;

// A text kind of the "Text symbols" page: its label, its font and whether
// it is bold and italic by default.
struct DocTextRow {
    UINT nLabelId;
    UINT nFontId;
    const char* lpszFont;
    bool bBold;
    bool bItalic;
};

// One page of the settings dialog laid out in rows: group boxes stacked
// downwards, in each row a label on the left and a control on the right.
// Each row declares its property, then the property's controls.
class DocPropertyGrid {
public:
    static constexpr int LEFT = 10;
    static constexpr int RIGHT = 640;
    static constexpr int ROW_HEIGHT = 26;
    static constexpr int LABEL_LEFT = 20;
    static constexpr int CONTROL_LEFT = 230;
    static constexpr int CONTROL_WIDTH = 220;

    DocPropertyGrid(IPropertiesOwner& owner, UINT nPageId, bool bLoad) : m_owner(owner), m_bLoad(bLoad)
    {
        owner.AddPage(nPageId);
    }

    // A group box for the rows that follow, under the previous one.
    void Group(UINT nTitleId, int nRows) { m_owner.AddGroup(nTitleId, NextGroupRect(nRows)); }
    void Group(const CString& strTitle, int nRows) { m_owner.AddGroup(strTitle, NextGroupRect(nRows)); }

    // A choice list whose value is the position of the chosen entry.
    void Choice(UINT nId, int nDefault, UINT nLabelId, const std::vector<UINT>& entries)
    {
        m_owner.DeclareInt(nId, m_bLoad, nDefault);
        m_owner.AddLabel(nLabelId, LabelRect(), 0, 0, 0);
        m_owner.AddCombo(entries, ControlRect(CONTROL_LEFT, CONTROL_WIDTH), 1);
        NextRow();
    }
    void Check(UINT nId, bool bDefault, UINT nTextId)
    {
        Check(nId, bDefault, LoadStringResource(nTextId));
    }
    void Check(UINT nId, bool bDefault, const CString& strText)
    {
        m_owner.DeclareBool(nId, m_bLoad, bDefault);
        m_owner.AddCheckBox(strText, ControlRect(LABEL_LEFT, RIGHT - LABEL_LEFT - 20), 1);
        NextRow();
    }
    void Spin(UINT nId, int nDefault, UINT nLabelId, int nMin, int nMax)
    {
        m_owner.DeclareInt(nId, m_bLoad, nDefault);
        m_owner.AddLabel(nLabelId, LabelRect(), 0, 0, 0);
        m_owner.AddSpin(ControlRect(CONTROL_LEFT, 80), 1, nMin, nMax);
        NextRow();
    }
    // The value is the chosen family's name.
    void Font(UINT nId, const char* lpszDefault, UINT nLabelId)
    {
        m_owner.DeclareStringProperty(nId, m_bLoad, CString(lpszDefault), false);
        m_owner.AddLabel(nLabelId, LabelRect(), 0, 0, 0);
        m_owner.AddCombo(FontFamilies(), ControlRect(CONTROL_LEFT, CONTROL_WIDTH), 1, 0);
        NextRow();
    }
    // A range whose value shows beside it as a percentage.
    void Percent(UINT nId, int nDefault, UINT nLabelId, int nMin, int nMax)
    {
        m_owner.DeclareInt(nId, m_bLoad, nDefault);
        m_owner.AddLabel(nLabelId, LabelRect(), 0, 0, 0);
        const CRect valueRect = ControlRect(CONTROL_LEFT + CONTROL_WIDTH + 10, 60);
        m_owner.AddSlider(ControlRect(CONTROL_LEFT, CONTROL_WIDTH), nMin, nMax, 1, PROPERTY_SLIDER_WITH_LABEL,
                          &valueRect, "%d%%");
        NextRow();
    }
    // A colour: its label, the button that changes it and a swatch.
    void Colour(UINT nId, DWORD dwDefault)
    {
        m_owner.DeclareDword(nId, m_bLoad, dwDefault);
        m_owner.AddLabel(IDS_COLOR, LabelRect(), 0, 0, 0);
        m_owner.AddButton(IDS_CHANGE_COLOR, ControlRect(CONTROL_LEFT, 90), 1);
        m_owner.AddLabel(CString(), ControlRect(CONTROL_LEFT + 100, 40), 2, 0, 0);
        NextRow();
    }
    void Command(UINT nId, UINT nCommandId, UINT nTextId)
    {
        m_owner.DeclareCommand(nId, nCommandId);
        m_owner.AddButton(nTextId, ControlRect(RIGHT - 130, 120), 1);
        NextRow();
    }

    // The "Text symbols" table: column heads, then one row per text kind
    // with its font, bold, italic, underline and size in %.
    void TextTable(const std::vector<DocTextRow>& rows)
    {
        static constexpr int FONT_LEFT = 180;
        static constexpr int CHECK_LEFTS[] = {370, 430, 495};
        static constexpr int SIZE_LEFT = 560;
        const int nHeadTop = m_nRowTop;
        NextRow();
        bool bHeads = true;
        for (const DocTextRow& row : rows) {
            m_owner.DeclareStringProperty(row.nFontId, m_bLoad, CString(row.lpszFont), false);
            if (bHeads) {
                // The heads go with the first item: a control needs an item
                // to stand on the page.
                m_owner.AddLabel(IDS_FONT_NAME, CRect(FONT_LEFT, nHeadTop, FONT_LEFT + 160, nHeadTop + 20), 0, 0, 0);
                const UINT heads[] = {IDS_FONT_BOLD, IDS_FONT_ITALIC, IDS_FONT_UNDERLINE};
                for (size_t i = 0; i < 3; ++i)
                    m_owner.AddLabel(heads[i], CRect(CHECK_LEFTS[i] - 10, nHeadTop, CHECK_LEFTS[i] + 50, nHeadTop + 20),
                                     0, 0, 0);
                m_owner.AddLabel(IDS_SIZE_PERCENT, CRect(SIZE_LEFT, nHeadTop, RIGHT, nHeadTop + 20), 0, 0, 0);
                bHeads = false;
            }
            m_owner.AddLabel(row.nLabelId, CRect(LABEL_LEFT, m_nRowTop, FONT_LEFT - 10, m_nRowTop + 20), 0, 0, 0);
            m_owner.AddCombo(FontFamilies(), ControlRect(FONT_LEFT, 160), 1, 0);
            const bool defaults[] = {row.bBold, row.bItalic, false};
            for (size_t i = 0; i < 3; ++i) {
                m_owner.DeclareBool(row.nFontId + 1 + static_cast<UINT>(i), m_bLoad, defaults[i]);
                m_owner.AddCheckBox(CString(), ControlRect(CHECK_LEFTS[i], 20), 1);
            }
            m_owner.DeclareInt(row.nFontId + 4, m_bLoad, 100);
            m_owner.AddSpin(ControlRect(SIZE_LEFT, 60), 1, 10, 300);
            NextRow();
        }
    }

private:
    CRect NextGroupRect(int nRows)
    {
        const CRect rect(LEFT, m_nGroupTop, RIGHT, m_nGroupTop + 30 + nRows * ROW_HEIGHT);
        m_nGroupTop = rect.bottom + 10;
        m_nRowTop = rect.top + 24;
        return rect;
    }
    CRect LabelRect() const { return CRect(LABEL_LEFT, m_nRowTop, CONTROL_LEFT - 10, m_nRowTop + 20); }
    CRect ControlRect(int nLeft, int nWidth) const { return CRect(nLeft, m_nRowTop, nLeft + nWidth, m_nRowTop + 20); }
    void NextRow() { m_nRowTop += ROW_HEIGHT; }

    // The families a font list offers, read once per page.
    const std::vector<CString>& FontFamilies()
    {
        if (m_families.empty()) {
            std::list<CString> families;
            FillFontFamilyList(families);
            m_families.assign(families.begin(), families.end());
        }
        return m_families;
    }

    IPropertiesOwner& m_owner;
    bool m_bLoad;
    int m_nGroupTop = 10;
    int m_nRowTop = 34;
    std::vector<CString> m_families;
};

CString DocLiteralText(const char* lpszText)
{
    return CString(QCoreApplication::translate("CTonvia4Doc", lpszText));
}

} // namespace

void CTonvia4Doc::RegisterProperties()
{
    // The document's own settings travel in its files; they are not stored.
    CreateVisibleSet(false);
    SetVisibleSetCaption(LoadStringResource(IDS_DOCUMENT_PREFERENCES));
    {
        DocPropertyGrid grid(*this, IDS_PAGE_TEXT_SYMBOLS, false);
        // The table's heads, its seven rows and the button.
        grid.Group(IDS_PAGE_TEXT_SYMBOLS, 9);
        grid.TextTable({
            {IDS_MULTIMEASURE_RESTS, 8256, kTimesNewRoman, true, true},
            {IDS_TUPLETS, 8262, kTimesNewRoman, true, true},
            {IDS_TEXT_KIND_DYNAMICS, 8268, kTimesNewRoman, true, true},
            {IDS_CODA_MARKINGS, 8274, kTimesNewRoman, true, true},
            {IDS_TEXT_KIND_TEMPO, 8280, kTimesNewRoman, true, true},
            {IDS_EXPRESSION, 8286, kTimesNewRoman, false, true},
            {IDS_MEASURE_NUMBERS, 8293, "Arial", false, false},
        });
        grid.Command(PROPERTY_TEXT_STYLES_BUTTON, ID_TEXT_STYLES, IDS_TEXT_STYLES_BUTTON);
    }
    DeclareSharedProperties(*this);
    {
        DocPropertyGrid grid(*this, IDS_PAGE_CHORD_SYMBOLS, false);
        grid.Group(IDS_GENERAL, 3);
        grid.Choice(8194, 0, IDS_CHORD_SYMBOL_APPEARANCE,
                    {IDS_CHORD_NAME_AND_FRETBOARD, IDS_FRETBOARD_ONLY, IDS_CHORD_NAME_ONLY, IDS_NO_SYMBOL});
        grid.Check(8196, true, IDS_LONG_TONALITY_NAMES);
        grid.Spin(8203, 100, IDS_GUITAR_CHORDS_SCALE, 10, 500);
        grid.Group(IDS_CHORD_NAME, 5);
        grid.Font(8197, kTimesNewRoman, IDS_FONT_NAME);
        grid.Colour(8193, 0);
        grid.Check(8200, false, IDS_FONT_BOLD);
        grid.Check(8198, false, IDS_FONT_ITALIC);
        grid.Spin(8201, 100, IDS_SIZE_PERCENT, 10, 300);
    }
    {
        DocPropertyGrid grid(*this, IDS_PAGE_PLAYBACK, false);
        grid.Group(IDS_TIME_SIGNATURE, 1);
        grid.Choice(8321, 0, IDS_LOCK_TO_TIME_SIGNATURE_LABEL, {IDS_LOCK_TO_TIME_SIGNATURE, IDS_PLAY_AS_WRITTEN});
        grid.Group(IDS_SWING, 1);
        grid.Check(8322, false, IDS_SWING_BEAMED_PAIRS);
        grid.Group(IDS_RANDOMIZER, 3);
        grid.Check(8323, false, IDS_RANDOMIZE_START_AND_VELOCITY);
        grid.Percent(8324, 5, IDS_RANDOM_START_TIME, 1, 50);
        grid.Percent(8326, 15, IDS_RANDOM_VELOCITY, 1, 50);
        // Dynamics marks and hairpins of a grand staff are otherwise
        // carried over to the partner staff.
        grid.Group(CString(), 1);
        grid.Check(8388, false, DocLiteralText("Dynamics apply to one staff of a grand staff only"));
    }

    CreateInternalSet(false);
    // The measure-number appearance the view's toggle brings back.
    DeclareInt(PROPERTY_LAST_MEASURE_NUMBERS, false, 2);
}

void CTonvia4Doc::DeclareSharedProperties(IPropertiesOwner& owner)
{
    {
        DocPropertyGrid grid(owner, IDS_PAGE_SYSTEMS, true);
        grid.Group(IDS_PART_NAMES, 1);
        grid.Choice(8240, 5, IDS_SHOW_PART_NAMES,
                    {IDS_NAMES_AND_ABBREVIATIONS, IDS_NAMES_ONLY, IDS_ABBREVIATIONS_ONLY, IDS_ABBREVIATE_FIRST_SYSTEM,
                     IDS_PART_NUMBERS, IDS_DONT_SHOW});
        grid.Group(IDS_MEASURE_NUMBERS, 3);
        grid.Check(8241, true, IDS_NUMBER_FIRST_MEASURE);
        grid.Spin(8242, 1, IDS_STARTING_NUMBER, 0, 100);
        grid.Choice(8243, 2, IDS_APPEARANCE, {IDS_NO_MEASURE_NUMBERS, IDS_EVERY_STAFF, IDS_EVERY_MEASURE});
        grid.Group(IDS_CLEFS, 1);
        grid.Choice(8254, 0, IDS_SHOW_CLEFS, {IDS_IN_ALL_SYSTEMS, IDS_IN_FIRST_SYSTEM_ONLY});
        grid.Group(IDS_LYRIC, 1);
        grid.Choice(8247, 0, IDS_LYRIC_APPEARANCE, {IDS_SHOW_AND_PRINT, IDS_DONT_SHOW_OR_PRINT});
        grid.Group(IDS_CROSS_STAFF_VOICING, 1);
        grid.Choice(8248, 0, IDS_LINE_STYLE, {IDS_LINE_SOLID, IDS_LINE_DOTTED});
        grid.Group(DocLiteralText("Auto-spacing"), 1);
        grid.Check(8352, true, DocLiteralText("Constrain measure widths"));
        grid.Group(IDS_EDITING, 3);
        grid.Check(8251, true, IDS_MINIMIZE_REFORMATTING);
        grid.Check(8252, true, IDS_DISPLAY_RHYTHMIC_ERRORS);
        grid.Check(8253, true, IDS_SUGGEST_AUTO_TUPLETS);
    }
    {
        DocPropertyGrid grid(owner, IDS_PAGE_SCORE_SYMBOLS, true);
        grid.Group(IDS_TRIPLET, 2);
        grid.Choice(8208, 0, IDS_TRIPLET_ANGLE, {IDS_TRIPLET_FLAT, IDS_TRIPLET_BEAMED, IDS_TRIPLET_ROUND, IDS_NO_SYMBOL});
        grid.Check(8209, false, IDS_INSIDE_BRACKET);
        grid.Group(IDS_OCTAVAS, 2);
        grid.Font(8213, kTimesNewRoman, IDS_FONT_NAME);
        grid.Spin(8214, 100, IDS_SIZE_PERCENT, 10, 300);
        grid.Group(IDS_OVERLAP_MODE, 1);
        grid.Check(8225, true, IDS_OVERLAP_NOTES);
    }
    {
        DocPropertyGrid grid(owner, IDS_PAGE_NUMBERS, true);
        grid.Group(IDS_PAGE_NUMBERS, 4);
        grid.Choice(8244, 2, IDS_SHOW_PAGE_NUMBERS, {IDS_ALL_PAGES, IDS_WITHOUT_FIRST_PAGE, IDS_NO_PAGE_NUMBERS});
        grid.Choice(8245, 2, IDS_HORIZONTAL_POSITION,
                    {IDS_POSITION_LEFT, IDS_POSITION_RIGHT, IDS_POSITION_MIDDLE, IDS_POSITION_INSIDE,
                     IDS_POSITION_OUTSIDE});
        grid.Choice(8246, 1, IDS_VERTICAL_POSITION, {IDS_POSITION_TOP, IDS_POSITION_BOTTOM});
        grid.Spin(8300, 1, IDS_BEGINNING_PAGE_NUMBER, 1, 10000);
    }
}

} // namespace tv
