#include "net/controlledperform.h"

#include <memory>
#include <mutex>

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
    TransferControl* control;
    bool upload;
};

int onProgress(void* data, curl_off_t downTotal, curl_off_t downNow, curl_off_t upTotal,
               curl_off_t upNow) {
    const auto& target = *static_cast<ProgressTarget*>(data);
    const curl_off_t total = target.upload ? upTotal : downTotal;
    // libcurl gives 0 for a size it does not know yet.
    target.control->setBytes(target.upload ? upNow : downNow, total > 0 ? total : -1);
    return target.control->cancelled() ? 1 : 0;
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
    ProgressTarget target{control, upload};
    if (control) {
        curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, onProgress);
        curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &target);
        curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    }
    Multi multi(curl_multi_init());
    if (!multi) throw Error("Out of memory");
    Attachment attached(multi.get(), easy, control);
    for (;;) {
        int running = 0;
        CURLMcode code = curl_multi_perform(multi.get(), &running);
        if (code != CURLM_OK) throw Error(curl_multi_strerror(code));
        if (running == 0) break;
        if (control && control->cancelled()) throw TransferCancelled();
        if (pace) {
            const std::string breach = pace();
            if (!breach.empty()) throw Error(breach);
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
