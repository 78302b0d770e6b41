#include "platform/ansi_text.h"

#include "platform/unicode.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace platform {

void saveAnsiTextFile(const std::string& path, std::string_view utf8Text) {
    const std::string bytes = toAnsiCodePage(utf8Text);
    std::ofstream file(pathFromUtf8(path), std::ios::binary | std::ios::trunc);
    if (!file)
        throw std::runtime_error("Não foi possível criar o arquivo \"" + path + "\". " + std::strerror(errno));
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    file.close();
    if (!file)
        throw std::runtime_error("Não foi possível gravar o arquivo \"" + path + "\".");
}

} // namespace platform
