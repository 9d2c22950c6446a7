// Makes the user guide's pictures from the program itself, on the offscreen
// platform with a fresh home: a collection replaying the sample recording
// beside the program (the simulation inputs, at the pace the options sheet
// offers a crew), the options sheet of that collection, and a playback of
// the ensembles it recorded in earth coordinates, with the reference the
// guide tells a crew to choose there. The windows are grabbed, the bars a crew asks about are named
// on the picture, and each picture is reduced to a palette of the colours it
// uses most.
//   guide_screenshots FOLDER
// It fails, naming why, when a window shows no data, a velocity chart's
// default scale does not hold the profile, a bar is missing or its name does
// not fit, or a message box other than the simulation warning comes up.

#include "app/MainFrm.h"
#include "app/OstrelApp.h"
#include "app/OstrelDoc.h"
#include "app/Resource.h"
#include "app/SerialDoc.h"
#include "core/Ens.h"
#include "core/FixedLeader.h"
#include "core/Profile.h"
#include "core/Unit.h"
#include "core/VariableLeader.h"
#include "display/DocTemplates.h"
#include "display/frames/ChildFramePlayback.h"
#include "display/frames/ChildFrameSerial.h"
#include "display/views/ProfileView.h"
#include "options/OptionCodes.h"
#include "options/Options.h"
#include "options/pages/PageIds.h"
#include "platform/ui/DocTemplate.h"
#include "platform/ui/PropertyPage.h"
#include "platform/ui/PropertySheet.h"
#include "platform/ui/WinApp.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/TempFiles.h"
#include "tests/support/gui/DialogActions.h"
#include "tests/support/gui/GuiTest.h"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QPainter>
#include <QToolBar>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <system_error>
#include <unordered_map>
#include <vector>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using testsupport::ProcessEventsFor;
using testsupport::ProcessEventsUntil;

constexpr int kWindowWidth = 1280;
constexpr int kWindowHeight = 800;
constexpr int kPictureWidth = 960;
constexpr int kOptionsPictureWidth = 640;
// Ensembles the collection replays before its picture is taken, and the
// steps the playback window takes from the first.
constexpr DWORD kCollectedEnsembles = 16;
constexpr int kPlaybackSteps = 10;
constexpr const char* kSimulationWarning = "SIMULATION MODE IS ACTIVE";

struct Failure {
    std::string what;
};

void Require(bool ok, const std::string& what)
{
    if (!ok)
        throw Failure{what};
}

// The fresh home and per-user folder of the run, and the screen the
// offscreen platform shows: one size and resolution on every machine.
class Sandbox {
public:
    Sandbox() : m_root(m_dir.Path())
    {
        fs::create_directories(m_root / "home");
        fs::create_directories(m_root / "xdg");
        fs::create_directories(m_root / "runtime");
        fs::permissions(m_root / "runtime", fs::perms::owner_all);
        std::ofstream(m_root / "screen.json")
            << "{ \"screens\": [ { \"name\": \"guide\", \"x\": 0, \"y\": 0, \"width\": " << kWindowWidth
            << ", \"height\": " << kWindowHeight << ", \"logicalDpi\": 96, \"logicalBpi\": 96, \"dpr\": 1 } ] }\n";
        setenv("HOME", (m_root / "home").c_str(), 1);
        setenv("XDG_DATA_HOME", (m_root / "xdg").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (m_root / "runtime").c_str(), 1);
        setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + (m_root / "screen.json").string()).c_str(), 1);
        setenv("TZ", "UTC", 1);
        setenv("LC_ALL", "C.UTF-8", 1);
        unsetenv("OSTREL_REGISTRY_FILE");
        unsetenv("OSTREL_SERIAL_PORTS");
    }
    fs::path Folder() const { return m_root; }

private:
    testsupport::TempDir m_dir;
    fs::path m_root;
};

// --- Pictures ---

// A bar named on a picture: its rectangle in the window's pixels, and where
// the name goes: in a band above or below the window, or beside the bar.
struct Label {
    enum Place { Above, Below, Beside };
    QRect box;
    QString text;
    Place place;
};

QRect RectIn(const QWidget* widget, const QWidget* window)
{
    return {widget->mapTo(window, QPoint(0, 0)), widget->size()};
}

