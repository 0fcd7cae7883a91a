#include <gtest/gtest.h>
#include "machine/headless.h"
TEST(Placeholder, Builds) { machine::HeadlessPc pc; EXPECT_EQ(pc.mode(), machine::mode_text); }
