#pragma once
// A chart kind answers its host interface (IXYChart, IXYStickChart...) with
// the base chart's window and chart operations: every slot of IWnd and
// IChart that the interface repeats goes to the base class's.

#include "plotra/BaseChart.h"

namespace Plotra {

template <class Base, class Interface>
class CChartInterface : public Base, public Interface {
public:
    // IWnd
    HWND GetHwnd() override { return Base::GetHwnd(); }
    void ShowProperties() override { Base::ShowProperties(); }
    bool LoadSettings(IStream* stream) override { return Base::LoadSettings(stream); }
    bool SaveSettings(IStream* stream, DWORD flags) override { return Base::SaveSettings(stream, flags); }
    bool IsValid() override { return Base::IsValid(); }
    void CopyToClipboard() override { Base::CopyToClipboard(); }
    int GetPageCount(CDC* dc, const RECT* margins) override { return Base::GetPageCount(dc, margins); }
    int GetPageCountHdc(HDC hdc, const RECT* margins) override { return Base::GetPageCountHdc(hdc, margins); }
    void PrintPage(CDC* dc, int page, const RECT* margins) override { Base::PrintPage(dc, page, margins); }
    void PrintPageHdc(HDC hdc, int page, const RECT* margins) override { Base::PrintPageHdc(hdc, page, margins); }

    // IChart
    IPlotArea* GetPlotArea() override { return Base::GetPlotArea(); }
    ITextComponent* GetTitle() override { return Base::GetTitle(); }
    ITextComponent* GetAxisLabel(int orientation, int dataSet) override
    {
        return Base::GetAxisLabel(orientation, dataSet);
    }
    IAxisValuesText* GetAxisValuesText(int orientation, int dataSet) override
    {
        return Base::GetAxisValuesText(orientation, dataSet);
    }
    void SetBadValue(double value) override { Base::SetBadValue(value); }
};

} // namespace Plotra
