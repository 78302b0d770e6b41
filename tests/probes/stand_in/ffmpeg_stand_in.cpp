// Stands in for ffmpeg.exe when the shipped client runs under Wine: writes a
// small valid picture or clip, chosen by the output's extension, to the path
// its command line ends with, and appends that command line, exactly as
// CreateProcessW passed it, as one UTF-8 line to ffmpeg-calls.log beside
// itself. The client neither reads the encoder's output nor waits for more than
// its exit, so this is all it can tell apart from the real encoder.

#include <windows.h>

#include <shellapi.h>

#include <cwctype>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>

namespace {

constexpr int kStillResource = 1; // see ffmpeg_stand_in.rc
constexpr int kClipResource = 2;

std::string toUtf8(std::wstring_view wide) {
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), size, nullptr, nullptr);
    return out;
}

std::string_view resourceBytes(int id) {
    HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(10)); // RT_RCDATA
    HGLOBAL loaded = found ? LoadResource(nullptr, found) : nullptr;
    const auto* bytes = loaded ? static_cast<const char*>(LockResource(loaded)) : nullptr;
    return bytes ? std::string_view(bytes, SizeofResource(nullptr, found)) : std::string_view();
}

bool endsWithMp4(std::wstring path) {
    for (auto& c : path)
        c = static_cast<wchar_t>(std::towlower(c));
    return path.ends_with(L".mp4");
}

std::filesystem::path ownFolder() {
    std::wstring path(MAX_PATH, L'\0');
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    path.resize(length);
    return std::filesystem::path(path).parent_path();
}

struct LocalFreer {
    void operator()(wchar_t** argv) const { LocalFree(argv); }
};

} // namespace

int main() {
    const wchar_t* commandLine = GetCommandLineW();
    {
        std::ofstream record(ownFolder() / "ffmpeg-calls.log", std::ios::binary | std::ios::app);
        record << toUtf8(commandLine) << '\n';
        if (!record)
            return 3;
    }
    int argc = 0;
    const std::unique_ptr<wchar_t*, LocalFreer> argv(CommandLineToArgvW(commandLine, &argc));
    if (!argv || argc < 2)
        return 2;
    const std::wstring output = argv.get()[argc - 1];
    const std::string_view bytes = resourceBytes(endsWithMp4(output) ? kClipResource : kStillResource);
    std::ofstream file{std::filesystem::path(output), std::ios::binary};
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return bytes.empty() || !file ? 4 : 0;
}
