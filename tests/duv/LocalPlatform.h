#pragma once
// The local tournament platform the tests talk to over real HTTPS: a test CA made at test time,
// a server with a certificate it signed, and one with a self-signed certificate. The keys and
// certificates are made once per test program (making keys is slow) and never change; each
// test's fixture starts servers of its own, so what one test's server saw or was told to answer
// never reaches the next.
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

struct TestKeys {
    std::filesystem::path folder;
    sandbox::TestCertificates certs;
    std::string error;

    TestKeys() {
        std::string pattern = (std::filesystem::temp_directory_path() / "curlshot-duv-XXXXXX").string();
        folder = mkdtemp(pattern.data());
        if (!sandbox::MakeTestCertificates(folder, certs, error) && error.empty()) error = "no test certificates";
    }
    ~TestKeys() {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

inline const TestKeys& Keys() {
    static const TestKeys keys;
    return keys;
}

struct LocalPlatform {
    const sandbox::TestCertificates& certs = Keys().certs;
    std::unique_ptr<sandbox::DuvTestServer> server;
    std::unique_ptr<sandbox::DuvTestServer> selfSigned;

    LocalPlatform() {
        if (!Keys().error.empty()) ADD_FAILURE() << Keys().error;
        // A fresh server answers the version 1.4 and an empty validation, with status 200.
        server = std::make_unique<sandbox::DuvTestServer>(certs.serverCert, certs.serverKey);
        server->SetVersionBody("1.4");
        selfSigned = std::make_unique<sandbox::DuvTestServer>(certs.selfSignedCert, certs.selfSignedKey);
    }
};

// A fixture's first base, so that its servers are up before its engine and outlive it: the
// engine's HTTPS client keeps its connections open, and a server that went first would wait out
// their keep-alive.
class WithLocalPlatform {
protected:
    LocalPlatform& Platform() { return platform_; }

private:
    LocalPlatform platform_;
};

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
