// A fresh kernel and host driver for every test, with tavix loaded beside them.
#pragma once

#include <gtest/gtest.h>

#include "host-camera.h"
#include "host-driver.h"
#include "kernel.h"
#include "module-loader.h"

class LoadedModuleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kernel::Reset();
        host::ResetHostDriver();
        ASSERT_EQ(host::LoadModule(), 0);
    }
    void TearDown() override
    {
        host::UnloadModule();
        host::ResetHostDriver();
    }
};
