#include "platform/shell_files.h"

#include "platform/unicode.h"

#include <windows.h>

#include <shellapi.h>

namespace platform {
namespace {

// The shell reads lists of paths, each NUL-terminated, ending in an empty one.
std::u16string pathList(const std::string& path) {
    std::u16string list = utf8ToUtf16(path);
    list.push_back(u'\0');
    list.push_back(u'\0');
    return list;
}

constexpr FILEOP_FLAGS kCopyFlags = FOF_SILENT | FOF_NOCONFIRMATION | FOF_FILESONLY | FOF_NOERRORUI; // 0x0494
constexpr FILEOP_FLAGS kDeleteFlags = FOF_SILENT | FOF_NOCONFIRMATION | FOF_NOERRORUI;               // 0x0414
static_assert(kCopyFlags == 0x0494 && kDeleteFlags == 0x0414);

} // namespace

bool shellCopy(const std::string& source, const std::string& destination) {
    const std::u16string from = pathList(source);
    const std::u16string to = pathList(destination);
    SHFILEOPSTRUCTW operation{};
    operation.hwnd = nullptr;
    operation.wFunc = FO_COPY;
    operation.pFrom = reinterpret_cast<const wchar_t*>(from.c_str());
    operation.pTo = reinterpret_cast<const wchar_t*>(to.c_str());
    operation.fFlags = kCopyFlags;
    const int result = SHFileOperationW(&operation);
    return result == 0 && !operation.fAnyOperationsAborted;
}

void shellDelete(const std::string& path) {
    const std::u16string from = pathList(path);
    SHFILEOPSTRUCTW operation{};
    operation.hwnd = nullptr;
    operation.wFunc = FO_DELETE;
    operation.pFrom = reinterpret_cast<const wchar_t*>(from.c_str());
    operation.fFlags = kDeleteFlags;
    SHFileOperationW(&operation);
}

void createHiddenFolder(const std::string& path) {
    const std::u16string wide = utf8ToUtf16(path);
    const auto* name = reinterpret_cast<const wchar_t*>(wide.c_str());
    CreateDirectoryW(name, nullptr);
    SetFileAttributesW(name, FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_DIRECTORY); // 18
}

} // namespace platform
