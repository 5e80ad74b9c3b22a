// The browser's transport: the page's fetch, answered on the page's own thread.
#include <emscripten/fetch.h>

#include <cstring>

#include "engine/services/HttpTransport.h"

namespace eng {

namespace {

// Everything one request needs until its callback runs. Send allocates it, fetch carries it as
// userData, and Finish deletes it, so the body and header pointers given to fetch stay valid after
// Send returns.
struct InFlight {
    HttpTransport::Done done;
    std::string method;
    std::string body;
    std::vector<std::string> headerStore;
    std::vector<const char*> headers;
};

void Finish(emscripten_fetch_t* fetch, bool answered) {
    auto* f = static_cast<InFlight*>(fetch->userData);
    HttpResponse answer;
    // An HTTP error such as 404 arrives through onerror but has a status, so it is passed on as an
    // answer; only a status of 0 there means no connection.
    if (answered || fetch->status > 0) {
        answer.status = fetch->status;
        if (fetch->numBytes > HttpTransport::kMaxAnswerBytes) {
            answer.status = 0;
            answer.error = "the answer was too long";
        } else {
            answer.body.assign(fetch->data, static_cast<size_t>(fetch->numBytes));
        }
    } else {
        answer.error = "no connection";
    }
    // Closing frees fetch->data, so the body has been copied out by now.
    emscripten_fetch_close(fetch);
    if (f->done) f->done(std::move(answer));
    // Deleted only after the call, because the running callback is stored in it.
    delete f;
}

class FetchTransport final : public HttpTransport {
public:
    void Send(HttpRequest rq, Done done) override {
        auto* f = new InFlight{std::move(done), std::move(rq.method), std::move(rq.body), {}, {}};
        for (const std::string& h : rq.headers) {
            auto colon = h.find(':');
            if (colon == std::string::npos) continue;
            f->headerStore.push_back(h.substr(0, colon));
            std::string value = h.substr(colon + 1);
            while (!value.empty() && value.front() == ' ') value.erase(value.begin());
            f->headerStore.push_back(value);
        }
        // Pointers are taken only once headerStore is full: growing it moves the strings and would
        // leave earlier pointers dangling. "Accept: text/plain" gives "Accept", "text/plain", and
        // a null ends the list.
        for (const std::string& s : f->headerStore) f->headers.push_back(s.c_str());
        f->headers.push_back(nullptr);

        emscripten_fetch_attr_t attr;
        emscripten_fetch_attr_init(&attr);
        std::strncpy(attr.requestMethod, f->method.c_str(), sizeof attr.requestMethod - 1);
        attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
        attr.requestHeaders = f->headers.data();
        if (f->method != "GET") {
            attr.requestData = f->body.data();
            attr.requestDataSize = f->body.size();
        }
        attr.timeoutMSecs = static_cast<unsigned long>(rq.timeoutSeconds * 1000);
        attr.userData = f;
        // Captureless, to convert to the plain function pointers fetch takes; the state travels in
        // userData.
        attr.onsuccess = [](emscripten_fetch_t* fetch) { Finish(fetch, true); };
        attr.onerror = [](emscripten_fetch_t* fetch) { Finish(fetch, false); };
        emscripten_fetch(&attr, rq.url.c_str());
    }
};

}  // namespace

std::unique_ptr<HttpTransport> MakeHttpTransport() { return std::make_unique<FetchTransport>(); }

}  // namespace eng
