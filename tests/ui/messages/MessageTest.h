#pragma once

#include "app/interfaces/AppAccess.h"
#include "app/interfaces/AppObjectBase.h"
#include "ui/messages/MessageDialog.h"

#include <gtest/gtest.h>

// Base of the message tests: a clean presenter seam before and after each
// test, and the last box the seam recorded.
class MessageTest : public ::testing::Test {
protected:
    void SetUp() override { MessageDialogTesting::Reset(); }
    void TearDown() override { MessageDialogTesting::Reset(); }

    static MessageDialog LastShown() {
        const auto shown = MessageDialogTesting::Shown();
        EXPECT_FALSE(shown.empty());
        return shown.empty() ? MessageDialog() : shown.back().Dialog;
    }
};
