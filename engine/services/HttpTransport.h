// How the online game services reach their server: one request at a time, answered on
// whatever thread the transport works on. The services hand every answer to the game's main
// thread themselves (GameServices::Pump).
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace eng {

struct HttpRequest {
    std::string method = "GET";
    std::string url;
    std::vector<std::string> headers;  // "Name: value"
    std::string body;
    double timeoutSeconds = 15;
};

struct HttpResponse {
    int status = 0;     // 0: no answer (no connection, timeout, refused address)
    std::string body;
    std::string error;  // why there was no answer, one line
};

class HttpTransport {
public:
    using Done = std::function<void(HttpResponse)>;
    // The largest answer kept; a longer one is cut off and counts as no answer.
    static constexpr std::size_t kMaxAnswerBytes = 1u << 20;

    virtual ~HttpTransport() = default;
    // Queues a request; done is called once, from any thread, unless the transport is
    // destroyed first.
    virtual void Send(HttpRequest request, Done done) = 0;
};

// libcurl on a worker thread on the desktop, the page's fetch in the browser.
std::unique_ptr<HttpTransport> MakeHttpTransport();

}  // namespace eng
