#include "platform/desktop_capture.h"

#include "platform/unicode.h"

#include <windows.h>

namespace platform {

CaptureInput desktopCaptureInput() {
    return {"gdigrab", "desktop"};
}

std::string encoderProgram() {
    return "ffmpeg.exe";
}

bool encoderFileExists(const std::string& path) {
    const std::u16string wide = utf8ToUtf16(path);
    const DWORD attributes = GetFileAttributesW(reinterpret_cast<const wchar_t*>(wide.c_str()));
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

} // namespace platform
