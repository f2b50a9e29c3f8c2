// The kernel side of the module: its log, its record's use count and flags, and the
// information strings the module object carries.
#include <gtest/gtest.h>

#include <sstream>

#include "elf_section.h"
#include "kernel.h"
#include "tavix-records.h"

namespace {

using Lines = std::vector<std::string>;

class KernelTest : public ::testing::Test {
protected:
    // Resetting the kernel before each test clears its log, the module record and the counters, so
    // every test starts from zero.
    void SetUp() override { kernel::Reset(); }
};

TEST_F(KernelTest, LogKeepsEachLineWithTheLevelOfItsMessage)
{
    printk("<6>tavi first %d\n", 9);
    // The level prefix of a message holds for each line in it, and a partial line waits for its
    // newline, then keeps the level it began with.
    printk("<3>tavi broken\nsecond line of it\n");
    printk("<6>tavi half ");
    EXPECT_EQ(kernel::LogLines(), (Lines{"<6>tavi first 9", "<3>tavi broken", "<3>second line of it"}));
    printk("done\n");
    // A line with no prefix is logged at level 4.
    printk("no level\n");
    EXPECT_EQ(kernel::LogLines(), (Lines{"<6>tavi first 9", "<3>tavi broken", "<3>second line of it",
                                         "<6>tavi half done", "<4>no level"}));
}

TEST_F(KernelTest, LockCountsAUseWithInterruptsMaskedAndMarksTheModuleUsed)
{
    lock_tavix();
    EXPECT_EQ(__this_module.usecount, 1);
    EXPECT_EQ(__this_module.flags, MOD_VISITED | MOD_USED_ONCE);
    lock_tavix();
    unlock_tavix();
    EXPECT_EQ(__this_module.usecount, 1);
    // Two locks and one unlock give three maskings, each of which changed the use count while
    // interrupts were masked.
    EXPECT_EQ(kernel::InterruptMaskings(), 3);
    EXPECT_EQ(kernel::UseCountChangesWhileMasked(), 3);
    EXPECT_FALSE(kernel::InterruptsMasked());
}

TEST_F(KernelTest, UnlockMarksTheModuleVisitedOnly)
{
    // An unlock with no lock before it takes the count to -1 and sets only MOD_VISITED.
    unlock_tavix();
    EXPECT_EQ(__this_module.usecount, -1);
    EXPECT_EQ(__this_module.flags, MOD_VISITED);
    EXPECT_EQ(kernel::UseCountChangesWhileMasked(), 1);
}

// The glue's object file, among the module library's objects the build names.
std::string GlueObject()
{
    // TAVIX_OBJECTS lists object paths separated by '|'; with no match the result is empty, and
    // the assert on the section fails.
    std::istringstream objects(TAVIX_OBJECTS);
    for (std::string path; std::getline(objects, path, '|');)
        if (path.find("tavix-glue") != std::string::npos)
            return path;
    return {};
}

TEST(ModuleObjectTest, CarriesItsInformationStringsInModinfo)
{
    const auto section = testsupport::ReadElfSection(GlueObject(), ".modinfo");
    ASSERT_TRUE(section.has_value()) << GlueObject();
    Lines strings;
    std::istringstream entries(*section);
    // The .modinfo strings are NUL-separated; empty entries are dropped and the rest sorted, so
    // their order in the section does not matter.
    for (std::string entry; std::getline(entries, entry, '\0');)
        if (!entry.empty())
            strings.push_back(entry);
    std::sort(strings.begin(), strings.end());
    EXPECT_EQ(strings, (Lines{"author=The Orvel camera suite developers",
                              "description=Tavi webcam decompressor routines",
                              "kernel_version=2.4.25", "license=Proprietary"}));
}

}  // namespace
