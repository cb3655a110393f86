/*
 * Generates three P-256 key pairs and builds three X.509 certificates from them in memory, then
 * writes the results as PEM files. MakeTestCertificates drives the work: MakeCert fills in and
 * signs a certificate, AddExtension states what it may be used for, and WritePem stores it. The
 * authority has to come first, because the server certificate takes its issuer name and signature
 * from it. The authority's private key is not written out, so it is gone once the function
 * returns.
 */
#include "app/sandbox/TestCa.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <memory>

namespace sandbox {

namespace {

struct Freer {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
    void operator()(X509* x) const { X509_free(x); }
};
using Key = std::unique_ptr<EVP_PKEY, Freer>;
using Cert = std::unique_ptr<X509, Freer>;

// Takes the oldest entry off this thread's OpenSSL error queue; entries queued after it are not
// shown.
std::string OpenSslError(const char* what) {
    char text[256] = {};
    ERR_error_string_n(ERR_get_error(), text, sizeof text);
    return std::string(what) + ": " + text;
}

// The context names both certificates because some values are worked out from them: "hash" is
// computed from the subject's public key, so MakeCert sets the key before it adds extensions.
// X509_add_ext stores a copy, so ext is freed here whether or not that worked.
bool AddExtension(X509* cert, X509* issuer, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (!ext) return false;
    const bool ok = X509_add_ext(cert, ext, -1) == 1;
    X509_EXTENSION_free(ext);
    return ok;
}

// A certificate for `name` with `key`, signed by `issuerKey` as `issuer` (itself when null).
Cert MakeCert(const char* name, EVP_PKEY* key, X509* issuer, EVP_PKEY* issuerKey, bool authority, long serial) {
    Cert cert(X509_new());
    if (!cert) return nullptr;
    // The field counts from zero, so 2 means X.509 version 3, the one that may carry extensions.
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
    // Valid from an hour ago, so a client whose clock runs a little behind still accepts it, until
    // seven days from now.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 7L * 24 * 3600);
    X509_set_pubkey(cert.get(), key);
    X509_NAME* subject = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(name), -1, -1, 0);
    X509* signer = issuer ? issuer : cert.get();
    // A self-signed certificate copies its own subject here, so the name has to be in place
    // already.
    X509_set_issuer_name(cert.get(), X509_get_subject_name(signer));
    bool ok = true;
    if (authority) {
        ok = ok && AddExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:TRUE");
        ok = ok && AddExtension(cert.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign");
        ok = ok && AddExtension(cert.get(), signer, NID_subject_key_identifier, "hash");
    } else {
        ok = ok && AddExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:FALSE");
        ok = ok && AddExtension(cert.get(), signer, NID_key_usage, "critical,digitalSignature,keyEncipherment");
        ok = ok && AddExtension(cert.get(), signer, NID_ext_key_usage, "serverAuth");
        ok = ok && AddExtension(cert.get(), signer, NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1");
    }
    if (!ok || X509_sign(cert.get(), issuerKey, EVP_sha256()) == 0) return nullptr;
    return cert;
}

bool WritePem(const std::filesystem::path& path, X509* cert, EVP_PKEY* key) {
    FILE* f = std::fopen(path.c_str(), "w");
    if (!f) return false;
    const bool ok = cert ? PEM_write_X509(f, cert) == 1 : PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
    // Closing comes first in the expression, so the file is closed after a failed write too; its
    // result counts because buffered data may fail to be written only now.
    return std::fclose(f) == 0 && ok;
}

}  // namespace

bool MakeTestCertificates(const std::filesystem::path& folder, TestCertificates& out, std::string& error) {
    Key caKey(EVP_EC_gen("P-256")), serverKey(EVP_EC_gen("P-256")), selfKey(EVP_EC_gen("P-256"));
    if (!caKey || !serverKey || !selfKey) {
        error = OpenSslError("key generation failed");
        return false;
    }
    Cert ca = MakeCert("Curlshot test CA", caKey.get(), nullptr, caKey.get(), true, 1);
    Cert server = ca ? MakeCert("localhost", serverKey.get(), ca.get(), caKey.get(), false, 2) : nullptr;
    Cert self = MakeCert("localhost", selfKey.get(), nullptr, selfKey.get(), false, 3);
    if (!ca || !server || !self) {
        error = OpenSslError("certificate signing failed");
        return false;
    }
    // The paths are set once all three certificates exist; a write that fails after this leaves
    // them set and may leave some of the files behind.
    out.caFile = folder / "test-ca.pem";
    out.serverCert = folder / "server.pem";
    out.serverKey = folder / "server-key.pem";
    out.selfSignedCert = folder / "self-signed.pem";
    out.selfSignedKey = folder / "self-signed-key.pem";
    if (!WritePem(out.caFile, ca.get(), nullptr) || !WritePem(out.serverCert, server.get(), nullptr) ||
        !WritePem(out.serverKey, nullptr, serverKey.get()) || !WritePem(out.selfSignedCert, self.get(), nullptr) ||
        !WritePem(out.selfSignedKey, nullptr, selfKey.get())) {
        error = "cannot write the certificates into " + folder.string();
        return false;
    }
    return true;
}

}  // namespace sandbox
