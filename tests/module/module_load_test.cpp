// Loading tavix as the kernel does: the version handshake, the records it registers and
// unregisters, use counting through the records, and the kernel log it leaves.
#include <gtest/gtest.h>

#include <cerrno>

#include "module_fixture.h"

namespace {

using Calls = std::vector<std::string>;

// The module logs both banner lines before it checks the version, so a failed load logs them too
// and each case's expected log follows them.
const char* const Banner =
    "<6>tavi Tavi webcam decompressor routines version 9.0-BETA-2\n"
    "<6>tavi Supports all cameras supported by the main module (tavi).\n";

// The types in the order the module registers and unregisters them, and their families.
const std::vector<int> ModuleTypes = {645, 646, 675, 680, 690, 720, 730, 740, 750};
// Families[i] belongs to ModuleTypes[i]; the record test reads both with the same index, so the
// two lists must stay in step.
const char* const Families[] = {"Opal", "Opal", "Jade", "Jade", "Jade", "Onyx", "Onyx", "Onyx", "Onyx"};

// Builds one "verb type" string per module type in registration order, such as "register 645", to
// compare with the host's recorded calls.
Calls EachCall(const char* verb)
{
    Calls calls;
    for (const int type : ModuleTypes)
        calls.push_back(verb + (" " + std::to_string(type)));
    return calls;
}

class ModuleLoadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kernel::Reset();
        host::ResetHostDriver();
    }
    // The unload result is ignored here, since some tests have already unloaded the module and
    // others never loaded it.
    void TearDown() override
    {
        host::UnloadModule();
        host::ResetHostDriver();
    }
};

struct HostVersionCase {
    const char* name;
    int hostVersion;
    int result;
    const char* log;  // after the banner
};

class HostVersionTest : public ModuleLoadTest, public ::testing::WithParamInterface<HostVersionCase> {};

TEST_P(HostVersionTest, LogsTheBannerThenRegistersOnlyForVersion9)
{
    const HostVersionCase& c = GetParam();
    // The expected version is set before loading, because the module compares it during the load.
    tavi_decompressor_version = c.hostVersion;
    EXPECT_EQ(host::LoadModule(), c.result) << host::LoadError();
    EXPECT_EQ(kernel::LogText(), std::string(Banner) + c.log);
    if (c.result == 0) {
        EXPECT_EQ(host::RegistrationCalls(), EachCall("register"));
    } else {
        EXPECT_TRUE(host::RegistrationCalls().empty());
        EXPECT_EQ(host::UnloadModule(), -ENOENT) << "a failed load leaves no module loaded";
    }
}

