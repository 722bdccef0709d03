/*
 * Builds a two-level certificate chain for network tests: a self-signed authority on a fresh P-256
 * key, and a server certificate on a second P-256 key signed by that authority. The authority
 * certificate, the server certificate and the server private key are then written as separate PEM
 * files. newCert fills the fields both certificates share, addExtension attaches X.509v3
 * extensions in a context that names the issuer, and writePem stores one object per file. Every
 * field and extension must be set before X509_sign, because the signature covers what is present
 * at that moment. Any failing OpenSSL step throws std::runtime_error through require.
 */
#include "testpki.h"

#include <cstdio>
#include <memory>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <stdexcept>

namespace corvada::test {

namespace {

// These deleters release keys and certificates with OpenSSL's own free functions when their
// unique_ptr owners leave scope, including when require throws partway through.
struct KeyFree { void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); } };
struct CertFree { void operator()(X509* c) const { X509_free(c); } };
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Cert = std::unique_ptr<X509, CertFree>;

void require(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string("test PKI: ") + what);
}

// The issuer is passed so that issuer-derived extensions, such as the authority key identifier
// with value "keyid", can read the issuer's subject key identifier. For the self-signed authority,
// cert and issuer are the same object. X509_add_ext adds its own copy, so the local extension is
// freed here.
void addExtension(X509* cert, X509* issuer, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    require(ext != nullptr, "extension");
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
}

Cert newCert(EVP_PKEY* key, const char* commonName, long serial) {
    Cert cert(X509_new());
    // Version value 2 means X.509 v3, which the extensions need. Validity runs from an hour before
    // now to a day after, so small clock differences between test machines do not reject the
    // certificate.
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 86400);
    X509_set_pubkey(cert.get(), key);
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
    return cert;
}

void writePem(const std::string& path, X509* cert, EVP_PKEY* key) {
    std::FILE* out = std::fopen(path.c_str(), "w");
    require(out != nullptr, "open output");
    // When cert is null, the key is written unencrypted, with no cipher and no passphrase. The
    // file is closed before ok is checked, so a failed write does not leave the handle open.
    const bool ok = cert ? PEM_write_X509(out, cert) == 1
                         : PEM_write_PrivateKey(out, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
    std::fclose(out);
    require(ok, "write PEM");
}

}  // namespace

TestPki makeTestPki(const std::string& folder, const std::string& subjectAltName) {
    Key caKey(EVP_EC_gen("P-256"));
    Key serverKey(EVP_EC_gen("P-256"));
    require(caKey && serverKey, "key generation");

    Cert ca = newCert(caKey.get(), "Corvada Test CA", 1);
    X509_set_issuer_name(ca.get(), X509_get_subject_name(ca.get()));
    addExtension(ca.get(), ca.get(), NID_basic_constraints, "critical,CA:TRUE");
    addExtension(ca.get(), ca.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
    addExtension(ca.get(), ca.get(), NID_subject_key_identifier, "hash");
    require(X509_sign(ca.get(), caKey.get(), EVP_sha256()) > 0, "sign CA");

    Cert server = newCert(serverKey.get(), "Corvada test server", 2);
    // The issuer name must match the authority's subject for chain building. The server
    // certificate is signed with the authority's key, not its own.
    X509_set_issuer_name(server.get(), X509_get_subject_name(ca.get()));
    addExtension(server.get(), ca.get(), NID_basic_constraints, "critical,CA:FALSE");
    addExtension(server.get(), ca.get(), NID_ext_key_usage, "serverAuth");
    addExtension(server.get(), ca.get(), NID_subject_alt_name, subjectAltName.c_str());
    addExtension(server.get(), ca.get(), NID_authority_key_identifier, "keyid");
    require(X509_sign(server.get(), caKey.get(), EVP_sha256()) > 0, "sign server");

    // Paths are joined by plain concatenation, so folder needs its trailing separator: "tmp/"
    // gives "tmp/ca.pem", while "tmp" would give "tmpca.pem".
    TestPki pki{folder + "ca.pem", folder + "server.pem", folder + "server.key"};
    writePem(pki.caCertFile, ca.get(), nullptr);
    writePem(pki.serverCertFile, server.get(), nullptr);
    writePem(pki.serverKeyFile, nullptr, serverKey.get());
    return pki;
}

}  // namespace corvada::test
