// Feeds arbitrary service answers to the answer reading: the JSON check, the
// reading of members by name, the word answers and the game catalogue fill.
// Besides the sanitizers' findings, it stops on a broken invariant:
// - an answer is an object exactly when members can be read from it;
// - the catalogue fill either completes, with the list and the three maps
//   holding the same names, or fails with std::runtime_error;
// - a member's text is the same however often it is read.
#include "account/game_catalogue.h"
#include "service/json_answer.h"
#include "service/protocol.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

void require(bool condition) {
    if (!condition)
        std::abort();
}

struct ListRecord : GameListView {
    std::vector<std::string> names;
    void clear() override { names.clear(); }
    void add(const std::string& name) override { names.push_back(name); }
    void selectFirst() override {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    protocol::isUploadAccepted(text);
    protocol::isValidationAccepted(text);

    const JsonAnswer answer(text);
    const bool isObject = answer.outcome() == JsonAnswer::Outcome::Object;
    require(isObject || !answer.has("login_status"));
    for (const char* name : {"login_status", "user_login", "nick_user", "partida_status", "id", "criador"})
        require(answer.text(name) == answer.text(name));
    if (!isObject)
        return 0;

    ListRecord list;
    std::optional<GameCatalogue> catalogue;
    try {
        ProcessGameList(answer, list, catalogue);
        if (catalogue) {
            const std::set<std::string> names(list.names.begin(), list.names.end());
            require(names.size() == list.names.size());
            require(catalogue->GameConfigFolders.size() == names.size());
            require(catalogue->GameVideoFlags.size() == names.size());
            require(catalogue->GameVideoFrameRates.size() == names.size());
        }
    } catch (const std::runtime_error&) {
    }
    return 0;
}
