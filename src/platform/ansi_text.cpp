#include "platform/ansi_text.h"

#include "platform/unicode.h"

#include <cerrno>
#include <fstream>
#include <stdexcept>
#include <system_error>

namespace platform {

void saveAnsiTextFile(const std::string& path, std::string_view utf8Text) {
    const std::string bytes = toAnsiCodePage(utf8Text);
    std::ofstream file(pathFromUtf8(path), std::ios::binary | std::ios::trunc);
    if (!file) {
        // Probes write these files on background threads, where std::strerror may share its buffer;
        // the standard library's own error text must not race.
        const std::string reason = std::generic_category().message(errno);
        throw std::runtime_error("Não foi possível criar o arquivo \"" + path + "\". " + reason);
    }
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    file.close();
    if (!file)
        throw std::runtime_error("Não foi possível gravar o arquivo \"" + path + "\".");
}

} // namespace platform
