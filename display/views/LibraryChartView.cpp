/*
 * Finds the frame and the document of a chart view afresh at each call, and turns a reference
 * choice into title text.
 */
#include "display/views/LibraryChartView.h"

#include "app/OstrelDoc.h"
#include "display/views/ViewSources.h"

#include <iterator>

namespace {

const char* const kReferenceCaptions[] = {"- No ref vel",         "- Ref: Delta pos", "- Ref: Speed",
                                          "- Ref: Spd/dir md gd", "- Ref: Bot Trk",   "- Ref: Water Trk",
                                          "- Ref: Water layer"};

} // namespace

IChartFrame* CLibraryChartView::GetChartFrame() const { return FindChartFrame(*this); }

COstrelDoc* CLibraryChartView::GetOstrelDoc() const { return dynamic_cast<COstrelDoc*>(GetDocument()); }

const char* CLibraryChartView::ReferenceCaption(int select)
{
    // The bound follows the table, so with seven captions 6 is the last valid choice and 7 or -1
    // gives "".
    if (select < 0 || select >= static_cast<int>(std::size(kReferenceCaptions)))
        return "";
    return kReferenceCaptions[select];
}
