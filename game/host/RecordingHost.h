// A host that keeps every call it receives, for tests and for the desktop's host log.
#pragma once

#include "host/HostInterface.h"

#include <string>
#include <vector>

class RecordingHost : public HostInterface {
public:
    void call(const HostCall& call) override { calls.push_back(call); }
    // Native names of the calls received, in order.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const HostCall& c : calls) out.emplace_back(c.nativeName);
        return out;
    }
    std::vector<HostCall> calls;
};
