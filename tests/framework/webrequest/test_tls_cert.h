// A throw-away certificate authority for https tests: one self-signed P-256
// certificate for 127.0.0.1 (subjectAltName IP), written as PEM files.
#pragma once

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace framework::test {

// Creates a P-256 key and a certificate signed with that same key, then writes both as PEM files
// into a given folder and returns their paths. Because the certificate is its own issuer and is
// marked as a CA, one file serves as both server certificate and trust root.
struct TlsFiles {
  std::filesystem::path certificate;  // also the CA file a client trusts
  std::filesystem::path privateKey;
};

inline TlsFiles WriteSelfSignedCertificate(const std::filesystem::path& folder) {
  EVP_PKEY* key = EVP_EC_gen("P-256");
  X509* cert = X509_new();
  if (!key || !cert) throw std::runtime_error("Failed to make a test key.");
  ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
  // Valid from one hour ago, which tolerates small clock differences, until one day from now.
  X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert), 3600L * 24);
  // The field counts from zero, so 2 means X.509 version 3, which extensions need.
  X509_set_version(cert, 2);
  X509_set_pubkey(cert, key);
  X509_NAME* name = X509_get_subject_name(cert);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
  // The issuer name is copied from the subject, so the CN entry must already be in place.
  X509_set_issuer_name(cert, name);
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
  for (auto [nid, value] : {std::pair{NID_subject_alt_name, "IP:127.0.0.1"},
                            std::pair{NID_basic_constraints, "critical,CA:TRUE"}}) {
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    // The certificate stores a copy, so the extension is freed here on each pass.
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
  }
  // The signature covers the names, key, dates and extensions, so it has to come after all of
  // them.
  X509_sign(cert, key, EVP_sha256());
  TlsFiles files{folder / "test-ca.pem", folder / "test-key.pem"};
  FILE* out = std::fopen(files.certificate.c_str(), "wb");
  PEM_write_X509(out, cert);
  std::fclose(out);
  out = std::fopen(files.privateKey.c_str(), "wb");
  PEM_write_PrivateKey(out, key, nullptr, nullptr, 0, nullptr, nullptr);
  std::fclose(out);
  X509_free(cert);
  EVP_PKEY_free(key);
  return files;
}

}  // namespace framework::test
