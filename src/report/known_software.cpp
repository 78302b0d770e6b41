#include "report/known_software.h"

namespace report {

KnownSoftware KnownSoftware::parse(std::string_view /*text*/) {
    return {};
}

const KnownEntry* KnownSoftware::programOf(std::string_view /*imagePath*/,
                                           std::optional<std::string_view> /*signer*/) const {
    return nullptr;
}

const KnownEntry* KnownSoftware::usualWindow(const WindowLook& /*window*/) const {
    return nullptr;
}

const KnownEntry* KnownSoftware::lookalike(std::string_view /*windowClass*/, std::string_view /*title*/) const {
    return nullptr;
}

} // namespace report
