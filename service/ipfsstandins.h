#pragma once
// Stand-ins for the IPFS services the client uses: a Pinata-compatible pinning endpoint that
// accepts only the single-use tokens our posting permits issue, a Kubo-compatible add
// endpoint, and a gateway that returns stored content by CID.
#include <optional>
#include <string>

#include "service/context.h"
#include "service/reply.h"

namespace corvada::service {

struct UploadedFile {
    std::string fileName;
    std::string content;
};

// POST /pinning/pinFileToIPFS: authorization is the whole "Authorization" header value.
Reply pinataPin(ServiceContext& ctx, const std::string& authorization,
                const std::optional<UploadedFile>& file);
// POST /api/v0/add on the IPFS API port.
Reply kuboAdd(ServiceContext& ctx, const std::optional<UploadedFile>& file);
// GET /ipfs/<cid>.
Reply gatewayGet(ServiceContext& ctx, const std::string& cid);

}  // namespace corvada::service
