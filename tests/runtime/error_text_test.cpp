/*
 * Checks how error messages are finished for the report and how the innermost message is taken
 * from a chain of nested exceptions.
 */
#include "runtime/error_text.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// The last byte is compared with '.': '/' (0x2F) and '3' get a stop, while '-' (0x2D), ')', ',',
// '!' and a space do not. Empty text stays empty.
TEST(ErrorReportText, AddsAFullStopOnlyAfterCharactersAboveTheFullStop) {
    const std::pair<const char*, const char*> cases[] = {
        {"Falhou", "Falhou."},  {"Falhou.", "Falhou."},
        {"Falhou!", "Falhou!"}, {"Falhou,", "Falhou,"},
        {"Falhou ", "Falhou "}, {"HTTP/1.1 503", "HTTP/1.1 503."},
        {"não", "não."},        {"ação", "ação."},
        {"x/", "x/."},          {"", ""},
        {"Erro: -", "Erro: -"}, {"abc)", "abc)"},
    };
    for (const auto& [message, expected] : cases)
        EXPECT_EQ(errorReportText(message), expected) << message;
}

// Each catch wraps the current exception with std::throw_with_nested, so "outer" holds "middle",
// which holds "inner".
TEST(InnermostMessage, TakesTheDeepestNonEmptyMessage) {
    try {
        try {
            try {
                throw std::runtime_error("inner");
            } catch (...) {
                std::throw_with_nested(std::runtime_error("middle"));
            }
        } catch (...) {
            std::throw_with_nested(std::runtime_error("outer"));
        }
    } catch (const std::exception& error) {
        EXPECT_EQ(innermostMessage(error), "inner");
    }
    // An exception that wraps nothing yields its own message.
    EXPECT_EQ(innermostMessage(std::runtime_error("alone")), "alone");
}

} // namespace
