#pragma once
// A reference service on loopback ports with the process configuration pointed at it, and a
// program folder for the flows to work in.
#include <memory>
#include <string>
#include <vector>

#include "service/server.h"
#include "support/tempdir.h"

namespace corvada::test {

class FlowService {
public:
    FlowService();
    ~FlowService();

    std::string mint(long quibs = 100000) { return service->mintQuibs(quibs); }
    // A program folder with the workspace's folders, as the client creates them at start.
    std::string newProgramFolder();

    std::unique_ptr<service::Service> service;

private:
    std::vector<std::unique_ptr<TempDir>> folders_;
};

// A distinct 32-hex-digit machine identity per number.
std::string machineId(int number);

}  // namespace corvada::test
