#include "qt_runtime/main_thread.h"

#include <QEventLoop>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Work that shows a dialog runs an event loop of its own while later work waits in the queue.
TEST(MainThreadWork, RunsInTheOrderHandedOverEvenWhenAnItemRunsAnEventLoop) {
    std::vector<int> order;
    postToMainThread([&order] {
        order.push_back(1);
        postToMainThread([&order] { order.push_back(3); });
        QEventLoop dialog;
        QTimer::singleShot(50, &dialog, &QEventLoop::quit);
        dialog.exec();
    });
    postToMainThread([&order] { order.push_back(2); });
    ASSERT_TRUE(QTest::qWaitFor([&order] { return order.size() == 3; }, 10000));
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

} // namespace