// The bar's controls that show: a band the data lack hides its buttons, and
// a narrow window cuts the bar.
QRect BarRect(const CDialogBar& bar, const QWidget* window)
{
    const QWidget* page = bar.GetWidget();
    const QToolBar* toolBar = testsupport::ToolBarOf(bar);
    Require(page && toolBar && page->isVisible() && toolBar->isVisible(), "a bar of the window is not shown");
    QRect controls;
    for (const QWidget* control : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (control->isVisible())
            controls |= RectIn(control, window);
    Require(!controls.isEmpty(), "a bar of the window shows no control");
    return controls.intersected(RectIn(toolBar, window));
}

QRect StatusIndicatorsRect(CMainFrame& mainFrame, const QWidget* window)
{
    QRect box;
    for (UINT id : {ID_INDICATOR_ADCP_STATE, ID_INDICATOR_ADCP_TEXT, ID_INDICATOR_NAV_STATE, ID_INDICATOR_NAV_TEXT}) {
        const QWidget* pane = mainFrame.m_wndStatusBar.GetPaneWidget(mainFrame.m_wndStatusBar.CommandToIndex(id));
        Require(pane && pane->isVisible(), "a status indicator is not shown");
        box |= RectIn(pane, window);
    }
    return box;
}

// Every pixel in the nearest of the 256 colours the picture uses most: the
// window's own colours stay exact, only the edges of smoothed text and lines
// move, and the PNG keeps a few tens of KB.
QImage ToPalette(const QImage& picture)
{
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    std::unordered_map<QRgb, int> counts;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x)
            ++counts[line[x] | 0xff000000u];
    }
    std::vector<std::pair<QRgb, int>> byUse(counts.begin(), counts.end());
    std::sort(byUse.begin(), byUse.end(), [](const auto& a, const auto& b) {
        return a.second != b.second ? a.second > b.second : a.first < b.first;
    });
    QList<QRgb> palette;
    for (std::size_t i = 0; i < byUse.size() && i < 256; ++i)
        palette.push_back(byUse[i].first);

    std::unordered_map<QRgb, uchar> index;
    auto nearest = [&palette](QRgb c) {
        int best = 0;
        long bestDistance = -1;
        for (int i = 0; i < palette.size(); ++i) {
            const long dr = qRed(c) - qRed(palette[i]);
            const long dg = qGreen(c) - qGreen(palette[i]);
            const long db = qBlue(c) - qBlue(palette[i]);
            const long distance = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
            if (bestDistance < 0 || distance < bestDistance) {
                bestDistance = distance;
                best = i;
            }
        }
        return static_cast<uchar>(best);
    };
    QImage reduced(rgb.size(), QImage::Format_Indexed8);
    reduced.setColorTable(palette);
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        uchar* out = reduced.scanLine(y);
        for (int x = 0; x < rgb.width(); ++x) {
            const QRgb c = in[x] | 0xff000000u;
            auto found = index.find(c);
            if (found == index.end())
                found = index.emplace(c, nearest(c)).first;
            out[x] = found->second;
        }
    }
    return reduced;
}

QFont LabelFont()
{
    QFont font("DejaVu Sans");
    font.setPixelSize(13);
    font.setBold(true);
    return font;
}

// Whether the columns around x of the window, from its top down to
// `bottom`, hold no text or line that a leader drawn along x would touch.
bool ClearColumn(const QImage& window, int x, int bottom)
{
    if (x < 2 || x + 2 >= window.width())
        return false;
    const QRgb top = window.pixel(x, 0);
    for (int column = x - 2; column <= x + 2; ++column) {
        for (int y = 0; y < std::min(bottom, window.height()); ++y) {
            const QRgb c = window.pixel(column, y);
            if (std::abs(qRed(c) - qRed(top)) > 40 || std::abs(qGreen(c) - qGreen(top)) > 40 ||
                std::abs(qBlue(c) - qBlue(top)) > 40)
                return false;
        }
    }
    return true;
}

