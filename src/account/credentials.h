#pragma once

#include <optional>
#include <string>

// The remembered sign-in: an INI file next to the executable, section
// "listar", keys "dados", "checkbox", "usuario" and "senha" in that order.
// The main window's handlers of the same names read and fill their controls
// and call these.
namespace account {

struct StoredCredentials {
    bool checkbox = true; // the state the "Lembrar login" box takes
    std::string email;
    std::string password;

    bool operator==(const StoredCredentials&) const = default;
};

// The executable's full path with its extension replaced by `extension` (".ini" or ".INI").
std::string credentialsFilePath(const std::string& executablePath, const std::string& extension);

// What the file at `iniPath` (the ".ini" name) restores; nothing when the
// file is missing or "dados" is false. "checkbox" defaults to
// `currentCheckboxState`; missing values read as empty. Damaged values give
// empty or meaningless text, never an error.
std::optional<StoredCredentials> LoadCredentials(const std::string& iniPath, bool currentCheckboxState);

// Remembers the pair as typed (`ticked`, under the ".ini" name) or clears it
// (under the ".INI" name, "dados" and "checkbox" "0", both values empty).
// Each key is written at once; throws std::runtime_error naming the file when
// a write fails, the keys written before it staying written.
void SaveCredentials(const std::string& executablePath, bool ticked, const std::string& email,
                     const std::string& password);

} // namespace account
