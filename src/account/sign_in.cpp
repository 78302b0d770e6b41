#include "account/sign_in.h"

#include "service/json_answer.h"
#include "service/protocol.h"

#include <utility>

SignInVerdict readSignInAnswer(const JsonAnswer& answer) {
    const auto status = answer.text("login_status");
    if (!status)
        return {};
    if (*status != protocol::kSignInAccepted)
        return {SignInVerdict::Kind::Refused, {}};
    SignedInAccount account;
    const std::pair<const char*, std::string*> members[] = {
        {"user_login", &account.login}, {"user_id", &account.id},       {"nick_user", &account.nick},
        {"user_key", &account.key},     {"user_steam", &account.steam},
    };
    for (const auto& [name, value] : members) {
        auto text = answer.text(name);
        if (!text)
            return {SignInVerdict::Kind::Incomplete, std::move(account)};
        *value = std::move(*text);
    }
    return {SignInVerdict::Kind::Accepted, std::move(account)};
}
