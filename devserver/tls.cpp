#include "tls.h"

#include "file_util.h"

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/rand.h>

#include <cstdint>
#include <sys/stat.h>
#include <utility>

namespace vorn::devserver {

namespace {

constexpr long kDay = 24L * 60 * 60;

std::string openSslError(const std::string& what) {
    const auto code = ERR_get_error();
    std::string text = what;
    if (code != 0) {
        char buffer[256];
        ERR_error_string_n(code, buffer, sizeof buffer);
        text += ": ";
        text += buffer;
    }
    ERR_clear_error();
    return text;
}

// P-256 keys are made in microseconds, which keeps a test that starts a fresh service quick, and every TLS stack
// the client may use accepts them.
EvpPkeyPtr makeKey() {
    EvpPkeyCtxPtr context(EVP_PKEY_CTX_new_from_name(nullptr, "EC", nullptr));
    EVP_PKEY* raw = nullptr;
    if (!context || EVP_PKEY_keygen_init(context.get()) <= 0 ||
        EVP_PKEY_CTX_set_group_name(context.get(), "P-256") <= 0 || EVP_PKEY_generate(context.get(), &raw) <= 0) {
        throw TlsError(openSslError("cannot generate a key"));
    }
    return EvpPkeyPtr(raw);
}

void addExtension(X509& certificate, X509V3_CTX& context, int nid, const char* value) {
    X509ExtensionPtr extension(X509V3_EXT_conf_nid(nullptr, &context, nid, value));
    if (!extension || X509_add_ext(&certificate, extension.get(), -1) != 1) {
        throw TlsError(openSslError(std::string("cannot add extension ") + OBJ_nid2sn(nid)));
    }
}

enum class CertificateKind { Authority, Server };

struct CertificateRequest {
    CertificateKind kind = CertificateKind::Server;
    std::string commonName;
    long notBeforeOffset = -kDay; // a day back, so clocks a little behind still accept it
    long notAfterOffset = 0;
    /// The names a server certificate is valid for.
    const char* subjectAltNames = "IP:127.0.0.1,DNS:localhost";
};

/// Issues a certificate for `subjectKey`, signed by `issuerKey`; a null `issuer` makes it self-signed.
X509Ptr issue(const CertificateRequest& request, EVP_PKEY& subjectKey, X509* issuer, EVP_PKEY& issuerKey) {
    X509Ptr certificate(X509_new());
    if (!certificate || X509_set_version(certificate.get(), X509_VERSION_3) != 1) {
        throw TlsError(openSslError("cannot create a certificate"));
    }
    std::uint64_t serial = 0;
    if (RAND_bytes(reinterpret_cast<unsigned char*>(&serial), sizeof serial) != 1) {
        throw TlsError(openSslError("cannot draw a serial number"));
    }
    serial &= 0x7fffffffffffffffULL; // serial numbers must be positive
    serial |= 1;
    ASN1_INTEGER_set_uint64(X509_get_serialNumber(certificate.get()), serial);

    X509_NAME* subject = X509_get_subject_name(certificate.get());
    X509_NAME_add_entry_by_txt(subject, "O", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>("Vorn development"),
                               -1, -1, 0);
    X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char*>(request.commonName.c_str()), -1, -1, 0);
    X509_set_issuer_name(certificate.get(), issuer ? X509_get_subject_name(issuer) : subject);
    X509_gmtime_adj(X509_getm_notBefore(certificate.get()), request.notBeforeOffset);
    X509_gmtime_adj(X509_getm_notAfter(certificate.get()), request.notAfterOffset);
    X509_set_pubkey(certificate.get(), &subjectKey);

