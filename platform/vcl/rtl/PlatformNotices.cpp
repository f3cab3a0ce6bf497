#include "vcl/rtl/PlatformNotices.h"

#include <QGuiApplication>
#include <QString>

#include <cstdio>

namespace
{
QtMessageHandler Previous = nullptr;

void Filter(QtMsgType prmType, const QMessageLogContext& prmContext, const QString& prmMessage)
{
    // An unattended run has no session, so the toolkit also says where it keeps its runtime files.
    const bool notice = prmMessage.startsWith(QLatin1String("This plugin does not support")) ||
                        prmMessage.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set"));
    if (notice && QGuiApplication::platformName() == QLatin1String("offscreen"))
    {
        return;
    }
    if (Previous != nullptr)
    {
        Previous(prmType, prmContext, prmMessage);
    }
    else
    {
        std::fprintf(stderr, "%s\n", qPrintable(prmMessage));
    }
}
} // namespace

void FilterPlatformNotices()
{
    const QtMessageHandler previous = qInstallMessageHandler(Filter);
    // A second call keeps the handler found by the first.
    if (previous != Filter)
    {
        Previous = previous;
    }
}
