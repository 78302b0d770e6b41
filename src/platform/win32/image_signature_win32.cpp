#include "platform/image_signature.h"

#include "platform/system_error.h"
#include "platform/unicode.h"
#include "platform/win32/unique_handle.h"

#include <windows.h>

#include <mscat.h>
#include <softpub.h>
#include <wincrypt.h>
#include <wintrust.h>

#include <memory>
#include <vector>

namespace platform {
namespace {

std::wstring wideOf(const std::string& utf8) {
    const std::u16string units = utf8ToUtf16(utf8);
    return std::wstring(units.begin(), units.end());
}

std::string utf8Of(const wchar_t* text) {
    return utf16ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(text), wcslen(text)));
}

// CryptCATAdminAcquireContext2 and CryptCATAdminCalcHashFromFileHandle2 came
// with Windows 8 (and Wine lacks the second): looked up, with the SHA-1
// functions of Windows 7 in their place where they are missing.
using AcquireContext2 = BOOL(WINAPI*)(HCATADMIN*, const GUID*, PCWSTR, PCCERT_STRONG_SIGN_PARA, DWORD);
using CalcHash2 = BOOL(WINAPI*)(HCATADMIN, HANDLE, DWORD*, BYTE*, DWORD);

template <typename Function> Function wintrustFunction(const char* name) {
    const HMODULE module = GetModuleHandleW(L"wintrust.dll");
    // The cast is how GetProcAddress's answer is used: the name fixes the real type.
    return module ? reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
}

class CatalogAdmin {
public:
    CatalogAdmin() {
        GUID driverAction = DRIVER_ACTION_VERIFY;
        if (const auto acquire2 = wintrustFunction<AcquireContext2>("CryptCATAdminAcquireContext2"))
            m_valid = acquire2(&m_admin, &driverAction, BCRYPT_SHA256_ALGORITHM, nullptr, 0) != 0;
        if (!m_valid)
            m_valid = CryptCATAdminAcquireContext(&m_admin, &driverAction, 0) != 0;
    }
    ~CatalogAdmin() {
        if (m_valid)
            CryptCATAdminReleaseContext(m_admin, 0);
    }
    CatalogAdmin(const CatalogAdmin&) = delete;
    CatalogAdmin& operator=(const CatalogAdmin&) = delete;

    bool valid() const { return m_valid; }
    HCATADMIN get() const { return m_admin; }

private:
    HCATADMIN m_admin = nullptr;
    bool m_valid = false;
};

std::vector<BYTE> fileHash(const CatalogAdmin& admin, HANDLE file) {
    const auto calc2 = wintrustFunction<CalcHash2>("CryptCATAdminCalcHashFromFileHandle2");
    DWORD size = 0;
    const auto calculate = [&](BYTE* hash) {
        return calc2 ? calc2(admin.get(), file, &size, hash, 0)
                     : CryptCATAdminCalcHashFromFileHandle(file, &size, hash, 0);
    };
    calculate(nullptr);
    // The call above sets `size` through the lambda's reference, which cppcheck does not follow.
    // cppcheck-suppress knownConditionTrueFalse
    if (size == 0)
        return {};
    std::vector<BYTE> hash(size);
    if (!calculate(hash.data()))
        return {};
    hash.resize(size);
    return hash;
}

// Whether the chain built for the signer ends in a root this machine does not trust, or in none.
bool chainUntrusted(HANDLE stateData) {
    CRYPT_PROVIDER_DATA* provider = WTHelperProvDataFromStateData(stateData);
    CRYPT_PROVIDER_SGNR* signer = provider ? WTHelperGetProvSignerFromChain(provider, 0, FALSE, 0) : nullptr;
    if (!signer || !signer->pChainContext)
        return false;
    constexpr DWORD kUntrusted = CERT_TRUST_IS_UNTRUSTED_ROOT | CERT_TRUST_IS_PARTIAL_CHAIN;
    return (signer->pChainContext->TrustStatus.dwErrorStatus & kUntrusted) != 0;
}