// The window scaled to the guide's width, with a band above and below for
// the names; each bar framed and joined to its name by a leader that crosses
// nothing of the window (a name above goes over a gap of the menu bar).
QImage Labelled(const QImage& window, const std::vector<Label>& labels)
{
    const QImage scaled = window.scaledToWidth(kPictureWidth, Qt::SmoothTransformation);
    const double scale = static_cast<double>(scaled.width()) / window.width();
    const QFont font = LabelFont();
    const QFontMetrics metrics(font);
    const int band = metrics.height() + 10;
    QImage picture(scaled.width(), scaled.height() + 2 * band, QImage::Format_RGB32);
    picture.fill(Qt::white);

    QPainter painter(&picture);
    painter.drawImage(0, band, scaled);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setFont(font);
    const QColor colour(0xc0, 0x00, 0x00);
    // Names above the window go left to right, each after the one before.
    int aboveFree = 4;
    std::vector<QRect> placed;
    for (const Label& label : labels) {
        const QRect box(static_cast<int>(label.box.x() * scale), band + static_cast<int>(label.box.y() * scale),
                        static_cast<int>(label.box.width() * scale), static_cast<int>(label.box.height() * scale));
        painter.setPen(QPen(colour, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(box.adjusted(-2, -2, 2, 2));
        const int width = metrics.horizontalAdvance(label.text);
        QRect text;
        QLine leader;
        switch (label.place) {
        case Label::Above: {
            int x = std::max(box.left() + 8, aboveFree + 8);
            while (x < box.right() - 4 && !ClearColumn(scaled, x, box.top() - band - 3))
                ++x;
            text = QRect(x - 8, 4, width, metrics.height());
            aboveFree = text.right() + 24;
            leader = QLine(x, text.bottom() + 1, x, box.top() - 3);
            break;
        }
        case Label::Below:
            text = QRect(std::max(box.right() - width, 4), picture.height() - band + 6, width, metrics.height());
            leader = QLine(text.right() - 8, box.bottom() + 3, text.right() - 8, text.top() - 1);
            break;
        case Label::Beside:
            text = QRect(box.right() + 14, box.center().y() - metrics.height() / 2, width, metrics.height());
            leader = QLine(box.right() + 3, box.center().y(), text.left() - 3, box.center().y());
            painter.fillRect(text.adjusted(-3, -1, 3, 1), Qt::white);
            break;
        }
        const std::string name = label.text.toStdString();
        Require(text.right() < picture.width() - 2, "the name \"" + name + "\" runs off the picture");
        Require(label.place == Label::Beside || (box.left() < leader.x1() && leader.x1() < box.right() - 4),
                "the name \"" + name + "\" finds no clear way to its bar");
        for (const QRect& other : placed)
            Require(!other.intersects(text), "the name \"" + name + "\" covers another");
        placed.push_back(text);
        painter.drawLine(leader);
        painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, label.text);
    }
    painter.end();
    return picture;
}

void Save(const QImage& picture, const fs::path& folder, const char* name)
{
    const fs::path path = folder / name;
    Require(ToPalette(picture).save(QString::fromStdString(path.string()), "PNG", 9), "cannot write " + path.string());
    std::cout << path.string() << " " << fs::file_size(path) << " bytes\n";
}

QImage Grab(QWidget* window)
{
    ProcessEventsFor(300ms);
    return window->grab().toImage();
}

// --- The program ---

DWORD ShownEnsembleNumber(CProfileView* view)
{
    if (!view)
        return 0;
    CVariableLeader leader(TRUE);
    view->GetShownEnsemble() >> leader;
    return leader.IsPresent() ? leader.GetEnsembleNumber() : 0;
}

// Every good velocity of the chart's ensemble lies inside its value window,
// so that the profiles show and none is cut at the chart's edge: the
// components of a velocity chart, the magnitude of an earth-coordinate one.
// Both the ensemble as recorded and as shown count: a display that cannot
// take the ship's motion off draws the first.
void RequireProfilesOnChart(CProfileView* view, const std::string& window)
{
    Require(view != nullptr, "the " + window + " shows no velocity chart");
    const CChartEns& chart = view->m_chart;
    const bool magnitude = chart.m_nKind == CHART_KIND_MAG_DIR;
    Require(magnitude || chart.m_nKind == CHART_KIND_VELOCITY,
            "the " + window + "'s velocity chart shows neither components nor magnitudes");
    const double factor = CUnitVel().GetFactor(VEL_UNIT_MM_S, chart.GetVelUnit());
    const BOOL set = chart.m_nProfileSet != 0;
    for (CEns* ens : {&view->m_ens, &view->GetShownEnsemble()}) {
        const char* which = ens == &view->m_ens ? "as recorded" : "as shown";
        CFixedLeader fixed(set);
        CProfile profile(set);
        *ens >> fixed >> profile;
        Require(fixed.IsPresent() && profile.m_velocity.IsPresent(),
                "the " + window + "'s velocity chart has no profile");
        int good = 0;
        auto inside = [&](double mmPerSecond, int bin) {
            const double v = mmPerSecond * factor;
            Require(chart.m_dValueMin <= v && v <= chart.m_dValueMax,
                    "the " + window + "'s velocity chart runs from " + std::to_string(chart.m_dValueMin) + " to " +
                        std::to_string(chart.m_dValueMax) + ", but bin " + std::to_string(bin + 1) + " holds " +
                        std::to_string(v) + " " + which +
                        ": the sample recording's velocities must fit the default scale");
            ++good;
        };
        for (int bin = 0; bin < fixed.GetBinCount(); ++bin) {
            if (magnitude) {
                const SHORT east = profile.m_velocity.GetVelocity(bin, 0);
                const SHORT north = profile.m_velocity.GetVelocity(bin, 1);
                if (!is_bad_value(east) && !is_bad_value(north))
                    inside(std::hypot(static_cast<double>(east), static_cast<double>(north)), bin);
                continue;
            }
            for (int beam = 0; beam < 4; ++beam)
                if (const SHORT v = profile.m_velocity.GetVelocity(bin, beam); !is_bad_value(v))
                    inside(v, bin);
        }
        Require(good > 0, "the " + window + "'s velocity chart has no good velocity to show");
    }
}

template <class Frame>
Frame* FrameOf(CDocument* doc)
{
    return doc && doc->GetFirstView() ? dynamic_cast<Frame*>(doc->GetFirstView()->GetParentFrame()) : nullptr;
}

void Maximise(CMDIChildWnd& frame)
{
    frame.GetSubWindow()->showMaximized();
    ProcessEventsFor(200ms);
}

// The first `count` ensembles of a recording, copied to `to`: the simulated
// instrument then stops at the last of them, which the picture shows.
void CopyFirstEnsembles(const std::string& from, const fs::path& to, DWORD count)
{
    std::ifstream in(from, std::ios::binary);
    Require(in.is_open(), "cannot read the sample recording " + from);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::size_t end = 0;
    for (DWORD n = 0; n < count; ++n) {
        // Header id, data source, then the byte count before the checksum.
        Require(end + 4 <= bytes.size() && bytes[end] == 0x7f && bytes[end + 1] == 0x7f,
                "the sample recording " + from + " holds fewer ensembles than the picture needs");
        end += static_cast<unsigned char>(bytes[end + 2]) + 256u * static_cast<unsigned char>(bytes[end + 3]) + 2;
    }
    Require(end <= bytes.size(), "the sample recording " + from + " ends inside an ensemble");
    std::ofstream(to, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(end));
}

// The simulated route of the guide's first collection: the sample
// recording's ensembles and sentences, NMEA 1 input on without a port, GGA
// and VTG from it. The time between ensembles stays the default, as in the
// README's collection.
void UseSimulatedInputs(COptions& o, const fs::path& work)
{
    const fs::path ensembles = work / "SimAdcp.enr";
    CopyFirstEnsembles(o.AdcpFakeDataFilename, ensembles, kCollectedEnsembles);
    o.AdcpSimCollectionType = ADCP_SIM_FILE;
    o.AdcpFakeDataFilename = ensembles.string();
    o.NMEAFakeDataEnable = TRUE;
    o.NmeaNavComEnable = TRUE;
    o.EnableGGASource = TRUE;
    o.NmeaPortForGGASource = 1;
    o.EnableVTGSource = TRUE;
    o.NmeaPortForVTGSource = 1;
}

void CloseDocument(CDocument* doc, CDocTemplate* docTemplate)
{
    if (auto* frame = FrameOf<CMDIChildWnd>(doc))
        frame->SendMessage(WM_CLOSE);
    Require(ProcessEventsUntil([docTemplate] { return docTemplate->GetDocuments().empty(); }, 30s),
            "a window did not close");
}

void Command(COstrelApp& app, UINT id)
{
    app.GetMainFrame()->SendMessage(WM_COMMAND, id);
}

// The sheet above its own title, which the grab of a dialog leaves out.
QImage Titled(const QImage& sheet, const QString& title)
{
    const QFont font = LabelFont();
    const int band = QFontMetrics(font).height() + 8;
    QImage picture(sheet.width(), sheet.height() + band, QImage::Format_RGB32);
    picture.fill(QColor(0xdc, 0xdc, 0xdc));
    QPainter painter(&picture);
    painter.drawImage(0, band, sheet);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QRect(0, 0, picture.width(), band), Qt::AlignCenter, title);
    painter.end();
    return picture;
}

