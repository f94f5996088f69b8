/*
 * Builds a P-256 key and an X.509 certificate signed with that same key, all in the constructor
 * through OpenSSL. The plain fields come first, the extensions next and the signature last, since
 * the signature covers everything set before it. The object owns both handles until its destructor
 * frees them; pem() only reads the finished certificate.
 */
#include "support/http/SelfSignedCertificate.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <stdexcept>

namespace {

void check(bool ok, const char *what) {
    if (!ok)
        throw std::runtime_error(std::string("self-signed certificate: ") + what);
}

void addExtension(X509 *certificate, int nid, const char *value) {
    // The certificate stands as both issuer and subject because it signs itself; the values come
    // from the string alone, with no configuration database.
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
    X509_EXTENSION *extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    check(extension != nullptr, "extension");
    // Adds a copy at the end (-1), so the local extension still has to be freed.
    X509_add_ext(certificate, extension, -1);
    X509_EXTENSION_free(extension);
}

} // namespace

SelfSignedCertificate::SelfSignedCertificate() {
    key_ = EVP_EC_gen("P-256");
    check(key_ != nullptr, "key");
    certificate_ = X509_new();
    check(certificate_ != nullptr, "certificate");

    // X.509 versions count from zero: 2 means v3, the version that allows extensions.
    X509_set_version(certificate_, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate_), 1);
    X509_gmtime_adj(X509_getm_notBefore(certificate_), -3600);
    X509_gmtime_adj(X509_getm_notAfter(certificate_), 24 * 3600);
    X509_set_pubkey(certificate_, key_);
    X509_NAME *name = X509_get_subject_name(certificate_);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char *>("127.0.0.1"),
                               -1, -1, 0);
    X509_set_issuer_name(certificate_, name);
    // Only the address: a client that reaches it as "localhost" must refuse the name.
    addExtension(certificate_, NID_subject_alt_name, "IP:127.0.0.1");
    addExtension(certificate_, NID_basic_constraints, "critical,CA:TRUE");
    check(X509_sign(certificate_, key_, EVP_sha256()) > 0, "signature");
}

SelfSignedCertificate::~SelfSignedCertificate() {
    X509_free(certificate_);
    EVP_PKEY_free(key_);
}

QByteArray SelfSignedCertificate::pem() const {
    BIO *bio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(bio, certificate_);
    char *data = nullptr;
    // The pointer leads into the BIO's own memory, so the bytes are copied before BIO_free.
    const long size = BIO_get_mem_data(bio, &data);
    QByteArray result(data, qsizetype(size));
    BIO_free(bio);
    return result;
}
