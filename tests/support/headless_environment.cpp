// Every test program runs on the headless platform.
#include <gtest/gtest.h>

#include "platform/headless/headless.h"

namespace {

class HeadlessEnvironment : public ::testing::Environment {
public:
    void SetUp() override { platform_use(&HEADLESS_PLATFORM); }
};

const auto* const environment = ::testing::AddGlobalTestEnvironment(new HeadlessEnvironment);

}  // namespace
