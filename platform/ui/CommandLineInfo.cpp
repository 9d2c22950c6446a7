#include "platform/ui/CommandLineInfo.h"

void CCommandLineInfo::ParseParam(const char* param, BOOL flag, BOOL)
{
    // An empty argument (a script's unset variable) names no file.
    if (flag || !param || !*param)
        return;
    if (m_strFileName.empty()) {
        m_strFileName = param;
        m_nShellCommand = FileOpen;
    }
}

bool IsCommandLineSwitch(const std::string& argument, std::string& param)
{
    const bool dash = !argument.empty() && argument.front() == '-';
    // "/autostart" is a switch; "/data/Leg1.ENR" is a file.
    const bool slash = !argument.empty() && argument.front() == '/' && argument.find('/', 1) == std::string::npos;
    param = dash || slash ? argument.substr(1) : argument;
    return dash || slash;
}
