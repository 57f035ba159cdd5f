// A caption static drawn in place of a group box: its text, then an etched line from 4 pixels
// after the text to the right edge, through the middle of the control. The filter and option
// pages take their caption statics over from their templates.
#pragma once

#include "Window.h"

class CGroupStatic : public fw::Window
{
public:
    CGroupStatic() = default;
    // Destroys a window still open while the caption's handlers can still run.
    ~CGroupStatic() override;

protected:
    bool OnPaint() override;
};