// The options sheet of the collect document, on its first page.
void ShootOptionsSheet(CChildFrameSerial& frame, const fs::path& folder)
{
    QImage sheet;
    QString title;
    testsupport::RunInModalLoop([&sheet, &title] {
        if (QWidget* dialog = QApplication::activeModalWidget()) {
            sheet = Grab(dialog);
            title = dialog->windowTitle();
        }
    });
    frame.SendMessage(WM_COMMAND, ID_OPTIONS_EDIT);
    Require(!sheet.isNull(), "the options sheet did not open");
    Save(Titled(sheet.scaledToWidth(kOptionsPictureWidth, Qt::SmoothTransformation), title), folder,
         "options-sheet.png");
}

// A collection until the raw charts have shown the last ensemble it
// replays; the recording folder it wrote to.
std::string ShootCollection(COstrelApp& app, const testsupport::MessageBoxRecorder& boxes, const fs::path& work,
                            const fs::path& folder)
{
    Command(app, ID_FILE_COLLECT);
    auto* doc = dynamic_cast<CSerialDoc*>(app.m_pCollectTemplate->GetFirstDocument());
    auto* frame = FrameOf<CChildFrameSerial>(doc);
    Require(frame != nullptr, "File > Collect Data opened no collect window");
    Maximise(*frame);
    UseSimulatedInputs(*doc->m_pOptions, work);
    ShootOptionsSheet(*frame, folder);

    Command(app, ID_CONTROL_GO);
    Require(doc->IsConnected(), "Go did not start the collection");
    // The frame turns to the band of the data once the first ensemble came.
    auto shown = [frame](PaneRole role) {
        return ShownEnsembleNumber(dynamic_cast<CProfileView*>(frame->GetView(frame->m_nDisplayMode, role)));
    };
    Require(
        ProcessEventsUntil(
            [&] { return shown(ROLE_VELOCITY) == kCollectedEnsembles && shown(ROLE_QUALITY) == kCollectedEnsembles; },
            60s),
        "the collect window's charts show no data");
    RequireProfilesOnChart(dynamic_cast<CProfileView*>(frame->GetView(frame->m_nDisplayMode, ROLE_VELOCITY)),
                           "collect window");
    QWidget* window = app.GetMainFrame()->GetMainWindow();
    const QImage shot = Grab(window);
    Save(Labelled(shot, {{BarRect(frame->m_wndProcessingBar, window), "Processing bar: Go, Stop", Label::Above},
                         {BarRect(frame->m_wndViewSelectBar, window),
                          "Window Bar: band, Raw / Short / Long, panes, tables", Label::Above},
                         {BarRect(frame->m_wndGraphBar, window), "Graph bar: move and zoom the charts", Label::Beside},
                         {StatusIndicatorsRect(*app.GetMainFrame(), window), "status indicators: ADCP, navigation",
                          Label::Below}}),
         folder, "collect-window.png");

    Command(app, ID_CONTROL_STOP);
    Require(ProcessEventsUntil([doc] { return !doc->IsConnected() && !doc->HasLiveThreads(); }, 60s),
            "Stop did not end the collection");
    const std::string recorded = doc->m_pOptions->GetFileRecordPath();
    CloseDocument(doc, app.m_pCollectTemplate);

    for (const testsupport::ShownMessage& box : boxes.Messages())
        Require(box.text.find(kSimulationWarning) != std::string::npos, "the collection said: " + box.text);
    Require(!boxes.Messages().empty(), "Go did not warn of the simulation");
    return recorded;
}

