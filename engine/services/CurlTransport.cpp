/*
 * Sends HTTP requests through libcurl on one background thread. Send puts a job in a queue guarded
 * by mutex_ and returns at once; Run takes jobs from the front, has Perform carry each one out,
 * and calls the job's done on the worker thread, so done must lock whatever it shares with other
 * threads. The destructor stops the worker and joins it, so no done runs afterwards.
 */
#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "engine/services/HttpTransport.h"

namespace eng {

namespace {

struct Job {
    HttpRequest request;
    HttpTransport::Done done;
};

struct Received {
    std::string body;
    bool tooLong = false;
};

// libcurl calls this for each piece of the body. Returning fewer bytes than it offered makes the
// transfer fail; tooLong lets Perform tell that failure from a real write error.
size_t Write(char* data, size_t size, size_t count, void* user) {
    auto* r = static_cast<Received*>(user);
    size_t n = size * count;
    if (r->body.size() + n > HttpTransport::kMaxAnswerBytes) {
        r->tooLong = true;
        return 0;
    }
    r->body.append(data, n);
    return n;
}

int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    // A game closing does not wait out a slow server.
    return static_cast<std::atomic<bool>*>(user)->load() ? 1 : 0;
}

// One worker, so requests leave in the order they were queued.
class CurlTransport final : public HttpTransport {
public:
    CurlTransport() {
        static std::once_flag once;
        std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
        worker_ = std::thread([this] { Run(); });
    }
    ~CurlTransport() override {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        // Progress reads this flag during a transfer and cancels it; stop_ alone would be seen
        // only between jobs. Jobs still queued are dropped without a call to their done.
        stopFlag_ = true;
        wake_.notify_all();
        worker_.join();
    }

    void Send(HttpRequest request, Done done) override {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            jobs_.push_back({std::move(request), std::move(done)});
        }
        wake_.notify_one();
    }

private:
    void Run() {
        CURL* curl = curl_easy_init();
        for (;;) {
            Job job;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                wake_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
                if (stop_) break;
                job = std::move(jobs_.front());
                jobs_.pop_front();
            }
            HttpResponse answer = curl ? Perform(curl, job.request) : HttpResponse{0, {}, "libcurl did not start"};
            if (stopFlag_) break;
            if (job.done) job.done(std::move(answer));
        }
        if (curl) curl_easy_cleanup(curl);
    }

    HttpResponse Perform(CURL* curl, const HttpRequest& rq) {
        // One handle serves every job: the reset clears the last request's options, such as its
        // body, but keeps live connections for reuse.
        curl_easy_reset(curl);
        Received received;
        curl_slist* headers = nullptr;
        for (const std::string& h : rq.headers) headers = curl_slist_append(headers, h.c_str());
        curl_easy_setopt(curl, CURLOPT_URL, rq.url.c_str());
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, rq.method.c_str());
        if (rq.method != "GET") {
            // libcurl keeps this pointer and does not copy the bytes, so rq must outlive
            // curl_easy_perform.
            curl_easy_setopt(curl, CURLOPT_POSTFIELDS, rq.body.data());
            curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(rq.body.size()));
        }
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(rq.timeoutSeconds * 1000));
        // Connecting gets at most 5 seconds: a timeout of 30 gives 5000 ms here, one of 2 gives
        // 2000.
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(std::min(rq.timeoutSeconds, 5.0) * 1000));
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Write);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &received);
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, Progress);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &stopFlag_);
        CURLcode rc = curl_easy_perform(curl);
        curl_slist_free_all(headers);
        HttpResponse answer;
        // An HTTP error such as 404 still counts as CURLE_OK and returns with its status and body.
        if (rc != CURLE_OK) {
            answer.error = received.tooLong ? "the answer was too long" : curl_easy_strerror(rc);
            return answer;
        }
        long status = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        answer.status = static_cast<int>(status);
        answer.body = std::move(received.body);
        return answer;
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    bool stop_ = false;
    std::atomic<bool> stopFlag_{false};
    std::thread worker_;
};

}  // namespace

std::unique_ptr<HttpTransport> MakeHttpTransport() { return std::make_unique<CurlTransport>(); }

}  // namespace eng
