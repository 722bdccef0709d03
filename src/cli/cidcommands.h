#pragma once
// corvadactl's IPFS commands, on the same code the client checks downloads with.
#include <string>

namespace corvada::cli {

// Prints the CID Kubo's "ipfs add" gives the file (CIDv0, or CIDv1 with raw leaves).
// Returns the exit status.
int cidCommand(const std::string& path, int cidVersion);

// Checks a file, or a CAR archive, against a CID. Returns 0 when it matches, 1 otherwise.
int verifyCommand(const std::string& cid, const std::string& path);

}  // namespace corvada::cli