// The simple name of the certificate that signed, from the state a verification left.
std::optional<std::string> signerOf(HANDLE stateData) {
    CRYPT_PROVIDER_DATA* provider = WTHelperProvDataFromStateData(stateData);
    if (!provider)
        return std::nullopt;
    CRYPT_PROVIDER_SGNR* signer = WTHelperGetProvSignerFromChain(provider, 0, FALSE, 0);
    if (!signer)
        return std::nullopt;
    PCCERT_CONTEXT certificate = nullptr;
    if (CRYPT_PROVIDER_CERT* first = WTHelperGetProvCertFromChain(signer, 0))
        certificate = first->pCert;
    std::unique_ptr<const CERT_CONTEXT, decltype(&CertFreeCertificateContext)> found(nullptr,
                                                                                     CertFreeCertificateContext);
    if (!certificate && signer->psSigner && provider->chStores > 0) {
        // No chain was built (an untrusted root may leave it empty): the certificate named by the signer's issuer and
        // serial.
        CERT_INFO wanted{};
        wanted.Issuer = signer->psSigner->Issuer;
        wanted.SerialNumber = signer->psSigner->SerialNumber;
        found.reset(CertFindCertificateInStore(provider->pahStores[0], X509_ASN_ENCODING | PKCS_7_ASN_ENCODING, 0,
                                               CERT_FIND_SUBJECT_CERT, &wanted, nullptr));
        certificate = found.get();
    }
    if (!certificate)
        return std::nullopt;
    const DWORD length = CertGetNameStringW(certificate, CERT_NAME_SIMPLE_DISPLAY_TYPE, 0, nullptr, nullptr, 0);
    if (length <= 1)
        return std::nullopt;
    std::vector<wchar_t> name(length);
    CertGetNameStringW(certificate, CERT_NAME_SIMPLE_DISPLAY_TYPE, 0, nullptr, name.data(), length);
    return utf8Of(name.data());
}

struct Verification {
    LONG status = 0;
    std::optional<std::string> signer;
};

// WinVerifyTrust with Authenticode's policy on the given subject: no UI, no
// revocation check and nothing fetched from the network, the signer read
// before the state is released.
Verification verify(WINTRUST_DATA& data) {
    GUID policy = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    data.cbStruct = sizeof data;
    data.dwUIChoice = WTD_UI_NONE;
    data.fdwRevocationChecks = WTD_REVOKE_NONE;
    data.dwStateAction = WTD_STATEACTION_VERIFY;
    data.dwProvFlags = WTD_CACHE_ONLY_URL_RETRIEVAL;
    Verification result;
    result.status = WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &policy, &data);
    if (data.hWVTStateData) {
        result.signer = signerOf(data.hWVTStateData);
        // Windows refuses such a chain itself; Wine accepts it, though the chain it built says what it is.
        if (result.status == ERROR_SUCCESS && chainUntrusted(data.hWVTStateData))
            result.status = CERT_E_UNTRUSTEDROOT;
    }
    data.dwStateAction = WTD_STATEACTION_CLOSE;
    WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &policy, &data);
    return result;
}

bool noSignature(LONG status) {
    return status == TRUST_E_NOSIGNATURE || status == TRUST_E_SUBJECT_FORM_UNKNOWN ||
           status == TRUST_E_PROVIDER_UNKNOWN;
}