    X509V3_CTX context;
    X509V3_set_ctx(&context, issuer ? issuer : certificate.get(), certificate.get(), nullptr, nullptr, 0);
    if (request.kind == CertificateKind::Authority) {
        addExtension(*certificate, context, NID_basic_constraints, "critical,CA:TRUE,pathlen:0");
        addExtension(*certificate, context, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        addExtension(*certificate, context, NID_basic_constraints, "critical,CA:FALSE");
        addExtension(*certificate, context, NID_key_usage, "critical,digitalSignature");
        addExtension(*certificate, context, NID_ext_key_usage, "serverAuth");
        addExtension(*certificate, context, NID_subject_alt_name, request.subjectAltNames);
    }
    // The key identifier must exist before the authority key identifier of a self-signed certificate refers to it.
    addExtension(*certificate, context, NID_subject_key_identifier, "hash");
    addExtension(*certificate, context, NID_authority_key_identifier, "keyid:always");

    if (X509_sign(certificate.get(), &issuerKey, EVP_sha256()) <= 0) {
        throw TlsError(openSslError("cannot sign the certificate"));
    }
    return certificate;
}

std::string drain(BIO& bio) {
    std::string out(BIO_ctrl_pending(&bio), '\0');
    if (!out.empty() && BIO_read(&bio, out.data(), static_cast<int>(out.size())) != static_cast<int>(out.size())) {
        throw TlsError(openSslError("cannot read PEM text"));
    }
    return out;
}

std::string certificatePem(X509& certificate) {
    BioPtr bio(BIO_new(BIO_s_mem()));
    if (!bio || PEM_write_bio_X509(bio.get(), &certificate) != 1) {
        throw TlsError(openSslError("cannot write a certificate"));
    }
    return drain(*bio);
}

std::string keyPem(EVP_PKEY& key) {
    BioPtr bio(BIO_new(BIO_s_mem()));
    if (!bio || PEM_write_bio_PrivateKey(bio.get(), &key, nullptr, nullptr, 0, nullptr, nullptr) != 1) {
        throw TlsError(openSslError("cannot write a key"));
    }
    return drain(*bio);
}

X509Ptr loadCertificate(const std::filesystem::path& path) {
    const auto text = readFile(path);
    if (!text) {
        return nullptr;
    }
    BioPtr bio(BIO_new_mem_buf(text->data(), static_cast<int>(text->size())));
    X509Ptr certificate(bio ? PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr) : nullptr);
    ERR_clear_error();
    return certificate;
}

EvpPkeyPtr loadKey(const std::filesystem::path& path) {
    const auto text = readFile(path);
    if (!text) {
        return nullptr;
    }
    BioPtr bio(BIO_new_mem_buf(text->data(), static_cast<int>(text->size())));
    EvpPkeyPtr key(bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr) : nullptr);
    ERR_clear_error();
    return key;
}

bool stillValid(const X509& certificate) {
    return X509_cmp_current_time(X509_get0_notBefore(&certificate)) < 0 &&
           X509_cmp_current_time(X509_get0_notAfter(&certificate)) > 0;
}

bool matches(X509& certificate, EVP_PKEY& key) {
    return X509_check_private_key(&certificate, &key) == 1;
}

struct Authority {
    X509Ptr certificate;
    EvpPkeyPtr key;
};

Authority loadOrCreateAuthority(const TlsPaths& paths, std::vector<std::string>& notes) {
    Authority authority{loadCertificate(paths.caCertificate()), loadKey(paths.caKey())};
    if (authority.certificate && authority.key && matches(*authority.certificate, *authority.key) &&
        stillValid(*authority.certificate)) {
        notes.push_back("reusing the local CA in " + paths.caCertificate().string());
        return authority;
    }
    authority.key = makeKey();
    CertificateRequest request{CertificateKind::Authority, "Vorn development local CA", -kDay, 3650 * kDay};
    authority.certificate = issue(request, *authority.key, nullptr, *authority.key);
    writeFileAtomically(paths.caKey(), keyPem(*authority.key), 0600);
    writeFileAtomically(paths.caCertificate(), certificatePem(*authority.certificate), 0644);
    notes.push_back("made a new local CA: " + paths.caCertificate().string());
    return authority;
}

