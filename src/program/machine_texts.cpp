#include "program/machine_texts.h"

#include "platform/local_address.h"
#include "platform/os_version.h"

#include <filesystem>
#include <stdexcept>

std::string ipText() {
    // The current and the local address come from the same list of interfaces.
    const std::string address = platform::firstLocalIPv4();
    return address + " / " + address;
}

std::string osText() {
    return platform::formatOsText(platform::currentOsVersion());
}

void createLogsFolder() {
    std::error_code error;
    if (std::filesystem::is_directory("logs", error))
        return;
    std::filesystem::create_directory("logs", error);
    if (error)
        throw std::runtime_error("Não foi possível criar a pasta \"logs\". " + error.message());
}