SignatureFacts judged(const Verification& verification, SignatureSource source) {
    SignatureFacts facts;
    facts.source = source;
    facts.signer = verification.signer;
    const auto status = static_cast<DWORD>(verification.status);
    if (verification.status == ERROR_SUCCESS) {
        facts.verdict = TrustVerdict::Trusted;
        return facts;
    }
    facts.reason = systemErrorMessage(status);
    const auto code = static_cast<HRESULT>(verification.status);
    if (code == CERT_E_UNTRUSTEDROOT || code == CERT_E_CHAINING)
        facts.verdict = TrustVerdict::UntrustedRoot;
    // A plain system error code, or one wrapped in an HRESULT, is about the file or the call, not the signature.
    else if (code == CRYPT_E_FILE_ERROR || code > 0 || HRESULT_FACILITY(code) == FACILITY_WIN32)
        facts = SignatureFacts{TrustVerdict::NotAsked, std::nullopt, std::nullopt,
                               facts.reason}; // the file, not the signature
    else
        facts.verdict = TrustVerdict::Invalid;
    return facts;
}

std::string hexTag(const std::vector<BYTE>& hash) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string tag;
    for (const BYTE byte : hash) {
        tag.push_back(kDigits[byte >> 4]);
        tag.push_back(kDigits[byte & 0x0F]);
    }
    return tag;
}

std::optional<SignatureFacts> catalogSignature(const std::wstring& path, HANDLE file) {
    const CatalogAdmin admin;
    if (!admin.valid())
        return SignatureFacts{TrustVerdict::NotAsked, std::nullopt, std::nullopt, systemErrorMessage(GetLastError())};
    std::vector<BYTE> hash = fileHash(admin, file);
    if (hash.empty())
        return std::nullopt; // a file the catalogues cannot hash is in none of them
    HCATINFO catalog =
        CryptCATAdminEnumCatalogFromHash(admin.get(), hash.data(), static_cast<DWORD>(hash.size()), 0, nullptr);
    if (!catalog)
        return std::nullopt;
    CATALOG_INFO info{};
    info.cbStruct = sizeof info;
    std::optional<SignatureFacts> facts;
    if (CryptCATCatalogInfoFromContext(catalog, &info, 0)) {
        const std::wstring tag = wideOf(hexTag(hash));
        WINTRUST_CATALOG_INFO member{};
        member.cbStruct = sizeof member;
        member.pcwszCatalogFilePath = info.wszCatalogFile;
        member.pcwszMemberFilePath = path.c_str();
        member.pcwszMemberTag = tag.c_str();
        member.hMemberFile = file;
        member.pbCalculatedFileHash = hash.data();
        member.cbCalculatedFileHash = static_cast<DWORD>(hash.size());
        WINTRUST_DATA data{};
        data.dwUnionChoice = WTD_CHOICE_CATALOG;
        data.pCatalog = &member;
        facts = judged(verify(data), SignatureSource::Catalog);
    } else {
        facts = SignatureFacts{TrustVerdict::NotAsked, std::nullopt, std::nullopt, systemErrorMessage(GetLastError())};
    }
    CryptCATAdminReleaseCatalogContext(admin.get(), catalog, 0);
    return facts;
}

} // namespace

std::optional<SignatureFacts> imageSignature(const std::string& path) {
    const std::wstring wide = wideOf(path);
    // Shared with every kind of access, so that a running program's image opens.
    const win32::UniqueHandle file(CreateFileW(wide.c_str(), GENERIC_READ,
                                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid())
        return SignatureFacts{TrustVerdict::NotAsked, std::nullopt, std::nullopt, systemErrorMessage(GetLastError())};
    WINTRUST_FILE_INFO fileInfo{};
    fileInfo.cbStruct = sizeof fileInfo;
    fileInfo.pcwszFilePath = wide.c_str();
    fileInfo.hFile = file.get();
    WINTRUST_DATA data{};
    data.dwUnionChoice = WTD_CHOICE_FILE;
    data.pFile = &fileInfo;
    const Verification embedded = verify(data);
    if (!noSignature(embedded.status))
        return judged(embedded, SignatureSource::Embedded);
    if (std::optional<SignatureFacts> catalog = catalogSignature(wide, file.get()))
        return catalog;
    return SignatureFacts{TrustVerdict::Unsigned, std::nullopt, std::nullopt, std::nullopt};
}

} // namespace platform
