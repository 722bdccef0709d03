/*
 * Starts a reference service without request logging and points the process-wide configuration's
 * hosts at its loopback URLs, restoring the default configuration before stopping it on
 * destruction; each program folder it makes lives in a TempDir the object owns.
 */
#include "flows/flowservice.h"

#include <stdexcept>

#include "storage/config.h"
#include "storage/workspace.h"

namespace corvada::test {

FlowService::FlowService() {
    service::Options options;
    options.logRequests = false;
    service = std::make_unique<service::Service>(options);
    if (!service->start()) throw std::runtime_error(service->lastError());
    Config c = defaultConfig();
    c.serviceHost = service->baseUrl();
    c.webSite = service->baseUrl();
    c.pinataApi = service->baseUrl();
    c.infuraApi = service->ipfsApiUrl();
    c.gatewayPrefix = service->gatewayPrefix();
    c.supportEmail = "help@corvada.example";
    setConfig(c);
}

FlowService::~FlowService() {
    setConfig(defaultConfig());
    service->stop();
}

std::string FlowService::newProgramFolder() {
    folders_.push_back(std::make_unique<TempDir>());
    createWorkspace(folders_.back()->path());
    return folders_.back()->path();
}

// Pads the decimal number on the left with 'a' to 32 characters, so 7 gives 31 'a's followed by
// "7".
std::string machineId(int number) {
    std::string id = std::to_string(number);
    return std::string(32 - id.size(), 'a') + id;
}

}  // namespace corvada::test
