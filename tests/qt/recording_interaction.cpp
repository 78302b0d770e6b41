#include "qt/recording_interaction.h"

#include <gtest/gtest.h>

void PrintTo(const RecordingInteraction::Call& call, std::ostream* out) {
    static constexpr const char* kKindNames[] = {"Message", "Box", "Confirm", "Sound", "Url", "TextFile"};
    *out << kKindNames[static_cast<int>(call.kind)];
    if (call.kind == RecordingInteraction::Kind::Sound) {
        *out << ' ' << static_cast<int>(call.sound);
        return;
    }
    *out << ' ';
    PrintTo(call.caption, out);
    *out << ' ';
    PrintTo(call.text, out);
}

void RecordingInteraction::record(Call call) {
    const std::lock_guard lock(m_mutex);
    m_calls.append(std::move(call));
}

void RecordingInteraction::showMessage(const QString& text) {
    record({Kind::Message, text, kApplicationTitle});
}

void RecordingInteraction::messageBox(const QString& text, const QString& caption, BoxIcon icon) {
    record({Kind::Box, text, caption, icon});
}

bool RecordingInteraction::confirm(const QString& text) {
    record({Kind::Confirm, text, QStringLiteral("Confirm")});
    if (m_whileConfirming)
        m_whileConfirming();
    const std::lock_guard lock(m_mutex);
    if (m_answers.empty())
        return true;
    const bool answer = m_answers.front();
    m_answers.pop_front();
    return answer;
}

void RecordingInteraction::whileConfirming(std::function<void()> look) {
    m_whileConfirming = std::move(look);
}

void RecordingInteraction::playSound(SystemSound sound) {
    Call call{Kind::Sound, {}, {}};
    call.sound = sound;
    record(call);
}

void RecordingInteraction::openUrl(const QString& url) {
    record({Kind::Url, url, {}});
}

void RecordingInteraction::openTextFile(const QString& path) {
    record({Kind::TextFile, path, {}});
}

void RecordingInteraction::answerNextConfirmation(bool ok) {
    const std::lock_guard lock(m_mutex);
    m_answers.push_back(ok);
}

QList<RecordingInteraction::Call> RecordingInteraction::calls() const {
    const std::lock_guard lock(m_mutex);
    return m_calls;
}

QList<RecordingInteraction::Call> RecordingInteraction::callsOf(Kind kind) const {
    QList<Call> matching;
    for (const Call& call : calls()) {
        if (call.kind == kind)
            matching.append(call);
    }
    return matching;
}

void RecordingInteraction::clear() {
    const std::lock_guard lock(m_mutex);
    m_calls.clear();
    m_answers.clear();
}

void expectCalls(const QList<RecordingInteraction::Call>& actual,
                 const std::vector<RecordingInteraction::Call>& expected) {
    ASSERT_EQ(actual.size(), static_cast<qsizetype>(expected.size()));
    for (qsizetype i = 0; i < actual.size(); ++i) {
        const auto& want = expected[static_cast<std::size_t>(i)];
        EXPECT_EQ(actual[i].kind, want.kind);
        EXPECT_EQ(actual[i].text, want.text);
        EXPECT_EQ(actual[i].caption, want.caption);
        if (actual[i].kind == RecordingInteraction::Kind::Box) {
            EXPECT_EQ(actual[i].icon, want.icon);
        }
        if (actual[i].kind == RecordingInteraction::Kind::Sound) {
            EXPECT_EQ(actual[i].sound, want.sound);
        }
    }
}
