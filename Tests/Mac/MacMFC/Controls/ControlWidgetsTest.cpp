#include "Mac/MacMFC/Controls/AutoSizeListWidget.h"
#include "Mac/MacMFC/Controls/RadioButtonG.h"
#include "Mac/MacMFC/Controls/StyledComboBox.h"

#include <QButtonGroup>
#include <QImage>
#include <QLineEdit>
#include <QStyleOptionComboBox>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tv {
namespace {

TEST(RadioButtonG, StandsForItsGroup)
{
    QWidget form;
    QButtonGroup group;
    auto* pFirst = new TVQtRadioButtonG(&form);
    auto* pSecond = new QRadioButton(&form);
    auto* pThird = new QRadioButton(&form);
    for (QAbstractButton* pButton : std::vector<QAbstractButton*>{pFirst, pSecond, pThird})
        group.addButton(pButton);

    EXPECT_EQ(GetCheckedInGroup(pFirst), -1);
    CheckInGroup(pFirst, 2);
    EXPECT_TRUE(pThird->isChecked());
    EXPECT_EQ(GetCheckedInGroup(pFirst), 2);
    CheckInGroup(pFirst, 3);
    EXPECT_EQ(GetCheckedInGroup(pFirst), 2) << "a position outside the group changes nothing";

    pFirst->setEnabled(false);
    EXPECT_FALSE(pSecond->isEnabled());
    EXPECT_FALSE(pThird->isEnabled());
    pFirst->setEnabled(true);
    EXPECT_TRUE(pThird->isEnabled());

    QRadioButton lone;
    lone.setChecked(true);
    EXPECT_EQ(GetCheckedInGroup(&lone), -1) << "no group";
    CheckInGroup(&lone, 0);
}

// Records what the combo box asks of its style.
class CRecordingStyle : public TVQtComboBoxStyle {
public:
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* pOption, QPainter* pPainter,
                            const QWidget* pWidget) const override
    {
        if (control == CC_ComboBox)
            drawnSubControls.push_back(pOption->subControls);
        TVQtComboBoxStyle::drawComplexControl(control, pOption, pPainter, pWidget);
    }
    void drawControl(ControlElement element, const QStyleOption* pOption, QPainter* pPainter,
                     const QWidget* pWidget) const override
    {
        if (element == CE_ComboBoxLabel)
            ++nLabels;
        TVQtComboBoxStyle::drawControl(element, pOption, pPainter, pWidget);
    }
    mutable std::vector<QStyle::SubControls> drawnSubControls;
    mutable int nLabels = 0;
};

TEST(StyledComboBox, PaintsThroughTheStyleItsFactoryMakes)
{
    {
        TVQtStyledComboBox plain;
        EXPECT_NE(qobject_cast<TVQtComboBoxStyle*>(plain.style()), nullptr);
        EXPECT_EQ(plain.style()->parent(), &plain) << "the box owns its style";
    }

    CRecordingStyle* pMade = nullptr;
    SetComboBoxStyleFactory([&] { return pMade = new CRecordingStyle; });
    TVQtStyledComboBox combo;
    SetComboBoxStyleFactory({});
    ASSERT_NE(pMade, nullptr);
    EXPECT_EQ(combo.style(), pMade);
    combo.addItem("Piano");
    combo.resize(120, 24);

    QImage image(120, 24, QImage::Format_ARGB32_Premultiplied);
    combo.render(&image);
    ASSERT_EQ(pMade->drawnSubControls.size(), 1u);
    EXPECT_TRUE(pMade->drawnSubControls[0] & QStyle::SC_ComboBoxArrow);
    EXPECT_EQ(pMade->nLabels, 1) << "the label comes with the complex control";

    combo.SetDrawArrow(false);
    combo.render(&image);
    ASSERT_EQ(pMade->drawnSubControls.size(), 2u);
    EXPECT_FALSE(pMade->drawnSubControls[1] & QStyle::SC_ComboBoxArrow);
    EXPECT_TRUE(pMade->drawnSubControls[1] & QStyle::SC_ComboBoxEditField);
}

TEST(StyledComboBox, OnlyAnEditableBoxGetsATransparentEdit)
{
    QComboBox editable;
    editable.setEditable(true);
    MakeEditTransparent(&editable);
    EXPECT_EQ(editable.lineEdit()->styleSheet(), "QLineEdit { background: transparent; }");

    QComboBox fixed;
    MakeEditTransparent(&fixed);
    EXPECT_EQ(fixed.lineEdit(), nullptr);
    MakeEditTransparent(nullptr);
}

TEST(AutoSizeListWidget, SizesForItsFirstRows)
{
    TVQtAutoSizeListWidget list(nullptr, 3);
    EXPECT_EQ(list.sizeHint().height(), 0) << "no rows, no frame";
    for (int i = 0; i < 10; ++i)
        list.addItem(QString("Row %1").arg(i));
    const int nRow = list.sizeHintForRow(0);
    ASSERT_GT(nRow, 0);
    EXPECT_EQ(list.sizeHint().height(), 3 * nRow + 2 * list.frameWidth());
    EXPECT_EQ(list.sizeHint().width(), list.sizeHintForColumn(0) + 2 * list.frameWidth());
    list.SetMaxRows(20);
    EXPECT_EQ(list.sizeHint().height(), 10 * nRow + 2 * list.frameWidth()) << "no more rows than there are";
    EXPECT_EQ(list.minimumSizeHint().height(), 0);
}

std::string Rows(const QListWidget& list)
{
    std::string rows;
    for (int i = 0; i < list.count(); ++i)
        rows += list.item(i)->text().toStdString();
    return rows;
}

TEST(ListWidgetRows, MoveAndRemoveTheCurrentRow)
{
    enum Command { Up, Down, Remove };
    struct Case {
        int nCurrent;
        Command command;
        const char* pszRows;
        int nCurrentAfter;
    };
    const Case cases[] = {
        {0, Up, "abc", 0},   // the first row does not move up
        {1, Up, "bac", 0},
        {1, Down, "acb", 2},
        {2, Down, "abc", 2},   // nor the last one down
        {-1, Down, "abc", -1},   // nothing without a current row
        {1, Remove, "ac", 1},
        {-1, Remove, "abc", -1},
    };
    for (const Case& c : cases) {
        QListWidget list;
        list.addItems({"a", "b", "c"});
        list.setCurrentRow(c.nCurrent);
        const auto action = c.command == Up     ? ListWidgetMoveUpAction(&list)
                          : c.command == Down ? ListWidgetMoveDownAction(&list)
                                              : ListWidgetRemoveAction(&list);
        action();
        EXPECT_EQ(Rows(list), c.pszRows) << c.nCurrent << " " << c.command;
        EXPECT_EQ(list.currentRow(), c.nCurrentAfter) << c.nCurrent << " " << c.command;
    }

    auto pList = std::make_unique<QListWidget>();
    const auto remove = ListWidgetRemoveAction(pList.get());
    pList.reset();
    remove();   // the list is gone: nothing happens
}

} // namespace
} // namespace tv
