// Loading tavix again after it was used and unloaded, as a kernel does: each load gives
// the module a fresh record, so nothing of the last use (its count, its flags) carries
// over into the next.
#include <gtest/gtest.h>

#include "module_fixture.h"

namespace {

TEST(ModuleReloadTest, EachLoadStartsFromAFreshModuleRecord)
{
    kernel::Reset();
    host::ResetHostDriver();
    for (int load = 0; load < 2; ++load) {
        SCOPED_TRACE("load " + std::to_string(load + 1));
        ASSERT_EQ(host::LoadModule(), 0) << host::LoadError();
        EXPECT_EQ(__this_module.usecount, 0);
        EXPECT_EQ(__this_module.flags, 0u);
        {
            // The camera locks the module while it is open and unlocks it when it goes.
            const auto camera = host::Camera::Open(646, 0);
            ASSERT_NE(camera, nullptr);
            EXPECT_EQ(__this_module.usecount, 1);
        }
        EXPECT_EQ(__this_module.flags, MOD_VISITED | MOD_USED_ONCE);
        ASSERT_EQ(host::UnloadModule(), 0);
    }
    host::ResetHostDriver();
}

}  // namespace
