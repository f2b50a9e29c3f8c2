// A fresh kernel and host driver for every test, with tavix loaded beside them.
#pragma once

#include <gtest/gtest.h>

#include "host-camera.h"
#include "host-driver.h"
#include "kernel.h"
#include "linked-module.h"
#include "module-loader.h"

// The module file loaded as the kernel loads it.
class LoadedModuleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kernel::Reset();
        host::ResetHostDriver();
        ASSERT_EQ(host::LoadModule(), 0) << host::LoadError();
    }
    // A test that keeps a camera open past its end keeps the module in use: unloaded
    // or not, the next test of the same process would find it loaded.
    void TearDown() override
    {
        EXPECT_EQ(host::UnloadModule(), 0) << "a camera is still open";
        host::ResetHostDriver();
    }
};

// The module linked into the test program, for tests that look at its module-wide tables.
class LinkedModuleTest : public LoadedModuleTest {
protected:
    void SetUp() override
    {
        kernel::Reset();
        host::ResetHostDriver();
        ASSERT_EQ(host::LoadLinkedModule(), 0);
    }
};