// The Speed reference chosen as a crew does, on the Reference page of
// Options > Edit Display Options, answering Yes when the sheet asks to erase
// the ship tracks drawn so far. The replayed navigation starts over every few
// seconds, so the default Delta Position reference would take a made-up ship
// velocity off many ensembles; the VTG speed and course are the ship's own.
void ChooseSpeedReference(CChildFramePlayback& frame, CDocument* doc, testsupport::MessageBoxRecorder& boxes)
{
    auto* options = dynamic_cast<COstrelDoc*>(doc);
    Require(options != nullptr, "the playback window has no options");
    boxes.SetAnswer(IDYES);
    bool clicked = false;
    testsupport::RunInModalLoop([&clicked] {
        auto* sheet = dynamic_cast<CPropertySheet*>(CWnd::FromWidget(QApplication::activeModalWidget()));
        if (!sheet || sheet->GetPageCount() < 1)
            return;
        testsupport::Click(*sheet->GetPage(0), IDC_REF_SPEED);
        testsupport::Click(*sheet, IDOK);
        clicked = true;
    });
    frame.SendMessage(WM_COMMAND, ID_OPTIONS_EDIT_DISPLAY);
    boxes.SetAnswer(IDOK);
    Require(clicked, "Options > Edit Display Options opened no sheet");
    Require(options->m_pOptions->RefVelSelect == REF_VEL_SPEED_COURSE, "the display options did not take the Speed reference");
}

