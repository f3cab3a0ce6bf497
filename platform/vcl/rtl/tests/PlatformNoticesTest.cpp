// The offscreen platform's notices are dropped; every other message of the toolkit goes on.
#include "vcl/rtl/PlatformNotices.h"

#include <gtest/gtest.h>

#include <QString>
#include <QtGlobal>

#include <string>
#include <vector>

namespace
{
// The messages that reach the test's own handler once filtering is in place.
std::vector<std::string> passed;

void Keep(QtMsgType, const QMessageLogContext&, const QString& prmMessage)
{
    passed.push_back(prmMessage.toStdString());
}
} // namespace

TEST(PlatformNotices, OnlyThePlatformsNoticesAreDropped)
{
    passed.clear();
    const QtMessageHandler before = qInstallMessageHandler(Keep);
    // The filter is installed after Keep and forwards the messages it does not drop to Keep. Only
    // the painter warning should get through.
    FilterPlatformNotices();
    qWarning("This plugin does not support raise()");
    qWarning("QStandardPaths: XDG_RUNTIME_DIR not set, defaulting to '/tmp/runtime-test'");
    qWarning("QPainter::begin: Paint device returned engine == 0");
    // Puts back the handler that was active before the test.
    qInstallMessageHandler(before);
    FilterPlatformNotices();
    EXPECT_EQ(passed, std::vector<std::string>{"QPainter::begin: Paint device returned engine == 0"});
}
