#pragma once
// Checks and texts of the communication channels that need no window: the
// consistency check of the whole set, the address check of a network
// endpoint and the summary texts of the communication page.

#include "options/CommPP2.h"
#include "platform/Types.h"

#include <string>
#include <vector>

// Messages of the channel check.
constexpr UINT IDS_COMM_NO_PORT_SELECTED = 3884;
constexpr UINT IDS_COMM_PORT_USED_TWICE = 3885;
constexpr UINT IDS_COMM_IP_PORT_RANGE = 3886;
constexpr UINT IDS_COMM_ENDPOINT_USED_TWICE = 3887;
constexpr UINT IDS_COMM_INVALID_ADDRESS = 3891;

// The address a failed check leaves in a channel.
inline constexpr const char* INVALID_ADDRESS = "Invalid";

// The first problem of the channels, as the message it shows; empty when
// they are consistent. `availablePorts` is the available port list (COM
// numbers, 0 first for "None").
std::string FindChannelProblem(const COMM_CHANNEL (&channels)[COMM_RECORD_COUNT],
                               const std::vector<int>& availablePorts, int adcpSimCollectionType,
                               BOOL nmeaFakeDataEnable);
// Shows the first problem with an exclamation icon and returns false;
// true when there is none.
bool ValidateChannels(const COMM_CHANNEL (&channels)[COMM_RECORD_COUNT], const std::vector<int>& availablePorts,
                      int adcpSimCollectionType, BOOL nmeaFakeDataEnable);

// The address a network endpoint keeps: a dotted address as it is, a host
// name resolved to its first address, "255.255.255.255" and "Local Address"
// as they are for UDP (refused for TCP); "Invalid" when it fails.
// `connectionType` is 1 for TCP, 2 for UDP.
std::string CheckChannelAddress(const std::string& address, int connectionType);

// This computer's address as a TCP server shows it; "0.0.0.0" when its
// name does not resolve.
std::string GetThisComputerAddress();

// The summary texts of the communication page for record `record`.
std::string SerialSummaryText(const COMM_CHANNEL& channel, int record, BOOL reprocess);
std::string NetworkSummaryText(const COMM_CHANNEL& channel);
