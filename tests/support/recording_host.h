// A host for tests: answers every request from a named-value store and keeps
// a record of each request as the host saw it.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "host/host_request.h"

struct RecordedRequest {
    int32_t op = 0;
    int32_t intValue = 0;
    int32_t intValue2 = 0;
    std::u16string name;
    std::u16string text;       // SetString's text
    double value = 0.0;        // the double a Notify or SetDouble carried
    bool hasName = false;
    bool hasText = false;
    bool hasDouble = false;
    uint8_t flag = 0;
    int callback = 0;          // which of the two callbacks took it
};

class RecordingHost {
public:
    explicit RecordingHost(int32_t context = 77);
    ~RecordingHost();

    // Two distinct host functions, so a test can tell which one a request took.
    static int32_t Callback(int32_t context, HostRequest* request);
    static int32_t OtherCallback(int32_t context, HostRequest* request);

    const int32_t context;
    std::vector<RecordedRequest> requests;
    std::map<std::u16string, double> doubles;
    std::map<std::u16string, bool> bools;
    std::map<std::u16string, std::u16string> strings;

    bool failAll = false;        // every request answers 0
    bool leaveOutputs = false;   // write nothing back into the record
    std::function<void(const RecordedRequest&)> onRequest;
    // Sees the live record before the host answers it, e.g. to fill a buffer.
    std::function<void(HostRequest*)> onRawRequest;

    // Requests with a given op, and Notify requests by sub-code.
    std::vector<RecordedRequest> WithOp(int32_t op) const;
    std::vector<RecordedRequest> Notifications(int32_t subCode) const;
    // Readable one-line form of every request, for sequence assertions.
    std::vector<std::string> Lines() const;
    void Clear() { requests.clear(); }

private:
    int32_t Answer(HostRequest* request, int callbackNumber);
};

std::string Narrow(const std::u16string& text);
