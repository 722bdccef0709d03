#pragma once
// The corvada-service command line and its configuration file.
#include <string>
#include <vector>

#include "service/server.h"

namespace corvada::service {

inline constexpr int kDefaultPort = 8470;
inline constexpr int kDefaultIpfsApiPort = 5001;
inline constexpr int kDefaultGatewayPort = 8080;  // ipfs-node
inline constexpr const char* kDefaultDatabase = "corvada-service.db";

struct CommandLine {
    enum class Kind { Serve, IpfsNode, MintQuibs, MigrateStore, Help, Error };
    Kind kind = Kind::Serve;
    Options options;   // Serve and IpfsNode; dbPath also names the store for MintQuibs
    long quibs = 0;    // MintQuibs
    std::string from, to;  // MigrateStore: the SQLite file and the target store
    std::string message;  // Error: what was wrong
};

// args exclude the program name. Reads the --config file when one is named; flags given on
// the command line win over the file.
CommandLine parseCommandLine(const std::vector<std::string>& args);
std::string usageText();

// Applies the [SERVICE] and [SECRETS] sections of an INI text (section and key names in any
// letter case, ";" or "#" comment lines). Returns "" or the text of the first bad value.
std::string applyConfigText(const std::string& iniText, Options& options);

}  // namespace corvada::service
