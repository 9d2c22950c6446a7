// Arbitrary bytes as what the instrument answers while it is woken,
// identified and configured (the wake-up banner, then the replies to the
// commands in turn), under set-up options that follow from the first byte;
// the same bytes also as a "PS3" reply of the model the second byte names.
// The exchange always ends, the model is one of the table, the firmware
// text is digits and dots, every command sent is printable text of its own
// shape (the sensor-source command seven digits), and a transformation
// matrix is handed on only whole and finite.

#include "fuzz/FuzzChecks.h"
#include "fuzz/FuzzLink.h"
#include "fuzz/FuzzSetup.h"
#include "input/EnsComIO.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace {

using fuzzcheck::Require;

void SetOptions(COptions& o, std::uint8_t flags)
{
    o.ADCPSetupMethod = (flags & 3) == 2 ? ADCP_SETUP_MONITOR : ADCP_SETUP_OPTIONS;
    o.BtmTrkEnable = (flags & 4) != 0;
    o.SetProfileParameters = (flags & 8) != 0;
    o.SetHdgSensorType = (flags & 16) != 0;
    o.SetTiltSensorType = (flags & 32) != 0;
    o.HdgSensorType = o.TiltSensorType = (flags >> 4) & 1;
    o.BandwidthType = (flags >> 6) & 1;
    o.AdcpEthernetEnable = FALSE;
}

bool IsDigits(std::string_view text)
{
    return text.find_first_not_of("0123456789") == std::string_view::npos;
}

void CheckCommands(const std::string& written)
{
    std::size_t start = 0;
    while (start < written.size()) {
        std::size_t end = written.find('\r', start);
        if (end == std::string::npos)
            end = written.size();
        const std::string_view command(written.data() + start, end - start);
        for (const char c : command)
            Require(c == '\n' || (c >= 0x20 && c < 0x7F));
        if (command.substr(0, 2) == "EZ" && command != "EZ?")
            Require(command.size() == 9 && IsDigits(command.substr(2)));
        start = end + 1;
    }
}

void CheckMatrix(const fuzzlink::Host& host, int handedBefore)
{
    if (!host.m_haveMatrix)
        return;
    Require(host.m_matrixCount > handedBefore);
    for (const double v : host.m_matrix)
        Require(std::isfinite(v));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzsetup::AnswerMessageBoxes();
    fuzzsetup::StopTheClock();
    if (size < 2)
        return 0;
    const std::uint8_t flags = data[0];
    const int matrixModel = data[1] % 12;
    const std::string_view answers(reinterpret_cast<const char*>(data + 2), size - 2);

    fuzzlink::Host host;
    SetOptions(host.Options(), flags);
    fuzzlink::SerialLink serial(host, answers);
    CEnsComIO& link = serial.link;
    const fuzzlink::Line& line = serial.line;

    const bool detected = link.DetectAdcpType((flags & 0x80) != 0);
    const CEns& ens = *link.GetEns();
    Require(ens.model_code() >= ADCP_MODEL_UNKNOWN && ens.model_code() <= ADCP_MODEL_CRAGEN);
    Require(ens.firmware_version().find_first_not_of("0123456789.") == std::string::npos);
    if (detected && host.GetOptions().ADCPSetupMethod != ADCP_SETUP_MONITOR) {
        link.InitializeAdcp("");
        CheckMatrix(host, 0);
    }
    CheckCommands(line.written);

    const int handed = host.m_matrixCount;
    host.m_haveMatrix = false;
    link.ReadTransformationMatrix(answers, matrixModel);
    if (host.m_haveMatrix)
        CheckMatrix(host, handed);
    else
        Require(host.m_matrixCount == handed);
    return 0;
}
