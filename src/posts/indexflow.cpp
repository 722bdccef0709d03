#include "posts/indexflow.h"

#include "net/transfercontrol.h"
#include "net/transferpace.h"
#include "net/transport.h"
#include "posts/datetext.h"
#include "posts/postrequests.h"
#include "posts/storedindex.h"
#include "protocol/endpoints.h"
#include "protocol/fields.h"
#include "storage/config.h"
#include "storage/error.h"
#include "storage/forumsecrets.h"
#include "storage/textfile.h"

#include <map>
#include <memory>
#include <mutex>

namespace corvada {

namespace {

// The whole answer, kept as index.txt. The stored copy only serves the next opening: a failed
// write is reported, and the answer is used all the same.
refresh::Refreshed wholeIndex(const ForumFolder& folder, std::string answer) {
    refresh::Refreshed done;
    done.answerBytes = answer.size();
    done.headerLine = answer.substr(0, answer.find_first_of("\r\n"));
    done.copyError = storeWholeIndex(folder, answer).error();
    done.index = std::move(answer);
    return done;
}

}  // namespace

std::string refreshedIndex(const refresh::Refreshed& done, const std::string& programFolder,
                           const std::string& forumId) {
    if (!done.index.empty()) return done.index;
    return readFileBytes(ProgramFolder(programFolder).forum(forumId).indexFile());
}

namespace {

// index.txt and indexmark.txt are read, extended and replaced as a pair: a background round and
// the window's own refresh of the same forum take turns, so neither pairs the other's index
// with its own mark. Both run on worker threads, so the window never waits here.
std::unique_lock<std::mutex> lockForumIndex(const std::string& programFolder, const std::string& forumId) {
    static std::mutex registryGuard;
    static std::map<std::string, std::unique_ptr<std::mutex>> locks;
    std::mutex* lock = nullptr;
    {
        const std::lock_guard<std::mutex> guard(registryGuard);
        auto& slot = locks[programFolder + forumId];
        if (!slot) slot = std::make_unique<std::mutex>();
        lock = slot.get();
    }
    return std::unique_lock<std::mutex>(*lock);
}

}  // namespace

RefreshOutcome fetchForumIndex(const std::string& programFolder, const std::string& forumId,
                               const std::string& uhash, TransferControl* control) {
    const std::unique_lock<std::mutex> turn = lockForumIndex(programFolder, forumId);
    // Without the password hash no index can be asked for.
    const auto ph = forumPasswordHash(programFolder, forumId);
    if (!ph.ok()) return refresh::PassphraseUnreadable{ph.error()};
    const ForumFolder folder = ProgramFolder(programFolder).forum(forumId);
    std::optional<StoredIndex> stored = storedIndex(folder);
    // The service may take its time to answer, but not to trickle the answer once it began.
    const TransferPace pace = ratePace();
    // Two rounds at most: a tail that cannot complete index.txt is asked for again, whole.
    for (;;) {
        FieldList fields = indexRequestFields(uhash, ph.value(), forumId, nowText());
        if (stored)
            fields.push_back(protocol::field::entry(protocol::field::kHeldIndex,
                                                    protocol::heldIndexValue(stored->held)));
        HttpResult answer;
        try {
            answer = postFormAnswer(config().serviceHost + protocol::endpoint::kCompiledIndex,
                                    fields, control, &pace);
        } catch (const Error& e) {
            return refresh::TransportFailed{e.what()};
        } catch (const TransferCancelled&) {
            return refresh::Cancelled{};
        }
        if (answer.body.empty()) return refresh::NoIndex{};
        const auto tailOf = protocol::parseIndexTailHeader(answer.header(protocol::kIndexTailHeader));
        if (!stored || !tailOf) return wholeIndex(folder, std::move(answer.body));
        auto applied = *tailOf == stored->held.posts
                           ? applyIndexTail(folder, *stored, answer.body)
                           : std::nullopt;
        if (applied) {
            refresh::Refreshed done;
            done.index = std::move(applied->index);
            done.copyError = std::move(applied->writeError);
            done.heldPosts = stored->held.posts;
            done.newPostLines = std::move(applied->newPostLines);
            done.answerBytes = answer.body.size();
            done.headerLine = answer.body.substr(0, answer.body.find('\n'));
            return done;
        }
        stored.reset();
    }
}

}  // namespace corvada
