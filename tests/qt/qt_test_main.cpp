// GoogleTest's main for tests that need a QApplication (Qt's offscreen
// platform unless the environment names another; on Windows the client's
// own "windows" platform, the only one its static Qt carries).
#include "qt_runtime/background_thread.h"
#include "qt_runtime/main_thread.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
#ifndef _WIN32
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    QApplication application(argc, argv);
    MainThreadQueue mainThreadQueue;
    testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    joinBackgroundThreads();
    return result;
}
