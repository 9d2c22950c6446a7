/*
 * Implements fake chart components that do simple, predictable arithmetic and write down what they
 * are asked. The factory installs itself on construction, and each component it makes gets a
 * reference to its log, so creations, loads and saves of different components stand in one list in
 * the order they happened. In a stream a component is just its name id, which Load compares with
 * its own, so blocks have to be read in the order they were written.
 */
#include "tests/plotra/FakeComponents.h"

#include "platform/ui/DC.h"

#include <cstdio>
#include <tuple>

namespace testsupport {

namespace {

std::string Number(double v)
{
    char text[32];
    // The format drops trailing zeros: 2.0 gives "2" and 0.25 gives "0.25", the form the recorded
    // calls are compared in.
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

bool WriteName(IStream* stream, FakeLog& log, UINT nameId)
{
    log.events.push_back("Save " + std::to_string(nameId));
    return SUCCEEDED(stream->Write(&nameId, sizeof nameId, nullptr));
}

bool ReadName(IStream* stream, FakeLog& log, UINT nameId)
{
    UINT read = 0;
    ULONG done = 0;
    log.events.push_back("Load " + std::to_string(nameId));
    // A short read fails too, as does an id that belongs to another component.
    return SUCCEEDED(stream->Read(&read, sizeof read, &done)) && done == sizeof read && read == nameId;
}

} // namespace

bool FakeAxis::SetRange(double lo, double hi, bool remember)
{
    // Refusing an inverted or unchanged range before the history is touched keeps entries that
    // change nothing out of it.
    if (lo > hi || (lo == min && hi == max))
        return false;
    if (remember)
        history.emplace_back(min, max);
    min = lo;
    max = hi;
    return true;
}

void FakeAxis::Zoom(double factor)
{
    calls.push_back("Zoom " + Number(factor));
    // From 0 to 100 a factor of 2 gives centre 50 and half 100, so the range becomes -50 to 150; a
    // factor of 0.5 gives 25 to 75.
    const double centre = (min + max) / 2, half = (max - min) * factor / 2;
    SetRange(centre - half, centre + half, false);
}

void FakeAxis::Scroll(double fraction)
{
    calls.push_back("Scroll " + Number(fraction));
    // From 0 to 100 a fraction of 0.25 gives 25 to 125.
    const double shift = (max - min) * fraction;
    SetRange(min + shift, max + shift, false);
}

void FakeAxis::ZoomBack()
{
    calls.push_back("ZoomBack");
    if (history.empty())
        return;
    // Assigned directly and not through SetRange, so going back adds no history. The entry is read
    // before pop_back destroys it.
    std::tie(min, max) = history.back();
    history.pop_back();
}

void FakeAxis::PixelsToValues(const int* pixels, double* values, int count)
{
    // The plot is read at the time of the call, so the latest layout counts. With the left side at
    // 20, pixel 25 gives 2 x (25 - 20) = 10; vertical values grow downward from the top.
    const int start = m_nOrientation == 0 ? m_pPlot->left : m_pPlot->top;
    for (int i = 0; i < count; ++i)
        values[i] = 2.0 * (pixels[i] - start);
}

FakePlotArea::FakePlotArea(FakeLog& log) : m_log(log)
{
    CreateAxes(0);
}

void FakePlotArea::CreateAxes(int dataSet)
{
    m_log.events.push_back("CreateAxes " + std::to_string(dataSet));
    // The axes point at this object's rect member. Making a data set's axes again deletes the
    // former pair, and pointers to them end there.
    m_axes[0][dataSet] = std::make_unique<FakeAxis>(0, dataSet, &rect);
    m_axes[1][dataSet] = std::make_unique<FakeAxis>(1, dataSet, &rect);
}

void FakePlotArea::ZoomToRect(const RECT* pixels)
{
    zoomRects.push_back(*pixels);
    for (int dataSet = 0; dataSet < 2; ++dataSet) {
        // Axes are made in pairs, so testing orientation 0 covers both.
        if (!m_axes[0][dataSet])
            continue;
        // The pixel numbers become the range as they are, without PixelsToValues, so a test can
        // read the rectangle back from the axes.
        m_axes[0][dataSet]->SetRange(pixels->left, pixels->right, true);
        m_axes[1][dataSet]->SetRange(pixels->top, pixels->bottom, true);
    }
}

bool FakePlotArea::ZoomToData(int dataSet)
{
    zoomToData.push_back(dataSet);
    return false;
}

void FakePlotArea::Layout(Plotra::LayoutContext* context)
{
    const RECT& page = *context->pPage;
    pages.push_back(page);
    rect = RECT{page.left + 20, page.top + 20, page.right - 20, page.bottom - 20};
    context->rcOccupied = rect;
    context->bRepeat = false;
}

void FakePlotArea::Draw(CDC* dc)
{
    ++draws;
    dc->FillSolidRect(&rect, RGB(230, 240, 255));
    CPen frame(PS_SOLID, 0, RGB(0, 0, 0));
    CPen* old = dc->SelectObject(&frame);
    // The right and bottom of a RECT lie outside it, hence the - 1. LineTo leaves out its end
    // point, so the outline finishes on the corner it began at.
    dc->MoveTo(rect.left, rect.bottom - 1);
    dc->LineTo(rect.left, rect.top);
    dc->LineTo(rect.right - 1, rect.top);
    dc->LineTo(rect.right - 1, rect.bottom - 1);
    dc->LineTo(rect.left, rect.bottom - 1);
    // The frame pen must be out of the context before it is destroyed on return.
    dc->SelectObject(old);
}

bool FakePlotArea::Load(IStream* stream, DWORD) { return ReadName(stream, m_log, 8509); }
bool FakePlotArea::Save(IStream* stream, DWORD) { return WriteName(stream, m_log, 8509); }

void FakeText::Draw(CDC* dc)
{
    if (m_nNameId == 8500)
        dc->TextOut(30, 2, m_text.empty() ? "Test chart" : m_text);
}

bool FakeText::Load(IStream* stream, DWORD) { return ReadName(stream, m_log, m_nNameId); }
bool FakeText::Save(IStream* stream, DWORD) { return WriteName(stream, m_log, m_nNameId); }
bool FakeValuesText::Load(IStream* stream, DWORD) { return ReadName(stream, m_log, m_nNameId); }
bool FakeValuesText::Save(IStream* stream, DWORD) { return WriteName(stream, m_log, m_nNameId); }

// Installing this factory returns the one before it, which the destructor puts back; nested
// factories therefore have to end in reverse order.
FakeComponentFactory::FakeComponentFactory() : m_previous(Plotra::SetComponentFactory(this)) {}

FakeComponentFactory::~FakeComponentFactory() { Plotra::SetComponentFactory(m_previous); }

// Failed attempts count as well: with failAt 3 the third creation fails and the fourth succeeds.
// The count is at least 1 here, so failAt 0 fails none.
bool FakeComponentFactory::Fails() { return ++m_nMade == failAt; }

Plotra::CPlotArea* FakeComponentFactory::CreatePlotArea(Plotra::CBaseChart*, UINT nameId)
{
    // Checked before logging, so a component that was not made leaves no event.
    if (Fails())
        return nullptr;
    log.events.push_back("PlotArea " + std::to_string(nameId));
    return plotArea = new FakePlotArea(log);
}

Plotra::CAxisValuesText* FakeComponentFactory::CreateAxisValuesText(Plotra::CBaseChart*, UINT nameId, int position,
                                                                    int orientation, int dataSet)
{
    if (Fails())
        return nullptr;
    log.events.push_back("Values " + std::to_string(nameId) + " at " + std::to_string(position) + " of " +
                         std::to_string(orientation) + "," + std::to_string(dataSet));
    return new FakeValuesText(log, nameId, position);
}

Plotra::CTextComponent* FakeComponentFactory::CreateTextComponent(Plotra::CBaseChart*, UINT nameId, int position)
{
    if (Fails())
        return nullptr;
    log.events.push_back("Text " + std::to_string(nameId) + " at " + std::to_string(position));
    return new FakeText(log, nameId, position);
}

Plotra::CVerticalTextComponent* FakeComponentFactory::CreateVerticalTextComponent(Plotra::CBaseChart*, UINT nameId,
                                                                                  int position)
{
    if (Fails())
        return nullptr;
    log.events.push_back("Vertical " + std::to_string(nameId) + " at " + std::to_string(position));
    return new FakeText(log, nameId, position);
}

} // namespace testsupport
