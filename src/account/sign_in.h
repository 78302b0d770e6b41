#pragma once

#include <optional>
#include <string>

class JsonAnswer;

// The account the service signed in.
struct SignedInAccount {
    std::string login; // the e-mail
    std::string id;
    std::string nick;
    std::string key;
    std::string steam;
};

// What a sign-in answer says.
struct SignInVerdict {
    enum class Kind {
        Unanswered, // no "login_status": nothing to show
        Refused,    // wrong e-mail or password
        Incomplete, // accepted, but an account member is missing
        Accepted,
    };
    Kind kind = Kind::Unanswered;
    SignedInAccount account; // when incomplete, the members before the missing one
};

SignInVerdict readSignInAnswer(const JsonAnswer& answer);
