#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <csignal>
#include <iostream>

#include "engine/core/Log.h"
#include "server/Postgres.h"
#include "server/Service.h"

namespace {
httplib::Server* running = nullptr;

// The web server listens with a queue of 5 connections: a burst of players beyond that waits a
// whole SYN retry (a second). Listening again on the same socket only lengthens the queue.
void LengthenListenQueue(int port) {
    for (int fd = 0; fd < 1024; ++fd) {
        sockaddr_storage a{};
        socklen_t n = sizeof a;
        int listening = 0;
        socklen_t ln = sizeof listening;
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n) != 0) continue;
        if (getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &ln) != 0 || !listening) continue;
        const int bound = a.ss_family == AF_INET    ? ntohs(reinterpret_cast<sockaddr_in*>(&a)->sin_port)
                          : a.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6*>(&a)->sin6_port)
                                                    : -1;
        if (bound == port) listen(fd, SOMAXCONN);
    }
}
}  // namespace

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
        LengthenListenQueue(config.port);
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
