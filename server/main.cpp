#include <httplib.h>

#include <csignal>
#include <iostream>

#include "engine/core/Log.h"
#include "server/Postgres.h"
#include "server/Service.h"

namespace {
httplib::Server* running = nullptr;
}

int main(int argc, char** argv) {
    const srv::Config config = srv::ParseConfig(argc, argv);
    // Every replay verified would log the games' own information lines.
    eng::Log::SetMinimumLevel(eng::LogLevel::Warning);
    try {
        srv::Service service(config);
        // A crash between the two stores may have left a kept game off its board.
        service.RebuildBoards();
        httplib::Server http;
        const int threads = config.threads;
        http.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
        http.set_read_timeout(10);
        http.set_write_timeout(10);
        service.Mount(http);
        if (!http.bind_to_port(config.host, config.port)) {
            std::cerr << "stackrise-server: cannot listen on " << config.host << ":" << config.port << "\n";
            return 1;
        }
        running = &http;
        std::signal(SIGTERM, [](int) { running->stop(); });
        std::signal(SIGINT, [](int) { running->stop(); });
        std::cerr << "stackrise-server: listening on http://" << config.host << ":" << config.port << "\n";
        http.listen_after_bind();
    } catch (const srv::StoreError& e) {
        std::cerr << "stackrise-server: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
