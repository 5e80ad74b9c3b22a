// What the server's tests and its load run share: running a program, a free loopback port, an
// autoplayed game as the bytes of its replay, and the private stores scripts/server.sh starts
// (their addresses and passwords as the script wrote them to <dir>/env).
#pragma once
#include <netinet/in.h>
#include <sodium.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>

namespace storesrig {

namespace fs = std::filesystem;

// The command's exit code, or -1 when it did not exit.
inline int Shell(const std::string& command) {
    const int rc = std::system(command.c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

inline std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A loopback port nothing listens on now.
inline int FreePort() {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t n = sizeof a;
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
    close(s);
    return ntohs(a.sin_port);
}

inline std::string Base64(const std::string& bytes) {
    std::string out(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    out.pop_back();
    return out;
}

// One game of the scene played headless by its autoplayer in the fresh data folder dir, as its
// replay file; nothing when the run fails or keeps no replay.
inline std::optional<std::string> AutoplayReplay(const std::string& binary, const std::string& scene,
                                                 const std::string& mode, int seed, const fs::path& dir) {
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir);
    std::string cmd = binary + " --headless --autoplay --scene " + scene + " --games 1 --seed " +
                      std::to_string(seed) + " --data-dir '" + dir.string() + "'";
    if (!mode.empty()) cmd += " --autoplay-mode " + mode;
    if (Shell(cmd + " >/dev/null 2>&1") != 0) return std::nullopt;
    for (const auto& e : fs::directory_iterator(dir / "replays", ec)) return ReadFile(e.path());
    return std::nullopt;
}

struct Stores {
    fs::path dir;
    std::map<std::string, std::string> env;
    std::string redisPassword;
};

// Reads what scripts/server.sh --stores-only wrote to dir/env, and points libpq's password file
// at the stores' own.
inline void ReadStores(Stores& st) {
    std::ifstream env(st.dir / "env");
    for (std::string line; std::getline(env, line);) {
        const auto eq = line.find('=');
        std::string v = line.substr(eq + 1);
        if (v.size() >= 2 && v.front() == '\'') v = v.substr(1, v.size() - 2);
        st.env[line.substr(0, eq)] = v;
    }
    st.redisPassword = ReadFile(st.env["STACKRISE_REDIS_PASSWORD_FILE"]);
    while (!st.redisPassword.empty() && st.redisPassword.back() == '\n') st.redisPassword.pop_back();
    setenv("PGPASSFILE", st.env["PGPASSFILE"].c_str(), 1);
}

}  // namespace storesrig
