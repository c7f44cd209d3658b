#pragma once
// Shared by the DynamicWidget tests: a headless stepping harness over the controls fixture
// (a recording application and a manager over a 200 x 100 screen), and sheet images with a
// cel layout.
#include "engine/widgets/DynamicWidget.h"
#include "tests/widgets/ControlsTestSupport.h"
#include "widgets/ButtonWidget.h"

#include <gtest/gtest.h>

namespace dynamictest {

class DynamicWidgetTest : public controlstest::ControlsTest {
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        ForgetOpacityThreshold();
    }
    void TearDown() override
    {
        ControlsTest::TearDown();
        ForgetOpacityThreshold();
    }

    // A widget in the manager; the manager's teardown queues it and the application deletes it.
    DynamicWidget* Add(float x, float y, Image* image, float opacity = 1.0f)
    {
        auto* w = new DynamicWidget(0, 0, image, opacity);
        w->Move(x, y);
        manager->AddWidget(w);
        return w;
    }

    // A sheet of columns x rows cels of cel size w x h, every pixel the colour.
    Image* Sheet(int columns, int rows, int w, int h, uint32_t argb = 0xFFFFFFFF)
    {
        Image* image = NewImage(columns * w, rows * h, argb);
        image->numCols = columns;
        image->numRows = rows;
        return image;
    }

    // n frames, each one fixed step and one per-frame update of t steps.
    static void Frames(DynamicWidget* w, int n, float t = 1.0f)
    {
        for (int i = 0; i < n; ++i) {
            w->UpdateUnpaused();
            w->UpdateFractionUnpaused(t);
        }
    }
};

} // namespace dynamictest
