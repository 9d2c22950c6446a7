#pragma once
// A chart kind seen through its own interface: the kind's interface derives
// from IChart, which the base chart answers already, so every operation of
// IWnd and IChart is answered here once, by the base chart, for whichever
// interface the kind hands out.

#include "plotra/BaseChart.h"

namespace Plotra {

template <class Interface>
class CChartKind : public CBaseChart, public Interface {
public:
    // IWnd
    HWND GetHwnd() override { return CBaseChart::GetHwnd(); }
    void ShowProperties() override { CBaseChart::ShowProperties(); }
    bool LoadSettings(IStream* stream) override { return CBaseChart::LoadSettings(stream); }
    bool SaveSettings(IStream* stream, DWORD flags) override { return CBaseChart::SaveSettings(stream, flags); }
    bool IsValid() override { return CBaseChart::IsValid(); }
    void CopyToClipboard() override { CBaseChart::CopyToClipboard(); }
    int GetPageCount(CDC* dc, const RECT* margins) override { return CBaseChart::GetPageCount(dc, margins); }
    int GetPageCountHdc(HDC hdc, const RECT* margins) override { return CBaseChart::GetPageCountHdc(hdc, margins); }
    void PrintPage(CDC* dc, int page, const RECT* margins) override { CBaseChart::PrintPage(dc, page, margins); }
    void PrintPageHdc(HDC hdc, int page, const RECT* margins) override
    {
        CBaseChart::PrintPageHdc(hdc, page, margins);
    }

    // IChart
    IPlotArea* GetPlotArea() override { return CBaseChart::GetPlotArea(); }
    ITextComponent* GetTitle() override { return CBaseChart::GetTitle(); }
    ITextComponent* GetAxisLabel(int orientation, int dataSet) override
    {
        return CBaseChart::GetAxisLabel(orientation, dataSet);
    }
    IAxisValuesText* GetAxisValuesText(int orientation, int dataSet) override
    {
        return CBaseChart::GetAxisValuesText(orientation, dataSet);
    }
    void SetBadValue(double value) override { CBaseChart::SetBadValue(value); }
};

} // namespace Plotra
