// What the online services cost the game: the frame that makes a report pays for storing it in
// the outbox (a committed SQLite transaction on the real file; the network is the worker's),
// and a backlog left while the server was away drains at the rate one request at a time allows
// on loopback.
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "engine/prefs/Prefs.h"
#include "engine/services/GameServices.h"
#include "engine/services/HttpTransport.h"

namespace {
namespace fs = std::filesystem;

struct Folder {
    fs::path path;
    Folder() {
        std::string tmpl = (fs::temp_directory_path() / "stackrise-services-bench-XXXXXX").string();
        if (mkdtemp(tmpl.data())) path = tmpl;
    }
    ~Folder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

struct Server {
    httplib::Server svr;
    std::thread thread;
    int port = 0;
    Server() {
        auto ok = [](const httplib::Request&, httplib::Response& rs) {
            rs.status = 200;
            rs.set_content(R"({"id":"achievement_zorvu","progress":100,"unlocked":true})", "application/json");
        };
        svr.Post("/v1/achievements", ok);
        // As a real server does: httplib leaves Nagle on, which costs every answer a delayed ACK.
        svr.set_tcp_nodelay(true);
        port = svr.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { svr.listen_after_bind(); });
        while (!svr.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~Server() {
        svr.stop();
        thread.join();
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port); }
};

// One report made while the server is away: what the frame pays.
void BM_ServicesReportWhileAway(benchmark::State& state) {
    Folder dir;
    eng::Prefs prefs = eng::Prefs::OpenFile(dir.path);
    auto services = eng::GameServices::Open(dir.path, false);
    const std::string url = "http://127.0.0.1:9";  // the discard port: nobody answers
    services->records().StorePlayer(url, {"0123456789abcdef0123456789abcdef", std::string(43, 'A')});
    services->retrySeconds = 3600;
    services->Connect(url, eng::MakeHttpTransport());
    services->Authenticate({});
    int n = 0;
    for (auto _ : state) services->ReportProgress("achievement_" + std::to_string(n++), 50, {});
    state.counters["queued"] = services->Queued();
}
BENCHMARK(BM_ServicesReportWhileAway)->Unit(benchmark::kMicrosecond);

// A backlog of reports delivered once the server is back, in order, one request at a time.
void BM_ServicesBacklogDrains(benchmark::State& state) {
    const int backlog = static_cast<int>(state.range(0));
    Server server;
    for (auto _ : state) {
        state.PauseTiming();
        Folder dir;
        {
            eng::Prefs prefs = eng::Prefs::OpenFile(dir.path);
            auto services = eng::GameServices::Open(dir.path, false);
            services->records().StorePlayer(server.url(), {"0123456789abcdef0123456789abcdef", std::string(43, 'A')});
            for (int i = 0; i < backlog; ++i)
                services->records().Enqueue(server.url(), "/v1/achievements",
                                            R"({"id":"achievement_zorvu","progress":100})", "k" + std::to_string(i));
            services->Connect(server.url(), eng::MakeHttpTransport());
            state.ResumeTiming();
            services->Authenticate({});
            while (services->Queued() > 0) {
                services->Pump();
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
    state.counters["reports/s"] =
        benchmark::Counter(static_cast<double>(backlog) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ServicesBacklogDrains)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
