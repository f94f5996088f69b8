#pragma once

#include <QByteArray>

#include <memory>

typedef struct x509_st X509;
typedef struct evp_pkey_st EVP_PKEY;

// A key and a self-signed certificate for 127.0.0.1, made in memory when a test needs an HTTPS
// server, so that no key is ever committed. Valid from an hour ago for one day.
class SelfSignedCertificate {
public:
    SelfSignedCertificate();
    ~SelfSignedCertificate();
    SelfSignedCertificate(const SelfSignedCertificate &) = delete;
    SelfSignedCertificate &operator=(const SelfSignedCertificate &) = delete;

    X509 *certificate() const { return certificate_; }
    EVP_PKEY *key() const { return key_; }
    // The certificate as PEM, for a client that is told to trust it.
    QByteArray pem() const;

private:
    X509 *certificate_ = nullptr;
    EVP_PKEY *key_ = nullptr;
};
