#pragma once
// The local tournament platform the tests talk to over real HTTPS: a test CA made at test time,
// a server with a certificate it signed, and one with a self-signed certificate. Made once per
// test program; each test clears what the server saw.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "app/sandbox/DuvTestServer.h"
#include "app/sandbox/TestCa.h"
#include "engine/core/Core.h"

namespace duvtest {

struct LocalPlatform {
    std::filesystem::path folder;
    sandbox::TestCertificates certs;
    std::unique_ptr<sandbox::DuvTestServer> server;
    std::unique_ptr<sandbox::DuvTestServer> selfSigned;

    LocalPlatform() {
        std::string pattern = (std::filesystem::temp_directory_path() / "curlshot-duv-XXXXXX").string();
        folder = mkdtemp(pattern.data());
        std::string error;
        if (!sandbox::MakeTestCertificates(folder, certs, error)) ADD_FAILURE() << error;
        server = std::make_unique<sandbox::DuvTestServer>(certs.serverCert, certs.serverKey);
        selfSigned = std::make_unique<sandbox::DuvTestServer>(certs.selfSignedCert, certs.selfSignedKey);
    }
    ~LocalPlatform() {
        server.reset();
        selfSigned.reset();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    // Back to the defaults for the next test.
    void Reset() {
        server->ClearRequests();
        server->versionStatus = 200;
        server->validationStatus = 200;
        server->SetVersionBody("1.4");
        server->SetValidationBody("");
    }
};

inline LocalPlatform& Platform() {
    static LocalPlatform platform;
    return platform;
}

// Runs frames until the condition holds, letting real time pass for the network: false after
// `seconds` of it.
inline bool RunUntilReal(engine::Engine& engine, const std::function<bool()>& condition, double seconds = 5.0,
                         float frame = 1.0f / 60.0f) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
        engine.RunFrames(1, frame);
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

}  // namespace duvtest
