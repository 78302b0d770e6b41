#include "platform/desktop.h"

#include "platform/unicode.h"

#include <windows.h>

#include <mmsystem.h>
#include <shellapi.h>

namespace platform {

bool playSystemSound(const char* name) {
    const std::u16string wide = utf8ToUtf16(name);
    PlaySoundW(reinterpret_cast<const wchar_t*>(wide.c_str()), nullptr, SND_ASYNC);
    return true;
}

bool defaultBeep() {
    MessageBeep(MB_OK);
    return true;
}

void openInTextEditor(const std::string& path) {
    // Quoted, so a path with blanks reaches Notepad as one file name.
    const std::u16string file = utf8ToUtf16("\"" + path + "\"");
    ShellExecuteW(nullptr, nullptr, L"notepad.exe", reinterpret_cast<const wchar_t*>(file.c_str()), nullptr,
                  SW_SHOWNORMAL);
}

} // namespace platform
