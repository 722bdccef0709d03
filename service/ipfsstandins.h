#pragma once
// Stand-ins for the IPFS services the client uses: a Pinata-compatible pinning endpoint that
// accepts only the single-use tokens our posting permits issue (the Kubo RPC API is in
// service/kuboapi.h), and a gateway that returns stored content by CID, also as single blocks and CAR
// archives the way trustless gateways do. Uploads get the CIDs Kubo gives the same bytes.
#include <optional>
#include <string>

#include "service/context.h"
#include "service/reply.h"

namespace corvada::service {

struct UploadedFile {
    std::string fileName;
    std::string content;
};

// POST /pinning/pinFileToIPFS: authorization is the whole "Authorization" header value;
// pinataOptions the JSON text of the part of that name ("" when absent): {"cidVersion": 1}
// asks for CIDv1, anything else gives CIDv0.
Reply pinataPin(ServiceContext& ctx, const std::string& authorization,
                const std::optional<UploadedFile>& file, const std::string& pinataOptions = "");
// GET /ipfs/<cid>: the file, or with ?format=raw|car (or the Accept header of those types)
// one block or a CAR archive of the file's DAG. Either version's spelling of a dag-pb root
// finds the file.
Reply gatewayGet(ServiceContext& ctx, const std::string& cid, const std::string& formatParam = "",
                 const std::string& accept = "");

}  // namespace corvada::service
