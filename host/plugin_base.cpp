#include "host/plugin_base.h"

#include <cstring>

template <>
const char* GrowArrayIndexFunction<KTPluginModeBase>()
{
    return "GrowArrayNoNew<class KTPluginModeBase>::operator []";
}

namespace {

// Every request starts from a cleared record of its own.
HostRequest MakeRequest(HostOp op)
{
    HostRequest request;
    std::memset(&request, 0, sizeof request);
    request.op = op;
    request.flag = 1;
    return request;
}

}  // namespace

KTPluginBase::KTPluginBase(int32_t context, HostCallback hostCallback)
    : callback(hostCallback), hostContext(context)
{
    modeList.owns = true;
}

KTPluginBase::~KTPluginBase()
{
    modeList.Clear();
}

bool KTPluginBase::GetBool(const char16_t* name, bool& value)
{
    HostRequest request = MakeRequest(GetBoolOp);
    request.intValue = value ? 1 : 0;
    request.name = name;
    const bool ok = Send(request) != 0;
    value = request.intValue != 0;
    return ok;
}

bool KTPluginBase::GetString(const char16_t* name, char16_t* buffer, int32_t capacity)
{
    HostRequest request = MakeRequest(GetStringOp);
    request.intValue = capacity;
    request.intValue2 = 0;
    request.name = name;
    request.text = buffer;
    return Send(request) != 0;
}

bool KTPluginBase::GetDouble(const char16_t* name, double& value)
{
    HostRequest request = MakeRequest(GetDoubleOp);
    request.name = name;
    request.doubleValue = &value;
    return Send(request) != 0;
}

int32_t KTPluginBase::Notify(int32_t subCode, double value)
{
    HostRequest request = MakeRequest(NotifyOp);
    request.intValue = subCode;
    request.doubleValue = &value;
    return Send(request);
}

int32_t KTPluginBase::Redraw()
{
    HostRequest request = MakeRequest(RedrawOp);
    request.flag = 0;
    return Send(request);
}

bool KTPluginBase::SetString(const char16_t* name, const char16_t* text)
{
    HostRequest request = MakeRequest(SetStringOp);
    request.name = name;
    request.text = const_cast<char16_t*>(text);
    return Send(request) != 0;
}

bool KTPluginBase::SetDouble(const char16_t* name, double value)
{
    HostRequest request = MakeRequest(SetDoubleOp);
    request.name = name;
    request.doubleValue = &value;
    return Send(request) != 0;
}

KTPluginModeBase* KTPluginBase::FindMode(int32_t id) const
{
    for (int i = modeList.pCount - 1; i >= 0; --i) {
        KTPluginModeBase* mode = modeList[i];
        if (mode->modeId == id)
            return mode;
    }
    return nullptr;
}

int32_t KTPluginBase::Dispatch(const PluginCommand& command)
{
    const uint32_t type = static_cast<uint32_t>(command.type);
    const double* number = static_cast<const double*>(command.payload);

    if (type >= 4 && type <= 11) {
        KTPluginModeBase* mode = FindMode(command.intValue);
        if (!mode)
            return 0;
        switch (type) {
        case 4: mode->ModeCommand4(); return 0;
        case 5: mode->ModeCommand5(); return 0;
        case 6: mode->ModeCommand6(command.intValue2); return 0;
        case 7: mode->ModeCommand7(command.intValue2); return 0;
        case 8: {
            if (!command.payload)
                return 0;
            ModeValue16 copy;
            std::memcpy(&copy, command.payload, sizeof copy);
            mode->ModeCommand8(copy);
            return 0;
        }
        case 9: mode->ModeCommand9(command.intValue2 != 0); return 0;
        case 10: return mode->ModeCommand10() ? 1 : 0;
        default: mode->ModeCommand11(command.intValue2); return 0;
        }
    }

    switch (type) {
    case 0: return Command0(command.target, command.intValue != 0) ? 1 : 0;
    case 1: Command1(); return 1;
    case 2:
        // A command without its number is malformed; it is not run.
        if (!number)
            return 0;
        Command2(command.intValue, *number);
        return 1;
    case 3: Command3(command.payload); return 0;
    case 13: return Command13(command.target, command.intValue != 0) ? 1 : 0;
    case 14: Command14(command.target, command.intValue != 0); return 0;
    case 15: Command15(command.intValue); return 1;
    case 16: Command16(command.intValue != 0); return 1;
    case 17: Command17(command.intValue, command.intValue2 != 0); return 0;
    case 18: {
        if (!number)
            return 0;
        double* out = static_cast<double*>(command.payload);
        *out = Command18(command.intValue, *out);
        return 1;
    }
    case 19: Command19(command.intValue); return 0;
    default: return 0;
    }
}
