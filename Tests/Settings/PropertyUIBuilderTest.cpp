/*
 * Checks how a run of calls on a properties owner builds the tree of pages, groups, items and
 * control descriptors that a settings dialog is made from. The calls depend on their order: a
 * group joins the latest page, an item the latest group and a control the latest item, and a call
 * with nothing to join is dropped. Later tests bind descriptors to real buttons by control id and
 * fill a page list with widgets.
 */
#include "Settings/PropertyUIBuilder.h"

#include "Mac/MacMFC/Controls/Button.h"
#include "../Mac/MacMFC/Controls/FormWindow.h"
#include "Settings/PropertiesOwner.h"
#include "Settings/PropertySet.h"
#include "SettingsTestSupport.h"

#include <QListWidget>
#include <QStackedWidget>

#include <gtest/gtest.h>

#include <memory>

namespace tv {
namespace {

using settings_test::SettingsStoreTest;

// Gives each test an owner that already has a visible set, on top of the emptied store. Without
// that set the declarations would have no target and would be dropped.
class OwnerTest : public SettingsStoreTest {
protected:
    OwnerTest() { owner.CreateVisibleSet(false); }

    CPropertySet& Set() { return *owner.GetVisibleSet(); }
    // Expects the item to exist with exactly one control. The checks are EXPECT because the ASSERT
    // macros return without a value and so cannot be used in a function that returns one.
    const CPropertyControlDesc& OnlyDesc(UINT nId)
    {
        const CPropertyItem* pItem = Set().FindItem(nId);
        EXPECT_NE(pItem, nullptr);
        EXPECT_EQ(pItem->GetControlDescs().size(), 1u);
        return pItem->GetControlDescs().front();
    }

