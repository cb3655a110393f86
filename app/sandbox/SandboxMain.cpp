// curlshot-duv-sandbox: the local tournament platform of scripts/duv-sandbox. Makes a test CA
// and a server certificate in the given folder, serves the version file and the validation
// endpoint on 127.0.0.1, writes the address it listens at into <folder>/address once ready,
// and prints each validation it receives (without its keys) until it is stopped.
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "app/sandbox/DuvTestServer.h"
#include "app/sandbox/TestCa.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;

void Stop(int) { g_stop = 1; }

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: curlshot-duv-sandbox FOLDER VERSION [VALIDATION-STATUS]\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    sandbox::TestCertificates certs;
    std::string error;
    if (!sandbox::MakeTestCertificates(folder, certs, error)) {
        std::fprintf(stderr, "curlshot-duv-sandbox: %s\n", error.c_str());
        return 1;
    }
    sandbox::DuvTestServer server(certs.serverCert, certs.serverKey);
    if (!server.Running()) {
        std::fprintf(stderr, "curlshot-duv-sandbox: cannot listen on 127.0.0.1\n");
        return 1;
    }
    server.SetVersionBody(argv[2]);
    if (argc == 4) server.validationStatus = std::atoi(argv[3]);
    server.onValidation = [](const sandbox::SeenRequest& r) {
        std::string shown = r.body;
        auto body = nlohmann::ordered_json::parse(r.body, nullptr, false);
        if (body.is_object()) {
            for (const char* key : {"companyPrivateKey", "gamePrivateKey", "validationKey"})
                if (body.contains(key)) body[key] = "(key)";
            shown = body.dump();
        }
        std::printf("sandbox: %s %s\n  %s\n", r.method.c_str(), r.target.c_str(), shown.c_str());
        std::fflush(stdout);
    };
    std::signal(SIGINT, Stop);
    std::signal(SIGTERM, Stop);
    {
        std::ofstream out(folder / "address.tmp");
        out << server.Address("") << '\n';
    }
    std::filesystem::rename(folder / "address.tmp", folder / "address");
    std::printf("sandbox: serving %s (version %s), CA %s\n", server.Address("").c_str(), argv[2],
                certs.caFile.c_str());
    std::fflush(stdout);
    while (!g_stop) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return 0;
}
