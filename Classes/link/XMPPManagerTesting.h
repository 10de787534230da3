#pragma once

#include <memory>

#include "link/XmppClient.h"

class XMPPManager;

// Test and tool support: puts a client behind the connection manager without signing in, as if a
// first go() had created it. Used by unit tests (a fake client with a roster), velmo-replay and
// the report fuzzer (an offline client).
class XMPPManagerTesting {
public:
    static void installClient(XMPPManager& manager, std::unique_ptr<XmppClient> client);
};
