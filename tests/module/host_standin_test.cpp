// The host driver stand-in: its registration table, the order in which it calls a
// record's operations, and loading the module beside it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>

#include "module_fixture.h"

namespace {

using Calls = std::vector<std::string>;

// A record whose operations write down how the host called them.
Calls calls;
// Holds the table pointer passed to init, so each decompress can log whether it got the same one.
void* initTable = nullptr;
void RecordingInit(s32 type, s32 param, const u8* mode, void* table)
{
    // mode[2] is the third byte of the mode that Open is given: {0, 0, 6} logs as 6.
    calls.push_back("init " + std::to_string(type) + " " + std::to_string(param) + " " +
                    std::to_string(mode[2]));
    initTable = table;
}
void RecordingExit() { calls.push_back("exit"); }
void RecordingDecompress(const tavi_coord* image, const tavi_coord*, const tavi_coord*, const u8*, u8*,
                         s32 flags, void* table, s32 bandlength)
{
    calls.push_back("decompress " + std::to_string(image->y) + " " + std::to_string(flags) + " " +
                    std::to_string(bandlength) + (table == initTable ? " same table" : " other table"));
}
void RecordingLock() { calls.push_back("lock"); }
void RecordingUnlock() { calls.push_back("unlock"); }

class HostDriverTest : public ::testing::Test {
protected:
    // The driver state and `calls` are global, so each test starts from an empty registry and log.
    void SetUp() override
    {
        host::ResetHostDriver();
        calls.clear();
    }
    void TearDown() override { host::ResetHostDriver(); }

    // Type 700 with 64 as its second field; the ordering test expects a 64-byte work table.
    tavi_decompressor record{700, 64, RecordingInit, RecordingExit, RecordingDecompress,
                             RecordingLock, RecordingUnlock, {nullptr, nullptr}};
};

TEST_F(HostDriverTest, KeepsOneRecordPerType)
{
    tavi_decompressor other = record;
    other.type = 650;
    EXPECT_EQ(tavi_register_decompressor(&record), 0);
    EXPECT_EQ(tavi_register_decompressor(&other), 0);
    // A second registration of a type already held fails with -EBUSY, and a null record fails with
    // -EINVAL.
    EXPECT_EQ(tavi_register_decompressor(&other), -EBUSY);
    EXPECT_EQ(tavi_register_decompressor(nullptr), -EINVAL);
    // The types come back ascending, 650 before 700, whatever the order of registration.
    EXPECT_EQ(host::RegisteredTypes(), (std::vector<int>{650, 700}));
    EXPECT_EQ(host::FindDecompressor(700), &record);

    EXPECT_EQ(tavi_unregister_decompressor(700), 0);
    // Unregistering a type that is not held gives -ENOENT.
    EXPECT_EQ(tavi_unregister_decompressor(700), -ENOENT);
    EXPECT_EQ(host::FindDecompressor(700), nullptr);
    // The duplicate registration and the second unregister are logged; the null registration is
    // not.
    EXPECT_EQ(host::RegistrationCalls(),
              (Calls{"register 700", "register 650", "register 650", "unregister 700", "unregister 700"}));
}

TEST_F(HostDriverTest, ExportsASettableInterfaceVersion)
{
    EXPECT_EQ(tavi_decompressor_version, 9);
    tavi_decompressor_version = 8;
    // A reset puts the exported version back to 9 after a test has overwritten it.
    host::ResetHostDriver();
    EXPECT_EQ(tavi_decompressor_version, 9);
}

TEST_F(HostDriverTest, CallsLockInitDecompressExitUnlockInOrder)
{
    tavi_register_decompressor(&record);
    {
        // Open calls lock and then init; the camera's destruction at the closing brace calls exit
        // and then unlock.
        auto camera = host::Camera::Open(700, 37, {0, 0, 6});
        ASSERT_NE(camera, nullptr);
        ASSERT_EQ(camera->WorkTable().size(), 64u);
        EXPECT_EQ(camera->WorkTable().data(), initTable);
        // The kernel's allocator hands out memory as it finds it.
        EXPECT_TRUE(std::all_of(camera->WorkTable().begin(), camera->WorkTable().end(),
                                [](u8 byte) { return byte == host::FreshTableByte; }));
        u8 frame[4];
        const u8 data[4] = {};
        // Both decompress calls must receive the table that init was given.
        camera->Decompress({352, 8}, {352, 8}, {0, 0}, data, frame, 1, 704);
        camera->Decompress({352, 4}, {352, 8}, {0, 0}, data, frame, 0, 528);
    }
    EXPECT_EQ(calls, (Calls{"lock", "init 700 37 6", "decompress 8 1 704 same table",
                            "decompress 4 0 528 same table", "exit", "unlock"}));
}

TEST_F(HostDriverTest, OpensNothingForAnUnregisteredType)
{
    // For an unknown type Open returns null without calling any of the record's operations, lock
    // included.
    EXPECT_EQ(host::Camera::Open(700, 0), nullptr);
    EXPECT_TRUE(calls.empty());
}

}  // namespace
