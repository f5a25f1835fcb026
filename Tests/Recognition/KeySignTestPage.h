#pragma once
// Key signatures drawn in code on one straight staff (sharps, flats and
// naturals at staff positions counted from the top line, a half spacing a
// step), a page recogniser over the drawn page with the staff's block, and a
// net engine that answers an accidental's label wherever the test says one
// stands.

#include "Recognition/LocMgrSet.h"
#include "Recognition/LocStaveData.h"
#include "Recognition/Ordivo/Ordivo.h"
#include "Recognition/PageRecognizer.h"
#include "RunListPage.h"
#include "StaffTestRecords.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace tv::test {

// The engine answers the label for a box whose centre lies in one of the
// regions; every other box gets no answer. It counts the questions.
class KeySignNetDouble : public ordivo::Ordivo {
public:
    struct Region {
        TBox area;
        int label;
    };

    void Answer(const TBox& area, int label) { m_regions.push_back({area, label}); }
    void Clear() { m_regions.clear(); }
    int Questions() const { return m_nQuestions; }

    std::shared_ptr<ordivo::SymbolData> RecognizeMusicalSymbol(const TBox& box) override
    {
        ++m_nQuestions;
        auto answer = std::make_shared<ordivo::SymbolData>();
        const int x = box.x + box.width / 2;
        const int y = box.y + box.height / 2;
        for (const Region& region : m_regions) {
            if (x >= region.area.x && x < region.area.x + region.area.width && y >= region.area.y &&
                y < region.area.y + region.area.height) {
                answer->box = box;
                answer->label = region.label;
                answer->confidence = 1.0f;
                break;
            }
        }
        return answer;
    }

private:
    std::vector<Region> m_regions;
    int m_nQuestions = 0;
};

// One staff from x 40 to the page's width - 40, its top line at row 100,
// spacing 20, lines 2 pixels thick.
class KeySignTestPage {
public:
    static constexpr int SPACING = 20;
    static constexpr int TOP = 100;

    explicit KeySignTestPage(int width = 900, int height = 320, int left = 40, int right = -1)
        : m_page(width, height)
    {
        FillStraightStaff(staff, left, right < 0 ? width - 40 : right, TOP, 0, SPACING);
        for (int j = 0; j < 5; ++j)
            m_page.Fill(staff.leftX(), TOP + j * SPACING, staff.rightX(), TOP + j * SPACING + 1);
    }

    // The row of staff position p.
    static int Y(int p) { return TOP + p * SPACING / 2; }

    void Fill(int x0, int y0, int x1, int y1) { m_page.Fill(x0, y0, x1, y1); }
    // A band of thickness t from (x0, y0) to (x1, y1).
    void Bar(int x0, int y0, int x1, int y1, int t)
    {
        for (int x = x0; x <= x1; ++x) {
            const int y = y0 + (y1 - y0) * (x - x0) / std::max(1, x1 - x0);
            m_page.Fill(x, y - t / 2, x, y + (t - 1) / 2);
        }
    }

    // A sharp whose left stroke stands at x: its box.
    TBox Sharp(int x, int p)
    {
        const int c = Y(p);
        const int s = SPACING;
        Fill(x, c - 3 * s / 2 + 2, x + 1, c + 3 * s / 2 + 2);
        Fill(x + 9, c - 3 * s / 2 - 2, x + 10, c + 3 * s / 2 - 2);
        Bar(x - 3, c - s / 2 + 4, x + 13, c - s / 2 - 2, 5);
        Bar(x - 3, c + s / 2 + 2, x + 13, c + s / 2 - 4, 5);
        return TBox{x - 3, c - 3 * s / 2 - 2, 17, 3 * s + 5};
    }

    // A flat whose stem stands at x: its box.
    TBox Flat(int x, int p)
    {
        const int c = Y(p);
        const int s = SPACING;
        Fill(x, c - 2 * s, x + 1, c + s / 2);
        // The bowl: thin at the top, thick on its right side, closing
        // onto the stem at the bottom.
        for (int i = 2; i <= 12; ++i) {
            const int top = c - s / 4 - (i < 7 ? i / 2 : (12 - i) / 2 + 2);
            const int bottom = c + s / 2 - (i * s / 2) / 12;
            Fill(x + i, top, x + i, top + 1);
            Fill(x + i, bottom - 1, x + i, bottom);
        }
        Fill(x + 10, c - s / 4 - 2, x + 12, c + s / 4);
        return TBox{x, c - 2 * s, 13, 5 * s / 2 + 1};
    }

    // A natural whose left stroke stands at x: its box.
    TBox Natural(int x, int p)
    {
        const int c = Y(p);
        const int s = SPACING;
        Fill(x, c - 3 * s / 2, x + 1, c + s / 2 + 3);
        Fill(x + 9, c - s / 2 - 3, x + 10, c + 3 * s / 2);
        Bar(x, c - s / 2 + 2, x + 10, c - s / 2 - 2, 4);
        Bar(x, c + s / 2 + 2, x + 10, c + s / 2 - 2, 4);
        return TBox{x, c - 3 * s / 2, 11, 3 * s + 1};
    }

    // Builds the run lists through a recogniser and makes staff 0's block.
    CLocStaveData& Build()
    {
        m_bits = m_page.Bits();
        recognizer.SetResolution(300);
        recognizer.SetPageSize(m_page.Width(), m_page.Height());
        recognizer.FindStaves(m_bits.data());
        CLocMgrSet& set = recognizer.GetLocMgrs();
        set.SetNetEngine(&net);
        CLocStaveData& block = *set.GetOrCreateStaveData(0);
        block.params.pStaff = &staff;
        return block;
    }

    CLocMgrSet& Set() { return recognizer.GetLocMgrs(); }

    TStaffRecord staff;
    KeySignNetDouble net;
    CPageRecognizer recognizer;

private:
    RunListPage m_page;
    std::vector<BYTE> m_bits;
};

} // namespace tv::test
