#pragma once
// The window of the 2-D chart control: a child window of a view's window
// (control id IDC_CHART2D) that draws the control's state when it paints. While repainting is suspended the widget
// keeps showing its last picture; ending the suspension after changes draws
// once. Text is measured with the fonts the picture uses, so the header
// height and legend size read back at once after a change of text, labels or
// font, whether repainting is suspended or not.

#include "platform/Chart2D.h"
#include "platform/ui/Wnd.h"

#include <memory>

// The control id of the chart window inside its view.
constexpr UINT IDC_CHART2D = 1;

class CChart2D final : public CWnd, public chart2d::CControlModel {
public:
    CChart2D();
    ~CChart2D() override;

    // A child window of the parent at its top left corner, with no size
    // until SizeControl. It belongs to its owner, not to itself.
    BOOL CreateControl(CWnd* parent) override;
    void SizeControl(int cx, int cy) override;

protected:
    chart2d::TextExtent MeasureText(const chart2d::Font& font, std::string_view text) const override;
    void StateChanged(Change change) override;
    void SuspensionChanged(bool suspended) override;

    int OnCreate(LPCREATESTRUCT cs) override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    void OnPaint() override;
    void OnSize(UINT type, int cx, int cy) override;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};
