#include "net/controlledperform.h"

#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>
#ifdef __linux__
#include <linux/sockios.h>
#endif

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

#include "net/transferpace.h"
#include "storage/error.h"

namespace corvada {
namespace {

// libcurl calls the progress function about once a second while nothing moves, which is far
// too slow for a cancel; the wait is therefore in curl_multi_poll, which a cancel interrupts.
constexpr int kPollMs = 1000;

struct MultiDeleter {
    void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};
using Multi = std::unique_ptr<CURLM, MultiDeleter>;

// The cancelling thread holds a copy of the wake function and may call it just as the transfer
// ends, so the multi handle is reached only through this, which forgets it before it goes.
class Waker {
public:
    explicit Waker(CURLM* multi) : multi_(multi) {}
    void wake() {
        std::lock_guard lock(mutex_);
        if (multi_) curl_multi_wakeup(multi_);
    }
    void forget() {
        std::lock_guard lock(mutex_);
        multi_ = nullptr;
    }

private:
    std::mutex mutex_;
    CURLM* multi_;
};

// Attaches easy to multi and the control's cancel to the wait for as long as it lives.
class Attachment {
public:
    Attachment(CURLM* multi, CURL* easy, TransferControl* control)
        : multi_(multi), easy_(easy), control_(control), waker_(std::make_shared<Waker>(multi)) {
        if (curl_multi_add_handle(multi_, easy_) != CURLM_OK) throw Error("Out of memory");
        if (control_) control_->onCancel([waker = waker_] { waker->wake(); });
    }
    ~Attachment() {
        if (control_) control_->onCancel({});
        waker_->forget();
        curl_multi_remove_handle(multi_, easy_);
    }
    Attachment(const Attachment&) = delete;
    Attachment& operator=(const Attachment&) = delete;

private:
    CURLM* multi_;
    CURL* easy_;
    TransferControl* control_;
    std::shared_ptr<Waker> waker_;
};

struct ProgressTarget {
    TransferControl* control = nullptr;
    bool upload = false;
    // The sockets libcurl has open for the transfer: one once connected (while connecting it
    // may try more than one address).
    std::vector<curl_socket_t> sockets;
    curl_off_t acknowledged = 0;
    curl_socket_t socket() const { return sockets.empty() ? CURL_SOCKET_BAD : sockets.back(); }
};

int onSocket(void* data, curl_socket_t socket, curlsocktype) {
    static_cast<ProgressTarget*>(data)->sockets.push_back(socket);
    return CURL_SOCKOPT_OK;
}

int onClose(void* data, curl_socket_t socket) {
    auto& sockets = static_cast<ProgressTarget*>(data)->sockets;
    sockets.erase(std::remove(sockets.begin(), sockets.end(), socket), sockets.end());
    return close(socket);
}

// Bytes handed to the socket still waiting in its send queue, unsent or not yet acknowledged.
curl_off_t unsentBytes(curl_socket_t socket) {
#ifdef SIOCOUTQ
    int queued = 0;
    if (socket != CURL_SOCKET_BAD && ioctl(socket, SIOCOUTQ, &queued) == 0 && queued > 0)
        return queued;
#else
    (void)socket;
#endif
    return 0;
}

// What a cancelled upload had handed to the kernel would otherwise still go out after the
// close, and a slow service would get the whole file after all: a reset drops it.
void resetOnClose(const ProgressTarget& target) {
    const linger reset{1, 0};
    for (const curl_socket_t socket : target.sockets)
        setsockopt(socket, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
}

int onProgress(void* data, curl_off_t downTotal, curl_off_t downNow, curl_off_t upTotal,
               curl_off_t upNow) {
    auto& target = *static_cast<ProgressTarget*>(data);
    if (target.upload) {
        // libcurl counts what it handed to the socket, which runs far ahead of a slow uplink;
        // the member is shown what the other end has taken.
        target.acknowledged =
            std::max(target.acknowledged, std::max<curl_off_t>(0, upNow - unsentBytes(target.socket())));
    }
    const curl_off_t total = target.upload ? upTotal : downTotal;
    // libcurl gives 0 for a size it does not know yet.
    target.control->setBytes(target.upload ? target.acknowledged : downNow, total > 0 ? total : -1);
    if (!target.control->cancelled()) return 0;
    if (target.upload) resetOnClose(target);
    return 1;
}

CURLcode finishedResult(CURLM* multi) {
    CURLcode result = CURLE_OK;
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &left))
        if (message->msg == CURLMSG_DONE) result = message->data.result;
    return result;
}

}  // namespace

CURLcode performControlled(CURL* easy, TransferControl* control, bool upload, const PaceCheck& pace) {
    if (control && control->cancelled()) throw TransferCancelled();
    ProgressTarget target;
    target.control = control;
    target.upload = upload;
    if (control) {
        curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, onProgress);
        curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &target);
        curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
        if (upload) {
            curl_easy_setopt(easy, CURLOPT_SOCKOPTFUNCTION, onSocket);
            curl_easy_setopt(easy, CURLOPT_SOCKOPTDATA, &target);
            curl_easy_setopt(easy, CURLOPT_CLOSESOCKETFUNCTION, onClose);
            curl_easy_setopt(easy, CURLOPT_CLOSESOCKETDATA, &target);
        }
    }
    Multi multi(curl_multi_init());
    if (!multi) throw Error("Out of memory");
    Attachment attached(multi.get(), easy, control);
    for (;;) {
        int running = 0;
        CURLMcode code = curl_multi_perform(multi.get(), &running);
        if (code != CURLM_OK) throw Error(curl_multi_strerror(code));
        if (running == 0) break;
        if (control && control->cancelled()) {
            if (upload) resetOnClose(target);
            throw TransferCancelled();
        }
        if (pace) {
            const std::string breach = pace();
            if (!breach.empty()) throw PaceBreach(breach);
        }
        code = curl_multi_poll(multi.get(), nullptr, 0, kPollMs, nullptr);
        if (code != CURLM_OK) throw Error(curl_multi_strerror(code));
    }
    const CURLcode result = finishedResult(multi.get());
    // A transfer cut short by the progress function is a cancel; one that finished stays done.
    if (result != CURLE_OK && control && control->cancelled()) throw TransferCancelled();
    return result;
}

}  // namespace corvada
