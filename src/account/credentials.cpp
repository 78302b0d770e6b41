#include "account/credentials.h"

#include "account/crypt.h"
#include "platform/profile_file.h"
#include "platform/unicode.h"

namespace account {
namespace {

constexpr const char* kSection = "listar";

} // namespace

std::string credentialsFilePath(const std::string& executablePath, const std::string& extension) {
    std::filesystem::path path = platform::pathFromUtf8(executablePath);
    path.replace_extension(platform::pathFromUtf8(extension));
    return platform::pathToUtf8(path);
}

std::optional<StoredCredentials> LoadCredentials(const std::string& iniPath, bool currentCheckboxState) {
    const platform::ProfileFile file(iniPath);
    if (!file.exists() || !file.readBool(kSection, "dados", true))
        return std::nullopt;
    StoredCredentials stored;
    stored.checkbox = file.readBool(kSection, "checkbox", currentCheckboxState);
    stored.email = decodeCredential(file.readString(kSection, "usuario", ""), kEmailKey);
    stored.password = decodeCredential(file.readString(kSection, "senha", ""), kPasswordKey);
    return stored;
}

void SaveCredentials(const std::string& executablePath, bool ticked, const std::string& email,
                     const std::string& password) {
    // The two spellings name one file; which one a save uses only matters for the name a new file gets.
    const platform::ProfileFile file(credentialsFilePath(executablePath, ticked ? ".ini" : ".INI"));
    const char* flag = ticked ? "1" : "0";
    file.writeString(kSection, "dados", flag);
    file.writeString(kSection, "checkbox", flag);
    file.writeString(kSection, "usuario", ticked ? encodeCredential(email, kEmailKey) : "");
    file.writeString(kSection, "senha", ticked ? encodeCredential(password, kPasswordKey) : "");
}

} // namespace account
