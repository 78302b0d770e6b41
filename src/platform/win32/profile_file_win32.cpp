#include "platform/profile_file.h"

#include "platform/unicode.h"

#include <windows.h>

namespace platform {
namespace {

std::wstring wide(std::string_view utf8) {
    const std::u16string units = utf8ToUtf16(utf8);
    return std::wstring(units.begin(), units.end());
}

} // namespace

bool ProfileFile::exists() const {
    const DWORD attributes = GetFileAttributesW(wide(m_path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::string ProfileFile::readString(std::string_view section, std::string_view key,
                                    std::string_view defaultValue) const {
    wchar_t buffer[kProfileValueMaxLength + 1] = {};
    const DWORD length = GetPrivateProfileStringW(wide(section).c_str(), wide(key).c_str(), wide(defaultValue).c_str(),
                                                  buffer, static_cast<DWORD>(std::size(buffer)), wide(m_path).c_str());
    return utf16ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(buffer), length));
}

void ProfileFile::writeChecked(std::string_view section, std::string_view key, std::string_view value) const {
    if (!WritePrivateProfileStringW(wide(section).c_str(), wide(key).c_str(), wide(value).c_str(),
                                    wide(m_path).c_str()))
        throwWriteError();
}

} // namespace platform
