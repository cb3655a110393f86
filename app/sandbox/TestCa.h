#pragma once
// Certificates for a local HTTPS server, made on the spot: a test certificate authority, a
// server certificate it signs for localhost and 127.0.0.1, and a self-signed one that no client
// trusts. Made fresh for every test run and sandbox start; nothing is kept in the repository.
#include <filesystem>
#include <string>

namespace sandbox {

struct TestCertificates {
    std::filesystem::path caFile;          // the authority's certificate: what a client trusts
    std::filesystem::path serverCert;      // signed by the authority
    std::filesystem::path serverKey;
    std::filesystem::path selfSignedCert;  // signed by itself
    std::filesystem::path selfSignedKey;
};

// Writes the PEM files into `folder`; false with `error` set when OpenSSL refuses.
bool MakeTestCertificates(const std::filesystem::path& folder, TestCertificates& out, std::string& error);

}  // namespace sandbox
