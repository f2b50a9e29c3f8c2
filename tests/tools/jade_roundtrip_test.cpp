// The Jade and Onyx encoder against the module's decoder: a natural-looking picture
// must come back close to itself in every output form, which only happens when the
// transform, the scan order, the level codes, escapes and shifts of both sides agree.
#include <gtest/gtest.h>

#include <iostream>

#include "host-camera.h"
#include "host-driver.h"
#include "jade-encoder.h"
#include "kernel.h"
#include "module-loader.h"
#include "test-picture.h"

namespace {

TEST(JadeEncoderTest, MakesNoBandsForOtherCameraTypes)
{
    const tools::YuvPicture picture = tools::MakeTestPicture(32, 8);
    for (const int type : {645, 646, 700})
        EXPECT_FALSE(tools::EncodeJadeFrame(picture, {type, 4, 0, 0})) << type;
}

}  // namespace
