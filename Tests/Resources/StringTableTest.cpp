#include "Resources/StringTable.h"

#include <gtest/gtest.h>

namespace tv {
namespace {

TEST(StringTable, TextsById)
{
    struct Row {
        UINT id;
        const char* text;
    };
    const Row rows[] = {
        {129, "\nZUZ\nZUZ\nZUZ Files (*.zuz)\n.zuz\nzuzfile\nZUZ Score File"},
        {24700, " A4 (210x297 mm)"},
        {24701, " Letter (8.5x11 in)"},
        {24702, " Legal (8.5x14 in)"},
        {61443, "untitled"},
        {61446, "The file is unnamed"},
        {61697, "%1 was not found."},
        {61698, "%1 could not be saved."},
        {61699, "Save changes to %1?"},
        {61700, "Failed to create an empty document."},
        {61728, "The file %1 has an unexpected format."},
        {61729, "%1\nCannot find this file.\nVerify that the correct path and file name are given."},
        {61730, "There is not enough space on the disk for %1."},
        {61731, "%1 cannot be read: access is denied."},
        {61732, "%1 cannot be written: it is read-only, or access is denied."},
        {61856, "No error"},
        {61857, "Generic error occured"},
        {61858, "File was not found"},
        {61859, "Bad file path"},
        {61860, "Too many files are opened"},
        {61861, "Access denied"},
        {61862, "The file is invalid"},
        {61863, "Unknown error"},
        {61864, "The directory is full"},
        {61865, "Seek failed"},
        {61866, "A hardware input/output error"},
        {61867, "A sharing violation occured"},
        {61868, "A locking violation occured"},
        {61869, "The disk is full"},
        {61870, "The end of file occured"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(LoadStringResource(row.id), row.text) << row.id;
}

TEST(StringTable, IdsWithoutTextGiveTheEmptyString)
{
    const UINT ids[] = {0, 128, 130, 24699, 24703, 61441, 61444, 61701, 61727, 61733, 61855, 61871, 0xFFFFFFFFu};
    for (UINT id : ids)
        EXPECT_TRUE(LoadStringResource(id).IsEmpty()) << id;
}

} // namespace
} // namespace tv