    IPropertiesOwner owner;
    const CRect rect{10, 20, 110, 40};
};

// Pages and groups are keyed by a running number, so the page is found at 0 and its group at 1.
// Links are checked in both directions: page to set, group to item and item to group.
TEST_F(OwnerTest, DeclarationsBuildPagesGroupsItemsAndMainControls)
{
    owner.AddPage(50002);
    owner.AddGroup(53017, rect);
    owner.DeclareBool(83, false, false);
    owner.AddCheckBox(64219, rect, 1);

    ASSERT_EQ(Set().GetPages().size(), 1u);
    const CPropertyPageNode& page = *Set().GetPages().at(0);
    EXPECT_EQ(page.GetNameId(), 50002u);
    EXPECT_EQ(page.GetSet(), &Set());
    ASSERT_EQ(page.GetGroups().size(), 1u);
    const CPropertyGroup& group = *page.GetGroups().at(1);
    EXPECT_EQ(group.GetTitleId(), 53017u);
    EXPECT_EQ(group.GetRect(), rect);

    CPropertyItem* pItem = Set().FindItem(83);
    ASSERT_NE(pItem, nullptr);
    EXPECT_EQ(group.GetItems().at(83), pItem);
    EXPECT_EQ(pItem->GetGroup(), &group);
    const CPropertyControlDesc& desc = OnlyDesc(83);
    EXPECT_EQ(desc.nKind, PROPERTY_CONTROL_CHECK_BOX);
    // A control with binding 1 takes the id of its item, 83, and not the text id 64219.
    EXPECT_EQ(desc.nControlId, 83u);
    EXPECT_EQ(pItem->GetPrimaryKind(), PROPERTY_CONTROL_CHECK_BOX);
}

// Binding 1 marks the main control, which sets the primary kind of the item. Binding 2 marks a
// secondary one, and 0 leaves the control without an item id of its own.
TEST_F(OwnerTest, ControlIdsFollowTheBinding)
{
    owner.AddPage(50002);
    owner.AddGroup(CString("Colours"), rect);
    owner.DeclareInt(8372, false, 0);
    owner.AddRadioButton(0, rect, 1, 2);
    // A radio button adds its index to the item id: 8372 + 2 = 8374.
    EXPECT_EQ(OnlyDesc(8372).nControlId, 8374u);
    EXPECT_EQ(Set().FindItem(8372)->GetPrimaryKind(), PROPERTY_CONTROL_RADIO);

    owner.DeclareDword(1552, false, 0xFF);
    owner.AddLabel(CString("swatch"), rect, 2, 0, 0);
    // A secondary control is moved up by 16384 so that it cannot share the id of the main one:
    // 1552 + 16384 = 17936.
    EXPECT_EQ(OnlyDesc(1552).nControlId, 17936u);
    EXPECT_EQ(Set().FindItem(1552)->GetPrimaryKind(), 0) << "a secondary control is not the main one";

    const struct {
        int nKind;
        int nBinding;
        UINT nExpectedId;
    } unbound[] = {
        {PROPERTY_CONTROL_LABEL, 0, 0},
        {PROPERTY_CONTROL_BUTTON, 0, 0xFFFF},
        {PROPERTY_CONTROL_RADIO, 2, 0xFFFF},
    };
    // Raised before each use, so each row gets a new item (901, 902, 903) and OnlyDesc finds a
    // single descriptor there.
    UINT nId = 900;
    for (const auto& c : unbound) {
        owner.DeclareInt(++nId, false, 0);
        CPropertyControlDesc desc;
        desc.nKind = c.nKind;
        owner.GetUIBuilder().AddControl(desc, c.nBinding);
        EXPECT_EQ(OnlyDesc(nId).nControlId, c.nExpectedId) << c.nKind;
        EXPECT_EQ(Set().FindItem(nId)->GetPrimaryKind(), 0) << c.nKind;
    }
}

TEST_F(OwnerTest, PagesAndGroupsShareOneCounterRestartedByANewTarget)
{
    owner.AddPage(1);
    owner.AddGroup(CString("a"), rect);
    owner.AddGroup(CString("b"), rect);
    owner.AddPage(2);
    // The first page took 0 and the two groups 1 and 2, which leaves 3 for the second page.
    ASSERT_EQ(Set().GetPages().count(3), 1u);
    EXPECT_EQ(Set().GetPages().at(3)->GetNameId(), 2u);
    EXPECT_EQ(Set().GetPages().at(0)->GetGroups().count(2), 1u);

    // Creating the internal set also makes it the target of the calls that follow, and the
    // numbering starts again at 0.
    owner.CreateInternalSet(false);
    owner.AddPage(7);
    EXPECT_EQ(owner.GetInternalSet()->GetPages().count(0), 1u);
}

TEST_F(OwnerTest, DeclarationsWithNothingToAttachToAreDropped)
{
    owner.AddCheckBox(CString("orphan"), rect, 1);   // no item yet
    // The group is dropped for lack of a page. The bool declared next is still added to the set,
    // just without a place in the page tree.
    owner.AddGroup(CString("no page"), rect);
    owner.DeclareBool(5, false, true);
    EXPECT_TRUE(Set().GetPages().empty());
    ASSERT_NE(Set().FindItem(5), nullptr);
    EXPECT_TRUE(Set().FindItem(5)->GetControlDescs().empty());

    // A second item of an id the set holds is dropped, and its controls too.
    owner.DeclareBool(5, false, false);
    // The check box belongs to the refused declaration, so it must not end up on the earlier item
    // with the same id.
    owner.AddCheckBox(CString("twice"), rect, 1);
    EXPECT_TRUE(Set().FindItem(5)->GetControlDescs().empty());
    EXPECT_TRUE(owner.GetVisibleBool(5)) << "the first declaration holds";

    // An owner without sets has to accept the same calls without effect.
    IPropertiesOwner noSets;
    noSets.AddPage(1);
    noSets.DeclareInt(3, false, 4);
    noSets.AddSpin(rect, 1, 0, 9);
    EXPECT_EQ(noSets.GetVisibleSet(), nullptr);
}

TEST_F(OwnerTest, DescriptorsKeepTheirValuesByKind)
{
    const CRect labelRect(1, 2, 3, 4);
    owner.DeclareInt(10, false, 3);
    // The null pointer stands where the slider below passes its label rectangle, so no label text
    // is stored for this edit.
    owner.AddEdit(rect, 1, PROPERTY_EDIT_WITH_SPIN, -5, 50, nullptr, 0);
    owner.DeclareInt(11, false, 3);
    // The label text is a printf format and is kept as it is, with both percent signs, in the
    // descriptor.
    owner.AddSlider(rect, 0, 200, 1, PROPERTY_SLIDER_WITH_LABEL, &labelRect, "%d%%");
    owner.DeclareDouble(12, false, 1.5);
    owner.AddDoubleSpin(rect, 1, 0.25, 4.5);
    owner.DeclareStringProperty(13, false, CString("x"), false);
    owner.AddCombo(std::vector<CString>{CString("a"), CString("b")}, rect, 1, 1);
    owner.DeclareCommand(14, 32771);
    owner.AddButton(0, rect, 1);

    const CPropertyControlDesc& edit = OnlyDesc(10);
    EXPECT_EQ(edit.nOption, PROPERTY_EDIT_WITH_SPIN);
    EXPECT_EQ(edit.nMin, -5);
    EXPECT_EQ(edit.nMax, 50);
    EXPECT_TRUE(edit.texts.empty()) << "no label text without a label rectangle";
    const CPropertyControlDesc& slider = OnlyDesc(11);
    EXPECT_EQ(slider.labelRect, labelRect);
    ASSERT_EQ(slider.texts.size(), 1u);
    EXPECT_STREQ(slider.texts[0], "%d%%");
    EXPECT_DOUBLE_EQ(OnlyDesc(12).dMax, 4.5);
    EXPECT_EQ(OnlyDesc(13).nFlag, 1);
    EXPECT_EQ(OnlyDesc(13).texts.size(), 2u);
    EXPECT_EQ(static_cast<CPropertyItem_command*>(Set().FindItem(14))->GetCommandId(), 32771u);
    EXPECT_EQ(owner.GetVisibleInt(10), 3);
    EXPECT_DOUBLE_EQ(owner.GetVisibleDouble(12), 1.5);
}

TEST_F(OwnerTest, RadioIndexOverTheBoundButtons)
{
    owner.DeclareInt(8372, false, 0);
    // The indexes 0 to 2 give the descriptors the control ids 8372 to 8374. The buttons below have
    // to be created with the same ids, or InitControls could not match them.
    for (int i = 0; i < 3; ++i)
        owner.AddRadioButton(0, CRect(0, 20 * i, 80, 20 * i + 18), 1, i);
    FormWindow form;
    // Declared after the form, so the buttons are destroyed before their parent window.
    std::vector<std::unique_ptr<CButton>> buttons;
    for (int i = 0; i < 3; ++i) {
        buttons.push_back(std::make_unique<CButton>());
        ASSERT_TRUE(buttons.back()->Create("r", BS_AUTORADIOBUTTON, CRect(0, 20 * i, 80, 20 * i + 18), &form.wnd,
                                           8372 + i));
    }
    CPropertyItem* pItem = Set().FindItem(8372);
    pItem->InitControls(&form.wnd);
    ASSERT_EQ(pItem->GetBoundControls().size(), 3u);
    // With no button checked the index equals the number of buttons, one past the last valid
    // index.
    EXPECT_EQ(pItem->GetRadioIndex(), 3) << "none checked";
    pItem->SetRadioIndex(1);
    EXPECT_EQ(buttons[1]->GetCheck(), 1);
    EXPECT_EQ(buttons[0]->GetCheck(), 0);
    EXPECT_EQ(pItem->GetRadioIndex(), 1);
    pItem->SetRadioIndex(2);
    EXPECT_EQ(pItem->GetRadioIndex(), 2);
    // Choosing another index has to clear the button that was checked before.
    EXPECT_EQ(buttons[1]->GetCheck(), 0);

    // The owner lives in the fixture and outlasts the form and the buttons, so the controls are
    // released while those still exist.
    Set().ReleaseControls();
    EXPECT_TRUE(pItem->GetBoundControls().empty());
}

TEST_F(OwnerTest, PageListTakesNamesAndWidgetsInKeyOrder)
{
    owner.AddPage(0);
    owner.AddPage(1);
    QListWidget list;
    QStackedWidget stack;
    // Declared after the stack, so it is destroyed first and takes itself out of its parent. The
    // other way round, the stack would try to delete a widget that lives on the call stack.
    QWidget page;
    // Two pages but one widget, given for key 0, so the second page has to get a placeholder for
    // the rows of list and stack to stay in step.
    Set().BuildPageList(&list, &stack, {{0u, &page}});
    EXPECT_EQ(list.count(), 2);
    EXPECT_EQ(stack.count(), 2);
    EXPECT_EQ(stack.widget(0), &page);
    EXPECT_NE(stack.widget(1), nullptr) << "a page without a widget gets an empty one";
}

} // namespace
} // namespace tv
