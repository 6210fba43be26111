#include "tests/support/recording_host.h"

#include <cstdio>

namespace {
std::map<int32_t, RecordingHost*>& Hosts()
{
    static std::map<int32_t, RecordingHost*> hosts;
    return hosts;
}

std::u16string Copy(const char16_t* text)
{
    std::u16string result;
    if (text)
        for (; *text; ++text)
            result.push_back(*text);
    return result;
}
}  // namespace

std::string Narrow(const std::u16string& text)
{
    std::string result;
    for (char16_t unit : text)
        result.push_back(unit < 128 ? static_cast<char>(unit) : '?');
    return result;
}

RecordingHost::RecordingHost(int32_t hostContext) : context(hostContext)
{
    Hosts()[context] = this;
}

RecordingHost::~RecordingHost()
{
    Hosts().erase(context);
}

int32_t RecordingHost::Callback(int32_t context, HostRequest* request)
{
    auto it = Hosts().find(context);
    return it == Hosts().end() ? 0 : it->second->Answer(request, 0);
}

int32_t RecordingHost::OtherCallback(int32_t context, HostRequest* request)
{
    auto it = Hosts().find(context);
    return it == Hosts().end() ? 0 : it->second->Answer(request, 1);
}

int32_t RecordingHost::Answer(HostRequest* request, int callbackNumber)
{
    RecordedRequest seen;
    seen.op = request->op;
    seen.intValue = request->intValue;
    seen.intValue2 = request->intValue2;
    seen.flag = request->flag;
    seen.callback = callbackNumber;
    seen.hasName = request->name != nullptr;
    seen.name = Copy(request->name);
    if (request->op == SetStringOp) {
        seen.hasText = request->text != nullptr;
        seen.text = Copy(request->text);
    }
    if ((request->op == NotifyOp || request->op == SetDoubleOp) && request->doubleValue) {
        seen.hasDouble = true;
        seen.value = *request->doubleValue;
    }
    requests.push_back(seen);
    if (onRequest)
        onRequest(seen);
    if (onRawRequest)
        onRawRequest(request);
    if (failAll)
        return 0;
    if (leaveOutputs)
        return 1;

    switch (request->op) {
    case GetBoolOp: {
        auto it = bools.find(seen.name);
        if (it != bools.end())
            request->intValue = it->second ? 1 : 0;
        else if (doubles.count(seen.name))
            request->intValue = doubles[seen.name] != 0.0 ? 1 : 0;
        return 1;
    }
    case GetDoubleOp: {
        auto it = doubles.find(seen.name);
        if (it == doubles.end())
            return 0;
        *request->doubleValue = it->second;
        return 1;
    }
    case GetStringOp: {
        auto it = strings.find(seen.name);
        if (it == strings.end())
            return 0;
        const std::u16string& value = it->second;
        const size_t capacity = request->intValue > 0 ? static_cast<size_t>(request->intValue) : 0;
        if (capacity == 0)
            return 0;
        const size_t length = value.size() < capacity - 1 ? value.size() : capacity - 1;
        value.copy(request->text, length);
        request->text[length] = 0;
        return 1;
    }
    case SetStringOp:
        strings[seen.name] = seen.text;
        return 1;
    case SetDoubleOp:
        doubles[seen.name] = seen.value;
        return 1;
    default:
        return 1;
    }
}

std::vector<RecordedRequest> RecordingHost::WithOp(int32_t op) const
{
    std::vector<RecordedRequest> found;
    for (const RecordedRequest& request : requests)
        if (request.op == op)
            found.push_back(request);
    return found;
}

std::vector<RecordedRequest> RecordingHost::Notifications(int32_t subCode) const
{
    std::vector<RecordedRequest> found;
    for (const RecordedRequest& request : requests)
        if (request.op == NotifyOp && request.intValue == subCode)
            found.push_back(request);
    return found;
}

std::vector<std::string> RecordingHost::Lines() const
{
    std::vector<std::string> lines;
    char buffer[256];
    for (const RecordedRequest& r : requests) {
        switch (r.op) {
        case NotifyOp: std::snprintf(buffer, sizeof buffer, "Notify(%d,%g)", r.intValue, r.value); break;
        case RedrawOp: std::snprintf(buffer, sizeof buffer, "Redraw()"); break;
        case SetStringOp:
            std::snprintf(buffer, sizeof buffer, "SetString(%s,%s)", Narrow(r.name).c_str(), Narrow(r.text).c_str());
            break;
        case SetDoubleOp:
            std::snprintf(buffer, sizeof buffer, "SetDouble(%s,%g)", Narrow(r.name).c_str(), r.value);
            break;
        case GetBoolOp: std::snprintf(buffer, sizeof buffer, "GetBool(%s)", Narrow(r.name).c_str()); break;
        case GetDoubleOp: std::snprintf(buffer, sizeof buffer, "GetDouble(%s)", Narrow(r.name).c_str()); break;
        case GetStringOp:
            std::snprintf(buffer, sizeof buffer, "GetString(%s,%d)", Narrow(r.name).c_str(), r.intValue);
            break;
        default: std::snprintf(buffer, sizeof buffer, "Op(%d)", r.op); break;
        }
        lines.push_back(buffer);
    }
    return lines;
}
