#pragma once
// "corvada-service ipfs-node" as a process of its own, the way a deployment runs it: on free
// loopback ports, its request log in a file, stopped (and never left behind) with the test.
#include <string>
#include <sys/types.h>

#include "support/tempdir.h"

class IpfsNodeProcess {
public:
    // program: the corvada-service binary; store: its --db. Throws when it does not come up.
    IpfsNodeProcess(const std::string& program, const std::string& store);
    ~IpfsNodeProcess();
    IpfsNodeProcess(const IpfsNodeProcess&) = delete;
    IpfsNodeProcess& operator=(const IpfsNodeProcess&) = delete;

    std::string gatewayUrl() const;  // also the Pinata stand-in
    std::string apiUrl() const;
    std::string requestLog() const;  // the lines it logged so far ("METHOD /path STATUS")

private:
    corvada::test::TempDir dir_;
    int gatewayPort_ = 0, apiPort_ = 0;
    pid_t pid_ = -1;
};
