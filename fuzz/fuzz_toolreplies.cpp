// Arbitrary bytes as the instrument's reply to the instrument tools (connect,
// auto-connect, heading alignment): a command reply, a slow command's or the
// wake-up banner after a break, as the first byte chooses. The exchange
// keeps the first 1023 bytes, the part before the prompt runs through the
// first '>', and the reply's code follows the classification rules in their
// order: nothing; a byte above 127 (not for a banner); 1023 bytes; "Err" or
// "ERR"; no '>' at the end; a banner without the maker's name; good.

#include "fuzz/FuzzChecks.h"
#include "fuzz/FuzzLink.h"
#include "fuzz/FuzzSetup.h"
#include "input/OstrelSerialCommand.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace {

using fuzzcheck::Require;

int Classify(std::string_view reply, bool banner)
{
    if (reply.empty())
        return RESPONSE_MISSING;
    if (!banner)
        for (const char c : reply)
            if (static_cast<unsigned char>(c) > 127)
                return RESPONSE_NON_PRINTABLE;
    if (reply.size() >= 1023)
        return RESPONSE_TOO_LONG;
    if (reply.find("Err") != std::string_view::npos || reply.find("ERR") != std::string_view::npos)
        return RESPONSE_ERROR;
    if (reply.back() != '>')
        return RESPONSE_NO_PROMPT;
    if (banner && reply.find("Kv Instruments") == std::string_view::npos &&
        reply.find("KV INSTRUMENTS") == std::string_view::npos)
        return RESPONSE_NO_MAKER;
    return RESPONSE_GOOD;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzsetup::StopTheClock();
    if (size < 1)
        return 0;
    const int kind = data[0] % 3;
    const std::string_view reply(reinterpret_cast<const char*>(data + 1), size - 1);

    fuzzlink::Line line;
    line.answer.assign(reply.begin(), reply.end());
    COstrelSerialCommand exchange(std::make_unique<fuzzlink::FuzzPort>(line));
    exchange.Open("/dev/fuzz", 9600, NOPARITY, ONESTOPBIT);
    Require(exchange.IsOpen());
    if (kind == RESPONSE_KIND_WAKEUP)
        exchange.SendBreak();
    else
        Require(exchange.SendCommand("PS0"));
    exchange.WaitForResponse(kind);

    const std::string_view kept = reply.substr(0, 1023);
    Require(exchange.GetResponseView() == kept);
    std::string before;
    const int n = exchange.GetResponseBeforePrompt(before);
    const std::size_t prompt = kept.find('>');
    Require(before == (prompt == std::string_view::npos ? std::string_view() : kept.substr(0, prompt + 1)));
    Require(n == static_cast<int>(before.size()));
    Require(exchange.CheckResponse(kind) == Classify(kept, kind == RESPONSE_KIND_WAKEUP));
    return 0;
}
