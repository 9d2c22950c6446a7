#pragma once
// The window of the 2-D chart control: a child widget of a view's window
// that draws the control's state. While repainting is suspended the widget
// keeps showing its last picture; ending the suspension after changes draws
// once. Text is measured with the fonts the picture uses, so the header
// height and legend size read back at once after a change of text, labels or
// font, whether repainting is suspended or not.

#include "platform/Chart2D.h"
#include "platform/ui/Wnd.h"

#include <memory>

class CChart2D final : public CWnd, public chart2d::CControlModel {
public:
    CChart2D();
    ~CChart2D() override;

    // The widget becomes a child of the parent's widget, at its top left
    // corner with no size until SizeControl.
    BOOL CreateControl(CWnd* parent) override;
    void SizeControl(int cx, int cy) override;

protected:
    chart2d::TextExtent MeasureText(const chart2d::Font& font, std::string_view text) const override;
    void StateChanged(Change change) override;
    void SuspensionChanged(bool suspended) override;

private:
    class Widget;
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};