// Versions 8 and 10 both fail with -22 and log the level-3 mismatch text, naming the host's
// version, after the banner.
INSTANTIATE_TEST_SUITE_P(
    Versions, HostVersionTest,
    ::testing::Values(
        HostVersionCase{"Nine", 9, 0, ""},
        HostVersionCase{"Eight", 8, -22,
                        "<3>tavi Version mismatch! These decompression routines are version 9.*, while the\n"
                        "main module expects version 8.*. Please consult the Tavi webcam Linux\n"
                        "driver page for the correct version and downloads.\n"},
        HostVersionCase{"Ten", 10, -22,
                        "<3>tavi Version mismatch! These decompression routines are version 9.*, while the\n"
                        "main module expects version 10.*. Please consult the Tavi webcam Linux\n"
                        "driver page for the correct version and downloads.\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ModuleLoadTest, UnloadUnregistersInLoadOrderThenLogsTheRemoval)
{
    ASSERT_EQ(host::LoadModule(), 0) << host::LoadError();
    // Clearing the log after the load leaves only the removal line for the check below.
    kernel::ClearLog();
    EXPECT_EQ(host::UnloadModule(), 0);
    // Unregistration follows the same type order as registration, not the reverse, so the expected
    // list is all registers and then all unregisters.
    Calls expected = EachCall("register");
    for (const std::string& call : EachCall("unregister"))
        expected.push_back(call);
    EXPECT_EQ(host::RegistrationCalls(), expected);
    EXPECT_EQ(kernel::LogText(), "<6>tavi Tavi webcam decompressor routines removed.\n");
    EXPECT_TRUE(host::RegisteredTypes().empty());
}

TEST_F(ModuleLoadTest, RecordsCarryTheirFamilyTableSizeAndTheModulesUseCounting)
{
    ASSERT_EQ(host::LoadModule(), 0) << host::LoadError();
    ASSERT_EQ(host::RegisteredTypes(), ModuleTypes);
    // The 645 record is kept so that every record's lock and unlock can be compared against it.
    const tavi_decompressor* first = host::FindDecompressor(ModuleTypes[0]);
    for (std::size_t i = 0; i < ModuleTypes.size(); ++i) {
        const int type = ModuleTypes[i];
        SCOPED_TRACE(type);
        const tavi_decompressor* record = host::FindDecompressor(type);
        EXPECT_EQ(host::FamilyOf(type), Families[i]);
        // Opal records carry a table size of 5000 and all others 60000.
        EXPECT_EQ(record->table_size, Families[i] == std::string("Opal") ? 5000 : 60000);
        // Onyx decodes with Jade's decompress operation behind its own.
        const tavi_decompressor* familyFirst = host::FindDecompressor(i < 2 ? 645 : i < 5 ? 675 : 720);
        EXPECT_EQ(record->init, familyFirst->init);
        EXPECT_EQ(record->exit, familyFirst->exit);
        EXPECT_EQ(record->decompress, familyFirst->decompress);
        ASSERT_NE(record->lock, nullptr);
        EXPECT_EQ(record->lock, first->lock);
        EXPECT_EQ(record->unlock, first->unlock);
        EXPECT_EQ(record->host_link[0], nullptr);
        EXPECT_EQ(record->host_link[1], nullptr);
    }
}

TEST_F(ModuleLoadTest, UnloadIsRefusedWhileACameraHoldsTheModule)
{
    ASSERT_EQ(host::LoadModule(), 0) << host::LoadError();
    {
        // While this camera is open it holds one use of the module, so unload returns -EBUSY and
        // all nine types stay registered.
        auto camera = host::Camera::Open(646, 0);
        ASSERT_NE(camera, nullptr);
        EXPECT_EQ(__this_module.usecount, 1);
        // These flags are still set after the camera closes and the count drops back to 0.
        EXPECT_EQ(__this_module.flags, MOD_VISITED | MOD_USED_ONCE);
        EXPECT_EQ(host::UnloadModule(), -EBUSY);
        EXPECT_EQ(host::RegisteredTypes(), ModuleTypes);
    }
    EXPECT_EQ(__this_module.usecount, 0);
    EXPECT_EQ(__this_module.flags, MOD_VISITED | MOD_USED_ONCE);
    EXPECT_EQ(host::UnloadModule(), 0);
    EXPECT_TRUE(host::RegisteredTypes().empty());
}

TEST_F(ModuleLoadTest, LoadsOnceAndRefusesAFileThatIsNoModule)
{
    ASSERT_EQ(host::LoadModule(), 0) << host::LoadError();
    // A second load while the module is loaded returns -EEXIST. A path that does not exist gives
    // -ENOEXEC and an error naming the path, and no module is left loaded.
    EXPECT_EQ(host::LoadModule(), -EEXIST);
    EXPECT_EQ(host::UnloadModule(), 0);
    EXPECT_EQ(host::LoadModule("/nonexistent/tavix.so"), -ENOEXEC);
    EXPECT_NE(host::LoadError().find("/nonexistent/tavix.so"), std::string::npos);
    EXPECT_EQ(host::UnloadModule(), -ENOENT);
}

}  // namespace
