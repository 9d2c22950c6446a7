/*
 * Checks the built charting library from the outside and a few of its parts from within. One test
 * reads the library file as ELF and compares the names it defines with a fixed set. Others find
 * the library's module state among the loaded ones and show that its application object, strings
 * and profile key are reached once that state is current. The rest pass numbers, exceptions and
 * recording device contexts through grid rounding, the error report and the monochrome test.
 */
#include "plotra/Exports.h"

#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/ui/DC.h"
#include "platform/ui/Quit.h"
#include "plotra/KvException.h"
#include "plotra/PlotraApp.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/gui/GuiTest.h"
#include "tests/support/gui/RecordingDC.h"

#include "platform/ModuleState.h"
#include "platform/Registry.h"
#include "platform/StringTable.h"
#include "platform/ui/WinApp.h"
#include "tests/support/TempFiles.h"

#include <elf.h>

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace {

// The names a shared library defines in its dynamic symbol table.
std::set<std::string> DefinedDynamicSymbols(const std::string& path)
{
    std::set<std::string> names;
    const std::string image = testsupport::ReadFileText(path);
    const auto at = [&](std::size_t offset, std::size_t size) {
        // The size is compared with what remains after the offset, since offset + size could wrap
        // around for a damaged header and seem to fit.
        return offset <= image.size() && size <= image.size() - offset ? image.data() + offset : nullptr;
    };
    Elf64_Ehdr header;
    if (!at(0, sizeof header))
        return names;
    std::memcpy(&header, image.data(), sizeof header);
    for (unsigned i = 0; i < header.e_shnum; ++i) {
        Elf64_Shdr section;
        // The step between section headers is the entry size the file states, and sizeof section
        // is merely how much of each entry is read.
        const char* p = at(header.e_shoff + i * std::size_t{header.e_shentsize}, sizeof section);
        if (!p)
            return names;
        std::memcpy(&section, p, sizeof section);
        // For a symbol table sh_link is the index of the section holding its names, so it must lie
        // below the section count before it is used to find a header.
        if (section.sh_type != SHT_DYNSYM || section.sh_link >= header.e_shnum)
            continue;
        Elf64_Shdr strings;
        const char* q = at(header.e_shoff + section.sh_link * std::size_t{header.e_shentsize}, sizeof strings);
        if (!q)
            return names;
        std::memcpy(&strings, q, sizeof strings);
        // Entry 0 of an ELF symbol table is reserved and names nothing, so the walk starts at 1.
        for (std::size_t s = 1; s < section.sh_size / sizeof(Elf64_Sym); ++s) {
            Elf64_Sym symbol;
            const char* r = at(section.sh_offset + s * sizeof symbol, sizeof symbol);
            if (!r)
                return names;
            std::memcpy(&symbol, r, sizeof symbol);
            // SHN_UNDEF marks a symbol the library imports from elsewhere; leaving those out keeps
            // calls into other libraries from counting as exports.
            if (symbol.st_shndx != SHN_UNDEF && symbol.st_name < strings.sh_size)
                names.insert(image.data() + strings.sh_offset + symbol.st_name);
        }
    }
    return names;
}

TEST(PlotraLibraryTest, ExportsOnlyItsSixCNames)
{
    const std::string path = PLOTRA_LIBRARY_PATH;
    ASSERT_NE(path.find("libplotra.so"), std::string::npos) << path;
    // Sets are compared whole, so an additional export fails the test just as a lost one does.
    EXPECT_EQ(DefinedDynamicSymbols(path),
              (std::set<std::string>{"CreateContourChart", "CreateTabularWnd", "CreateXYChart", "CreateXYStickChart",
                                     "GetBestMinMaxGrid", "SetColorsForPrinting"}));
}

AFX_MODULE_STATE* PlotraModule()
{
    for (AFX_MODULE_STATE* module : AfxGetModuleStates())
        if (module->GetName() == "libplotra")
            return module;
    return nullptr;
}

class ProgramApp : public CWinApp {};

TEST(PlotraLibraryTest, ItsApplicationMadeAtLoadStaysItsOwn)
{
    AFX_MODULE_STATE* plotra = PlotraModule();
    ASSERT_NE(plotra, nullptr);
    ASSERT_NE(plotra->m_pCurrentWinApp, nullptr) << "made when the library loaded";
    EXPECT_EQ(AfxGetApp(), nullptr) << "the library's object is not the program's";
    ProgramApp program;
    EXPECT_EQ(AfxGetApp(), &program);
    // Switches the current module state until the end of the scope, so the checks on the program's
    // own view have to come before it.
    AFX_MANAGE_STATE(plotra);
    EXPECT_EQ(AfxGetApp(), plotra->m_pCurrentWinApp);
}

TEST(PlotraLibraryTest, ItsStringsAndProfileKeyAreItsModulesOwn)
{
    AFX_MODULE_STATE* plotra = PlotraModule();
    ASSERT_NE(plotra, nullptr);
    EXPECT_TRUE(plotra->GetResourceErrors().empty());
    std::string text;
    // The same id is asked for twice: here, under the program's state, it is not found, and after
    // the switch below it gives the library's string.
    EXPECT_FALSE(LoadString(1000, text));
    EXPECT_EQ(GetProfileKey(), "Software\\Kv Instruments\\Ostrel");
    AFX_MANAGE_STATE(plotra);
    EXPECT_EQ(LoadStringText(1000), "Kv Instruments");
    EXPECT_EQ(GetProfileKey(), "Software\\Kv Instruments\\libplotra");
}

TEST(PlotraLibraryTest, BestMinMaxGridRoundsOutwardToANiceStep)
{
    // A count that none of the cases expects as a result, so finding it afterwards proves that the
    // sections were not written.
    constexpr int kUnset = -99;
    struct Case {
        double scale, min, max;
        double wantMin, wantMax, wantStep;
        int wantSections;
    };
    // In the first row 37 / 5 = 7.4 is rounded up to 8 steps, giving a top of 40. In the second
    // the swapped ends 1 and 3 are scaled to 2 and 6, and 4 / 0.5 gives 8 sections.
    const Case cases[] = {
        {1.0, 0.0, 37.0, 0.0, 40.0, 5.0, 8},
        {2.0, 3.0, 1.0, 1.0, 3.0, 0.5, 8},     // swapped first; the step stays scaled
        {1.0, 5.0, 5.0, 5.0, 5.0, 1.0, kUnset}, // nothing but the step is written
        {1.0, 0.0, 0.14, 0.0, 0.14, 0.02, 6},  // a quotient just below 7 is truncated to 6
        {1.0, -3.0, 11.0, -4.0, 12.0, 2.0, 8},
        // Scaled after the swap: a negative scale turns the pair over, so
        // each end is rounded toward the other and the count is negative.
        {-1.0, 0.0, 37.0, 0.0, 35.0, 5.0, -7},
        {1.0, 0.0, 1.2, 0.0, 1.2, 0.2, 6},
        {1.0, 0.0, 180.0, 0.0, 200.0, 25.0, 8},
    };
    for (const Case& c : cases) {
        double min = c.min, max = c.max, step = 0.0;
        int sections = kUnset;
        GetBestMinMaxGrid(c.scale, &min, &max, &step, &sections);
        EXPECT_NEAR(min, c.wantMin, 1e-9) << c.min << ".." << c.max;
        EXPECT_NEAR(max, c.wantMax, 1e-9) << c.min << ".." << c.max;
        EXPECT_NEAR(step, c.wantStep, 1e-12) << c.min << ".." << c.max;
        EXPECT_EQ(sections, c.wantSections) << c.min << ".." << c.max;
    }
    double min = 0.0, max = 37.0, step = 0.0;
    GetBestMinMaxGrid(1.0, &min, &max, &step, nullptr);
    EXPECT_EQ(max, 40.0) << "without a sections count the rest is still written";
}

TEST(PlotraErrorReportTest, NamesHostSourceAndLineAndAppendsTheMessageAsPlainText)
{
    const std::string host = GetExecutablePath();
    const CKvException plain("BaseChart", 866);
    const CKvException copy = CKvException("Tabular", 12, "100% of %s %d");
    EXPECT_EQ(plain.GetErrorText(), "The charting library of " + host +
                                        " met an error it could not handle.\nSource: BaseChart, line 866.");
    const std::string text = copy.GetErrorText();
    EXPECT_NE(text.find("Source: Tabular, line 12."), std::string::npos) << text;
    // The line break and the 13 characters of the message make 14; the percent signs must come
    // through unchanged.
    EXPECT_EQ(text.substr(text.size() - 14), "\n100% of %s %d") << "the message is no format";
    EXPECT_EQ(CKvException(copy).m_strMessage, copy.m_strMessage);
}

TEST(PlotraErrorReportTest, AWaitingQuitSurvivesTheReport)
{
    testsupport::MessageBoxRecorder boxes(IDOK);
    // The quit is posted before the report, so it is already waiting when the box appears; the
    // report must neither lose it nor let it suppress the box.
    PostQuitMessage(5);
    CKvException("BaseChart", 866).Report();
    ASSERT_EQ(boxes.Messages().size(), 1u) << "the box is still shown";
    EXPECT_EQ(boxes.Messages()[0].caption, "Chart Error");
    EXPECT_EQ(boxes.Messages()[0].type, MB_ICONERROR | MB_TASKMODAL | MB_SETFOREGROUND);
    int code = 0;
    EXPECT_TRUE(TakeQuitMessage(&code)) << "and the quit waits again after it";
    EXPECT_EQ(code, 5);

    // The quit was taken above, so this second report starts with none waiting and must leave none
    // behind.
    CKvException("BaseChart", 866).Report();
    EXPECT_FALSE(TakeQuitMessage(&code)) << "no quit is made up";
}

TEST(PlotraMonochromeTest, PrintersFollowTheFlagOtherContextsTheirDepth)
{
    testsupport::RecordingDC colour;
    DeviceCaps caps = testsupport::RecordingScreenCaps();
    caps.bitsPerPixel = 1;
    testsupport::RecordingDC mono(caps);
    testsupport::RecordingDC printer(testsupport::RecordingScreenCaps(), true);
    EXPECT_FALSE(Plotra::IsMonochromeDC(&colour));
    EXPECT_TRUE(Plotra::IsMonochromeDC(&mono));
    // The flag belongs to the library's one application object and outlives this test;
    // SetColorsForPrinting below clears it again.
    PlotraApp().m_bBlackAndWhitePrint = true;
    EXPECT_TRUE(Plotra::IsMonochromeDC(&printer));
    SetColorsForPrinting();
    EXPECT_FALSE(PlotraApp().m_bBlackAndWhitePrint);
    EXPECT_FALSE(Plotra::IsMonochromeDC(&printer));
}

} // namespace
