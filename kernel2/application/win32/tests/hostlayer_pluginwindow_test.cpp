#include <gtest/gtest.h>
TEST(PluginWindow, Placeholder) {}
