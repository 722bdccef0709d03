#pragma once
#include <string>
#include <vector>

namespace corvada {

// Seeds the sample forum "TheZanyJournal" on a running service, the way a real creator would:
// creates it, lets two sample members join so posting opens, publishes a few harmless sample
// posts and writes the editor credential text a newcomer pastes to join. Uses the process
// configuration (config()) for the service, pinning and site addresses.
struct SampleForumPlan {
    std::string creatorHome;        // program folder of the sample creator (gets data/forums/...)
    std::string credentialsOut;     // where the editor credential text is written for newcomers
    std::vector<std::string> quibCodes;  // one for creating, two for the sample members
};

// Throws corvada::Error with a readable text when a step fails.
void seedSampleForum(const SampleForumPlan& plan);

inline constexpr const char* kSampleForumId = "TheZanyJournal";

}  // namespace corvada
