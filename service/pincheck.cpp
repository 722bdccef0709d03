#include "service/pincheck.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "service/store.h"

namespace corvada::service {

bool pinnedAtNode(const std::string& apiUrl, const std::string& cid) {
    httplib::Client client(apiUrl);
    client.set_connection_timeout(5, 0);
    client.set_read_timeout(30, 0);
    auto res = client.Post("/api/v0/pin/ls?arg=" + cid + "&type=recursive");
    if (!res) throw StoreError("the IPFS node at " + apiUrl + " does not answer");
    auto json = nlohmann::json::parse(res->body, nullptr, false);
    if (!json.is_object()) throw StoreError("the IPFS node's pin list is not JSON");
    if (res->status == 200) {
        auto keys = json.find("Keys");
        return keys != json.end() && keys->is_object() && !keys->empty();
    }
    // Kubo answers "not pinned" (and an unknown CID) as an error object.
    if (res->status == 500 && json.value("Type", "") == "error") return false;
    throw StoreError("the IPFS node answered " + std::to_string(res->status) + " to pin/ls");
}

}  // namespace corvada::service