// A playback of the collection's ensembles in earth coordinates, which the
// guide tells a crew to open: its current profiles, contour and ship tracks.
void ShootPlayback(COstrelApp& app, testsupport::MessageBoxRecorder& boxes, const std::string& recordingFolder,
                   const fs::path& folder)
{
    std::string earth;
    for (const auto& entry : fs::directory_iterator(recordingFolder))
        if (entry.path().extension() == ".ENX")
            earth = entry.path().string();
    Require(!earth.empty(), "the collection recorded no ENX file in " + recordingFolder);

    CDocument* doc = app.OpenDocumentFile(earth.c_str());
    auto* frame = FrameOf<CChildFramePlayback>(doc);
    Require(frame != nullptr, "the recording did not open in a playback window");
    Maximise(*frame);
    for (int i = 0; i < kPlaybackSteps; ++i)
        frame->SendMessage(WM_COMMAND, IDC_PLAYBACK_FORWARD);
    ProcessEventsFor(300ms);
    ChooseSpeedReference(*frame, doc, boxes);
    ProcessEventsFor(300ms);
    Require(ShownEnsembleNumber(frame->GetProfileView(PV_BB_VELOCITY)) > 1,
            "the playback window's charts show no data");
    RequireProfilesOnChart(frame->GetProfileView(PV_BB_VELOCITY), "playback window");
    QWidget* window = app.GetMainFrame()->GetMainWindow();
    const QImage shot = Grab(window);
    Save(Labelled(shot, {{BarRect(frame->m_wndProcessingBar, window),
                          "Playback bar: Rewind, Previous, Next, Play, Stop, speed", Label::Above},
                         {BarRect(frame->m_wndViewSelectBar, window), "Window Bar", Label::Above},
                         {BarRect(frame->m_wndGraphBar, window), "Graph bar", Label::Beside}}),
         folder, "playback-window.png");
    CloseDocument(doc, app.m_pPlaybackTemplate);
}

// The program's start as in main, then the three pictures.
void Run(int& argc, char** argv, const fs::path& folder)
{
    Sandbox sandbox;
    CGuiApplication gui(argc, argv);
    testsupport::MessageBoxRecorder boxes(IDOK);
    COstrelApp app;
    app.SetDocTemplateRegistration(RegisterDocTemplates);
    app.SetCommandLine({argv[0]});
    // The main frame goes while Qt still runs, whatever failed.
    struct ExitAtEnd {
        COstrelApp& app;
        ~ExitAtEnd() { app.ExitInstance(); }
    } exitAtEnd{app};
    Require(AfxCheckModuleResources() && app.InitInstance(), "the program did not start");
    app.GetMainFrame()->GetMainWindow()->setGeometry(0, 0, kWindowWidth, kWindowHeight);
    ProcessEventsFor(200ms);
    const std::string recorded = ShootCollection(app, boxes, sandbox.Folder(), folder);
    ShootPlayback(app, boxes, recorded, folder);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: guide_screenshots FOLDER\n";
        return 2;
    }
    const fs::path folder = fs::absolute(argv[1]);
    std::error_code error;
    fs::create_directories(folder, error);
    try {
        Run(argc, argv, folder);
    } catch (const Failure& failure) {
        std::cerr << "guide_screenshots: " << failure.what << "\n";
        return 1;
    }
    return 0;
}