ServedIdentity loadOrCreateServer(const TlsPaths& paths, const Authority& authority, std::vector<std::string>& notes) {
    ServedIdentity server{loadCertificate(paths.serverCertificate()), loadKey(paths.serverKey()), nullptr};
    if (server.certificate && server.key && matches(*server.certificate, *server.key) &&
        stillValid(*server.certificate) && X509_verify(server.certificate.get(), authority.key.get()) == 1) {
        notes.push_back("reusing the server certificate in " + paths.serverCertificate().string());
        return server;
    }
    ERR_clear_error();
    server.key = makeKey();
    CertificateRequest request{CertificateKind::Server, "localhost", -kDay, 825 * kDay};
    server.certificate = issue(request, *server.key, authority.certificate.get(), *authority.key);
    writeFileAtomically(paths.serverKey(), keyPem(*server.key), 0600);
    writeFileAtomically(paths.serverCertificate(), certificatePem(*server.certificate), 0644);
    notes.push_back("made a new server certificate: " + paths.serverCertificate().string());
    return server;
}

} // namespace

ServedIdentity prepareIdentity(const TlsPaths& paths, TlsMode mode, std::vector<std::string>& notes) {
    std::error_code ec;
    std::filesystem::create_directories(paths.dir, ec);
    if (ec) {
        throw TlsError("cannot create " + paths.dir.string() + ": " + ec.message());
    }
    ::chmod(paths.dir.c_str(), 0700);

    auto authority = loadOrCreateAuthority(paths, notes);
    auto server = loadOrCreateServer(paths, authority, notes);

    switch (mode) {
    case TlsMode::Normal:
    case TlsMode::Tls10Only:
        server.issuer = std::move(authority.certificate);
        return server;
    case TlsMode::ExpiredCertificate: {
        // Made afresh at every start and never stored: only the normal certificate belongs on disk.
        CertificateRequest request{CertificateKind::Server, "localhost", -30 * kDay, -kDay};
        server.certificate = issue(request, *server.key, authority.certificate.get(), *authority.key);
        server.issuer = std::move(authority.certificate);
        notes.push_back("serving a certificate that expired yesterday");
        return server;
    }
    case TlsMode::OtherHost: {
        CertificateRequest request{CertificateKind::Server, "vorn.invalid", -kDay, 825 * kDay, "DNS:vorn.invalid"};
        server.certificate = issue(request, *server.key, authority.certificate.get(), *authority.key);
        server.issuer = std::move(authority.certificate);
        notes.push_back("serving a certificate for vorn.invalid, not for this host");
        return server;
    }
    case TlsMode::SelfSigned: {
        CertificateRequest request{CertificateKind::Server, "localhost", -kDay, 825 * kDay};
        server.certificate = issue(request, *server.key, nullptr, *server.key);
        notes.push_back("serving a self-signed certificate that the local CA did not sign");
        return server;
    }
    }
    return server;
}

bool configureServerContext(SSL_CTX& context, const ServedIdentity& identity, TlsMode mode) {
    SSL_CTX_set_options(&context, SSL_OP_NO_COMPRESSION | SSL_OP_NO_SESSION_RESUMPTION_ON_RENEGOTIATION);
    if (mode == TlsMode::Tls10Only) {
        // OpenSSL 3 refuses TLS 1.0 at its default security level; level 0 lets the SHA-1 handshake through.
        SSL_CTX_set_security_level(&context, 0);
        if (SSL_CTX_set_cipher_list(&context, "DEFAULT:@SECLEVEL=0") != 1 ||
            SSL_CTX_set_min_proto_version(&context, TLS1_VERSION) != 1 ||
            SSL_CTX_set_max_proto_version(&context, TLS1_VERSION) != 1) {
            return false;
        }
    } else if (SSL_CTX_set_min_proto_version(&context, TLS1_2_VERSION) != 1) {
        return false;
    }
    return SSL_CTX_use_certificate(&context, identity.certificate.get()) == 1 &&
           SSL_CTX_use_PrivateKey(&context, identity.key.get()) == 1 && SSL_CTX_check_private_key(&context) == 1 &&
           (!identity.issuer || SSL_CTX_add1_chain_cert(&context, identity.issuer.get()) == 1);
}

} // namespace vorn::devserver
